#include "platform/ui/text/text_measure.h"

#include <gtest/gtest.h>

#include "platform/ui/text/font.h"
#include "platform/base/text.h"
#include "tests/support/fixture.h"

namespace {

using ui::DrawingOptions;
using ui::Font;
using ui::LineBreakMode;
using ui::Rect;
using ui::Size;

class TextMeasureTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    // Every expected number below relies on this backend being installed first.
    ui::setFontBackend(std::make_shared<ui::FixedAdvanceFontBackend>());
  }
  Font font = Font::system(10);  // narrow 5, wide 10, line height 12.5
};

TEST_F(TextMeasureTest, FixedBackendGivesDocumentedNumbers) {
  EXPECT_EQ(font.lineHeight(), 12.5);
  EXPECT_EQ(font.ascender(), 10);
  EXPECT_EQ(font.descender(), -2.5);
  EXPECT_EQ(font.leading(), 0);
  struct Case {
    const char* text;
    double width;
  };
  const Case cases[] = {
      {"abc", 15},
      {"中文", 20},
      {"a中", 15},
      {"\xF0\x9F\x98\x80", 10},                  // an emoji is wide
      {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBB", 10},  // with a skin tone: one glyph
      {"e\xCC\x81", 5},                          // e + combining acute
      {"\xFF\xFE", 10},                          // malformed bytes: two narrow replacement characters
      {"a\nb", 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ui::textWidth(c.text, font), c.width);
  }
  // Two lines make 2 × 12.5 = 25 high, and the wider line, "abcd", gives 4 × 5 = 20.
  EXPECT_EQ(ui::textSize("ab\nabcd", font), Size(20, 25));
  EXPECT_EQ(ui::textSize("", font), Size(0, 0));
  EXPECT_TRUE(Font::boldSystem(10).isBold());
  EXPECT_TRUE(Font::named("Helvetica-Bold", 10).isBold());
  EXPECT_FALSE(Font::named("Heiti SC", 15).isBold());
}

TEST_F(TextMeasureTest, WrapsByWordByCharacterAndAroundCjk) {
  // "hello world" = 55 wide; 40 points leave "hello" (the space hangs) and "world".
  auto words = ui::layoutText("hello world", font, 40);
  ASSERT_EQ(words.lines.size(), 2u);
  EXPECT_EQ(words.lines[0].text, "hello ");
  // The width of 25 leaves out the hanging space.
  EXPECT_EQ(words.lines[0].width, 25);
  EXPECT_EQ(words.size, Size(25, 25));

  auto chars = ui::layoutText("hello world", font, 40, 0, LineBreakMode::CharWrap);
  ASSERT_EQ(chars.lines.size(), 2u);
  // Character wrap fills all 8 narrow slots of 40 points, breaking inside "world".
  EXPECT_EQ(chars.lines[0].text, "hello wo");

  // A word longer than the line breaks by character.
  EXPECT_EQ(ui::layoutText("abcdefghij", font, 20).lines.size(), 3u);
  // CJK breaks between any two ideographs.
  auto cjk = ui::layoutText("一二三四五", font, 30);
  // 30 points hold exactly three 10-point ideographs.
  ASSERT_EQ(cjk.lines.size(), 2u);
  EXPECT_EQ(cjk.lines[0].text, "一二三");
  // A trailing line break opens an empty last line.
  EXPECT_EQ(ui::layoutText("ab\n", font, 100).lines.size(), 2u);
  // Exactly full lines fit.
  EXPECT_EQ(ui::layoutText("abcd", font, 20).lines.size(), 1u);
}

TEST_F(TextMeasureTest, TruncationModesOnTheLastLine) {
  struct Case {
    LineBreakMode mode;
    int lines;
    const char* expectedLast;
  };
  const Case cases[] = {
      {LineBreakMode::TruncateTail, 1, "abcdefg\u2026"},
      {LineBreakMode::TruncateHead, 1, "\u2026tuvwxyz"},
      {LineBreakMode::TruncateMiddle, 1, "abc\u2026wxyz"},
      {LineBreakMode::TruncateTail, 2, "ijklmno\u2026"},
      {LineBreakMode::Clip, 1, "abcdefgh"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // 26 letters at 5 points need 130, but 40 points hold 8. Tail and head keep 7 letters beside
    // the ellipsis, and middle keeps 3 and 4. With two lines, the first takes "abcdefgh" and the
    // second is cut. Clip drops the rest without an ellipsis yet still reports truncation.
    auto l = ui::layoutText("abcdefghijklmnopqrstuvwxyz", font, 40, c.lines, c.mode);
    ASSERT_EQ(l.lines.size(), static_cast<size_t>(c.lines));
    EXPECT_EQ(l.lines.back().text, c.expectedLast);
    EXPECT_LE(l.lines.back().width, 40);
    EXPECT_TRUE(l.truncated);
  }
  // "short" is 25 points wide and fits, so nothing is cut.
  auto fits = ui::layoutText("short", font, 40, 1, LineBreakMode::TruncateTail);
  EXPECT_FALSE(fits.truncated);
  EXPECT_EQ(fits.lines[0].text, "short");
}

TEST_F(TextMeasureTest, BoundingRectOptions) {
  auto lfo = DrawingOptions::UsesLineFragmentOrigin;
  EXPECT_EQ(ui::boundingRect("hello world", Size(40, 1000), lfo, font), Rect(0, 0, 25, 25));
  // Height limit counts only with truncation; the last visible line is cut.
  EXPECT_EQ(ui::boundingRect("hello world again", Size(40, 15), lfo, font).size.height, 37.5);
  // With the flag, only one 12.5-point line fits within 15, and it is truncated to fill the whole
  // 40.
  EXPECT_EQ(ui::boundingRect("hello world again", Size(40, 15), lfo | DrawingOptions::TruncatesLastVisibleLine, font),
            Rect(0, 0, 40, 12.5));
  // Without line-fragment origin: one line from the baseline.
  EXPECT_EQ(ui::boundingRect("ab\ncd", Size(10, 10), DrawingOptions::None, font), Rect(0, -10, 20, 12.5));
  // Empty text measures as an empty rect at the origin.
  EXPECT_EQ(ui::boundingRect("", Size(100, 100), lfo, font), Rect(0, 0, 0, 0));
  // "a" and 中 are one UTF-16 unit each, and the emoji is a surrogate pair: 4 in all.
  EXPECT_EQ(base::text::utf16Length("a中\xF0\x9F\x98\x80"), 4u);
}

TEST_F(TextMeasureTest, InstalledBackendIsUsedAndResetPutsTheDefaultBack) {
  struct Wide : ui::FontBackend {
    // Every glyph advances by the point size, so "abc" at 10 points is 30.
    double advance(const Font& f, char32_t) const override { return f.pointSize(); }
    ui::FontMetrics metrics(const Font& f) const override { return {f.pointSize(), 0, 2, f.pointSize() + 2}; }
  };
  auto wide = std::make_shared<Wide>();
  ui::setFontBackend(wide);
  EXPECT_EQ(ui::textWidth("abc", font), 30);
  // With UsesFontLeading, one line measures 12, the point size plus 2.
  EXPECT_EQ(ui::boundingRect("a", Size(100, 100),
                             DrawingOptions::UsesLineFragmentOrigin | DrawingOptions::UsesFontLeading, font)
                .size.height,
            12);
  ui::setFontBackend(nullptr);
  // nullptr installs a default backend rather than keeping the custom one.
  EXPECT_NE(ui::fontBackend(), wide);
}

}  // namespace
