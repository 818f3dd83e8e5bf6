/*
 * Tests the regex wrapper: compile yields a value or an error, and match ranges count UTF-16 units
 * while input and text() stay UTF-8. Also covers capture groups, whole and first matches, the
 * option flags, template replacement and text holding invalid UTF-8.
 */
#include "platform/base/regex.h"

#include <gtest/gtest.h>

namespace {

using base::Range;
using base::Regex;

// Reports the pattern on a failed compile so the failing case is named.
Regex compiled(const std::string& pattern, unsigned options = Regex::None) {
  auto regex = Regex::compile(pattern, options);
  EXPECT_TRUE(regex) << pattern;
  return *regex.value;
}

// Keeps only the whole-match range of each match, dropping groups.
std::vector<Range> rangesOf(const Regex& regex, const std::string& text) {
  std::vector<Range> ranges;
  for (const auto& m : regex.matches(text)) ranges.push_back(m.range());
  return ranges;
}

TEST(Regex, MatchRangesCountUTF16UnitsOverCJKAndEmoji) {
  const auto at = compiled("@[-_a-zA-Z0-9一-龥]+");
  const auto topic = compiled("#[^@#]+?#");
  const auto emoticon = compiled("\\[[^ \\[\\]]+?\\]");
  // "😀" is 2 units, "👨‍👩‍👧" 8, each ideograph 1.
  const std::string text = "😀@小明_01 说#话题#和#另一个#[微笑]👨‍👩‍👧[哈 哈]@ä";
  struct Case {
    const Regex* regex;
    std::vector<Range> ranges;
    std::vector<std::string> texts;
  };
  // Worked ranges: "😀" takes units 0..1, so "@小明_01" starts at 2 with 6 units; after " 说" the
  // first topic starts at 10 with 4 units. Matches do not overlap: its closing # is used, so "#和#"
  // is never tried and "#另一个#" starts at 15 with 5. "[哈 哈]" fails on its space.
  const std::vector<Case> cases = {
      {&at, {{2, 6}}, {"@小明_01"}},  // "ä" is outside the class, so "@ä" does not match
      {&topic, {{10, 4}, {15, 5}}, {"#话题#", "#另一个#"}},
      {&emoticon, {{20, 4}}, {"[微笑]"}},
  };
  for (const auto& c : cases) {
    auto found = c.regex->matches(text);
    ASSERT_EQ(found.size(), c.ranges.size()) << c.regex->pattern();
    for (size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].range(), c.ranges[i]) << c.regex->pattern();
      EXPECT_EQ(found[i].text(), c.texts[i]);
    }
  }
  EXPECT_EQ(emoticon.numberOfMatches(text), 1u);
}

TEST(Regex, WordBoundaryAndCaptureGroups) {
  const auto url = compiled(
      "\\bhttps?://[a-zA-Z0-9\\-.]+(?::(\\d+))?(?:(?:/[a-zA-Z0-9\\-._?,'+\\&%$=~*!():@\\\\]*)+)?");
  // Ideographs are word characters, so "有https" has no boundary before the scheme either.
  const std::string text = "看这里 http://a.cn:8080/x?y=1 和 xhttps://b.com/p 还有https://d.org，https://c.org。";
  auto found = url.matches(text);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].range(), (Range{4, 22}));
  EXPECT_EQ(found[0].text(), "http://a.cn:8080/x?y=1");
  EXPECT_EQ(found[0].rangeAt(1), (Range{16, 4}));
  EXPECT_EQ(found[0].text(1), "8080");
  EXPECT_EQ(found[1].text(), "https://c.org");
  EXPECT_FALSE(found[1].rangeAt(1).found());  // no port
  EXPECT_EQ(found[1].text(1), "");
  // An index beyond the single capture group reads as not found.
  EXPECT_FALSE(found[1].rangeAt(7).found());
  EXPECT_EQ(url.numberOfCaptureGroups(), 1u);
}

TEST(Regex, FirstMatchWholeMatchAndOptions) {
  // With ^ and $ the pattern must cover the whole input, and + needs at least one ideograph, so
  // the empty string fails.
  const auto chinese = compiled("(^[一-龥]+$)");
  EXPECT_TRUE(chinese.matchesEntirely("中文"));
  EXPECT_FALSE(chinese.matchesEntirely("中文a"));
  EXPECT_FALSE(chinese.matchesEntirely(""));
  const auto mobile = compiled("^0?(13[0-9]|15[012356789]|18[0-9]|14[57]|17[012356789])[0-9]{8}$");
  EXPECT_TRUE(mobile.matchesEntirely("13812345678"));
  EXPECT_FALSE(mobile.matchesEntirely("1381234567"));
  const auto digits = compiled("\\d+");
  EXPECT_FALSE(digits.matchesEntirely("12a"));  // a partial match is not a whole match
  auto first = digits.firstMatch("😀ab12cd345");
  ASSERT_TRUE(first);
  // "😀" is 2 units and "ab" 2 more, so "12" starts at 4.
  EXPECT_EQ(first->range(), (Range{4, 2}));
  EXPECT_FALSE(digits.firstMatch("none"));
  EXPECT_EQ(compiled("abc", Regex::CaseInsensitive).numberOfMatches("ABC abc"), 2u);
  // AnchorsMatchLines lets ^ match after each newline, giving two matches instead of one.
  EXPECT_EQ(compiled("^x", Regex::AnchorsMatchLines).numberOfMatches("x\nx"), 2u);
  EXPECT_EQ(compiled("a.b", Regex::DotMatchesLineSeparators).numberOfMatches("a\nb"), 1u);
  EXPECT_EQ(compiled("a.b").numberOfMatches("a\nb"), 0u);
}

TEST(Regex, ReplaceWithTemplates) {
  const auto emoticon = compiled("\\[([^ \\[\\]]+?)\\]");
  // $1 inserts group 1; text between matches, the emoji included, is copied unchanged.
  EXPECT_EQ(emoticon.replace("好[微笑]😀[哭]", "<$1>"), "好<微笑>😀<哭>");
  // A backslash before $ copies the dollar literally.
  EXPECT_EQ(emoticon.replace("好[微笑]", "\\$1"), "好$1");
  EXPECT_EQ(emoticon.replace("nothing", "x"), "nothing");
  // A reference to group 7 in a one-group pattern makes replace give nullopt instead of a string.
  EXPECT_EQ(emoticon.replace("[a]", "$7"), std::nullopt);
}

TEST(Regex, InvalidPatternIsAnErrorValue) {
  for (const char* bad : {"(", "[a-", "*x", "a{2,1}", "\\"}) {
    auto regex = Regex::compile(bad);
    ASSERT_FALSE(regex) << bad;
    ASSERT_TRUE(regex.error);
    EXPECT_EQ(regex.error->domain, base::kRegexErrorDomain);
    // The error description must quote the offending pattern.
    EXPECT_NE(regex.error->localizedDescription.find(bad), std::string::npos);
  }
}

TEST(Regex, InvalidUTF8TextDoesNotCrash) {
  const auto any = compiled(".");
  // Each invalid byte counts as one character for ".", so "a" and two bad bytes give three
  // matches.
  EXPECT_EQ(any.numberOfMatches("a\xFF\xE4"), 3u);
  // The bad leading byte takes one unit, so "b" sits at index 1.
  EXPECT_EQ(rangesOf(compiled("b"), "\xC0" "b"), (std::vector<Range>{{1, 1}}));
}

}  // namespace
