#include "platform/ui/text/line_break.h"

#include "tests/support/fixture.h"

namespace {

// Grapheme boundaries, for texts whose every unit stands alone and for texts that join units.
TEST(LineBreakTest, GraphemeBoundaries) {
  struct Case {
    std::u16string text;
    std::vector<size_t> joined;  // positions inside a grapheme (not boundaries)
  };
  const Case cases[] = {
      {u"", {}},
      {u"今天 ok，\uFFFC好!\n\r", {}},      // ideographs, Latin, an attachment, lone controls
      {u"a\r\nb", {2}},                    // CR LF is one
      {u"e\u0301x", {1}},                  // a combining accent
      {u"か\u3099き", {1}},                // a kana voicing mark (inside the CJK blocks)
      {u"👍🏽!", {1, 2, 3}},                // surrogate pairs and a skin-tone modifier
      {u"👩\u200D💻", {1, 2, 3, 4}},       // a joined emoji sequence
      {u"\u1100\u1161\u11A8", {1, 2}},     // Hangul jamo make one syllable
      {u"\u3029\u302A\uFF60\uFF9E", {1, 3}},  // tone and voicing marks after CJK punctuation and forms
  };
  for (const auto& c : cases) {
    auto boundaries = ui::graphemeBoundaries(c.text);
    ASSERT_EQ(boundaries.size(), c.text.size() + 1);
    for (size_t i = 0; i <= c.text.size(); ++i) {
      bool joined = std::find(c.joined.begin(), c.joined.end(), i) != c.joined.end();
      EXPECT_EQ(boundaries[i], !joined) << "case " << (&c - cases) << " at " << i;
    }
  }
}

// The characters taken as graphemes of their own without asking ICU: ICU's character
// iterator, run over all of them (an accent at the end sends the text to it), agrees.
TEST(LineBreakTest, CJKCharactersStandAloneAsTheIteratorSays) {
  std::u16string all;
  for (auto [first, last] : {std::pair<char16_t, char16_t>{0x3000, 0x3029}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
                             {0xFF01, 0xFF60}})
    for (char16_t u = first; u <= last; ++u) all.push_back(u);
  EXPECT_TRUE(ui::everyUnitIsAGrapheme(all));
  auto iterated = ui::graphemeBoundaries(all + u"e\u0301");
  ASSERT_FALSE(iterated[all.size() + 1]);  // the accent joins: the iterator ran
  for (size_t i = 0; i <= all.size(); ++i) ASSERT_TRUE(iterated[i]) << std::hex << int(all[i]);
}

// Asked between two positions, the opportunities are the ones iterated over the whole text:
// for every pair of positions, and with a second finder open at once.
TEST(LineBreakTest, TheFinderAgreesWithTheOpportunitiesOfTheWholeText) {
  const std::u16string texts[] = {
      u"",
      u"今天的活动奖励已经发放，大家快去领取吧！（限时）「周末」一起上分。",
      u"Great game, see https://community.example.com/post/88231?from=share and @Kestrel_官方 #组队开黑#",
      u"line one\nline two\r\n\u3000indented 全角　空格 and 👍🏽 emoji e\u0301 Supercalifragilisticexpialidocious",
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(text.size());
    auto all = ui::lineBreakOpportunities(text);
    auto expected = [&](size_t after, size_t upTo) {
      for (size_t p = std::min(upTo, text.size()); p > after; --p)
        if (all[p]) return p;
      return after;
    };
    ui::LineBreakFinder finder(text);
    ui::LineBreakFinder inner(text);  // while the first is open
    for (size_t after = 0; after <= text.size(); ++after) {
      for (size_t upTo = after; upTo <= text.size() + 1; ++upTo) {
        ASSERT_EQ(finder.lastBetween(after, upTo), expected(after, upTo)) << after << " to " << upTo;
      }
      ASSERT_EQ(inner.lastBetween(after, text.size()), expected(after, text.size())) << "inner from " << after;
    }
  }
}

// The finder tells the opportunities between common CJK characters itself: what it answers
// agrees with ICU iterating the whole text, for each of those characters beside every other
// kind (and beside ideographs from the ends of their blocks), from several line starts back.
TEST(LineBreakTest, TheFinderTellsCJKOpportunitiesAsICUDoes) {
  const std::u16string known = u"\u3400\u4DBF\u4E00\u9FFF中、。，．！？：；）」』》〉】（「『《〈【";
  const std::u16string others = u"a1 \u3000.,!?(\")'-\u2014\u2026\u00B7\u0301\u200D\u3005\u3041\u30FC\uFF5E\uFFFC\U0001F44D@#%\n";
  std::u16string text;
  for (char16_t a : known)
    for (char16_t b : known + others) text += {a, b, u'中', b, a};
  auto all = ui::lineBreakOpportunities(text);
  ui::LineBreakFinder finder(text);
  for (size_t upTo = 1; upTo <= text.size(); ++upTo) {
    for (size_t back : {1, 2, 3, 6, 40}) {
      size_t after = upTo > back ? upTo - back : 0, expected = upTo;
      while (expected > after && !all[expected]) --expected;
      ASSERT_EQ(finder.lastBetween(after, upTo), expected) << after << " to " << upTo;
    }
  }
  std::u16string ideographs;
  for (auto [first, last] : {std::pair<char16_t, char16_t>{0x3400, 0x4DBF}, {0x4E00, 0x9FFF}})
    for (char16_t u = first; u <= last; ++u) ideographs.push_back(u);
  all = ui::lineBreakOpportunities(ideographs);
  ui::LineBreakFinder inIdeographs(ideographs);
  for (size_t i = 1; i < ideographs.size(); ++i) {
    ASSERT_TRUE(all[i]) << std::hex << int(ideographs[i]);
    ASSERT_EQ(inIdeographs.lastBetween(i - 1, i), i);
  }
}

}  // namespace
