/*
 * Builds a white curtain that starts fully transparent, holding a centred logo label, a small ring
 * spinner to its left and a tips line under it. startLoading and stopLoading each return early
 * when the view is already in that state, so repeated calls do nothing. showError raises the
 * restart flag and shows the tap text. A touch that ends inside the view calls handleTap, which
 * acts only while that flag is set and a restart block exists: it runs the block, then
 * startLoading clears the flag.
 */
#include "kestrel/uikit/hud/loading_view.h"

#include "kestrel/core/skin/theme_colors.h"
#include "kestrel/core/skin/configuration.h"

LoadingView::LoadingView(const ui::Rect& frame, const std::string& logoText, std::function<void()> restart)
    : ui::View(frame), restart_(std::move(restart)) {
  build(logoText);
}

LoadingView::LoadingView(const ui::Rect& frame) : LoadingView(frame, kDefaultLogoText, nullptr) {}

std::shared_ptr<LoadingView> LoadingView::make(const ui::Rect& frame, const std::string& logoText,
                                               std::function<void()> restart) {
  return std::make_shared<LoadingView>(frame, logoText, std::move(restart));
}

void LoadingView::touchesEnded(const ui::TouchSet& touches, const ui::Event& event) {
  if (touches.empty()) return ui::View::touchesEnded(touches, event);
  // Only the first touch is tested, in this view's own coordinates; a touch lifted outside the
  // view is ignored.
  if (pointInside(touches.front()->locationInView(sharedAs<ui::View>()), &event)) handleTap();
}

void LoadingView::build(const std::string& logoText) {
  setBackgroundColor(ui::Color::white());
  // Invisible until startLoading, showError or showLoadingView raises the alpha.
  setAlpha(0);
  auto size = bounds().size;
  logo_ = std::make_shared<ui::Label>(ui::Rect(0, 0, 90, 40));
  // The logo sits 40 points above the middle: in a 320×480 view its centre is (160, 200), so its
  // frame starts at (115, 180).
  logo_->setCenter(ui::Point(size.width / 2, size.height / 2 - 40));
  logo_->setTextColor(UIColorTVQUtilities::colorFromHexRGB("1b1b1b"));
  logo_->setFont(ui::Font::system(28));
  logo_->setTextAlignment(ui::TextAlignment::Center);
  logo_->setBackgroundColor(ui::Color::clear());
  logo_->setText(logoText);
  spinner_ = ui::RingView::make(ui::Rect(0, 0, 15, 15));
  // With the logo at x 115, the spinner is centred at x 100.
  spinner_->setCenter(ui::Point(logo_->frame().origin.x - 15, logo_->center().y));
  spinner_->setLineWidth(1.5);
  spinner_->setTintColor(Configuration::mainTintColor());
  auto logoFrame = logo_->frame();
  // The tips line starts at the logo's bottom (180 + 40 = 220) and spans the full width.
  tips_ = std::make_shared<ui::Label>(ui::Rect(0, logoFrame.origin.y + logoFrame.size.height, size.width, 20));
  tips_->setTextAlignment(ui::TextAlignment::Center);
  tips_->setFont(ui::Font::system(14));
  tips_->setTextColor(ui::Color::white(0.6));
  addSubview(logo_);
  addSubview(spinner_);
  addSubview(tips_);
}

void LoadingView::startLoading() {
  if (isAnimated_) return;
  // Starting clears the error state, so taps during a load restart nothing.
  shouldRestarLoading_ = false;
  isAnimated_ = true;
  tips_->setAlpha(0);
  setAlpha(1);
  spinner_->startAnimating();
}

void LoadingView::stopLoading() {
  if (!isAnimated_) return;
  shouldRestarLoading_ = false;
  isAnimated_ = false;
  tips_->setAlpha(0);
  spinner_->stopAnimating();
}

void LoadingView::finishLoading() {
  stopLoading();
  // The fade holds the view weakly; a view released before the block runs is skipped.
  std::weak_ptr<ui::View> weak = std::static_pointer_cast<ui::View>(shared_from_this());
  ui::View::animate(0.25, [weak] {
    if (auto self = weak.lock()) self->setAlpha(0);
  });
}

void LoadingView::handleNetworkError() {
  stopLoading();
  showError();
}

void LoadingView::showError() {
  shouldRestarLoading_ = true;
  setAlpha(1);
  tips_->setAlpha(1);
  tips_->setText("点击屏幕，重新加载");
}

void LoadingView::showLoadingView() { setAlpha(1); }

void LoadingView::hidenLoadingView() { setAlpha(0); }

void LoadingView::handleTap() {
  // The plain constructor passes no restart block, so taps on such a view never restart.
  if (!shouldRestarLoading_ || !restart_) return;
  restart_();
  // If the restart block already started loading, this call returns early.
  startLoading();
}
