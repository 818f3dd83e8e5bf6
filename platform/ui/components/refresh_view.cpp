#include "platform/ui/components/refresh_view.h"

namespace ui {

RefreshView::RefreshView(int style, const Rect& frame) : View(frame), style_(style) {
  if (style == 0) {
    statusLabel_ = Label::make();
    statusLabel_->setFont(Font::system(13));
    statusLabel_->setTextColor(Color::white(0.5));
    statusLabel_->setTextAlignment(TextAlignment::Center);
    statusLabel_->setText("下拉刷新");
  }
}

RefreshView::~RefreshView() { stopObserving(); }

void RefreshView::attachToScrollView(const std::shared_ptr<ScrollView>& scrollView) {
  if (!scrollView) return;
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
  setBounds(Rect(bounds().origin, Size(scroll->bounds().width(), kHeight)));
  setFrame(Rect(f.x(), f.y(), scroll->bounds().width(), kHeight));
}

void RefreshView::layoutSubviews() {
  if (!statusLabel_) return;
  if (statusLabel_->superview().get() != this && sharedAs<View>()) addSubview(statusLabel_);
  statusLabel_->setFrame(bounds());
}

void RefreshView::runNormalBlock(double progress) {
  if (normalBlock_) normalBlock_(*this, progress);
}

void RefreshView::setState(RefreshViewState state) {
  if (state == state_) return;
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
        if (!capturedResting_) {
          capturedResting_ = true;
          resting_ = s->contentInset();
        }
        EdgeInsets r = resting_.value_or(EdgeInsets());
        s->setContentInset(EdgeInsets(r.top + edgeInsets_.top, r.left + edgeInsets_.left, r.bottom + edgeInsets_.bottom,
                                      r.right + edgeInsets_.right));
      }
      if (refreshingBlock_) refreshingBlock_(*this);
      if (action_) action_();
      break;
    }
  }
}

void RefreshView::endRefreshing() {
  if (state_ != RefreshViewState::Refreshing) return;
  unsigned generation = ++endGeneration_;
  std::weak_ptr<RefreshView> weak = sharedAs<RefreshView>();
  auto scroll = scrollView();
  EdgeInsets resting = resting_.value_or(EdgeInsets());
  View::animate(kEndDuration, [scroll, resting] {
    if (scroll) scroll->setContentInset(resting);
  }, [weak, generation](bool) {
    auto self = weak.lock();
    if (!self || self->endGeneration_ != generation || self->state_ != RefreshViewState::Refreshing) return;
    self->setState(RefreshViewState::Normal);
    self->manual_ = false;
  });
}

}  // namespace ui
