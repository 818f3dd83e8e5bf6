/*
 * Shows one photo or video asset as a full-screen page and paints the background behind such
 * pages. The page holds a scroll view with an aspect-fit image view, filled once a screen-sized
 * high-quality image arrives. A double tap toggles a twofold zoom, and a single tap is posted on
 * the default centre only after the double tap fails. play creates the video player on its first
 * call and lays the player's view over the picture. play, pause and the player's finish each post
 * a page notification with the page as object.
 */
#include "platform/media/photos/asset_page.h"

#include <algorithm>

#include "platform/base/notification_center.h"
#include "platform/media/photos/image_manager.h"
#include "platform/media/video/video_player.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/scroll/scroll_view.h"
#include "platform/ui/window/screen.h"

namespace media {

// ---- Background --------------------------------------------------------------------------------

AssetsPageBackgroundView::AssetsPageBackgroundView(const ui::Rect& frame) : ui::View(frame) {
  // The background takes no touches; apply() gives it the normal colour from the start.
  setUserInteractionEnabled(false);
  apply();
}

void AssetsPageBackgroundView::setPageBackgroundColor(const ui::Color& color) {
  normal_ = color;
  apply();
}

void AssetsPageBackgroundView::setFullscreenBackgroundColor(const ui::Color& color) {
  fullscreen_ = color;
  apply();
}

void AssetsPageBackgroundView::enterFullscreen() {
  isFullscreen_ = true;
  apply();
}

void AssetsPageBackgroundView::exitFullscreen() {
  isFullscreen_ = false;
  apply();
}

// Every setter and mode change ends here, so the shown colour always follows the latest colours
// and mode.
void AssetsPageBackgroundView::apply() { setBackgroundColor(isFullscreen_ ? fullscreen_ : normal_); }

// ---- The page ------------------------------------------------------------------------------------

std::shared_ptr<AssetPageViewController> AssetPageViewController::create(AssetPtr asset, bool allowsSelection) {
  return std::shared_ptr<AssetPageViewController>(new AssetPageViewController(std::move(asset), allowsSelection));
}

AssetPageViewController::AssetPageViewController(AssetPtr asset, bool allowsSelection)
    : asset_(std::move(asset)), allowsSelection_(allowsSelection) {}

AssetPageViewController::~AssetPageViewController() {
  // Dropping the observer keeps the finish closure from running for a player that outlives the
  // page.
  if (endToken_) base::NotificationCenter::defaultCenter().removeObserver(endToken_);
  if (player_) player_->shutdown();
}

void AssetPageViewController::loadView() {
  auto v = ui::View::make(ui::Screen::main().bounds());
  v->setBackgroundColor(std::nullopt);  // the pager's background shows through
  zoom_ = ui::ScrollView::make(v->bounds());
  zoom_->setAutoresizingMask(ui::Autoresizing::FlexibleSize);
  zoom_->setShowsHorizontalScrollIndicator(false);
  zoom_->setShowsVerticalScrollIndicator(false);
  imageView_ = ui::ImageView::make(v->bounds());
  imageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  zoom_->addSubview(imageView_);
  v->addSubview(zoom_);
  setView(v);
}

void AssetPageViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // The closures below hold the page weakly, so gestures and a pending image request do not keep
  // it alive.
  std::weak_ptr<AssetPageViewController> weak = std::static_pointer_cast<AssetPageViewController>(
      sharedAs<ui::ViewController>());
  // One tap tells the pager (after a double tap has failed); two zoom.
  auto doubleTap = ui::TapGestureRecognizer::make([weak](ui::GestureRecognizer&) {
    if (auto page = weak.lock()) page->toggleZoom();
  });
  doubleTap->setNumberOfTapsRequired(2);
  auto singleTap = ui::TapGestureRecognizer::make([](ui::GestureRecognizer& g) {
    // The notification's object is the recogniser itself, not the page.
    auto recogniser = std::static_pointer_cast<ui::GestureRecognizer>(g.shared_from_this());
    base::NotificationCenter::defaultCenter().post(kAssetZoomViewDidTapNotification, recogniser);
  });
  // Without this, each double tap would also post a single tap.
  singleTap->requireToFail(doubleTap);
  zoom_->addGestureRecognizer(doubleTap);
  zoom_->addGestureRecognizer(singleTap);
  // An empty page still gets its gestures but requests no image.
  if (!asset_) return;
  ui::Size screen = ui::Screen::main().bounds().size;
  double scale = ui::Screen::main().scale();
  ImageRequestOptions options;
  options.deliveryMode = ImageDeliveryMode::HighQualityFormat;
  options.networkAccessAllowed = true;
  // The size is in pixels: 375×812 points at scale 3 asks for 1125×2436; null images and pages
  // already gone are ignored.
  ImageManager::defaultManager()->requestImageForAsset(
      asset_, ui::Size(screen.width * scale, screen.height * scale), ImageContentMode::AspectFit, options,
      [weak](ui::ImagePtr image, const ImageResultInfo&) {
        auto page = weak.lock();
        if (!page || !image) return;
        page->imageView_->setImage(image);
        page->layoutPicture();
      });
}

void AssetPageViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  layoutPicture();
}

void AssetPageViewController::layoutPicture() {
  if (!zoom_) return;
  ui::Size size = zoom_->bounds().size;
  // A 300×500 zoom view gets a 600×1000 image view and content size when zoomed, which makes it
  // scroll.
  double factor = zoomed_ ? 2 : 1;
  imageView_->setFrame(ui::Rect(0, 0, size.width * factor, size.height * factor));
  zoom_->setContentSize(imageView_->frame().size);
  // The player's view tracks the visible bounds, not the zoomed picture.
  if (player_) player_->view()->setFrame(zoom_->bounds());
}

void AssetPageViewController::toggleZoom() {
  // Loads the view so zoom_ exists when toggled before showing.
  view();
  zoomed_ = !zoomed_;
  ui::Size size = zoom_->bounds().size;
  layoutPicture();
  // Zoomed in around the middle; back out at the origin.
  zoom_->setContentOffset(zoomed_ ? ui::Point(size.width / 2, size.height / 2) : ui::Point());
}

void AssetPageViewController::play() {
  // Only videos play; a call while playing does nothing and posts nothing.
  if (!asset_ || asset_->mediaType != AssetMediaType::Video || playing_) return;
  view();
  auto self = std::static_pointer_cast<AssetPageViewController>(sharedAs<ui::ViewController>());
  // Posted on every start, including a resume after pause.
  base::NotificationCenter::defaultCenter().post(kAssetPageWillPlayNotification, self);
  if (!player_) {
    player_ = VideoPlayer::create(asset_->path);
    player_->prepareToPlay();
    std::weak_ptr<AssetPageViewController> weak = self;
    // The observer listens only to this player, and a finish arriving while already paused is
    // ignored.
    endToken_ = base::NotificationCenter::defaultCenter().addObserver(
        kVideoPlayerPlaybackDidFinishNotification, player_.get(), [weak](const base::Notification&) {
          auto page = weak.lock();
          if (!page || !page->playing_) return;
          page->playing_ = false;
          base::NotificationCenter::defaultCenter().post(kAssetPageDidPlayToEndNotification, page);
        });
    auto pictures = player_->view();
    pictures->setFrame(zoom_->bounds());
    pictures->setAutoresizingMask(ui::Autoresizing::FlexibleSize);
    // The player's view passes taps through to the zoom view beneath it, keeping its gestures
    // working.
    pictures->setUserInteractionEnabled(false);
    view()->addSubview(pictures);
  }
  playing_ = true;
  player_->play();
}

void AssetPageViewController::pause() {
  // Posts nothing unless playback is running.
  if (!playing_ || !player_) return;
  auto self = std::static_pointer_cast<AssetPageViewController>(sharedAs<ui::ViewController>());
  base::NotificationCenter::defaultCenter().post(kAssetPageWillPauseNotification, self);
  playing_ = false;
  player_->pause();
}

std::string formattedCount(long count) {
  // The sign is set aside and put back at the end: -1234567 becomes "1,234,567", then
  // "-1,234,567".
  std::string digits = std::to_string(count < 0 ? -count : count);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before a digit when the digits left are a multiple of three: for "12345" at
    // index 2, three remain, giving "12,345".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return count < 0 ? "-" + out : out;
}

}  // namespace media
