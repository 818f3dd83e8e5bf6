#pragma once
// The grid of one album's photos inside the album picker, for the picture panel: the photos
// with their selection marks (numbered as the picker says), thumbnails cached around the
// visible area, the library's changes followed, and a white bottom bar whose finish button
// counts the selection against nine: "完成(n/9)". The picker's album list makes one for each
// album opened (AlbumPicker::setGridFactory) and is its delegate. Main thread only.
#include <memory>
#include <optional>
#include <vector>

#include "kestrel/uikit/pictures/bh_picture_controls.h"
#include "platform/media/photos/album_picker.h"
#include "platform/ui/collection/collection_view.h"
#include "platform/ui/controllers/view_controller.h"

namespace ui {
class Button;
}

class TVQAssetsGridViewController : public ui::ViewController,
                                    public ui::CollectionViewDataSource,
                                    public ui::CollectionViewDelegateFlowLayout {
 public:
  static constexpr double kBottomBarHeight = BHPictureControls::kBottomBarHeight;
  static constexpr long kMaximumSelection = 9;

  static std::shared_ptr<TVQAssetsGridViewController> create();
  ~TVQAssetsGridViewController() override;

  // The picker holding the grid (found each time), and the album shown.
  std::shared_ptr<media::AlbumPicker> picker() const;
  const media::AssetCollection& assetCollection() const { return assetCollection_; }
  void setAssetCollection(media::AssetCollection collection) { assetCollection_ = std::move(collection); }
  // The picker's album list, told after every change of the library that the grid handled.
  std::shared_ptr<media::AlbumGridDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<media::AlbumGridDelegate> delegate) { delegate_ = std::move(delegate); }
  const media::FetchResult& fetchResult() const { return fetchResult_; }
  const std::shared_ptr<ui::CollectionView>& collectionView();
  const std::shared_ptr<ui::Button>& finishButton();
  const std::shared_ptr<media::CachingImageManager>& imageManager() const { return imageManager_; }
  const ui::Rect& previousPreheatRect() const { return previousPreheatRect_; }
  bool isShowingNoAssetsView() const;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

  // ui::CollectionViewDataSource / Delegate
  long numberOfItemsInSection(ui::CollectionView&, long section) override;
  ui::CollectionViewCellPtr cellForItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
  ui::CollectionReusableViewPtr viewForSupplementaryElementOfKind(ui::CollectionView&, const std::string& kind,
                                                                  const ui::IndexPath&) override;
  bool shouldSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
  void didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
  bool shouldDeselectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
  void didDeselectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
  bool shouldHighlightItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
  void didHighlightItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
  void didUnhighlightItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
  void scrollViewDidScroll(ui::ScrollView&) override;

  // Caches the thumbnails of the area about to be seen (only while in a window).
  void updateCachedAssets();
  void resetCachedAssets();

 private:
  class Changes;
  TVQAssetsGridViewController();
  void fetch();
  void updateSelectionInfo();
  void updateNoAssetsView();
  void assetSelectionChanged(const media::AssetPtr& asset, bool selected);
  void libraryChanged(const media::PhotoChange& change);
  ui::Size thumbnailSizeAt(long item);
  std::vector<media::AssetPtr> assetsIn(const ui::Rect& rect);

  media::AssetCollection assetCollection_;
  std::weak_ptr<media::AlbumGridDelegate> delegate_;
  media::FetchResult fetchResult_;
  std::shared_ptr<media::CachingImageManager> imageManager_;
  ui::Rect previousPreheatRect_;
  ui::Size previousBounds_;
  bool didLayoutSubviews_ = false;
  std::shared_ptr<ui::CollectionView> collectionView_;
  std::shared_ptr<ui::Button> finishButton_;
  ui::ViewPtr bottomBar_;
  std::shared_ptr<media::NoAssetsView> noAssetsView_;
  std::vector<std::shared_ptr<void>> observers_;
  std::shared_ptr<Changes> changes_;
};
