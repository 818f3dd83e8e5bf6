/*
 * Tests AttributedString as a sequence of UTF-16 units that carry attributes. Ranges are
 * {location, length} in those units, and ranges past the end are clipped. Enumeration joins
 * neighbouring equal values of one key, and edits move attributes along with their text. Copies
 * stay independent of each other and of a layout, and plain-text export swaps attachments for
 * their backed text.
 */
#include "platform/ui/text/attributed_string.h"

#include <functional>

#include "platform/ui/text/rich_text_layout.h"
#include "tests/support/fixture.h"

namespace {

using ui::AttributedString;
using ui::Range;
using ui::TextAttribute;

class AttributedStringTest : public test::KestrelTest {};

TEST_F(AttributedStringTest, RangesCountUTF16Units) {
  // "a", "中" and "b" are one unit each and the emoji is a surrogate pair of two, so the length is
  // 5 and Range{1, 2} covers exactly the emoji.
  AttributedString s("a😀中b");
  EXPECT_EQ(s.length(), 5u);
  s.setColor(ui::Color(1, 0, 0, 1), Range{1, 2});
  EXPECT_EQ(s.substring({1, 2}).string(), "😀");
  // Asking at 2, the emoji's second unit, still reports the run that starts at 1.
  EXPECT_EQ(s.effectiveRange(TextAttribute::Color, 2), (Range{1, 2}));
  // Ranges past the end are clipped, never trusted.
  s.setColor(ui::Color(0, 0, 1, 1), Range{4, 100});
  // {4, 100} is cut to {4, 1}, so the final "b" at 4 turns blue.
  EXPECT_EQ(s.attributesAt(4).color, ui::Color(0, 0, 1, 1));
  EXPECT_EQ(s.substring({3, 50}).string(), "中b");
  EXPECT_FALSE(s.attributesAt(99).color);
}

TEST_F(AttributedStringTest, EnumerationMergesEqualValuesOfOneKey) {
  AttributedString s("abcdef");
  s.setFont(ui::Font::system(14), Range{0, 6});
  // Range{2, 2} is location 2, length 2: units 2 and 3.
  s.setColor(ui::Color(1, 0, 0, 1), Range{2, 2});
  std::vector<Range> fontRuns, colorRuns;
  s.enumerate(TextAttribute::Font, s.range(), [&](const ui::TextAttributes&, Range r, bool&) { fontRuns.push_back(r); });
  s.enumerate(TextAttribute::Color, Range{1, 4}, [&](const ui::TextAttributes& a, Range r, bool&) {
    if (a.color) colorRuns.push_back(r);
  });
  EXPECT_EQ(fontRuns, (std::vector<Range>{{0, 6}}));
  EXPECT_EQ(colorRuns, (std::vector<Range>{{2, 2}}));
  // {3, 3} spans units 3 to 5 and meets the colour at 3; {4, 2} spans units 4 and 5, which are
  // past it.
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
  // Replacing five units with three shifts "world" from 6 back to 4, keeping its length of 5.
  EXPECT_EQ(s.effectiveRange(TextAttribute::Highlight, 5), (Range{4, 5}));
  s.append("!");  // typed after a highlight: not part of it
  EXPECT_FALSE(s.attributesAt(9).highlight);
  // The length of 100 is clipped to the end, so everything from 3 on goes.
  s.erase(Range{3, 100});
  EXPECT_EQ(s.string(), "bye");
}

// Copies share their text until one changes: every kind of change leaves the other copies
// (and a layout made from one) as they were, a text inserted into itself included.
TEST_F(AttributedStringTest, ACopyChangesAloneWhateverChangesIt) {
  AttributedString original("ab中d");
  original.setColor(ui::Color(1, 0, 0, 1), Range{1, 2});
  const AttributedString before = original.substring({0, 4});  // its own text, for comparing
  auto layout = ui::RichTextLayout::layout(ui::TextContainer::withWidth(1000), original);
  const std::vector<std::function<void(AttributedString&)>> changes = {
      [](AttributedString& s) { s.setColor(ui::Color(0, 0, 1, 1), Range{0, 1}); },
      [](AttributedString& s) { s.append("e"); },
      [](AttributedString& s) { s.replace(Range{1, 2}, AttributedString("x")); },
      [](AttributedString& s) { s.erase(Range{0, 4}); },
      [](AttributedString& s) { s.removeAttribute(TextAttribute::Color); },
      [](AttributedString& s) { s.insert(1, s); },
  };
  for (size_t i = 0; i < changes.size(); ++i) {
    SCOPED_TRACE(i);
    AttributedString copy = original;
    AttributedString second = copy;
    // Here copy and second still share text with original, so each change must leave both original
    // and second untouched.
    changes[i](copy);
    EXPECT_FALSE(copy == original);
    EXPECT_EQ(original, before);
    EXPECT_EQ(second, before);
    EXPECT_EQ(layout->text(), before);
  }
  AttributedString self = original;
  self.insert(1, self);
  // Inserting into itself uses the text as it was before the insert: "a" + "ab中d" + "b中d".
  EXPECT_EQ(self.string(), "aab中db中d");
  EXPECT_EQ(self.attributesAt(2).color, ui::Color(1, 0, 0, 1));  // the inserted copy's "b"
  EXPECT_FALSE(self.attributesAt(4).color);                       // its "d"
  EXPECT_EQ(self.attributesAt(5).color, ui::Color(1, 0, 0, 1));  // the original "b"
}

TEST_F(AttributedStringTest, CopyingGivesBackedTextAndDropsBareAttachments) {
  AttributedString s("hi ");
  auto attachment = std::make_shared<ui::TextAttachment>();
  AttributedString smile = AttributedString::attachmentString(attachment);
  smile.setBackedString(std::make_shared<ui::TextBackedString>(ui::TextBackedString{"[smile]"}));
  s.append(smile);
  s.append(AttributedString::attachmentString(attachment));
  s.append(" end");
  // 3 units for "hi ", one unit for each attachment, and 4 for " end".
  EXPECT_EQ(s.length(), 9u);
  // The attachment with backed text becomes "[smile]"; the one without backed text is dropped.
  EXPECT_EQ(s.plainText(), "hi [smile] end");
  EXPECT_EQ(s.plainText(Range{3, 1}), "[smile]");
}

}  // namespace
