#pragma once
// The banner carousel: a horizontally paging collection of PageCollectionViewCell pages that
// runs on without end (with two or more pages the items are the pages 100 times over and the
// carousel starts in the middle), turns a page every 4 seconds (a common-modes timer that
// stops while the user drags), shows round page dots (DotView) and reports taps by page.
// After each reload it centres once on the middle item (page 0); later layout passes leave
// the page shown alone.
#include <memory>
#include <optional>
#include <string>

#include "platform/base/run_loop.h"
#include "platform/ui/collection/collection_view.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/page_control.h"

class CycleScrollView;

class PageCollectionViewCell : public ui::CollectionViewCell {
 public:
  explicit PageCollectionViewCell(const ui::Rect& frame);
  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  const std::optional<std::string>& title() const { return title_; }
  // Shown behind three spaces in a dark strip at the bottom; no title hides the strip.
  void setTitle(std::optional<std::string> title);
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  void prepareForReuse() override;
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::optional<std::string> title_;
};

class CycleScrollViewDataSource {
 public:
  virtual ~CycleScrollViewDataSource() = default;
  virtual long numberOfPages() = 0;
  virtual void collectionViewCell(PageCollectionViewCell& cell, long pageForItemAtIndex, CycleScrollView& view) = 0;
};

class CycleScrollViewDelegate {
 public:
  virtual ~CycleScrollViewDelegate() = default;
  virtual void cycleScrollView(CycleScrollView& view, long didSelectItemAtIndex) = 0;
};

// A round dot in the theme colours: tint when current, background colour otherwise.
class DotView : public ui::PageDotView {
 public:
  explicit DotView(const ui::Rect& frame = ui::Rect());
  void initialization();
  void setActive(bool active) override;
  // Stays round at any size.
  void setFrame(const ui::Rect& frame) override;
};

class CycleScrollView : public ui::View, public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
 public:
  static constexpr const char* kCellIdentifier = "CycleScrollViewCell";
  static constexpr long kRepeat = 100;

  static std::shared_ptr<CycleScrollView> cycleScrollViewWithFrame(const ui::Rect& frame,
                                                                    std::weak_ptr<CycleScrollViewDelegate> delegate,
                                                                    std::weak_ptr<CycleScrollViewDataSource> dataSource);
  explicit CycleScrollView(const ui::Rect& frame) : ui::View(frame) {}
  ~CycleScrollView() override;

  std::weak_ptr<CycleScrollViewDataSource> dataSource;
  std::weak_ptr<CycleScrollViewDelegate> delegate;
  // 0: dots at the right; anything else: centred.
  long pageControlAliment = 1;

  double autoScrollTimeInterval() const { return interval_; }
  // Starts the timer again with the new period, whether it was running or not.
  void setAutoScrollTimeInterval(double seconds);
  ui::Size dotSize() const { return dotSize_; }
  void setDotSize(const ui::Size& size);
  bool hidesForSinglePage() const { return hidesForSinglePage_; }
  void setHidesForSinglePage(bool hides);

  void reloadData();
  long totalItemsCount() const { return total_; }
  const std::shared_ptr<ui::CollectionView>& mainView() const { return mainView_; }
  const std::shared_ptr<ui::CollectionViewFlowLayout>& flowLayout() const { return flowLayout_; }
  const std::shared_ptr<ui::PageControl>& pageControl() const { return pageControl_; }
  bool isTimerRunning() const { return timer_ && timer_->isValid(); }
  // The collection item shown now.
  long currentItem() const;
  void automaticScroll();

  void setFrame(const ui::Rect& frame) override;
  void willMoveToSuperview(const ui::ViewPtr& newSuperview) override;
  void layoutSubviews() override;

  long numberOfItemsInSection(ui::CollectionView&, long) override { return total_; }
  ui::CollectionViewCellPtr cellForItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) override;
  void didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;
  void scrollViewWillBeginDragging(ui::ScrollView&) override;
  void scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) override;

 private:
  void setup();
  void setupTimer();
  void stopTimer();
  long pages() const { return pages_; }
  long pageOf(long item) const { return pages_ > 0 ? item % pages_ : item; }

  std::shared_ptr<ui::CollectionView> mainView_;
  std::shared_ptr<ui::CollectionViewFlowLayout> flowLayout_;
  std::shared_ptr<ui::PageControl> pageControl_;
  std::shared_ptr<base::Timer> timer_;
  double interval_ = 4;
  ui::Size dotSize_{6, 6};
  bool hidesForSinglePage_ = true;
  long pages_ = 0, total_ = 0;
  bool needsCentering_ = false;
};
