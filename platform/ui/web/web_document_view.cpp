#include "platform/ui/web/web_document_view.h"

#include <cairo.h>
#include <litehtml/litehtml.h>
// (after litehtml.h, which they need)
#include <litehtml/el_anchor.h>
#include <litehtml/el_body.h>
#include <litehtml/el_div.h>
#include <litehtml/el_font.h>
#include <litehtml/el_para.h>
#include <litehtml/el_table.h>
#include <litehtml/el_td.h>
#include <litehtml/el_text.h>
#include <litehtml/el_tr.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>

#include "platform/base/codec.h"
#include "platform/base/log.h"
#include "platform/base/run_loop.h"
#include "platform/base/text.h"
#include "platform/net/request.h"
#include "platform/net/transport.h"
#include "platform/net/url.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/image/graphics_context.h"
#include "platform/ui/image/image.h"
#include "platform/ui/text/font.h"
#include "platform/ui/text/line_break.h"
#include "platform/ui/text/text_measure.h"
#include "platform/ui/web/html_depth.h"
#include "platform/ui/window/screen.h"

namespace ui {
namespace {

// What every page starts from before its own styles: blocks, headings, lists, tables, links
// and the inline kinds, in CSS pixels (one pixel is one point).
const char* const kDefaultStyleSheet = R"CSS(
html, address, article, aside, blockquote, body, center, dd, details, dir, div, dl, dt, fieldset,
figcaption, figure, footer, form, h1, h2, h3, h4, h5, h6, header, hgroup, hr, legend, main, menu,
nav, ol, p, pre, section, summary, ul { display: block; }
head, script, style, title, meta, link, base, template, noscript, iframe, object, embed { display: none; }
body { margin: 8px; }
p, dl, pre { margin-top: 1em; margin-bottom: 1em; }
blockquote, figure { margin: 1em 40px; }
dd { margin-left: 40px; }
h1 { font-size: 2em; margin: 0.67em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: 0.83em 0; font-weight: bold; }
h3 { font-size: 1.17em; margin: 1em 0; font-weight: bold; }
h4 { margin: 1.33em 0; font-weight: bold; }
h5 { font-size: 0.83em; margin: 1.67em 0; font-weight: bold; }
h6 { font-size: 0.67em; margin: 2.33em 0; font-weight: bold; }
ul, ol, menu, dir { margin: 1em 0; padding-left: 40px; }
ul, menu, dir { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul, ol ul { list-style-type: circle; }
ul ul, ul ol, ol ol, ol ul { margin-top: 0; margin-bottom: 0; }
li { display: list-item; }
a { color: #0000ee; text-decoration: underline; cursor: pointer; }
b, strong, th { font-weight: bold; }
i, em, cite, var, dfn, address { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
small { font-size: 0.83em; }
big { font-size: 1.2em; }
sub { vertical-align: sub; font-size: 0.83em; }
sup { vertical-align: super; font-size: 0.83em; }
code, kbd, samp, tt, pre { font-family: monospace; }
pre { white-space: pre; }
center { text-align: center; }
hr { height: 0; border-top: 1px solid #c8c8c8; margin: 0.5em 0; }
img, input, button, select, textarea { display: inline-block; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
thead { display: table-header-group; }
tbody { display: table-row-group; }
tfoot { display: table-footer-group; }
tr { display: table-row; }
td, th { display: table-cell; padding: 1px; vertical-align: middle; }
th { text-align: center; }
caption { display: table-caption; text-align: center; }
)CSS";

litehtml::context& sharedContext() {
  static litehtml::context* context = [] {
    auto* c = new litehtml::context;
    c->load_master_stylesheet(kDefaultStyleSheet);
    return c;
  }();
  return *context;
}

Color colorOf(const litehtml::web_color& c) { return Color::rgb255(c.red, c.green, c.blue, c.alpha / 255.0); }

Rect rectOf(const litehtml::position& p) { return Rect(p.x, p.y, p.width, p.height); }


bool hasScheme(const std::string& url) {
  auto colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  for (size_t i = 0; i < colon; ++i) {
    unsigned char c = static_cast<unsigned char>(url[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return std::isalpha(static_cast<unsigned char>(url[0])) != 0;
}

// A rounded rectangle with a radius per corner (each the smaller of its two radii).
void addRoundedPath(cairo_t* cr, const litehtml::position& p, const litehtml::border_radiuses& r) {
  double x = p.x, y = p.y, w = p.width, h = p.height;
  auto limit = [&](int a, int b) { return std::clamp(static_cast<double>(std::min(a, b)), 0.0, std::min(w, h) / 2); };
  double tl = limit(r.top_left_x, r.top_left_y), tr = limit(r.top_right_x, r.top_right_y);
  double br = limit(r.bottom_right_x, r.bottom_right_y), bl = limit(r.bottom_left_x, r.bottom_left_y);
  cairo_new_sub_path(cr);
  cairo_move_to(cr, x + tl, y);
  cairo_line_to(cr, x + w - tr, y);
  if (tr > 0) cairo_arc(cr, x + w - tr, y + tr, tr, -M_PI / 2, 0);
  cairo_line_to(cr, x + w, y + h - br);
  if (br > 0) cairo_arc(cr, x + w - br, y + h - br, br, 0, M_PI / 2);
  cairo_line_to(cr, x + bl, y + h);
  if (bl > 0) cairo_arc(cr, x + bl, y + h - bl, bl, M_PI / 2, M_PI);
  cairo_line_to(cr, x, y + tl);
  if (tl > 0) cairo_arc(cr, x + tl, y + tl, tl, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

bool isRounded(const litehtml::border_radiuses& r) {
  return r.top_left_x > 0 || r.top_right_x > 0 || r.bottom_right_x > 0 || r.bottom_left_x > 0;
}

// How much of one text run (a word, a list marker) is measured and drawn: up to the first
// piece that reaches past the longest side the toolkit draws (a page can hand over a run of
// millions of characters, as a list marker numbered in the billions), and at most this many
// bytes of characters that take no room.
constexpr double kWebDocumentRunWidthLimit = 16384;
constexpr size_t kWebDocumentRunByteLimit = 64 * 1024;
constexpr size_t kWebDocumentRunPiece = 256;

// The part of a run that is measured and drawn: all of it when it is short, else its pieces
// (cut between characters) up to the limits.
std::string webDocumentShownRun(std::string_view text, const Font& font) {
  if (text.size() <= kWebDocumentRunPiece) return std::string(text);
  size_t end = 0;
  double width = 0;
  while (end < text.size() && end < kWebDocumentRunByteLimit && width < kWebDocumentRunWidthLimit) {
    size_t next = std::min(end + kWebDocumentRunPiece, text.size());
    while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
    width += textWidth(std::string(text.substr(end, next - end)), font);
    end = next;
  }
  return std::string(text.substr(0, end));
}

bool isSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

// The number or letters of an ordered list's marker.
std::string markerText(litehtml::list_style_type type, int index) {
  auto alpha = [](int n, char first) {
    std::string out;
    for (; n > 0; n = (n - 1) / 26) out.insert(out.begin(), static_cast<char>(first + (n - 1) % 26));
    return out;
  };
  auto roman = [](int n, bool upper) {
    static const std::pair<int, const char*> digits[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"},
                                                         {90, "xc"},  {50, "l"},   {40, "xl"}, {10, "x"},   {9, "ix"},
                                                         {5, "v"},    {4, "iv"},   {1, "i"}};
    std::string out;
    for (auto [value, text] : digits)
      for (; n >= value; n -= value) out += text;
    if (upper) std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::toupper(c); });
    return out;
  };
  switch (type) {
    case litehtml::list_style_type_lower_alpha:
    case litehtml::list_style_type_lower_latin: return alpha(index, 'a') + ".";
    case litehtml::list_style_type_upper_alpha:
    case litehtml::list_style_type_upper_latin: return alpha(index, 'A') + ".";
    case litehtml::list_style_type_lower_roman: return roman(index, false) + ".";
    case litehtml::list_style_type_upper_roman: return roman(index, true) + ".";
    case litehtml::list_style_type_decimal_leading_zero: return (index < 10 ? "0" : "") + std::to_string(index) + ".";
    default: return std::to_string(index) + ".";
  }
}

// How deep an element of the page stands (<html> is 1), kept once asked.
class WebDocumentDepth {
 public:
  virtual ~WebDocumentDepth() = default;
  virtual size_t depth() const = 0;
};

// What one layout of a page may cost: each element laid out counts one, and one for each of its
// children (the lines it lays them out in). A layout is numbered; what elements keep of a
// layout (the sizes of table cells) holds for that layout only. Past its budget a layout lays
// out nothing more: what it has laid out stays, the rest takes no room.
struct WebDocumentLayoutWork {
  size_t layout = 0;  // the number of the layout running (or the last)
  size_t done = 0, budget = 0;
  bool active = false;  // a layout of the web view's own is running (it alone has a budget)
  bool spent = false;
  bool over() {
    if (!active) return false;
    spent = spent || done > budget;
    return spent;
  }
};
// A layout's budget: so many steps an element of the page (and a few for a small page), never
// more than the most.
constexpr size_t kWebDocumentLayoutWorkPerElement = 64;
// The largest font size a page is drawn at, in pixels, as browsers bound it.
constexpr int kWebDocumentMaxFontSize = 10000;
constexpr size_t kWebDocumentLayoutWorkBase = 100000;
constexpr size_t kWebDocumentMaxLayoutWork = 20000000;
// The most table cells litehtml made itself that the page's content stands within.
constexpr size_t kWebDocumentMaxMadeCells = 4;
WebDocumentLayoutWork& webDocumentLayoutWork() {
  static WebDocumentLayoutWork work;  // layouts run on the main thread, one at a time
  return work;
}

// A table cell of the page. A table lays each of its cells out for its least and its most
// width before it lays it out for good, so that a table within a table within a table would
// cost three times as much a level; a cell keeps the size it comes to at each width (for one
// layout) and answers a width it has laid out at before without laying out again. When the
// last answer of a table's layout was such a one, and the cell stands laid out at another
// width, the table has the cell laid out again at that width once it is done (settle).
class WebDocumentCell {
 public:
  virtual ~WebDocumentCell() = default;
  virtual void settle() = 0;
};

// An element of the page that keeps what its inherited properties come to. The layout asks an
// element for an inherited property by asking each ancestor in turn until one sets it, many
// times per element, so that without this a page costs its element count times its depth.
// What an element keeps is dropped when its styles are read again (a new layout, a tapped
// link's :hover and :active); its ancestors' styles are read before its own.
//
// The element at the deepest depth allowed (kHTMLMaxElementDepth), which holds what a page
// nests deeper, lays out its floats on its own (as an element with "overflow: hidden" does):
// the lines of its many children look for floats no further up. So does its parent.
template <class Base>
class WebDocumentElement final : public Base, public WebDocumentDepth, public WebDocumentCell {
 public:
  explicit WebDocumentElement(const std::shared_ptr<litehtml::document>& document) : Base(document) {}

  const char* get_style_property(const char* name, bool inherited, const char* def) const override {
    if (!inherited || !name) return Base::get_style_property(name, inherited, def);
    for (const auto& [kept, value] : inherited_)
      if (kept == name) return value ? value : def;
    const char* value = Base::get_style_property(name, true, nullptr);
    inherited_.emplace_back(name, value);
    return value ? value : def;
  }
  void parse_styles(bool isReparse) override {
    inherited_.clear();
    sizes_.clear();
    Base::parse_styles(isReparse);
  }
  void refresh_styles() override {
    inherited_.clear();
    sizes_.clear();
    Base::refresh_styles();
  }

  // An inline element's boxes (one for each line it stands on), which drawing and hit-testing
  // ask of every inline element and each works out by asking its inline children in turn: kept
  // from the end of a layout to the start of the next, so that inline elements nested N deep
  // cost N, not N² (positions change only within a layout).
  void get_inline_boxes(litehtml::position::vector& boxes) override {
    const WebDocumentLayoutWork& work = webDocumentLayoutWork();
    if (work.active) return Base::get_inline_boxes(boxes);
    if (!boxesLayout_ || *boxesLayout_ != work.layout) {
      boxes_.clear();
      Base::get_inline_boxes(boxes_);
      boxesLayout_ = work.layout;
    }
    boxes.insert(boxes.end(), boxes_.begin(), boxes_.end());
  }

  // The tree is final once the elements are initialised (after the anonymous table boxes).
  void init() override {
    depth_ = 0;
    Base::init();
  }
  size_t depth() const override {
    if (depth_ == 0) {
      depth_ = 1;
      for (auto up = this->parent(); up; up = up->parent()) {
        if (const auto* kept = dynamic_cast<const WebDocumentDepth*>(up.get())) {
          depth_ += kept->depth();
          break;
        }
        ++depth_;
      }
    }
    return depth_;
  }
  // The element at the deepest depth allowed, and its parent for when that one is a list item
  // (which litehtml makes itself).
  bool is_floats_holder() const override { return Base::is_floats_holder() || depth() + 1 >= kHTMLMaxElementDepth; }

  int render(int x, int y, int maxWidth, bool secondPass) override {
    WebDocumentLayoutWork& work = webDocumentLayoutWork();
    if (this->m_display == litehtml::display_table_cell) {
      if (layout_ != work.layout) {
        layout_ = work.layout;
        sizes_.clear();
        laidOut_ = -1;
      }
      asked_ = {x, y, maxWidth, secondPass};
      for (size_t i = 0; i < sizes_.size(); ++i) {
        const Size& size = sizes_[i];
        if (size.maxWidth != maxWidth || size.secondPass != secondPass) continue;
        this->m_pos.x = x + this->content_margins_left();
        this->m_pos.y = y + this->content_margins_top();
        this->m_pos.width = size.width;
        this->m_pos.height = size.height;
        return size.result;
      }
    }
    if (work.over()) {
      this->m_pos = litehtml::position(x, y, 0, 0);
      return 0;
    }
    work.done += 1 + this->get_children_count();
    const int result = Base::render(x, y, maxWidth, secondPass);
    aligned_ = 0;
    if (this->m_display == litehtml::display_table_cell) {
      laidOut_ = static_cast<int>(sizes_.size());
      sizes_.push_back({maxWidth, secondPass, this->m_pos.width, this->m_pos.height, result});
    } else if (this->m_display == litehtml::display_table || this->m_display == litehtml::display_inline_table) {
      settleCells();
    }
    return result;
  }

  // An inline element's content, placed on its container's lines, counts against the layout's
  // budget as a block's does.
  int render_inline(const litehtml::element::ptr& container, int maxWidth) override {
    WebDocumentLayoutWork& work = webDocumentLayoutWork();
    if (work.over()) return 0;
    work.done += 1 + this->get_children_count();
    return Base::render_inline(container, maxWidth);
  }

  // A table aligns a cell's content in the row's height each time it lays it out, moving its
  // lines: a cell it did not lay out again has the last move taken back first.
  void apply_vertical_align() override {
    if (this->m_boxes.empty()) return Base::apply_vertical_align();
    for (auto& box : this->m_boxes) box->y_shift(-aligned_);
    const int before = this->m_boxes.back()->bottom();
    Base::apply_vertical_align();
    aligned_ = this->m_boxes.back()->bottom() - before;
  }

  // Laid out again at the width it was last asked for, when it stands laid out at another: the
  // place and size its table gave it kept, its content aligned in it again.
  void settle() override {
    if (laidOut_ < 0 || !asked_ || (sizes_[static_cast<size_t>(laidOut_)].maxWidth == asked_->maxWidth &&
                                     sizes_[static_cast<size_t>(laidOut_)].secondPass == asked_->secondPass))
      return;
    const litehtml::position placed = this->m_pos;
    WebDocumentLayoutWork& work = webDocumentLayoutWork();
    if (work.over()) return;
    work.done += 1 + this->get_children_count();
    Base::render(asked_->x, asked_->y, asked_->maxWidth, asked_->secondPass);
    aligned_ = 0;
    for (size_t i = 0; i < sizes_.size(); ++i)
      if (sizes_[i].maxWidth == asked_->maxWidth && sizes_[i].secondPass == asked_->secondPass) laidOut_ = static_cast<int>(i);
    this->m_pos = placed;
    this->apply_vertical_align();
  }

 private:
  struct Size {
    int maxWidth;
    bool secondPass;
    int width, height, result;
  };
  struct Asked {
    int x, y, maxWidth;
    bool secondPass;
  };
  void settleCells() {
    if (!this->m_grid) return;
    for (int row = 0; row < this->m_grid->rows_count(); ++row) {
      for (int col = 0; col < this->m_grid->cols_count(); ++col) {
        const litehtml::table_cell* cell = this->m_grid->cell(col, row);
        if (cell && cell->el)
          if (auto* settling = dynamic_cast<WebDocumentCell*>(cell->el.get())) settling->settle();
      }
    }
  }

  mutable std::vector<std::pair<std::string, const char*>> inherited_;
  mutable size_t depth_ = 0;
  // The inline boxes as the layout numbered `boxesLayout_` left them.
  std::optional<size_t> boxesLayout_;
  litehtml::position::vector boxes_;
  // A table cell's sizes at the widths it was laid out at in this layout, which of them it
  // stands laid out at, and what it was last asked for.
  size_t layout_ = 0;
  std::vector<Size> sizes_;
  int laidOut_ = -1;
  std::optional<Asked> asked_;
  int aligned_ = 0;  // how far its lines were moved down to align them since it was laid out
};

// The page's element of a tag, as litehtml makes it, keeping its inherited properties; nothing
// for the tags of elements that hold no other elements (litehtml makes those itself).
std::shared_ptr<litehtml::element> webDocumentElement(std::string_view tag, const std::shared_ptr<litehtml::document>& document) {
  if (tag == "a") return std::make_shared<WebDocumentElement<litehtml::el_anchor>>(document);
  if (tag == "body") return std::make_shared<WebDocumentElement<litehtml::el_body>>(document);
  if (tag == "div") return std::make_shared<WebDocumentElement<litehtml::el_div>>(document);
  if (tag == "font") return std::make_shared<WebDocumentElement<litehtml::el_font>>(document);
  if (tag == "p") return std::make_shared<WebDocumentElement<litehtml::el_para>>(document);
  if (tag == "table") return std::make_shared<WebDocumentElement<litehtml::el_table>>(document);
  if (tag == "td" || tag == "th") return std::make_shared<WebDocumentElement<litehtml::el_td>>(document);
  if (tag == "tr") return std::make_shared<WebDocumentElement<litehtml::el_tr>>(document);
  static const std::string_view own[] = {"base", "br", "img", "li", "link", "script", "style", "title"};
  if (std::find(std::begin(own), std::end(own), tag) != std::end(own)) return nullptr;
  return std::make_shared<WebDocumentElement<litehtml::html_tag>>(document);
}

}  // namespace

// ---- The page: a litehtml document and the container that measures and draws it ----------

class WebDocumentView::Page final : public litehtml::document_container {
 public:
  Page(std::weak_ptr<WebDocumentView> view, std::string baseURL) : view_(std::move(view)), baseURL_(std::move(baseURL)) {}
  ~Page() {
    for (auto& [url, image] : images_)
      if (image.transfer) image.transfer->cancel();
  }

  void open(const std::string& page) {
    if (page.empty()) return;
    // Nested no deeper than browsers nest, its formatting reopened no more than they list it,
    // and no larger than the budget, so that reading, laying out and drawing the page stay
    // within their stacks and grow with the page's length.
    const HTMLBounded bounded = htmlWithinBounds(page);
    if (bounded.cut)
      base::log::warning("web", "page of " + std::to_string(page.size()) + " bytes passes its budget of " +
                                    std::to_string(kHTMLMaxNodes) + " words (an element counting as " +
                                    std::to_string(kHTMLNodesOfElement) + "): shown up to the last within it");
    if (bounded.reopenedLeftOut)
      base::log::warning("web", "page of " + std::to_string(page.size()) + " bytes reopens more than " +
                                    std::to_string(kHTMLMaxReopenedFormattingElements) +
                                    " formatting elements in one place: shown without the deeper ones");
    const std::string& html = bounded.html ? *bounded.html : page;
    breakAll_.clear();
    // The text is split into words before the styles are known: a page that asks for
    // "word-break: break-all" is read once to learn which texts stand under it, then for good
    // with those texts split between any two characters.
    if (base::text::asciiLower(html).find("break-all") != std::string::npos) {
      textsSplit_ = 0;
      marking_ = true;
      auto probe = litehtml::document::createFromUTF8(html.c_str(), this, &sharedContext());
      marking_ = false;
      if (probe) findBreakAllTexts(probe->root());
      probe.reset();
      fonts_.clear();
    }
    textsSplit_ = 0;
    document_ = litehtml::document::createFromUTF8(html.c_str(), this, &sharedContext());
    if (!document_) return;
    const KeptTree kept = keepTree(document_->root());
    elements_ = kept.elements;
    if (kept.madeCellsLeftOut)
      base::log::warning("web", "page of " + std::to_string(page.size()) + " bytes nests more than " +
                                    std::to_string(kWebDocumentMaxMadeCells) +
                                    " table parts standing alone: what they hold deeper is left out");
  }
  bool empty() const { return !document_; }

  void layout(int width, int viewportHeight) {
    viewport_.width = std::max(width, 0);
    viewport_.height = std::max(viewportHeight, 0);
    if (!document_) return;
    WebDocumentLayoutWork& work = webDocumentLayoutWork();
    ++work.layout;
    work.done = 0;
    work.spent = false;
    work.active = true;
    work.budget = std::min(kWebDocumentLayoutWorkPerElement * elements_ + kWebDocumentLayoutWorkBase, kWebDocumentMaxLayoutWork);
    document_->media_changed();
    document_->render(viewport_.width);
    work.active = false;
    ++work.layout;  // what the cells keep holds for this layout only
    if (work.spent && !budgetLogged_) {
      budgetLogged_ = true;
      base::log::warning("web", "page of " + std::to_string(elements_) + " elements laid out only as far as " +
                                    std::to_string(work.budget) + " steps go: the rest takes no room");
    }
  }
  Size size() const { return document_ ? Size(document_->width(), document_->height()) : Size(); }

  void draw(GraphicsContext& context, const Rect& clip) {
    if (!document_) return;
    litehtml::position area(static_cast<int>(std::floor(clip.x())), static_cast<int>(std::floor(clip.y())),
                            static_cast<int>(std::ceil(clip.width())) + 1, static_cast<int>(std::ceil(clip.height())) + 1);
    document_->draw(reinterpret_cast<litehtml::uint_ptr>(&context), 0, 0, &area);
    clips_.clear();
  }

  // litehtml stands a table part whose parent is no part of a table (a row in an inline element,
  // an element styled as a row or a cell in a block) in a table and a cell it makes itself.
  // Those cells are litehtml's own and keep no sizes (WebDocumentCell), so that each such cell
  // within another lays out what it holds three times over: what stands within more than
  // kWebDocumentMaxMadeCells of them is taken out of the page. Then how many elements the page
  // has (its texts' words and spaces too), and whether any were taken out.
  struct KeptTree {
    size_t elements = 0;
    bool madeCellsLeftOut = false;
  };
  static KeptTree keepTree(const litehtml::element::ptr& root) {
    KeptTree kept;
    std::vector<std::pair<litehtml::element::ptr, size_t>> todo{{root, 0}};
    while (!todo.empty()) {
      auto [element, made] = std::move(todo.back());
      todo.pop_back();
      if (!element) continue;
      ++kept.elements;
      if (element->get_display() == litehtml::display_table_cell && !dynamic_cast<WebDocumentCell*>(element.get())) ++made;
      if (made > kWebDocumentMaxMadeCells) {
        std::vector<litehtml::element::ptr> children;
        for (size_t i = 0; i < element->get_children_count(); ++i) children.push_back(element->get_child(static_cast<int>(i)));
        for (const auto& child : children) element->removeChild(child);
        kept.madeCellsLeftOut = kept.madeCellsLeftOut || !children.empty();
        continue;
      }
      for (size_t i = 0; i < element->get_children_count(); ++i) todo.emplace_back(element->get_child(static_cast<int>(i)), made);
    }
    return kept;
  }

  // A tap at a page point: the link's address when it lands on a link.
  std::optional<std::string> tap(int x, int y) {
    if (!document_) return std::nullopt;
    tapped_.reset();
    litehtml::position::vector redraw;
    document_->on_mouse_over(x, y, x, y, redraw);
    document_->on_lbutton_down(x, y, x, y, redraw);
    document_->on_lbutton_up(x, y, x, y, redraw);
    document_->on_mouse_leave(redraw);
    return tapped_;
  }

  // The first element with the id, else the first <a> of the name, looked up in the page's
  // anchors (gathered once a page: a page of many in-page links costs one look-up a link).
  std::optional<double> anchor(const std::string& name) const {
    if (!document_ || name.empty()) return std::nullopt;
    if (!anchorsGathered_) {
      anchorsGathered_ = true;
      auto root = document_->root();
      for (const auto& el : root->select_all("[id]"))
        if (const char* id = el->get_attr("id")) ids_.emplace(id, el);
      for (const auto& el : root->select_all("a[name]"))
        if (const char* n = el->get_attr("name")) names_.emplace(n, el);
    }
    for (const auto* anchors : {&ids_, &names_})
      if (auto it = anchors->find(name); it != anchors->end()) return it->second->get_placement().y;
    return std::nullopt;
  }

  int pendingImages() const {
    int n = 0;
    for (const auto& [url, image] : images_) n += image.transfer ? 1 : 0;
    return n;
  }

  // The address of a page reference, resolved against the page's base.
  std::string resolve(const std::string& href, const std::string& base = {}) const {
    if (hasScheme(href)) return href;
    const std::string& against = base.empty() ? baseURL_ : base;
    if (against.empty()) return href;
    return net::resolveURL(against, href).value_or(href);
  }

  // ---- document_container ---------------------------------------------------------------

  litehtml::uint_ptr create_font(const char* faceName, int size, int weight, litehtml::font_style italic,
                                 unsigned int decoration, litehtml::font_metrics* fm) override {
    (void)faceName;  // every family draws with the toolkit's face
    // A size past what browsers draw (nested <big>s grow it 1.2 times a level) is drawn at it.
    size = std::clamp(size, 1, kWebDocumentMaxFontSize);
    FontEntry entry{weight >= 600 ? Font::boldSystem(size) : Font::system(size), italic == litehtml::fontStyleItalic,
                    decoration};
    FontMetrics m = entry.font.metrics();
    if (fm) {
      fm->ascent = static_cast<int>(std::lround(m.ascender));
      fm->descent = static_cast<int>(std::lround(-m.descender));
      fm->height = fm->ascent + fm->descent + static_cast<int>(std::lround(m.leading));
      fm->x_height = static_cast<int>(std::lround(size * 0.52));
      fm->draw_spaces = entry.italic || decoration != litehtml::font_decoration_none;
    }
    fonts_.push_back(std::move(entry));
    return fonts_.size();  // 1-based, 0 is no font
  }
  void delete_font(litehtml::uint_ptr) override {}  // fonts live as long as the page

  int text_width(const char* text, litehtml::uint_ptr font) override {
    const FontEntry* f = fontFor(font);
    return f ? static_cast<int>(std::lround(textWidth(webDocumentShownRun(text, f->font), f->font))) : 0;
  }

  void draw_text(litehtml::uint_ptr hdc, const char* text, litehtml::uint_ptr font, litehtml::web_color color,
                 const litehtml::position& pos) override {
    const FontEntry* f = fontFor(font);
    if (!f) return;
    GraphicsContext& gc = contextOf(hdc);
    cairo_t* cr = gc.cairo();
    cairo_save(cr);
    applyClips(cr);
    double ascender = std::lround(f->font.ascender());
    Point baseline(pos.x, pos.y + ascender);
    if (f->italic) {
      // The face has no italic: lean the upright glyphs about the baseline.
      cairo_matrix_t lean;
      cairo_matrix_init(&lean, 1, 0, -0.2, 1, 0.2 * baseline.y, 0);
      cairo_transform(cr, &lean);
    }
    Color c = colorOf(color);
    std::string shown = webDocumentShownRun(text, f->font);
    double width = textWidth(shown, f->font);
    gc.drawText(shown, baseline, f->font, c);
    if (f->decoration != litehtml::font_decoration_none) {
      double size = f->font.pointSize();
      double thickness = std::max(1.0, std::round(size / 16));
      auto line = [&](double y) { gc.fillRect(Rect(pos.x, y, width, thickness)); };
      gc.setFillColor(c);
      if (f->decoration & litehtml::font_decoration_underline) line(baseline.y + std::round(size * 0.12));
      if (f->decoration & litehtml::font_decoration_linethrough) line(baseline.y - std::round(size * 0.3));
      if (f->decoration & litehtml::font_decoration_overline) line(pos.y);
    }
    cairo_restore(cr);
  }

  int pt_to_px(int pt) const override { return static_cast<int>(std::lround(pt * 96.0 / 72.0)); }
  int get_default_font_size() const override { return 16; }
  const char* get_default_font_name() const override { return "sans-serif"; }

  void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override {
    GraphicsContext& gc = contextOf(hdc);
    cairo_t* cr = gc.cairo();
    cairo_save(cr);
    applyClips(cr);
    Rect box = rectOf(marker.pos);
    gc.setFillColor(colorOf(marker.color));
    gc.setStrokeColor(colorOf(marker.color));
    if (!marker.image.empty()) {
      if (auto image = imageFor(marker.image, marker.baseurl ? marker.baseurl : "")) gc.drawImage(*image, box);
    } else {
      switch (marker.marker_type) {
        case litehtml::list_style_type_none: break;
        case litehtml::list_style_type_disc: gc.fillEllipse(box); break;
        case litehtml::list_style_type_circle:
          gc.setLineWidth(1);
          gc.beginPath();
          gc.addEllipse(box.insetBy(0.5, 0.5));
          gc.strokePath();
          break;
        case litehtml::list_style_type_square: gc.fillRect(box); break;
        default:
          if (const FontEntry* f = fontFor(marker.font)) {
            std::string text = webDocumentShownRun(markerText(marker.marker_type, marker.index), f->font);
            double width = textWidth(text, f->font);
            FontMetrics m = f->font.metrics();
            // Right-aligned before the item, on the item's first line.
            double baseline = box.maxY() + (m.ascender + m.descender) / 2;
            gc.drawText(text, Point(box.maxX() - width, std::round(baseline)), f->font, colorOf(marker.color));
          }
          break;
      }
    }
    cairo_restore(cr);
  }

  void load_image(const char* src, const char* baseurl, bool) override { requestImage(resolve(src, baseurl ? baseurl : "")); }

  void get_image_size(const char* src, const char* baseurl, litehtml::size& sz) override {
    if (auto image = imageFor(src, baseurl ? baseurl : "")) {
      Size size = image->size();
      sz.width = static_cast<int>(std::lround(size.width));
      sz.height = static_cast<int>(std::lround(size.height));
    } else {
      sz.width = sz.height = 0;
    }
  }

  void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override {
    GraphicsContext& gc = contextOf(hdc);
    cairo_t* cr = gc.cairo();
    cairo_save(cr);
    applyClips(cr);
    cairo_new_path(cr);
    addRoundedPath(cr, bg.clip_box, bg.border_radius);
    cairo_clip(cr);
    if (bg.color.alpha > 0) {
      gc.setFillColor(colorOf(bg.color));
      if (bg.is_root) {
        double x1, y1, x2, y2;
        cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
        gc.fillRect(Rect(x1, y1, x2 - x1, y2 - y1));
      } else {
        gc.fillRect(rectOf(bg.clip_box));
      }
    }
    if (!bg.image.empty() && bg.image_size.width > 0 && bg.image_size.height > 0) {
      if (auto image = imageFor(bg.image, bg.baseurl)) {
        double w = bg.image_size.width, h = bg.image_size.height;
        Rect area = rectOf(bg.clip_box);
        bool repeatX = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_x;
        bool repeatY = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_y;
        double x0 = bg.position_x, y0 = bg.position_y;
        if (repeatX) x0 -= std::ceil((x0 - area.x()) / w) * w;
        if (repeatY) y0 -= std::ceil((y0 - area.y()) / h) * h;
        double x1 = repeatX ? area.maxX() : x0 + 1;
        double y1 = repeatY ? area.maxY() : y0 + 1;
        // At most a few thousand tiles; tinier tiles over huge areas are drawn as far as that goes.
        int tiles = 0;
        for (double y = y0; y < y1 && tiles < 4096; y += h)
          for (double x = x0; x < x1 && tiles < 4096; x += w, ++tiles) gc.drawImage(*image, Rect(x, y, w, h));
      }
    }
    cairo_restore(cr);
  }

  void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& box,
                    bool) override {
    GraphicsContext& gc = contextOf(hdc);
    cairo_t* cr = gc.cairo();
    cairo_save(cr);
    applyClips(cr);
    auto visible = [](const litehtml::border& b) {
      return b.width > 0 && b.style != litehtml::border_style_none && b.style != litehtml::border_style_hidden &&
             b.color.alpha > 0;
    };
    const litehtml::border& l = borders.left;
    const litehtml::border& t = borders.top;
    const litehtml::border& r = borders.right;
    const litehtml::border& b = borders.bottom;
    auto same = [](const litehtml::web_color& x, const litehtml::web_color& y) {
      return x.red == y.red && x.green == y.green && x.blue == y.blue && x.alpha == y.alpha;
    };
    bool uniform = l.width == t.width && t.width == r.width && r.width == b.width && same(l.color, t.color) &&
                   same(t.color, r.color) && same(r.color, b.color) && l.style == t.style && t.style == r.style &&
                   r.style == b.style;
    if (uniform && visible(t) && isRounded(borders.radius)) {
      // One stroke along the rounded outline, halfway into the border.
      double half = t.width / 2.0;
      litehtml::position inner(box.x, box.y, box.width, box.height);
      cairo_new_path(cr);
      cairo_save(cr);
      cairo_translate(cr, half, half);
      inner.width = static_cast<int>(box.width - t.width);
      inner.height = static_cast<int>(box.height - t.width);
      addRoundedPath(cr, inner, borders.radius);
      cairo_restore(cr);
      dash(cr, t);
      Color c = colorOf(t.color);
      cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * gc.alpha());
      cairo_set_line_width(cr, t.width);
      cairo_stroke(cr);
    } else {
      auto side = [&](const litehtml::border& border, double x, double y, double w, double h) {
        if (!visible(border)) return;
        Color c = colorOf(border.color);
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * gc.alpha());
        if (border.style == litehtml::border_style_dotted || border.style == litehtml::border_style_dashed) {
          bool horizontal = w >= h;
          double thickness = horizontal ? h : w;
          cairo_new_path(cr);
          if (horizontal) {
            cairo_move_to(cr, x, y + thickness / 2);
            cairo_line_to(cr, x + w, y + thickness / 2);
          } else {
            cairo_move_to(cr, x + thickness / 2, y);
            cairo_line_to(cr, x + thickness / 2, y + h);
          }
          cairo_set_line_width(cr, thickness);
          dash(cr, border);
          cairo_stroke(cr);
        } else {
          cairo_rectangle(cr, x, y, w, h);
          cairo_fill(cr);
        }
      };
      side(t, box.x, box.y, box.width, t.width);
      side(b, box.x, box.y + box.height - b.width, box.width, b.width);
      side(l, box.x, box.y + t.width, l.width, box.height - t.width - b.width);
      side(r, box.x + box.width - r.width, box.y + t.width, r.width, box.height - t.width - b.width);
    }
    cairo_restore(cr);
  }

  void set_caption(const char*) override {}  // the web view reads the title itself
  void set_base_url(const char* base) override {
    if (base && *base) baseURL_ = resolve(base);
  }
  void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
  void on_anchor_click(const char* url, const litehtml::element::ptr&) override {
    if (url) tapped_ = resolve(url);
  }
  void set_cursor(const char*) override {}
  void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override {
    if (tt == litehtml::text_transform_uppercase) {
      std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    } else if (tt == litehtml::text_transform_lowercase) {
      std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    } else if (tt == litehtml::text_transform_capitalize && !text.empty()) {
      text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    }
  }
  // Style sheets of other addresses are not fetched (see docs/decisions.md).
  void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}

  void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& radius, bool validX,
                bool validY) override {
    litehtml::position p = pos;
    constexpr int kFar = 1 << 24;
    if (!validX) {
      p.x = -kFar;
      p.width = 2 * kFar;
    }
    if (!validY) {
      p.y = -kFar;
      p.height = 2 * kFar;
    }
    clips_.push_back({p, radius});
  }
  void del_clip() override {
    if (!clips_.empty()) clips_.pop_back();
  }

  void get_client_rect(litehtml::position& client) const override {
    client = litehtml::position(0, 0, viewport_.width, viewport_.height);
  }
  std::shared_ptr<litehtml::element> create_element(const char* tag, const litehtml::string_map&,
                                                    const std::shared_ptr<litehtml::document>& document) override {
    return tag ? webDocumentElement(tag, document) : nullptr;
  }
  void get_media_features(litehtml::media_features& media) const override {
    Size screen = Screen::main().bounds().size;
    media.type = litehtml::media_type_screen;
    media.width = viewport_.width;
    media.height = viewport_.height;
    media.device_width = static_cast<int>(screen.width);
    media.device_height = static_cast<int>(screen.height);
    media.color = 8;
    media.color_index = 0;
    media.monochrome = 0;
    media.resolution = 96;
  }
  void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
    language = "zh";
    culture = "zh-CN";
  }

  // Words are the pieces between line-break opportunities (so that CJK text wraps between
  // characters and keeps its punctuation rules), or between characters where the text stands
  // under "word-break: break-all"; every white-space character is a space. While the page is read
  // to learn the styles, each text begins with a word that names it (a CSS comment, so that a
  // style sheet's text still reads).
  void split_text(const char* text, const std::function<void(const char*)>& onWord,
                  const std::function<void(const char*)>& onSpace) override {
    const size_t ordinal = textsSplit_++;
    std::u16string utf16 = base::text::toUTF16(text);
    if (marking_ && !std::all_of(utf16.begin(), utf16.end(), isSpace)) onWord(textMark(ordinal).c_str());
    std::vector<bool> breaks = breakAll_.count(ordinal) ? graphemeBoundaries(utf16) : lineBreakOpportunities(utf16);
    size_t wordStart = 0;
    auto flush = [&](size_t end) {
      if (end > wordStart) onWord(base::text::toUTF8(std::u16string_view(utf16).substr(wordStart, end - wordStart)).c_str());
    };
    for (size_t i = 0; i < utf16.size(); ++i) {
      if (isSpace(utf16[i])) {
        flush(i);
        char space[2] = {static_cast<char>(utf16[i]), 0};
        onSpace(space);
        wordStart = i + 1;
      } else if (i > wordStart && i < breaks.size() && breaks[i]) {
        flush(i);
        wordStart = i;
      }
    }
    flush(utf16.size());
  }

 private:
  static constexpr const char* kTextMarkStart = "/*\x7f";
  static std::string textMark(size_t ordinal) { return kTextMarkStart + std::to_string(ordinal) + "*/"; }

  // The texts of the page read to learn the styles that stand under "word-break: break-all".
  void findBreakAllTexts(const litehtml::element::ptr& root) {
    std::vector<litehtml::element::ptr> todo{root};
    while (!todo.empty()) {
      litehtml::element::ptr element = std::move(todo.back());
      todo.pop_back();
      if (!element) continue;
      if (std::dynamic_pointer_cast<litehtml::el_text>(element)) {
        litehtml::tstring text;
        element->get_text(text);
        const std::string start = kTextMarkStart;
        if (text.rfind(start, 0) != 0) continue;
        const char* wordBreak = element->get_style_property("word-break", true, "");
        if (!wordBreak || base::text::asciiLower(wordBreak) != "break-all") continue;
        breakAll_.insert(std::strtoull(text.c_str() + start.size(), nullptr, 10));
        continue;
      }
      for (size_t i = 0; i < element->get_children_count(); ++i) todo.push_back(element->get_child(static_cast<int>(i)));
    }
  }

  struct FontEntry {
    Font font;
    bool italic = false;
    unsigned decoration = 0;
  };
  struct PageImage {
    ImagePtr image;
    std::shared_ptr<net::Transfer> transfer;  // while loading
  };
  struct Clip {
    litehtml::position box;
    litehtml::border_radiuses radius;
  };

  const FontEntry* fontFor(litehtml::uint_ptr font) const {
    return font >= 1 && font <= fonts_.size() ? &fonts_[font - 1] : nullptr;
  }
  GraphicsContext& contextOf(litehtml::uint_ptr hdc) const { return *reinterpret_cast<GraphicsContext*>(hdc); }
  void applyClips(cairo_t* cr) const {
    for (const Clip& clip : clips_) {
      cairo_new_path(cr);
      addRoundedPath(cr, clip.box, clip.radius);
      cairo_clip(cr);
    }
  }
  static void dash(cairo_t* cr, const litehtml::border& border) {
    if (border.style == litehtml::border_style_dotted) {
      double d = border.width;
      cairo_set_dash(cr, &d, 1, 0);
    } else if (border.style == litehtml::border_style_dashed) {
      double d = border.width * 3.0;
      cairo_set_dash(cr, &d, 1, 0);
    }
  }

  ImagePtr imageFor(const std::string& src, const std::string& base) const {
    auto it = images_.find(resolve(src, base));
    return it == images_.end() ? nullptr : it->second.image;
  }

  void requestImage(const std::string& url) {
    if (url.empty() || images_.count(url)) return;
    PageImage& entry = images_[url];
    std::string scheme = base::text::asciiLower(url.substr(0, url.find(':')));
    if (scheme == "data") {
      entry.image = decodeDataURL(url);
      return;
    }
    if (scheme != "http" && scheme != "https") return;
    net::Request request;
    request.url = url;
    net::TransferHandlers handlers;
    auto view = view_;
    handlers.complete = [view, url](const net::Response& response, std::string body, std::optional<base::Error> error) {
      base::RunLoop::main().async([view, url, ok = !error && response.statusCode < 400, body = std::move(body)] {
        if (auto v = view.lock(); v && v->page_) v->page_->imageArrived(url, ok ? Image::withData(body) : nullptr);
      });
    };
    entry.transfer = net::startTransfer(std::move(request), std::move(handlers));
  }

  // "data:[type][;base64],payload"; only pictures are of use here.
  static ImagePtr decodeDataURL(const std::string& url) {
    auto comma = url.find(',');
    if (comma == std::string::npos) return nullptr;
    std::string head = base::text::asciiLower(url.substr(5, comma - 5));
    std::string payload = url.substr(comma + 1);
    std::optional<std::string> bytes;
    if (head.size() >= 7 && head.compare(head.size() - 7, 7, ";base64") == 0) {
      payload.erase(std::remove_if(payload.begin(), payload.end(), [](unsigned char c) { return std::isspace(c); }),
                    payload.end());
      bytes = base::codec::base64Decode(payload);
    } else {
      bytes = base::codec::percentDecode(payload);
    }
    return bytes ? Image::withData(*bytes) : nullptr;
  }

  void imageArrived(const std::string& url, ImagePtr image) {
    auto it = images_.find(url);
    if (it == images_.end() || !it->second.transfer) return;
    it->second.transfer.reset();
    it->second.image = std::move(image);
    if (!it->second.image) return;  // a picture that failed keeps no room
    if (auto view = view_.lock()) view->pageDidChangeLayout();
  }

  std::weak_ptr<WebDocumentView> view_;
  std::string baseURL_;
  litehtml::document::ptr document_;
  size_t elements_ = 0;  // counted once the page is read
  bool budgetLogged_ = false;
  mutable bool anchorsGathered_ = false;
  mutable std::unordered_map<std::string, litehtml::element::ptr> ids_, names_;
  std::vector<FontEntry> fonts_;
  std::map<std::string, PageImage> images_;
  std::vector<Clip> clips_;
  litehtml::size viewport_;
  std::optional<std::string> tapped_;
  // Texts are told apart by the order they are split in, the same in both readings of a page.
  size_t textsSplit_ = 0;
  bool marking_ = false;
  std::set<size_t> breakAll_;
};

// ---- The view ----------------------------------------------------------------------------

WebDocumentView::WebDocumentView() : View(Rect()) {}

WebDocumentView::~WebDocumentView() = default;

void WebDocumentView::showPage(const std::string& html, const std::string& baseURL) {
  if (!tapInstalled_) {
    tapInstalled_ = true;
    auto weak = std::weak_ptr<WebDocumentView>(std::static_pointer_cast<WebDocumentView>(shared_from_this()));
    addGestureRecognizer(TapGestureRecognizer::make([weak](GestureRecognizer& tap) {
      if (auto self = weak.lock()) self->tapped(tap.locationInView(self));
    }));
  }
  page_.reset();  // its picture loads stop
  page_ = std::make_unique<Page>(std::static_pointer_cast<WebDocumentView>(shared_from_this()), baseURL);
  page_->open(html);
  laidOut_ = false;
  layoutAtWidth(width_, viewportHeight_, scalesToFit_);
  setNeedsDisplay();
}

void WebDocumentView::layoutAtWidth(double width, double viewportHeight, bool scalesToFit) {
  width = std::max(0.0, width);
  viewportHeight = std::max(0.0, viewportHeight);
  if (laidOut_ && width == width_ && viewportHeight == viewportHeight_ && scalesToFit == scalesToFit_) return;
  width_ = width;
  viewportHeight_ = viewportHeight;
  scalesToFit_ = scalesToFit;
  laidOut_ = true;
  if (page_) page_->layout(static_cast<int>(std::floor(width_)), static_cast<int>(std::floor(viewportHeight_)));
  Size size = pageSize();
  scale_ = scalesToFit_ && size.width > width_ && width_ > 0 ? width_ / size.width : 1;
  Rect frame(0, 0, std::max(size.width * scale_, width_), size.height * scale_);
  bool changed = frame != this->frame();
  setFrame(frame);
  setNeedsDisplay();
  if (changed && sizeHandler_) sizeHandler_();
}

Size WebDocumentView::pageSize() const { return page_ ? page_->size() : Size(); }

std::optional<double> WebDocumentView::anchorOffset(const std::string& name) const {
  if (!page_) return std::nullopt;
  auto y = page_->anchor(name);
  if (!y) return std::nullopt;
  return *y * scale_;
}

int WebDocumentView::pendingImageCount() const { return page_ ? page_->pendingImages() : 0; }

void WebDocumentView::pageDidChangeLayout() {
  laidOut_ = false;
  layoutAtWidth(width_, viewportHeight_, scalesToFit_);
}

void WebDocumentView::tapped(const Point& point) {
  if (!page_ || scale_ <= 0) return;
  auto url = page_->tap(static_cast<int>(std::floor(point.x / scale_)), static_cast<int>(std::floor(point.y / scale_)));
  if (url && linkHandler_) linkHandler_(*url);
}

void WebDocumentView::draw(GraphicsContext& context, const Rect& rect) {
  if (!page_ || page_->empty()) return;
  cairo_t* cr = context.cairo();
  double x1, y1, x2, y2;
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  Rect visible = Rect(x1, y1, x2 - x1, y2 - y1).intersection(rect);
  if (visible.isNull() || visible.isEmpty()) return;
  context.saveState();
  context.scaleBy(scale_, scale_);
  page_->draw(context, Rect(visible.x() / scale_, visible.y() / scale_, visible.width() / scale_,
                            visible.height() / scale_));
  context.restoreState();
}

}  // namespace ui
