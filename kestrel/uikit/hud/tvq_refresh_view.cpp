/*
 * Shows a white network-failure view with a "404" picture, a message line and a retry button,
 * centred vertically. A tap on the button or anywhere on the view calls retry. retry switches to
 * the retrying look (label hidden, loading title, frame animation) and runs refreshBlock_.
 * setHidden with either value puts the idle look back, so the owner's show or hide after a reload
 * ends the retry. A dark strip covers whatever part of the view lies under the covered navigation
 * bar.
 */
#include "kestrel/uikit/hud/tvq_refresh_view.h"

#include <algorithm>
#include <string>

#include "kestrel/core/skin/skin_views.h"
#include "kestrel/core/views/uiview_additions.h"
#include "platform/ui/controllers/bars.h"
#include "platform/ui/gestures/recognizers.h"

namespace {
constexpr const char* kIdleTitle = "点我刷新~";
constexpr const char* kRetryingTitle = "正在努力加载...";
// What lies under a navigation bar: the dark of a plain dark bar, under which light bar texts and
// a light status bar read.
const ui::Color kBarBackdropColour = ui::Color::white(0.2);
}  // namespace

TVQRefreshView::TVQRefreshView(const ui::Rect& frame) : ui::View(frame) {}

// build runs after construction because its shared_from_this needs the view already owned by a
// shared_ptr.
std::shared_ptr<TVQRefreshView> TVQRefreshView::make(const ui::Rect& frame) {
  auto view = std::make_shared<TVQRefreshView>(frame);
  view->build();
  return view;
}

void TVQRefreshView::build() {
  // A second call would add duplicate subviews and a second recognizer.
  if (built_) return;
  built_ = true;
  setBackgroundColor(ui::Color::white());
  imageView_ = ui::ImageView::make(ui::Rect(0, 0, kImageSize, kImageSize));
  imageView_->setImage(UIViewAdditions::skinImageWithImageName("404"));
  label_ = std::make_shared<ui::Label>();
  label_->setText("网络不给力，睡着啦");
  label_->setTextAlignment(ui::TextAlignment::Center);
  label_->setTextColor(ui::Color::darkGray());
  label_->setFont(ui::Font::system(16));
  button_ = ui::Button::make();
  button_->setTitle(kIdleTitle, ui::ControlState::Normal);
  button_->setTitleColor(ui::Color::gray(), ui::ControlState::Normal);
  button_->titleLabel()->setFont(label_->font());
  // Weak, so the button target and the tap recognizer, kept by the view, hold no strong reference
  // back to it.
  std::weak_ptr<TVQRefreshView> weak = std::static_pointer_cast<TVQRefreshView>(shared_from_this());
  button_->addTarget(
      [weak](ui::Control&, const ui::Event*) {
        if (auto self = weak.lock()) self->retry();
      },
      ui::ControlEvent::TouchUpInside);
  // A tap on the button and the view tap can both fire; retry's guard lets only the first through.
  addGestureRecognizer(ui::TapGestureRecognizer::make([weak](ui::GestureRecognizer&) {
    if (auto self = weak.lock()) self->retry();
  }));
  barBackdrop_ = ui::View::make(ui::Rect());
  barBackdrop_->setBackgroundColor(kBarBackdropColour);
  // With interaction off, touches on the strip reach this view's tap recognizer.
  barBackdrop_->setUserInteractionEnabled(false);
  // Added first, so the picture, label and button draw above it.
  addSubview(barBackdrop_);
  addSubview(imageView_);
  addSubview(label_);
  addSubview(button_);
  setNeedsLayout();
}

void TVQRefreshView::setCoveredBar(const std::shared_ptr<ui::NavigationBar>& bar) {
  coveredBar_ = bar;
  setNeedsLayout();
}

void TVQRefreshView::layoutSubviews() {
  // Before build the subviews are null.
  if (!built_) return;
  auto size = bounds().size;
  // The picture's bottom lands on the vertical middle; the label starts 5 points below it, the
  // 150-point button 5 below that (x 85 in a 320-wide view).
  imageView_->setCenter(ui::Point(size.width / 2, size.height / 2 - kImageSize / 2));
  double imageBottom = UIViewAdditions::bottom(*imageView_);
  label_->setFrame(ui::Rect(0, imageBottom + 5, size.width, 20));
  button_->setFrame(ui::Rect((size.width - 150) / 2, UIViewAdditions::bottom(*label_) + 5, 150, 20));
  // From the view's top down to the bar's bottom, where the bar (and the status bar above it)
  // lies over the view.
  double under = 0;
  auto bar = coveredBar_.lock();
  // The bar counts only when shown and in this view's window. Its bottom, taken in this view's
  // coordinates, is clamped to the height. For example, a bar ending 64 points down gives a
  // 64-point strip; a view starting below the bar gets a negative value, so 0.
  if (bar && !bar->isHidden() && bar->window() && bar->window() == window()) {
    under = std::clamp(bar->convertRectTo(bar->bounds(), this).maxY(), 0.0, size.height);
  }
  barBackdrop_->setFrame(ui::Rect(0, 0, size.width, under));
}

void TVQRefreshView::retry() {
  if (retrying_) return;
  // The retrying look comes first: a reload that ends at once (shows or hides the view) leaves
  // the view idle, not retrying for ever.
  retrying_ = true;
  label_->setHidden(true);
  button_->setTitle(kRetryingTitle, ui::ControlState::Normal);
  showRefreshLoadingAnimation();
  if (refreshBlock_) refreshBlock_();
}

void TVQRefreshView::setHidden(bool hidden) {
  ui::View::setHidden(hidden);
  // Relayout on showing, so the strip follows the bar's current place.
  if (!hidden) setNeedsLayout();
  // Cleared before the built_ check, so either call ends a retry.
  retrying_ = false;
  if (!built_) return;
  label_->setHidden(false);
  button_->setTitle(kIdleTitle, ui::ControlState::Normal);
  stopRefreshLoadingAnimation();
}

void TVQRefreshView::showRefreshLoadingAnimation() {
  std::vector<ui::ImagePtr> frames;
  // Frames "icon_loading-1" to "icon_loading-30". Missing ones are skipped; with all 30 over 3
  // seconds, each shows for 0.1 s.
  for (int i = 1; i <= 30; ++i) {
    if (auto frame = UIViewAdditions::skinImageWithImageName("icon_loading-" + std::to_string(i))) {
      frames.push_back(frame);
    }
  }
  imageView_->setAnimationImages(std::move(frames));
  imageView_->setAnimationDuration(3);
  imageView_->startAnimating();
}

void TVQRefreshView::stopRefreshLoadingAnimation() {
  imageView_->stopAnimating();
  // Frames are dropped here and loaded again on the next retry.
  imageView_->setAnimationImages({});
}
