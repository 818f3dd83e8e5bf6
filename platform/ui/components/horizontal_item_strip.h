#pragma once
// A horizontal strip of item views that scrolls sideways and reuses its views: only the
// items that show (between the left and right edges of the visible area) have a view; an
// item that scrolls out hands its view back, and the data source gets it again to fill
// for the next item that comes in. Items are `itemWidth` wide (or as wide as the delegate
// says) and as high as the strip, side by side from the left. A tap on an item tells the
// delegate its index.
#include <map>
#include <memory>
#include <vector>

#include "platform/ui/scroll/scroll_view.h"

namespace ui {

class HorizontalItemStrip;

class HorizontalItemStripDataSource {
 public:
  virtual ~HorizontalItemStripDataSource() = default;
  virtual long numberOfItemsInStrip(HorizontalItemStrip& strip) = 0;
  // The view of an item: `reusing` is a view the strip no longer shows (null when it has
  // none): fill it and return it, or return a new view.
  virtual ViewPtr viewForItemAtIndex(HorizontalItemStrip& strip, long index, ViewPtr reusing) = 0;
};

class HorizontalItemStripDelegate : public ScrollViewDelegate {
 public:
  // The item's width; the strip's itemWidth when not answered (negative).
  virtual double widthForItemAtIndex(HorizontalItemStrip&, long /*index*/) { return -1; }
  virtual void didSelectItemAtIndex(HorizontalItemStrip&, long /*index*/) {}
};

class HorizontalItemStrip : public ScrollView {
 public:
  explicit HorizontalItemStrip(const Rect& frame = Rect(), double itemWidth = 44);
  static std::shared_ptr<HorizontalItemStrip> make(const Rect& frame = Rect(), double itemWidth = 44) {
    return std::make_shared<HorizontalItemStrip>(frame, itemWidth);
  }

  std::shared_ptr<HorizontalItemStripDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<HorizontalItemStripDataSource> source);
  std::shared_ptr<HorizontalItemStripDelegate> stripDelegate() const { return delegate_.lock(); }
  // Also the scroll view's delegate.
  void setStripDelegate(std::weak_ptr<HorizontalItemStripDelegate> delegate);

  double itemWidth() const { return itemWidth_; }
  void setItemWidth(double width);

  // Asks the data source again: every shown view goes back for reuse and the items that
  // show are filled anew.
  void reloadData();
  long numberOfItems() const { return static_cast<long>(frames_.size()); }
  // The item's frame in content coordinates (null for an index out of range).
  Rect rectForItemAtIndex(long index) const;
  // The item under a point of the content, or -1.
  long indexForItemAtPoint(const Point& point) const;
  // The view shown for an item, or null when it does not show.
  ViewPtr viewForItemAtIndex(long index) const;
  // Indices of the items with a view, in order.
  std::vector<long> visibleIndices() const;
  // Views waiting for reuse.
  size_t reusableViewCount() const { return reusable_.size(); }
  // Scrolls the least so that the item shows whole.
  void scrollToItemAtIndex(long index, bool animated);

  void layoutSubviews() override;

 protected:
  void contentOffsetDidChange(const Point& oldOffset) override;
  void boundsSizeDidChange(const Size& oldSize) override;

 private:
  void measure();
  void tile();
  void handleTap(const Point& point);

  std::weak_ptr<HorizontalItemStripDataSource> dataSource_;
  std::weak_ptr<HorizontalItemStripDelegate> delegate_;
  double itemWidth_;
  std::vector<Rect> frames_;
  std::shared_ptr<GestureRecognizer> tap_;
  std::map<long, ViewPtr> shown_;
  std::vector<ViewPtr> reusable_;
  bool loaded_ = false;
  bool tiling_ = false;
};

}  // namespace ui
