/*
 * Checks base::codec's text encodings against fixed vectors: Base64 with padding and lenient
 * whitespace, lower- or uppercase hex with strict decoding, percent encoding with a caller-chosen
 * set of unreserved characters, and random UUID strings. Each encoder is paired with its decoder,
 * so every vector is also a round trip. Percent decoding must produce valid UTF-8, and stray
 * percent signs are kept.
 */
#include "platform/base/codec.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace {

using namespace base::codec;

TEST(Base64, EncodesWithPaddingAndRoundTripsEveryByte) {
  struct Case {
    std::string bytes, text;
  };
  // Inputs of 1, 2 and 3 bytes cover both padding amounts (1 byte gives "==", 2 bytes give "=", 3
  // bytes give none); the last case yields "+" and "/" and contains a NUL.
  for (const auto& c : std::vector<Case>{{"", ""},
                                         {"f", "Zg=="},
                                         {"fo", "Zm8="},
                                         {"foo", "Zm9v"},
                                         {"foobar", "Zm9vYmFy"},
                                         {std::string("\xfb\xff\x00", 3), "+/8A"}}) {
    EXPECT_EQ(base64Encode(c.bytes), c.text) << c.text;
    EXPECT_EQ(base64Decode(c.text), c.bytes) << c.text;
  }
  std::string all;
  // All 256 byte values, including NUL and bytes above 0x7f, must survive encoding and then
  // decoding.
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  EXPECT_EQ(base64Decode(base64Encode(all)), all);
  EXPECT_EQ(base64Encode(std::vector<std::uint8_t>{0xde, 0xad}), "3q0=");
}

TEST(Base64, DecodeToleratesLineBreaksAndMissingPaddingButRejectsGarbage) {
  EXPECT_EQ(base64Decode("Zm9v\r\nYmFy\n"), "foobar");
  // Spaces are skipped even between padding characters, and unpadded input decodes the same as
  // padded input.
  EXPECT_EQ(base64Decode(" Zm9vYg = = "), "foob");
  EXPECT_EQ(base64Decode("Zm9vYg"), "foob");
  EXPECT_EQ(base64Decode("Zm9vYmE"), "fooba");
  // Rejected: characters outside the standard alphabet (the URL-safe "-" and "_" too), padding in
  // the middle, one leftover character in the last group of four ("Z", "Zm9vY"), surplus padding,
  // and padding after a complete group.
  for (const char* bad : {"Zm9v!", "Zm=9v", "Z", "Zm9vY", "Zm9v====", "Zg===", "=", "Zm9vYmFy=", "-_8A"}) {
    EXPECT_EQ(base64Decode(bad), std::nullopt) << bad;
  }
  EXPECT_EQ(base64DecodeBytes("3q0="), (std::vector<std::uint8_t>{0xde, 0xad}));
}

TEST(Hex, EncodesInEitherCaseAndDecodesStrictly) {
  std::string bytes("\x00\x1f\xab\xff", 4);
  EXPECT_EQ(hexEncode(bytes), "001fabff");
  EXPECT_EQ(hexEncode(bytes, true), "001FABFF");
  EXPECT_EQ(hexDecode("001fABff"), bytes);
  EXPECT_EQ(hexDecode(""), "");
  // Odd length, non-hex digits and spaces all fail; unlike base64Decode, hexDecode skips no
  // whitespace.
  EXPECT_EQ(hexDecode("abc"), std::nullopt);
  EXPECT_EQ(hexDecode("0g"), std::nullopt);
  EXPECT_EQ(hexDecode("0 "), std::nullopt);
}

TEST(PercentEncoding, EncodesWithTheCallersUnreservedSet) {
  struct Case {
    std::string text;
    std::string unreserved;
    std::string encoded;
  };
  // Escapes use uppercase hex; letters and digits stay literal even with an empty unreserved set,
  // while other bytes, NUL included, are escaped.
  const std::vector<Case> cases = {
      {"abcXYZ019", "", "abcXYZ019"},
      {"a b", "-._~", "a%20b"},
      {"-._~", "-._~", "-._~"},
      {"~", "-._", "%7E"},
      {"!*'();:@&=+$,/?%#[]", "-._~", "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D"},
      {"a.b-c*d_e", ".-*_", "a.b-c*d_e"},
      {"中文", "-._~", "%E4%B8%AD%E6%96%87"},
      {"《》", "《》", "%E3%80%8A%E3%80%8B"},  // only ASCII can be left unescaped
      {"😀", "", "%F0%9F%98%80"},
      {std::string("a\0b", 3), "", "a%00b"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(percentEncode(c.text, c.unreserved), c.encoded) << c.text;
    EXPECT_EQ(percentDecode(c.encoded), c.text) << c.encoded;
  }
}

// "+" stays literal unless the second argument asks for it to become a space; malformed escapes
// are copied through, but decoded bytes that are not valid UTF-8 fail the whole string.
TEST(PercentEncoding, DecodesPlusOnRequestAndKeepsStrayPercents) {
  EXPECT_EQ(percentDecode("a+b%20c"), "a+b c");
  EXPECT_EQ(percentDecode("a+b%2Bc", true), "a b+c");
  EXPECT_EQ(percentDecode("%e4%b8%ad"), "中");
  EXPECT_EQ(percentDecode("100%"), "100%");
  EXPECT_EQ(percentDecode("%zz%4"), "%zz%4");
  EXPECT_EQ(percentDecode("%FF"), std::nullopt);   // not UTF-8
  EXPECT_EQ(percentDecode("%E4%B8"), std::nullopt);  // half a character
}

TEST(UUID, IsRandomVersion4InUpperCase) {
  // Version 4 puts a 4 at the start of the third group, and the variant bits make the fourth group
  // start with 8, 9, A or B.
  const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    auto id = uuidString();
    EXPECT_TRUE(std::regex_match(id, form)) << id;
    seen.insert(id);
  }
  // 100 distinct values from 100 calls show that no ID repeated within the run.
  EXPECT_EQ(seen.size(), 100u);
}

}  // namespace
