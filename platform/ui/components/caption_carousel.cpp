/*
 * Shows caption strings one per page in an infinite paging scroll view that turns by itself. The
 * nested Pages object is both data source and delegate: it builds or reuses a page holding a
 * tagged label, styles it from the carousel's fields and passes taps to the carousel's delegate.
 * setTitles installs the data source, goes back to page 0 and runs autoscroll only for two or more
 * titles. The style setters restyle the pages already held, and a new caption height reloads.
 */
#include "platform/ui/components/caption_carousel.h"

namespace ui {

namespace {
// The tag is how captionLabel finds the label again in a reused page.
constexpr long kCaptionTag = 7301;
}  // namespace

// Feeds the paging view with caption pages and passes taps on.
class CaptionCarousel::Pages : public InfinitePagingDataSource, public InfinitePagingDelegate {
 public:
  // owner_ is a raw back-pointer; the carousel's destructor unhooks this object from the paging
  // view.
  explicit Pages(CaptionCarousel* owner) : owner_(owner) {}
  long numberOfPagesInInfiniteScrollView(InfinitePagingScrollView&) override {
    return static_cast<long>(owner_->titles_.size());
  }
  ViewPtr pageAtIndex(InfinitePagingScrollView& view, long index) override {
    // Indices outside the titles yield no page.
    if (index < 0 || static_cast<size_t>(index) >= owner_->titles_.size()) return nullptr;
    auto page = view.dequeueReusablePage();
    // Only a new page gets a label; the styling, text and frame below run for new and reused pages
    // alike.
    if (!page) {
      page = View::make(view.bounds());
      auto label = Label::make();
      label->setTag(kCaptionTag);
      page->addSubview(label);
    }
    auto label = captionLabel(page);
    owner_->restyle(label);
    label->setText(owner_->titles_[static_cast<size_t>(index)]);
    Rect b = view.bounds();
    // Height 0 lets the label fill the page; a 40-point page with height 20 puts the label at y
    // 10.
    double h = owner_->captionHeight_ > 0 ? owner_->captionHeight_ : b.height();
    label->setFrame(Rect(0, (b.height() - h) / 2, b.width(), h));
    return page;
  }
  void didTapAtIndex(InfinitePagingScrollView&, long index) override {
    if (auto d = owner_->delegate()) d->didSelectItemAtIndex(*owner_, index);
  }

 private:
  CaptionCarousel* owner_;
};

CaptionCarousel::CaptionCarousel(const Rect& frame, std::weak_ptr<CaptionCarouselDelegate> delegate, ImagePtr placeholder)
    : View(frame), delegate_(std::move(delegate)), placeholder_(std::move(placeholder)) {
  // The data source is not set here, only in setTitles.
  paging_ = InfinitePagingScrollView::make(Rect(Point(), frame.size), InfinitePagingDirection::Vertical);
  paging_->setAutoresizingMask(Autoresizing::FlexibleSize);
  paging_->setPageInterval(3);
  pages_ = std::make_shared<Pages>(this);
  paging_->setDelegate(pages_);
}

CaptionCarousel::~CaptionCarousel() {
  // Stops the timer and clears both links before Pages, which points back here, can be used again.
  paging_->stopAutoScroll();
  paging_->setDataSource({});
  paging_->setDelegate({});
}

std::shared_ptr<Label> CaptionCarousel::captionLabel(const ViewPtr& page) {
  return page ? std::dynamic_pointer_cast<Label>(page->viewWithTag(kCaptionTag)) : nullptr;
}

void CaptionCarousel::restyle(const std::shared_ptr<Label>& label) const {
  if (!label) return;
  label->setTextColor(textColor_);
  label->setFont(font_);
  label->setBackgroundColor(captionBackground_);
}

void CaptionCarousel::setTitles(std::vector<std::string> titles) {
  titles_ = std::move(titles);
  // The paging view is added only when sharedAs<View>() yields a pointer; layoutSubviews tries
  // again.
  if (paging_->superview().get() != this && sharedAs<View>()) addSubview(paging_);
  // Reload with the new count before moving to the first page: arranging with the old
  // count would ask for pages the new titles no longer have.
  paging_->setDataSource(pages_);
  paging_->setCurrentPageIndex(0);
  // With one title or none there is nothing to turn to.
  if (titles_.size() > 1) {
    paging_->startAutoScroll();
  } else {
    paging_->stopAutoScroll();
  }
}

void CaptionCarousel::setCaptionTextColor(const Color& color) {
  textColor_ = color;
  // Only pages the paging view holds now are restyled; later pages take the fields in pageAtIndex.
  for (const auto& p : paging_->pageViews()) restyle(captionLabel(p));
}

void CaptionCarousel::setCaptionFont(const Font& font) {
  font_ = font;
  for (const auto& p : paging_->pageViews()) restyle(captionLabel(p));
}

void CaptionCarousel::setCaptionBackgroundColor(std::optional<Color> color) {
  captionBackground_ = color;
  for (const auto& p : paging_->pageViews()) restyle(captionLabel(p));
}

void CaptionCarousel::setCaptionHeight(double height) {
  // An equal height skips the reload, and with no titles there is nothing to reload.
  if (height == captionHeight_) return;
  captionHeight_ = height;
  if (!titles_.empty()) paging_->reloadData();
}

void CaptionCarousel::layoutSubviews() {
  if (paging_->superview().get() != this && sharedAs<View>()) addSubview(paging_);
  paging_->setFrame(bounds());
}

}  // namespace ui
