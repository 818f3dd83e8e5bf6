/*
 * Three controllers, each built on the one before: a console that shows a read-only green-on-black
 * text view and closes on a left swipe; a web controller that lazily builds its web view and a
 * thin progress bar, loads the request given at construction and runs the back and close bar
 * items; and a shake controller that turns device shakes into delegate calls with a sound. Each
 * viewDidLoad calls up the chain first, so the console text view is added before the web view that
 * covers it. The text view, web view and progress bar are created on first access; the bar is
 * thrown away once it reaches 100% and is rebuilt on its next use.
 */
#include "kestrel/uikit/web/base_web_view_controller.h"

#include "kestrel/core/views/uiview_additions.h"
#include "platform/base/sandbox.h"
#include "platform/net/url.h"
#include "platform/ui/animation/view_animation.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/text/text_measure.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/screen.h"

// ---- BaseConsoleViewController ------------------------------------------------------------

void BaseConsoleViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::black());
  setupTextView();
  setupGesture();
  setupTextConten();
}

void BaseConsoleViewController::setupTextView() { view()->addSubview(textView()); }

void BaseConsoleViewController::setupGesture() {
  std::weak_ptr<BaseConsoleViewController> weak = sharedAs<BaseConsoleViewController>();
  auto swipe = ui::SwipeGestureRecognizer::make([weak](ui::GestureRecognizer&) {
    if (auto self = weak.lock()) self->dismissConsole();
  });
  swipe->setDirection(ui::SwipeGestureRecognizer::Left);
  view()->addGestureRecognizer(swipe);
}

void BaseConsoleViewController::setupTextConten() {
  textView()->setText(kConsoleHint);
  size_t length = ui::AttributedString(kConsoleHint).length();
  // Scrolls so that the last character of the hint is visible.
  textView()->scrollRangeToVisible({length - 1, 1});
}

const std::shared_ptr<ui::TextView>& BaseConsoleViewController::textView() {
  if (!textView_) {
    ui::Size screen = ui::Screen::main().bounds().size;
    // Built once, 20 points below the top, the screen's width and its height less 20.
    textView_ = ui::TextView::make(ui::Rect(0, 20, screen.width, screen.height - 20));
    textView_->setBackgroundColor(ui::Color::black());
    textView_->setTextColor(ui::Color::green());
    textView_->setEditable(false);
  }
  return textView_;
}

void BaseConsoleViewController::dismissConsole() { dismissViewController(true); }

// ---- BaseWebViewController -----------------------------------------------------------------

BaseWebViewController::BaseWebViewController() = default;

BaseWebViewController::BaseWebViewController(net::Request request) : request_(std::move(request)) {}

BaseWebViewController::BaseWebViewController(const std::string& urlString) {
  auto url = net::URL::parse(urlString);
  // Only http or https addresses make a request; otherwise request_ stays empty and loadRequest
  // loads nothing.
  if (!url || (url->scheme != "http" && url->scheme != "https")) return;
  net::Request request;
  request.url = url->string();
  request_ = std::move(request);
}

BaseWebViewController::~BaseWebViewController() {
  if (webView_) {
    // The delegate is cleared before loading stops, so no callback reaches a controller that is
    // being destroyed.
    webView_->setDelegate({});
    webView_->stopLoading();
  }
}

void BaseWebViewController::viewDidLoad() {
  BaseConsoleViewController::viewDidLoad();
  setEdgesForExtendedLayout(0);
  view()->setBackgroundColor(ui::Color::white());
  // The web view is created here through its lazy accessor; the back item is added only when
  // shouldCanGobackAtWebView is set.
  view()->addSubview(webView());
  loadRequest();
  if (shouldCanGobackAtWebView) setupNavigationBarItem();
  webView()->setBackgroundColor(ui::Color::white());
}

const std::shared_ptr<ui::WebView>& BaseWebViewController::webView() {
  if (!webView_) {
    webView_ = std::make_shared<ui::WebView>(view()->bounds());
    webView_->setScalesPageToFit(true);
    webView_->setOpaque(false);
    webView_->setAutoresizingMask(ui::Autoresizing::FlexibleSize);
    // The color stored by setWebViewBackgroundColor is applied when the view is built, and later
    // calls apply new colors directly.
    webView_->setDelegate(sharedAs<BaseWebViewController>());
    if (webViewBackgroundColor_) webView_->setBackgroundColor(*webViewBackgroundColor_);
  }
  return webView_;
}

void BaseWebViewController::setWebViewBackgroundColor(std::optional<ui::Color> color) {
  webViewBackgroundColor_ = color;
  if (webView_ && color) webView_->setBackgroundColor(*color);
}

const ui::ViewPtr& BaseWebViewController::progressView() {
  if (!progressView_) {
    // A bar 2 points tall and zero wide at the top, added to the view as soon as it is created.
    progressView_ = ui::View::make(ui::Rect(0, 0, 0, 2));
    progressView_->setBackgroundColor(progressTintColor);
    view()->addSubview(progressView_);
  }
  return progressView_;
}

void BaseWebViewController::loadRequest() {
  if (request_) webView()->loadRequest(*request_);
}

std::shared_ptr<ui::BarButtonItem> BaseWebViewController::initilzerBarButtonItemWithTitle(
    const std::string& title, const std::string& imageName, std::function<void()> action) {
  ui::Font font = ui::Font::system(16);
  double titleWidth = ui::textSize(title, font).width;
  ui::ImagePtr image = imageName.empty() ? nullptr : ui::Image::named(imageName);
  double imageWidth = image ? image->size().width : 0;
  // The width is title plus image plus a 3-point gap, e.g. 32 + 12 + 3 = 47, with a height of 60;
  // an empty action does nothing when tapped.
  auto button = ui::Button::make(ui::ButtonType::Custom, ui::Rect(0, 0, titleWidth + imageWidth + 3, 60));
  button->setTitleColor(ui::Color::white(0.52), ui::ControlState::Normal);
  button->setTitleColor(ui::Color::white(0.383), ui::ControlState::Highlighted);
  if (image) button->setImage(image, ui::ControlState::Normal);
  button->setTitle(title, ui::ControlState::Normal);
  button->titleLabel()->setFont(font);
  button->addTarget([action = std::move(action)](ui::Control&, const ui::Event*) { if (action) action(); },
                    ui::ControlEvent::TouchUpInside);
  UIButtonAdditions::setupNormalWithHorizontalSpacing(*button, 3);
  return ui::BarButtonItem::withCustomView(button);
}

void BaseWebViewController::setupNavigationBarItem() {
  if (auto navigation = navigationController()) {
    // Clears the delegate of the interactive pop gesture; the -8 fixed space pulls the back button
    // toward the edge.
    if (auto pop = navigation->interactivePopGestureRecognizer()) pop->setDelegate({});
  }
  std::weak_ptr<BaseWebViewController> weak = sharedAs<BaseWebViewController>();
  auto back = initilzerBarButtonItemWithTitle("返回", "icon_back", [weak] {
    if (auto self = weak.lock()) self->popOutViewControllerWithSelf();
  });
  navigationItem()->setLeftBarButtonItems({ui::BarButtonItem::fixedSpace(-8), back});
}

void BaseWebViewController::popOutViewControllerWithSelf() {
  // With web history and going back allowed, it steps back one page and shows back and close
  // items; close leaves the controller at once, even with history remaining.
  if (webView()->canGoBack() && shouldCanGobackAtWebView) {
    webView()->goBack();
    std::weak_ptr<BaseWebViewController> weak = sharedAs<BaseWebViewController>();
    auto back = initilzerBarButtonItemWithTitle("返回", "icon_back", [weak] {
      if (auto self = weak.lock()) self->popOutViewControllerWithSelf();
    });
    auto close = initilzerBarButtonItemWithTitle("关闭", "", [weak] {
      if (auto self = weak.lock()) self->popOutWithSelf();
    });
    navigationItem()->setLeftBarButtonItems({back, close});
    return;
  }
  webView()->stopLoading();
  popOutWithSelf();
}

void BaseWebViewController::popOutWithSelf() {
  auto navigation = navigationController();
  // Pops when the navigation stack holds more than one controller; otherwise it dismisses the
  // navigation controller, or itself, and does nothing when nothing presents it.
  if (navigation && navigation->viewControllers().size() > 1) {
    navigation->popViewController(true);
    return;
  }
  // The first page of a modal stack has nothing to pop back to: it closes the stack.
  std::shared_ptr<ui::ViewController> modal = navigation;
  if (!modal) modal = sharedAs<BaseWebViewController>();
  if (modal->presentingViewController()) modal->dismissViewController(true);
}

void BaseWebViewController::showProgressView(double duration) {
  auto bar = progressView();
  double width = view()->bounds().size.width;
  // Grows to 85% of the width over `duration`, then, if still loading, to 99% over twice that
  // after a delay of `duration`: with 3 s, 85% at 3 s and 99% at 9 s.
  ui::ViewAnimation::animate(duration, 0, ui::AnimationOption::CurveEaseInOut, [bar, width] {
    ui::Rect frame = bar->frame();
    frame.size.width = width * 0.85;
    bar->setFrame(frame);
  });
  if (!webView()->isLoading()) return;
  ui::ViewAnimation::animate(duration * 2, duration, ui::AnimationOption::CurveEaseOut, [bar, width] {
    ui::Rect frame = bar->frame();
    frame.size.width = width * 0.99;
    bar->setFrame(frame);
  });
}

void BaseWebViewController::setFinish(double percentage) {
  auto bar = progressView();
  // Percentage of the view width, e.g. 50 on a 320-point view gives 160; 0 sets the width at once
  // without animating.
  float target = static_cast<float>(view()->bounds().size.width * percentage / 100);
  if (target == 0) {
    ui::Rect frame = bar->frame();
    frame.size.width = 0;
    bar->setFrame(frame);
    return;
  }
  std::weak_ptr<BaseWebViewController> weak = sharedAs<BaseWebViewController>();
  ui::ViewAnimation::animate(
      0.1, 0, ui::AnimationOption::CurveLinear,
      [bar, target] {
        ui::Rect frame = bar->frame();
        frame.size.width = target;
        bar->setFrame(frame);
      },
      [weak, bar, percentage](bool) {
        // Only a full bar fades out over 0.5 s; it is then removed and forgotten, so the next
        // progressView() call builds a fresh one.
        if (percentage < 100) return;
        ui::ViewAnimation::animate(
            0.5, 0, 0, [bar] { bar->setAlpha(0); },
            [weak, bar](bool) {
              bar->removeFromSuperview();
              auto self = weak.lock();
              if (self && self->progressView_ == bar) self->progressView_.reset();
            });
      });
}

void BaseWebViewController::webViewDidStartLoad(ui::WebView&) {
  // Both load callbacks touch the bar only when hasProgressHUD is set.
  if (hasProgressHUD) showProgressView(3);
}

void BaseWebViewController::webViewDidFinishLoad(ui::WebView&) {
  if (hasProgressHUD) setFinish(100);
}

// ---- BaseShakeWebViewController ------------------------------------------------------------

void BaseShakeWebViewController::viewDidLoad() {
  BaseWebViewController::viewDidLoad();
  // Enables shake-to-edit for the whole application, which lets shake motion events arrive.
  ui::Application::shared()->setApplicationSupportsShakeToEdit(true);
}

void BaseShakeWebViewController::viewDidAppear(bool animated) {
  BaseWebViewController::viewDidAppear(animated);
  // First responder only while on screen, so shakes reach the page only while it is visible.
  becomeFirstResponder();
}

void BaseShakeWebViewController::viewWillDisappear(bool animated) {
  BaseWebViewController::viewWillDisappear(animated);
  resignFirstResponder();
}

void BaseShakeWebViewController::motionBegan(ui::EventSubtype motion, const ui::Event&) {
  // Acts only on shakes while enabled, and only when the delegate answers to shakeBegin; the sound
  // is started before the delegate is told.
  if (motion != ui::EventSubtype::MotionShake || !shakeEnable_) return;
  auto listener = delegate();
  if (!listener || !listener->respondsToShakeBegin()) return;
  playSound();
  listener->shakeBegin();
}

void BaseShakeWebViewController::motionEnded(ui::EventSubtype motion, const ui::Event&) {
  if (motion != ui::EventSubtype::MotionShake || !shakeEnable_) return;
  if (auto listener = delegate(); listener && listener->respondsToShakeEnd()) listener->shakeEnd();
}

void BaseShakeWebViewController::playSound() {
  auto path = base::Sandbox::pathForResource("shake", "wav");
  if (!path) return;
  // Shakes are turned off before playing and turned back on only when playback finishes, so a
  // shake during the sound is ignored; without the resource, shakes stay on and no sound plays.
  disableShake();
  auto made = media::AudioPlayer::createWithContentsOfURL(*path);
  if (!made) return;  // shakes stay off for this page, as the sound never ends
  // The player is kept in a member so it stays alive while it plays.
  player_ = *made.value;
  player_->setVolume(0.8f);
  player_->setDelegate(sharedAs<BaseShakeWebViewController>());
  player_->prepareToPlay();
  player_->play();
}

// Re-enables shakes whether or not playback succeeded.
void BaseShakeWebViewController::audioPlayerDidFinishPlaying(media::AudioPlayer&, bool) { enableShake(); }
