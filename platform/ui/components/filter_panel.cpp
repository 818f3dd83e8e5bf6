/*
 * Shows a content view as a panel at the top of a host view, over a dimmed backdrop, inside a
 * scroll view capped at a fraction of the host's height, with a scroll indicator of its own.
 * attachParts adds the parts to the view tree on show or layout, and wires a backdrop tap to
 * dismiss and offset changes to the indicator. showInView and dismiss toggle showing_ and slide or
 * fade the scroll view by transitionStyle_; the dismissal's completion removes the panel only if
 * it was not shown again.
 */
#include "platform/ui/components/filter_panel.h"

#include <algorithm>

#include "platform/base/run_loop.h"
#include "platform/ui/gestures/recognizers.h"

namespace ui {

namespace {
constexpr double kIndicatorWidth = 3;
constexpr double kIndicatorInset = 2;
}  // namespace

FilterPanel::FilterPanel(ViewPtr contentView) : View(Rect()), content_(std::move(contentView)) {
  // A null content view becomes an empty one, so later code needs no checks.
  if (!content_) content_ = View::make();
  setBackgroundColor(Color::clear());
  backdrop_ = View::make();
  backdrop_->setBackgroundColor(Color(0, 0, 0, 0.4));
  scroll_ = ScrollView::make();
  scroll_->setBackgroundColor(Color::white());
  scroll_->setShowsHorizontalScrollIndicator(false);
  scroll_->setScrollsToTop(false);
  indicator_ = View::make();
  indicator_->setBackgroundColor(Color(0, 0, 0, 0.35));
  indicator_->layer()->setCornerRadius(kIndicatorWidth / 2);
  indicator_->setUserInteractionEnabled(false);
  // The indicator stays hidden until flashScrollIndicators.
  indicator_->setAlpha(0);
}

void FilterPanel::attachParts() {
  // A backdrop already in place means the parts are attached, so the recognizer and observer are
  // added only once.
  if (backdrop_->superview().get() == this) return;
  addSubview(backdrop_);
  addSubview(scroll_);
  addSubview(indicator_);
  scroll_->addSubview(content_);
  // The handlers hold a weak pointer so they do not keep the panel alive.
  std::weak_ptr<FilterPanel> weak = std::dynamic_pointer_cast<FilterPanel>(weak_from_this().lock());
  backdrop_->addGestureRecognizer(TapGestureRecognizer::make([weak](GestureRecognizer&) {
    if (auto self = weak.lock()) self->dismiss(true);
  }));
  scroll_->observeContentOffset([weak](const Point&, const Point&) {
    if (auto self = weak.lock()) self->updateIndicator();
  });
}

Rect FilterPanel::contentArea() const {
  Rect b = bounds();
  // The content's height is capped at the fraction of the bounds; taller content scrolls.
  double h = std::min(content_->frame().height(), b.height() * kMaximumHeightFraction);
  return Rect(0, 0, b.width(), std::max(0.0, h));
}

void FilterPanel::layoutSubviews() {
  attachParts();
  Rect b = bounds();
  backdrop_->setFrame(b);
  Rect area = contentArea();
  // While leaving, the scroll view's place belongs to the dismissal.
  if (showing_) scroll_->setFrame(area);
  Rect c = content_->frame();
  content_->setFrame(Rect(0, 0, b.width(), c.height()));
  scroll_->setContentSize(Size(b.width(), c.height()));
  updateIndicator();
}

void FilterPanel::showInView(const ViewPtr& host, bool animated) {
  if (!host || showing_) return;
  showing_ = true;
  attachParts();
  setFrame(host->bounds());
  setAutoresizingMask(Autoresizing::FlexibleSize);
  host->addSubview(sharedAs<View>());
  // Layout runs first so contentArea reads the new bounds.
  layoutIfNeeded();
  Rect area = contentArea();
  scroll_->setFrame(area);
  backdrop_->setAlpha(1);
  scroll_->setAlpha(1);
  if (!animated) return;
  bool slide = transitionStyle_ == 0;
  // The start state is set without animation so the block below moves from hidden to shown; a
  // slide starts one full panel height above its place.
  View::performWithoutAnimation([&] {
    backdrop_->setAlpha(0);
    if (slide) {
      scroll_->setFrame(area.offsetBy(0, -area.height()));
    } else {
      scroll_->setAlpha(0);
    }
  });
  View::animate(kAnimationDuration, 0, AnimationOption::CurveEaseOut, [&] {
    backdrop_->setAlpha(1);
    scroll_->setAlpha(1);
    scroll_->setFrame(area);
  });
}

void FilterPanel::dismiss(bool animated) {
  if (!showing_) return;
  showing_ = false;
  // self holds the panel for the completion block.
  auto self = sharedAs<FilterPanel>();
  // Without animation or a superview the panel is removed at once.
  if (!animated || !superview()) {
    removeFromSuperview();
    return;
  }
  Rect area = contentArea();
  bool slide = transitionStyle_ == 0;
  View::animate(
      kAnimationDuration, 0, AnimationOption::CurveEaseIn,
      [&] {
        backdrop_->setAlpha(0);
        if (slide) {
          scroll_->setFrame(area.offsetBy(0, -area.height()));
        } else {
          scroll_->setAlpha(0);
        }
      },
      [self](bool) {
        // Shown again meanwhile: stay.
        if (!self->showing_) self->removeFromSuperview();
      });
}

void FilterPanel::flashScrollIndicators() {
  updateIndicator();
  if (scroll_->contentSize().height <= scroll_->bounds().height()) return;
  // A pending hide runs only if no later flash has started, so repeated flashes keep the indicator
  // up.
  int flash = ++flashes_;
  indicator_->setAlpha(1);
  // The delayed block captures a raw this, so it checks this weak copy of alive_ first.
  std::weak_ptr<bool> alive = alive_;
  base::RunLoop::main().after(kIndicatorFlashDuration, [this, alive, flash] {
    if (alive.expired() || flash != flashes_) return;
    View::animate(0.3, [this] { indicator_->setAlpha(0); });
  });
}

void FilterPanel::updateIndicator() {
  Rect frame = scroll_->frame();
  double contentH = scroll_->contentSize().height, viewH = frame.height();
  if (contentH <= viewH || viewH <= 0) {
    // With nothing to scroll the indicator collapses to zero height at the top right.
    indicator_->setFrame(Rect(frame.maxX() - kIndicatorWidth - kIndicatorInset, frame.y(), kIndicatorWidth, 0));
    return;
  }
  // A 200-point view over 800 points of content gives a 50-point indicator, never under 9.
  double length = std::max(kIndicatorWidth * 3, viewH * viewH / contentH);
  double travel = viewH - length;
  double maxOffset = contentH - viewH;
  // With those numbers travel is 150, so offset 300 of a possible 600 puts the indicator 75 points
  // down.
  double f = std::clamp(scroll_->contentOffset().y / maxOffset, 0.0, 1.0);
  indicator_->setFrame(
      Rect(frame.maxX() - kIndicatorWidth - kIndicatorInset, frame.y() + travel * f, kIndicatorWidth, length));
}

}  // namespace ui
