// What the drawn page measures and draws of text runs too long to be seen whole (a word with
// no break, a list marker numbered in the billions), of pages nested deep (elements, tables
// within tables, formatting reopened in every block), and of a page whose layout runs past its
// budget.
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

TEST_F(WebDocumentViewTest, APageNestedFifteenThousandDeepShowsItsDeepestTextInItsInheritedColour) {
  std::string html = "<body style='margin:0;color:#ff0000'><div>";
  for (int i = 0; i < 15000; ++i) html += i % 2 ? "<span>" : "<div>";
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

TEST_F(WebDocumentViewTest, ATableWithinTablesLaysOutItsCellsAsItDoesAtTheTop) {
  // Two cells of words that wrap, middle-aligned: what lies between the first word and the last
  // is as high however deep the table stands.
  std::string words;
  for (int i = 0; i < 40; ++i) words += "word" + std::to_string(i) + " ";
  const std::string table = "<table style='width:300px'><tr><td><div id='first'>a</div>" + words +
                            "</td><td>" + words.substr(0, words.size() / 3) + "<div id='last'>z</div></td></tr></table>";
  auto span = [&](int levels) {
    std::string html = "<body style='margin:0'>";
    for (int i = 0; i < levels; ++i) html += "<table><tr><td>" + std::string(i % 2 ? "x" : "");
    auto page = show(html + table);
    auto first = page->anchorOffset("first"), last = page->anchorOffset("last");
    return first && last ? *last - *first : -1.0;
  };
  const double atTheTop = span(0);
  EXPECT_GT(atTheTop, 60);
  for (int levels : {1, 2, 5, 10}) {
    SCOPED_TRACE(levels);
    EXPECT_EQ(span(levels), atTheTop);
  }
}

TEST_F(WebDocumentViewTest, TextWithinTablesNestedSixtyDeepIsLaidOutAndDrawn) {
  std::string html = "<body style='margin:0;color:#ff0000'>";
  for (int i = 0; i < 60; ++i) html += "<table><tr><td>";
  auto page = show(html + "<b id='deep'>M</b>");
  ASSERT_TRUE(page->anchorOffset("deep"));
  auto picture = ui::Renderer::render(*page, 1);
  int red = 0;
  for (int y = 0; y < static_cast<int>(page->pageSize().height); ++y)
    for (int x = 0; x < static_cast<int>(page->pageSize().width); ++x) {
      auto pixel = picture->bitmap().rgba(x, y);
      red += pixel.a > 0 && pixel.r > 160 && pixel.g < 100 && pixel.b < 100 ? 1 : 0;
    }
  EXPECT_GT(red, 5);
}

TEST_F(WebDocumentViewTest, ALayoutPastItsBudgetStopsWhereItReachedAndSaysSo) {
  // Each float within a float is laid out twice (once to learn its width): sixty of them would
  // take 2^60 steps.
  std::string html = "<body style='margin:0'><p id='before'>before</p>";
  for (int i = 0; i < 60; ++i) html += "<div style='float:left'>f ";
  testing::internal::CaptureStderr();
  auto page = show(html);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("laid out only as far as"), std::string::npos) << log;
  EXPECT_TRUE(page->anchorOffset("before"));
  EXPECT_GT(page->pageSize().height, 0);
}

TEST_F(WebDocumentViewTest, FormattingReopenedInEveryBlockIsShownWithItsOutermostCopiesAndSaysSo) {
  // Each block leaves a <b> of its own open, which every block after it reopens.
  std::string html = "<body style='margin:0'>";
  for (int i = 1; i <= 60; ++i) html += "<div id='d" + std::to_string(i) + "'><b id='b" + std::to_string(i) + "'>M</div>";
  testing::internal::CaptureStderr();
  auto page = show(html);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("reopens more than 4 formatting elements in one place"), std::string::npos) << log;
  // Every block keeps its line, the last below the others.
  ASSERT_TRUE(page->anchorOffset("d59") && page->anchorOffset("d60"));
  EXPECT_GT(*page->anchorOffset("d60"), *page->anchorOffset("d59"));
  EXPECT_GE(page->pageSize().height, 60 * 16);
}

TEST_F(WebDocumentViewTest, TablePartsStandingAloneWithinOneAnotherAreLaidOutFourDeepAndSaySo) {
  // litehtml stands each in a table and a cell of its own making, which keep no sizes: each
  // within another laid what it holds out three times over (twenty took minutes).
  const struct {
    const char* what;
    const char* within;
    const char* row;
  } cases[] = {
      {"rows styled in inline elements", "", "<span style='display:table-row'>"},
      {"rows within an svg element", "<svg>", "<tr>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string html = std::string("<body style='margin:0'>") + c.within;
    for (int i = 0; i < 12; ++i) html += c.row + std::string("<a id='r") + std::to_string(i) + "'>M</a> ";
    testing::internal::CaptureStderr();
    auto page = show(html);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("table parts standing alone"), std::string::npos) << log;
    EXPECT_TRUE(page->anchorOffset("r0"));
    EXPECT_TRUE(page->anchorOffset("r3"));
    EXPECT_FALSE(page->anchorOffset("r4"));
    EXPECT_GT(page->pageSize().height, 0);
  }
}

}  // namespace
