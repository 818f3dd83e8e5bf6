/*
 * Shows the data source's pages in a horizontally paging collection. With two or more pages the
 * collection repeats them kRepeat times so scrolling looks endless, and an item maps back to its
 * page by taking it modulo the page count. reloadData reads the count again, sets up the page dots
 * and asks for one centring, which layoutSubviews performs once the view has a width. A repeating
 * timer calls automaticScroll; dragging stops the timer and ending a drag starts it again. The
 * view acts as its collection view's data source and delegate and passes cell filling and taps on
 * to its own weakly held data source and delegate.
 */
#include "kestrel/uikit/views/cycle_scroll_view.h"

#include <cmath>

#include "kestrel/core/skin/configuration.h"

// ---- PageCollectionViewCell --------------------------------------------------------------

PageCollectionViewCell::PageCollectionViewCell(const ui::Rect& frame) : ui::CollectionViewCell(frame) {
  // The image fills the cell and is cropped, not letterboxed.
  imageView_ = ui::ImageView::make(ui::Rect(ui::Point(), frame.size));
  imageView_->setBackgroundColor(ui::Color::white(0.874));
  imageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  imageView_->setClipsToBounds(true);
  titleLabel_ = ui::Label::make();
  titleLabel_->setBackgroundColor(ui::Color(0, 0, 0, 0.5));
  titleLabel_->setTextColor(ui::Color::white());
  titleLabel_->setFont(ui::Font::system(14));
  titleLabel_->setHidden(true);
}

void PageCollectionViewCell::setTitle(std::optional<std::string> title) {
  title_ = std::move(title);
  // The leading spaces move the text in from the strip's left edge.
  titleLabel_->setText(title_ ? "   " + *title_ : "");
  titleLabel_->setHidden(!title_);
}

void PageCollectionViewCell::prepareForReuse() {
  ui::CollectionViewCell::prepareForReuse();
  // Clears the image and title so a reused cell does not show the previous page while the data
  // source fills it.
  imageView_->setImage(nullptr);
  setTitle(std::nullopt);
}

void PageCollectionViewCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  // Both subviews are added to the content view on the first layout pass; the check stops later
  // passes from adding them again.
  if (imageView_->superview() != contentView()) {
    contentView()->addSubview(imageView_);
    contentView()->addSubview(titleLabel_);
  }
  auto size = bounds().size;
  imageView_->setFrame(ui::Rect(ui::Point(), size));
  // A 30-point strip along the cell's bottom edge.
  titleLabel_->setFrame(ui::Rect(0, size.height - 30, size.width, 30));
}

// ---- DotView -----------------------------------------------------------------------------

DotView::DotView(const ui::Rect& frame) : ui::PageDotView(frame) { initialization(); }

void DotView::initialization() {
  // Half the width as the corner radius makes a square frame round. A zero frame gives radius 0
  // until setFrame runs.
  layer()->setCornerRadius(bounds().size.width / 2);
  setClipsToBounds(true);
  setBackgroundColor(Configuration::mainBackgroundColor());
}

void DotView::setFrame(const ui::Rect& frame) {
  ui::PageDotView::setFrame(frame);
  layer()->setCornerRadius(frame.size.width / 2);
}

void DotView::setActive(bool active) {
  // Recomputed here in case the bounds changed without going through setFrame.
  layer()->setCornerRadius(bounds().size.width / 2);
  setBackgroundColor(active ? Configuration::mainTintColor() : Configuration::mainBackgroundColor());
}

// ---- CycleScrollView ---------------------------------------------------------------------

std::shared_ptr<CycleScrollView> CycleScrollView::cycleScrollViewWithFrame(
    const ui::Rect& frame, std::weak_ptr<CycleScrollViewDelegate> delegate,
    std::weak_ptr<CycleScrollViewDataSource> dataSource) {
  auto view = std::make_shared<CycleScrollView>(frame);
  view->delegate = std::move(delegate);
  view->dataSource = std::move(dataSource);
  // setup needs an owning shared_ptr, because it calls shared_from_this to register the view with
  // its collection view.
  view->setup();
  return view;
}

// Invalidating stops a scheduled timer from firing after the view is gone; its weak capture would
// make the call do nothing anyway.
CycleScrollView::~CycleScrollView() { stopTimer(); }

void CycleScrollView::setup() {
  setBackgroundColor(ui::Color::white());
  flowLayout_ = std::make_shared<ui::CollectionViewFlowLayout>();
  // Each item is the size of the whole view, so paging turns exactly one page; setFrame keeps the
  // two in step.
  flowLayout_->setItemSize(bounds().size);
  flowLayout_->setMinimumLineSpacing(0);
  flowLayout_->setMinimumInteritemSpacing(0);
  flowLayout_->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
  mainView_ = ui::CollectionView::make(bounds(), flowLayout_);
  mainView_->setBackgroundColor(ui::Color::clear());
  mainView_->setPagingEnabled(true);
  mainView_->setShowsHorizontalScrollIndicator(false);
  mainView_->setShowsVerticalScrollIndicator(false);
  mainView_->setScrollsToTop(false);
  mainView_->registerClass<PageCollectionViewCell>(kCellIdentifier);
  auto self = std::static_pointer_cast<CycleScrollView>(shared_from_this());
  mainView_->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
  mainView_->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self));
  addSubview(mainView_);
}

void CycleScrollView::setFrame(const ui::Rect& frame) {
  ui::View::setFrame(frame);
  if (flowLayout_) flowLayout_->setItemSize(frame.size);
}

void CycleScrollView::setAutoScrollTimeInterval(double seconds) {
  interval_ = seconds;
  // The timer starts even before the first reload or with fewer than two pages; automaticScroll
  // copes with both.
  setupTimer();
}

void CycleScrollView::setDotSize(const ui::Size& size) {
  dotSize_ = size;
  if (pageControl_) pageControl_->setDotSize(size);
}

void CycleScrollView::setHidesForSinglePage(bool hides) {
  hidesForSinglePage_ = hides;
  if (pageControl_) pageControl_->setHidesForSinglePage(hides);
}

void CycleScrollView::willMoveToSuperview(const ui::ViewPtr& newSuperview) {
  // Each move into a superview reloads; moving out, with a null superview, does not.
  if (newSuperview) reloadData();
}

void CycleScrollView::reloadData() {
  auto source = dataSource.lock();
  pages_ = source ? source->numberOfPages() : 0;
  if (pages_ >= 2) {
    // With 5 pages there are 500 items. The middle item, 250, is 50 × 5, so centring always lands
    // on page 0.
    total_ = pages_ * kRepeat;
    setupTimer();
  } else {
    total_ = pages_;  // a timer still running turns onto the one page, or finds none
  }
  if (!pageControl_) {
    pageControl_ = ui::PageControl::make();
    // The dots ignore touches, so they neither take taps nor turn pages.
    pageControl_->setDotFactory([] { return std::make_shared<DotView>(); });
    pageControl_->setUserInteractionEnabled(false);
    addSubview(pageControl_);
  }
  pageControl_->setDotSize(dotSize_);
  pageControl_->setHidesForSinglePage(hidesForSinglePage_);
  pageControl_->setNumberOfPages(pages_);
  // Page 0 matches the item that the coming centring scrolls to.
  pageControl_->setCurrentPage(0);
  mainView_->reloadData();
  needsCentering_ = true;
  setNeedsLayout();
}

void CycleScrollView::layoutSubviews() {
  mainView_->setFrame(bounds());
  // The collection lays out first so it knows its content size before scrolling to an item.
  mainView_->layoutIfNeeded();
  if (needsCentering_ && total_ != 0 && bounds().size.width > 0) {
    // Once per reload: a layout pass later (a scroll, a size change) keeps the page shown.
    needsCentering_ = false;
    mainView_->scrollToItemAtIndexPath(ui::IndexPath(0, total_ / 2), ui::CollectionViewScrollPosition::Left, false);
  }
  if (pageControl_) {
    auto size = pageControl_->sizeForNumberOfPages(pages_);
    // With pageControlAliment 0 the dots sit 10 points from the right edge; with any other value
    // they are centred.
    double x = pageControlAliment != 0 ? (bounds().size.width - size.width) / 2
                                       : mainView_->frame().size.width - size.width - 10;
    double y = mainView_->frame().size.height - size.height - 10;
    // The frame is already the dots' size: fitting the control to its minimum touch height
    // would push the dots below the carousel's bottom edge.
    pageControl_->setFrame(ui::Rect(x, y, size.width, size.height));
  }
}

long CycleScrollView::currentItem() const {
  double width = flowLayout_->itemSize().width;
  if (width <= 0) return 0;
  // Truncation counts a page that is partly scrolled as the lower one: an offset of 749 at width
  // 375 gives item 1.
  return static_cast<long>(std::trunc(mainView_->contentOffset().x / width));
}

void CycleScrollView::setupTimer() {
  stopTimer();
  // A weak capture, so the timer does not keep the view alive.
  std::weak_ptr<CycleScrollView> weak = std::static_pointer_cast<CycleScrollView>(shared_from_this());
  timer_ = base::Timer::scheduled(
      interval_, true,
      [weak](base::Timer&) {
        if (auto self = weak.lock()) self->automaticScroll();
      },
      /*commonModes=*/true);
  // Its pages move on by themselves: that is its part of a still screen that redraws.
  layer()->setRedrawsByDesign(true);
}

void CycleScrollView::stopTimer() {
  if (timer_) timer_->invalidate();
  timer_.reset();
  layer()->setRedrawsByDesign(false);
}

void CycleScrollView::automaticScroll() {
  // With no pages there is nothing to scroll to.
  if (total_ == 0) return;
  long next = currentItem() + 1;
  // At the end the view jumps without animation to the middle item. With 5 pages, item 499 (page
  // 4) gives 500 == total, so it jumps to 250, which is page 0, and the page order carries on.
  if (next == total_) {
    next /= 2;
    mainView_->scrollToItemAtIndexPath(ui::IndexPath(0, next), ui::CollectionViewScrollPosition::Left, false);
  }
  // After the jump, the animated scroll targets the item already shown and does not move.
  if (next < total_) {
    mainView_->scrollToItemAtIndexPath(ui::IndexPath(0, next), ui::CollectionViewScrollPosition::Left, true);
  }
}

ui::CollectionViewCellPtr CycleScrollView::cellForItemAtIndexPath(ui::CollectionView& view,
                                                                 const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<PageCollectionViewCell>(view.dequeueReusableCell(kCellIdentifier, indexPath));
  if (cell) {
    // The data source gets the page, not the repeated item: item 253 of 5 pages is page 3.
    if (auto source = dataSource.lock()) source->collectionViewCell(*cell, pageOf(indexPath.item()), *this);
  }
  return cell;
}

void CycleScrollView::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) {
  if (auto listener = delegate.lock()) listener->cycleScrollView(*this, pageOf(indexPath.item()));
}

void CycleScrollView::scrollViewDidScroll(ui::ScrollView& scrollView) {
  if (pages_ <= 0 || !pageControl_) return;
  double width = scrollView.bounds().size.width;
  if (width <= 0) return;
  // Adding half a width rounds to the nearest item. Offset 560 at width 375 gives 1.99, so item 1;
  // offset 570 gives 2.01, so item 2.
  long index = static_cast<long>(std::trunc((scrollView.contentOffset().x + width / 2) / width));
  pageControl_->setCurrentPage(index % pages_);
}

void CycleScrollView::scrollViewWillBeginDragging(ui::ScrollView&) { stopTimer(); }

// Ending a drag starts a fresh timer, so the next automatic turn comes a full interval later.
void CycleScrollView::scrollViewDidEndDragging(ui::ScrollView&, bool) { setupTimer(); }
