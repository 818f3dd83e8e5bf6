#pragma once
// The news article page: an in-app web page covered by a full-screen loading view until its
// first load has finished. A first load that fails turns the view into "点击屏幕，重新加载";
// a tap loads the page again. Later loads leave the view alone.
#include <memory>
#include <string>

#include "kestrel/uikit/web/base_web_view_controller.h"

class LoadingView;

class BaseNewsWebViewController : public BaseWebViewController {
 public:
  BaseNewsWebViewController();
  explicit BaseNewsWebViewController(const std::string& urlString);
  void viewDidLoad() override;

  // Made on first use over the web view.
  const std::shared_ptr<LoadingView>& loadingView();
  bool firstLoad = true;

  void webViewDidStartLoad(ui::WebView& webView) override;
  void webViewDidFinishLoad(ui::WebView& webView) override;
  void webViewDidFailLoadWithError(ui::WebView& webView, const base::Error& error) override;

 private:
  std::shared_ptr<LoadingView> loadingView_;
};
