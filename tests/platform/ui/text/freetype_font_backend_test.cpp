#include "platform/ui/text/freetype_font_backend.h"

#include "platform/ui/image/graphics_context.h"
#include "tests/support/fixture.h"

namespace {

using ui::Font;

class FreeTypeFontBackendTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    backend = ui::FreeTypeFontBackend::create();
    if (!backend) GTEST_SKIP() << "fonts-noto-cjk is not installed";
  }
  std::shared_ptr<ui::FreeTypeFontBackend> backend;
};

// Real glyphs: no exact widths, only the relations every CJK font keeps.
TEST_F(FreeTypeFontBackendTest, AdvancesAndMetricsFollowTheFont) {
  Font f = Font::system(16);
  double ideograph = backend->advance(f, U'中');
  EXPECT_NEAR(ideograph, 16, 0.5);                               // CJK ideographs are one em
  EXPECT_GT(backend->advance(f, 'a'), 0);
  EXPECT_LT(backend->advance(f, 'i'), backend->advance(f, 'W'));  // proportional Latin
  EXPECT_GT(backend->advance(f, U'😀'), 8);                       // emoji from the emoji font
  EXPECT_EQ(backend->advance(f, 0x200D), 0);
  EXPECT_EQ(backend->advance(f, 0xFE0F), 0);
  EXPECT_EQ(backend->advance(f, '\n'), 0);
  EXPECT_DOUBLE_EQ(backend->advance(Font::system(32), U'中'), 2 * ideograph);  // unhinted: linear
  EXPECT_GE(backend->advance(Font::boldSystem(16), 'W'), backend->advance(f, 'W'));
  EXPECT_EQ(backend->advance(Font::named("Heiti SC", 16), U'中'), ideograph);

  ui::FontMetrics m = backend->metrics(f);
  EXPECT_GT(m.ascender, 8);
  EXPECT_LT(m.descender, 0);
  EXPECT_GE(m.leading, 0);
  EXPECT_DOUBLE_EQ(m.lineHeight, m.ascender - m.descender + m.leading);
}

// A run measured in one call gives what each code point gives alone, in either weight.
TEST_F(FreeTypeFontBackendTest, ARunMeasuresAsItsCodePoints) {
  const std::u32string run = U"中a W😀\u200D\uFE0F\n。i";
  for (const Font& font : {Font::system(16), Font::boldSystem(21)}) {
    std::vector<double> advances(run.size(), -1);
    backend->advances(font, run.data(), run.size(), advances.data());
    for (size_t i = 0; i < run.size(); ++i) EXPECT_EQ(advances[i], backend->advance(font, run[i])) << i;
  }
}

// Advances are kept per weight once measured: whichever weight or size is measured first, a
// run measures as each of its code points does alone in its own font, every time.
TEST_F(FreeTypeFontBackendTest, KeptAdvancesBelongToTheirWeightAndSize) {
  const std::u32string run = U"WMil中。😀\u00E9\U00020000";
  const Font fonts[] = {Font::boldSystem(16), Font::system(16), Font::system(24), Font::named("Helvetica-Bold", 24)};
  for (int pass = 0; pass < 2; ++pass) {
    for (const Font& font : fonts) {
      SCOPED_TRACE(font.description());
      std::vector<double> advances(run.size(), -1);
      backend->advances(font, run.data(), run.size(), advances.data());
      for (size_t i = 0; i < run.size(); ++i)
        EXPECT_EQ(advances[i], backend->advance(font, run[i])) << i;  // one code point: not from the pages
    }
  }
  EXPECT_TRUE(Font::named("Helvetica-Bold", 12).isBold());
  EXPECT_FALSE(Font::named("Heiti SC", 12).isBold());
  EXPECT_EQ(Font::named("Heiti SC", 12).withSize(20), Font::named("Heiti SC", 20));
}

TEST_F(FreeTypeFontBackendTest, IsTheDefaultBackendAndDrawsInk) {
  EXPECT_NE(std::dynamic_pointer_cast<ui::FreeTypeFontBackend>(ui::fontBackend()), nullptr);
  ui::GraphicsContext context(ui::Size(120, 30), 2);
  context.drawText("中文 Ab 😀", ui::Point(4, 22), Font::system(16), ui::Color(0, 0, 0, 1));
  const ui::Bitmap& b = context.bitmap();
  int inked = 0, colored = 0;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) {
      ui::RGBA p = b.rgba(x, y);
      if (p.a > 128) ++inked;
      if (p.a > 128 && (p.r > 100 || p.g > 100)) ++colored;  // the emoji is in colour
    }
  EXPECT_GT(inked, 200);
  EXPECT_GT(colored, 20);
}

}  // namespace
