/*
 * Pages through a fixed list of assets, one page controller built on demand per index. The title
 * shows the 1-based page number, and the toolbar holds a play item only on video pages. Single
 * taps on a page toggle full screen, which fades the bars out and in. Play, pause and end
 * notifications from the pages swap the play and pause items and enter or leave full screen.
 * Notification tokens are kept in observers_ and released in the destructor.
 */
#include "kestrel/uikit/pictures/tvq_assets_page_view_controller.h"

#include "kestrel/uikit/pictures/bh_picture_controls.h"
#include "platform/base/notification_center.h"
#include "platform/media/photos/asset_page.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controllers/bars.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/views/view.h"

namespace {
// The duration passed to each full-screen bar fade.
constexpr double kFullScreenDuration = 0.2;
}  // namespace

// answerOwnPages is called once the pager is owned by a shared_ptr, before the caller receives it.
std::shared_ptr<TVQAssetsPageViewController> TVQAssetsPageViewController::create(std::vector<media::AssetPtr> assets) {
  auto pager = std::shared_ptr<TVQAssetsPageViewController>(new TVQAssetsPageViewController(std::move(assets)));
  pager->answerOwnPages();
  return pager;
}

TVQAssetsPageViewController::TVQAssetsPageViewController(std::vector<media::AssetPtr> assets)
    : BHPicturePagerViewController(true), assets_(std::move(assets)) {
  setAutomaticallyAdjustsScrollViewInsets(false);
}

TVQAssetsPageViewController::~TVQAssetsPageViewController() { removeObservers(); }

// Clearing the list means a second call removes nothing again.
void TVQAssetsPageViewController::removeObservers() {
  for (const auto& token : observers_) base::NotificationCenter::defaultCenter().removeObserver(token);
  observers_.clear();
}

// Made once and reused, so toggling between play and pause always shows the same two items.
const std::shared_ptr<ui::BarButtonItem>& TVQAssetsPageViewController::playButton() {
  if (!playButton_) playButton_ = makeMediaItem("PlayButton", true);
  return playButton_;
}

const std::shared_ptr<ui::BarButtonItem>& TVQAssetsPageViewController::pauseButton() {
  if (!pauseButton_) pauseButton_ = makeMediaItem("PauseButton", false);
  return pauseButton_;
}

// The item's action tells each asset page currently shown to play or pause; other page types are
// skipped. It holds the pager weakly.
std::shared_ptr<ui::BarButtonItem> TVQAssetsPageViewController::makeMediaItem(const char* imageName, bool play) {
  std::weak_ptr<TVQAssetsPageViewController> weak = std::static_pointer_cast<TVQAssetsPageViewController>(shared_from_this());
  return ui::BarButtonItem::withImage(ui::Image::named(imageName), ui::BarButtonItemStyle::Plain, [weak, play](ui::BarButtonItem&) {
    auto self = weak.lock();
    if (!self) return;
    for (const auto& page : self->viewControllers())
      if (auto assetPage = std::dynamic_pointer_cast<media::AssetPageViewController>(page)) {
        if (play) {
          assetPage->play();
        } else {
          assetPage->pause();
        }
      }
  });
}

// Returns null for any index outside the list; otherwise a new page each call.
ui::ViewControllerPtr TVQAssetsPageViewController::pageAt(long index) const {
  if (index < 0 || index >= static_cast<long>(assets_.size())) return nullptr;
  return media::AssetPageViewController::create(assets_[static_cast<size_t>(index)], allowsSelection_);
}

// Matches the page's asset against the list by pointer equality and returns the first match. It
// returns -1 for other page types or an asset not in the list.
long TVQAssetsPageViewController::indexOfPage(const ui::ViewController& page) const {
  auto* assetPage = dynamic_cast<const media::AssetPageViewController*>(&page);
  if (!assetPage) return -1;
  for (size_t i = 0; i < assets_.size(); ++i)
    if (assets_[i] == assetPage->asset()) return static_cast<long>(i);
  return -1;
}

// An invalid index is ignored, leaving the current page and pageIndex_ as they were.
void TVQAssetsPageViewController::setPageIndex(long index) {
  auto page = pageAt(index);
  if (!page) return;
  pageIndex_ = index;
  setViewControllers({page}, ui::PageViewControllerNavigationDirection::Forward, false);
  updateTitle();
  updateToolbar();
}

// pageIndex_ 0 shows page 1.
void TVQAssetsPageViewController::updateTitle() { showPageNumber(pageIndex_ + 1); }

// An out-of-range index leaves the toolbar untouched. A video page gets the play item centred
// between flexible spaces, and any other page gets an empty toolbar.
void TVQAssetsPageViewController::updateToolbar() {
  if (pageIndex_ < 0 || pageIndex_ >= static_cast<long>(assets_.size())) return;
  const auto& asset = assets_[static_cast<size_t>(pageIndex_)];
  if (asset && asset->mediaType == media::AssetMediaType::Video) {
    setToolbarItems({ui::BarButtonItem::flexibleSpace(), playButton(), ui::BarButtonItem::flexibleSpace()});
  } else {
    setToolbarItems({});
  }
}

void TVQAssetsPageViewController::viewDidLoad() {
  BHPicturePagerViewController::viewDidLoad();
  // The black background view is inserted at index 0, behind the pages, and resizes with the
  // pager.
  pageView_ = std::make_shared<media::AssetsPageBackgroundView>(view()->bounds());
  pageView_->setPageBackgroundColor(ui::Color::black());
  pageView_->setFullscreenBackgroundColor(ui::Color::black());
  pageView_->setAutoresizingMask(ui::Autoresizing::FlexibleSize);
  view()->insertSubview(pageView_, 0);

  std::weak_ptr<TVQAssetsPageViewController> weak = std::static_pointer_cast<TVQAssetsPageViewController>(shared_from_this());
  updateToolbar();

  auto& center = base::NotificationCenter::defaultCenter();
  observers_.push_back(center.addObserver(media::kAssetZoomViewDidTapNotification, nullptr, [weak](const base::Notification& n) {
    auto self = weak.lock();
    if (!self) return;
    // Only a recogniser of one tap toggles (a double tap zooms).
    auto tap = std::static_pointer_cast<ui::TapGestureRecognizer>(n.object);
    if (tap && tap->numberOfTapsRequired() != 1) return;
    // statusBarHidden_ serves as the current full-screen state, so each single tap flips it.
    self->setFullScreen(!self->statusBarHidden_);
  }));
  // Shows the pause item while playing and the play item otherwise, centred as in updateToolbar.
  auto swapItem = [weak](bool playing) {
    auto self = weak.lock();
    if (!self) return;
    self->setToolbarItems({ui::BarButtonItem::flexibleSpace(), playing ? self->pauseButton() : self->playButton(),
                           ui::BarButtonItem::flexibleSpace()});
  };
  observers_.push_back(center.addObserver(media::kAssetPageWillPlayNotification, nullptr, [weak, swapItem](const base::Notification&) {
    swapItem(true);
    if (auto self = weak.lock()) self->setFullScreen(true);
  }));
  // Pausing only swaps the item; the pager stays in full screen.
  observers_.push_back(center.addObserver(media::kAssetPageWillPauseNotification, nullptr,
                                          [swapItem](const base::Notification&) { swapItem(false); }));
  observers_.push_back(center.addObserver(media::kAssetPageDidPlayToEndNotification, nullptr, [weak, swapItem](const base::Notification&) {
    swapItem(false);
    if (auto self = weak.lock()) self->setFullScreen(false);
  }));
}

// Entering fades both bars to transparent and hides them once the fade ends. Leaving shows the
// navigation bar at alpha 0 and fades it in.
void TVQAssetsPageViewController::setFullScreen(bool fullScreen) {
  auto navigation = navigationController();
  const bool video = pageIndex_ >= 0 && pageIndex_ < static_cast<long>(assets_.size()) &&
                     assets_[static_cast<size_t>(pageIndex_)]->mediaType == media::AssetMediaType::Video;
  statusBarHidden_ = fullScreen;
  std::weak_ptr<TVQAssetsPageViewController> weak = std::static_pointer_cast<TVQAssetsPageViewController>(shared_from_this());
  if (fullScreen) {
    if (pageView_) pageView_->enterFullscreen();
    ui::View::animate(kFullScreenDuration, [weak, navigation] {
      if (auto self = weak.lock()) self->setNeedsStatusBarAppearanceUpdate();
      if (!navigation) return;
      navigation->navigationBar()->setAlpha(0);
      navigation->toolbar()->setAlpha(0);
    }, [navigation](bool) {
      if (!navigation) return;
      navigation->setNavigationBarHidden(true, false);
      navigation->setToolbarHidden(true, false);
    });
  } else {
    if (pageView_) pageView_->exitFullscreen();
    if (navigation) {
      navigation->setNavigationBarHidden(false, false);
      navigation->navigationBar()->setAlpha(0);
      // Only a video page unhides the toolbar, so on a photo page it stays hidden even though its
      // alpha returns to 1.
      if (video) {
        navigation->setToolbarHidden(false, false);
        navigation->toolbar()->setAlpha(0);
      }
    }
    ui::View::animate(kFullScreenDuration, [weak, navigation] {
      if (auto self = weak.lock()) self->setNeedsStatusBarAppearanceUpdate();
      if (!navigation) return;
      navigation->navigationBar()->setAlpha(1);
      navigation->toolbar()->setAlpha(1);
    });
  }
}

// Called after a swipe. It resets the toolbar to the play item on a video page, even if the
// previous page was playing.
void TVQAssetsPageViewController::didTurnToPage(long index) {
  pageIndex_ = index;
  updateTitle();
  updateToolbar();
}
