"""Words for the drawn pictures: a line of text rendered by FreeType (through ctypes, so the
scripts stay on Python's standard library) in Noto Sans CJK, the face the app draws its own
text in (Debian fonts-noto-cjk and libfreetype6, which scripts/setup installs).

    words = Words("精彩回顾", 36, bold=True)
    words.width, words.height        # the ink box, in pixels
    words.coverage(x, y)             # 0..1 at pixel (x, y) of that box
"""
import ctypes
import ctypes.util
import os

FONTS = "/usr/share/fonts/opentype/noto"
FT_LOAD_RENDER = 4


class _Generic(ctypes.Structure):
    _fields_ = [("data", ctypes.c_void_p), ("finalizer", ctypes.c_void_p)]


class _Bitmap(ctypes.Structure):
    _fields_ = [("rows", ctypes.c_uint), ("width", ctypes.c_uint), ("pitch", ctypes.c_int),
                ("buffer", ctypes.POINTER(ctypes.c_ubyte)), ("num_grays", ctypes.c_ushort),
                ("pixel_mode", ctypes.c_ubyte), ("palette_mode", ctypes.c_ubyte), ("palette", ctypes.c_void_p)]


class _GlyphSlot(ctypes.Structure):
    _fields_ = [("library", ctypes.c_void_p), ("face", ctypes.c_void_p), ("next", ctypes.c_void_p),
                ("glyph_index", ctypes.c_uint), ("generic", _Generic), ("metrics", ctypes.c_long * 8),
                ("linearHoriAdvance", ctypes.c_long), ("linearVertAdvance", ctypes.c_long),
                ("advance", ctypes.c_long * 2), ("format", ctypes.c_int), ("bitmap", _Bitmap),
                ("bitmap_left", ctypes.c_int), ("bitmap_top", ctypes.c_int)]


class _Face(ctypes.Structure):
    _fields_ = [("num_faces", ctypes.c_long), ("face_index", ctypes.c_long), ("face_flags", ctypes.c_long),
                ("style_flags", ctypes.c_long), ("num_glyphs", ctypes.c_long), ("family_name", ctypes.c_char_p),
                ("style_name", ctypes.c_char_p), ("num_fixed_sizes", ctypes.c_int), ("available_sizes", ctypes.c_void_p),
                ("num_charmaps", ctypes.c_int), ("charmaps", ctypes.c_void_p), ("generic", _Generic),
                ("bbox", ctypes.c_long * 4), ("units_per_EM", ctypes.c_ushort), ("ascender", ctypes.c_short),
                ("descender", ctypes.c_short), ("height", ctypes.c_short), ("max_advance_width", ctypes.c_short),
                ("max_advance_height", ctypes.c_short), ("underline_position", ctypes.c_short),
                ("underline_thickness", ctypes.c_short), ("glyph", ctypes.POINTER(_GlyphSlot))]


_library = None


def _freetype():
    global _library
    if _library is None:
        lib = ctypes.CDLL(ctypes.util.find_library("freetype") or "libfreetype.so.6")
        lib.FT_Init_FreeType.argtypes = [ctypes.POINTER(ctypes.c_void_p)]
        lib.FT_New_Face.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_long, ctypes.POINTER(ctypes.POINTER(_Face))]
        lib.FT_Set_Pixel_Sizes.argtypes = [ctypes.POINTER(_Face), ctypes.c_uint, ctypes.c_uint]
        lib.FT_Load_Char.argtypes = [ctypes.POINTER(_Face), ctypes.c_ulong, ctypes.c_int32]
        lib.FT_Done_Face.argtypes = [ctypes.POINTER(_Face)]
        handle = ctypes.c_void_p()
        if lib.FT_Init_FreeType(ctypes.byref(handle)):
            raise RuntimeError("FreeType does not start")
        _library = (lib, handle)
    return _library


class Words:
    """One line of text, its glyphs placed on a common baseline, cut to its ink."""

    def __init__(self, text, pixels, bold=False):
        lib, handle = _freetype()
        path = os.path.join(FONTS, "NotoSansCJK-Bold.ttc" if bold else "NotoSansCJK-Regular.ttc")
        face = ctypes.POINTER(_Face)()
        # Face 2 of the collection is the simplified Chinese one.
        if lib.FT_New_Face(handle, path.encode(), 2, ctypes.byref(face)):
            raise RuntimeError("cannot open " + path)
        lib.FT_Set_Pixel_Sizes(face, 0, pixels)
        ink = {}
        pen = 0
        for character in text:
            if lib.FT_Load_Char(face, ord(character), FT_LOAD_RENDER):
                raise RuntimeError("no glyph for %r" % character)
            slot = face.contents.glyph.contents
            bitmap = slot.bitmap
            for row in range(bitmap.rows):
                for column in range(bitmap.width):
                    value = bitmap.buffer[row * bitmap.pitch + column]
                    if value:
                        key = (pen + slot.bitmap_left + column, -slot.bitmap_top + row)
                        ink[key] = min(255, ink.get(key, 0) + value)
            pen += slot.advance[0] // 64
        lib.FT_Done_Face(face)
        xs = [x for x, _ in ink] or [0]
        ys = [y for _, y in ink] or [0]
        self._left, self._top = min(xs), min(ys)
        self.width = max(xs) - self._left + 1
        self.height = max(ys) - self._top + 1
        self._ink = ink

    def coverage(self, x, y):
        return self._ink.get((x + self._left, y + self._top), 0) / 255.0


def stamp(canvas, words, left, top, colour, alpha=1.0):
    """Blends the words onto a canvas of the scripts (one with w, h and blend(x, y, colour, a)),
    their ink box's top left corner at (left, top)."""
    for y in range(words.height):
        for x in range(words.width):
            a = words.coverage(x, y)
            if a and 0 <= left + x < canvas.w and 0 <= top + y < canvas.h:
                canvas.blend(left + x, top + y, colour, alpha * a)
