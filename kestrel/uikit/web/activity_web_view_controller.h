#pragma once
// The page the app opens for any link: the web base with the page-to-app bridge, the share
// item and sheet, a loading animation and a retry after a lost connection.
//
// The bridge: a page navigates its main frame to "js-call://<command>[/<callback>]" and the
// app answers by calling the page's function <callback> with one JSON value. Commands:
// "login" (the player's enciphered account and login token as a JSON string, after a log-in
// when needed; {"code":"0"} when the player closes the log-in screen), "isLogin" (1 or 0)
// and "displayShare" (shows the share item; answered with no value). Only pages served over
// HTTPS from a host of the allow-list (WebBridgePolicy) are answered, and only callback
// names made of letters, digits, "_", "$" and "." are accepted; any other call is refused
// whole. The callback named last is kept for later answers (and shakes).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kestrel/uikit/web/base_web_view_controller.h"

namespace WebBridgePolicy {
// The setting: host names separated by commas. When it is not set, the hosts of the
// publisher's HTTPS services the app is configured with (pages, activity, cms, community,
// account).
inline constexpr const char* kAllowedHostsSetting = "web.bridge_hosts";
std::vector<std::string> allowedHosts();
// An https address whose host is on the allow-list.
bool isAllowedPage(const std::string& url);
// Letters, digits, "_", "$" and "." only, at least one character.
bool isPlainCallbackName(std::string_view name);
}  // namespace WebBridgePolicy

class ActivityWebViewController : public BaseShakeWebViewController, public BaseShakeWebViewDelegate {
 public:
  static constexpr const char* kScheme = "js-call://";
  static constexpr double kLoadingImageSize = 67;
  static constexpr double kLoadingTimeout = 4;

  using BaseShakeWebViewController::BaseShakeWebViewController;
  ~ActivityWebViewController() override;

  void viewDidLoad() override;

  // When set before the view loads, no loading animation is built.
  bool hideLoadingAnimation = false;
  const ui::ViewPtr& loadingView() const { return loadingView_; }
  // The page request the main frame was last asked to load (what the retry loads).
  const std::optional<net::Request>& currentRequest() const { return currentRequest_; }
  const std::string& callbackFunc() const { return callbackFunc_; }

  // ---- Web view delegate -----------------------------------------------------------------
  // Subclasses that keep the bridge call this first, then decide whether to load.
  bool shouldStartLoadWithRequest(ui::WebView& webView, const net::Request& request, ui::WebViewNavigationType type,
                                  bool mainFrame) override;
  void webViewDidFinishLoad(ui::WebView& webView) override;
  void webViewDidFailLoadWithError(ui::WebView& webView, const base::Error& error) override;

  // Calls the stored callback with `argument` (a JSON value, or empty for none), when the
  // page shown is still an allowed one.
  void doCallback(const std::string& argument);
  void openLoginViewcontroller();
  bool isLogin() const;
  // Queues the share item (right bar item) on the main queue.
  void showShareItem();
  void shareButtonclicked();
  // Tells the page the platform a share went to: shareSuccCallback("weixin") ….
  void shareSuccessCallback(const std::string& platform);

  bool respondsToShakeBegin() const override { return true; }
  void shakeBegin() override;

  void startLoadingAnimation();
  void stopLoadingAnimation();

 private:
  bool pageAllowed();
  void answerLogin();

  std::string callbackFunc_;
  ui::ViewPtr loadingView_;
  std::optional<net::Request> currentRequest_;
};
