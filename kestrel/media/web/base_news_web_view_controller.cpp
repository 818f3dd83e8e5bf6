/*
 * Covers a web page with a loading view until its first load ends. The view is made lazily over
 * the web view's bounds and added in viewDidLoad. Each web-view callback passes to the base class
 * first and touches the view only while firstLoad is set. A finished first load clears firstLoad;
 * a failed one leaves it set, so the load that the retry tap starts drives the view again.
 */
#include "kestrel/media/web/base_news_web_view_controller.h"

#include "kestrel/uikit/hud/loading_view.h"
#include "platform/ui/web/web_view.h"

BaseNewsWebViewController::BaseNewsWebViewController() { hasProgressHUD = false; }

BaseNewsWebViewController::BaseNewsWebViewController(const std::string& urlString)
    : BaseWebViewController(urlString) {
  hasProgressHUD = false;
}

void BaseNewsWebViewController::viewDidLoad() {
  BaseWebViewController::viewDidLoad();
  view()->addSubview(loadingView());
}

const std::shared_ptr<LoadingView>& BaseNewsWebViewController::loadingView() {
  if (!loadingView_) {
    std::weak_ptr<BaseNewsWebViewController> weak =
        std::dynamic_pointer_cast<BaseNewsWebViewController>(shared_from_this());
    // The retry block holds the page weakly, because the page owns the loading view that keeps the
    // block.
    loadingView_ = LoadingView::make(webView()->bounds(), logoText, [weak] {
      if (auto self = weak.lock()) self->restarRequest();
    });
  }
  return loadingView_;
}

void BaseNewsWebViewController::webViewDidStartLoad(ui::WebView& webView) {
  BaseWebViewController::webViewDidStartLoad(webView);
  if (firstLoad) loadingView()->startLoading();
}

void BaseNewsWebViewController::webViewDidFinishLoad(ui::WebView& webView) {
  BaseWebViewController::webViewDidFinishLoad(webView);
  if (!firstLoad) return;
  loadingView()->finishLoading();
  firstLoad = false;
}

void BaseNewsWebViewController::webViewDidFailLoadWithError(ui::WebView&, const base::Error&) {
  if (firstLoad) loadingView()->handleNetworkError();
}
