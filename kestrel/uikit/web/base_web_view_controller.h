#pragma once
// The chain behind the app's web pages, one concern per level:
//   BaseConsoleViewController      a full-screen debug console and a swipe left that dismisses
//   BaseWebViewController          the web view, its request, the thin progress bar, the back
//                                  and close items and the logo text
//   BaseShakeWebViewController     shakes reported to a delegate, with the shake sound
// ActivityWebViewController (activity_web_view_controller.h) adds the page-to-app bridge.
// Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/media/audio/audio_player.h"
#include "platform/net/request.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/controls/text_view.h"
#include "platform/ui/web/web_view.h"

class BaseConsoleViewController : public ui::ViewController {
 public:
  // The only text the console shows.
  static constexpr const char* kConsoleHint = "向左滑动，关闭调试页面";

  void viewDidLoad() override;
  ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }

  // Made on first use: below the status bar, black, green text, read-only.
  const std::shared_ptr<ui::TextView>& textView();
  void dismissConsole();
  // The set-up steps of the view, in this order: the console's text view, the left swipe that
  // dismisses the page, the console's text scrolled to its last character.
  void setupTextView();
  void setupGesture();
  void setupTextConten();

 private:
  std::shared_ptr<ui::TextView> textView_;
};

class BaseWebViewController : public BaseConsoleViewController, public ui::WebViewDelegate {
 public:
  BaseWebViewController();
  explicit BaseWebViewController(net::Request request);
  // "http://…" text; nothing is loaded for text that is no address.
  explicit BaseWebViewController(const std::string& urlString);
  ~BaseWebViewController() override;

  void viewDidLoad() override;

  const std::optional<net::Request>& request() const { return request_; }
  void setRequest(std::optional<net::Request> request) { request_ = std::move(request); }
  // Made on first use: the view's bounds, pages scaled to fit, this controller as delegate.
  const std::shared_ptr<ui::WebView>& webView();
  const std::optional<ui::Color>& webViewBackgroundColor() const { return webViewBackgroundColor_; }
  void setWebViewBackgroundColor(std::optional<ui::Color> color);
  // Made on first use: a bar 2 points high and 0 wide at the top of the view.
  const ui::ViewPtr& progressView();
  bool hasProgressView() const { return progressView_ != nullptr; }

  std::string logoText = "云栖坊";
  bool hasProgressHUD = false;
  bool shouldCanGobackAtWebView = true;
  ui::Color progressTintColor = ui::Color(0.181, 0.718, 0.691, 1);

  void loadRequest();
  void restarRequest() { loadRequest(); }

  // A bar item around a plain button: the title (system font 16, grey) after the named image.
  std::shared_ptr<ui::BarButtonItem> initilzerBarButtonItemWithTitle(const std::string& title,
                                                                     const std::string& imageName,
                                                                     std::function<void()> action);
  void setupNavigationBarItem();
  // Back: walks the web history first (then shows the close item), else leaves the page.
  void popOutViewControllerWithSelf();
  void popOutWithSelf();

  // The progress bar runs to 85 % over `duration`, then towards 99 % while loading.
  void showProgressView(double duration);
  // The bar at `percentage`; at 100 it fades out and is dropped.
  void setFinish(double percentage);

  // ---- Web view delegate -----------------------------------------------------------------
  void webViewDidStartLoad(ui::WebView& webView) override;
  void webViewDidFinishLoad(ui::WebView& webView) override;

 private:
  std::optional<net::Request> request_;
  std::shared_ptr<ui::WebView> webView_;
  std::optional<ui::Color> webViewBackgroundColor_;
  ui::ViewPtr progressView_;
};

class BaseShakeWebViewDelegate {
 public:
  virtual ~BaseShakeWebViewDelegate() = default;
  // Whether the delegate takes the beginning (and then gets the sound) or the end of shakes.
  virtual bool respondsToShakeBegin() const { return false; }
  virtual bool respondsToShakeEnd() const { return false; }
  virtual void shakeBegin() {}
  virtual void shakeEnd() {}
};

class BaseShakeWebViewController : public BaseWebViewController, public media::AudioPlayerDelegate {
 public:
  using BaseWebViewController::BaseWebViewController;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  bool canBecomeFirstResponder() const override { return true; }
  void motionBegan(ui::EventSubtype motion, const ui::Event& event) override;
  void motionEnded(ui::EventSubtype motion, const ui::Event& event) override;
  void motionCancelled(ui::EventSubtype, const ui::Event&) override {}

  std::shared_ptr<BaseShakeWebViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<BaseShakeWebViewDelegate> delegate) { delegate_ = std::move(delegate); }
  bool shakeEnable() const { return shakeEnable_; }
  void enableShake() { shakeEnable_ = true; }
  void disableShake() { shakeEnable_ = false; }
  const std::shared_ptr<media::AudioPlayer>& player() const { return player_; }

  // Plays "shake.wav" of the app's resources; shakes are off until it ends.
  void playSound();
  void audioPlayerDidFinishPlaying(media::AudioPlayer& player, bool successfully) override;

 private:
  std::weak_ptr<BaseShakeWebViewDelegate> delegate_;
  std::shared_ptr<media::AudioPlayer> player_;
  bool shakeEnable_ = false;
};
