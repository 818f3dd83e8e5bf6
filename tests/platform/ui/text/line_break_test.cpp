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

}  // namespace
