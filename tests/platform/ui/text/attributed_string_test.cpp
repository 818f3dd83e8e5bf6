#include "platform/ui/text/attributed_string.h"

#include "tests/support/fixture.h"

namespace {

using ui::AttributedString;
using ui::Range;
using ui::TextAttribute;

class AttributedStringTest : public test::KestrelTest {};

TEST_F(AttributedStringTest, RangesCountUTF16Units) {
  AttributedString s("a😀中b");
  EXPECT_EQ(s.length(), 5u);
  s.setColor(ui::Color(1, 0, 0, 1), Range{1, 2});
  EXPECT_EQ(s.substring({1, 2}).string(), "😀");
  EXPECT_EQ(s.effectiveRange(TextAttribute::Color, 2), (Range{1, 2}));
  // Ranges past the end are clipped, never trusted.
  s.setColor(ui::Color(0, 0, 1, 1), Range{4, 100});
  EXPECT_EQ(s.attributesAt(4).color, ui::Color(0, 0, 1, 1));
  EXPECT_EQ(s.substring({3, 50}).string(), "中b");
  EXPECT_FALSE(s.attributesAt(99).color);
}

TEST_F(AttributedStringTest, EnumerationMergesEqualValuesOfOneKey) {
  AttributedString s("abcdef");
  s.setFont(ui::Font::system(14), Range{0, 6});
  s.setColor(ui::Color(1, 0, 0, 1), Range{2, 2});
  std::vector<Range> fontRuns, colorRuns;
  s.enumerate(TextAttribute::Font, s.range(), [&](const ui::TextAttributes&, Range r, bool&) { fontRuns.push_back(r); });
  s.enumerate(TextAttribute::Color, Range{1, 4}, [&](const ui::TextAttributes& a, Range r, bool&) {
    if (a.color) colorRuns.push_back(r);
  });
  EXPECT_EQ(fontRuns, (std::vector<Range>{{0, 6}}));
  EXPECT_EQ(colorRuns, (std::vector<Range>{{2, 2}}));
  EXPECT_TRUE(s.hasAttribute(TextAttribute::Color, Range{3, 3}));
  EXPECT_FALSE(s.hasAttribute(TextAttribute::Color, Range{4, 2}));
}

TEST_F(AttributedStringTest, EditingKeepsAttributesWhereTheyBelong) {
  AttributedString s("hello world");
  auto highlight = std::make_shared<ui::TextHighlight>();
  s.setHighlight(highlight, Range{6, 5});
  s.setColor(ui::Color(0, 1, 0, 1), Range{0, 5});
  s.replace(Range{0, 5}, "bye");  // plain text takes the colour before it or at its start
  EXPECT_EQ(s.string(), "bye world");
  EXPECT_EQ(s.attributesAt(0).color, ui::Color(0, 1, 0, 1));
  EXPECT_EQ(s.effectiveRange(TextAttribute::Highlight, 5), (Range{4, 5}));
  s.append("!");  // typed after a highlight: not part of it
  EXPECT_FALSE(s.attributesAt(9).highlight);
  s.erase(Range{3, 100});
  EXPECT_EQ(s.string(), "bye");
}

TEST_F(AttributedStringTest, CopyingGivesBackedTextAndDropsBareAttachments) {
  AttributedString s("hi ");
  auto attachment = std::make_shared<ui::TextAttachment>();
  AttributedString smile = AttributedString::attachmentString(attachment);
  smile.setBackedString(std::make_shared<ui::TextBackedString>(ui::TextBackedString{"[smile]"}));
  s.append(smile);
  s.append(AttributedString::attachmentString(attachment));
  s.append(" end");
  EXPECT_EQ(s.length(), 9u);
  EXPECT_EQ(s.plainText(), "hi [smile] end");
  EXPECT_EQ(s.plainText(Range{3, 1}), "[smile]");
}

}  // namespace
