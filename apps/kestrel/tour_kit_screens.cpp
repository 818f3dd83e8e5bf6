// The tour's stops for the UI kit's panels and the picture browser, over a composer pushed on
// the selected tab: the input panel with its emoticon keyboard, picture panel (three of the
// photos the tour puts in the photo library) and voice panel, the album grid, the pager and
// the keep-or-drop preview of the picked photos, the asset-library album and pager of systems
// before version 8, the image picker's album and a photo under its frame, the emoji panel, and
// the picture browser over
// a post whose pictures the media service serves.
#include <cstdio>
#include <initializer_list>

#include "apps/kestrel/kestrel_program.h"
#include "apps/kestrel/kit_samples.h"
#include "kestrel/media/views/vr_photo_browser.h"
#include "kestrel/media/views/vr_photo_browser_controller.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "kestrel/uikit/emoji/bh_emoji_panel.h"
#include "kestrel/uikit/emoticon/wb_emoticon_input_view.h"
#include "kestrel/uikit/pictures/bh_image_photo_view_controller.h"
#include "kestrel/uikit/pictures/bh_image_select_panel.h"
#include "platform/base/config.h"
#include "platform/base/files.h"
#include "platform/base/run_loop.h"
#include "platform/media/capture/camera_picker.h"
#include "platform/media/photos/album_picker.h"
#include "platform/media/photos/photo_library.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/collection/collection_view.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/text/rich_text_view.h"
#include "platform/ui/window/screen.h"
#include "services/kestrel_services.h"

namespace kestrel_program {

namespace {

// The services' seed pictures, put in the photo library once (a photo a second apart).
void tourKitPhotos() {
  static const char* const kNames[] = {"picture-1.jpg", "cover-1.png", "picture-2.png",
                                       "cover-2.png",   "cover-3.png", "cover-4.png"};
  double created = 1700000000;
  for (const char* name : kNames) {
    auto bytes = base::files::read(services::seedMediaPath(name));
    if (bytes) kit_samples::addLibraryPicture(std::string("Camera/kit-") + name, *bytes, created);
    created += 1;
  }
  media::PhotoLibrary::sharedPhotoLibrary()->rescan();
}

// The album picker comes after a hop through a background queue (the photo library's answer) and
// the sheet's short delay, and shows its grid once it has appeared: all waited for on the run
// loop, however long a loaded machine takes, never for a fixed time. A picker that came after the
// tour had looked for it, or whose grid was not there yet to pick from (so that Done refused),
// used to stay presented over every later stop. A picker that never shows its photos fails the
// stop (`ok`).
std::shared_ptr<media::AlbumPicker> tourKitAlbumPicker(BHImageSelectPanel& pictures, const std::string& stop, bool& ok) {
  ok = tourWait(
           stop,
           [&pictures] {
             auto picker = pictures.albumPicker();
             return picker && picker->presentingViewController() && picker->shownAlbum();
           },
           30) &&
       ok;
  auto picker = pictures.albumPicker();
  settle(1.0);  // its grid's thumbnails
  return picker;
}

// Waits until the picker has gone, its dismissal finished; says so when it stays.
bool tourKitPickerGone(const std::shared_ptr<media::AlbumPicker>& picker) {
  const bool gone = base::RunLoop::main().runUntil([picker] { return !picker->presentingViewController(); }, 30);
  if (!gone) std::fprintf(stderr, "kestrel: the tour's album picker stayed presented\n");
  settle(0.3);
  return gone;
}

// Picks the photos at `indexes` in the picker's grid, each once the grid shows it: the grid is
// pushed once the picker has appeared, which a loaded machine may take a while for.
bool tourKitPickPhotos(media::AlbumPicker& picker, std::initializer_list<size_t> indexes) {
  bool picked = true;
  for (size_t index : indexes) {
    picked = base::RunLoop::main().runUntil([&picker, index] { return picker.userTapAsset(index); }, 30) && picked;
  }
  if (!picked) std::fprintf(stderr, "kestrel: the tour could not pick its photos in the album picker\n");
  return picked;
}

// The image picker's album, where a channel's cover, an avatar and a profile background are
// picked: the photo library's grid, then a photo under its square frame; backed out of.
bool tourKitImagePicker(ui::ViewController& host, const std::function<bool(const std::string&)>& shoot) {
  auto picker = media::CameraPicker::create();
  picker->setSourceType(media::ImagePickerSourceType::PhotoLibrary);
  picker->setAllowsEditing(true);
  host.presentViewController(picker, true);
  bool ok = tourWait("kit-image-picker", [&picker] {
    auto grid = picker->album() ? picker->album()->shownGridView() : nullptr;
    return grid && grid->window() && picker->presentingViewController() && grid->numberOfItemsInSection(0) > 1;
  });
  settle(1.0);  // the thumbnails
  ok = shoot("kit-image-picker") && ok;
  if (auto grid = picker->album() ? picker->album()->shownGridView() : nullptr) {
    grid->layoutIfNeeded();
    ui::input::tap(grid->cellForItemAtIndexPath(ui::IndexPath::forItem(1, 0)));
  }
  ok = tourWait("kit-image-picker-frame", [&picker] {
         auto frame = picker->cropPage();
         return frame && frame->isViewLoaded() && frame->view()->window();
       }) && ok;
  settle(0.6);
  ok = shoot("kit-image-picker-frame") && ok;
  picker->userCancel();
  const bool gone = base::RunLoop::main().runUntil([&picker] { return !picker->presentingViewController(); }, 30);
  if (!gone) std::fprintf(stderr, "kestrel: the tour's image picker stayed presented\n");
  settle(0.3);
  return ok && gone;
}

}  // namespace

bool tourKitScreens(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot) {
  auto tabs = app->tabBarController();
  auto navigation =
      std::dynamic_pointer_cast<ui::NavigationController>(tabs ? tabs->selectedViewController() : nullptr);
  if (!navigation) return false;
  bool ok = true;
  media::PhotoLibrary::setAuthorizationStatus(media::PhotoAuthorizationStatus::Authorized);
  tourKitPhotos();

  auto composer = std::make_shared<kit_samples::Composer>();
  composer->setEdgesForExtendedLayout(ui::RectEdge::None);
  composer->setTitle("发帖");
  composer->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(composer, false);
  settle(0.2);
  composer->build();
  composer->editor->setText("今天的副本[哈哈]");
  auto tapToolbar = [&](long index) {
    ui::input::tap(composer->toolbar->buttons()[static_cast<size_t>(index)]);
    settle(0.6);
  };

  // The emoticon keyboard, its emoji group, then the picture panel with three photos.
  tapToolbar(1);
  ok = shoot("kit-input-emoticons") && ok;
  composer->panel->emojiInputView()->selectGroupAtIndex(1);
  settle(0.6);
  ok = shoot("kit-input-emoticons-emoji") && ok;
  composer->panel->emojiInputView()->selectGroupAtIndex(0);
  tapToolbar(0);
  auto pictures = composer->panel->imageSelectView();
  pictures->setSelectedAssets({"Camera/kit-picture-1.jpg", "Camera/kit-cover-1.png", "Camera/kit-picture-2.png"});
  composer->toolbar->setBadgeText("3", 0);
  settle(1.0);
  ok = shoot("kit-picture-panel") && ok;

  // The album grid, from the add card's sheet; closed without a change.
  pictures->addImageClicked();
  if (auto sheets = ui::AlertPanel::visiblePanels(); !sheets.empty()) {
    sheets.back()->tapButtonAtIndex(0);  // "从相册选择"
    if (auto picker = tourKitAlbumPicker(*pictures, "kit-album-grid", ok)) {
      ok = shoot("kit-album-grid") && ok;
      pictures->albumPickerDidCancel(*picker);
      ok = tourKitPickerGone(picker) && ok;
    } else {
      ok = false;
    }
  }

  // The pager over the picked photos, from a tap on the first card.
  pictures->assetItemClickedAtindex(0);
  settle(1.0);
  ok = shoot("kit-photo-pager") && ok;
  navigation->popToViewController(composer, false);
  settle(0.3);

  // The keep-or-drop preview of the picked photos.
  auto preview = BHImagePhotoViewController::create(pictures->dataSource(), 1);
  navigation->pushViewController(preview, false);
  settle(1.0);
  ok = shoot("kit-photo-preview") && ok;
  navigation->popToViewController(composer, false);
  settle(0.3);

  // On a system before version 8 the same panel picks from the asset library with the
  // platform's own grid, and a tap on a card opens the older pager.
  ui::Device::current().systemVersion = "7.1";
  pictures->addImageClicked();
  if (auto sheets = ui::AlertPanel::visiblePanels(); !sheets.empty()) {
    sheets.back()->tapButtonAtIndex(0);  // "从相册选择"
    if (auto picker = tourKitAlbumPicker(*pictures, "kit-older-album", ok)) {
      ok = tourKitPickPhotos(*picker, {1, 3, 4}) && ok;
      settle(0.3);
      ok = shoot("kit-older-album") && ok;
      // Done needs a photo picked: without one the picker is cancelled, never left over the
      // later stops.
      if (!picker->userFinish()) picker->userCancel();
      ok = tourKitPickerGone(picker) && ok;
    } else {
      ok = false;
    }
  }
  pictures->assetItemClickedAtindex(0);
  settle(1.0);
  ok = shoot("kit-older-photo-pager") && ok;
  navigation->popToViewController(composer, false);
  settle(0.3);
  ui::Device::current().systemVersion = "9.0";
  ok = tourKitImagePicker(*composer, shoot) && ok;
  pictures->clearAllImageAssets();
  pictures->setSelectedAssets({"Camera/kit-picture-1.jpg", "Camera/kit-cover-1.png", "Camera/kit-picture-2.png"});
  settle(0.5);

  // The voice panel, waiting for a recording.
  tapToolbar(2);
  ok = shoot("kit-voice-panel") && ok;

  // The emoji panel in place of the input panel.
  composer->panel->hide();
  auto emoji = composer->panel->emojiPanel();
  const double bottom = composer->view()->bounds().height();
  emoji->setFrame(ui::Rect(0, bottom - emoji->bounds().height(), composer->view()->bounds().width(),
                           emoji->bounds().height()));
  composer->view()->addSubview(emoji);
  emoji->setHidden(false);
  settle(1.3);
  ok = shoot("kit-emoji-panel") && ok;
  emoji->removeFromSuperview();

  // The picture browser over a post's second picture, its bars shown by a tap.
  auto post = kit_samples::postWithPictures(base::Config::serviceAddress("media"), 1001);
  if (auto browser = VRPhotoBrowserController::showPhotoBrowserWithFeedItem(post, 1, composer)) {
    settle(1.0);
    if (auto photo = browser->photoBrowser(); photo && photo->imageViews().size() > 1) {
      ui::input::tap(photo->imageViews()[1]);
      settle(0.6);
    }
    ok = shoot("kit-photo-browser") && ok;
  }
  navigation->popToRootViewController(false);
  settle(0.3);
  return ok;
}

}  // namespace kestrel_program
