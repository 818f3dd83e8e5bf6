/*
 * Provides pull-to-refresh header and footer views that live as subviews of a scroll view, each
 * stored in a per-list slot under an associated-value key. Once inside a scroll view, a component
 * observes its content offset and size through weak callbacks, which reach the subclass's
 * offsetChanged and contentSizeChanged. Subclasses move through Idle, Pulling and Refreshing from
 * the offset and the dragging flag. While refreshing, they widen the list's inset to keep
 * themselves in view and run the user block; endRefreshing shrinks the inset back. setState
 * ignores repeats and calls stateChanged once per change.
 */
#include "platform/ui/components/refresh_controls.h"

#include <algorithm>

#include "platform/base/clock.h"
#include "platform/base/date_format.h"

namespace ui {

namespace {
// Associated-value keys: at most one header and one footer per list.
const char* const kHeaderSlot = "ui.refresh.header";
const char* const kFooterSlot = "ui.refresh.footer";
constexpr double kInsetDuration = 0.25;
constexpr double kEndDuration = 0.4;

std::shared_ptr<Label> makeCaption(double size) {
  auto l = Label::make();
  l->setFont(Font::boldSystem(size));
  l->setTextColor(Color::white(0.4));
  l->setTextAlignment(TextAlignment::Center);
  return l;
}

void placeSlot(ScrollView& list, const char* key, const RefreshComponentPtr& component) {
  // Takes away the previous occupant only when it differs from the new one, so reassigning the
  // same component leaves it in place.
  if (auto* old = list.associated<RefreshComponentPtr>(key); old && *old && *old != component) (*old)->removeFromSuperview();
  if (!component) {
    // A null component just empties the slot, after the old one was taken away above.
    list.removeAssociatedValue(key);
    return;
  }
  list.setAssociatedValue(key, component);
  // Inserted at index 0, behind the list's content.
  if (component->superview().get() != &list) list.insertSubview(component, 0);
}

RefreshComponentPtr slot(const ScrollView& list, const char* key) {
  auto* c = list.associated<RefreshComponentPtr>(key);
  // Null when the slot was never filled or has been cleared.
  return c ? *c : nullptr;
}

}  // namespace

// ---- RefreshComponent --------------------------------------------------------------------

RefreshComponent::RefreshComponent(double height, Block block)
    : View(Rect(0, 0, 320, height)), height_(height), block_(std::move(block)) {
  // didMoveToSuperview later stretches the width to the list's.
  stateLabel_ = makeCaption(14);
  setBackgroundColor(std::nullopt);
}

void RefreshComponent::setHeader(ScrollView& list, const RefreshComponentPtr& header) { placeSlot(list, kHeaderSlot, header); }
RefreshComponentPtr RefreshComponent::header(const ScrollView& list) { return slot(list, kHeaderSlot); }
void RefreshComponent::setFooter(ScrollView& list, const RefreshComponentPtr& footer) { placeSlot(list, kFooterSlot, footer); }
RefreshComponentPtr RefreshComponent::footer(const ScrollView& list) { return slot(list, kFooterSlot); }

void RefreshComponent::stopObserving() {
  if (auto s = scrollView_.lock()) {
    if (offsetObserver_) s->removeObserver(offsetObserver_);
    if (sizeObserver_) s->removeObserver(sizeObserver_);
  }
  // Zero ids mark that no observers are registered, so a second call removes nothing.
  offsetObserver_ = sizeObserver_ = 0;
  scrollView_.reset();
}

void RefreshComponent::willMoveToSuperview(const ViewPtr& newSuperview) {
  // Observers are dropped only when the superview really changes.
  if (newSuperview != superview()) stopObserving();
}

void RefreshComponent::didMoveToSuperview() {
  auto scroll = std::dynamic_pointer_cast<ScrollView>(superview());
  if (!scroll) return;
  scrollView_ = scroll;
  // Captures the inset before any refresh has grown it.
  originalInset_ = scroll->contentInset();
  // Lets the list be pulled even when its content is shorter than the view.
  scroll->setAlwaysBounceVertical(true);
  // Observer closures hold the component weakly, so the list does not keep a detached component
  // alive.
  std::weak_ptr<RefreshComponent> weak = sharedAs<RefreshComponent>();
  offsetObserver_ = scroll->observeContentOffset([weak](const Point&, const Point& now) {
    if (auto self = weak.lock()) self->offsetChanged(now);
  });
  sizeObserver_ = scroll->observeContentSize([weak](const Size&, const Size&) {
    if (auto self = weak.lock()) self->contentSizeChanged();
  });
  setFrame(Rect(0, frame().y(), scroll->bounds().width(), height_));
  // Lets subclasses position themselves at once, for example a footer below the current content.
  contentSizeChanged();
}

void RefreshComponent::setState(RefreshState state) {
  if (state == state_) return;
  state_ = state;
  stateChanged();
  setNeedsLayout();
}

void RefreshComponent::runBlock() {
  // Keeps the component alive in case the block removes it from the list.
  auto keep = sharedAs<RefreshComponent>();
  if (block_) block_();
}

// ---- RefreshNormalHeader -----------------------------------------------------------------

RefreshNormalHeader::RefreshNormalHeader(Block block) : RefreshComponent(kHeight, std::move(block)) {
  timeLabel_ = makeCaption(14);
  timeLabel_->setText("最后更新：无记录");
  arrow_ = ImageView::make(Rect(0, 0, 15, 40));
  spinner_ = ActivityIndicatorView::make(ActivityIndicatorStyle::Gray);
  stateLabel_->setText("下拉刷新");
  // Starts just above the content, its bottom edge at y 0.
  setFrame(Rect(0, -kHeight, 320, kHeight));
}

void RefreshNormalHeader::layoutSubviews() {
  if (sharedAs<View>()) {
    for (const ViewPtr& v : {ViewPtr(stateLabel_), ViewPtr(timeLabel_), ViewPtr(arrow_), ViewPtr(spinner_)})
      if (v->superview().get() != this) addSubview(v);
  }
  Rect b = bounds();
  stateLabel_->setFrame(Rect(0, 0, b.width(), b.height() / 2));
  timeLabel_->setFrame(Rect(0, b.height() / 2, b.width(), b.height() / 2));
  // The arrow sits 100 points left of centre. A 320-wide header puts it at x 45..60.
  double x = b.width() / 2 - 100;
  arrow_->setFrame(Rect(x - 15, (b.height() - 40) / 2, 15, 40));
  spinner_->setCenter(arrow_->center());
}

void RefreshNormalHeader::offsetChanged(const Point& offset) {
  auto s = scrollView();
  if (!s) return;
  // The header hangs just above the content.
  Rect f = frame();
  // Re-pinned on every scroll, because the list's width can change.
  if (f.y() != -height_ || f.width() != s->bounds().width()) setFrame(Rect(0, -height_, s->bounds().width(), height_));
  // While refreshing, the state is left alone and the grown inset is not mistaken for the
  // original.
  if (isRefreshing()) return;
  originalInset_ = s->contentInset();
  // With a top inset of 64, happen is -64 and threshold is -118, so pulling to -120 arms the
  // header.
  double happen = -originalInset_.top;
  double threshold = happen - height_;
  if (s->isDragging()) {
    if (state() == RefreshState::Idle && offset.y < threshold) {
      setState(RefreshState::Pulling);
    } else if (state() == RefreshState::Pulling && offset.y >= threshold) {
      setState(RefreshState::Idle);
    }
  } else if (state() == RefreshState::Pulling) {
    // Releasing the list while armed starts the refresh.
    beginRefreshing();
  }
}

void RefreshNormalHeader::stateChanged() {
  switch (state()) {
    case RefreshState::Idle:
    case RefreshState::NoMoreData:
      stateLabel_->setText("下拉刷新");
      arrow_->setHidden(false);
      arrow_->setTransform(AffineTransform());
      spinner_->stopAnimating();
      break;
    case RefreshState::Pulling:
      stateLabel_->setText("松开刷新");
      // A half-turn flips the arrow to show that release will refresh.
      arrow_->setTransform(AffineTransform::rotation(3.14159265358979));
      break;
    case RefreshState::Refreshing:
    case RefreshState::WillRefresh:
      stateLabel_->setText("正在刷新...");
      arrow_->setHidden(true);
      spinner_->startAnimating();
      break;
  }
}

void RefreshNormalHeader::beginRefreshing() {
  if (isRefreshing()) return;
  auto s = scrollView();
  // Recaptures the inset before growing it, so endRefreshing can restore the original.
  if (s) originalInset_ = s->contentInset();
  setState(RefreshState::Refreshing);
  if (s) {
    EdgeInsets in = originalInset_;
    in.top += height_;
    double y = -in.top;
    View::animate(kInsetDuration, [s, in] { s->setContentInset(in); });
    // When the list is not being dragged and the header is still out of view, scrolls it into
    // view. With a top inset of 0, the offset moves to -54.
    if (!s->isDragging() && s->contentOffset().y > y) s->setContentOffset(Point(s->contentOffset().x, y), true);
  }
  runBlock();
}

void RefreshNormalHeader::endRefreshing() {
  if (!isRefreshing()) return;
  lastUpdated_ = base::Clock::now();
  base::DateFormatter formatter("HH:mm");
  timeLabel_->setText("最后更新：今天 " + formatter.format(*lastUpdated_));
  setState(RefreshState::Idle);
  if (auto s = scrollView()) {
    EdgeInsets in = s->contentInset();
    // Shrinks by the header's height but never below the original. For example, 118 - 54 with an
    // original of 64 gives 64.
    in.top = std::max(originalInset_.top, in.top - height_);
    View::animate(kEndDuration, [s, in] { s->setContentInset(in); });
  }
}

// ---- RefreshBackNormalFooter -------------------------------------------------------------

RefreshBackNormalFooter::RefreshBackNormalFooter(Block block) : RefreshComponent(kHeight, std::move(block)) {
  arrow_ = ImageView::make(Rect(0, 0, 15, 40));
  // Starts flipped, pointing the opposite way to the header's arrow.
  arrow_->setTransform(AffineTransform::rotation(3.14159265358979));
  spinner_ = ActivityIndicatorView::make(ActivityIndicatorStyle::Gray);
  stateLabel_->setText("上拉加载更多");
}

void RefreshBackNormalFooter::layoutSubviews() {
  if (sharedAs<View>()) {
    for (const ViewPtr& v : {ViewPtr(stateLabel_), ViewPtr(arrow_), ViewPtr(spinner_)})
      if (v->superview().get() != this) addSubview(v);
  }
  Rect b = bounds();
  stateLabel_->setFrame(b);
  arrow_->setFrame(Rect(b.width() / 2 - 115, (b.height() - 40) / 2, 15, 40));
  // Hidden while loading or when there is no more data.
  arrow_->setHidden(state() == RefreshState::Refreshing || state() == RefreshState::NoMoreData);
  spinner_->setCenter(arrow_->center());
}

double RefreshBackNormalFooter::extraBottom() const {
  auto s = scrollView();
  if (!s) return 0;
  // Room between a short content's end and the list's bottom.
  double visible = s->bounds().height() - originalInset_.top - originalInset_.bottom;
  return std::max(0.0, visible - s->contentSize().height);
}

double RefreshBackNormalFooter::happenOffsetY() const {
  auto s = scrollView();
  if (!s) return 0;
  // Content 1000 high with 536 visible gives beyond = 464 and a happen offset of 400 for a top
  // inset of 64. Short content gives -top.
  double beyond = s->contentSize().height - (s->bounds().height() - originalInset_.top - originalInset_.bottom);
  return beyond > 0 ? beyond - originalInset_.top : -originalInset_.top;
}

void RefreshBackNormalFooter::contentSizeChanged() {
  auto s = scrollView();
  if (!s) return;
  // Sits below the content or at the bottom of the visible area, whichever is lower, so it stays
  // hidden for short content.
  double y = std::max(s->contentSize().height, s->bounds().height() - originalInset_.top - originalInset_.bottom);
  setFrame(Rect(0, y, s->bounds().width(), height_));
}

void RefreshBackNormalFooter::offsetChanged(const Point& offset) {
  auto s = scrollView();
  // NoMoreData blocks triggering until resetNoMoreData.
  if (!s || isRefreshing() || state() == RefreshState::NoMoreData) return;
  if (s->bounds().width() != frame().width()) contentSizeChanged();
  EdgeInsets now = s->contentInset();
  // Subtracts the footer's own addition, so originalInset_ holds the list's inset without it.
  originalInset_.bottom = now.bottom - addedBottom_;
  originalInset_.top = now.top;
  double happen = happenOffsetY();
  // Before this point the footer is out of view, and nothing changes.
  if (offset.y <= happen) return;
  // Arms 44 points past the happen offset, so 400 becomes 444.
  double armed = happen + height_;
  if (s->isDragging()) {
    if (state() == RefreshState::Idle && offset.y > armed) {
      setState(RefreshState::Pulling);
    } else if (state() == RefreshState::Pulling && offset.y <= armed) {
      setState(RefreshState::Idle);
    }
  } else if (state() == RefreshState::Pulling) {
    beginRefreshing();
  }
}

void RefreshBackNormalFooter::stateChanged() {
  switch (state()) {
    case RefreshState::Idle:
      stateLabel_->setText("上拉加载更多");
      spinner_->stopAnimating();
      break;
    case RefreshState::Pulling:
      stateLabel_->setText("松开加载更多");
      break;
    case RefreshState::Refreshing:
    case RefreshState::WillRefresh:
      stateLabel_->setText("正在加载...");
      spinner_->startAnimating();
      break;
    case RefreshState::NoMoreData:
      stateLabel_->setText("没有更多数据了");
      spinner_->stopAnimating();
      break;
  }
}

void RefreshBackNormalFooter::beginRefreshing() {
  if (isRefreshing()) return;
  setState(RefreshState::Refreshing);
  if (auto s = scrollView()) {
    // Adds the gap under short content as well, so the footer stays visible. With an extra of 236,
    // the added bottom is 280.
    addedBottom_ = height_ + extraBottom();
    EdgeInsets in = s->contentInset();
    in.bottom += addedBottom_;
    View::animate(kInsetDuration, [s, in] { s->setContentInset(in); });
  }
  runBlock();
}

void RefreshBackNormalFooter::endRefreshing() {
  if (!isRefreshing()) return;
  setState(RefreshState::Idle);
  // Undoes only what beginRefreshing added; zero means nothing to take back.
  if (auto s = scrollView(); s && addedBottom_ > 0) {
    EdgeInsets in = s->contentInset();
    in.bottom -= addedBottom_;
    addedBottom_ = 0;
    View::animate(kEndDuration, [s, in] { s->setContentInset(in); });
  }
}

void RefreshBackNormalFooter::endRefreshingWithNoMoreData() {
  // endRefreshing passes through Idle and restores the inset first. When not refreshing, it does
  // nothing and only the state changes.
  endRefreshing();
  setState(RefreshState::NoMoreData);
}

void RefreshBackNormalFooter::resetNoMoreData() {
  // Leaves NoMoreData only; other states are untouched.
  if (state() == RefreshState::NoMoreData) setState(RefreshState::Idle);
}

}  // namespace ui
