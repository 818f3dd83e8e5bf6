/*
 * PageViewController keeps at most three pages (before, current, after) as children in a paging
 * scroll view. arrange rebuilds that window around current_ and scrolls to the current slot; the
 * nested Scrolling delegate turns the end of a drag into settle, which picks the slot nearest the
 * resting offset and switches current_. PagerTabStripViewController lays every child side by side
 * in one container, keeps views only for pages within one and a half pages of the offset, and
 * updates current_ and its delegate from scrollViewDidScroll. Both forward appearance by hand
 * through swapAppearance, and only while they are on screen themselves.
 */
#include "platform/ui/controllers/page_view_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/base/run_loop.h"

namespace ui {

namespace {

// Appearing counts as shown, so pages swapped during the container's own appear transition still
// get transitions.
bool shown(const ViewController& c) {
  return c.appearanceState() == AppearanceState::Appeared || c.appearanceState() == AppearanceState::Appearing;
}

void swapAppearance(const ViewController& parent, const ViewControllerPtr& from, const ViewControllerPtr& to) {
  // Does nothing off screen or for the same page; both transitions begin before either ends, so
  // the outgoing page's disappearance overlaps the incoming page's appearance, neither animated.
  if (!shown(parent) || from == to) return;
  if (from) from->beginAppearanceTransition(false, false);
  if (to) to->beginAppearanceTransition(true, false);
  if (from) from->endAppearanceTransition();
  if (to) to->endAppearanceTransition();
}

}  // namespace

// ---- PageViewController ------------------------------------------------------------------

// The page view controller's side of its scroll view.
class PageViewController::Scrolling : public ScrollViewDelegate {
 public:
  explicit Scrolling(PageViewController* owner) : owner_(owner) {}
  void scrollViewWillEndDragging(ScrollView&, const Point&, Point& target) override {
    double length = owner_->pageLength();
    if (length <= 0) return;
    bool horizontal = owner_->orientation_ == PageViewControllerNavigationOrientation::Horizontal;
    // Example: page length 340, target.x 610 gives 1.79, rounded to slot 2; with three pages and
    // slot_ 1 the delegate hears of page 2. A target in the current slot or out of range sends
    // nothing.
    auto slot = static_cast<long>(std::lround((horizontal ? target.x : target.y) / length));
    if (slot < 0 || slot >= static_cast<long>(owner_->pages_.size()) || static_cast<size_t>(slot) == owner_->slot_) return;
    // Lets settle report did-finish even when the drag springs back to the same page.
    owner_->heading_ = true;
    if (auto d = owner_->delegate())
      d->willTransitionToViewControllers(*owner_, {owner_->pages_[static_cast<size_t>(slot)]});
  }
  void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
    // A drag released without momentum settles now; otherwise scrollViewDidEndDecelerating settles
    // it.
    if (!decelerate) owner_->settle();
  }
  void scrollViewDidEndDecelerating(ScrollView&) override { owner_->settle(); }

 private:
  PageViewController* owner_;
};

PageViewController::PageViewController(PageViewControllerTransitionStyle style,
                                       PageViewControllerNavigationOrientation orientation, double interPageSpacing)
    : style_(style),
      orientation_(orientation),
      spacing_(style == PageViewControllerTransitionStyle::Scroll ? std::max(0.0, interPageSpacing) : 0) {}

PageViewController::~PageViewController() {
  // Scrolling holds a raw pointer back to this controller, so the scroll view is detached from it
  // before this controller goes.
  if (scroll_) scroll_->setDelegate({});
}

void PageViewController::setDataSource(std::weak_ptr<PageViewControllerDataSource> dataSource) {
  dataSource_ = std::move(dataSource);
  // Before the view loads nothing is arranged; viewDidLoad arranges then.
  if (isViewLoaded()) arrange();
}

std::vector<ViewControllerPtr> PageViewController::viewControllers() const {
  if (!current_) return {};
  return {current_};
}

std::shared_ptr<ScrollView> PageViewController::scrollView() {
  // Loading the view is what creates scroll_.
  view();
  return scroll_;
}

void PageViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  auto v = view();
  // Half the spacing past each side, so that the pages at rest fill the view.
  Rect b = v->bounds();
  bool horizontal = orientation_ == PageViewControllerNavigationOrientation::Horizontal;
  // Example: bounds x 0, width 320, spacing 20 give a scroll frame at x -10, width 340; arrange
  // puts page i at i*340+10 with width 320, so the page at rest covers 0 to 320 of the view.
  scroll_ = ScrollView::makePaging(horizontal ? Rect(b.x() - spacing_ / 2, b.y(), b.width() + spacing_, b.height())
                                              : Rect(b.x(), b.y() - spacing_ / 2, b.width(), b.height() + spacing_));
  scrolling_ = std::make_shared<Scrolling>(this);
  scroll_->setDelegate(scrolling_);
  // Index 0 keeps the scroll view behind any other subview of the view.
  v->insertSubview(scroll_, 0);
  arrange();
}

double PageViewController::pageLength() const {
  if (!scroll_) return 0;
  Size s = scroll_->bounds().size;
  return orientation_ == PageViewControllerNavigationOrientation::Horizontal ? s.width : s.height;
}

std::vector<ViewControllerPtr> PageViewController::appearanceChildren() const {
  if (current_) return {current_};
  return {};
}

void PageViewController::arrange() {
  // arranging_ blocks reentry while the frame and offset changes below are under way.
  if (!scroll_ || arranging_) return;
  arranging_ = true;
  auto ds = dataSource();
  std::vector<ViewControllerPtr> pages;
  size_t slot = 0;
  if (current_) {
    auto before = ds ? ds->viewControllerBeforeViewController(*this, *current_) : nullptr;
    auto after = ds ? ds->viewControllerAfterViewController(*this, *current_) : nullptr;
    // A data source that returns the current page, or the same page on both sides, adds no
    // duplicate.
    if (before && before != current_) pages.push_back(before);
    // The current page's slot: 1 when a before page exists, else 0.
    slot = pages.size();
    pages.push_back(current_);
    if (after && after != current_ && after != before) pages.push_back(after);
  }
  exchangeChildren(pages_, pages, scroll_);
  pages_ = pages;
  slot_ = slot;
  Size s = scroll_->bounds().size;
  bool horizontal = orientation_ == PageViewControllerNavigationOrientation::Horizontal;
  for (size_t i = 0; i < pages_.size(); ++i) {
    auto v = pages_[i]->view();
    double at = static_cast<double>(i);
    double gap = spacing_ / 2;
    v->setFrame(horizontal ? Rect(at * s.width + gap, 0, s.width - spacing_, s.height)
                           : Rect(0, at * s.height + gap, s.width, s.height - spacing_));
    if (v->superview() != scroll_) scroll_->addSubview(v);
  }
  double n = static_cast<double>(pages_.size());
  scroll_->setContentSize(horizontal ? Size(n * s.width, s.height) : Size(s.width, n * s.height));
  double at = static_cast<double>(slot_);
  // Example: slot 1 with a 340-wide scroll view puts the offset at x 340, the current page in
  // view.
  scroll_->setContentOffset(horizontal ? Point(at * s.width, 0) : Point(0, at * s.height));
  arranging_ = false;
}

void PageViewController::settle() {
  double length = pageLength();
  if (length <= 0 || pages_.empty()) return;
  bool horizontal = orientation_ == PageViewControllerNavigationOrientation::Horizontal;
  Point o = scroll_->contentOffset();
  // The nearest slot to the resting offset, clamped to the pages that exist.
  auto slot = static_cast<size_t>(std::clamp<long>(std::lround((horizontal ? o.x : o.y) / length), 0,
                                                   static_cast<long>(pages_.size()) - 1));
  // Read and cleared first, so each drag's will-transition is reported at most once.
  bool heading = heading_;
  heading_ = false;
  // Captured before switchTo so the delegate gets the page that was left, and completion is true
  // only when current_ changed.
  auto previous = current_;
  if (slot != slot_) switchTo(pages_[slot]);
  if (slot != slot_ || heading) {
    if (auto d = delegate()) d->didFinishAnimating(*this, true, {previous}, current_ != previous);
  }
}

void PageViewController::switchTo(const ViewControllerPtr& page) {
  auto previous = current_;
  current_ = page;
  swapAppearance(*this, previous, page);
  arrange();
}

void PageViewController::setViewControllers(const std::vector<ViewControllerPtr>& controllers,
                                            PageViewControllerNavigationDirection, bool,
                                            std::function<void(bool)> completion) {
  view();
  ViewControllerPtr page = controllers.empty() ? nullptr : controllers.front();
  if (page != current_) {
    auto previous = current_;
    current_ = page;
    arrange();
    swapAppearance(*this, previous, page);
  }
  // Posted to the main run loop, so the completion runs after this call returns, always with true.
  if (completion) base::RunLoop::main().async([completion = std::move(completion)] { completion(true); });
}

void PageViewController::layoutChildren() {
  // Never rearranges mid-drag or mid-deceleration, since arrange resets the offset; otherwise only
  // when the content size no longer equals page count times bounds, such as after a resize.
  if (!scroll_ || scroll_->isDragging() || scroll_->isDecelerating()) return;
  Size s = scroll_->bounds().size;
  double n = static_cast<double>(pages_.size());
  bool horizontal = orientation_ == PageViewControllerNavigationOrientation::Horizontal;
  if (scroll_->contentSize() != (horizontal ? Size(n * s.width, s.height) : Size(s.width, n * s.height))) arrange();
}

// ---- PagerTabStripViewController ---------------------------------------------------------

std::shared_ptr<PagerTabStripDataSource> PagerTabStripViewController::dataSource() const {
  // Until setDataSource is called the controller answers itself; after that an expired weak
  // pointer yields null rather than falling back.
  if (dataSourceSet_) return dataSource_.lock();
  return std::const_pointer_cast<PagerTabStripViewController>(sharedAs<PagerTabStripViewController>());
}

void PagerTabStripViewController::setDataSource(std::weak_ptr<PagerTabStripDataSource> dataSource) {
  dataSource_ = std::move(dataSource);
  dataSourceSet_ = true;
}

std::shared_ptr<PagerTabStripDelegate> PagerTabStripViewController::delegate() const {
  if (delegateSet_) return delegate_.lock();
  return std::const_pointer_cast<PagerTabStripViewController>(sharedAs<PagerTabStripViewController>());
}

void PagerTabStripViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  auto v = view();
  container_ = ScrollView::makePaging(v->bounds());
  container_->setAlwaysBounceHorizontal(true);
  // The container reports its scrolling to this controller, which is its own ScrollViewDelegate.
  container_->setDelegate(sharedAs<ScrollViewDelegate>());
  v->insertSubview(container_, 0);
  reloadPagerTabStripView();
}

double PagerTabStripViewController::pageWidth() const { return container_ ? container_->bounds().width() : 0; }

std::vector<ViewControllerPtr> PagerTabStripViewController::appearanceChildren() const {
  if (current_ < pages_.size()) return {pages_[current_]};
  return {};
}

void PagerTabStripViewController::reloadPagerTabStripView() {
  if (!container_) return;
  // Taken before reloading so appearance moves from the old current page to whatever ends up at
  // the clamped index.
  auto previous = current_ < pages_.size() ? pages_[current_] : nullptr;
  auto ds = dataSource();
  std::vector<ViewControllerPtr> pages = ds ? ds->childViewControllersForPagerTabStrip(*this) : std::vector<ViewControllerPtr>{};
  std::erase(pages, nullptr);
  exchangeChildren(pages_, pages, container_);
  pages_ = std::move(pages);
  // Example: current 4 and a reload with three pages gives 2; no pages gives 0.
  current_ = pages_.empty() ? 0 : std::min(current_, pages_.size() - 1);
  // Forces placePages to scroll to current_ again.
  laidOutWidth_ = -1;
  placePages();
  auto now = current_ < pages_.size() ? pages_[current_] : nullptr;
  swapAppearance(*this, previous, now);
}

void PagerTabStripViewController::placePages() {
  if (!container_ || placing_) return;
  placing_ = true;
  Size s = container_->bounds().size;
  double w = s.width;
  container_->setContentSize(Size(w * static_cast<double>(pages_.size()), s.height));
  // The offset is reset only for a new width and while nothing is scrolling, so a layout pass
  // mid-scroll never snaps the pages.
  if (w != laidOutWidth_ && !container_->isDragging() && !container_->isDecelerating() &&
      !container_->isScrollAnimating()) {
    laidOutWidth_ = w;
    container_->setContentOffset(Point(w * static_cast<double>(current_), 0));
  }
  // Pages overlapping the visible area or next to it keep their views.
  double at = w > 0 ? container_->contentOffset().x / w : 0;
  for (size_t i = 0; i < pages_.size(); ++i) {
    double d = static_cast<double>(i) - at;
    bool near = d > -1.5 && d < 1.5;
    auto v = near ? pages_[i]->view() : pages_[i]->viewIfLoaded();
    if (!v) continue;
    if (near) {
      v->setFrame(Rect(w * static_cast<double>(i), 0, w, s.height));
      if (v->superview() != container_) container_->addSubview(v);
    } else if (v->superview() == container_) {
      v->removeFromSuperview();
    }
  }
  placing_ = false;
}

void PagerTabStripViewController::layoutChildren() { placePages(); }

void PagerTabStripViewController::scrollViewDidScroll(ScrollView& scrollView) {
  // placing_ ignores the callbacks that placePages' own offset change causes.
  if (&scrollView != container_.get() || placing_ || pages_.empty()) return;
  double w = pageWidth();
  if (w <= 0) return;
  placePages();
  double at = scrollView.contentOffset().x / w;
  long last = static_cast<long>(pages_.size()) - 1;
  auto index = static_cast<size_t>(std::clamp<long>(std::lround(at), 0, last));
  bool changed = index != current_;
  auto d = delegate();
  if (progressive_) {
    // Example: at 1.3 gives from 1, to 2, progress 0.3; at 2 on the last of three pages gives from
    // 2, to 2 clamped, progress 0.
    long from = std::clamp<long>(static_cast<long>(std::floor(at)), 0, last);
    long to = std::clamp<long>(from + 1, 0, last);
    double progress = std::clamp(at - std::floor(at), 0.0, 1.0);
    if (d) d->updateIndicatorFromIndex(*this, from, to, progress, changed);
  } else if (changed && d) {
    // current_ still holds the old index here, so this passes the new page then the old.
    d->updateIndicatorToViewController(*this, pages_[index], pages_[current_]);
  }
  if (changed) {
    auto previous = pages_[current_];
    current_ = index;
    swapAppearance(*this, previous, pages_[current_]);
  }
}

void PagerTabStripViewController::moveToViewControllerAtIndex(size_t index, bool animated) {
  if (!container_ || index >= pages_.size()) {
    // Before the view loads, the index is kept for reloadPagerTabStripView to start from (it
    // clamps); an out-of-range index with a container is ignored.
    if (!container_) current_ = index;
    return;
  }
  double w = pageWidth();
  // Example: from 0 to 3 it jumps unanimated to 2, then animates one page to 3.
  if (skipIntermediate_ && animated && index + 1 < current_) {
    container_->setContentOffset(Point(w * static_cast<double>(index + 1), 0));
  } else if (skipIntermediate_ && animated && index > current_ + 1) {
    container_->setContentOffset(Point(w * static_cast<double>(index - 1), 0));
  }
  container_->setContentOffset(Point(w * static_cast<double>(index), 0), animated);
}

void PagerTabStripViewController::moveToViewController(const ViewControllerPtr& controller, bool animated) {
  auto it = std::find(pages_.begin(), pages_.end(), controller);
  if (it != pages_.end()) moveToViewControllerAtIndex(static_cast<size_t>(it - pages_.begin()), animated);
}

}  // namespace ui
