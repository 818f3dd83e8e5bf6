/*
 * Shows an endless ring of pages through a three-slot paging scroll view. Slot 1 holds the current
 * page and slots 0 and 2 hold its wrapped neighbours. After every turn, arrange rebuilds the slots
 * around the new index and re-centres on slot 1. The private Scrolling delegate sends drag,
 * deceleration and animation ends to settle, which reads the slot the offset landed on, steps
 * current_ by one and calls arrange. While auto-scrolling, a repeating timer drives
 * scrollToNextPage. InfinitePage is a page view that, in picture style, keeps an image view
 * filling its bounds.
 */
#include "platform/ui/components/infinite_paging_scroll_view.h"

#include <cmath>

namespace ui {

// ---- InfinitePage ------------------------------------------------------------------------

InfinitePage::InfinitePage(const Rect& frame, InfinitePageStyle style) : View(frame), style_(style) {
  if (style == InfinitePageStyle::Picture) {
    imageView_ = ImageView::make(Rect(Point(), frame.size));
    imageView_->setAutoresizingMask(Autoresizing::FlexibleSize);
  }
}

void InfinitePage::layoutSubviews() {
  if (!imageView_) return;
  // insertSubview needs this page to be owned by a shared pointer. Before that, only the image
  // view's frame is kept up to date.
  if (imageView_->superview().get() != this && sharedAs<View>()) insertSubview(imageView_, 0);
  imageView_->setFrame(bounds());
}

// ---- InfinitePagingScrollView ------------------------------------------------------------

class InfinitePagingScrollView::Scrolling : public ScrollViewDelegate {
 public:
  // The owner holds this object in scrolling_ and detaches it from the scroll view in its
  // destructor.
  explicit Scrolling(InfinitePagingScrollView* owner) : owner_(owner) {}
  void scrollViewWillBeginDragging(ScrollView&) override {
    // Auto-scroll stops while a finger drags; the drag's end restarts the timer.
    if (owner_->timer_) owner_->timer_->invalidate();
  }
  void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
    // A drag that ends without deceleration gets no deceleration-end call, so it settles here.
    if (!decelerate) owner_->settle();
    owner_->restartTimer();
  }
  void scrollViewDidEndDecelerating(ScrollView&) override { owner_->settle(); }
  void scrollViewDidEndScrollingAnimation(ScrollView&) override { owner_->settle(); }

 private:
  InfinitePagingScrollView* owner_;
};

InfinitePagingScrollView::InfinitePagingScrollView(const Rect& frame, InfinitePagingDirection direction)
    : View(frame), direction_(direction) {
  setClipsToBounds(true);
  scroll_ = ScrollView::makePaging(Rect(Point(), frame.size));
  scrolling_ = std::make_shared<Scrolling>(this);
  scroll_->setDelegate(scrolling_);
  // The tap's target is added in attach, which runs only once a shared pointer to the view exists.
  tap_ = TapGestureRecognizer::make();
}

InfinitePagingScrollView::~InfinitePagingScrollView() {
  if (timer_) timer_->invalidate();
  scroll_->setDelegate({});
}

void InfinitePagingScrollView::attach() {
  auto self = sharedAs<InfinitePagingScrollView>();
  // The superview check makes attach run its body once. Later calls from arrange, layout and
  // didMoveToSuperview return here, so the tap target is not added twice.
  if (!self || scroll_->superview().get() == this) return;
  insertSubview(scroll_, 0);
  std::weak_ptr<InfinitePagingScrollView> weak = self;
  tap_->addTarget([weak](GestureRecognizer&) {
    auto s = weak.lock();
    if (!s || s->count_ == 0) return;
    if (auto d = s->delegate()) d->didTapAtIndex(*s, s->current_);
  });
  scroll_->addGestureRecognizer(tap_);
}

void InfinitePagingScrollView::didMoveToSuperview() { attach(); }

void InfinitePagingScrollView::setDataSource(std::weak_ptr<InfinitePagingDataSource> dataSource) {
  dataSource_ = std::move(dataSource);
  reloadData();
}

void InfinitePagingScrollView::setDirection(InfinitePagingDirection direction) {
  direction_ = direction;
  arrange();
}

double InfinitePagingScrollView::pageLength() const {
  Size s = scroll_->bounds().size;
  return direction_ == InfinitePagingDirection::Horizontal ? s.width : s.height;
}

// Wraps into [0, count). With 5 pages, -1 becomes 4 and 7 becomes 2. With no pages, the result is
// 0.
long InfinitePagingScrollView::wrap(long index) const {
  if (count_ <= 0) return 0;
  long r = index % count_;
  return r < 0 ? r + count_ : r;
}

ViewPtr InfinitePagingScrollView::dequeueReusablePage() {
  if (queue_.empty()) return nullptr;
  auto page = queue_.back();
  queue_.pop_back();
  return page;
}

std::vector<ViewPtr> InfinitePagingScrollView::pageViews() const {
  std::vector<ViewPtr> out;
  for (const auto& v : slots_)
    if (v) out.push_back(v);
  return out;
}

void InfinitePagingScrollView::reloadData() {
  auto ds = dataSource();
  count_ = ds ? std::max(0L, ds->numberOfPagesInInfiniteScrollView(*this)) : 0;
  // Keeps the current index in range after the page count changed.
  current_ = wrap(current_);
  loaded_ = true;
  arrange();
}

void InfinitePagingScrollView::setCurrentPageIndex(long index) {
  current_ = wrap(index);
  if (loaded_) arrange();
}

void InfinitePagingScrollView::arrange() {
  // A nested arrange while one is running returns at once.
  if (arranging_) return;
  arranging_ = true;
  attach();
  // Every held page goes to the queue first, so the data source can dequeue one for the new slots.
  for (auto& v : slots_) {
    if (!v) continue;
    v->removeFromSuperview();
    queue_.push_back(v);
    v.reset();
  }
  Size s = scroll_->bounds().size;
  arrangedSize_ = s;
  bool horizontal = direction_ == InfinitePagingDirection::Horizontal;
  auto ds = dataSource();
  // With two or more pages, all three slots fill. With one page, only slot 1 fills.
  int first = count_ > 1 ? 0 : 1, last = count_ > 1 ? 2 : 1;
  if (count_ > 0 && ds) {
    for (int slot = first; slot <= last; ++slot) {
      // Slot s shows page current + s - 1. With 5 pages and current 0, the slots hold pages 4, 0
      // and 1.
      auto page = ds->pageAtIndex(*this, wrap(current_ + slot - 1));
      if (!page) continue;
      // A page the data source hands back must not stay in the queue as well.
      std::erase(queue_, page);
      double at = count_ > 1 ? slot : 0;
      page->setFrame(horizontal ? Rect(at * s.width, 0, s.width, s.height) : Rect(0, at * s.height, s.width, s.height));
      scroll_->addSubview(page);
      slots_[slot] = page;
    }
  }
  // With 2 or more pages, the content is three pages long and the offset sits on the middle one.
  // One page gives one page of content that cannot scroll, and no pages gives none.
  double n = count_ > 1 ? 3 : (count_ == 1 ? 1 : 0);
  scroll_->setScrollEnabled(count_ > 1);
  scroll_->setContentSize(horizontal ? Size(n * s.width, s.height) : Size(s.width, n * s.height));
  double at = count_ > 1 ? 1 : 0;
  scroll_->setContentOffset(horizontal ? Point(at * s.width, 0) : Point(0, at * s.height));
  arranging_ = false;
}

void InfinitePagingScrollView::settle() {
  double length = pageLength();
  if (count_ < 2 || length <= 0) return;
  Point o = scroll_->contentOffset();
  double at = (direction_ == InfinitePagingDirection::Horizontal ? o.x : o.y) / length;
  // Rounds the offset to a slot. With width 320, offset 630 gives 1.97, so slot 2 and the next
  // page. Offset 10 gives 0.03, so slot 0 and the previous page.
  long slot = std::lround(at);
  if (slot == 1) return;
  // Keeps the view alive through arrange and the delegate calls.
  auto keep = sharedAs<InfinitePagingScrollView>();
  current_ = wrap(current_ + (slot > 1 ? 1 : -1));
  arrange();
  if (auto d = delegate()) {
    if (slot > 1) {
      d->didScrollToNextPage(*this);
    } else {
      d->didScrollToPreviousPage(*this);
    }
  }
}

void InfinitePagingScrollView::scrollToNextPage(bool animated) {
  if (count_ < 2) return;
  double length = pageLength();
  bool horizontal = direction_ == InfinitePagingDirection::Horizontal;
  // An animated scroll settles later, through scrollViewDidEndScrollingAnimation. An instant one
  // settles here.
  scroll_->setContentOffset(horizontal ? Point(2 * length, 0) : Point(0, 2 * length), animated);
  if (!animated) settle();
}

void InfinitePagingScrollView::scrollToPreviousPage(bool animated) {
  if (count_ < 2) return;
  // Slot 0 starts at the content origin.
  scroll_->setContentOffset(Point(), animated);
  if (!animated) settle();
}

void InfinitePagingScrollView::setPageInterval(double seconds) {
  interval_ = seconds;
  if (autoScroll_) restartTimer();
}

void InfinitePagingScrollView::startAutoScroll() {
  autoScroll_ = true;
  restartTimer();
}

void InfinitePagingScrollView::stopAutoScroll() {
  autoScroll_ = false;
  if (timer_) timer_->invalidate();
  timer_.reset();
  layer()->setRedrawsByDesign(false);
}

void InfinitePagingScrollView::restartTimer() {
  if (timer_) timer_->invalidate();
  timer_.reset();
  // Paging by itself, it is the part of a still screen that redraws.
  layer()->setRedrawsByDesign(autoScroll_ && interval_ > 0);
  if (!autoScroll_ || interval_ <= 0) return;
  std::weak_ptr<InfinitePagingScrollView> weak = sharedAs<InfinitePagingScrollView>();
  timer_ = base::Timer::scheduled(interval_, true, [weak](base::Timer& t) {
    auto s = weak.lock();
    // The timer stops itself once the view is gone.
    if (!s) return t.invalidate();
    // Ticks are skipped while a finger drags.
    if (!s->scroll_->isDragging()) s->scrollToNextPage(true);
  }, true);
}

void InfinitePagingScrollView::layoutSubviews() {
  attach();
  scroll_->setFrame(bounds());
  // Re-arranging resets the offset to the middle slot, so a resize mid-drag or mid-deceleration
  // waits for a later layout.
  if (loaded_ && scroll_->bounds().size != arrangedSize_ && !scroll_->isDragging() && !scroll_->isDecelerating()) arrange();
}

}  // namespace ui
