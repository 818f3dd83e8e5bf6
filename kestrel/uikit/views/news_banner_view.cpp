/*
 * Implements a picture carousel with a title strip. NewsBannerView holds an infinite paging scroll
 * view and serves as its data source and delegate. Over the bottom of that scroll view sits a
 * white strip with a title label and a PageControl of thumb images. Page count, pictures and
 * titles are read from the weak data source whenever they are needed, and page turns flow through
 * pageChanged into currentPageIndex, the page control and the title. Taps on a page go to the weak
 * delegate. Create the banner only through make, because build calls shared_from_this.
 */
#include "kestrel/uikit/views/news_banner_view.h"

#include <cmath>

#include "kestrel/core/skin/theme_colors.h"
#include "kestrel/core/models/model_value.h"
#include "kestrel/core/skin/web_images.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/image/graphics_context.h"

// ---- PageControl -------------------------------------------------------------------------

PageControl::PageControl(const ui::Rect& frame) : ui::Control(frame) {
  setBackgroundColor(ui::Color::clear());
  thumb_ = ui::Image::named("normalThumb");
  selectedThumb_ = ui::Image::named("selectedThumb");
  // The diameter comes from the normal thumb's width only when both default thumbs loaded;
  // otherwise it keeps its declared 0.
  if (thumb_ && selectedThumb_) diameter = static_cast<long>(thumb_->size().width);
}

std::shared_ptr<PageControl> PageControl::make(const ui::Rect& frame) { return std::make_shared<PageControl>(frame); }

void PageControl::touchesEnded(const ui::TouchSet& touches, const ui::Event& event) {
  // The tap position is recorded only when the first touch ends inside the control, so a touch
  // lifted outside changes no page.
  std::optional<double> tapX;
  if (!touches.empty()) {
    auto point = touches.front()->locationInView(sharedAs<ui::View>());
    if (pointInside(point, &event)) tapX = point.x;
  }
  ui::Control::touchesEnded(touches, event);
  // tapAt runs after the base class has finished handling the touch.
  if (tapX) tapAt(*tapX);
}

void PageControl::setNumberOfPages(long pages) {
  // Negative counts clamp to 0. The current page is stored as given and is never clamped against
  // the count.
  numberOfPages_ = pages < 0 ? 0 : pages;
  setNeedsDisplay();
}

void PageControl::setCurrentPage(long page) {
  currentPage_ = page;
  setNeedsDisplay();
}

void PageControl::setThumbImage(ui::ImagePtr image) {
  thumb_ = std::move(image);
  setNeedsDisplay();
}

void PageControl::setSelectedThumbImage(ui::ImagePtr image) {
  selectedThumb_ = std::move(image);
  setNeedsDisplay();
}

void PageControl::setThumbImage(ui::ImagePtr image, long index) {
  if (image) {
    thumbForIndex_[index] = std::move(image);
  } else {
    thumbForIndex_.erase(index);
  }
  setNeedsDisplay();
}

void PageControl::setSelectedThumbImage(ui::ImagePtr image, long index) {
  if (image) {
    selectedThumbForIndex_[index] = std::move(image);
  } else {
    selectedThumbForIndex_.erase(index);
  }
  setNeedsDisplay();
}

ui::ImagePtr PageControl::thumbImageForIndex(long index) const {
  auto it = thumbForIndex_.find(index);
  return it != thumbForIndex_.end() ? it->second : thumb_;
}

ui::ImagePtr PageControl::selectedThumbImageForIndex(long index) const {
  auto it = selectedThumbForIndex_.find(index);
  return it != selectedThumbForIndex_.end() ? it->second : selectedThumb_;
}

// There is no layout for a single page when hidesForSinglePage is set. If the row is wider than
// the bounds, the diameter shrinks by 2 and the gap is reset to the old diameter minus 1. The gap
// then drops one point at a time until the row fits or the gap reaches 0. Example: d 10, gap 5, 4
// pages, width 40 gives total 55. That becomes d 8, gap 9, total 59, and the gap then falls to 2,
// giving 38.
PageControl::Layout PageControl::thumbLayout() const {
  Layout layout;
  if (hidesForSinglePage && numberOfPages_ == 1) return layout;
  double d = static_cast<double>(diameter);
  // With both default thumbs present, their real width overrides the diameter field.
  if (thumb_ && selectedThumb_) d = thumb_->size().width;
  double gap = static_cast<double>(gapWidth);
  double pages = static_cast<double>(numberOfPages_);
  // Row width is n*d + (n-1)*gap, truncated; for 0 pages the max keeps the gap term at 0.
  auto totalOf = [&] { return std::trunc(d * pages + gap * std::max(0.0, pages - 1)); };
  double total = totalOf();
  double width = bounds().size.width;
  if (total > width) {
    double old = d;
    d -= 2;
    gap = old - 1;
    total = totalOf();
    while (total > width && gap > 0) {
      gap -= 1;
      total = totalOf();
    }
  }
  layout.diameter = d;
  layout.gap = gap;
  layout.total = total;
  for (long i = 0; i < numberOfPages_; ++i) {
    // Each x is the slot offset plus half the leftover width, which centres the row. Example:
    // width 40, total 38, d 8, gap 2 gives xs 1, 11, 21, 31.
    layout.xs.push_back(std::trunc((d + gap) * static_cast<double>(i) + (width - total) / 2));
  }
  return layout;
}

// Each thumb is drawn at its image's own size, vertically centred at the layout's x; the layout
// diameter sets spacing only.
void PageControl::draw(ui::GraphicsContext& context, const ui::Rect&) {
  auto layout = thumbLayout();
  double height = bounds().size.height;
  for (long i = 0; i < static_cast<long>(layout.xs.size()); ++i) {
    auto normal = thumbImageForIndex(i);
    auto selected = selectedThumbImageForIndex(i);
    // A page lacking either its normal or its selected image is skipped, even though only one of
    // them would be drawn.
    if (!normal || !selected) continue;
    const auto& image = i == currentPage_ ? selected : normal;
    auto size = image->size();
    context.drawImage(*image, ui::Rect(layout.xs[static_cast<size_t>(i)], (height - size.height) / 2, size.width,
                                       size.height));
  }
}

// A tap in the left half steps back and one in the right half steps forward. Within 22 points of
// an edge the tap jumps to the first or last page. Example: width 100, page 3 of 6: x 10 gives 0,
// x 40 gives 2, x 60 gives 4, x 90 gives 5. At an end the page stays put, but the redraw and
// ValueChanged still happen.
void PageControl::tapAt(double x) {
  double width = bounds().size.width;
  if (x < width / 2) {
    if (currentPage_ > 0) currentPage_ = x <= 22 ? 0 : currentPage_ - 1;
  } else if (currentPage_ < numberOfPages_ - 1) {
    currentPage_ = x >= width - 22 ? numberOfPages_ - 1 : currentPage_ + 1;
  }
  setNeedsDisplay();
  sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
}

// ---- NewsBannerView ----------------------------------------------------------------------

std::shared_ptr<NewsBannerView> NewsBannerView::make(const ui::Rect& frame,
                                                     std::weak_ptr<NewsBannerViewDataSource> dataSource) {
  // The data source is set before build, because build's setupPageControl already asks it for the
  // page count.
  auto banner = std::make_shared<NewsBannerView>(frame);
  banner->dataSource = std::move(dataSource);
  banner->build();
  return banner;
}

void NewsBannerView::build() {
  auto size = bounds().size;
  // The scroll view fills the whole bounds; the strip is laid over its bottom 30 points rather
  // than shrinking it.
  scroll_ = ui::InfinitePagingScrollView::make(bounds());
  scroll_->setScrollsToTop(false);
  auto self = std::static_pointer_cast<NewsBannerView>(shared_from_this());
  scroll_->setDataSource(std::static_pointer_cast<ui::InfinitePagingDataSource>(self));
  scroll_->setDelegate(std::static_pointer_cast<ui::InfinitePagingDelegate>(self));
  // The interval is applied before auto-scroll starts.
  scroll_->setPageInterval(autoScrollDuration_);
  scroll_->setCurrentPageIndex(0);
  addSubview(scroll_);
  scroll_->startAutoScroll();

  strip_ = ui::View::make(ui::Rect(0, size.height - kStripHeight, size.width, kStripHeight));
  strip_->setBackgroundColor(ui::Color::white());
  addSubview(strip_);
  titleLabel_ = ui::Label::make();
  titleLabel_->setFont(ui::Font::system(14));
  titleLabel_->setTextColor(UIColorTVQUtilities::colorFromHexRGB("1B1B1B"));
  titleLabel_->setBackgroundColor(ui::Color::clear());
  strip_->addSubview(titleLabel_);
  // The page control starts with an empty frame; setupPageControl sizes and places it.
  pageControl_ = PageControl::make();
  pageControl_->gapWidth = 5;
  pageControl_->hidesForSinglePage = true;
  strip_->addSubview(pageControl_);
  setupPageControl();
}

// The page control is sized n*(diameter+gap)+gap, right-aligned 10 points from the strip edge, 15
// tall and vertically centred. Example: 4 pages, diameter 8, gap 5 give width 57. On a 320-wide
// strip that puts it at x 253 and makes the title 243 wide. With no data source n is 0 and the
// width is just the gap.
void NewsBannerView::setupPageControl() {
  auto source = dataSource.lock();
  long n = source ? source->numberOfPagesInBannerView(*this) : 0;
  double width = static_cast<double>(n) * static_cast<double>(pageControl_->diameter + pageControl_->gapWidth) +
                 static_cast<double>(pageControl_->gapWidth);
  double stripWidth = strip_->bounds().size.width, stripHeight = strip_->bounds().size.height;
  pageControl_->setFrame(ui::Rect(stripWidth - width - 10, (stripHeight - 15) / 2, width, 15));
  pageControl_->setNumberOfPages(n);
  // The title runs up to the page control.
  titleLabel_->setFrame(ui::Rect(5, 5, pageControl_->frame().origin.x - 10, stripHeight - 10));
}

void NewsBannerView::resetNewsTitle() {
  auto source = dataSource.lock();
  long n = source ? source->numberOfPagesInBannerView(*this) : 0;
  // The title is empty when the source is gone, the index is at or past the count, or the item is
  // null.
  auto item = source && currentPageIndex < n ? source->bannerView(*this, currentPageIndex) : nullptr;
  titleLabel_->setText(item ? item->title() : "");
}

// The index is reset in all three places and the strip refreshed before the scroll view reloads
// last.
void NewsBannerView::reloadData() {
  currentPageIndex = 0;
  pageControl_->setCurrentPage(0);
  scroll_->setCurrentPageIndex(0);
  setupPageControl();
  resetNewsTitle();
  scroll_->reloadData();
}

void NewsBannerView::setAutoScrollDuration(double seconds) {
  autoScrollDuration_ = seconds;
  // scroll_ is null until build has run, so only the stored value changes then.
  if (scroll_) scroll_->setPageInterval(seconds);
}

// Both auto-scroll calls need build to have run, since they use scroll_ unchecked.
void NewsBannerView::startAutoScrollBanner() { scroll_->startAutoScroll(); }

void NewsBannerView::stopAutoScrollBanner() { scroll_->stopAutoScroll(); }

void NewsBannerView::setThumbImage(ui::ImagePtr image) { pageControl_->setThumbImage(std::move(image)); }

void NewsBannerView::setSelectedThumbImage(ui::ImagePtr image) {
  pageControl_->setSelectedThumbImage(std::move(image));
}

long NewsBannerView::numberOfPagesInInfiniteScrollView(ui::InfinitePagingScrollView&) {
  auto source = dataSource.lock();
  return source ? source->numberOfPagesInBannerView(*this) : 0;
}

ui::ViewPtr NewsBannerView::pageAtIndex(ui::InfinitePagingScrollView& scroll, long index) {
  auto source = dataSource.lock();
  // Returns no page when the source is gone or empty.
  if (!source || source->numberOfPagesInBannerView(*this) == 0) return nullptr;
  // A recycled page is reused only if it is an InfinitePage; otherwise a new picture-style page is
  // made.
  auto page = std::dynamic_pointer_cast<ui::InfinitePage>(scroll.dequeueReusablePage());
  if (!page) page = ui::InfinitePage::make(bounds(), ui::InfinitePageStyle::Picture);
  auto picture = page->imageView();
  // The empty-recognizer check adds the tap handler once per picture view, so recycled pages do
  // not collect duplicates.
  if (picture->gestureRecognizers().empty()) {
    picture->setUserInteractionEnabled(true);
    // The handler captures a weak pointer so the recognizer does not keep the banner alive.
    std::weak_ptr<NewsBannerView> weak = std::static_pointer_cast<NewsBannerView>(shared_from_this());
    picture->addGestureRecognizer(ui::TapGestureRecognizer::make([weak](ui::GestureRecognizer&) {
      // The handler reports currentPageIndex rather than this page's index, because the same page
      // view may be reused for another index.
      if (auto self = weak.lock()) self->didSelectedPageAtIndex(self->currentPageIndex);
    }));
  }
  picture->setContentMode(ui::ContentMode::ScaleAspectFill);
  picture->setClipsToBounds(true);
  auto item = source->bannerView(*this, index);
  // A null item loads an empty URL string, leaving the placeholder picture.
  UIImageViewAdditions::setImageWithURLString(picture, ModelValue(item ? item->thumbnail() : std::string()),
                                              ui::Image::named("news_banner_item_placeholder"));
  return page;
}

void NewsBannerView::pageChanged() {
  // The scroll view's index is the source of truth; the page control and title follow it.
  currentPageIndex = scroll_->currentPageIndex();
  pageControl_->setCurrentPage(currentPageIndex);
  resetNewsTitle();
}

void NewsBannerView::didScrollToNextPage(ui::InfinitePagingScrollView&) { pageChanged(); }

void NewsBannerView::didScrollToPreviousPage(ui::InfinitePagingScrollView&) { pageChanged(); }

void NewsBannerView::didTapAtIndex(ui::InfinitePagingScrollView&, long index) { didSelectedPageAtIndex(index); }

void NewsBannerView::didSelectedPageAtIndex(long index) {
  // Nothing happens when no delegate is set or it has been destroyed.
  if (auto listener = delegate.lock()) listener->bannerView(*this, index);
}
