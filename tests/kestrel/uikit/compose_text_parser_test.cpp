// The composer's text parser: which ranges it highlights, what becomes a picture or a
// card, what copying gives back and where the selection goes; and the line placement of
// the composer.
#include <gtest/gtest.h>

#include "kestrel/uikit/emoticon/wb_status_helper.h"
#include "kestrel/uikit/text/wb_status_compose_text_parser.h"
#include "kestrel/uikit/text/wb_text_line_position_modifier.h"
#include "platform/ui/window/screen.h"
#include "tests/kestrel/uikit/emoticon_fixture.h"
#include "tests/support/fixture.h"

namespace {

using ui::Range;

class ComposeTextParserTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    test::installEmoticonBundles(root());
  }
  // The runs in the highlight colour, neighbours joined.
  static std::vector<Range> highlighted(const ui::AttributedString& text, const WBStatusComposeTextParser& parser) {
    std::vector<Range> out;
    text.enumerate(ui::TextAttribute::Color, text.range(), [&](const ui::TextAttributes& a, Range range, bool&) {
      if (!a.color || *a.color != parser.highlightTextColor) return;
      if (!out.empty() && out.back().location + out.back().length == range.location) {
        out.back().length += range.length;
      } else {
        out.push_back(range);
      }
    });
    return out;
  }
};

TEST_F(ComposeTextParserTest, HighlightsReplacesAndMovesTheSelection) {
  const std::u16string P = u"\uFFFC";
  struct Case {
    const char* name;
    std::string text;
    Range selection;
    std::u16string shown;           // the text after parsing (U+FFFC: a picture)
    std::vector<Range> highlights;  // in the shown text
    Range selectionAfter;
  };
  const std::vector<Case> cases = {
      {"plain words", "hello world", {11, 0}, u"hello world", {}, {11, 0}},
      {"topic and mention", "#话题# @小明_1 好", {0, 0}, u"#话题# @小明_1 好", {{0, 4}, {5, 5}}, {0, 0}},
      {"two codes in a row, caret after", "[可爱][哈哈]", {8, 0}, P + P, {}, {2, 0}},
      {"traditional code", "a[可愛]", {5, 0}, u"a" + P, {}, {2, 0}},
      {"code selected whole", "x[哈哈]y", {1, 4}, u"x" + P + u"y", {}, {1, 1}},
      {"caret before a code", "[哈哈]y", {0, 0}, P + u"y", {}, {0, 0}},
      {"unknown code and missing picture stay text", "[未知][坏]", {0, 0}, u"[未知][坏]", {}, {0, 0}},
      {"card word without a title is a topic", "#[电影]#", {6, 0}, u"#[电影]#", {{0, 6}}, {6, 0}},
      {"card, caret inside", "看#星际[电影]# 好", {3, 0}, u"看" + P + u"星际 好", {{1, 3}}, {4, 0}},
      {"card then code, caret at the end", "#星际[电影]#[可爱]", {12, 0}, P + u"星际" + P, {{0, 3}}, {4, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WBStatusComposeTextParser parser;
    ui::AttributedString text(c.text);
    Range selection = c.selection;
    EXPECT_TRUE(parser.parseText(text, &selection));
    EXPECT_EQ(text.utf16(), c.shown);
    EXPECT_EQ(highlighted(text, parser), c.highlights);
    EXPECT_EQ(selection, c.selectionAfter);
    EXPECT_EQ(text.plainText(), c.text);  // copying gives back what was typed
    EXPECT_EQ(text.attributesAt(0).font, parser.font);

    // A second pass over parsed text changes nothing.
    ui::AttributedString again = text;
    Range selectionAgain = selection;
    parser.parseText(again, &selectionAgain);
    EXPECT_EQ(again.utf16(), text.utf16());
    EXPECT_EQ(selectionAgain, selection);
  }
}

TEST_F(ComposeTextParserTest, CardsAskBeforeDeletionAndEmoticonsDoNot) {
  WBStatusComposeTextParser parser;
  ui::AttributedString text("#书[图书]#[哈哈][哈哈]");
  parser.parseText(text, nullptr);
  ASSERT_EQ(text.utf16(), u"\uFFFC书\uFFFC\uFFFC");
  auto card = text.attributesAt(0);
  ASSERT_TRUE(card.binding);
  EXPECT_TRUE(card.binding->deleteConfirm);
  EXPECT_EQ(text.effectiveRange(ui::TextAttribute::Binding, 0), (Range{0, 2}));
  auto first = text.attributesAt(2), second = text.attributesAt(3);
  ASSERT_TRUE(first.binding && second.binding);
  EXPECT_FALSE(first.binding->deleteConfirm);
  // Two emoticons side by side stay two units.
  EXPECT_NE(first.binding, second.binding);
  EXPECT_EQ(text.attributesAt(2).attachment->image->size(), (ui::Size{16, 16}));
}

TEST_F(ComposeTextParserTest, SelectionFollowsEachReplacementRule) {
  struct Case {
    Range replaced;
    size_t newLength;
    Range selection, expected;
  };
  const std::vector<Case> cases = {
      {{2, 4}, 4, {3, 0}, {3, 0}},  // same length
      {{5, 4}, 1, {2, 3}, {2, 3}},  // after the selection
      {{0, 4}, 1, {6, 2}, {3, 2}},  // before the selection: it moves back
      {{2, 4}, 1, {2, 4}, {2, 1}},  // exactly the selection
      {{2, 4}, 1, {2, 6}, {2, 3}},  // the selection's start
      {{2, 4}, 1, {2, 1}, {3, 0}},  // starts with a shorter selection: caret after
      {{3, 4}, 1, {1, 6}, {1, 3}},  // the selection's end
      {{3, 4}, 1, {4, 0}, {4, 0}},  // caret inside: after the replacement
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WBStatusComposeTextParser::correctedSelection(c.replaced, c.newLength, c.selection), c.expected)
        << c.replaced.location << "," << c.replaced.length << " → " << c.newLength;
  }
}

TEST_F(ComposeTextParserTest, LinesSitAtAFixedPitch) {
  WBTextLinePositionModifier modifier;
  EXPECT_DOUBLE_EQ(modifier.lineHeightMultiple, 1.34);  // the test device runs version 9
  ui::Device::current().systemVersion = "8.4";
  EXPECT_DOUBLE_EQ(WBTextLinePositionModifier().lineHeightMultiple, 1.3125);

  modifier.font = ui::Font::system(15);
  modifier.paddingTop = 5;
  modifier.paddingBottom = 12;
  modifier.lineHeightMultiple = 1.5;
  EXPECT_EQ(modifier.heightForLineCount(0), 0);
  EXPECT_DOUBLE_EQ(modifier.heightForLineCount(1), 5 + 12 + 15);
  EXPECT_DOUBLE_EQ(modifier.heightForLineCount(3), 5 + 12 + 15 + 2 * 22.5);

  std::vector<ui::RichTextLine> lines(3);
  for (size_t i = 0; i < lines.size(); ++i) {
    lines[i].row = i;
    lines[i].position = {7, 0};
  }
  modifier.modifyLines(lines, ui::AttributedString(), ui::TextContainer());
  EXPECT_DOUBLE_EQ(lines[0].position.y, 5 + 0.86 * 15);
  EXPECT_DOUBLE_EQ(lines[2].position.y, 5 + 0.86 * 15 + 2 * 22.5);
  EXPECT_EQ(lines[2].position.x, 7);
}

TEST_F(ComposeTextParserTest, TheEmoticonTableReadsEveryFolderAndSkipsEntriesWithoutAPicture) {
  auto dictionary = WBStatusHelper::emoticonDic();
  EXPECT_EQ(dictionary->size(), 4u);  // [可爱], [可愛], [哈哈], [坏]
  EXPECT_EQ(dictionary->count("[空]"), 0u);
  // Built once: the same table is shared.
  EXPECT_EQ(WBStatusHelper::emoticonDic(), dictionary);
  EXPECT_TRUE(WBStatusHelper::imageWithPath(dictionary->at("[哈哈]")));
  EXPECT_FALSE(WBStatusHelper::imageWithPath(dictionary->at("[坏]")));
  EXPECT_TRUE(WBStatusHelper::imageNamed("timeline_card_small_movie"));
  EXPECT_FALSE(WBStatusHelper::imageNamed(""));
}

}  // namespace
