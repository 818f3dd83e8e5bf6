/*
 * Runs a full-screen, horizontally paged browser with one VRBrowserImageView per address in
 * imageURLStringsArray. The pages are built once, the first time the browser gets a superview, so
 * the address lists and showDetailButton must be set before it is added. Only the page scrolled to
 * is requested, using its thumbnail from the image cache as the placeholder. A text panel shows
 * the feed item's text, and a bottom bar shows its counts; a single tap fades both in or out, and
 * a double tap zooms the page. saveImage writes the shown picture to the photo album, with a
 * spinner and a timed notice in the key window.
 */
#include "kestrel/media/views/vr_photo_browser.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kestrel/core/helpers/album_helper.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/skin/web_images.h"
#include "platform/base/run_loop.h"
#include "platform/media/photos/photo_library.h"
#include "platform/net/image_downloader.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/progress_views.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/window/application.h"

namespace {

constexpr double kTextInset = 10;
constexpr double kTextTop = 12;

std::string feedText(const std::shared_ptr<TVQGameFeedItem>& item) {
  // Without a feed item, or when its content is not text, the text is empty and the panel stays
  // hidden.
  if (!item || !item->feedContent.isText()) return "";
  return item->feedContent.string();
}

}  // namespace

VRPhotoBrowser::VRPhotoBrowser(const ui::Rect& frame) : ui::View(frame) { setBackgroundColor(kPhotoBrowserGrey); }

std::shared_ptr<VRPhotoBrowser> VRPhotoBrowser::make(const ui::Rect& frame) {
  return std::make_shared<VRPhotoBrowser>(frame);
}

std::shared_ptr<VRPhotoBrowserBottomBar> VRPhotoBrowser::bottomBar() {
  if (!bottomBar_) bottomBar_ = VRPhotoBrowserBottomBar::make();
  return bottomBar_;
}

void VRPhotoBrowser::setFeedItem(std::shared_ptr<TVQGameFeedItem> item) {
  feedItem_ = std::move(item);
  auto bar = bottomBar();
  // Without a feed item the bar shows zero likes and zero comments, and the like button is not
  // selected.
  bar->setLikeCount(feedItem_ ? static_cast<long>(feedItem_->diggCount.longLongValue()) : 0);
  bar->setCommentCount(feedItem_ ? static_cast<long>(feedItem_->commentCount.longLongValue()) : 0);
  bar->setLikeButtonIsSelected(feedItem_ && feedItem_->isDigg);
  updateTextPanel();
}

void VRPhotoBrowser::didMoveToSuperview() {
  // Runs only on the first move into a superview; a later removal or re-adding builds nothing
  // again.
  if (!superview() || built_) return;
  built_ = true;
  setupScrollView();
  setupTextPanelAndBottomBar();
  // The bars start hidden: the first tap shows them.
  toggleBars();
  setupImageOfImageViewForIndex(currentImageIndex);
}

void VRPhotoBrowser::setupScrollView() {
  scrollView_ = ui::ScrollView::make();
  scrollView_->setPagingEnabled(true);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setShowsVerticalScrollIndicator(false);
  // This shared_ptr points at the browser's ScrollViewDelegate base while sharing ownership of the
  // whole browser.
  scrollView_->setDelegate(std::shared_ptr<ui::ScrollViewDelegate>(
      std::static_pointer_cast<VRPhotoBrowser>(shared_from_this()), static_cast<ui::ScrollViewDelegate*>(this)));
  addSubview(scrollView_);
  std::weak_ptr<VRPhotoBrowser> weak = std::static_pointer_cast<VRPhotoBrowser>(shared_from_this());
  for (size_t i = 0; i < imageURLStringsArray.size(); ++i) {
    auto page = VRBrowserImageView::make();
    // The tag records the page's position in the address list.
    page->setTag(static_cast<long>(i));
    std::weak_ptr<VRBrowserImageView> weakPage = page;
    auto doubleTap = ui::TapGestureRecognizer::make([weakPage](ui::GestureRecognizer&) {
      // A double tap toggles between the fitted size and twice that.
      if (auto p = weakPage.lock()) p->doubleTapToZommWithScale(p->isScaled() ? 1.0 : 2.0);
    });
    doubleTap->setNumberOfTapsRequired(2);
    auto singleTap = ui::TapGestureRecognizer::make([weak](ui::GestureRecognizer&) {
      auto b = weak.lock();
      if (!b) return;
      b->toggleBars();
      if (b->photoClickedOperation) b->photoClickedOperation();
    });
    // The single tap waits for the double tap to fail, so a double tap zooms without also toggling
    // the bars.
    singleTap->requireToFail(doubleTap);
    page->addGestureRecognizer(singleTap);
    page->addGestureRecognizer(doubleTap);
    scrollView_->addSubview(page);
    imageViews_.push_back(page);
  }
}

void VRPhotoBrowser::setupTextPanelAndBottomBar() {
  textPanel_ = ui::View::make();
  textPanel_->setBackgroundColor(ui::Color(0, 0, 0, 0.5));
  textLabel_ = ui::Label::make();
  textLabel_->setTextColor(ui::Color::white());
  textLabel_->setFont(ui::Font::system(15));
  textLabel_->setNumberOfLines(kTextPanelMaxLines);
  textPanel_->addSubview(textLabel_);
  addSubview(textPanel_);

  auto bar = bottomBar();
  // showDetailButton is read only here, at build time.
  bar->detailButton()->setHidden(!showDetailButton);
  std::weak_ptr<VRPhotoBrowser> weak = std::static_pointer_cast<VRPhotoBrowser>(shared_from_this());
  // The bar's closure reads the browser's closure when tapped, so the browser's closure can be set
  // or replaced after build.
  bar->detailButtonClickedOperation = [weak] {
    if (auto b = weak.lock(); b && b->detailButtonClickedOperation) b->detailButtonClickedOperation();
  };
  addSubview(bar);
  updateTextPanel();
}

void VRPhotoBrowser::updateTextPanel() {
  if (!textPanel_) return;
  const std::string text = feedText(feedItem_);
  textPanel_->setHidden(text.empty());
  textLabel_->setText(text);
  setNeedsLayout();
}

void VRPhotoBrowser::toggleBars() {
  // needsToHideExternView forces the bars to 0; otherwise a visible bar fades out and a hidden one
  // fades in.
  const double alpha = needsToHideExternView || bottomBar()->alpha() != 0 ? 0.0 : 1.0;
  auto bar = bottomBar_;
  auto panel = textPanel_;
  ui::View::animate(kBarFadeDuration, [bar, panel, alpha] {
    bar->setAlpha(alpha);
    if (panel) panel->setAlpha(alpha);
  });
}

void VRPhotoBrowser::show() {
  auto window = ui::Application::shared()->keyWindow();
  if (!window) return;
  setFrame(window->bounds());
  setAutoresizingMask(ui::Autoresizing::FlexibleSize);
  window->addSubview(std::static_pointer_cast<VRPhotoBrowser>(shared_from_this()));
  // Kept so that boundsSizeDidChange acts only while the browser sits in the window it was shown
  // in.
  shownInWindow_ = window;
}

void VRPhotoBrowser::boundsSizeDidChange(const ui::Size& oldSize) {
  ui::View::boundsSizeDidChange(oldSize);
  const auto window = shownInWindow_.lock();
  if (!window || superview() != window) return;
  // A size change, such as a rotation, drops the current page's zoom back to 1.
  if (currentImageIndex >= 0 && currentImageIndex < static_cast<long>(imageViews_.size()))
    imageViews_[static_cast<size_t>(currentImageIndex)]->eliminateScale();
}

void VRPhotoBrowser::layoutSubviews() {
  ui::View::layoutSubviews();
  if (!built_) return;
  const ui::Size size = bounds().size;
  const double barHeight = VRPhotoBrowserBottomBar::kHeight;
  // The scroll view is kPageGap wider than the browser and shifted left by half of it. Each page
  // is inset by half the gap on both sides, so every picture is as wide as the browser, and
  // neighbouring pictures are kPageGap apart while swiping.
  const ui::Rect scrollFrame(-kPageGap / 2, 0, size.width + kPageGap, size.height - barHeight);
  // While the pages are resized the scroll view may clamp its offset into another page; that
  // is no scroll of the user's, and the shown page stays the one it was.
  const long shownPage = currentImageIndex;
  // Set while the pages are resized so that scrollViewDidScroll ignores the scrolls caused by
  // resizing.
  resizingPages_ = true;
  scrollView_->setFrame(scrollFrame);
  const double pageWidth = scrollFrame.size.width;
  for (size_t i = 0; i < imageViews_.size(); ++i) {
    imageViews_[i]->setFrame(
        ui::Rect(i * pageWidth + kPageGap / 2, 0, pageWidth - kPageGap, scrollFrame.size.height));
  }
  scrollView_->setContentSize(ui::Size(imageViews_.size() * pageWidth, scrollFrame.size.height));
  resizingPages_ = false;
  // The page is placed when the page width changes, not on every pass (that would undo a drag).
  if (pageWidth != laidOutPageWidth_) {
    laidOutPageWidth_ = pageWidth;
    scrollView_->setContentOffset(ui::Point(shownPage * pageWidth, 0));
  }

  // The panel is as tall as the label's fitted text plus 12 points above and below, and it sits
  // just above the bar. For example, 36 points of text give a 60-point panel.
  if (!textPanel_->isHidden()) {
    const double labelWidth = size.width - 2 * kTextInset;
    const ui::Size fits = textLabel_->sizeThatFits(ui::Size(labelWidth, std::numeric_limits<double>::max()));
    textLabel_->setFrame(ui::Rect(kTextInset, kTextTop, labelWidth, std::ceil(fits.height)));
    const double panelHeight = kTextTop + std::ceil(fits.height) + kTextTop;
    textPanel_->setFrame(ui::Rect(0, size.height - barHeight - panelHeight, size.width, panelHeight));
  }
  bottomBar_->setFrame(ui::Rect(0, size.height - barHeight, size.width, barHeight));
}

void VRPhotoBrowser::scrollViewDidScroll(ui::ScrollView& scrollView) {
  if (imageViews_.empty() || resizingPages_) return;
  const double pageWidth = scrollView.bounds().size.width;
  if (pageWidth <= 0) return;
  const double x = scrollView.contentOffset().x;
  // Rounds to the nearest page. For example, with 400-point pages an offset of 250 gives floor(450
  // / 400) = 1.
  long index = static_cast<long>(std::floor((x + pageWidth / 2) / pageWidth));
  index = std::clamp(index, 0L, static_cast<long>(imageViews_.size()) - 1);
  // Measured against the page's own offset, so that a zoomed picture far down the row is not
  // reset while it rests in place.
  const double away = x - index * pageWidth;
  // Once the nearest page is dragged more than kResetZoomDistance from its resting offset, its
  // zoom animates back to identity and is then removed. In the example above, 250 − 400 = −150.
  if (std::abs(away) > kResetZoomDistance) {
    auto page = imageViews_[static_cast<size_t>(index)];
    if (page->isScaled()) {
      std::weak_ptr<VRBrowserImageView> weak = page;
      ui::View::animate(
          VRBrowserImageView::kZoomAnimationDuration,
          [weak] {
            if (auto p = weak.lock(); p && p->zoomingImageView()) p->zoomingImageView()->setTransform(ui::AffineTransform());
          },
          [weak](bool) {
            if (auto p = weak.lock()) p->eliminateScale();
          });
    }
  }
  // Every scroll report, even one within a page, requests the nearest page and reports it through
  // didScrollToIndex.
  setupImageOfImageViewForIndex(index);
  if (didScrollToIndex) didScrollToIndex(index);
}

void VRPhotoBrowser::setupImageOfImageViewForIndex(long index) {
  if (index < 0 || index >= static_cast<long>(imageViews_.size())) return;
  // The index is recorded even when the page has already loaded.
  currentImageIndex = index;
  auto& page = imageViews_[static_cast<size_t>(index)];
  if (page->hasLoadedImage) return;
  ui::ImagePtr placeholder;
  // The placeholder is taken only from the cache; a thumbnail that is not cached means no
  // placeholder, not a fetch.
  if (static_cast<size_t>(index) < thumbImageURLStringsArray.size()) {
    if (auto cached = WebImages::downloader()->cachedImage(thumbImageURLStringsArray[static_cast<size_t>(index)],
                                                           WebImages::shownIn(*page))) {
      if (auto* image = std::any_cast<ui::ImagePtr>(&cached->image)) placeholder = *image;
    }
  }
  page->setImageWithURL(imageURLStringsArray[static_cast<size_t>(index)], placeholder);
  // The page is marked as loaded once the request starts, whatever its outcome, so scrolling back
  // does not request it again.
  page->hasLoadedImage = true;
}

ui::ImagePtr VRPhotoBrowser::currentImage() const {
  if (!scrollView_ || imageViews_.empty()) return nullptr;
  const double pageWidth = scrollView_->bounds().size.width;
  if (pageWidth <= 0) return nullptr;
  // Truncates rather than rounds, so with 400-point pages an offset of 250 still gives page 0.
  const long index = static_cast<long>(scrollView_->contentOffset().x / pageWidth);
  if (index < 0 || index >= static_cast<long>(imageViews_.size())) return nullptr;
  return imageViews_[static_cast<size_t>(index)]->image();
}

ui::Point VRPhotoBrowser::centreInKeyWindow() const {
  auto window = ui::Application::shared()->keyWindow();
  const ui::Point centre(bounds().size.width / 2, bounds().size.height / 2);
  // The browser's centre in window coordinates, or in its own coordinates when there is no key
  // window.
  return window ? convertPointTo(centre, std::static_pointer_cast<ui::View>(window)) : centre;
}

void VRPhotoBrowser::saveImage() {
  auto window = ui::Application::shared()->keyWindow();
  // A second save replaces the spinner of the first one.
  if (indicatorView_) indicatorView_->removeFromSuperview();
  indicatorView_ = ui::ActivityIndicatorView::make(ui::ActivityIndicatorStyle::WhiteLarge);
  indicatorView_->setCenter(centreInKeyWindow());
  indicatorView_->startAnimating();
  if (window) window->addSubview(indicatorView_);

  // The spinner is the window's: the save's end takes it away even when the browser is gone.
  std::weak_ptr<VRPhotoBrowser> weak = std::static_pointer_cast<VRPhotoBrowser>(shared_from_this());
  std::weak_ptr<ui::ActivityIndicatorView> spinner = indicatorView_;
  ALAssetsLibraryAlbum::writeImageToSavedPhotosAlbum(
      media::PhotoLibrary::sharedPhotoLibrary(), currentImage(),
      [weak, spinner](const std::string&, const std::optional<base::Error>& error) {
        if (auto shown = spinner.lock()) shown->removeFromSuperview();
        auto b = weak.lock();
        // The result notice appears only while the browser still exists and is in a window.
        if (b && b->window()) b->showSaveResult(!error);
      });
}

void VRPhotoBrowser::willMoveToWindow(const std::shared_ptr<ui::Window>& newWindow) {
  ui::View::willMoveToWindow(newWindow);
  // Leaving the window takes the save spinner with it.
  if (!newWindow) removeSaveIndicator();
}

void VRPhotoBrowser::removeSaveIndicator() {
  if (!indicatorView_) return;
  indicatorView_->removeFromSuperview();
  indicatorView_.reset();
}

void VRPhotoBrowser::showSaveResult(bool saved) {
  removeSaveIndicator();
  auto window = ui::Application::shared()->keyWindow();
  if (!window) return;
  // A 150 × 60 notice centred in the key window, brought to the front, and removed after
  // kSaveNoticeDuration on the main run loop. It is held weakly, so it may already have been
  // removed by then.
  auto label = ui::Label::make(ui::Rect(0, 0, 150, 60));
  label->setCenter(centreInKeyWindow());
  label->setFont(ui::Font::boldSystem(17));
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setTextColor(ui::Color::white());
  label->setBackgroundColor(ui::Color::white(0.1, 0.9));
  label->layer()->setCornerRadius(5);
  label->setClipsToBounds(true);
  label->setText(saved ? kSaveSucceededText : kSaveFailedText);
  window->addSubview(label);
  window->bringSubviewToFront(label);
  std::weak_ptr<ui::Label> weakLabel = label;
  base::RunLoop::main().after(kSaveNoticeDuration, [weakLabel] {
    if (auto l = weakLabel.lock()) l->removeFromSuperview();
  });
}
