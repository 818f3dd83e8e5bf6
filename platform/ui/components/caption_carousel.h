#pragma once
// A caption carousel: one caption at a time, turning by itself (every 3 seconds by default,
// vertically unless told otherwise) through its items without end, and reporting the index
// of a tapped item. Built on the infinite paging scroll view, one label per page.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/components/infinite_paging_scroll_view.h"
#include "platform/ui/controls/label.h"

namespace ui {

class CaptionCarousel;

class CaptionCarouselDelegate {
 public:
  virtual ~CaptionCarouselDelegate() = default;
  virtual void didSelectItemAtIndex(CaptionCarousel&, long /*index*/) {}
};

class CaptionCarousel : public View {
 public:
  explicit CaptionCarousel(const Rect& frame, std::weak_ptr<CaptionCarouselDelegate> delegate = {},
                           ImagePtr placeholder = nullptr);
  ~CaptionCarousel() override;
  static std::shared_ptr<CaptionCarousel> make(const Rect& frame, std::weak_ptr<CaptionCarouselDelegate> delegate = {},
                                               ImagePtr placeholder = nullptr) {
    return std::make_shared<CaptionCarousel>(frame, std::move(delegate), std::move(placeholder));
  }

  std::shared_ptr<CaptionCarouselDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<CaptionCarouselDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::vector<std::string>& titles() const { return titles_; }
  // The captions (reloads; scrolling starts again from the first).
  void setTitles(std::vector<std::string> titles);
  long currentIndex() const { return paging_->currentPageIndex(); }

  Color captionTextColor() const { return textColor_; }
  void setCaptionTextColor(const Color& color);
  const Font& captionFont() const { return font_; }
  void setCaptionFont(const Font& font);
  std::optional<Color> captionBackgroundColor() const { return captionBackground_; }
  void setCaptionBackgroundColor(std::optional<Color> color);
  // The caption label's height, centred in the page (the page's height when 0).
  double captionHeight() const { return captionHeight_; }
  void setCaptionHeight(double height);
  InfinitePagingDirection scrollDirection() const { return paging_->direction(); }
  void setScrollDirection(InfinitePagingDirection direction) { paging_->setDirection(direction); }
  double autoScrollInterval() const { return paging_->pageInterval(); }
  void setAutoScrollInterval(double seconds) { paging_->setPageInterval(seconds); }
  const ImagePtr& placeholderImage() const { return placeholder_; }

  // The paging view inside, and the caption label of a page view.
  const std::shared_ptr<InfinitePagingScrollView>& pagingView() const { return paging_; }
  static std::shared_ptr<Label> captionLabel(const ViewPtr& page);

  void layoutSubviews() override;

 private:
  class Pages;
  void restyle(const std::shared_ptr<Label>& label) const;

  std::weak_ptr<CaptionCarouselDelegate> delegate_;
  ImagePtr placeholder_;
  std::vector<std::string> titles_;
  std::shared_ptr<InfinitePagingScrollView> paging_;
  std::shared_ptr<Pages> pages_;
  Color textColor_ = Color::white();
  Font font_ = Font::system(14);
  std::optional<Color> captionBackground_;
  double captionHeight_ = 0;
};

}  // namespace ui
