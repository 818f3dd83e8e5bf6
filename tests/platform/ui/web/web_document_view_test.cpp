// What the drawn page measures and draws of text runs too long to be seen whole: a word with
// no break and a list marker numbered in the billions.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/render/renderer.h"
#include "platform/ui/web/web_document_view.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

class WebDocumentViewTest : public test::UITest {
 protected:
  std::shared_ptr<ui::WebDocumentView> show(const std::string& html) {
    auto page = std::make_shared<ui::WebDocumentView>();
    window->addSubview(page);
    page->showPage(html, "https://example.test/");
    page->layoutAtWidth(375, 667, false);
    return page;
  }
  // Pixels of the rendered view darker than mid-grey within a box.
  static int darkPixels(const ui::Bitmap& bitmap, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += bitmap.rgba(x, y).g < 128 && bitmap.rgba(x, y).a > 0 ? 1 : 0;
    return n;
  }
};

TEST_F(WebDocumentViewTest, AnUnbreakableWordIsMeasuredOnlyAsFarAsCanBeDrawn) {
  // 16 px letters half as wide: 1 600 000 points of one word, of which the first 16 384 count.
  auto page = show("<body style='margin:0'><p>ab " + std::string(200000, 'M') + " cd</p></body>");
  const double width = page->pageSize().width;
  EXPECT_GE(width, 16384);
  EXPECT_LE(width, 16384 + 256 * 8);
  // The short words around it are whole: the page still shows them on its first lines.
  auto picture = ui::Renderer::render(*page, 1);
  EXPECT_GT(darkPixels(picture->bitmap(), 0, 0, 24, 40), 0);
}

TEST_F(WebDocumentViewTest, AListMarkerNumberedInTheBillionsDrawsItsEndBeforeItsItem) {
  auto page = show("<body style='margin:0'><ol start=\"2000000000\" style=\"list-style-type:upper-roman\">"
                   "<li>a<li>b</ol></body>");
  ASSERT_GT(page->pageSize().height, 0);
  auto picture = ui::Renderer::render(*page, 1);
  // The numeral ends just before each item (the list's 40 points of padding), and the items
  // themselves are drawn.
  const int line = static_cast<int>(page->pageSize().height / 2);
  EXPECT_GT(darkPixels(picture->bitmap(), 0, 0, 40, line), 0);
  EXPECT_GT(darkPixels(picture->bitmap(), 40, 0, 60, line), 0);
  EXPECT_GT(darkPixels(picture->bitmap(), 0, line, 40, 2 * line), 0);
}

TEST_F(WebDocumentViewTest, APageNestedTwentyThousandDeepShowsItsDeepestTextInItsInheritedColour) {
  std::string html = "<body style='margin:0;color:#ff0000'><div>";
  for (int i = 0; i < 20000; ++i) html += i % 2 ? "<span>" : "<div>";
  auto page = show(html + "<b id='deep'>MMMM</b>");
  ASSERT_TRUE(page->anchorOffset("deep"));
  auto picture = ui::Renderer::render(*page, 1);
  int red = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 80; ++x) {
      auto pixel = picture->bitmap().rgba(x, y);
      red += pixel.a > 0 && pixel.r > 160 && pixel.g < 100 && pixel.b < 100 ? 1 : 0;
    }
  EXPECT_GT(red, 20);
}

}  // namespace
