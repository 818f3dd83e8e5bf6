/*
 * Checks rich text layout against a fixed-advance font backend, so every width, height and
 * position can be worked out by hand. Each test builds an AttributedString, lays it out in a
 * TextContainer through RichTextLayout::layout, and then reads back lines, sizes, hit-test results
 * or drawn pixels. The fixture installs the backend in SetUp before any layout runs. The
 * table-driven tests share one container setup loop, so each row varies only the width, row limit,
 * break mode, truncation type and line modifier.
 */
#include "platform/ui/text/rich_text_layout.h"

#include "platform/ui/image/graphics_context.h"
#include "tests/support/fixture.h"

namespace {

using ui::AttributedString;
using ui::Font;
using ui::Point;
using ui::Range;
using ui::RichTextLayout;
using ui::Size;
using ui::TextContainer;

// With the fixed backend at 16 points: Latin 8 wide, CJK and emoji 16, lines 20 high
// (ascender 16, descender 4).
class RichTextLayoutTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    // This runs before any test body because every expected number below assumes the backend's
    // fixed advances.
    ui::setFontBackend(std::make_shared<ui::FixedAdvanceFontBackend>());
  }
  static AttributedString text(const std::string& s) {
    ui::TextAttributes a;
    a.font = Font::system(16);
    return AttributedString(s, a);
  }
  static std::vector<std::string> lineTexts(const RichTextLayout& layout) {
    std::vector<std::string> out;
    for (const auto& line : layout.lines()) {
      // A truncated line reports its shortened text, ellipsis included. Otherwise the line's range
      // is cut from the laid-out text, so hard breaks and hanging spaces stay in the result.
      out.push_back(line.truncated ? line.truncated->string() : layout.text().substring(line.range).string());
    }
    return out;
  }
};

// Builds "a", one 30-wide attachment (ascent 10, descent 5) and "b", three characters in all. Laid
// out, it is 8 + 30 + 8 = 46 wide and 16 + 5 = 21 high, because the attachment's descent of 5 is
// deeper than the font's 4.
AttributedString withAttachment() {
  ui::TextAttributes a;
  a.font = Font::system(16);
  AttributedString s("a", a);
  auto attachment = std::make_shared<ui::TextAttachment>();
  attachment->width = 30;
  attachment->ascent = 10;
  attachment->descent = 5;
  s.append(AttributedString::attachmentString(attachment, Font::system(16)));
  s.append("b");
  return s;
}

// Some worked rows: "hello world" is 11 × 8 = 88 wide. At width 50, "hello " keeps 40 because its
// space hangs. CJK fits three ideographs, 48 wide. Three 25-point rows give 75.
TEST_F(RichTextLayoutTest, MeasurementTable) {
  auto fixed25 = std::make_shared<ui::FixedLineHeightModifier>(25);
  struct Case {
    const char* name;
    AttributedString text;
    double width;
    size_t maxRows;
    ui::LineBreakMode mode;
    ui::TextTruncationType truncation;
    std::shared_ptr<const ui::TextLinePositionModifier> modifier;
    std::vector<std::string> lines;
    Size size;
  } cases[] = {
      {"one line", text("hello world"), 1000, 0, ui::LineBreakMode::WordWrap, ui::TextTruncationType::None, nullptr,
       {"hello world"}, {88, 20}},
      {"word wrap, the space hangs", text("hello world"), 50, 0, ui::LineBreakMode::WordWrap,
       ui::TextTruncationType::None, nullptr, {"hello ", "world"}, {40, 40}},
      {"word wrap", text("abc defgh"), 50, 0, ui::LineBreakMode::WordWrap, ui::TextTruncationType::None, nullptr,
       {"abc ", "defgh"}, {40, 40}},
      {"character wrap", text("abc defgh"), 50, 0, ui::LineBreakMode::CharWrap, ui::TextTruncationType::None,
       nullptr, {"abc de", "fgh"}, {48, 40}},
      {"CJK wraps between characters", text("中文中文中文中"), 50, 0, ui::LineBreakMode::WordWrap,
       ui::TextTruncationType::None, nullptr, {"中文中", "文中文", "中"}, {48, 60}},
      {"a word longer than the line", text("abcdefghij"), 50, 0, ui::LineBreakMode::WordWrap,
       ui::TextTruncationType::None, nullptr, {"abcdef", "ghij"}, {48, 40}},
      {"hard breaks and an empty last line", text("ab\n\ncd\n"), 100, 0, ui::LineBreakMode::WordWrap,
       ui::TextTruncationType::None, nullptr, {"ab\n", "\n", "cd\n", ""}, {16, 80}},
      {"fixed 25-point lines", text("中文中文中文中"), 50, 0, ui::LineBreakMode::WordWrap,
       ui::TextTruncationType::None, fixed25, {"中文中", "文中文", "中"}, {48, 75}},
      {"truncated at the row limit", text("hello world again"), 50, 1, ui::LineBreakMode::WordWrap,
       ui::TextTruncationType::End, nullptr, {"hello…"}, {48, 20}},
      {"cut without truncation", text("hello world again"), 50, 2, ui::LineBreakMode::WordWrap,
       ui::TextTruncationType::None, nullptr, {"hello ", "world "}, {40, 40}},
      {"truncated with fixed lines", text("中文中文中文中"), 50, 2, ui::LineBreakMode::WordWrap,
       ui::TextTruncationType::End, fixed25, {"中文中", "文中…"}, {48, 50}},
      {"an attachment is one character", withAttachment(), 100, 0, ui::LineBreakMode::WordWrap,
       ui::TextTruncationType::None, nullptr, {"a\uFFFC" "b"}, {46, 21}},
      {"an emoji is two units, one glyph", text("😀a"), 100, 0, ui::LineBreakMode::WordWrap,
       ui::TextTruncationType::None, nullptr, {"😀a"}, {24, 20}},
      {"empty", text(""), 100, 0, ui::LineBreakMode::WordWrap, ui::TextTruncationType::None, nullptr, {}, {0, 0}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextContainer container = TextContainer::withWidth(c.width);
    container.maximumNumberOfRows = c.maxRows;
    container.lineBreakMode = c.mode;
    container.truncationType = c.truncation;
    container.linePositionModifier = c.modifier;
    auto layout = RichTextLayout::layout(container, c.text);
    EXPECT_EQ(lineTexts(*layout), c.lines);
    EXPECT_EQ(layout->textBoundingSize(), c.size);
    // Every row with a row limit has more text than fits, so truncation is expected exactly when
    // maxRows is nonzero. The "cut without truncation" row shows that a dropped tail counts as
    // truncated even without an ellipsis.
    EXPECT_EQ(layout->isTruncated(), c.maxRows > 0);
  }
  // The attachment is one UTF-16 unit, U+FFFC, between "a" and "b".
  EXPECT_EQ(withAttachment().length(), 3u);
}

// Each line is as tall as the fonts on it; a line holding only a paragraph's break takes the
// font before it, and a break alone on its line (an empty paragraph) its own.
TEST_F(RichTextLayoutTest, EachLineTakesTheMetricsOfItsOwnRuns) {
  // Builds text from pieces at given point sizes. Colours alternate so neighbouring pieces never
  // merge into one run, even when their sizes match.
  auto sized = [](std::initializer_list<std::pair<const char*, double>> pieces) {
    AttributedString s;
    ui::Color shade = ui::Color::fromRGB(0x000000);
    for (const auto& [piece, size] : pieces) {
      ui::TextAttributes a;
      a.font = Font::system(size);
      a.color = shade;  // every piece its own run, even at one size
      // Flips the colour for the next piece: black becomes red, and red becomes black.
      shade = ui::Color::fromRGB(shade == ui::Color::fromRGB(0) ? 0xff0000 : 0);
      s.append(AttributedString(piece, a));
    }
    return s;
  };
  // In the first case, "ab" at 32 points is 16 + 16 and "c" at 16 points adds 8, filling 40. That
  // line's ascent is the larger 32, and "d" alone gets 16. Lines holding only a break are 0 wide.
  struct Case {
    const char* name;
    AttributedString text;
    double width;
    std::vector<std::string> lines;
    std::vector<double> ascents, widths;
  } cases[] = {
      {"two sizes on the first line, one on the second", sized({{"ab", 32}, {"cd", 16}}), 40, {"abc", "d"},
       {32, 16}, {40, 8}},
      {"a line of CR LF alone takes the font before it", sized({{"a\r\n", 32}, {"\r\n", 16}, {"b", 16}}), 100,
       {"a\r\n", "\r\n", "b"}, {32, 32, 16}, {16, 0, 8}},
      {"a break alone on its line takes its own font", sized({{"a\n", 16}, {"\n", 32}, {"b", 16}}), 100,
       {"a\n", "\n", "b"}, {16, 32, 16}, {8, 0, 8}},
      {"a joined emoji across two runs is one glyph", sized({{"👩\u200D", 16}, {"💻x", 16}}), 100, {"👩\u200D💻x"},
       {16}, {24}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Default container at the case's width, with no row limit.
    auto layout = RichTextLayout::layout(TextContainer::withWidth(c.width), c.text);
    EXPECT_EQ(lineTexts(*layout), c.lines);
    std::vector<double> ascents, widths;
    for (const auto& line : layout->lines()) {
      ascents.push_back(line.ascent);
      widths.push_back(line.width);
    }
    EXPECT_EQ(ascents, c.ascents);
    EXPECT_EQ(widths, c.widths);
  }
}

TEST_F(RichTextLayoutTest, HeightLimitInsetsAndAlignment) {
  // The insets leave 60 − 4 − 4 = 52 across and 50 − 5 − 5 = 40 down, room for two 20-point rows.
  // The first line's origin is the left inset 4, and its baseline is 5 + 16 = 21.
  TextContainer container(Size(60, 50), ui::EdgeInsets(5, 4, 5, 4));
  container.truncationType = ui::TextTruncationType::End;
  auto layout = RichTextLayout::layout(container, text("one two three four"));
  // 52 points of room across, 40 down: "one " and "two t…".
  ASSERT_EQ(layout->rowCount(), 2u);
  EXPECT_TRUE(layout->isTruncated());
  EXPECT_EQ(layout->lines()[1].truncated->string(), "two t…");
  EXPECT_EQ(layout->lines()[0].position, Point(4, 21));
  // Width 56 is the truncated line's 6 × 8 = 48 plus both side insets. Height 50 is the two
  // 20-point rows plus the top and bottom insets.
  EXPECT_EQ(layout->textBoundingSize(), Size(56, 50));

  AttributedString centred = text("ab");
  ui::ParagraphStyle style;
  style.alignment = ui::TextAlignment::Center;
  centred.setParagraphStyle(style);
  auto c = RichTextLayout::layout(TextContainer::withWidth(100), centred);
  // "ab" is 16 wide, so centring it in 100 puts it at (100 − 16) / 2 = 42.
  EXPECT_EQ(c->lines()[0].position.x, 42);
}

TEST_F(RichTextLayoutTest, BoundingRectOfAttributedText) {
  auto lfo = ui::DrawingOptions::UsesLineFragmentOrigin;
  EXPECT_EQ(ui::boundingRect(text("hello world"), Size(50, 1000), lfo), ui::Rect(0, 0, 40, 40));
  // Only one 20-point row fits in 30, and the truncation flag shortens it to "hello…", 48 wide.
  EXPECT_EQ(ui::boundingRect(text("hello world again"), Size(50, 30), lfo | ui::DrawingOptions::TruncatesLastVisibleLine),
            ui::Rect(0, 0, 48, 20));
  // Without UsesLineFragmentOrigin the rect is one line measured from the baseline. So y is minus
  // the 16-point ascender and the height is one 20-point line, whatever the size limit.
  EXPECT_EQ(ui::boundingRect(text("ab\ncd"), Size(10, 10), ui::DrawingOptions::None), ui::Rect(0, -16, 16, 20));
  EXPECT_EQ(ui::boundingRect(withAttachment(), Size(100, 100), lfo), ui::Rect(0, 0, 46, 21));  // the attachment descends 5
  // The same text measured plainly and as attributed text.
  EXPECT_EQ(ui::boundingRect(text("中文 and words"), Size(60, 1000), lfo).size,
            ui::boundingRect("中文 and words", Size(60, 1000), lfo, Font::system(16)).size);
}

TEST_F(RichTextLayoutTest, HighlightAndCharacterHitTesting) {
  // Indices: "see " is 0–3, "#topic#" is 4–10 and its space is 11. Row 2, "now and more ", runs
  // 12–24, and "words" starts at 25.
  AttributedString s = text("see #topic# now and more words");
  auto highlight = std::make_shared<ui::TextHighlight>();
  highlight->userInfo["topic"] = "topic#";
  s.setHighlight(highlight, Range{4, 7});
  TextContainer container = TextContainer::withWidth(100);  // "see #topic# " | "now and more " | "words"
  // Fixed 25-point rows put row 2 at y 25. The expected rects place each 20-point line box 2.5
  // below its row's top.
  container.linePositionModifier = std::make_shared<ui::FixedLineHeightModifier>(25);
  auto layout = RichTextLayout::layout(container, s);
  ASSERT_EQ(layout->rowCount(), 3u);

  // Each point maps to x / 8 within its row: 33 gives index 4, 84 gives 10, and 95 gives the space
  // at 11. At 99 the point is past the row's 12 × 8 = 96 points of glyphs, so there is no
  // character.
  struct Case {
    Point point;
    bool hits;
    size_t index;
  } cases[] = {
      {{4 * 8 + 1, 12}, true, 4},      // on "#"
      {{10 * 8 + 4, 3}, true, 10},     // on the closing "#", near the top of the row
      {{2 * 8, 12}, false, 2},         // on "see"
      {{4 * 8 + 1, 37}, false, 16},    // second row: "now and more"
      {{95, 12}, false, 11},             // on the hanging space
      {{99, 12}, false, base::kNotFound},  // past the end of the line
      {{10, 200}, false, base::kNotFound}, // below the text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.point.description());
    Range range;
    auto found = layout->highlightAt(c.point, &range);
    // A hit must return the same highlight object and its whole range, whichever character inside
    // it was touched.
    EXPECT_EQ(found != nullptr, c.hits);
    if (c.hits) {
      EXPECT_EQ(found, highlight);
      EXPECT_EQ(range, (Range{4, 7}));
    }
    EXPECT_EQ(layout->characterIndexAt(c.point), c.index);
  }
  // x 3 lies in the left half of the 8-wide "s", giving position 0.
  EXPECT_EQ(layout->closestPosition(Point(3, 12)), 0u);
  // 24 is row 2's hanging space; 25 would be "words" on row 3.
  EXPECT_EQ(layout->closestPosition(Point(1000, 37)), 24u);  // end of row 2, before "words"
  // Below all the text, the closest position is the text's end.
  EXPECT_EQ(layout->closestPosition(Point(1000, 300)), s.length());
  // Range 8..17 spans two rows: "ic# " starts at 8 × 8 = 64, and "now an" is 6 × 8 = 48 wide from
  // row 2's left edge.
  auto rects = layout->rectsForRange(Range{8, 10});  // "ic# " | "now an"
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0].x(), 64);
  EXPECT_EQ(rects[1], ui::Rect(0, 25 + 2.5, 48, 20));
}

TEST_F(RichTextLayoutTest, DrawsGlyphsBordersAndAttachmentsInsideTheLayout) {
  AttributedString s = text("ab中");
  auto border = std::make_shared<ui::TextBorder>();
  border->fillColor = ui::Color(0, 0, 1, 1);
  // The border fills behind "a" only.
  s.setBackgroundBorder(border, Range{0, 1});
  auto attachment = std::make_shared<ui::TextAttachment>();
  attachment->image = ui::Image::withColor(ui::Color(0, 1, 0, 1), Size(4, 4), 1);
  attachment->width = 10;
  attachment->ascent = 10;
  attachment->descent = 0;
  s.append(AttributedString::attachmentString(attachment, Font::system(16)));
  // "a" and "b" are 8 wide each and 中 is 16, so the attachment starts 32 points after the draw
  // origin.
  auto layout = RichTextLayout::layout(TextContainer::withWidth(200), s);
  ui::GraphicsContext context(Size(100, 40), 1);
  // Drawn at (10, 10), so every layout coordinate shifts by 10 and the baseline lands at y 26.
  layout->draw(context, Point(10, 10));
  const ui::Bitmap& b = context.bitmap();
  EXPECT_EQ(b.rgba(12, 12), (ui::RGBA{0, 0, 255, 255}));                 // the border behind "a"
  EXPECT_EQ(b.rgba(10 + 32 + 5, 10 + 16 - 5), (ui::RGBA{0, 255, 0, 255}));  // the attachment
  // Counts opaque pixels over x 18 to 42, where "b" (18–26) and 中 (26–42) fall within the 20-point
  // line.
  int ink = 0;
  for (int y = 10; y < 30; ++y)
    for (int x = 18; x < 42; ++x) ink += b.rgba(x, y).a > 100;
  EXPECT_GT(ink, 20);  // "b中"
  // The content ends at 10 + 32 + 10 = 52, so column 70 must stay untouched.
  for (int y = 0; y < 40; ++y) EXPECT_EQ(b.rgba(70, y).a, 0);
}

TEST_F(RichTextLayoutTest, ARunOfTheSameAttachmentDrawsEveryOccurrence) {
  // One attachment object repeated makes one attribute run; each character is its own picture.
  auto attachment = std::make_shared<ui::TextAttachment>();
  // An 8×8 green picture in a 12-wide box. The left inset of 2 leaves the box's first points
  // blank.
  attachment->image = ui::Image::withColor(ui::Color(0, 1, 0, 1), Size(8, 8), 1);
  attachment->width = 12;
  attachment->ascent = 10;
  attachment->descent = 0;
  attachment->contentInsets = ui::EdgeInsets(1, 2, 1, 2);
  constexpr int kCount = 5;
  AttributedString s = text("x");
  for (int i = 0; i < kCount; ++i) s.append(AttributedString::attachmentString(attachment, Font::system(16)));
  auto layout = RichTextLayout::layout(TextContainer::withWidth(200), s);
  // Five occurrences of one shared attachment object still give five entries.
  ASSERT_EQ(layout->attachments().size(), size_t(kCount));
  ui::GraphicsContext context(Size(100, 30), 1);
  layout->draw(context, Point(0, 0));
  const ui::Bitmap& b = context.bitmap();
  const ui::RGBA green{0, 255, 0, 255};
  for (int i = 0; i < kCount; ++i) {
    // "x" takes 8 and each 12-wide occurrence follows it. y 11 is 5 above the baseline at 16,
    // inside the 10-point ascent.
    int left = 8 + 12 * i;  // after "x"
    EXPECT_EQ(b.rgba(left + 6, 16 - 5), green) << "occurrence " << i;
    EXPECT_EQ(b.rgba(left + 1, 16 - 5).a, 0) << "inset gap before occurrence " << i;
  }
  // Just past the last occurrence's box, at 8 + 60 + 3 = 71, nothing is drawn.
  EXPECT_EQ(b.rgba(8 + 12 * kCount + 3, 16 - 5).a, 0);
}

}  // namespace
