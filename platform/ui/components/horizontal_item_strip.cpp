/*
 * Lays out a sideways-scrolling row of item views and keeps views only for the items that overlap
 * the visible span. reloadData hands every shown view to the reuse list, and measure rebuilds one
 * frame per item, side by side from x = 0, using the delegate's width or itemWidth. tile then
 * removes views that left the span and asks the data source for views of items that entered it,
 * passing a waiting reusable view when there is one. Offset changes, layout and height changes all
 * lead back to tile or reloadData.
 */
#include "platform/ui/components/horizontal_item_strip.h"

#include <algorithm>

#include "platform/ui/scroll/reuse_pool.h"

namespace ui {

// A negative width is clamped to 0. Zero-width items get a frame but never a view.
HorizontalItemStrip::HorizontalItemStrip(const Rect& frame, double itemWidth)
    : ScrollView(frame), itemWidth_(std::max(0.0, itemWidth)) {
  setShowsVerticalScrollIndicator(false);
  setShowsHorizontalScrollIndicator(false);
  setScrollsToTop(false);
  setAlwaysBounceHorizontal(true);
  setDirectionalLockEnabled(true);
}

void HorizontalItemStrip::setDataSource(std::weak_ptr<HorizontalItemStripDataSource> source) {
  dataSource_ = std::move(source);
  reloadData();
}

void HorizontalItemStrip::setStripDelegate(std::weak_ptr<HorizontalItemStripDelegate> delegate) {
  delegate_ = delegate;
  // The strip delegate doubles as the scroll delegate. The lock-and-rewrap gives a weak pointer to
  // the ScrollViewDelegate base, which is empty if the delegate is already gone.
  setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
  if (loaded_) reloadData();
}

void HorizontalItemStrip::setItemWidth(double width) {
  itemWidth_ = std::max(0.0, width);
  if (loaded_) reloadData();
}

void HorizontalItemStrip::reloadData() {
  // The tap target needs a weak pointer to the strip, which exists only once a shared pointer owns
  // it. Until then, each reload tries again.
  if (!tap_) {
    std::weak_ptr<HorizontalItemStrip> weak = std::dynamic_pointer_cast<HorizontalItemStrip>(weak_from_this().lock());
    if (weak.lock()) {
      tap_ = TapGestureRecognizer::make([weak](GestureRecognizer& g) {
        if (auto self = weak.lock()) self->handleTap(g.locationInView(self));
      });
      addGestureRecognizer(tap_);
    }
  }
  for (auto& [index, view] : shown_) {
    view->removeFromSuperview();
    reusable_.push_back(view);
  }
  shown_.clear();
  loaded_ = true;
  measure();
  // Runs the current offset through clampedOffset now that measure has set the new content size,
  // and only then tiles.
  setContentOffset(clampedOffset(contentOffset()));
  tile();
}

void HorizontalItemStrip::measure() {
  frames_.clear();
  auto source = dataSource();
  // Without a data source, or with a negative count, there are no items.
  long n = source ? std::max(0L, source->numberOfItemsInStrip(*this)) : 0;
  auto delegate = stripDelegate();
  double x = 0, h = bounds().height();
  for (long i = 0; i < n; ++i) {
    double w = delegate ? delegate->widthForItemAtIndex(*this, i) : -1;
    // The delegate's default answer of -1 falls back to itemWidth. With itemWidth 44 and answers
    // -1, 60, -1, the frames start at x 0, 44 and 104, and the content is 148 wide.
    if (w < 0) w = itemWidth_;
    frames_.emplace_back(x, 0, w, h);
    x += w;
  }
  setContentSize(Size(x, h));
}

Rect HorizontalItemStrip::rectForItemAtIndex(long index) const {
  if (index < 0 || index >= numberOfItems()) return Rect::null();
  return frames_[static_cast<size_t>(index)];
}

long HorizontalItemStrip::indexForItemAtPoint(const Point& point) const {
  // Frames are ordered by x, so upper_bound finds the first frame whose right edge lies past
  // point.x. With frames [0,44) and [44,104), x = 44 lands on the second. contains then rejects
  // points outside it vertically.
  auto it = std::upper_bound(frames_.begin(), frames_.end(), point.x,
                             [](double x, const Rect& r) { return x < r.maxX(); });
  if (it == frames_.end() || !it->contains(point)) return -1;
  return static_cast<long>(it - frames_.begin());
}

ViewPtr HorizontalItemStrip::viewForItemAtIndex(long index) const {
  auto it = shown_.find(index);
  return it == shown_.end() ? nullptr : it->second;
}

std::vector<long> HorizontalItemStrip::visibleIndices() const {
  std::vector<long> out;
  for (const auto& [index, view] : shown_) out.push_back(index);
  return out;
}

void HorizontalItemStrip::scrollToItemAtIndex(long index, bool animated) {
  Rect r = rectForItemAtIndex(index);
  if (!r.isNull()) scrollRectToVisible(r, animated);
}

void HorizontalItemStrip::layoutSubviews() {
  ScrollView::layoutSubviews();
  // Loads on the first layout when a data source exists but no reload has run yet.
  if (!loaded_ && dataSource()) reloadData();
  tile();
}

void HorizontalItemStrip::contentOffsetDidChange(const Point&) { tile(); }

void HorizontalItemStrip::boundsSizeDidChange(const Size& oldSize) {
  ScrollView::boundsSizeDidChange(oldSize);
  // Frames store the strip's height, so only a height change re-measures. Width changes are
  // handled by the tile in layoutSubviews.
  if (loaded_ && oldSize.height != bounds().height()) reloadData();
}

void HorizontalItemStrip::tile() {
  if (!loaded_) return;
  // A nested call that arrives while tiling is under way returns at once, rather than changing
  // shown_ while it is being walked.
  ReentryGuard guard(tiling_);
  if (!guard.entered()) return;
  double left = contentOffset().x, right = left + bounds().width();
  // Hand back the views of items that no longer show.
  for (auto it = shown_.begin(); it != shown_.end();) {
    // Indices past the end of frames, after the item count shrank, get an empty zero-width rect,
    // so their views go back for reuse.
    Rect r = frames_.size() > static_cast<size_t>(it->first) ? frames_[static_cast<size_t>(it->first)] : Rect();
    // An item shows only if it overlaps the open span. With offset 100 and width 320, [44,104)
    // stays, but an item starting at 420 does not.
    if (r.maxX() <= left || r.minX() >= right || r.width() <= 0) {
      it->second->removeFromSuperview();
      reusable_.push_back(it->second);
      it = shown_.erase(it);
    } else {
      ++it;
    }
  }
  auto source = dataSource();
  if (!source) return;
  for (long i = 0; i < numberOfItems(); ++i) {
    const Rect& r = frames_[static_cast<size_t>(i)];
    if (r.maxX() <= left) continue;
    // Frames are ordered, so the first item starting at or past the right edge ends the walk.
    if (r.minX() >= right) break;
    if (r.width() <= 0 || shown_.count(i)) continue;
    ViewPtr reuse;
    if (!reusable_.empty()) {
      // If the data source returns a different view, the strip keeps no reference to this one.
      reuse = reusable_.back();
      reusable_.pop_back();
    }
    ViewPtr view = source->viewForItemAtIndex(*this, i, reuse);
    // A null view leaves the item empty. The next tile asks again.
    if (!view) continue;
    view->setFrame(r);
    addSubview(view);
    shown_[i] = view;
  }
}

void HorizontalItemStrip::handleTap(const Point& point) {
  long index = indexForItemAtPoint(point);
  // Taps between or below items are ignored.
  if (index < 0) return;
  if (auto d = stripDelegate()) d->didSelectItemAtIndex(*this, index);
}

}  // namespace ui
