#pragma once
// An infinite paging scroll view: pages from a data source that turn without end (after the
// last page comes the first), by drags, in code or by themselves every page interval while
// auto-scrolling (a common-modes timer, paused while a finger drags). Only the current page
// and its two neighbours have views; pages that leave go to a queue that the data source
// takes them back from (dequeueReusablePage). A tap on the view reports the current page.
// With a single page nothing scrolls; with none nothing shows.
#include <memory>
#include <vector>

#include "platform/base/run_loop.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/scroll/scroll_view.h"

namespace ui {

class InfinitePagingScrollView;

// A page; the picture style holds an image view over the whole page.
enum class InfinitePageStyle { Plain, Picture };

class InfinitePage : public View {
 public:
  InfinitePage(const Rect& frame, InfinitePageStyle style);
  static std::shared_ptr<InfinitePage> make(const Rect& frame, InfinitePageStyle style = InfinitePageStyle::Plain) {
    return std::make_shared<InfinitePage>(frame, style);
  }
  InfinitePageStyle style() const { return style_; }
  // The picture view (picture style only, else null).
  const std::shared_ptr<ImageView>& imageView() const { return imageView_; }
  void layoutSubviews() override;

 private:
  InfinitePageStyle style_;
  std::shared_ptr<ImageView> imageView_;
};

class InfinitePagingDataSource {
 public:
  virtual ~InfinitePagingDataSource() = default;
  virtual long numberOfPagesInInfiniteScrollView(InfinitePagingScrollView&) = 0;
  virtual ViewPtr pageAtIndex(InfinitePagingScrollView&, long index) = 0;
};

class InfinitePagingDelegate {
 public:
  virtual ~InfinitePagingDelegate() = default;
  virtual void didScrollToNextPage(InfinitePagingScrollView&) {}
  virtual void didScrollToPreviousPage(InfinitePagingScrollView&) {}
  virtual void didTapAtIndex(InfinitePagingScrollView&, long /*index*/) {}
};

enum class InfinitePagingDirection { Horizontal, Vertical };

class InfinitePagingScrollView : public View {
 public:
  explicit InfinitePagingScrollView(const Rect& frame = Rect(),
                                    InfinitePagingDirection direction = InfinitePagingDirection::Horizontal);
  ~InfinitePagingScrollView() override;
  static std::shared_ptr<InfinitePagingScrollView> make(const Rect& frame = Rect(),
                                                        InfinitePagingDirection direction = InfinitePagingDirection::Horizontal) {
    return std::make_shared<InfinitePagingScrollView>(frame, direction);
  }

  std::shared_ptr<InfinitePagingDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<InfinitePagingDataSource> dataSource);
  std::shared_ptr<InfinitePagingDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<InfinitePagingDelegate> delegate) { delegate_ = std::move(delegate); }
  InfinitePagingDirection direction() const { return direction_; }
  void setDirection(InfinitePagingDirection direction);

  long numberOfPages() const { return count_; }
  long currentPageIndex() const { return current_; }
  // Shows that page (within the pages) without telling the delegate.
  void setCurrentPageIndex(long index);
  void reloadData();
  // A page that left the view, or null.
  ViewPtr dequeueReusablePage();

  void scrollToNextPage(bool animated = true);
  void scrollToPreviousPage(bool animated = true);
  double pageInterval() const { return interval_; }
  // Restarts a running auto-scroll with the new interval.
  void setPageInterval(double seconds);
  void startAutoScroll();
  void stopAutoScroll();
  bool isAutoScrolling() const { return autoScroll_; }
  bool scrollsToTop() const { return scroll_->scrollsToTop(); }
  void setScrollsToTop(bool s) { scroll_->setScrollsToTop(s); }
  // The paging scroll view inside (drags go there).
  const std::shared_ptr<ScrollView>& scrollView() const { return scroll_; }
  // The page views held now (previous, current, next), for tests.
  std::vector<ViewPtr> pageViews() const;

  void layoutSubviews() override;
  void didMoveToSuperview() override;

 private:
  class Scrolling;
  void arrange();
  void settle();
  void restartTimer();
  void attach();
  double pageLength() const;
  long wrap(long index) const;

  std::weak_ptr<InfinitePagingDataSource> dataSource_;
  std::weak_ptr<InfinitePagingDelegate> delegate_;
  InfinitePagingDirection direction_;
  std::shared_ptr<ScrollView> scroll_;
  std::shared_ptr<Scrolling> scrolling_;
  std::shared_ptr<TapGestureRecognizer> tap_;
  long count_ = 0, current_ = 0;
  ViewPtr slots_[3];  // previous, current, next
  std::vector<ViewPtr> queue_;
  double interval_ = 3;
  bool autoScroll_ = false;
  std::shared_ptr<base::Timer> timer_;
  bool arranging_ = false;
  bool loaded_ = false;
  Size arrangedSize_{-1, -1};
};

}  // namespace ui
