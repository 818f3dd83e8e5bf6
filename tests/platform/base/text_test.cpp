/*
 * Tests the UTF-8 text helpers: lengths and indices counted in UTF-16 units, conversion both ways
 * and composed-character counts and boundaries. substring and truncate never split a surrogate
 * pair or a composed character, and invalid input counts each bad byte as one replacement.
 */
#include "platform/base/text.h"

#include <gtest/gtest.h>

namespace {

using namespace base::text;
using base::Range;

const std::string kFlag = "🇨🇳";                   // two regional indicators
const std::string kFamily = "👨‍👩‍👧‍👦";                 // four people joined by ZWJ
const std::string kThumbTone = "👍🏽";              // emoji + skin-tone modifier
const std::string kAccented = "e\xCC\x81";        // e + combining acute
const std::string kKeycap = "1\xEF\xB8\x8F\xE2\x83\xA3";  // 1 + VS16 + combining keycap

TEST(Text, UTF16LengthsAndComposedCharactersOfEmoji) {
  struct Case {
    std::string text;
    size_t utf16;
    size_t composed;
  };
  const std::vector<Case> cases = {
      {"", 0, 0},
      {"abc", 3, 3},
      {"中文", 2, 2},
      {"😀", 2, 1},
      {kFlag, 4, 1},
      {kFlag + kFlag, 8, 2},
      {kFamily, 11, 1},
      {kThumbTone, 4, 1},
      {"👩🏻‍💻", 7, 1},
      {kAccented, 2, 1},
      {kKeycap, 3, 1},
      {"a" + kFamily + "b", 13, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf16Length(c.text), c.utf16) << c.text;
    EXPECT_EQ(toUTF16(c.text).size(), c.utf16) << c.text;
    EXPECT_EQ(composedCharacterCount(c.text), c.composed) << c.text;
    // Valid input must come back byte for byte after the round trip.
    EXPECT_EQ(toUTF8(toUTF16(c.text)), c.text) << c.text;
  }
}

TEST(Text, IndexConversionRoundsIntoWholeCharacters) {
  const std::string s = "a中😀b";  // bytes 0,1,4,8; UTF-16 0,1,2,4
  EXPECT_EQ(utf8Offset(s, 0), 0u);
  EXPECT_EQ(utf8Offset(s, 2), 4u);
  EXPECT_EQ(utf8Offset(s, 3), 4u);  // inside the pair: its start
  EXPECT_EQ(utf8Offset(s, 4), 8u);
  // An index past the end clamps to the byte size.
  EXPECT_EQ(utf8Offset(s, 99), s.size());
  EXPECT_EQ(utf16Index(s, 4), 2u);
  EXPECT_EQ(utf16Index(s, 2), 1u);  // inside 中
  EXPECT_EQ(utf16Index(s, 6), 2u);  // inside 😀
  EXPECT_EQ(utf16Index(s, 8), 4u);
  // A byte offset past the end clamps to the full length of 5 units.
  EXPECT_EQ(utf16Index(s, 99), 5u);
}

TEST(Text, SubstringByUTF16RangeNeverSplitsAPair) {
  const std::string s = "a中😀b";
  // {1, 3} covers 中 at 1 and both units of 😀 at 2 and 3.
  EXPECT_EQ(substring(s, {1, 3}), "中😀");
  EXPECT_EQ(substring(s, {1, 2}), "中");   // ends inside the pair
  EXPECT_EQ(substring(s, {3, 2}), "b");    // starts inside the pair
  EXPECT_EQ(substring(s, {4, 100}), "b");
  EXPECT_EQ(substring(s, {9, 1}), "");
  // kNotFound as the length reads to the end.
  EXPECT_EQ(substring(s, {2, base::kNotFound}), "😀b");
}

TEST(Text, ComposedCharacterRanges) {
  const std::string s = "a" + kFamily + kFlag;  // a(0) family(1..12) flag(12..16)
  EXPECT_EQ(composedCharacterBoundaries(s), (std::vector<size_t>{0, 1, 12, 16}));
  EXPECT_EQ(rangeOfComposedCharacter(s, 0), (Range{0, 1}));
  EXPECT_EQ(rangeOfComposedCharacter(s, 5), (Range{1, 11}));
  // Index 13 is inside the flag, so the whole flag 12..16 comes back; the end index 16 gives an
  // empty range.
  EXPECT_EQ(rangeOfComposedCharacter(s, 13), (Range{12, 4}));
  EXPECT_EQ(rangeOfComposedCharacter(s, 16), (Range{16, 0}));
  // The empty string still has one boundary, its start.
  EXPECT_EQ(composedCharacterBoundaries(""), (std::vector<size_t>{0}));
}

TEST(Text, TruncateKeepsWholeComposedCharacters) {
  struct Case {
    std::string text;
    size_t max;
    std::string expected;
  };
  // max counts UTF-16 units: 中 plus the 4-unit flag needs 5, so max 4 keeps only 中, and the
  // 11-unit family fits only when max is 11.
  const std::vector<Case> cases = {
      {"abcdef", 3, "abc"},
      {"ab", 5, "ab"},
      {"a😀", 2, "a"},
      {"a😀", 3, "a😀"},
      {"中" + kFlag, 4, "中"},
      {kFamily + "x", 10, ""},
      {kFamily + "x", 11, kFamily},
      {"x" + kThumbTone, 3, "x"},
      {"caf" + kAccented, 4, "caf"},
      {"abc", 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(truncate(c.text, c.max), c.expected) << c.text << " " << c.max;
}

TEST(Text, InvalidUTF8CountsEachBadByteAsOneReplacement) {
  const std::string bad = "a\xFF\xE4\xB8z\xC0\xAF";  // stray byte, truncated 中, overlong "/"
  EXPECT_FALSE(isValidUTF8(bad));
  EXPECT_TRUE(isValidUTF8("中文😀\xEF\xBF\xBD"));
  EXPECT_FALSE(isValidUTF8("\xED\xA0\x80"));  // an encoded surrogate
  EXPECT_FALSE(isValidUTF8("\xF4\x90\x80\x80"));  // above U+10FFFF
  // Seven bytes give seven units, because each invalid byte stands for one replacement character.
  EXPECT_EQ(utf16Length(bad), 7u);
  EXPECT_EQ(toUTF8(toUTF16(bad)), "a\uFFFD\uFFFD\uFFFDz\uFFFD\uFFFD");
  // Unit 4 is "z", after "a" and three bad bytes.
  EXPECT_EQ(utf8Offset(bad, 4), 4u);
  EXPECT_EQ(substring(bad, {4, 1}), "z");
  // truncate keeps the raw bad byte instead of writing a replacement.
  EXPECT_EQ(truncate(bad, 2), "a\xFF");
  EXPECT_EQ(composedCharacterCount(bad), 7u);
  EXPECT_EQ(toUTF8(u"a\xD800" u"b\xDC00"), "a\uFFFDb\uFFFD");  // lone surrogates
}

}  // namespace
