"""The PNG writer the picture-making scripts share: 8-bit rows, no filtering, best zlib level."""

import struct
import zlib

RGB = 2
RGBA = 6


def encode(width, height, scanlines, colour_type=RGBA):
    """PNG bytes of `height` rows (each the row's bytes: RGBA, or RGB with colour_type RGB)."""
    raw = b"".join(b"\x00" + bytes(row) for row in scanlines)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
