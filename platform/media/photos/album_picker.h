#pragma once
// The album picker: the platform's screen for picking several photos from the photo library.
// A screen presents it modally. Inside, a navigation controller shows the album list ("All
// Photos" first, then the albums by name) and, pushed over it, the grid of the album opened
// (the default album's grid is shown at once). The grid shows thumbnails with selection marks
// (numbered in selection order when asked), a footer with the album's counts, an empty-album
// view, and a bottom bar with the done button.
//
// The picker keeps the selection: an ordered list of assets, in the order they were picked.
// A pick is refused when the asset is disabled, when the limit (maximumNumberOfSelection,
// 0 for none) is reached, or when the delegate says no; the picker shows nothing for a
// refusal (the delegate hears when the limit refused one). Each change
// posts kAlbumPickerDidSelectAssetNotification / kAlbumPickerDidDeselectAssetNotification
// (object: the asset) and then kAlbumPickerSelectedAssetsDidChangeNotification (object: a
// std::vector<AssetPtr>, the selection) on the default centre.
//
// The done button ends picking: the delegate hears the selection once per picker and
// dismisses the picker; cancel backs out (a delegate that does not handle it gets the picker
// dismissed, animated). A screen may put its own grid in place of the picker's
// (setGridFactory); such a grid finds its picker with AlbumPicker::pickerOf and uses the
// picker's operations and components below, and tells the album list of the library's changes
// (albumListDelegate). Tests drive the user's side with the user...() calls, as they do the
// camera picker.
//
// The camera picker's album is this picker in its one-at-a-tap form (setPicksSingleAsset),
// showing the album list or one album alone (setOnlyAlbum).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/photos/image_manager.h"
#include "platform/media/photos/photo_library.h"
#include "platform/ui/collection/collection_view_cell.h"
#include "platform/ui/collection/collection_view_layout.h"
#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"

namespace ui {
class CollectionView;
class NavigationController;
}

namespace media {

inline constexpr const char* kAlbumPickerSelectedAssetsDidChangeNotification =
    "AlbumPickerSelectedAssetsDidChangeNotification";
inline constexpr const char* kAlbumPickerDidSelectAssetNotification = "AlbumPickerDidSelectAssetNotification";
inline constexpr const char* kAlbumPickerDidDeselectAssetNotification = "AlbumPickerDidDeselectAssetNotification";

class AlbumPicker;

// Every hook but the finish is optional: the defaults answer as a delegate that does not
// say (allowed, enabled, scroll to the bottom, the picker's own layout).
class AlbumPickerDelegate {
 public:
  virtual ~AlbumPickerDelegate() = default;
  virtual void albumPickerDidFinishPicking(AlbumPicker& picker, const std::vector<AssetPtr>& assets) = 0;
  virtual void albumPickerDidCancel(AlbumPicker& picker);
  // The grid's layout for a content size; null keeps the picker's.
  virtual ui::CollectionViewLayoutPtr albumPickerLayoutForContentSize(AlbumPicker&, ui::Size) { return nullptr; }
  virtual bool albumPickerShouldScrollToBottomForAlbum(AlbumPicker&, const AssetCollection&) { return true; }
  virtual bool albumPickerShouldEnableAsset(AlbumPicker&, const Asset&) { return true; }
  virtual bool albumPickerShouldSelectAsset(AlbumPicker&, const Asset&) { return true; }
  // A tap tried to pick one more than the limit allows.
  virtual void albumPickerDidReachMaximum(AlbumPicker&) {}
  virtual void albumPickerDidSelectAsset(AlbumPicker&, const Asset&) {}
  // A photo tapped in a picker that picks one at a tap (setPicksSingleAsset).
  virtual void albumPickerDidPickAsset(AlbumPicker&, const AssetPtr&) {}
  virtual bool albumPickerShouldDeselectAsset(AlbumPicker&, const Asset&) { return true; }
  virtual void albumPickerDidDeselectAsset(AlbumPicker&, const Asset&) {}
  virtual bool albumPickerShouldHighlightAsset(AlbumPicker&, const Asset&) { return true; }
  virtual void albumPickerDidHighlightAsset(AlbumPicker&, const Asset&) {}
  virtual void albumPickerDidUnhighlightAsset(AlbumPicker&, const Asset&) {}
};

// What a grid tells the picker's album list when the library changed under its album: the
// list shows its albums' counts and key photos again.
class AlbumGridDelegate {
 public:
  virtual ~AlbumGridDelegate() = default;
  virtual void albumGridDidChangeAlbum(const AssetCollection& album) = 0;
};

// ---- Components a grid is built of ---------------------------------------------------------

// A thumbnail, with the duration of a video along its bottom.
class AssetThumbnailView : public ui::ImageView {
 public:
  explicit AssetThumbnailView(const ui::Rect& frame = ui::Rect());
  void bind(const ui::ImagePtr& image, const AssetPtr& asset);
  const AssetPtr& asset() const { return asset_; }
  void layoutSubviews() override;

 private:
  AssetPtr asset_;
  std::shared_ptr<ui::Label> duration_;
};

// A cell of the grid: the thumbnail, a dimming veil while disabled, and the selection mark
// (a tick, or the selection's number when the picker numbers them).
class AssetGridCell : public ui::CollectionViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "AssetGridCell";
  explicit AssetGridCell(const ui::Rect& frame = ui::Rect());
  void bind(const AssetPtr& asset);
  const AssetPtr& asset() const { return asset_; }
  const std::shared_ptr<AssetThumbnailView>& thumbnailView() const { return thumbnail_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  // 1-based place in the selection (0: none).
  size_t selectionIndex() const { return selectionIndex_; }
  void setSelectionIndex(size_t index);
  bool showsSelectionIndex() const { return showsIndex_; }
  void setShowsSelectionIndex(bool shows);
  // Whether the mark shows at all (a picker that picks one at a tap has none).
  bool showsSelectionMark() const { return !mark_->isHidden(); }
  void setShowsSelectionMark(bool shows) { mark_->setHidden(!shows); }
  void setSelected(bool selected) override;
  void prepareForReuse() override;
  void layoutSubviews() override;

 private:
  void updateMark();
  AssetPtr asset_;
  std::shared_ptr<AssetThumbnailView> thumbnail_;
  ui::ViewPtr veil_;
  std::shared_ptr<ui::Label> mark_;
  bool enabled_ = true, showsIndex_ = false;
  size_t selectionIndex_ = 0;
};

// The footer under an album's grid: its number of photos and videos.
class AssetsFooterView : public ui::CollectionReusableView {
 public:
  static constexpr const char* kReuseIdentifier = "AssetsFooterView";
  explicit AssetsFooterView(const ui::Rect& frame = ui::Rect());
  void bind(const FetchResult& result);
  std::string text() const { return label_->text(); }
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> label_;
};

// Behind an album's grid (white, under the transparent collection view).
class AssetsGridBackgroundView : public ui::View {
 public:
  explicit AssetsGridBackgroundView(const ui::Rect& frame = ui::Rect()) : ui::View(frame) {
    setBackgroundColor(ui::Color::white());
  }
};

// Shown over an album without photos.
class NoAssetsView : public ui::View {
 public:
  explicit NoAssetsView(const ui::Rect& frame = ui::Rect());
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> title_, message_;
};

// ---- The picker ----------------------------------------------------------------------------

class AlbumPicker : public ui::ViewController {
 public:
  using GridFactory = std::function<ui::ViewControllerPtr(AlbumPicker& picker, const AssetCollection& album)>;

  static std::shared_ptr<AlbumPicker> create() { return std::shared_ptr<AlbumPicker>(new AlbumPicker()); }
  // The picker holding a controller (its album list, a grid, or one of theirs), or null.
  static std::shared_ptr<AlbumPicker> pickerOf(const ui::ViewController& controller);

  std::shared_ptr<AlbumPickerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<AlbumPickerDelegate> delegate) { delegate_ = std::move(delegate); }

  // ---- Settings ----------------------------------------------------------------------------
  const FetchOptions& assetsFetchOptions() const { return fetchOptions_; }
  void setAssetsFetchOptions(const FetchOptions& options) { fetchOptions_ = options; }
  const ImageRequestOptions& thumbnailRequestOptions() const { return thumbnailOptions_; }
  void setThumbnailRequestOptions(const ImageRequestOptions& options) { thumbnailOptions_ = options; }
  size_t maximumNumberOfSelection() const { return maximum_; }
  void setMaximumNumberOfSelection(size_t maximum) { maximum_ = maximum; }
  const std::optional<std::string>& doneButtonTitle() const { return doneTitle_; }
  void setDoneButtonTitle(std::optional<std::string> title) { doneTitle_ = std::move(title); }
  // Whether the done button is enabled with nothing selected.
  bool alwaysEnableDoneButton() const { return alwaysEnableDone_; }
  void setAlwaysEnableDoneButton(bool always) { alwaysEnableDone_ = always; }
  // Whether the cells number the selection.
  bool showsNumberOfSelectedAssets() const { return showsNumbers_; }
  void setShowsNumberOfSelectedAssets(bool shows) { showsNumbers_ = shows; }
  void setGridFactory(GridFactory factory) { gridFactory_ = std::move(factory); }
  // Whether the picker dismisses itself (animated) once the delegate has heard the
  // selection, as the asset library's picker does; otherwise the delegate dismisses it.
  bool dismissesOnFinish() const { return dismissesOnFinish_; }
  void setDismissesOnFinish(bool dismisses) { dismissesOnFinish_ = dismisses; }
  // One photo at a tap, as the system's image picker picks: a tap on a photo of the picker's own
  // grid hands it to the delegate (albumPickerDidPickAsset) and leaves nothing selected; the
  // grid shows no selection marks and no done bar.
  bool picksSingleAsset() const { return picksSingle_; }
  void setPicksSingleAsset(bool single) { picksSingle_ = single; }
  // The album whose grid the picker shows alone, without the album list to go back to (set
  // before the view loads); none: the list, with the default album opened over it.
  const std::optional<AssetCollection>& onlyAlbum() const { return onlyAlbum_; }
  void setOnlyAlbum(std::optional<AssetCollection> album) { onlyAlbum_ = std::move(album); }

  // ---- Selection ---------------------------------------------------------------------------
  const std::vector<AssetPtr>& selectedAssets() const { return selected_; }
  // The selection to start from (assets already picked); posts only that the selection
  // changed.
  void setSelectedAssets(std::vector<AssetPtr> assets);
  bool isSelected(const Asset& asset) const;
  // 1-based place of the asset in the selection, 0 when not selected.
  size_t selectionIndexOf(const Asset& asset) const;
  // Adds to / removes from the selection and posts the notifications (no questions asked:
  // the grid asks the delegate first).
  void selectAsset(const AssetPtr& asset);
  void deselectAsset(const AssetPtr& asset);
  // Whether a tap may pick the asset now: enabled, below the limit, and the delegate agrees.
  bool canSelect(const Asset& asset);
  bool isEnabled(const Asset& asset);
  // The done action: the delegate hears the selection (once).
  void finishPickingAssets();
  void cancelPicking();

  // ---- What grids use ----------------------------------------------------------------------
  // Pixels to request for a cell of this size (points at the screen's scale).
  ui::Size imageSizeForContainerSize(ui::Size size) const;
  // "已选择 N 张照片"; empty with nothing selected.
  std::string selectionText() const;
  // The grid's layout: four columns with 2-point gaps, square cells, a 44-point footer.
  ui::CollectionViewLayoutPtr gridLayoutForContentSize(ui::Size size) const;
  // The layout the delegate gives, else the picker's.
  ui::CollectionViewLayoutPtr layoutForContentSize(ui::Size size);
  std::shared_ptr<CachingImageManager> imageManager() const { return imageManager_; }

  // ---- Screens -----------------------------------------------------------------------------
  std::shared_ptr<ui::NavigationController> navigation() const { return navigation_; }
  // The album list as a grid's delegate (a screen's own grid tells it of changes); null before
  // the view loads and for a picker of one album.
  std::shared_ptr<AlbumGridDelegate> albumListDelegate() const { return albumList_; }
  // The collection view of the picker's own grid on top, or null.
  std::shared_ptr<ui::CollectionView> shownGridView() const;
  const std::vector<AssetCollection>& albums() const { return albums_; }
  // The album whose grid shows, if any.
  std::optional<AssetCollection> shownAlbum() const;
  // Opens an album's grid over the album list.
  void showAlbum(const AssetCollection& album, bool animated);

  // ---- The user's side (tests) -----------------------------------------------------------
  // Back to the album list and into an album; false for an unknown index.
  bool userOpenAlbum(size_t index);
  // A tap on the item at `index` of the picker's own grid shown: picks or unpicks it as
  // allowed. False when nothing is there or the tap changed nothing.
  bool userTapAsset(size_t index);
  // The done button; false while it is disabled or the picker already finished.
  bool userFinish();
  void userCancel();

  void loadView() override;
  void viewDidLoad() override;

 private:
  AlbumPicker();
  void post(const char* name, const AssetPtr& asset);
  ui::ViewControllerPtr makeGrid(const AssetCollection& album);

  std::weak_ptr<AlbumPickerDelegate> delegate_;
  FetchOptions fetchOptions_;
  ImageRequestOptions thumbnailOptions_;
  size_t maximum_ = 0;
  std::optional<std::string> doneTitle_;
  bool alwaysEnableDone_ = false, showsNumbers_ = false, dismissesOnFinish_ = false, picksSingle_ = false;
  std::optional<AssetCollection> onlyAlbum_;
  GridFactory gridFactory_;
  std::vector<AssetPtr> selected_;
  bool finished_ = false;
  std::shared_ptr<CachingImageManager> imageManager_;
  std::shared_ptr<ui::NavigationController> navigation_;
  std::shared_ptr<AlbumGridDelegate> albumList_;
  std::vector<AssetCollection> albums_;
};

}  // namespace media
