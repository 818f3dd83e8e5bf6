#pragma once
// A web view without a script engine: it loads pages through the HTTP client, keeps their
// history, reports loads to its delegate, lays out and draws the page (HTML and CSS with its
// pictures, WebDocumentView) in its scroll view at the view's width, reads the page's
// title, meta tags and links from the HTML, records the scripts the app evaluates and
// answers the few queries the app makes (the title, a meta tag's content, the address).
// Pages run no script of their own: a tap on a drawn link navigates (link-clicked, through
// the delegate), and a test can make the page navigate as its script would.
//
// Delegate order of a main-frame load: shouldStartLoad (synchronously), then on later turns
// of the main run loop didStartLoad and didFinishLoad or didFailLoad. A load replaced by
// another, or stopped, fails with -999; without a connection a load fails with -1009; an
// address the view cannot load (no http, https or about: scheme) fails with -1002 without
// having started. HTTP error statuses still finish: the server's page is shown.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "platform/net/request.h"
#include "platform/ui/views/view.h"

namespace net {
class Transfer;
}

namespace ui {

class ScrollView;
class WebDocumentView;

enum class WebViewNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

class WebView;

class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;
  virtual bool shouldStartLoadWithRequest(WebView& /*webView*/, const net::Request& /*request*/,
                                          WebViewNavigationType /*type*/, bool /*mainFrame*/) {
    return true;
  }
  virtual void webViewDidStartLoad(WebView& /*webView*/) {}
  virtual void webViewDidFinishLoad(WebView& /*webView*/) {}
  virtual void webViewDidFailLoadWithError(WebView& /*webView*/, const base::Error& /*error*/) {}
};

class WebView : public View {
 public:
  explicit WebView(const Rect& frame = Rect());
  ~WebView() override;

  std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }

  void loadRequest(const net::Request& request);
  void loadHTMLString(const std::string& html, const std::string& baseURL = {});
  void reload();
  void stopLoading();
  bool goBack();
  bool goForward();
  bool canGoBack() const { return index_ > 0; }
  bool canGoForward() const { return index_ + 1 < static_cast<long>(history_.size()); }
  bool isLoading() const { return loading_.has_value(); }

  // The request of the page shown (the last one loaded in the main frame), or nothing.
  std::optional<net::Request> request() const;
  // The address of the page shown (after redirects).
  std::string currentURL() const;
  // The page's <title>, whitespace collapsed; empty without a page.
  const std::string& title() const { return title_; }
  const std::string& pageHTML() const { return html_; }
  // The href of every <a> of the page, as written.
  std::vector<std::string> links() const;

  // The scroll view that shows the page (content size: the page's laid out size).
  const std::shared_ptr<ScrollView>& scrollView();
  // The drawn page inside the scroll view.
  const std::shared_ptr<WebDocumentView>& documentView() const { return documentView_; }

  // Whether a page wider than the view is drawn scaled down to the view's width.
  bool scalesPageToFit() const { return scalesPageToFit_; }
  void setScalesPageToFit(bool scales);

  // Records the script and answers what the page would: "document.title", the content of an
  // element named by document.getElementsByName("...")[0].content, the page's address
  // (document.URL, location.href, window.location.href); the empty text for anything else.
  // A call of a page function with one value, "name(value)", does what a page's answer
  // callback does when the page has an element of id "name": the value (a JSON string's
  // text, a mark for no value) becomes that element's text.
  std::string stringByEvaluatingJavaScriptFromString(const std::string& script);
  const std::vector<std::string>& evaluatedScripts() const { return scripts_; }

  // ---- What a page does (tests) ---------------------------------------------------------
  // The user taps a link to `href` (resolved against the page's address), as a tap on the
  // drawn link does.
  void clickLink(const std::string& href);
  // The page's script navigates the main frame, or a subframe (an iframe's address: the
  // delegate is asked, nothing is loaded).
  void navigateByScript(const std::string& href, bool mainFrame = true);

  // The user agent sent with every load: the standard defaults' "UserAgent" when set.
  static std::string userAgent();

 private:
  struct Entry {
    net::Request request;
    std::string url;  // after redirects
  };
  void boundsSizeDidChange(const Size& oldSize) override;
  void layoutPage();
  // A tap on a drawn link (its address resolved): a link within the page scrolls to its
  // anchor, any other navigates.
  void linkTapped(const std::string& url);
  void navigate(net::Request request, WebViewNavigationType type, bool mainFrame, std::optional<long> historyIndex);
  void finish(const Entry& entry, std::string html, std::optional<long> historyIndex);
  void fail(const base::Error& error);
  void cancelLoad();
  // Cancels the load in flight, which then fails with -999.
  void abandonLoad();
  std::string resolve(const std::string& href) const;

  std::weak_ptr<WebViewDelegate> delegate_;
  std::shared_ptr<ScrollView> scrollView_;
  std::shared_ptr<WebDocumentView> documentView_;
  bool subviewsAttached_ = false;
  std::vector<Entry> history_;
  long index_ = -1;
  std::string html_;
  std::string title_;
  std::vector<std::string> scripts_;
  bool scalesPageToFit_ = false;
  // The load in flight: its number (stale answers are dropped) and transfer.
  std::optional<unsigned> loading_;
  unsigned generation_ = 0;
  std::shared_ptr<net::Transfer> transfer_;
  std::string loadingURL_;
};

}  // namespace ui
