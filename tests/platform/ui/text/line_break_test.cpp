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

}  // namespace
