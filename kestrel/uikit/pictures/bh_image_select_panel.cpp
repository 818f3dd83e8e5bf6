#include "kestrel/uikit/pictures/bh_image_select_panel.h"

#include "kestrel/core/statistics/tvq_game_statics_manager.h"
#include "kestrel/core/views/block_alerts.h"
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

std::shared_ptr<BHImageSelectPanel> BHImageSelectPanel::imageSelectPancelWithContainer(
    const std::shared_ptr<ui::ViewController>& container) {
  auto panel = std::shared_ptr<BHImageSelectPanel>(
      new BHImageSelectPanel(ui::Rect(0, 0, ui::Screen::main().bounds().width(), kHeight), container));
  panel->build();
  return panel;
}

void BHImageSelectPanel::build() {
  setBackgroundColor(ui::Color::rgb255(248, 252, 253));
  assetScrollView_ = BHAssetScrollView::make(bounds());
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

void BHImageSelectPanel::setSelectedAssets(std::vector<std::string> assets) {
  if (assets.empty()) return;
  auto library = media::PhotoLibrary::sharedPhotoLibrary();
  for (const auto& identifier : assets) {
    if (dataSource_.size() >= static_cast<size_t>(kMaxImageCount)) break;
    auto found = library->fetchAssetsWithLocalIdentifiers({identifier});
    if (found.count() > 0) dataSource_.emplace_back(BHImagePancelCellModel::cellModelWithPhasset(found.firstObject()));
  }
  if (auto delegate = delegate_.lock()) delegate->didLoadImages(static_cast<long>(dataSource_.size()));
  reloadData();
}

void BHImageSelectPanel::addSelectImagesToPanel(const std::vector<media::AssetPtr>& assets) {
  // The models already held keep their loaded pictures.
  DataSource previous = std::move(dataSource_);
  dataSource_.clear();
  for (const auto& asset : assets) {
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
  dataSource_.clear();
  for (const auto& image : images)
    if (image && dataSource_.size() < static_cast<size_t>(kMaxImageCount)) dataSource_.emplace_back(image);
  countChanged();
  reloadData();
}

void BHImageSelectPanel::addSelectImageToPancel(const ui::ImagePtr& image) {
  if (!image || dataSource_.size() >= static_cast<size_t>(kMaxImageCount)) return;
  dataSource_.emplace_back(image);
  reloadData();
  countChanged();
}

void BHImageSelectPanel::postNotificationWithKey(const std::string& name) {
  base::NotificationCenter::defaultCenter().post(name);
}

std::vector<media::AssetPtr> BHImageSelectPanel::pickedAssets() const {
  std::vector<media::AssetPtr> assets;
  for (const auto& picture : dataSource_) {
    auto* model = std::get_if<std::shared_ptr<BHImagePancelCellModel>>(&picture);
    if (model && *model && (*model)->asset()) assets.push_back((*model)->asset());
  }
  return assets;
}

// ---- The strip --------------------------------------------------------------------------------

long BHImageSelectPanel::numberOfAssetScrollViewItem() { return static_cast<long>(dataSource_.size()); }

std::shared_ptr<BHImagePanelCell> BHImageSelectPanel::cellForAssetItemAtIndex(long index) {
  auto cell = std::make_shared<BHImagePanelCell>(ui::Rect(static_cast<double>(index) * BHImagePanelCell::kPitch,
                                                          BHImagePanelCell::kTop, BHImagePanelCell::kWidth,
                                                          BHImagePanelCell::kHeight));
  if (index >= 0 && index < static_cast<long>(dataSource_.size())) {
    const Picture& picture = dataSource_[static_cast<size_t>(index)];
    if (auto* model = std::get_if<std::shared_ptr<BHImagePancelCellModel>>(&picture)) {
      cell->bindPhasset(*model, false);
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
        base::RunLoop::main().after(kChoiceDelay, [weak, buttonIndex] {
          auto self = weak.lock();
          if (!self) return;
          if (buttonIndex == 1) self->openAlbum();
          if (buttonIndex == 2) self->openCamera();
        });
      },
      nullptr, nullptr, nullptr);
}

void BHImageSelectPanel::openAlbum() {
  if (!media::CameraPicker::isSourceTypeAvailable(media::ImagePickerSourceType::PhotoLibrary)) return;
  std::weak_ptr<BHImageSelectPanel> weak = std::static_pointer_cast<BHImageSelectPanel>(shared_from_this());
  media::PhotoLibrary::requestAuthorization([weak](media::PhotoAuthorizationStatus status) {
    base::RunLoop::main().async([weak, status] {
      auto self = weak.lock();
      if (!self) return;
      if (status != media::PhotoAuthorizationStatus::Authorized) {
        UIAlertViewAdditions::showAlertViewWithTitle(std::nullopt, std::string("无法获取相册权限"), std::string("确定"), {},
                                                     nullptr, nullptr, nullptr, nullptr);
        return;
      }
      auto container = self->container_.lock();
      if (!container) return;
      auto picker = media::AlbumPicker::create();
      picker->setDelegate(std::static_pointer_cast<media::AlbumPickerDelegate>(self));
      media::FetchOptions options;
      options.mediaType = media::AssetMediaType::Image;
      picker->setAssetsFetchOptions(options);
      picker->setSelectedAssets(self->pickedAssets());
      picker->setAlwaysEnableDoneButton(true);
      picker->setGridFactory([](media::AlbumPicker&, const media::AssetCollection& album) -> ui::ViewControllerPtr {
        auto grid = TVQAssetsGridViewController::create();
        grid->setAssetCollection(album);
        return grid;
      });
      if (ui::Device::current().idiom == ui::UserInterfaceIdiom::Pad)
        picker->setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
      self->albumPicker_ = picker;
      container->presentViewController(picker, true);
    });
  });
}

void BHImageSelectPanel::openCamera() {
  if (!media::CameraPicker::isSourceTypeAvailable(media::ImagePickerSourceType::Camera)) return;
  auto container = container_.lock();
  if (!container) return;
  auto picker = media::CameraPicker::create();
  picker->setSourceType(media::ImagePickerSourceType::Camera);
  picker->setAllowsEditing(false);
  picker->setMediaTypes({"public.image"});
  picker->setDelegate(std::static_pointer_cast<media::CameraPickerDelegate>(
      std::static_pointer_cast<BHImageSelectPanel>(shared_from_this())));
  cameraPicker_ = picker;
  container->presentViewController(picker, true);
}

bool BHImageSelectPanel::albumPickerShouldSelectAsset(media::AlbumPicker& picker, const media::Asset&) {
  return picker.selectedAssets().size() < static_cast<size_t>(kMaxImageCount);
}

void BHImageSelectPanel::albumPickerDidFinishPicking(media::AlbumPicker& picker, const std::vector<media::AssetPtr>& assets) {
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
  picker.dismissViewController(true);
  ui::ImagePtr photo = picked.originalImage;
  if (!photo) return;
  std::weak_ptr<BHImageSelectPanel> weak = std::static_pointer_cast<BHImageSelectPanel>(shared_from_this());
  auto identifier = std::make_shared<std::string>();
  media::PhotoLibrary::sharedPhotoLibrary()->performChanges(
      [photo, identifier](media::PhotoChangeRequest& request) {
        *identifier = request.creationRequestForAssetFromImage(photo);
      },
      [weak, photo, identifier](bool success, std::optional<base::Error>) {
        base::RunLoop::main().async([weak, photo, identifier, success] {
          auto self = weak.lock();
          if (!self || !success || identifier->empty()) return;
          auto found = media::PhotoLibrary::sharedPhotoLibrary()->fetchAssetsWithLocalIdentifiers({*identifier});
          if (found.count() == 0) return;
          auto model = BHImagePancelCellModel::cellModelWithPhasset(found.firstObject());
          model->setImage(photo);  // shown at once, without asking the library
          self->dataSource_.emplace_back(model);
          self->countChanged();
          self->reloadData();
        });
      });
}

void BHImageSelectPanel::imagePickerDidCancel(media::CameraPicker& picker) {
  cameraPicker_.reset();
  picker.dismissViewController(true);
}

void BHImageSelectPanel::assetItemClickedAtindex(long index) {
  if (dataSource_.empty()) return;
  if (!std::holds_alternative<std::shared_ptr<BHImagePancelCellModel>>(dataSource_.front())) return;
  auto container = container_.lock();
  auto navigation = container ? container->navigationController() : nullptr;
  if (!navigation) return;
  auto pager = TVQAssetsPageViewController::create(pickedAssets());
  pager->setPageIndex(index);
  navigation->pushViewController(pager, true);
}
