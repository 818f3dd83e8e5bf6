#pragma once
// The news banner: pages of pictures turning every 2 seconds on the platform's infinite
// paging scroll view, with a white strip at the bottom that shows the current item's title
// and a picture page control (PageControl): one thumb per page, a tap left or right of
// centre pages back or forward (at the edge 22 points jump to the first or last page).
#include <map>
#include <memory>
#include <string>

#include "kestrel/core/models/news_banner_protocol.h"
#include "platform/ui/components/infinite_paging_scroll_view.h"
#include "platform/ui/controls/control.h"
#include "platform/ui/controls/label.h"

class PageControl : public ui::Control {
 public:
  explicit PageControl(const ui::Rect& frame = ui::Rect());
  static std::shared_ptr<PageControl> make(const ui::Rect& frame = ui::Rect());

  long numberOfPages() const { return numberOfPages_; }
  void setNumberOfPages(long pages);
  long currentPage() const { return currentPage_; }
  void setCurrentPage(long page);
  long gapWidth = 1;
  long diameter = 0;
  bool hidesForSinglePage = false;
  ui::ImagePtr thumbImage() const { return thumb_; }
  void setThumbImage(ui::ImagePtr image);
  ui::ImagePtr selectedThumbImage() const { return selectedThumb_; }
  void setSelectedThumbImage(ui::ImagePtr image);
  // Per-page thumbs (null removes one); the getters fall back to the defaults.
  void setThumbImage(ui::ImagePtr image, long index);
  void setSelectedThumbImage(ui::ImagePtr image, long index);
  ui::ImagePtr thumbImageForIndex(long index) const;
  ui::ImagePtr selectedThumbImageForIndex(long index) const;

  // Where the thumbs go: the size used and the x of each page's thumb (empty when nothing
  // is drawn).
  struct Layout {
    double diameter = 0, gap = 0, total = 0;
    std::vector<double> xs;
  };
  Layout thumbLayout() const;
  void draw(ui::GraphicsContext& context, const ui::Rect& rect) override;
  // What a tap at x does; a touch that ends on the control is one, however it was built.
  void tapAt(double x);
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;

 private:
  long numberOfPages_ = 0, currentPage_ = 0;
  ui::ImagePtr thumb_, selectedThumb_;
  std::map<long, ui::ImagePtr> thumbForIndex_, selectedThumbForIndex_;
};

class NewsBannerView;

class NewsBannerViewDataSource {
 public:
  virtual ~NewsBannerViewDataSource() = default;
  virtual long numberOfPagesInBannerView(NewsBannerView& banner) = 0;
  virtual std::shared_ptr<NewsBannerProtocol> bannerView(NewsBannerView& banner, long itemForPageAtIndex) = 0;
};

class NewsBannerViewDelegate {
 public:
  virtual ~NewsBannerViewDelegate() = default;
  virtual void bannerView(NewsBannerView& /*banner*/, long /*didSelectPageAtIndex*/) {}
};

class NewsBannerView : public ui::View, public ui::InfinitePagingDataSource, public ui::InfinitePagingDelegate {
 public:
  static constexpr double kStripHeight = 30;
  static std::shared_ptr<NewsBannerView> make(const ui::Rect& frame, std::weak_ptr<NewsBannerViewDataSource> dataSource);
  explicit NewsBannerView(const ui::Rect& frame) : ui::View(frame) {}

  std::weak_ptr<NewsBannerViewDataSource> dataSource;
  std::weak_ptr<NewsBannerViewDelegate> delegate;
  // The page-turn interval in seconds (2); a change applies to the running carousel at once.
  double autoScrollDuration() const { return autoScrollDuration_; }
  void setAutoScrollDuration(double seconds);
  long currentPageIndex = 0;

  void reloadData();
  void startAutoScrollBanner();
  void stopAutoScrollBanner();
  void setThumbImage(ui::ImagePtr image);
  void setSelectedThumbImage(ui::ImagePtr image);

  const std::shared_ptr<ui::InfinitePagingScrollView>& infiniteScrollView() const { return scroll_; }
  const ui::ViewPtr& titleToolbar() const { return strip_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<PageControl>& pageControl() const { return pageControl_; }

  void setupPageControl();
  void resetNewsTitle();
  void didSelectedPageAtIndex(long index);

  long numberOfPagesInInfiniteScrollView(ui::InfinitePagingScrollView&) override;
  ui::ViewPtr pageAtIndex(ui::InfinitePagingScrollView&, long index) override;
  void didScrollToNextPage(ui::InfinitePagingScrollView&) override;
  void didScrollToPreviousPage(ui::InfinitePagingScrollView&) override;
  void didTapAtIndex(ui::InfinitePagingScrollView&, long index) override;

 private:
  double autoScrollDuration_ = 2;
  void build();
  void pageChanged();
  std::shared_ptr<ui::InfinitePagingScrollView> scroll_;
  ui::ViewPtr strip_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<PageControl> pageControl_;
};
