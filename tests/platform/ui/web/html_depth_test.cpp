// Pages nested deeper than browsers nest, or leaving more formatting open than the reader
// lists: the rewritten page keeps every element, and what stood past the bounds becomes,
// empty, a child of the element it would have stood in, followed there by what it held, in the
// page's order. A page past the node budget (elements, and the words and spaces of its text)
// stops before the node that passes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/web/html_depth.h"

namespace {

// The rewritten page's elements as written: every element but a void one has its end tag.
struct HTMLDepthWritten {
  size_t deepest = 0;
  std::vector<std::string> openAtText;  // for each text "T<n>", the ids of the elements holding it
  size_t elements = 0;
};

HTMLDepthWritten htmlDepthWritten(const std::string& html) {
  HTMLDepthWritten out;
  std::vector<std::string> open;
  for (size_t i = 0; i < html.size();) {
    if (html[i] != '<') {
      if (html[i] == 'T') {
        std::string holders;
        for (const auto& id : open) holders += id + " ";
        out.openAtText.push_back(holders);
      }
      ++i;
      continue;
    }
    size_t end = html.find('>', i);
    std::string tag = html.substr(i + 1, end - i - 1);
    i = end + 1;
    if (tag[0] == '/') {
      open.pop_back();
      continue;
    }
    if (tag.rfind("br", 0) == 0 || tag[0] == '!') continue;
    ++out.elements;
    auto id = tag.find("id=\"");
    open.push_back(id == std::string::npos ? tag.substr(0, tag.find(' ')) : tag.substr(id + 4, tag.find('"', id + 4) - id - 4));
    out.deepest = std::max(out.deepest, open.size());
  }
  return out;
}

std::string htmlDepthRepeated(const std::string& piece, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

std::optional<std::string> htmlDepthCapped(const std::string& html, size_t maxDepth = ui::kHTMLMaxElementDepth) {
  ui::HTMLBounds bounds;
  bounds.maxDepth = maxDepth;
  return ui::htmlWithinBounds(html, bounds).html;
}

TEST(HTMLDepthTest, APageWithinTheCapIsLeftAsItIs) {
  EXPECT_FALSE(htmlDepthCapped("<div><p>short</p></div>"));
  // Many elements side by side nest no deeper.
  EXPECT_FALSE(htmlDepthCapped(htmlDepthRepeated("<p>a<b>b</b></p>", 5000)));
  // Unclosed paragraphs and list items close one another.
  EXPECT_FALSE(htmlDepthCapped("<ul>" + htmlDepthRepeated("<li><p>a", 5000) + "</ul>"));
  // Formatting left open in a block is reopened in every block after it.
  std::string reopened;
  for (size_t i = 1; i <= ui::kHTMLMaxReopenedFormattingElements; ++i)
    reopened += "<p><font id=\"f" + std::to_string(i) + "\">T</p>";
  EXPECT_FALSE(htmlDepthCapped(reopened + htmlDepthRepeated("<p>T</p>", 300)));
}

TEST(HTMLDepthTest, AnElementPastTheCapIsAttachedToTheDeepestAllowedOne) {
  // <html> and <body> are depths 1 and 2: with a cap of 6, d1..d4 nest and d5.. stand in d4,
  // one deeper, empty.
  std::string page;
  for (int i = 1; i <= 8; ++i) page += "<div id=\"d" + std::to_string(i) + "\">T";
  auto capped = htmlDepthCapped(page, 6);
  ASSERT_TRUE(capped);
  HTMLDepthWritten out = htmlDepthWritten(*capped);
  EXPECT_EQ(out.deepest, 7u);
  EXPECT_EQ(out.elements, 2u + 8u + 1u);  // html, body, the divs, head
  ASSERT_EQ(out.openAtText.size(), 8u);
  EXPECT_EQ(out.openAtText[3], "html body d1 d2 d3 d4 ");
  // Each deeper div is kept, empty, in d4; its text follows it there, in the page's order.
  EXPECT_EQ(out.openAtText[4], "html body d1 d2 d3 d4 ");
  EXPECT_EQ(out.openAtText[7], "html body d1 d2 d3 d4 ");
  EXPECT_NE(capped->find("<div id=\"d5\"></div>T<div id=\"d6\"></div>T"), std::string::npos);
}

TEST(HTMLDepthTest, EveryKindOfNestingIsCappedAndKeepsItsElements) {
  struct Case {
    const char* what;
    std::string page;
    size_t elements;  // of the page's own, besides html, head and body (0: not counted)
  };
  const Case cases[] = {
      {"blocks", htmlDepthRepeated("<div>", 15000) + "T", 15000},
      {"inline", htmlDepthRepeated("<span>", 15000) + "T", 15000},
      {"formatting", htmlDepthRepeated("<b><i>", 3000) + "T", 6000},
      {"lists", htmlDepthRepeated("<ul><li>", 5000) + "T", 10000},
      // Rows and cells written past the cap stand outside a table, where they are dropped.
      {"tables", htmlDepthRepeated("<table><tr><td>", 1000) + "T", 0},
      {"self-closed blocks", htmlDepthRepeated("<div/>", 3000) + "T", 3000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto capped = htmlDepthCapped(c.page);
    ASSERT_TRUE(capped);
    HTMLDepthWritten out = htmlDepthWritten(*capped);
    EXPECT_EQ(out.deepest, ui::kHTMLMaxElementDepth + 1);
    if (c.elements) {
      EXPECT_EQ(out.elements, c.elements + 3);
    }
    EXPECT_EQ(out.openAtText.size(), 1u);
  }
}

TEST(HTMLDepthTest, RawTextAndEscapesReadTheSameAfterTheCap) {
  auto capped = htmlDepthCapped("<p title='a \"q\" &amp; b'>1 &lt; 2 &amp;&amp; 3 &gt; 2</p>"
                                     "<textarea>&lt;b&gt;</textarea><pre>\n\nline</pre>" +
                                         htmlDepthRepeated("<div>", 20) + "<script>if (a < b) x = \"</div>\";</script>",
                                     8);
  ASSERT_TRUE(capped);
  EXPECT_NE(capped->find("<p title=\"a &quot;q&quot; &amp; b\">1 &lt; 2 &amp;&amp; 3 &gt; 2</p>"), std::string::npos);
  EXPECT_NE(capped->find("<textarea>&lt;b&gt;</textarea>"), std::string::npos);
  // The reader drops the newline right after <pre>: the page's blank line is kept.
  EXPECT_NE(capped->find("<pre>\n\nline</pre>"), std::string::npos);
  // A script past the cap keeps its text within it, where it is not shown.
  EXPECT_NE(capped->find("<div></div><script>if (a < b) x = \"</div>\";</script>"), std::string::npos);
}

TEST(HTMLDepthTest, FormattingLeftOpenAcrossBlocksIsReopenedOnlyAsFarAsTheBoundsHold) {
  // The reader would reopen every formatting element a block left open in each block after it,
  // each copy inside the one before: the list holds the first ones (the ones past its limit are
  // written empty), and of the copies reopened in one place the outermost are kept.
  const size_t listed = ui::kHTMLMaxActiveFormattingElements;
  const size_t kept = ui::kHTMLMaxReopenedFormattingElements;
  const size_t blocks = 1500;
  const auto ids = [](size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i <= to; ++i) out += "b" + std::to_string(i) + " ";
    return out;
  };
  const auto numbered = [&](const std::string& piece, size_t to) {
    std::string out;
    for (size_t i = 1; i <= to; ++i) {
      std::string copy = piece;
      copy.replace(copy.find('#'), 1, std::to_string(i));
      out += copy;
    }
    return out;
  };
  const struct {
    const char* what;
    std::string page;
    size_t texts;
    // The elements holding the text of the `block`th block, and of the last.
    size_t block;
    std::string holdingBlock, holdingLast;
  } cases[] = {
      // Each block leaves a <b> of its own open: its own stands inside the copies kept, and from
      // the one past the list's limit on, written empty before the text.
      {"a <b> left open in every block", numbered("<div><b id=\"b#\">T</div>", blocks), blocks, listed,
       "html body div " + ids(1, kept) + "b" + std::to_string(listed) + " ", "html body div " + ids(1, kept)},
      // One block leaves the most the list holds open: the blocks after it reopen the first ones.
      {"one block leaving many open", "<div>" + numbered("<b id=\"b#\">", listed) + "T</div>" +
       htmlDepthRepeated("<p>T</p>", static_cast<int>(blocks)), blocks + 1, 1, "html body div " + ids(1, listed),
       "html body p " + ids(1, kept)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ui::HTMLBounded bounded = ui::htmlWithinBounds(c.page);
    EXPECT_TRUE(bounded.reopenedLeftOut);
    EXPECT_FALSE(bounded.cut);
    ASSERT_TRUE(bounded.html);
    const HTMLDepthWritten out = htmlDepthWritten(*bounded.html);
    ASSERT_EQ(out.openAtText.size(), c.texts);
    EXPECT_EQ(out.openAtText[c.block - 1], c.holdingBlock);
    EXPECT_EQ(out.openAtText.back(), c.holdingLast);
    // Each block, the copies kept and its own (written empty).
    EXPECT_LE(out.elements, 3 + listed + blocks * (kept + 2));
  }
  // Three alike at most stay listed, as browsers keep them.
  auto alike = ui::htmlWithinBounds(htmlDepthRepeated("<div><b>T</div>", static_cast<int>(blocks)));
  EXPECT_FALSE(alike.reopenedLeftOut);
  ASSERT_TRUE(!alike.html || htmlDepthWritten(*alike.html).elements <= 3 + blocks * 5);
}

TEST(HTMLDepthTest, APagePastTheNodeBudgetStopsBeforeTheNodeThatPassesIt) {
  // The budget counts each element as ui::kHTMLNodesOfElement nodes and each word and space of
  // the text as one, each character of a script without spaces as a word.
  constexpr size_t element = ui::kHTMLNodesOfElement;
  ui::HTMLBounds bounds;
  bounds.maxNodes = 50;
  const auto count = [](const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
    return n;
  };
  const std::string last = "<p id=\"last\">T</p>";
  const struct {
    const char* what;
    std::string page;
    size_t elements;  // of the page's own kept
    std::string piece;
    size_t pieces;  // of the text kept
  } cases[] = {
      {"elements", htmlDepthRepeated("<p>T</p>", 200) + last, 50 / (element + 1), "T", 50 / (element + 1)},
      {"words the page ends with", "<p>" + htmlDepthRepeated("T ", 100), 1, "T", (50 - element + 1) / 2},
      {"characters", "<p>" + htmlDepthRepeated("\u5b57", 100) + "</p>" + last, 1, "\u5b57", 50 - element},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto bounded = ui::htmlWithinBounds(c.page, bounds);
    EXPECT_TRUE(bounded.cut);
    ASSERT_TRUE(bounded.html);
    EXPECT_EQ(htmlDepthWritten(*bounded.html).elements, 3 + c.elements);
    EXPECT_EQ(count(*bounded.html, c.piece), c.pieces);
    EXPECT_EQ(count(*bounded.html, "T </p>"), 0u) << "cut before the space that passes the budget";
    EXPECT_EQ(bounded.html->find("last"), std::string::npos);
    EXPECT_FALSE(ui::htmlWithinBounds(c.page).cut);
  }
}

}  // namespace
