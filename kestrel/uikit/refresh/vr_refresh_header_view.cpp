/*
 * Draws a pull-to-refresh header on top of ui::RefreshView. The first time it is attached to a
 * superview, it builds a skinned picture, a caption and a hidden indicator, and prepares a
 * rotation animation. Each attachment also registers three state blocks that change the caption
 * and picture and start or stop the rotation. The base view reports offsets to
 * scrollViewContentOffsetDidChange, which turns them into state changes and progress values.
 * layoutSubviews keeps the header centred above the list and scrolls it into view for a refresh
 * started from code.
 */
#include "kestrel/uikit/refresh/vr_refresh_header_view.h"

#include <cmath>
#include <numbers>

#include "kestrel/core/skin/skin_views.h"
#include "kestrel/core/views/uiview_additions.h"

namespace {
constexpr const char* kPullDown = "icon_pull_down";
constexpr const char* kPullRelease = "icon_pull_release";
constexpr const char* kPullRefreshing = "icon_pull_refleshing";
}  // namespace

VRRefreshHeaderView::VRRefreshHeaderView(const ui::Rect& frame) : ui::RefreshView(1, frame) {}

// The header's centre sits half its height above the content's origin, so the whole header lies
// above the first row. A 40-point header is centred at y = -20.
double VRRefreshHeaderView::yOfCenterPoint() const { return -bounds().size.height / 2; }

void VRRefreshHeaderView::didMoveToSuperview() {
  ui::RefreshView::didMoveToSuperview();
  if (!superview()) return;
  // The views must exist before the blocks are set, because the blocks find them through weak
  // pointers and skip any view that is missing.
  setScrollViewEdgeInsets(ui::EdgeInsets(bounds().size.height, 0, 0, 0));
  setupRefreshAnimationView();
  setupRefeshViewAnimationBlock();
}

void VRRefreshHeaderView::setupRefreshAnimationView() {
  if (setUp_) return;  // the views are built once, on the first attachment
  setUp_ = true;
  double h = bounds().size.height, w = bounds().size.width;
  // The picture is a square with sides equal to the header's height, placed at x = 82 and kept
  // behind the other subviews.
  auto picture = ui::ImageView::make(ui::Rect(82, 0, h, h));
  addSubview(picture);
  sendSubviewToBack(picture);
  UIViewAdditions::changeSkinIfNeededWithImageName(picture, kPullDown);
  animationView_ = picture;

  auto caption = ui::Label::make();
  // The caption is 200 points wide, centred and shifted 6 points right. On a 320 x 40 header it
  // starts at x = 66, and its centre is set to y = 25.
  caption->setFrame(ui::Rect((w - 200) / 2 + 6, 8, 200, 20));
  caption->setText("下拉刷新");
  caption->setTextColor(ui::Color::white(0.5));
  caption->setFont(ui::Font::system(14));
  caption->setTextAlignment(ui::TextAlignment::Center);
  UIViewAdditions::setCenterY(*caption, h / 2 + 5);
  addSubview(caption);
  label_ = caption;

  auto indicator = std::make_shared<ui::ImageView>(ui::Image::named("icon_pull_Indicator.png"));
  // The indicator takes the caption's vertical centre. It stays hidden until the refreshing block
  // shows it and spins it.
  indicator->setFrame(ui::Rect(w / 2 - 10, 8, 21, 21));
  UIViewAdditions::setCenterY(*indicator, caption->center().y);
  indicator->setHidden(true);
  addSubview(indicator);
  rotateIndicatorView_ = indicator;

  animation_ = ui::BasicAnimation::make("transform.rotation.z");
  animation_->fromValue = 0.0;
  animation_->toValue = static_cast<double>(static_cast<float>(2 * std::numbers::pi));
  animation_->duration = 2.5;
  // A 2.5-second full turn that repeats without end. It stops only when the normal block removes
  // it by kRotateKey.
  animation_->repeatCount = HUGE_VAL;
}

void VRRefreshHeaderView::setPicture(const std::string& name) {
  auto picture = animationView();
  if (!picture) return;
  UIViewAdditions::setSkinImageName(*picture, name);
  UIViewAdditions::changeSkinIfNeededWithImageName(picture, name);
}

void VRRefreshHeaderView::setupRefeshViewAnimationBlock() {
  std::weak_ptr<VRRefreshHeaderView> weak = std::static_pointer_cast<VRRefreshHeaderView>(shared_from_this());
  // This block runs for every progress value but only resets at progress exactly 0. That happens
  // when the list is pulled back to exactly its top inset.
  setNormalStateBlock([weak](ui::RefreshView&, double progress) {
    auto self = weak.lock();
    if (!self || progress != 0) return;
    if (auto caption = self->label()) {
      caption->setText("下拉刷新");
      caption->setAlpha(1);
    }
    if (auto indicator = self->rotateIndicatorView()) {
      indicator->setHidden(true);
      indicator->layer()->removeAnimation(kRotateKey);
    }
    self->setPicture(kPullDown);
  });
  setWillRefreshStateBlock([weak](ui::RefreshView&) {
    auto self = weak.lock();
    if (!self) return;
    if (auto caption = self->label()) caption->setText("松开看看");
    self->setPicture(kPullRelease);
  });
  setRefreshingStateBlock([weak](ui::RefreshView&) {
    auto self = weak.lock();
    if (!self) return;
    // The caption is emptied because the spinning indicator shares its centre line.
    if (auto caption = self->label()) caption->setText("");
    self->setPicture(kPullRefreshing);
    if (auto indicator = self->rotateIndicatorView()) {
      indicator->setHidden(false);
      indicator->layer()->addAnimation(self->animation_, kRotateKey);
    }
  });
}

void VRRefreshHeaderView::layoutSubviews() {
  ui::RefreshView::layoutSubviews();
  auto list = scrollView();
  if (!list) return;
  setCenter(ui::Point(list->bounds().size.width / 2, yOfCenterPoint()));
  // The list is moved only on the first layout that finds a manual refresh. The flag is not
  // cleared in this file, so later manual refreshes do not move the list.
  if (isManualRefreshing() && !hasLayoutedForManuallyRefreshing_) {
    hasLayoutedForManuallyRefreshing_ = true;
    // Pulled past the bars over the list's top too, where a page is drawn under them.
    double h = bounds().size.height + barsOverTop(list->contentInset().top);
    auto offset = list->contentOffset();
    list->setContentOffset(ui::Point(offset.x, offset.y - 2 * h));
    list->setContentOffset(ui::Point(offset.x, offset.y - h));
  }
}

void VRRefreshHeaderView::scrollViewContentOffsetDidChange(const ui::Point& offset) {
  auto list = scrollView();
  if (!list) return;
  if (state() == ui::RefreshViewState::Refreshing) return;
  bool dragging = list->isDragging();
  // Offsets are handled only while dragging, during a manual refresh, or when armed, so that
  // letting go of an armed pull is still seen.
  if (!dragging && !isManualRefreshing() && state() != ui::RefreshViewState::WillRefresh) return;
  if (frame().origin.x != 0) UIViewAdditions::setLeft(*this, 0);
  double y = offset.y;
  // Positive offsets are scrolls into the content. A list with zero height has nothing to measure.
  if (y > 0 || list->bounds().size.height == 0) return;
  double h = bounds().size.height;
  double top = list->contentInset().top;
  // Armed once the header shows whole, below the bars over the list's top if there are any.
  double threshold = -h - top - barsOverTop(top);
  // The release check comes before arming and disarming, so an armed header that is let go goes
  // straight to refreshing. Example: with h 40, top 64 and no bars, the threshold is -104.
  if (y >= threshold && state() == ui::RefreshViewState::WillRefresh && !dragging) {
    setState(ui::RefreshViewState::Refreshing);
  }
  if (y < threshold && state() == ui::RefreshViewState::Normal) {
    setState(ui::RefreshViewState::WillRefresh);
  } else if (y >= threshold && dragging && state() != ui::RefreshViewState::Normal) {
    setState(ui::RefreshViewState::Normal);
  }
  // Progress is how much of the header the pull has uncovered. For example, y = -84 with top 64
  // and h 40 gives 0.5.
  if (state() == ui::RefreshViewState::Normal) runNormalBlock((-y - top) / h);
}
