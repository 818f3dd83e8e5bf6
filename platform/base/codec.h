#pragma once
// Byte ⇄ text encodings: Base64, hexadecimal, percent encoding, and UUIDs.
//
// Bytes are passed as std::string (or std::vector<std::uint8_t>); texts are UTF-8.
// Nothing here throws: undecodable input gives std::nullopt.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base::codec {

// Standard Base64 (A–Z a–z 0–9 + /) with "=" padding and no line breaks.
std::string base64Encode(std::string_view bytes);
std::string base64Encode(const std::vector<std::uint8_t>& bytes);
// Decodes standard Base64. Line breaks, spaces and tabs anywhere are skipped, so text
// wrapped at any width decodes; the "=" padding may be left out. Any other character, a
// "=" before the end, or a length that cannot come from an encoder gives std::nullopt.
std::optional<std::string> base64Decode(std::string_view text);
std::optional<std::vector<std::uint8_t>> base64DecodeBytes(std::string_view text);

// Two hexadecimal digits per byte, high digit first.
std::string hexEncode(std::string_view bytes, bool upperCase = false);
// Accepts both cases; an odd length or a non-hexadecimal character gives std::nullopt.
std::optional<std::string> hexDecode(std::string_view text);

// The characters left as they are by the usual URL encodings (RFC 3986 unreserved).
inline constexpr std::string_view kURLUnreserved = "-._~";

// Percent-encodes the UTF-8 bytes of `text`: ASCII letters and digits and the ASCII
// characters listed in `unreserved` stay, every other byte becomes "%" and two
// upper-case hexadecimal digits (so all non-ASCII text is escaped).
std::string percentEncode(std::string_view text, std::string_view unreserved = kURLUnreserved);
// The same, appended to `out`; with `spaceAsPlus` a space is written "+" (as forms write it).
void appendPercentEncoded(std::string& out, std::string_view text, std::string_view unreserved = kURLUnreserved,
                          bool spaceAsPlus = false);
// Replaces every "%" followed by two hexadecimal digits (either case) with that byte;
// a "%" not followed by two digits stays as it is. With `plusAsSpace` (form bodies) a "+"
// becomes a space, otherwise it stays "+". std::nullopt when the result is not UTF-8.
std::optional<std::string> percentDecode(std::string_view text, bool plusAsSpace = false);

// A new random (version 4) UUID in its canonical upper-case form,
// "XXXXXXXX-XXXX-4XXX-YXXX-XXXXXXXXXXXX".
std::string uuidString();

}  // namespace base::codec
