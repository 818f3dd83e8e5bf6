#include "platform/ui/web/html_depth.h"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cctype>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ui {
namespace {

// ---- The nesting kept within reach of the HTML reader ------------------------------------
//
// The HTML reader looks through its stack of open elements for much of what it reads, so that
// a page nested N deep costs it N² (and a page of 20,000 nested elements minutes). Before it
// reads a page, a light pass follows the page's tags with the common rules of which tags close
// which (a <p> before a block, <li> before <li>, table cells and rows, headings, links, void
// and raw-text elements) and, where its stack passes twice the cap, writes the elements
// deeper than that as empty ones, their content following them. The light pass errs either
// way only on pages the real reading nests far past the cap, which the exact cap below then
// rewrites alike.

bool htmlDepthIsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string htmlDepthLower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

bool htmlDepthIsVoid(std::string_view name) {
  static const std::string_view names[] = {"area",  "base",  "basefont", "bgsound", "br",    "col",
                                           "embed", "frame", "hr",       "image",   "img",   "input",
                                           "keygen", "link", "meta",     "param",   "source", "track", "wbr"};
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// Elements whose content is text up to their end tag (no tags within).
bool htmlDepthIsRawText(std::string_view name) {
  static const std::string_view names[] = {"script",  "style",    "xmp",      "iframe", "noembed",
                                           "noframes", "noscript", "textarea", "title"};
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// Start tags that close an open <p> first.
bool htmlDepthClosesP(std::string_view name) {
  static const std::string_view names[] = {
      "address", "article", "aside",  "blockquote", "center", "details", "dialog", "dir",     "div",
      "dl",      "fieldset", "figcaption", "figure", "footer", "form",   "h1",     "h2",      "h3",
      "h4",      "h5",      "h6",     "header",     "hgroup", "hr",      "li",     "dd",      "dt",
      "listing", "main",    "menu",   "nav",        "ol",     "p",       "pre",    "section", "summary",
      "table",   "ul",      "plaintext", "xmp"};
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

bool htmlDepthIsHeading(std::string_view name) {
  return name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6';
}

// The formatting elements: the reader keeps them in its list of active formatting elements and
// reopens them, as copies, where a block closed over them.
bool htmlDepthIsFormatting(std::string_view name) {
  static const std::string_view names[] = {"a", "b", "big", "code", "em", "font", "i",
                                           "nobr", "s", "small", "strike", "strong", "tt", "u"};
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// Elements that put a marker in that list: what was open before them is not reopened within.
bool htmlDepthIsFormattingMarker(std::string_view name) {
  return name == "td" || name == "th" || name == "caption" || name == "applet" || name == "marquee" ||
         name == "object" || name == "template";
}

// Start tags before which the reader does not reopen formatting elements (blocks, table parts,
// what belongs in the head); before the others, and before text, it does.
bool htmlDepthReopensFormatting(std::string_view name) {
  static const std::string_view names[] = {
      "li", "dd", "dt", "form", "html", "body", "head", "frameset", "frame", "caption", "col", "colgroup",
      "tbody", "td", "tfoot", "th", "thead", "tr", "base", "basefont", "bgsound", "link", "meta", "noframes",
      "script", "style", "template", "title", "textarea", "iframe", "noembed", "noscript", "param", "source", "track"};
  return !htmlDepthClosesP(name) && !htmlDepthIsHeading(name) &&
         std::find(std::begin(names), std::end(names), name) == std::end(names);
}

// The kinds of open element the rules ask about; each stack entry knows the innermost open
// element of every kind at or below it, so that each rule is answered at once.
enum HTMLDepthKind {
  kHTMLDepthP, kHTMLDepthLi, kHTMLDepthDdDt, kHTMLDepthA, kHTMLDepthButton, kHTMLDepthCell, kHTMLDepthRow,
  kHTMLDepthSection, kHTMLDepthTable, kHTMLDepthMarker, kHTMLDepthList, kHTMLDepthDl, kHTMLDepthHeading,
  kHTMLDepthForeign, kHTMLDepthKinds
};

std::vector<HTMLDepthKind> htmlDepthKindsOf(std::string_view name) {
  std::vector<HTMLDepthKind> kinds;
  if (name == "p") kinds.push_back(kHTMLDepthP);
  if (name == "li") kinds.push_back(kHTMLDepthLi);
  if (name == "dd" || name == "dt") kinds.push_back(kHTMLDepthDdDt);
  if (name == "a") kinds.push_back(kHTMLDepthA);
  if (name == "button") kinds.push_back(kHTMLDepthButton);
  if (name == "td" || name == "th") kinds.push_back(kHTMLDepthCell);
  if (name == "tr") kinds.push_back(kHTMLDepthRow);
  if (name == "tbody" || name == "thead" || name == "tfoot") kinds.push_back(kHTMLDepthSection);
  if (name == "table") kinds.push_back(kHTMLDepthTable);
  if (name == "table" || name == "td" || name == "th" || name == "caption" || name == "applet" ||
      name == "marquee" || name == "object" || name == "template" || name == "html")
    kinds.push_back(kHTMLDepthMarker);
  if (name == "ul" || name == "ol" || name == "menu") kinds.push_back(kHTMLDepthList);
  if (name == "dl") kinds.push_back(kHTMLDepthDl);
  if (htmlDepthIsHeading(name)) kinds.push_back(kHTMLDepthHeading);
  if (name == "svg" || name == "math") kinds.push_back(kHTMLDepthForeign);
  return kinds;
}

class HTMLNestingBound {
 public:
  HTMLNestingBound(std::string_view html, size_t limit, size_t maxNodes)
      : html_(html), limit_(limit), maxNodes_(maxNodes) {}

  // The page with the elements past the limits written empty (and cut after its last element
  // within the budget), or nothing when none is.
  std::optional<std::string> run() {
    const size_t n = html_.size();
    size_t i = 0;
    while (i < n && !cut_) {
      size_t lt = html_.find('<', i);
      if (lt == std::string_view::npos || lt + 1 >= n) {
        textRead(i, n);  // the text the page ends with
        break;
      }
      if (lt > i && !textRead(i, lt)) break;
      i = lt + 1;
      char c = html_[i];
      if (c == '!') {
        i = skipMarkup(i);
        continue;
      }
      if (c == '?') {
        i = skipTo('>', i);
        continue;
      }
      const bool endTag = c == '/';
      size_t nameStart = endTag ? i + 1 : i;
      if (nameStart >= n || !std::isalpha(static_cast<unsigned char>(html_[nameStart]))) {
        if (endTag) i = skipTo('>', i);  // "</>" or a bogus comment
        continue;
      }
      size_t p = nameStart;
      while (p < n && !htmlDepthIsSpace(html_[p]) && html_[p] != '/' && html_[p] != '>') ++p;
      const std::string name = htmlDepthLower(html_.substr(nameStart, p - nameStart));
      bool selfClosing = false;
      while (p < n && html_[p] != '>') {
        if (html_[p] == '=') {
          ++p;
          while (p < n && htmlDepthIsSpace(html_[p])) ++p;
          if (p < n && (html_[p] == '"' || html_[p] == '\'')) {
            size_t close = html_.find(html_[p], p + 1);
            p = close == std::string_view::npos ? n : close + 1;
          }
          continue;
        }
        selfClosing = html_[p] == '/' && p + 1 < n && html_[p + 1] == '>';
        ++p;
      }
      if (p >= n) break;  // a tag cut off by the end of the page is dropped
      const size_t tagEnd = p + 1;
      if (endTag) {
        endTagRead(name, lt, tagEnd);
      } else {
        const size_t attributesStart = nameStart + name.size();
        startTagRead(name, html_.substr(attributesStart, p - attributesStart), selfClosing, lt, tagEnd);
        if (name == "plaintext" || cut_) break;
        i = tagEnd;
        if (htmlDepthIsRawText(name) && !inForeign()) i = afterEndTag(name, tagEnd);
        continue;
      }
      i = tagEnd;
    }
    if (!changed_) return std::nullopt;
    if (!cut_) out_.append(html_.substr(copied_));
    return std::move(out_);
  }
  // Whether the page had more elements than the budget (what follows the last one is left out).
  bool cut() const { return cut_; }

 private:
  struct Open {
    std::string name;
    bool flattened;
    std::array<int, kHTMLDepthKinds> innermost;  // stack index of each kind, -1 for none
    int id = 0;
    bool listed = false;  // in the list of active formatting elements
    bool marker = false;  // put a marker in that list
  };
  // An entry of the reader's list of active formatting elements: the element's name and
  // attributes as written, and the id of its element while that is open (-1 once a block has
  // closed over it: the reader reopens a copy of it before the next text or inline element).
  struct Formatting {
    std::string name;  // empty for a marker
    std::string attributes;
    int open = -1;
  };

  bool inForeign() const { return kindIndex(kHTMLDepthForeign) >= 0; }
  int kindIndex(HTMLDepthKind kind) const { return stack_.empty() ? -1 : stack_.back().innermost[kind]; }
  // Whether an open element of `kind` stands above every element of the `bounds` kinds.
  bool inScope(HTMLDepthKind kind, std::initializer_list<HTMLDepthKind> bounds) const {
    int at = kindIndex(kind);
    for (auto bound : bounds) at = at > kindIndex(bound) ? at : -1;
    return at >= 0;
  }
  void popThrough(int index) {
    while (static_cast<int>(stack_.size()) > index) {
      const Open& top = stack_.back();
      auto& positions = byName_[top.name];
      if (!positions.empty()) positions.pop_back();
      if (top.listed) {
        for (auto entry = formatting_.rbegin(); entry != formatting_.rend(); ++entry) {
          if (entry->open == top.id) {
            entry->open = -1;
            break;
          }
        }
      }
      if (top.marker) {
        // Closing a cell (or the like) drops what was listed within it, through its marker.
        while (!formatting_.empty()) {
          const bool wasMarker = formatting_.back().name.empty();
          formatting_.pop_back();
          if (wasMarker) break;
        }
      }
      stack_.pop_back();
    }
  }

  // The list's entries after its last marker, from the last: how many, and where they start.
  size_t formattingStart() const {
    size_t at = formatting_.size();
    while (at > 0 && !formatting_[at - 1].name.empty()) --at;
    return at;
  }
  // Pushes an element on the stack; a copy of an element the reader reopens is not in the
  // page, so it is never written empty, but it counts as deep as the reader's.
  Open& push(const std::string& name, bool flattened) {
    Open open{name, flattened, {}};
    open.innermost.fill(-1);
    if (!stack_.empty()) open.innermost = stack_.back().innermost;
    for (auto kind : htmlDepthKindsOf(name)) open.innermost[kind] = static_cast<int>(stack_.size());
    open.id = ++ids_;
    byName_[name].push_back(static_cast<int>(stack_.size()));
    stack_.push_back(std::move(open));
    return stack_.back();
  }
  // Counts an element of the page (kHTMLNodesOfElement nodes) or a word or space of its text
  // (one); past the budget the page is cut before the tag (or word) at `at`.
  bool countNode(size_t at, size_t nodes = 1) {
    nodes_ += nodes;
    if (nodes_ <= maxNodes_) return true;
    flush(at);
    cut_ = true;
    return false;
  }
  // The reader reopens the formatting elements that blocks closed over (the last ones of the
  // list not open, after its last marker), each as a copy inside the one before; the copies
  // past kHTMLMaxReopenedFormattingElements are left out of the page written (they count as
  // deep as the reader's, but not as nodes).
  bool reopenFormatting(size_t at) {
    size_t first = formatting_.size();
    while (first > 0 && !formatting_[first - 1].name.empty() && formatting_[first - 1].open < 0) --first;
    for (size_t i = first; i < formatting_.size(); ++i) {
      if (i - first < kHTMLMaxReopenedFormattingElements && !countNode(at, kHTMLNodesOfElement)) return false;
      Open& copy = push(formatting_[i].name, false);
      copy.listed = true;
      formatting_[i].open = copy.id;
    }
    return true;
  }
  // Text: the formatting blocks closed over reopened before it, then its words and spaces
  // counted (each a node of the page laid out: a space, a run of ASCII, a character of any
  // other script, which may break anywhere). Past the budget the page is cut before the word
  // that passes it (never within a character or a character reference). False once cut.
  bool textRead(size_t from, size_t to) {
    if (!formatting_.empty() && !inForeign() && !reopenFormatting(from)) return false;
    bool inWord = false;
    for (size_t at = from; at < to; ++at) {
      const auto c = static_cast<unsigned char>(html_[at]);
      bool starts = true;
      if (htmlDepthIsSpace(static_cast<char>(c))) {
        inWord = false;
      } else if (c >= 0x80) {
        starts = (c & 0xC0) != 0x80;  // not a continuation byte
        inWord = false;
      } else {
        starts = !inWord;
        inWord = true;
      }
      if (starts && !countNode(at)) return false;
    }
    return true;
  }
  void popThroughKind(HTMLDepthKind kind) { popThrough(kindIndex(kind)); }

  void startTagRead(const std::string& name, std::string_view attributes, bool selfClosing, size_t tagStart,
                    size_t tagEnd) {
    if (htmlDepthClosesP(name) && inScope(kHTMLDepthP, {kHTMLDepthMarker, kHTMLDepthButton})) popThroughKind(kHTMLDepthP);
    if (name == "li" && inScope(kHTMLDepthLi, {kHTMLDepthMarker, kHTMLDepthList})) popThroughKind(kHTMLDepthLi);
    if ((name == "dd" || name == "dt") && inScope(kHTMLDepthDdDt, {kHTMLDepthMarker, kHTMLDepthDl}))
      popThroughKind(kHTMLDepthDdDt);
    if (name == "a") closeListedLink();
    if (name == "button" && inScope(kHTMLDepthButton, {kHTMLDepthMarker})) popThroughKind(kHTMLDepthButton);
    if ((name == "td" || name == "th" || name == "tr" || name == "tbody" || name == "thead" || name == "tfoot") &&
        inScope(kHTMLDepthCell, {kHTMLDepthTable}))
      popThroughKind(kHTMLDepthCell);
    if ((name == "tr" || name == "tbody" || name == "thead" || name == "tfoot") && inScope(kHTMLDepthRow, {kHTMLDepthTable}))
      popThroughKind(kHTMLDepthRow);
    if ((name == "tbody" || name == "thead" || name == "tfoot") && inScope(kHTMLDepthSection, {kHTMLDepthTable}))
      popThroughKind(kHTMLDepthSection);
    if (name == "table" && inScope(kHTMLDepthTable, {kHTMLDepthCell})) popThroughKind(kHTMLDepthTable);
    if (htmlDepthIsHeading(name) && !stack_.empty() && htmlDepthIsHeading(stack_.back().name)) popThrough(static_cast<int>(stack_.size()) - 1);
    if ((name == "option" || name == "optgroup") && !stack_.empty() && stack_.back().name == "option")
      popThrough(static_cast<int>(stack_.size()) - 1);
    if (name == "optgroup" && !stack_.empty() && stack_.back().name == "optgroup") popThrough(static_cast<int>(stack_.size()) - 1);
    if (!formatting_.empty() && !inForeign() && htmlDepthReopensFormatting(name) && !reopenFormatting(tagStart)) return;
    if (!countNode(tagStart, kHTMLNodesOfElement)) return;

    if (htmlDepthIsVoid(name) || (htmlDepthIsRawText(name) && !inForeign()) || (selfClosing && inForeign())) return;
    const bool formatting = htmlDepthIsFormatting(name) && !inForeign();
    std::string written;
    if (formatting) {
      written = std::string(attributes);
      written.erase(0, written.find_first_not_of(" \t\n\r\f/"));
      written.erase(written.find_last_not_of(" \t\n\r\f/") + 1);
    }
    // A formatting element that would make the list hold more than its limit after its last
    // marker is written empty, as one past the depth cap is.
    if (formatting) noahsArk(name, written);
    const bool overList = formatting && formatting_.size() - formattingStart() >= kHTMLMaxActiveFormattingElements;
    Open& open = push(name, stack_.size() >= limit_ || overList);
    if (open.flattened) {
      // Written empty: its end tag right after it, the one the page has dropped.
      flush(tagEnd);
      out_ += "</" + name + ">";
      return;
    }
    if (formatting) {
      open.listed = true;
      formatting_.push_back({name, std::move(written), open.id});
    } else if (htmlDepthIsFormattingMarker(name) && !inForeign()) {
      open.marker = true;
      formatting_.push_back({});
    }
  }

  // The reader keeps at most three entries of the same element and attributes after the last
  // marker: a fourth takes the place of the earliest.
  void noahsArk(const std::string& name, const std::string& attributes) {
    const size_t start = formattingStart();
    size_t same = 0, earliest = formatting_.size();
    for (size_t i = start; i < formatting_.size(); ++i) {
      if (formatting_[i].name != name || formatting_[i].attributes != attributes) continue;
      if (same++ == 0) earliest = i;
    }
    if (same >= 3) dropListed(earliest);
  }
  // Lets an entry of the list go (its element, if open, stays open).
  void dropListed(size_t index) {
    const int id = formatting_[index].open;
    if (id >= 0) {
      for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
        if (it->id == id) {
          it->listed = false;
          break;
        }
      }
    }
    formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(index));
  }
  // An <a> inside an <a> still listed closes that one first (and takes it off the list).
  void closeListedLink() {
    for (size_t i = formatting_.size(); i > 0 && !formatting_[i - 1].name.empty(); --i) {
      if (formatting_[i - 1].name != "a") continue;
      closeListed(i - 1);
      return;
    }
  }
  // The end of a listed formatting element: its element, when open, closes with what it holds;
  // its entry leaves the list.
  void closeListed(size_t index) {
    const int id = formatting_[index].open;
    formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(index));
    if (id < 0) return;
    for (size_t at = stack_.size(); at > 0; --at) {
      if (stack_[at - 1].id != id) continue;
      stack_[at - 1].listed = false;
      popThrough(static_cast<int>(at - 1));
      return;
    }
  }

  void endTagRead(const std::string& name, size_t tagStart, size_t tagEnd) {
    auto named = byName_.find(name);
    const bool flattened = named != byName_.end() && !named->second.empty() && stack_[named->second.back()].flattened;
    if (htmlDepthIsFormatting(name) && !inForeign() && !flattened) {
      for (size_t i = formatting_.size(); i > 0 && !formatting_[i - 1].name.empty(); --i) {
        if (formatting_[i - 1].name != name) continue;
        closeListed(i - 1);
        return;
      }
    }
    int index = -1;
    if (htmlDepthIsHeading(name)) {
      index = kindIndex(kHTMLDepthHeading);
    } else if (auto it = byName_.find(name); it != byName_.end() && !it->second.empty()) {
      index = it->second.back();
    }
    if (index < 0) return;
    if (stack_[index].flattened) {
      flush(tagStart);
      copied_ = tagEnd;
    }
    popThrough(index);
  }

  void flush(size_t upTo) {
    out_.append(html_.substr(copied_, upTo - copied_));
    copied_ = upTo;
    changed_ = true;
  }

  size_t skipTo(char c, size_t from) const {
    size_t at = html_.find(c, from);
    return at == std::string_view::npos ? html_.size() : at + 1;
  }
  // After "<!": a comment, a CDATA section (in foreign content), a doctype or a bogus comment.
  size_t skipMarkup(size_t i) const {
    if (html_.compare(i, 3, "!--") == 0) {
      if (html_.compare(i + 3, 1, ">") == 0) return i + 4;
      if (html_.compare(i + 3, 2, "->") == 0) return i + 5;
      size_t end = html_.find("-->", i + 3);
      return end == std::string_view::npos ? html_.size() : end + 3;
    }
    if (inForeign() && html_.compare(i, 8, "![CDATA[") == 0) {
      size_t end = html_.find("]]>", i + 8);
      return end == std::string_view::npos ? html_.size() : end + 3;
    }
    return skipTo('>', i);
  }
  // After a raw-text element's start tag: past its end tag (or at the end of the page).
  size_t afterEndTag(const std::string& name, size_t from) const {
    for (size_t at = html_.find("</", from); at != std::string_view::npos; at = html_.find("</", at + 2)) {
      size_t after = at + 2 + name.size();
      if (after > html_.size() || htmlDepthLower(html_.substr(at + 2, name.size())) != name) continue;
      if (after < html_.size() && !htmlDepthIsSpace(html_[after]) && html_[after] != '/' && html_[after] != '>') continue;
      return skipTo('>', after);
    }
    return html_.size();
  }

  std::string_view html_;
  size_t limit_;
  std::vector<Open> stack_;
  std::unordered_map<std::string, std::vector<int>> byName_;
  std::vector<Formatting> formatting_;
  int ids_ = 0;
  size_t maxNodes_;
  size_t nodes_ = 0;
  std::string out_;
  size_t copied_ = 0;
  bool changed_ = false;
  bool cut_ = false;
};

// ---- The exact cap, over the reader's tree -----------------------------------------------

bool htmlDepthHasRawText(const GumboNode* element) {
  if (!element || element->type != GUMBO_NODE_ELEMENT || element->v.element.tag_namespace != GUMBO_NAMESPACE_HTML)
    return false;
  switch (element->v.element.tag) {
    case GUMBO_TAG_SCRIPT: case GUMBO_TAG_STYLE: case GUMBO_TAG_XMP: case GUMBO_TAG_IFRAME: case GUMBO_TAG_NOEMBED:
    case GUMBO_TAG_NOFRAMES: case GUMBO_TAG_NOSCRIPT: case GUMBO_TAG_PLAINTEXT:
      return true;
    default:
      return false;
  }
}

std::string htmlDepthTagName(const GumboElement& element) {
  if (element.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(element.tag);
  GumboStringPiece piece = element.original_tag;
  if (!piece.data || piece.length == 0) return {};
  gumbo_tag_from_original_text(&piece);
  return htmlDepthLower(std::string_view(piece.data, piece.length));
}

void htmlDepthEscape(std::string& out, std::string_view text, bool attribute) {
  for (char c : text) {
    if (c == '&') {
      out += "&amp;";
    } else if (attribute && c == '"') {
      out += "&quot;";
    } else if (!attribute && c == '<') {
      out += "&lt;";
    } else if (!attribute && c == '>') {
      out += "&gt;";
    } else {
      out += c;
    }
  }
}

void htmlDepthStartTag(std::string& out, const std::string& name, const GumboElement& element) {
  out += '<';
  out += name;
  for (unsigned i = 0; i < element.attributes.length; ++i) {
    const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
    std::string_view attributeName = attribute->name;
    if (attributeName.empty() || attributeName.find_first_of("\"'<>=/ \t\n\r\f") != std::string_view::npos) continue;
    out += ' ';
    if (attribute->attr_namespace == GUMBO_ATTR_NAMESPACE_XLINK) out += "xlink:";
    if (attribute->attr_namespace == GUMBO_ATTR_NAMESPACE_XML) out += "xml:";
    out += attribute->name;
    out += "=\"";
    htmlDepthEscape(out, attribute->value, true);
    out += '"';
  }
  out += '>';
}

bool htmlDepthIsVoidElement(const GumboElement& element, const std::string& name) {
  return element.tag_namespace == GUMBO_NAMESPACE_HTML && htmlDepthIsVoid(name);
}

// How many copies of formatting elements the reader reopened stand nested in one another down
// to `child` (0 when it is not such a copy), `chain` the count down to its parent. A copy past
// kHTMLMaxReopenedFormattingElements is left out of the page written, what it holds kept in its
// place.
size_t htmlDepthReopenedChain(const GumboNode* child, size_t chain) {
  return child->type == GUMBO_NODE_ELEMENT && (child->parse_flags & GUMBO_INSERTION_RECONSTRUCTED_FORMATTING_ELEMENT)
             ? chain + 1
             : 0;
}
bool htmlDepthLeftOut(size_t chain) { return chain > kHTMLMaxReopenedFormattingElements; }

// The deepest element of the tree (<html> is 1), how many elements it has and whether copies
// of formatting elements are left out, as written.
struct HTMLDepthTree {
  size_t deepest = 0;
  size_t elements = 0;
  bool reopenedLeftOut = false;
};
HTMLDepthTree htmlDepthOfTree(const GumboNode* root) {
  struct Todo {
    const GumboNode* node;
    size_t depth;
    size_t chain;  // reopened copies nested down to it
  };
  std::vector<Todo> todo{{root, 1, 0}};
  HTMLDepthTree tree;
  while (!todo.empty()) {
    auto [node, depth, chain] = todo.back();
    todo.pop_back();
    const bool leftOut = htmlDepthLeftOut(chain);
    if (leftOut) {
      tree.reopenedLeftOut = true;
      --depth;  // what it holds stands where it stood
    } else {
      tree.deepest = std::max(tree.deepest, depth);
      ++tree.elements;
    }
    const GumboVector& children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
      const auto* child = static_cast<const GumboNode*>(children.data[i]);
      if (child->type == GUMBO_NODE_ELEMENT || child->type == GUMBO_NODE_TEMPLATE)
        todo.push_back({child, depth + 1, htmlDepthReopenedChain(child, chain)});
    }
  }
  return tree;
}

// The document written out again, an element past `maxDepth` written empty where the deepest
// allowed element holds it, with what it held after it. A raw-text element keeps its text;
// the inert content of a <template> written empty is dropped. Nothing is written after the
// `maxElements`th element.
std::string htmlDepthWrite(const GumboOutput& output, size_t maxDepth, size_t maxElements) {
  size_t elements = 0;
  std::string out;
  const GumboDocument& document = output.document->v.document;
  if (document.has_doctype) {
    out += "<!DOCTYPE ";
    out += document.name;
    if (*document.public_identifier) {
      out += " PUBLIC \"" + std::string(document.public_identifier) + "\"";
      if (*document.system_identifier) out += " \"" + std::string(document.system_identifier) + "\"";
    } else if (*document.system_identifier) {
      out += " SYSTEM \"" + std::string(document.system_identifier) + "\"";
    }
    out += '>';
  }
  struct Frame {
    const GumboNode* node;
    unsigned next;     // the next child to write
    std::string end;   // the end tag written after the children ("" when written already)
    bool rawText;      // children written as they are
    size_t chain = 0;  // reopened copies nested down to the node (htmlDepthReopenedChain)
  };
  std::vector<Frame> stack;
  size_t open = 0;  // elements written open, enclosing what is written now
  stack.push_back({output.document, 0, {}, false});
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (elements > maxElements) frame.next = UINT_MAX;  // what is open closes, nothing more is written
    const GumboVector& children = frame.node->type == GUMBO_NODE_DOCUMENT ? frame.node->v.document.children
                                                                          : frame.node->v.element.children;
    if (frame.next >= children.length) {
      if (!frame.end.empty()) {
        out += frame.end;
        --open;
      }
      stack.pop_back();
      continue;
    }
    const auto* child = static_cast<const GumboNode*>(children.data[frame.next++]);
    const bool rawText = frame.rawText;
    switch (child->type) {
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_WHITESPACE:
      case GUMBO_NODE_CDATA:
        if (rawText) {
          out += child->v.text.text;
        } else {
          htmlDepthEscape(out, child->v.text.text, false);
        }
        break;
      case GUMBO_NODE_COMMENT:
        out += "<!--";
        out += child->v.text.text;
        out += "-->";
        break;
      case GUMBO_NODE_ELEMENT:
      case GUMBO_NODE_TEMPLATE: {
        const GumboElement& element = child->v.element;
        const std::string name = htmlDepthTagName(element);
        const size_t chain = htmlDepthReopenedChain(child, frame.chain);
        if (name.empty() || htmlDepthLeftOut(chain)) {
          stack.push_back({child, 0, {}, rawText, chain});
          break;
        }
        if (++elements > maxElements) break;
        htmlDepthStartTag(out, name, element);
        if (htmlDepthIsVoidElement(element, name)) break;
        const bool keepsText = htmlDepthHasRawText(child) ||
                               (element.tag_namespace == GUMBO_NAMESPACE_HTML &&
                                (element.tag == GUMBO_TAG_TEXTAREA || element.tag == GUMBO_TAG_TITLE));
        if (element.tag == GUMBO_TAG_PRE || element.tag == GUMBO_TAG_TEXTAREA || element.tag == GUMBO_TAG_LISTING) {
          // The reader drops a newline right after the start tag: one of the text's own is kept.
          const auto* first = element.children.length ? static_cast<const GumboNode*>(element.children.data[0]) : nullptr;
          if (first && (first->type == GUMBO_NODE_TEXT || first->type == GUMBO_NODE_WHITESPACE) && first->v.text.text[0] == '\n')
            out += '\n';
        }
        const std::string end = "</" + name + ">";
        if (open < maxDepth || keepsText) {
          ++open;
          stack.push_back({child, 0, end, htmlDepthHasRawText(child), chain});
        } else {
          out += end;
          if (child->type != GUMBO_NODE_TEMPLATE) stack.push_back({child, 0, {}, false, chain});
        }
        break;
      }
      case GUMBO_NODE_DOCUMENT:
        break;
    }
  }
  return out;
}

}  // namespace

HTMLBounded htmlWithinBounds(std::string_view html, const HTMLBounds& bounds) {
  // Each tag makes at most a few elements (the reader adds <tbody> and <tr> around a cell, and
  // copies of open formatting elements), each of kHTMLNodesOfElement nodes, the page starts with
  // three, and each word or space of its text takes a byte at least.
  const size_t tags = static_cast<size_t>(std::count(html.begin(), html.end(), '<'));
  const size_t maxDepth = bounds.maxDepth;
  HTMLBounded bounded;
  if (tags <= (maxDepth - std::min<size_t>(maxDepth, 3)) / 4 && tags * 4 * kHTMLNodesOfElement + html.size() < bounds.maxNodes)
    return bounded;

  HTMLNestingBound nesting(html, 2 * maxDepth, bounds.maxNodes);
  std::optional<std::string> light = nesting.run();
  bounded.cut = nesting.cut();
  std::string_view read = light ? std::string_view(*light) : html;
  GumboOptions options = kGumboDefaultOptions;
  options.max_errors = 0;  // the reader's error list keeps a copy of its stack with each error
  GumboOutput* output = gumbo_parse_with_options(&options, read.data(), read.size());
  // (<html>, <head> and <body> are not the page's own)
  const HTMLDepthTree tree = htmlDepthOfTree(output->root);
  // (the elements the reader adds count too: at most the budget's worth of elements)
  const size_t maxElements = bounds.maxNodes / kHTMLNodesOfElement + 3;
  if (tree.elements > maxElements) bounded.cut = true;
  bounded.reopenedLeftOut = tree.reopenedLeftOut;
  if (light || tree.deepest > maxDepth || tree.elements > maxElements || tree.reopenedLeftOut)
    bounded.html = htmlDepthWrite(*output, maxDepth, maxElements);
  gumbo_destroy_output(&options, output);
  return bounded;
}

}  // namespace ui
