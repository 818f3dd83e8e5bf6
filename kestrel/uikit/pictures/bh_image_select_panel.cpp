/*
 * Implements the input panel's picture strip over dataSource_, a list capped at kMaxImageCount
 * pictures, each an asset-library picture, a ready picture or a cell model over a photo-library
 * asset. The system version picks the back end: below 8 the asset library, its picker and
 * BHImagePageViewController; from 8 the photo framework, an album picker with custom grids and
 * TVQAssetsPageViewController. Pictures arrive from the album picker (replacing the list), the
 * camera (appended) or a draft's identifiers or URLs; changes report to the delegate and reload
 * the strip. The panel must be owned by a shared_ptr, as build and the pickers' callbacks use
 * shared_from_this.
 */
#include "kestrel/uikit/pictures/bh_image_select_panel.h"

#include "kestrel/core/statistics/tvq_game_statics_manager.h"
#include "kestrel/core/views/block_alerts.h"
#include "kestrel/core/views/text_notice.h"
#include "kestrel/uikit/pictures/bh_image_page_view_controller.h"
#include "kestrel/uikit/pictures/bh_image_pancel_cell_model.h"
#include "kestrel/uikit/pictures/tvq_assets_grid_view_controller.h"
#include "kestrel/uikit/pictures/tvq_assets_page_view_controller.h"
#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/screen.h"
#include "platform/ui/window/window.h"

namespace {
constexpr double kChoiceDelay = 0.1;
}

// The system version is compared as a number, so 8.0 and above use the photo framework.
bool BHImageSelectPanel::usesPhotoFramework() { return ui::Device::current().systemVersionNumber() >= 8.0; }

const media::ALAssetsLibrary& BHImageSelectPanel::defaultAssetsLibrary() {
  // A function-local static: one library, made on first use and kept for the life of the process.
  static const media::ALAssetsLibrary library;
  return library;
}

ui::ImagePtr BHImageSelectPanel::fullResolutionImageFromALAsset(const media::ALAsset& asset) {
  return BHImagePanelCell::fullResolutionImageFromALAsset(asset);
}

std::shared_ptr<BHImageSelectPanel> BHImageSelectPanel::imageSelectPancelWithContainer(
    const std::shared_ptr<ui::ViewController>& container) {
  // Screen-wide and kHeight tall; build runs after the shared_ptr owns the panel because it calls
  // shared_from_this, which cannot work inside the constructor.
  auto panel = std::shared_ptr<BHImageSelectPanel>(
      new BHImageSelectPanel(ui::Rect(0, 0, ui::Screen::main().bounds().width(), kHeight), container));
  panel->build();
  return panel;
}

void BHImageSelectPanel::build() {
  setBackgroundColor(ui::Color::rgb255(248, 252, 253));
  assetScrollView_ = BHAssetScrollView::make(bounds());
  // The strip and its empty view take the panel's own background, white when the panel has none.
  assetScrollView_->setBackgroundColor(backgroundColor().value_or(ui::Color::white()));
  assetScrollView_->emptyView()->setBackgroundColor(backgroundColor().value_or(ui::Color::white()));
  auto self = std::static_pointer_cast<BHImageSelectPanel>(shared_from_this());
  assetScrollView_->setDelegate(std::static_pointer_cast<BHAssetScrollViewDelegate>(self));
  assetScrollView_->setDataSource(std::static_pointer_cast<BHAssetScrollViewDataSource>(self));
  addSubview(assetScrollView_);
  assetScrollView_->setIsEmpty(true);
}

void BHImageSelectPanel::countChanged() {
  if (auto delegate = delegate_.lock()) delegate->didSelectedImageCountChanged(static_cast<long>(dataSource_.size()));
}

void BHImageSelectPanel::setDataSource(DataSource dataSource) {
  // Surplus pictures past the cap are dropped from the end; this neither reports the count nor
  // reloads the strip.
  if (dataSource.size() > static_cast<size_t>(kMaxImageCount)) dataSource.resize(static_cast<size_t>(kMaxImageCount));
  dataSource_ = std::move(dataSource);
}

void BHImageSelectPanel::reloadData() {
  assetScrollView_->setIsEmpty(dataSource_.empty());
  assetScrollView_->reloadData();
}

void BHImageSelectPanel::clearAllImageAssets() {
  while (!dataSource_.empty()) deleteCellAtIndex(0);
  assetScrollView_->reloadData();
}

void BHImageSelectPanel::appendAndReload(Picture picture) {
  dataSource_.push_back(std::move(picture));
  countChanged();
  reloadData();
}

void BHImageSelectPanel::setSelectedAssets(std::vector<std::string> assets) {
  // An empty draft leaves the current pictures alone.
  if (assets.empty()) return;
  if (!usesPhotoFramework()) {
    restoreFromAssetsLibrary(assets);
    return;
  }
  auto library = media::PhotoLibrary::sharedPhotoLibrary();
  for (const auto& identifier : assets) {
    // Appends to the pictures already held; identifiers the library cannot find are skipped, and
    // the loop stops at the cap.
    if (dataSource_.size() >= static_cast<size_t>(kMaxImageCount)) break;
    auto found = library->fetchAssetsWithLocalIdentifiers({identifier});
    if (found.count() > 0) dataSource_.emplace_back(BHImagePancelCellModel::cellModelWithPhasset(found.firstObject()));
  }
  // A restore reports through didLoadImages, not the count-changed callback.
  if (auto delegate = delegate_.lock()) delegate->didLoadImages(static_cast<long>(dataSource_.size()));
  reloadData();
}

void BHImageSelectPanel::addSelectImagesToPanel(const std::vector<media::AssetPtr>& assets) {
  // The models already held keep their loaded pictures.
  DataSource previous = std::move(dataSource_);
  dataSource_.clear();
  for (const auto& asset : assets) {
    // Null assets and those past the cap are skipped; a held model with the same local identifier
    // is reused, the last one in the list when several match.
    if (!asset || dataSource_.size() >= static_cast<size_t>(kMaxImageCount)) continue;
    std::shared_ptr<BHImagePancelCellModel> model;
    for (const auto& picture : previous) {
      auto* held = std::get_if<std::shared_ptr<BHImagePancelCellModel>>(&picture);
      if (held && *held && (*held)->asset() && (*held)->asset()->localIdentifier == asset->localIdentifier) model = *held;
    }
    dataSource_.emplace_back(model ? model : BHImagePancelCellModel::cellModelWithPhasset(asset));
  }
  countChanged();
  reloadData();
}

void BHImageSelectPanel::addSelectImagesToPanel(const std::vector<ui::ImagePtr>& images) {
  // Replaces the whole list; null pictures are dropped and the cap applies.
  dataSource_.clear();
  for (const auto& image : images)
    if (image && dataSource_.size() < static_cast<size_t>(kMaxImageCount)) dataSource_.emplace_back(image);
  countChanged();
  reloadData();
}

void BHImageSelectPanel::addSelectImagesToPanel(const std::vector<media::ALAssetPtr>& assets) {
  dataSource_.clear();
  for (const auto& asset : assets)
    if (asset && dataSource_.size() < static_cast<size_t>(kMaxImageCount)) dataSource_.emplace_back(asset);
  countChanged();
  reloadData();
}

void BHImageSelectPanel::restoreFromAssetsLibrary(const std::vector<std::string>& urls) {
  dataSource_.clear();
  // Answers come one by one; the panel reports once all are in, in the draft's order.
  struct Restore {
    std::vector<media::ALAssetPtr> found;
    size_t answers = 0;
  };
  auto restore = std::make_shared<Restore>();
  // Sized to the URL count so every answer lands at its own index whatever order the answers
  // arrive in.
  restore->found.resize(urls.size());
  std::weak_ptr<BHImageSelectPanel> weak = std::static_pointer_cast<BHImageSelectPanel>(shared_from_this());
  // Each URL answers once, with the asset or with null on failure; the list is built when the
  // count reaches the total. Example: three URLs answering 2, 0, 1 fill the list in the order 0,
  // 1, 2 on the third answer.
  auto answered = [weak, restore, total = urls.size()](size_t index, media::ALAssetPtr asset) {
    restore->found[index] = std::move(asset);
    if (++restore->answers < total) return;
    auto self = weak.lock();
    // If the panel is gone by then, the answers are dropped.
    if (!self) return;
    for (const auto& asset : restore->found)
      if (asset && self->dataSource_.size() < static_cast<size_t>(kMaxImageCount)) self->dataSource_.emplace_back(asset);
    if (auto delegate = self->delegate_.lock()) delegate->didLoadImages(static_cast<long>(self->dataSource_.size()));
    self->reloadData();
  };
  for (size_t i = 0; i < urls.size(); ++i) {
    defaultAssetsLibrary().assetForURL(
        urls[i], [answered, i](media::ALAssetPtr asset) { answered(i, std::move(asset)); },
        [answered, i](const base::Error&) { answered(i, nullptr); });
  }
}

void BHImageSelectPanel::addSelectImageToPancel(const ui::ImagePtr& image) {
  // Null pictures and a full panel are ignored; here the strip reloads before the count is
  // reported.
  if (!image || dataSource_.size() >= static_cast<size_t>(kMaxImageCount)) return;
  dataSource_.emplace_back(image);
  reloadData();
  countChanged();
}

void BHImageSelectPanel::postNotificationWithKey(const std::string& name) {
  // Posts the name alone, with no object or user information.
  base::NotificationCenter::defaultCenter().post(name);
}

std::vector<media::AssetPtr> BHImageSelectPanel::pickedAssets() const {
  std::vector<media::AssetPtr> assets;
  for (const auto& picture : dataSource_) {
    auto* model = std::get_if<std::shared_ptr<BHImagePancelCellModel>>(&picture);
    // Only models that hold an asset count; ready and asset-library pictures are skipped.
    if (model && *model && (*model)->asset()) assets.push_back((*model)->asset());
  }
  return assets;
}

// ---- The strip --------------------------------------------------------------------------------

long BHImageSelectPanel::numberOfAssetScrollViewItem() { return static_cast<long>(dataSource_.size()); }

std::shared_ptr<BHImagePanelCell> BHImageSelectPanel::cellForAssetItemAtIndex(long index) {
  // Cell x = index × kPitch, so the add card sits right after the last picture.
  auto cell = std::make_shared<BHImagePanelCell>(ui::Rect(static_cast<double>(index) * BHImagePanelCell::kPitch,
                                                          BHImagePanelCell::kTop, BHImagePanelCell::kWidth,
                                                          BHImagePanelCell::kHeight));
  // The index just past the list is the add card.
  if (index >= 0 && index < static_cast<long>(dataSource_.size())) {
    const Picture& picture = dataSource_[static_cast<size_t>(index)];
    if (auto* model = std::get_if<std::shared_ptr<BHImagePancelCellModel>>(&picture)) {
      cell->bindPhasset(*model, false);
    } else if (auto* asset = std::get_if<media::ALAssetPtr>(&picture)) {
      cell->setCellWithImage(*asset, false);
    } else {
      cell->setCellWithImage(std::get<ui::ImagePtr>(picture), false);
    }
  } else {
    // Nine pictures fill the panel: the add card goes.
    cell->setLastCell(true);
    cell->setHidden(index >= kMaxImageCount);
  }
  return cell;
}

void BHImageSelectPanel::deleteCellAtIndex(long index) {
  // Out-of-range indexes are ignored; a deletion re-enables adding and does not reload the strip.
  if (index < 0 || index >= static_cast<long>(dataSource_.size())) return;
  dataSource_.erase(dataSource_.begin() + index);
  assetScrollView_->setCanAddItem(true);
  if (dataSource_.empty()) assetScrollView_->setIsEmpty(true);
  countChanged();
}

void BHImageSelectPanel::addImageClicked() {
  TVQGameStaticsManager::sharedManager()->event("EDT_AddPIC");
  std::weak_ptr<BHImageSelectPanel> weak = std::static_pointer_cast<BHImageSelectPanel>(shared_from_this());
  auto window = ui::Application::shared()->keyWindow();
  // Buttons counted with the cancel button first: 1 the album, 2 the camera.
  UIActionSheetAdditions::actionSheetWithTitle(
      std::string("添加图片"), std::string("从相册选择"), {"拍照"}, window,
      [weak](long buttonIndex) {
        // The choice runs kChoiceDelay seconds later on the main queue, and not at all if the
        // panel is gone.
        base::RunLoop::main().after(kChoiceDelay, [weak, buttonIndex] {
          auto self = weak.lock();
          if (!self) return;
          if (buttonIndex == 1) self->openAlbum();
          if (buttonIndex == 2) self->openCamera();
        });
      },
      nullptr, nullptr, nullptr);
}

void BHImageSelectPanel::presentAlbumPicker(const std::shared_ptr<media::AlbumPicker>& picker) {
  auto container = container_.lock();
  if (!container) return;
  // Held strongly while shown; released when the picker finishes or cancels.
  albumPicker_ = picker;
  container->presentViewController(picker, true);
}

void BHImageSelectPanel::openAssetsLibraryPicker() {
  auto picker = media::AlbumPicker::create();
  picker->setDelegate(std::static_pointer_cast<media::AlbumPickerDelegate>(
      std::static_pointer_cast<BHImageSelectPanel>(shared_from_this())));
  picker->setMaximumNumberOfSelection(static_cast<size_t>(kMaxImageCount));
  media::FetchOptions options;
  options.mediaType = media::AssetMediaType::Image;  // all photos, empty albums shown
  picker->setAssetsFetchOptions(options);
  // This picker goes away by itself when done.
  picker->setDismissesOnFinish(true);
  std::vector<media::AssetPtr> selected;
  for (const auto& picture : dataSource_)
    if (auto* asset = std::get_if<media::ALAssetPtr>(&picture); asset && *asset) selected.push_back((*asset)->asset());
  picker->setSelectedAssets(selected);
  presentAlbumPicker(picker);
}

void BHImageSelectPanel::openAlbum() {
  // Without a photo library source nothing opens.
  if (!media::CameraPicker::isSourceTypeAvailable(media::ImagePickerSourceType::PhotoLibrary)) return;
  if (!usesPhotoFramework()) {
    openAssetsLibraryPicker();
    return;
  }
  std::weak_ptr<BHImageSelectPanel> weak = std::static_pointer_cast<BHImageSelectPanel>(shared_from_this());
  media::PhotoLibrary::requestAuthorization([weak](media::PhotoAuthorizationStatus status) {
    // The authorization answer is handled on the main queue.
    base::RunLoop::main().async([weak, status] {
      auto self = weak.lock();
      if (!self) return;
      // Without authorization an alert shows and no picker opens.
      if (status != media::PhotoAuthorizationStatus::Authorized) {
        UIAlertViewAdditions::showAlertViewWithTitle(std::nullopt, std::string("无法获取相册权限"), std::string("确定"), {},
                                                     nullptr, nullptr, nullptr, nullptr);
        return;
      }
      auto picker = media::AlbumPicker::create();
      picker->setDelegate(std::static_pointer_cast<media::AlbumPickerDelegate>(self));
      media::FetchOptions options;
      options.mediaType = media::AssetMediaType::Image;
      picker->setAssetsFetchOptions(options);
      picker->setSelectedAssets(self->pickedAssets());
      picker->setAlwaysEnableDoneButton(true);
      // Each album opens in a TVQAssetsGridViewController wired to the picker's album-list
      // delegate.
      picker->setGridFactory([](media::AlbumPicker& shown, const media::AssetCollection& album) -> ui::ViewControllerPtr {
        auto grid = TVQAssetsGridViewController::create();
        grid->setAssetCollection(album);
        grid->setDelegate(shown.albumListDelegate());
        return grid;
      });
      if (ui::Device::current().idiom == ui::UserInterfaceIdiom::Pad)
        picker->setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
      self->presentAlbumPicker(picker);
    });
  });
}

void BHImageSelectPanel::openCamera() {
  if (!media::CameraPicker::isSourceTypeAvailable(media::ImagePickerSourceType::Camera)) return;
  auto container = container_.lock();
  if (!container) return;
  auto picker = media::CameraPicker::create();
  // Camera photos only, unedited.
  picker->setSourceType(media::ImagePickerSourceType::Camera);
  picker->setAllowsEditing(false);
  picker->setMediaTypes({"public.image"});
  picker->setDelegate(std::static_pointer_cast<media::CameraPickerDelegate>(
      std::static_pointer_cast<BHImageSelectPanel>(shared_from_this())));
  // Held strongly until the camera finishes or cancels.
  cameraPicker_ = picker;
  container->presentViewController(picker, true);
}

bool BHImageSelectPanel::albumPickerShouldSelectAsset(media::AlbumPicker& picker, const media::Asset& asset) {
  if (picker.dismissesOnFinish()) {
    // The asset library's picker: its limit counts; videos are never picked.
    return media::ALAsset(std::make_shared<media::Asset>(asset)).valueForProperty(media::kALAssetPropertyType) !=
           std::string(media::kALAssetTypeVideo);
  }
  // The photo-framework picker allows a pick while fewer than the cap are selected; at the cap a
  // tap is refused.
  return picker.selectedAssets().size() < static_cast<size_t>(kMaxImageCount);
}

void BHImageSelectPanel::albumPickerDidReachMaximum(media::AlbumPicker& picker) {
  // The notice shows only for the asset-library picker, which dismissesOnFinish marks.
  if (picker.dismissesOnFinish()) showTextNotice(picker.view(), kMaximumNotice);
}

void BHImageSelectPanel::albumPickerDidFinishPicking(media::AlbumPicker& picker, const std::vector<media::AssetPtr>& assets) {
  if (picker.dismissesOnFinish()) {
    // Each picked asset is wrapped as an asset-library picture; the picker dismisses itself, so
    // there is no dismiss call here.
    std::vector<media::ALAssetPtr> picked;
    for (const auto& asset : assets)
      if (asset) picked.push_back(std::make_shared<const media::ALAsset>(asset));
    addSelectImagesToPanel(picked);
    albumPicker_.reset();
    return;
  }
  // Replaces the list, reusing models already held for the same assets, then dismisses the picker.
  addSelectImagesToPanel(assets);
  albumPicker_.reset();
  picker.dismissViewController(true);
}

void BHImageSelectPanel::albumPickerDidCancel(media::AlbumPicker& picker) {
  albumPicker_.reset();
  picker.dismissViewController(true);
}

void BHImageSelectPanel::imagePickerDidFinishPicking(media::CameraPicker& picker, const media::PickedMedia& picked) {
  cameraPicker_.reset();
  // The camera closes first; the photo is then saved to the library so the panel holds an asset
  // for it.
  picker.dismissViewController(true);
  ui::ImagePtr photo = picked.originalImage;
  if (!photo) return;
  if (!usesPhotoFramework()) {
    saveCameraPhotoToAssetsLibrary(photo);
    return;
  }
  std::weak_ptr<BHImageSelectPanel> weak = std::static_pointer_cast<BHImageSelectPanel>(shared_from_this());
  // Shared between the two blocks: the change block writes the new asset's identifier and the
  // completion reads it.
  auto identifier = std::make_shared<std::string>();
  media::PhotoLibrary::sharedPhotoLibrary()->performChanges(
      [photo, identifier](media::PhotoChangeRequest& request) {
        *identifier = request.creationRequestForAssetFromImage(photo);
      },
      [weak, photo, identifier](bool success, std::optional<base::Error>) {
        base::RunLoop::main().async([weak, photo, identifier, success] {
          auto self = weak.lock();
          // A failed save, an empty identifier or a gone panel adds nothing.
          if (!self || !success || identifier->empty()) return;
          auto found = media::PhotoLibrary::sharedPhotoLibrary()->fetchAssetsWithLocalIdentifiers({*identifier});
          if (found.count() == 0) return;
          auto model = BHImagePancelCellModel::cellModelWithPhasset(found.firstObject());
          model->setImage(photo);  // shown at once, without asking the library
          self->appendAndReload(model);
        });
      });
}

void BHImageSelectPanel::saveCameraPhotoToAssetsLibrary(const ui::ImagePtr& photo) {
  std::weak_ptr<BHImageSelectPanel> weak = std::static_pointer_cast<BHImageSelectPanel>(shared_from_this());
  // Before version 8 the photo is written to the saved photos album, then looked up by its URL and
  // appended; a failure at either step adds nothing.
  defaultAssetsLibrary().writeImageToSavedPhotosAlbum(photo, [weak](const std::string& url, std::optional<base::Error> error) {
    if (error || url.empty()) return;
    defaultAssetsLibrary().assetForURL(
        url,
        [weak](media::ALAssetPtr asset) {
          auto self = weak.lock();
          if (self && asset) self->appendAndReload(asset);
        },
        nullptr);
  });
}

void BHImageSelectPanel::imagePickerDidCancel(media::CameraPicker& picker) {
  cameraPicker_.reset();
  picker.dismissViewController(true);
}

void BHImageSelectPanel::assetItemClickedAtindex(long index) {
  if (!usesPhotoFramework()) {
    auto container = container_.lock();
    auto navigation = container ? container->navigationController() : nullptr;
    if (!navigation) return;
    // The pager gets asset-library and ready pictures only; models are not added to its pages.
    std::vector<BHImagePageAsset> pages;
    for (const auto& picture : dataSource_) {
      if (auto* asset = std::get_if<media::ALAssetPtr>(&picture)) pages.emplace_back(*asset);
      if (auto* image = std::get_if<ui::ImagePtr>(&picture)) pages.emplace_back(*image);
    }
    auto pager = BHImagePageViewController::initWithAssets(std::move(pages));
    // An index outside the pages changes nothing in the pager.
    pager->setPageIndex(index);
    navigation->pushViewController(pager, true);
    return;
  }
  if (dataSource_.empty()) return;
  // The photo-framework pager opens only when the first picture is a model; it pages over
  // pickedAssets.
  if (!std::holds_alternative<std::shared_ptr<BHImagePancelCellModel>>(dataSource_.front())) return;
  auto container = container_.lock();
  auto navigation = container ? container->navigationController() : nullptr;
  if (!navigation) return;
  auto pager = TVQAssetsPageViewController::create(pickedAssets());
  pager->setPageIndex(index);
  navigation->pushViewController(pager, true);
}
