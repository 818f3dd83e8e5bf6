/*
 * Implements a pull-to-refresh view that, inserted into a scroll view, observes its content offset
 * and passes each new offset to scrollViewContentOffsetDidChange. setState drives Normal,
 * WillRefresh and Refreshing, updating the style-0 status label and calling the user blocks. On
 * Refreshing, it widens the list's inset by edgeInsets_ plus any part of the list's top hidden
 * under the status bar or navigation bars. endRefreshing animates back to the captured resting
 * inset. A generation counter makes only the latest end return the view to Normal.
 */
#include "platform/ui/components/refresh_view.h"

#include <algorithm>

#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/window.h"

namespace ui {

RefreshView::RefreshView(int style, const Rect& frame) : View(frame), style_(style) {
  // Other styles have no status label, so every label update below is skipped for them.
  if (style == 0) {
    statusLabel_ = Label::make();
    statusLabel_->setFont(Font::system(13));
    statusLabel_->setTextColor(Color::white(0.5));
    statusLabel_->setTextAlignment(TextAlignment::Center);
    statusLabel_->setText("下拉刷新");
  }
}

// Unregisters the offset observer if the list still exists.
RefreshView::~RefreshView() { stopObserving(); }

void RefreshView::attachToScrollView(const std::shared_ptr<ScrollView>& scrollView) {
  if (!scrollView) return;
  // Index 0 puts it behind the content; observing then starts in didMoveToSuperview.
  scrollView->insertSubview(sharedAs<View>(), 0);
}

void RefreshView::stopObserving() {
  if (auto s = scrollView_.lock(); s && observer_) s->removeObserver(observer_);
  observer_ = 0;
  scrollView_.reset();
}

void RefreshView::willMoveToSuperview(const ViewPtr& newSuperview) {
  if (newSuperview != superview()) stopObserving();
}

void RefreshView::didMoveToSuperview() {
  auto scroll = std::dynamic_pointer_cast<ScrollView>(superview());
  if (!scroll) return;
  scrollView_ = scroll;
  std::weak_ptr<RefreshView> weak = sharedAs<RefreshView>();
  observer_ = scroll->observeContentOffset([weak](const Point&, const Point& now) {
    if (auto self = weak.lock()) self->scrollViewContentOffsetDidChange(now);
  });
  Rect f = frame();
  // Bounds and frame both take the list's width and kHeight, keeping their origins.
  setBounds(Rect(bounds().origin, Size(scroll->bounds().width(), kHeight)));
  setFrame(Rect(f.x(), f.y(), scroll->bounds().width(), kHeight));
}

void RefreshView::layoutSubviews() {
  if (!statusLabel_) return;
  if (statusLabel_->superview().get() != this && sharedAs<View>()) addSubview(statusLabel_);
  statusLabel_->setFrame(bounds());
}

// Returns how far the status bar and visible navigation bars extend below the list's inset top.
// Bars ending at 64 over a list whose top is at 0 give 64 with no inset, and 0 with a 64 inset.
double RefreshView::barsOverTop(double insetTop) const {
  auto list = scrollView();
  auto window = list ? list->window() : nullptr;
  auto holder = list ? list->superview() : nullptr;
  // Without a window or a parent, positions cannot be compared, so 0 is returned.
  if (!window || !holder) return 0;
  auto app = Application::shared();
  double barsBottom =
      app->isStatusBarHidden() ? 0 : window->convertFromScreen(Point(0, app->statusBarFrame().maxY())).y;
  // Every navigation controller owning the list or one of its ancestors contributes its bar; the
  // lowest bar bottom wins.
  for (View* at = list.get(); at; at = at->superview().get()) {
    auto navigation = std::dynamic_pointer_cast<NavigationController>(at->owningController());
    if (!navigation) continue;
    const auto& bar = navigation->navigationBar();
    if (bar && !bar->isHidden() && bar->window() == window) {
      barsBottom = std::max(barsBottom, bar->convertRectTo(bar->bounds(), nullptr).maxY());
    }
  }
  const double listTop = holder->convertRectTo(list->frame(), nullptr).minY();
  return std::max(0.0, barsBottom - listTop - insetTop);
}

void RefreshView::runNormalBlock(double progress) {
  if (normalBlock_) normalBlock_(*this, progress);
}

void RefreshView::setState(RefreshViewState state) {
  if (state == state_) return;
  // Keeps the view alive while user blocks run.
  auto keep = sharedAs<RefreshView>();
  state_ = state;
  switch (state) {
    case RefreshViewState::Normal:
      if (statusLabel_) statusLabel_->setText("下拉刷新");
      runNormalBlock(0);
      break;
    case RefreshViewState::WillRefresh:
      if (statusLabel_) statusLabel_->setText("松开刷新");
      if (willRefreshBlock_) willRefreshBlock_(*this);
      break;
    case RefreshViewState::Refreshing: {
      if (statusLabel_) statusLabel_->setText("正在刷新...");
      if (auto s = scrollView()) {
        // The resting inset is captured once, on the first refresh, and reused by later refreshes
        // and by endRefreshing.
        if (!capturedResting_) {
          capturedResting_ = true;
          resting_ = s->contentInset();
        }
        EdgeInsets r = resting_.value_or(EdgeInsets());
        const double underBars = barsOverTop(r.top);
        // A resting top of 0, an edgeInsets_ top of 50 and 64 under bars give a top of 114.
        const double top = r.top + edgeInsets_.top + underBars;
        s->setContentInset(EdgeInsets(top, r.left + edgeInsets_.left, r.bottom + edgeInsets_.bottom,
                                      r.right + edgeInsets_.right));
        // Below the bars the header shows only with the list pulled that much further.
        if (underBars > 0 && !s->isDragging() && s->contentOffset().y > -top) {
          s->setContentOffset(Point(s->contentOffset().x, -top));
        }
      }
      // The refreshing block runs before action_.
      if (refreshingBlock_) refreshingBlock_(*this);
      if (action_) action_();
      break;
    }
  }
}

void RefreshView::endRefreshing() {
  if (state_ != RefreshViewState::Refreshing) return;
  // A later endRefreshing call supersedes this one's completion.
  unsigned generation = ++endGeneration_;
  std::weak_ptr<RefreshView> weak = sharedAs<RefreshView>();
  auto scroll = scrollView();
  EdgeInsets resting = resting_.value_or(EdgeInsets());
  // With no list, only the state changes once the animation completes.
  View::animate(kEndDuration, [scroll, resting] {
    if (scroll) scroll->setContentInset(resting);
  }, [weak, generation](bool) {
    auto self = weak.lock();
    // Skips if the view is gone, a newer end is pending, or the state has already left Refreshing.
    if (!self || self->endGeneration_ != generation || self->state_ != RefreshViewState::Refreshing) return;
    self->setState(RefreshViewState::Normal);
    // manual_ is cleared only after returning to Normal.
    self->manual_ = false;
  });
}

}  // namespace ui
