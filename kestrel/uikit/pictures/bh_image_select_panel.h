#pragma once
// The picture panel of the input panel (index 0): up to nine pictures picked from the photo
// library's albums or taken with the camera (and saved to the library first), shown in a
// strip with a delete button each and an add card at the end. A tap on a picture opens the
// full-screen pager over the picked photos. The delegate (the host screen) hears the number
// of pictures whenever it changes; the host reads dataSource() when it builds the post.
// Systems before version 8 have no photo framework: there the panel picks, saves, restores
// and previews asset-library pictures instead (usesPhotoFramework()). Main thread only.
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "kestrel/uikit/pictures/bh_asset_scroll_view.h"
#include "platform/media/capture/camera_picker.h"
#include "platform/media/photos/assets_library.h"
#include "platform/media/photos/album_picker.h"
#include "platform/ui/views/view.h"

namespace ui {
class ViewController;
}

class BHImagePancelCellModel;

class BHImageSelectViewDelegate {
 public:
  virtual ~BHImageSelectViewDelegate() = default;
  virtual void didSelectedImageCountChanged(long /*count*/) {}
  // The number of pictures after a restore.
  virtual void didLoadImages(long /*count*/) {}
  // Declared for hosts; the panel does not send it.
  virtual void toolbarItemDidSelected(long /*index*/) {}
};

class BHImageSelectPanel : public ui::View,
                           public BHAssetScrollViewDelegate,
                           public BHAssetScrollViewDataSource,
                           public media::AlbumPickerDelegate,
                           public media::CameraPickerDelegate {
 public:
  static constexpr double kHeight = 214;
  static constexpr long kMaxImageCount = 9;
  static constexpr const char* kMaximumNotice = "选择图片已达上限";
  // One picked picture: a library photo, a plain picture (a draft's stored image), or an
  // asset-library picture (systems before version 8).
  using Picture = std::variant<std::shared_ptr<BHImagePancelCellModel>, ui::ImagePtr, media::ALAssetPtr>;
  using DataSource = std::vector<Picture>;

  // A panel of the screen's width and the input panel's height for a host controller, which
  // presents the pickers and pushes the pager.
  static std::shared_ptr<BHImageSelectPanel> imageSelectPancelWithContainer(
      const std::shared_ptr<ui::ViewController>& container);
  // Whether the system has the photo framework (version 8 and later).
  static bool usesPhotoFramework();
  // The asset library of the older systems, one for the process.
  static const media::ALAssetsLibrary& defaultAssetsLibrary();
  // An asset-library picture at full resolution, upright (the cards' routine,
  // BHImagePanelCell::fullResolutionImageFromALAsset); any thread.
  static ui::ImagePtr fullResolutionImageFromALAsset(const media::ALAsset& asset);

  std::shared_ptr<BHImageSelectViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<BHImageSelectViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<ui::ViewController> container() const { return container_.lock(); }

  // The picked pictures in the panel's (and the post's) order.
  const DataSource& dataSource() const { return dataSource_; }
  // The host's list (at most nine are kept); reloadData shows it.
  virtual void setDataSource(DataSource dataSource);
  virtual void reloadData();
  // Removes every picture, the first one at a time; the delegate hears each new count.
  virtual void clearAllImageAssets();
  // Restores a draft's photos from their local identifiers, or from their asset-library
  // addresses before version 8 (gone ones are skipped).
  virtual void setSelectedAssets(std::vector<std::string> assets);
  // Replaces the selection with an album picker's result.
  void addSelectImagesToPanel(const std::vector<media::AssetPtr>& assets);
  void addSelectImagesToPanel(const std::vector<ui::ImagePtr>& images);
  void addSelectImagesToPanel(const std::vector<media::ALAssetPtr>& assets);
  // Appends one picture.
  void addSelectImageToPancel(const ui::ImagePtr& image);
  void postNotificationWithKey(const std::string& name);

  const std::shared_ptr<BHAssetScrollView>& assetScrollView() const { return assetScrollView_; }
  // The pickers while shown (tests drive them).
  std::shared_ptr<media::AlbumPicker> albumPicker() const { return albumPicker_.lock(); }
  std::shared_ptr<media::CameraPicker> cameraPicker() const { return cameraPicker_.lock(); }

  // Opening the sources (what the action sheet's buttons do).
  void openAlbum();
  void openCamera();

  // BHAssetScrollViewDelegate / DataSource
  void deleteCellAtIndex(long index) override;
  void addImageClicked() override;
  void assetItemClickedAtindex(long index) override;
  long numberOfAssetScrollViewItem() override;
  std::shared_ptr<BHImagePanelCell> cellForAssetItemAtIndex(long index) override;

  // media::AlbumPickerDelegate
  void albumPickerDidFinishPicking(media::AlbumPicker& picker, const std::vector<media::AssetPtr>& assets) override;
  void albumPickerDidCancel(media::AlbumPicker& picker) override;
  bool albumPickerShouldSelectAsset(media::AlbumPicker& picker, const media::Asset& asset) override;
  void albumPickerDidReachMaximum(media::AlbumPicker& picker) override;
  // media::CameraPickerDelegate
  void imagePickerDidFinishPicking(media::CameraPicker& picker, const media::PickedMedia& media) override;
  void imagePickerDidCancel(media::CameraPicker& picker) override;

 private:
  BHImageSelectPanel(const ui::Rect& frame, std::weak_ptr<ui::ViewController> container)
      : ui::View(frame), container_(std::move(container)) {}
  void build();
  void countChanged();
  void appendAndReload(Picture picture);
  std::vector<media::AssetPtr> pickedAssets() const;
  void presentAlbumPicker(const std::shared_ptr<media::AlbumPicker>& picker);
  void openAssetsLibraryPicker();
  void saveCameraPhotoToAssetsLibrary(const ui::ImagePtr& photo);
  void restoreFromAssetsLibrary(const std::vector<std::string>& urls);

  std::weak_ptr<ui::ViewController> container_;
  std::weak_ptr<BHImageSelectViewDelegate> delegate_;
  DataSource dataSource_;
  std::shared_ptr<BHAssetScrollView> assetScrollView_;
  std::weak_ptr<media::AlbumPicker> albumPicker_;
  std::weak_ptr<media::CameraPicker> cameraPicker_;
};
