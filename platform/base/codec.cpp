/*
 * Converts between bytes and text. Base64 packs three bytes into four six-bit alphabet indices and
 * back. Hex writes each byte as two nibble digits. Percent encoding keeps ASCII letters and digits
 * plus a caller-chosen ASCII set. UUIDs are sixteen random bytes stamped with version and variant
 * bits, then written as grouped hex. The decoders share the lookup helpers below, which return -1
 * for a character outside their set so the caller can reject it; no function keeps state between
 * calls.
 */
#include "platform/base/codec.h"

#include <cstdint>

#include <openssl/rand.h>

#include <array>
#include <random>

#include "platform/base/text.h"

namespace base::codec {

namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kHexLower[] = "0123456789abcdef";
constexpr char kHexUpper[] = "0123456789ABCDEF";

// Index of c in the standard alphabet (0–63), or -1 for anything else, "=" included, so the
// decoder counts padding itself.
int base64Value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Accepts both cases; -1 marks a non-digit so the callers can reject or pass over it.
int hexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isBase64Space(unsigned char c) { return c == '\r' || c == '\n' || c == ' ' || c == '\t'; }

// Checks only ASCII ranges, so UTF-8 bytes of 0x80 and above are never kept by the percent
// encoder.
bool isAsciiAlnum(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

std::string base64Encode(std::string_view bytes) {
  std::string out;
  // Four characters per started group of three bytes: 5 bytes reserve (5 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Going through unsigned char first keeps bytes of 0x80 and above from sign-extending into the
  // high bits of v.
  auto byte = [&](size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[k])); };
  // Only whole groups are done here: with 5 bytes, i = 0 runs, then i = 3 fails 5 < 5 and a tail
  // of 2 is left.
  for (; i + 2 < bytes.size(); i += 3) {
    unsigned v = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
    out += kBase64Alphabet[(v >> 18) & 63];
    out += kBase64Alphabet[(v >> 12) & 63];
    out += kBase64Alphabet[(v >> 6) & 63];
    out += kBase64Alphabet[v & 63];
  }
  // The tail is 0, 1 or 2 bytes.
  size_t rest = bytes.size() - i;
  if (rest > 0) {
    // Missing bytes count as zero bits; one byte gives two characters and "==", two give three and
    // "=". "M" (0x4D): v = 0x4D0000, indices 19 and 16, "TQ==".
    unsigned v = byte(i) << 16;
    if (rest == 2) v |= byte(i + 1) << 8;
    out += kBase64Alphabet[(v >> 18) & 63];
    out += kBase64Alphabet[(v >> 12) & 63];
    out += rest == 2 ? kBase64Alphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string base64Encode(const std::vector<std::uint8_t>& bytes) {
  // The vector's bytes are viewed in place as chars and encoded by the overload above.
  return base64Encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<std::string> base64Decode(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  // Six bits are shifted in per character and the buffer is emptied after every fourth, so it
  // never holds more than 24 bits.
  unsigned buffer = 0;
  int count = 0;    // alphabet characters read
  int padding = 0;  // "=" read
  for (unsigned char c : text) {
    if (isBase64Space(c)) continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    int v = base64Value(c);
    if (v < 0 || padding > 0) return std::nullopt;  // foreign character, or data after "="
    buffer = (buffer << 6) | static_cast<unsigned>(v);
    ++count;
    // Every fourth character completes 24 bits, which are three bytes.
    if (count % 4 == 0) {
      out += static_cast<char>((buffer >> 16) & 0xFF);
      out += static_cast<char>((buffer >> 8) & 0xFF);
      out += static_cast<char>(buffer & 0xFF);
      buffer = 0;
    }
  }
  // rest counts the characters of an unfinished last group. One (6 bits) cannot come from an
  // encoder. Two carry one byte plus 4 filler bits, and three carry two bytes plus 2.
  int rest = count % 4;
  if (rest == 1) return std::nullopt;
  // Padding may be left out, but when present it must complete the last group exactly. "TQ==" has
  // 2 + 2 = 4; "TQ=" and "=" after a full group fail.
  if (padding > 0 && (rest == 0 || rest + padding != 4)) return std::nullopt;
  if (rest == 2) {
    // Drops the 4 filler bits: "TQ" leaves buffer = 19 * 64 + 16 = 1232, and 1232 >> 4 = 77 = 'M'.
    out += static_cast<char>((buffer >> 4) & 0xFF);
  } else if (rest == 3) {
    // The 18 bits hold two bytes above 2 filler bits.
    out += static_cast<char>((buffer >> 10) & 0xFF);
    out += static_cast<char>((buffer >> 2) & 0xFF);
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> base64DecodeBytes(std::string_view text) {
  auto decoded = base64Decode(text);
  if (!decoded) return std::nullopt;
  return std::vector<std::uint8_t>(decoded->begin(), decoded->end());
}

std::string hexEncode(std::string_view bytes, bool upperCase) {
  const char* digits = upperCase ? kHexUpper : kHexLower;
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    // High nibble first: 0x4D gives "4d" or "4D".
    out += digits[c >> 4];
    out += digits[c & 0x0F];
  }
  return out;
}

std::optional<std::string> hexDecode(std::string_view text) {
  // An odd length is rejected before any character is read.
  if (text.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    int high = hexValue(static_cast<unsigned char>(text[i]));
    int low = hexValue(static_cast<unsigned char>(text[i + 1]));
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>((high << 4) | low);
  }
  return out;
}

void appendPercentEncoded(std::string& out, std::string_view text, std::string_view unreserved, bool spaceAsPlus) {
  // The ASCII characters kept, as a 128-bit set in two words (no table to clear per call:
  // signing encodes every key and value of a request).
  std::uint64_t keptLow = 0, keptHigh = 0;
  // Bytes of `unreserved` at 128 or above set no bit, so only ASCII characters can be kept.
  for (char u : unreserved) {
    auto c = static_cast<unsigned char>(u);
    if (c < 64) {
      // '-' (45) sets bit 45 of keptLow; '~' (126) sets bit 62 of keptHigh.
      keptLow |= std::uint64_t{1} << c;
    } else if (c < 128) {
      keptHigh |= std::uint64_t{1} << (c - 64);
    }
  }
  // Bytes of 128 and above always fail the test, so they are escaped.
  auto isKept = [&](unsigned char c) {
    return c < 64 ? ((keptLow >> c) & 1) != 0 : c < 128 && ((keptHigh >> (c - 64)) & 1) != 0;
  };
  // Written in place into room for the worst case, then cut to what was written.
  size_t start = out.size();
  out.resize(start + text.size() * 3);
  char* p = out.data() + start;
  for (unsigned char c : text) {
    if (isAsciiAlnum(c) || isKept(c)) {
      *p++ = static_cast<char>(c);
    } else if (c == ' ' && spaceAsPlus) {
      *p++ = '+';
    } else {
      *p++ = '%';
      *p++ = kHexUpper[c >> 4];
      *p++ = kHexUpper[c & 0x0F];
    }
  }
  // p - out.data() is the length written so far; this resize only shrinks.
  out.resize(static_cast<size_t>(p - out.data()));
}

std::string percentEncode(std::string_view text, std::string_view unreserved) {
  std::string out;
  // spaceAsPlus is left false, so a space becomes "%20".
  appendPercentEncoded(out, text, unreserved);
  return out;
}

std::optional<std::string> percentDecode(std::string_view text, bool plusAsSpace) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Both digits must lie inside the text. A "%" near the end, or one before non-digits as in
    // "%zz", falls through and is copied literally.
    if (c == '%' && i + 2 < text.size()) {
      int high = hexValue(static_cast<unsigned char>(text[i + 1]));
      int low = hexValue(static_cast<unsigned char>(text[i + 2]));
      if (high >= 0 && low >= 0) {
        out += static_cast<char>((high << 4) | low);
        i += 2;
        continue;
      }
    }
    // A "+" written as "%2B" was already decoded above, so it stays "+" even with plusAsSpace.
    out += (plusAsSpace && c == '+') ? ' ' : c;
  }
  // Checked on the whole result because escapes can spell any byte: "%FF" alone decodes to 0xFF
  // and fails.
  if (!text::isValidUTF8(out)) return std::nullopt;
  return out;
}

std::string uuidString() {
  std::array<unsigned char, 16> bytes{};
  // RAND_bytes returns 1 on success; anything else falls back.
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    std::random_device device;  // the system's entropy source, if OpenSSL's fails
    // Only the low byte of each unsigned value is kept.
    for (auto& b : bytes) b = static_cast<unsigned char>(device());
  }
  // The high nibble of byte 6 becomes 4, the first digit of the third group.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  // The top two bits of byte 8 become 10, so the fourth group starts with 8, 9, A or B.
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  std::string hex = hexEncode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), true);
  // Splits the 32 digits as 8-4-4-4-12.
  return hex.substr(0, 8) + '-' + hex.substr(8, 4) + '-' + hex.substr(12, 4) + '-' + hex.substr(16, 4) + '-' +
         hex.substr(20);
}

}  // namespace base::codec
