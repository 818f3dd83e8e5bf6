#pragma once
// The full-screen pager over picked photos that the picture panel pushes when a picture is
// tapped: one photo a page with 30 points between pages, "n/count" in the navigation bar, a
// tap on a photo hides and shows the bars, and a video page gets play and pause in the
// toolbar. The navigation bar is made dark (black style, under a light status bar) and
// see-through while the pager shows, and put back when it goes. Main thread only.
#include <cstddef>
#include <memory>
#include <vector>

#include "kestrel/uikit/pictures/bh_picture_pager_view_controller.h"
#include "platform/media/photos/photo_library.h"

namespace ui {
class Label;
class BarButtonItem;
}  // namespace ui

namespace media {
class AssetsPageBackgroundView;
}

class TVQAssetsPageViewController : public BHPicturePagerViewController {
 public:
  static std::shared_ptr<TVQAssetsPageViewController> create(std::vector<media::AssetPtr> assets);
  ~TVQAssetsPageViewController() override;

  const std::vector<media::AssetPtr>& assets() const { return assets_; }
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
  // Shows the photo at that index without animation; an index outside the list is ignored.
  void setPageIndex(long index);
  long pageIndex() const { return pageIndex_; }
  bool isStatusBarHidden() const { return statusBarHidden_; }
  // The toolbar items of a video page ("PlayButton", "PauseButton"), made on first use; they
  // play or pause the page shown.
  const std::shared_ptr<ui::BarButtonItem>& playButton();
  const std::shared_ptr<ui::BarButtonItem>& pauseButton();
  const std::shared_ptr<media::AssetsPageBackgroundView>& pageView() const { return pageView_; }

  void setFullScreen(bool fullScreen);

  void viewDidLoad() override;
  bool prefersStatusBarHidden() const override { return statusBarHidden_; }

 private:
  explicit TVQAssetsPageViewController(std::vector<media::AssetPtr> assets);
  std::size_t pageCount() const override { return assets_.size(); }
  ui::ViewControllerPtr pageAt(long index) const override;
  long indexOfPage(const ui::ViewController& page) const override;
  void didTurnToPage(long index) override;
  void updateTitle();
  void updateToolbar();
  void removeObservers();
  std::shared_ptr<ui::BarButtonItem> makeMediaItem(const char* imageName, bool play);

  std::vector<media::AssetPtr> assets_;
  bool allowsSelection_ = false;
  bool statusBarHidden_ = false;
  long pageIndex_ = 0;
  std::shared_ptr<media::AssetsPageBackgroundView> pageView_;
  std::shared_ptr<ui::BarButtonItem> playButton_, pauseButton_;
  std::vector<std::shared_ptr<void>> observers_;
};
