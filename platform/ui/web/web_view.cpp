/*
 * Loads pages into a WebView, keeps its back and forward history, and answers a few script
 * expressions by reading the page's HTML text. A load runs from navigate or loadHTMLString: the
 * delegate may veto it, a transfer fetches the body, and the result is handed to the main run
 * loop, where finish records the history entry, hands the page to the document view and lays it
 * out inside the scroll view. The optional loading_ generation, bumped through generation_, makes
 * every queued callback of a replaced or stopped load return without effect. Subviews are attached
 * on the first scrollView() call, which finish also makes.
 */
#include "platform/ui/web/web_view.h"

#include <algorithm>
#include <cctype>

#include "platform/base/codec.h"
#include "platform/base/run_loop.h"
#include "platform/base/json.h"
#include "platform/base/text.h"
#include "platform/base/user_defaults.h"
#include "platform/net/errors.h"
#include "platform/net/transport.h"
#include "platform/net/url.h"
#include "platform/ui/scroll/scroll_view.h"
#include "platform/ui/web/web_document_view.h"

namespace ui {
namespace {

// The few character references pages use in titles and attributes.
std::string decodeEntities(const std::string& text) {
  // Only these seven references are replaced; any other '&' sequence is copied unchanged, and
  // output is never scanned again, so "&amp;lt;" becomes "&lt;".
  static const std::pair<const char*, const char*> entities[] = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&apos;", "'"}, {"&nbsp;", " "}};
  std::string out;
  for (size_t i = 0; i < text.size();) {
    bool replaced = false;
    if (text[i] == '&') {
      for (auto [from, to] : entities) {
        size_t n = std::char_traits<char>::length(from);
        if (text.compare(i, n, from) == 0) {
          out += to;
          i += n;
          replaced = true;
          break;
        }
      }
    }
    // A character that starts no known reference is copied and the scan moves one character on.
    if (!replaced) out += text[i++];
  }
  return out;
}

std::string collapseSpace(const std::string& text) {
  std::string out;
  bool space = false;
  for (unsigned char c : text) {
    if (std::isspace(c)) {
      // A space is only remembered once some text is out and is only written before the next
      // non-space, so "  a \n b  " becomes "a b".
      space = !out.empty();
    } else {
      if (space) out += ' ';
      space = false;
      out += static_cast<char>(c);
    }
  }
  return out;
}

// One start tag as found by startTags; end is where scanning resumes and where the element's text
// begins.
struct Tag {
  std::string name;                                          // lower case
  std::vector<std::pair<std::string, std::string>> attributes;  // names lower case
  size_t end = 0;                                            // just after '>'
};

// The start tags of a page, in order (comments skipped).
std::vector<Tag> startTags(const std::string& html) {
  std::vector<Tag> tags;
  size_t i = 0;
  while ((i = html.find('<', i)) != std::string::npos) {
    // An unterminated comment ends the scan, so no tag after it is returned.
    if (html.compare(i, 4, "<!--") == 0) {
      size_t close = html.find("-->", i + 4);
      if (close == std::string::npos) break;
      i = close + 3;
      continue;
    }
    size_t j = i + 1;
    // A '<' not followed by a letter ("</p>", "<!DOCTYPE", "< 3") is skipped as text.
    if (j >= html.size() || !std::isalpha(static_cast<unsigned char>(html[j]))) {
      ++i;
      continue;
    }
    Tag tag;
    while (j < html.size() && (std::isalnum(static_cast<unsigned char>(html[j])) || html[j] == '-')) tag.name += html[j++];
    tag.name = base::text::asciiLower(tag.name);
    for (;;) {
      while (j < html.size() && (std::isspace(static_cast<unsigned char>(html[j])) || html[j] == '/')) ++j;
      if (j >= html.size() || html[j] == '>') break;
      std::string name;
      while (j < html.size() && !std::isspace(static_cast<unsigned char>(html[j])) && html[j] != '=' && html[j] != '>' &&
             html[j] != '/')
        name += html[j++];
      std::string value;
      while (j < html.size() && std::isspace(static_cast<unsigned char>(html[j]))) ++j;
      if (j < html.size() && html[j] == '=') {
        ++j;
        while (j < html.size() && std::isspace(static_cast<unsigned char>(html[j]))) ++j;
        // A quoted value runs to the matching quote; without one it takes the rest of the
        // document.
        if (j < html.size() && (html[j] == '"' || html[j] == '\'')) {
          char quote = html[j++];
          size_t close = html.find(quote, j);
          if (close == std::string::npos) close = html.size();
          value = html.substr(j, close - j);
          j = std::min(html.size(), close + 1);
        } else {
          while (j < html.size() && !std::isspace(static_cast<unsigned char>(html[j])) && html[j] != '>') value += html[j++];
        }
      }
      // An attribute without '=' is kept with an empty value; repeated names are all kept in
      // order.
      if (!name.empty()) tag.attributes.emplace_back(base::text::asciiLower(name), decodeEntities(value));
    }
    // Clamped so a tag cut off at the end of the document still gives a valid position.
    tag.end = std::min(html.size(), j + 1);
    i = tag.end;
    tags.push_back(std::move(tag));
  }
  return tags;
}

// Returns the first attribute of that name, matching the order startTags kept.
std::optional<std::string> attribute(const Tag& tag, const std::string& name) {
  for (const auto& [key, value] : tag.attributes)
    if (key == name) return value;
  return std::nullopt;
}

// Only the first <title> counts; the closing tag is looked for in a lower-cased copy so "</TITLE>"
// matches, and without one the title runs to the end of the page.
std::string titleOf(const std::string& html) {
  for (const auto& tag : startTags(html)) {
    if (tag.name != "title") continue;
    std::string rest = base::text::asciiLower(html.substr(tag.end));
    size_t close = rest.find("</title");
    return collapseSpace(decodeEntities(html.substr(tag.end, close == std::string::npos ? std::string::npos : close)));
  }
  return {};
}

// The text between the quotes of getElementsByName("...")[0].content, or nothing.
std::optional<std::string> elementsByNameQuery(const std::string& script) {
  // For example `document.getElementsByName('viewport')[0].content;` gives "viewport"; the
  // trailing ';' is dropped before the suffix is compared.
  const std::string head = "document.getElementsByName(";
  std::string s = collapseSpace(script);
  if (!s.empty() && s.back() == ';') s.pop_back();
  if (s.rfind(head, 0) != 0) return std::nullopt;
  size_t at = head.size();
  if (at >= s.size() || (s[at] != '"' && s[at] != '\'')) return std::nullopt;
  char quote = s[at];
  size_t close = s.find(quote, at + 1);
  if (close == std::string::npos) return std::nullopt;
  if (s.substr(close + 1) != ")[0].content") return std::nullopt;
  return s.substr(at + 1, close - at - 1);
}

// A call of a page function with at most one value, "name(value)": its name and value.
std::optional<std::pair<std::string, std::string>> functionCall(const std::string& s) {
  // For example `showResult("ok")` gives ("showResult", "\"ok\""); "a.b(x)" is refused because '.'
  // is not allowed in the name.
  size_t open = s.find('(');
  if (open == 0 || open == std::string::npos || s.back() != ')') return std::nullopt;
  std::string name = s.substr(0, open);
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '$') return std::nullopt;
  }
  // The name is non-empty here because an opening parenthesis at position 0 was refused above.
  if (std::isdigit(static_cast<unsigned char>(name[0]))) return std::nullopt;
  return std::make_pair(name, s.substr(open + 1, s.size() - open - 2));
}

// Only '&', '<' and '>' are escaped, which is enough for text placed between tags.
std::string escapeText(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

// Puts `text` as the content of the element with id `id` (up to its first inner tag); false
// when the page has no such element.
bool setElementText(std::string& html, const std::string& id, const std::string& text) {
  // The first tag whose id matches wins; a tag without an id gives nullopt, which never equals the
  // id.
  for (const auto& tag : startTags(html)) {
    if (attribute(tag, "id") != id) continue;
    size_t close = html.find('<', tag.end);
    if (close == std::string::npos) return false;
    // For example `<p id="r">old</p>` with "new" becomes `<p id="r">new</p>`; text after an inner
    // tag stays.
    html.replace(tag.end, close - tag.end, escapeText(text));
    return true;
  }
  return false;
}

base::Error webError(long code, const std::string& url) { return net::makeError(code, url); }

// The address without its fragment.
std::string withoutFragment(const std::string& url) { return url.substr(0, url.find('#')); }

}  // namespace

// The scroll and document views are made here but attached later in scrollView(), because
// shared_from_this cannot be used while the object is being constructed.
WebView::WebView(const Rect& frame)
    : View(frame), scrollView_(ScrollView::make(bounds())), documentView_(std::make_shared<WebDocumentView>()) {
  setBackgroundColor(Color::white());
}

const std::shared_ptr<ScrollView>& WebView::scrollView() {
  // Attachment and the handlers are set up once only.
  if (!subviewsAttached_) {
    subviewsAttached_ = true;
    scrollView_->setFrame(bounds());
    addSubview(scrollView_);
    scrollView_->addSubview(documentView_);
    // The handlers live in the document view, which this view owns, so they hold a weak reference
    // to avoid an ownership cycle.
    auto weak = std::weak_ptr<WebView>(std::static_pointer_cast<WebView>(shared_from_this()));
    documentView_->setLinkHandler([weak](const std::string& url) {
      if (auto self = weak.lock()) self->linkTapped(url);
    });
    documentView_->setSizeHandler([weak] {
      if (auto self = weak.lock()) self->scrollView_->setContentSize(self->documentView_->frame().size);
    });
  }
  return scrollView_;
}

void WebView::setScalesPageToFit(bool scales) {
  // Setting the same value again does no layout.
  if (scalesPageToFit_ == scales) return;
  scalesPageToFit_ = scales;
  layoutPage();
}

void WebView::boundsSizeDidChange(const Size& oldSize) {
  View::boundsSizeDidChange(oldSize);
  // Before the subviews are attached there is nothing to lay out.
  if (!subviewsAttached_) return;
  scrollView_->setFrame(bounds());
  layoutPage();
}

void WebView::layoutPage() {
  if (!subviewsAttached_) return;
  // The page is laid out at the view's own width, then the scroll view takes the document view's
  // resulting frame as its content size.
  documentView_->layoutAtWidth(bounds().width(), bounds().height(), scalesPageToFit_);
  scrollView_->setContentSize(documentView_->frame().size);
}

void WebView::linkTapped(const std::string& url) {
  std::string here = currentURL();
  auto hash = url.find('#');
  if (hash != std::string::npos && !here.empty() && !loading_ && withoutFragment(url) == withoutFragment(here)) {
    // A link within the page: asked about like any link, then the page scrolls to it.
    net::Request request;
    request.url = url;
    auto delegate = this->delegate();
    if (delegate && !delegate->shouldStartLoadWithRequest(*this, request, WebViewNavigationType::LinkClicked, true)) return;
    // A fragment that does not percent-decode is used as written.
    std::string name = base::codec::percentDecode(url.substr(hash + 1)).value_or(url.substr(hash + 1));
    // An empty fragment scrolls to the top; an unknown name keeps the current vertical offset.
    double y = name.empty() ? 0 : documentView_->anchorOffset(name).value_or(scrollView_->contentOffset().y);
    // The offset is clamped so an anchor near the end does not scroll past the content.
    scrollView_->setContentOffset(scrollView_->clampedOffset(Point(scrollView_->contentOffset().x, y)));
    return;
  }
  clickLink(url);
}

WebView::~WebView() {
  // Weak references in queued callbacks expire with this view, so only the transfer needs
  // stopping.
  if (transfer_) transfer_->cancel();
}

std::string WebView::userAgent() {
  // A non-empty "UserAgent" user default replaces the built-in agent string.
  if (auto agent = base::UserDefaults::standard()->stringForKey("UserAgent"); agent && !agent->empty()) return *agent;
  return "Mozilla/5.0 (Linux) KestrelWebView/1.0";
}

std::optional<net::Request> WebView::request() const {
  // index_ is -1 until the first page finishes.
  if (index_ < 0) return std::nullopt;
  return history_[static_cast<size_t>(index_)].request;
}

std::string WebView::currentURL() const { return index_ < 0 ? std::string() : history_[static_cast<size_t>(index_)].url; }

// Hrefs are returned as written, not resolved.
std::vector<std::string> WebView::links() const {
  std::vector<std::string> out;
  for (const auto& tag : startTags(html_))
    if (tag.name == "a")
      if (auto href = attribute(tag, "href")) out.push_back(*href);
  return out;
}

std::string WebView::resolve(const std::string& href) const {
  // An href with a scheme is absolute and kept as is.
  if (!net::schemeOf(href).empty()) return href;
  // During a load, relative addresses resolve against the address being loaded.
  std::string base = loading_ ? loadingURL_ : currentURL();
  if (base.empty()) return href;
  return net::resolveURL(base, href).value_or(href);
}

void WebView::loadRequest(const net::Request& request) { navigate(request, WebViewNavigationType::Other, true, std::nullopt); }

// The delegate is asked first; a veto leaves any running load untouched.
void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
  net::Request request;
  request.url = baseURL.empty() ? "about:blank" : baseURL;
  auto delegate = this->delegate();
  if (delegate && !delegate->shouldStartLoadWithRequest(*this, request, WebViewNavigationType::Other, true)) return;
  abandonLoad();
  // The new generation both marks this load as current and invalidates callbacks of the load
  // abandoned just before.
  unsigned generation = ++generation_;
  loading_ = generation;
  loadingURL_ = request.url;
  auto weak = std::weak_ptr<WebView>(std::static_pointer_cast<WebView>(shared_from_this()));
  // Two separate run-loop turns: the delegate hears didStartLoad before the page is finished, and
  // either turn stops if another load began meanwhile.
  base::RunLoop::main().async([weak, generation, request, html] {
    auto self = weak.lock();
    if (!self || self->loading_ != generation) return;
    if (auto d = self->delegate()) d->webViewDidStartLoad(*self);
    base::RunLoop::main().async([weak, generation, request, html] {
      auto self = weak.lock();
      if (!self || self->loading_ != generation) return;
      // No history index, so the page becomes a new entry after the current one.
      self->finish({request, request.url}, html, std::nullopt);
    });
  });
}

void WebView::reload() {
  if (index_ < 0) return;
  // Reloading passes the current index, so the entry is replaced rather than appended.
  navigate(history_[static_cast<size_t>(index_)].request, WebViewNavigationType::Reload, true, index_);
}

bool WebView::goBack() {
  if (!canGoBack()) return false;
  // index_ only moves when the load finishes; a failed or vetoed load leaves it where it was.
  navigate(history_[static_cast<size_t>(index_ - 1)].request, WebViewNavigationType::BackForward, true, index_ - 1);
  return true;
}

bool WebView::goForward() {
  if (!canGoForward()) return false;
  navigate(history_[static_cast<size_t>(index_ + 1)].request, WebViewNavigationType::BackForward, true, index_ + 1);
  return true;
}

void WebView::stopLoading() { abandonLoad(); }

void WebView::abandonLoad() {
  // With no load in flight nothing is reported.
  if (!loading_) return;
  std::string url = loadingURL_;
  cancelLoad();
  // The delegate hears a cancelled error for the address that was loading.
  fail(webError(net::kErrorCancelled, url));
}

void WebView::cancelLoad() {
  // Bumping the generation makes all queued callbacks of the old load return early.
  loading_.reset();
  ++generation_;
  if (transfer_) {
    transfer_->cancel();
    transfer_.reset();
  }
}

void WebView::clickLink(const std::string& href) {
  net::Request request;
  request.url = resolve(href);
  navigate(request, WebViewNavigationType::LinkClicked, true, std::nullopt);
}

// With mainFrame false the delegate is still asked, but navigate loads nothing.
void WebView::navigateByScript(const std::string& href, bool mainFrame) {
  net::Request request;
  request.url = resolve(href);
  navigate(request, WebViewNavigationType::Other, mainFrame, std::nullopt);
}

void WebView::navigate(net::Request request, WebViewNavigationType type, bool mainFrame, std::optional<long> historyIndex) {
  auto delegate = this->delegate();
  if (delegate && !delegate->shouldStartLoadWithRequest(*this, request, type, mainFrame)) return;
  if (!mainFrame) return;  // frames are not loaded
  std::string scheme = net::schemeOf(request.url);
  // "about:" addresses show an empty page through loadHTMLString, which asks the delegate once
  // more.
  if (scheme == "about") {
    loadHTMLString("", request.url);
    return;
  }
  auto weak = std::weak_ptr<WebView>(std::static_pointer_cast<WebView>(shared_from_this()));
  // A running load is not abandoned here; only the new request fails, reported on a later turn.
  if (scheme != "http" && scheme != "https") {
    // Nothing can show this address: the page stays, the load fails without starting.
    base::Error error = webError(net::kErrorUnsupportedURL, request.url);
    base::RunLoop::main().async([weak, error] {
      if (auto self = weak.lock())
        if (auto d = self->delegate()) d->webViewDidFailLoadWithError(*self, error);
    });
    return;
  }
  // A load in flight gives way to the new one.
  abandonLoad();
  unsigned generation = ++generation_;
  loading_ = generation;
  loadingURL_ = request.url;
  // A caller's own User-Agent header is kept.
  if (!request.headers.has("User-Agent")) request.headers.set("User-Agent", userAgent());
  base::RunLoop::main().async([weak, generation] {
    auto self = weak.lock();
    if (!self || self->loading_ != generation) return;
    if (auto d = self->delegate()) d->webViewDidStartLoad(*self);
  });
  net::TransferHandlers handlers;
  handlers.complete = [weak, generation, request, historyIndex](const net::Response& response, std::string body,
                                                                std::optional<base::Error> error) {
    // Completion is handed to the main run loop so history and views are changed on it.
    base::RunLoop::main().async([weak, generation, request, historyIndex, response, body = std::move(body), error]() mutable {
      auto self = weak.lock();
      if (!self || self->loading_ != generation) return;  // replaced or stopped meanwhile
      self->transfer_.reset();
      if (error) {
        self->loading_.reset();
        self->fail(*error);
        return;
      }
      // The response's address is recorded when it has one, otherwise the requested address.
      self->finish({request, response.url.empty() ? request.url : response.url}, std::move(body), historyIndex);
    });
  };
  transfer_ = net::startTransfer(request, std::move(handlers));
}

void WebView::finish(const Entry& entry, std::string html, std::optional<long> historyIndex) {
  loading_.reset();
  // A valid history index replaces that entry; otherwise forward entries are dropped and the page
  // appended, so [A,B,C] at index 0 plus D becomes [A,D] at index 1.
  if (historyIndex && *historyIndex >= 0 && *historyIndex < static_cast<long>(history_.size())) {
    index_ = *historyIndex;
    history_[static_cast<size_t>(index_)] = entry;
  } else {
    // With index_ at -1 this empties the history before the first entry is pushed.
    history_.resize(static_cast<size_t>(index_ + 1));
    history_.push_back(entry);
    index_ = static_cast<long>(history_.size()) - 1;
  }
  html_ = std::move(html);
  title_ = titleOf(html_);
  // Attaches the subviews if no page has been shown yet.
  scrollView();
  documentView_->showPage(html_, entry.url);
  layoutPage();
  // Each finished page starts scrolled to its top.
  scrollView_->setContentOffset(scrollView_->minimumContentOffset());
  setNeedsDisplay();
  if (auto d = delegate()) d->webViewDidFinishLoad(*this);
}

void WebView::fail(const base::Error& error) {
  // The error is always reported on a later run-loop turn, never from inside the caller.
  auto weak = std::weak_ptr<WebView>(std::static_pointer_cast<WebView>(shared_from_this()));
  base::RunLoop::main().async([weak, error] {
    if (auto self = weak.lock())
      if (auto d = self->delegate()) d->webViewDidFailLoadWithError(*self, error);
  });
}

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
  // Every script is recorded, whether or not it is understood.
  scripts_.push_back(script);
  std::string s = collapseSpace(script);
  if (!s.empty() && s.back() == ';') s.pop_back();
  // Only a handful of exact expressions are answered; surrounding whitespace and a trailing ';'
  // are ignored.
  if (s == "document.title") return title_;
  if (s == "document.URL" || s == "location.href" || s == "window.location.href" || s == "document.location.href")
    return currentURL();
  // The first tag whose name attribute matches answers with its content attribute, or "" when it
  // has none.
  if (auto name = elementsByNameQuery(script)) {
    for (const auto& tag : startTags(html_)) {
      if (attribute(tag, "name") == *name) return attribute(tag, "content").value_or("");
    }
  }
  // A call like `done("ok")` writes its argument into the element whose id is the function's name.
  if (auto call = functionCall(s); call && !html_.empty()) {
    // What a page's own callback of this kind does: it writes the answer into its element.
    std::string shown = call->second.empty() ? "\u2713" : call->second;
    // A JSON string argument is shown unquoted; anything else, such as `done(42)`, is shown as
    // written.
    if (auto value = base::JSON::parse(call->second); value && value->is_string()) shown = value->get<std::string>();
    // The page is shown and laid out again only when such an element exists.
    if (setElementText(html_, call->first, shown)) {
      documentView_->showPage(html_, currentURL());
      layoutPage();
      setNeedsDisplay();
    }
  }
  // Anything else yields an empty string.
  return {};
}

}  // namespace ui
