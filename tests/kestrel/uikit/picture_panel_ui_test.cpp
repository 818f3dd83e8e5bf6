// The input panel's picture panel over the photo library: picking from the album up to nine,
// replacing and deleting, camera photos, restoring a draft, the preview pager and its video
// items, the keep-or-drop preview, and the picked-image model's sizes and its request
// completion (once, on the main queue); before system version 8 the same over the asset
// library, with its own picker and pager.
#include <map>
#include <thread>

#include "apps/kestrel/kit_samples.h"
#include "kestrel/uikit/pictures/bh_image_manager.h"
#include "kestrel/uikit/pictures/bh_image_photo_view_controller.h"
#include "kestrel/uikit/pictures/bh_image_page_view_controller.h"
#include "kestrel/uikit/pictures/bh_image_pancel_cell_model.h"
#include "kestrel/uikit/pictures/bh_image_select_panel.h"
#include "kestrel/uikit/pictures/tvq_assets_page_view_controller.h"
#include "platform/base/files.h"
#include "platform/base/run_loop.h"
#include "kestrel/uikit/pictures/tvq_asset_image_manager.h"
#include "kestrel/uikit/pictures/tvq_assets_grid_view_controller.h"
#include "platform/media/capture/camera_picker.h"
#include "platform/media/capture/capture.h"
#include "platform/media/photos/asset_page.h"
#include "platform/media/photos/assets_library.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/media/photos/photo_library.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/controllers/list_view_controllers.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/progress_views.h"
#include "platform/ui/image/image_codec.h"
#include "platform/ui/scroll/scroll_view.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/window/screen.h"
#include "tests/kestrel/uikit/uikit_test_support.h"

namespace {

using media::PhotoLibrary;

// A view controller that is also the panel's delegate; it records every value the panel reports,
// in call order, so tests can compare whole histories rather than only the latest value.
struct Host : ui::ViewController, BHImageSelectViewDelegate {
  // One entry per didSelectedImageCountChanged call. A single album pick of nine records {9}, not
  // one entry per tap, and clearing seven pictures appends 6, 5, 4, 3, 2, 1, 0.
  std::vector<long> counts;
  // One entry per didLoadImages call. A draft of four identifiers, one of them missing, records
  // {3}.
  std::vector<long> loaded;
  void didSelectedImageCountChanged(long count) override { counts.push_back(count); }
  void didLoadImages(long count) override { loaded.push_back(count); }
};

// Each test starts from a library rooted in its own folder, with access authorized and twelve
// camera pictures. The panel is pinned to the bottom of a host shown inside a navigation
// controller, so tests can read both the navigation stack and the bar.
class PicturePanelTest : public test::UIKitTest {
 protected:
  // The library root and authorization are set before any picture is written and before the panel
  // is built, so the panel's first load already sees the twelve pictures.
  void SetUp() override {
    UIKitTest::SetUp();
    folder = base::files::join(root(), "photos");
    PhotoLibrary::setRootFolder(folder);
    PhotoLibrary::setAuthorizationStatus(media::PhotoAuthorizationStatus::Authorized);
    // Pictures c0 to c11 are created at times 1000 to 1011. The album grid lists them oldest
    // first, so grid item i is ci; later tests rely on this, for example item 11 being c11, and c0
    // being the first picked.
    for (int i = 0; i < 12; ++i) picture("Camera/c" + std::to_string(i) + ".png", 1000 + i, i);
    // The navigation controller is kept so the pager and preview tests can check what is pushed on
    // top and how the bar looks.
    navigation = showInNavigation(host);
    panel = BHImageSelectPanel::imageSelectPancelWithContainer(host);
    panel->setDelegate(host);
    // With kHeight as the panel's height, the y origin of 667 − kHeight puts the panel's bottom
    // edge at the bottom of a 375 × 667 screen, across its full width.
    panel->setFrame(ui::Rect(0, 667 - BHImageSelectPanel::kHeight, 375, BHImageSelectPanel::kHeight));
    host->view()->addSubview(panel);
    // Drains pending work so the panel's first layout and load are finished before a test reads
    // its cards.
    runUntilIdle();
  }

  // Writes a solid 120 × 160 PNG into the library folder, with a creation time and an optional
  // JSON sidecar that sets flags such as inCloud, downloadFails or orientation. The hue gives each
  // picture its own colour: for hue 11, red is 40 + 165 = 205 and green is 200 − 132 = 68, both
  // within a byte.
  void picture(const std::string& relative, double created, int hue, const std::string& sidecar = {}) {
    ui::Bitmap bitmap(120, 160);
    bitmap.fill({static_cast<uint8_t>(40 + hue * 15), static_cast<uint8_t>(200 - hue * 12), 170, 255});
    ASSERT_TRUE(kit_samples::addLibraryPicture(relative, *ui::encodePNG(bitmap).value, created, sidecar));
  }

  // Moves the test clock forward, then drains the run loop, so animations and delayed work due
  // within that span finish. The default of 0.5 s covers the sheet and picker transitions used
  // below.
  void settle(double seconds = 0.5) {
    advance(seconds);
    runUntilIdle();
  }

  // The add card's action sheet, then its album button: the album picker comes up.
  std::shared_ptr<media::AlbumPicker> openAlbumFromTheSheet() {
    // The same entry point the add card uses, so this walks the real sheet-then-picker path rather
    // than calling openAlbum.
    panel->addImageClicked();
    auto sheets = ui::AlertPanel::visiblePanels();
    EXPECT_FALSE(sheets.empty());
    // Returns null after recording the failure, so callers can stop with ASSERT_TRUE on the
    // result.
    if (sheets.empty()) return nullptr;
    sheets.back()->tapButtonAtIndex(0);  // "从相册选择"
    settle();  // the sheet slides away, then the picker comes
    // The picker appears only after the sheet has gone, so the helper waits until the panel
    // reports it and then settles once more for the presentation animation.
    runUntil([&] { return panel->albumPicker() != nullptr; });
    settle();
    return panel->albumPicker();
  }

  // A tap on the album grid's item; true when it changed the selection.
  bool tapGridItem(media::AlbumPicker& picker, long item) {
    // Only the photo framework's grid is handled. On the older system the top controller is a
    // different class, so the helper returns false there.
    auto grid = std::dynamic_pointer_cast<TVQAssetsGridViewController>(picker.navigation()->topViewController());
    if (!grid) return false;
    auto view = grid->collectionView();
    // Scrolls without animation and lays out first, because cellForItemAtIndexPath only returns
    // cells that are on screen.
    view->scrollToItemAtIndexPath(ui::IndexPath::forItem(item, 0), ui::CollectionViewScrollPosition::CenteredVertically, false);
    view->layoutIfNeeded();
    auto cell = view->cellForItemAtIndexPath(ui::IndexPath::forItem(item, 0));
    const size_t before = picker.selectedAssets().size();
    // The item's state is only looked up when something is already picked; with an empty selection
    // it counts as not selected.
    const bool wasSelected = before > 0 && picker.isSelected(*grid->fetchResult().objectAtIndex(static_cast<size_t>(item)));
    if (!cell || !ui::input::tap(cell)) return false;
    runUntilIdle();
    // A tap counts as a change if the selection's size changed or the item's own state flipped.
    // Unpicking shrinks the count, so it returns true; a refused tenth leaves both unchanged and
    // returns false.
    return picker.selectedAssets().size() != before ||
           wasSelected != picker.isSelected(*grid->fetchResult().objectAtIndex(static_cast<size_t>(item)));
  }

  // A photo taken with the camera; null unless the panel then holds one picture.
  ui::ImagePtr takeCameraPhoto() {
    // The same solid 90 × 120 image is used as the camera's live frame source and as the photo the
    // picker hands back, so callers can compare the panel's picture with it by identity.
    ui::Bitmap bitmap(90, 120);
    bitmap.fill({220, 80, 60, 255});
    auto photo = ui::Image::withBitmap(bitmap);
    media::Camera::install(media::FrameSource::image(photo));
    media::CameraPicker::setNextPhoto(photo);
    panel->openCamera();
    settle();
    auto camera = panel->cameraPicker();
    // userTakePhoto stands for pressing the shutter. A picker that is missing or refuses the shot
    // makes the helper return null.
    if (!camera || !camera->userTakePhoto()) return nullptr;
    // Drops the test's own reference to the picker before waiting, so only the panel still holds
    // it.
    camera.reset();
    // Waits until the panel holds exactly one picture, then returns the image that was fed in.
    return pump([&] { return panel->dataSource().size() == 1; }) ? photo : nullptr;
  }

  // Only entries that hold a cell model are counted. Plain images and asset-library entries are
  // skipped, so a mixed data source can give fewer identifiers than it has entries.
  std::vector<std::string> pickedIdentifiers() const {
    std::vector<std::string> ids;
    for (const auto& picture : panel->dataSource())
      if (auto* model = std::get_if<std::shared_ptr<BHImagePancelCellModel>>(&picture)) ids.push_back((*model)->asset()->localIdentifier);
    return ids;
  }

  std::string folder;
  std::shared_ptr<Host> host = std::make_shared<Host>();
  std::shared_ptr<ui::NavigationController> navigation;
  std::shared_ptr<BHImageSelectPanel> panel;
};

// The upload size scales the picture so that it covers an 800 × 600 box, but never enlarges it.
// The scale is the larger of 800/w and 600/h, capped at 1. For example, 3000 × 4000 gives
// max(0.267, 0.15), so 800 × 1066.67; 4000 × 1000 gives max(0.2, 0.6), so 2400 × 600; 640 × 480
// would need 1.25, so it stays 640 × 480.
TEST_F(PicturePanelTest, TheUploadSizeFitsAnEightHundredBySixHundredBoxAndTheThumbnailTheCard) {
  struct Case {
    int w, h;
    double tw, th;
  };
  for (const Case& c : {Case{4000, 3000, 800, 600}, Case{3000, 4000, 800, 1066.67}, Case{4000, 1000, 2400, 600},
                        Case{640, 480, 640, 480}, Case{800, 600, 800, 600}, Case{1600, 1200, 800, 600}}) {
    media::Asset asset;
    asset.pixelWidth = c.w;
    asset.pixelHeight = c.h;
    ui::Size size = BHImagePancelCellModel::targetImageSizeWithMode(BHImagePancelCellModel::kUploadMode, asset);
    EXPECT_NEAR(size.width, c.tw, 0.01) << c.w << "x" << c.h;
    EXPECT_NEAR(size.height, c.th, 0.01) << c.w << "x" << c.h;
  }
  media::Asset any;
  // A default asset with no pixel size is enough, because the thumbnail size depends only on the
  // card, not on the picture.
  ui::Size thumb = BHImagePancelCellModel::targetImageSizeWithMode(BHImagePancelCellModel::kThumbnailMode, any);
  EXPECT_EQ(thumb, ui::Size(158, 210));  // 79 × 105 points on the scale-2 screen
}

TEST_F(PicturePanelTest, ARequestCompletesExactlyOnceOnTheMainQueueAfterProgressOrAFailedDownload) {
  // The sidecar marks the picture as stored in the cloud, so the request has to download it and
  // report progress on the way.
  picture("Cloud/ok.png", 3000, 1, "{\"creationDate\": 3000, \"inCloud\": true}");
  // This one's download is set to fail, so the completion must carry an error instead of an image.
  picture("Cloud/broken.png", 3001, 2, "{\"creationDate\": 3001, \"inCloud\": true, \"downloadFails\": true}");
  // Files written after the library was scanned stay invisible until rescan runs.
  PhotoLibrary::sharedPhotoLibrary()->rescan();
  runUntilIdle();
  auto library = PhotoLibrary::sharedPhotoLibrary();
  for (const char* name : {"Cloud/ok.png", "Cloud/broken.png"}) {
    SCOPED_TRACE(name);
    auto asset = library->assetWithIdentifier(name);
    ASSERT_TRUE(asset);
    auto model = BHImagePancelCellModel::cellModelWithPhasset(asset);
    int completions = 0;
    bool onMain = true;
    std::vector<double> progress;
    ui::ImagePtr delivered;
    std::optional<base::Error> failure;
    std::optional<BHImageRequestInfo> info;
    model->requetAssetImageSizeMode(
        BHImagePancelCellModel::kUploadMode,
        [&](ui::ImagePtr image, std::optional<base::Error> error, std::optional<BHImageRequestInfo> answer) {
          ++completions;
          // A single call off the main thread turns onMain false for good, whichever callback it
          // was.
          onMain = onMain && base::RunLoop::isMainThread();
          delivered = image;
          failure = error;
          info = answer;
        },
        [&](double value) {
          onMain = onMain && base::RunLoop::isMainThread();
          progress.push_back(value);
        });
    // Waits for the first completion, then lets another second pass, so a second, late completion
    // would still be counted before the checks below.
    ASSERT_TRUE(pump([&] { return completions > 0; }));
    settle(1.0);  // anything late would arrive now
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(onMain);
    if (std::string(name) == "Cloud/ok.png") {
      EXPECT_FALSE(failure);
      ASSERT_TRUE(delivered);
      ASSERT_TRUE(info);
      // The reported size is the stored pixel size of the picture written by picture(): 120 × 160.
      EXPECT_EQ(info->width, 120);
      EXPECT_EQ(info->height, 160);
      EXPECT_FALSE(progress.empty());
      // The model keeps the last progress value it passed on, so cards built later can show the
      // same pie.
      EXPECT_DOUBLE_EQ(model->progress(), progress.back());
      // The next thumbnail request is answered at once with the picture held.
      int again = 0;
      // Once the model holds an image, a thumbnail request is answered inside the call itself:
      // again is checked straight after it, with no pumping. It gets the held image and no request
      // info, and a null progress callback is accepted.
      model->requetAssetImageSizeMode(BHImagePancelCellModel::kThumbnailMode,
                                      [&](ui::ImagePtr image, std::optional<base::Error>, std::optional<BHImageRequestInfo> i) {
                                        ++again;
                                        EXPECT_EQ(image, model->image());
                                        EXPECT_FALSE(i);
                                      },
                                      nullptr);
      EXPECT_EQ(again, 1);
    } else {
      // A failed download still completes exactly once, with an error and no image.
      EXPECT_TRUE(failure);
      EXPECT_FALSE(delivered);
    }
  }
}

TEST_F(PicturePanelTest, PicksUpToNineFromTheAlbumThenDeletesAndReplacesThem) {
  // With nothing picked, the strip reports empty and shows its empty view.
  EXPECT_TRUE(panel->assetScrollView()->isEmpty());
  EXPECT_FALSE(panel->assetScrollView()->emptyView()->isHidden());

  auto picker = openAlbumFromTheSheet();
  ASSERT_TRUE(picker);
  // Grid items 0 to 8 are c0 to c8; each tap must add a picture.
  for (size_t i = 0; i < 9; ++i) EXPECT_TRUE(tapGridItem(*picker, i)) << i;
  // The limit is nine, so the tenth tap changes nothing.
  EXPECT_FALSE(tapGridItem(*picker, 9)) << "a tenth is refused";
  EXPECT_EQ(picker->selectedAssets().size(), 9u);
  ASSERT_TRUE(picker->userFinish());
  settle();
  // Finishing dismisses the picker, leaving it with no presenting controller.
  EXPECT_FALSE(picker->presentingViewController());

  ASSERT_EQ(panel->dataSource().size(), 9u);
  // The delegate hears once, with the final count, not once per pick.
  EXPECT_EQ(host->counts, std::vector<long>{9});
  auto cards = panel->assetScrollView()->cells();
  // Ten cards: nine pictures and the add card last. The add card hides when nine are held, because
  // no more can be added.
  ASSERT_EQ(cards.size(), 10u);
  EXPECT_TRUE(cards.back()->isLastCell());
  EXPECT_TRUE(cards.back()->isHidden()) << "nine fill the panel";
  // Thumbnails load asynchronously, so the test waits for the first card's picture.
  ASSERT_TRUE(pump([&] { return cards[0]->imageView()->image() != nullptr; }));

  // Deleting the second card: the rest slide left, the add card comes back.
  const std::string third = pickedIdentifiers()[2];
  // Tapping the close button on the second card removes c1.
  ASSERT_TRUE(ui::input::tap(cards[1]->closeBtn()));
  // 0.3 s covers the slide of the remaining cards.
  settle(0.3);
  EXPECT_EQ(panel->dataSource().size(), 8u);
  EXPECT_EQ(host->counts.back(), 8);
  EXPECT_EQ(pickedIdentifiers()[1], third);
  // cards was captured before the delete, so cards[2], the card that showed the third picture, has
  // slid into the second slot: its left edge is 104 points in and its centre 39 further.
  EXPECT_DOUBLE_EQ(cards[2]->center().x, 104 + 39);
  // With eight held there is room again, so the add card shows.
  EXPECT_FALSE(cards.back()->isHidden());

  // The album again starts from the eight; dropping two and adding one replaces the list in
  // the picker's order, keeping the models already loaded.
  auto kept = std::get<std::shared_ptr<BHImagePancelCellModel>>(panel->dataSource()[0]);
  picker = openAlbumFromTheSheet();
  ASSERT_TRUE(picker);
  // The picker opens with the panel's eight already picked: c0 and c2 to c8.
  EXPECT_EQ(picker->selectedAssets().size(), 8u);
  // Items 3 and 4 are c3 and c4, both held, so these taps unpick them; item 11 is c11, which is
  // new. That gives 8 − 2 + 1 = 7.
  EXPECT_TRUE(tapGridItem(*picker, 3));  // unpicks
  EXPECT_TRUE(tapGridItem(*picker, 4));  // unpicks
  EXPECT_TRUE(tapGridItem(*picker, 11));
  ASSERT_TRUE(picker->userFinish());
  settle();
  EXPECT_EQ(panel->dataSource().size(), 7u);
  EXPECT_EQ(host->counts.back(), 7);
  // The same model object is still first, so its loaded image is not requested again.
  EXPECT_EQ(std::get<std::shared_ptr<BHImagePancelCellModel>>(panel->dataSource()[0]), kept);
  // The new pick comes last, in the picker's order.
  EXPECT_EQ(pickedIdentifiers().back(), "Camera/c11.png");

  panel->clearAllImageAssets();
  EXPECT_TRUE(panel->dataSource().empty());
  // Clearing removes pictures one at a time and reports each step, so the last seven counts run
  // from 6 down to 0.
  EXPECT_EQ(std::vector<long>(host->counts.end() - 7, host->counts.end()), (std::vector<long>{6, 5, 4, 3, 2, 1, 0}));
  EXPECT_TRUE(panel->assetScrollView()->isEmpty());
}

TEST_F(PicturePanelTest, RefusedPhotosShowTheAlertAndCancelChangesNothing) {
  // With access denied, opening the album shows an alert with the panel's message and never
  // creates a picker.
  PhotoLibrary::setAuthorizationStatus(media::PhotoAuthorizationStatus::Denied);
  auto before = ui::AlertPanel::visiblePanels().size();
  panel->openAlbum();
  ASSERT_TRUE(runUntil([&] { return ui::AlertPanel::visiblePanels().size() > before; }));
  EXPECT_EQ(ui::AlertPanel::visiblePanels().back()->messageLabel()->text(), "无法获取相册权限");
  EXPECT_FALSE(panel->albumPicker());

  panel->addImageClicked();
  auto sheet = ui::AlertPanel::visiblePanels().back();
  // The sheet's last button is cancel; it must leave the data source empty and the delegate
  // silent.
  sheet->tapButtonAtIndex(sheet->numberOfButtons() - 1);  // "取消"
  settle();
  EXPECT_TRUE(panel->dataSource().empty());
  EXPECT_TRUE(host->counts.empty());
}

TEST_F(PicturePanelTest, ACameraPhotoIsSavedToTheLibraryAndShownAtOnce) {
  auto photo = takeCameraPhoto();
  ASSERT_TRUE(photo);
  settle();
  auto model = std::get<std::shared_ptr<BHImagePancelCellModel>>(panel->dataSource()[0]);
  // The model holds the captured image object itself, so the card can show it without fetching it
  // back from the library.
  EXPECT_EQ(model->image(), photo);
  // The photo was also saved, so the library can find it under the model's identifier.
  EXPECT_TRUE(PhotoLibrary::sharedPhotoLibrary()->assetWithIdentifier(model->asset()->localIdentifier));
  EXPECT_EQ(host->counts, std::vector<long>{1});
  auto card = panel->assetScrollView()->cells().front();
  EXPECT_EQ(card->imageView()->image(), photo);
  // A local photo needs no download, so no progress pie is shown.
  EXPECT_TRUE(card->progressView()->isHidden());
}

TEST_F(PicturePanelTest, ADraftRestoresTheStillPresentPhotosAndATapOpensThePager) {
  // Identifiers missing from the library are dropped without notice. The load count of 3 is
  // reported before this call returns, since it is checked with no pumping.
  panel->setSelectedAssets({"Camera/c1.png", "Camera/gone.png", "Camera/c5.png", "Camera/c7.png"});
  EXPECT_EQ(host->loaded, std::vector<long>{3});
  EXPECT_EQ(pickedIdentifiers(), (std::vector<std::string>{"Camera/c1.png", "Camera/c5.png", "Camera/c7.png"}));

  auto cards = panel->assetScrollView()->cells();
  // Three picture cards and the add card.
  ASSERT_EQ(cards.size(), 4u);
  ASSERT_TRUE(ui::input::tap(cards[1]));
  settle();
  auto pager = std::dynamic_pointer_cast<TVQAssetsPageViewController>(navigation->topViewController());
  ASSERT_TRUE(pager);
  // pageIndex counts from zero and the label from one, so the second card opens page index 1,
  // labelled "2/3".
  EXPECT_EQ(pager->pageIndex(), 1);
  EXPECT_EQ(pager->pageLabel()->text(), "2/3");
  // Index 3 equals the page count and −1 is below zero; both are ignored and the page stays at 1.
  pager->setPageIndex(3);
  pager->setPageIndex(-1);
  EXPECT_EQ(pager->pageIndex(), 1) << "outside the list";
  // The bar is dimmed to alpha 0.2 while the pager is on top and brought back to 1.0 once it is
  // popped.
  EXPECT_DOUBLE_EQ(navigation->navigationBar()->backgroundAlpha(), 0.2);
  navigation->popViewController(false);
  settle();
  EXPECT_DOUBLE_EQ(navigation->navigationBar()->backgroundAlpha(), 1.0);

  // Plain pictures from a stored draft are shown as they are.
  ui::Bitmap bitmap(40, 40);
  bitmap.fill({10, 20, 200, 255});
  // Cards are rebuilt only by reloadData; setDataSource alone is not relied on to refresh them.
  panel->setDataSource({ui::Image::withBitmap(bitmap)});
  panel->reloadData();
  // One plain picture and the add card.
  ASSERT_EQ(panel->assetScrollView()->cells().size(), 2u);
  auto plain = panel->assetScrollView()->cells()[0];
  EXPECT_TRUE(plain->imageView()->image());
  // Such a card keeps the dimmed look and the pie of a picture card.
  EXPECT_FALSE(plain->progressView()->isHidden());
  EXPECT_EQ(plain->contentView()->backgroundColor(), ui::Color::white(0, 0.3));
  // A plain picture can be deleted like any other.
  EXPECT_FALSE(plain->closeBtn()->isHidden());
}

TEST_F(PicturePanelTest, DrawsTheEmptyPanelThePickedStripAndTheAlbumGrid) {
  settle();
  ASSERT_TRUE(ui::Renderer::writePNG(*panel, test::picturePath("picture_panel_empty")));
  panel->setSelectedAssets({"Camera/c0.png", "Camera/c3.png", "Camera/c6.png"});
  auto cards = panel->assetScrollView()->cells();
  // The third card loads last, so the test waits for it before drawing, so the saved image has no
  // blank cards.
  ASSERT_TRUE(pump([&] { return cards[2]->imageView()->image() != nullptr; }));
  settle();
  ASSERT_TRUE(ui::Renderer::writePNG(*panel, test::picturePath("picture_panel_three")));
  auto picker = openAlbumFromTheSheet();
  ASSERT_TRUE(picker);
  auto grid = std::dynamic_pointer_cast<TVQAssetsGridViewController>(picker->navigation()->topViewController());
  ASSERT_TRUE(grid);
  // The grid's done title counts the three held pictures against the limit of nine.
  EXPECT_EQ(grid->finishButton()->currentTitle(), std::optional<std::string>("完成(3/9)"));
  // Waits until every visible grid cell has its thumbnail, so the drawing of the window is
  // complete.
  ASSERT_TRUE(pump([&] {
    for (const auto& cell : grid->collectionView()->visibleCells()) {
      auto shown = std::dynamic_pointer_cast<media::AssetGridCell>(cell);
      if (!shown || !shown->thumbnailView()->image()) return false;
    }
    return true;
  }));
  ASSERT_TRUE(ui::Renderer::writePNG(*window, test::picturePath("photo_grid")));
}

}  // namespace

namespace {

TEST_F(PicturePanelTest, TheAssetImageRegistryHandsOnTheDownloadOnceAndAveragesItsProgress) {
  // The registry is a shared instance; with no items its total progress is 0.
  auto registry = TVQAssetImageManager::shareAssetImageManager();
  EXPECT_EQ(registry->totalProgress(), 0);
  bool answered = false;
  // An ID with no matching request is answered at once, inside the call, with no image.
  registry->requestImageWithRequestID(42, [&](ui::ImagePtr image) {
    answered = true;
    EXPECT_FALSE(image);
  });
  EXPECT_TRUE(answered);

  picture("Cloud/big.png", 4000, 3, "{\"creationDate\": 4000, \"inCloud\": true}");
  PhotoLibrary::sharedPhotoLibrary()->rescan();
  runUntilIdle();
  auto cloud = PhotoLibrary::sharedPhotoLibrary()->assetWithIdentifier("Cloud/big.png");
  ASSERT_TRUE(cloud);
  std::vector<double> progress;
  int results = 0;
  ui::ImagePtr delivered;
  // The cloud picture's download goes through the registry, which keeps an item for the asset
  // while it runs.
  registry->requestImageWithAsset(
      cloud, [&](double value) { progress.push_back(value); },
      [&](ui::ImagePtr image, std::optional<base::Error> error, const media::ImageResultInfo&) {
        ++results;
        delivered = image;
        EXPECT_FALSE(error);
      });
  ASSERT_TRUE(registry->containAsset(cloud));
  ASSERT_TRUE(pump([&] { return results > 0; }));
  settle(1.0);
  // Progress is reported along the way, but the result callback fires only once, with the final
  // image.
  EXPECT_EQ(results, 1) << "the final answer only";
  ASSERT_TRUE(delivered);
  EXPECT_EQ(delivered->size(), ui::Size(120, 160));
  EXPECT_FALSE(progress.empty());
  // The only item is finished, so the mean progress is 1.0.
  EXPECT_DOUBLE_EQ(registry->totalProgress(), 1.0);

  // A second item still at 0: the mean is a half. Cancelling an asset that has no item
  // changes nothing; cancelling everything empties the registry.
  auto other = PhotoLibrary::sharedPhotoLibrary()->assetWithIdentifier("Camera/c2.png");
  // The new item is cancelled before it is added, so its progress stays at 0; with the finished
  // one, the mean is (1.0 + 0) / 2 = 0.5.
  auto idle = TVQAssetItem::initWithAsset(other);
  idle->cancelRequest();
  registry->addAssetItem(idle);
  EXPECT_DOUBLE_EQ(registry->totalProgress(), 0.5);
  // c9 has no item in the registry, so cancelling it leaves both items in place.
  registry->cancelAsset(PhotoLibrary::sharedPhotoLibrary()->assetWithIdentifier("Camera/c9.png"));
  EXPECT_EQ(registry->assetItemArray().size(), 2u);
  // Cancelling everything removes every item.
  registry->cancelAllRequest();
  EXPECT_TRUE(registry->assetItemArray().empty());
}

}  // namespace

namespace {

TEST_F(PicturePanelTest, TheFullSizeQueueAnswersOnceWithThePictureOrNoneAndEmpties) {
  picture("Cloud/full.png", 5000, 4, "{\"creationDate\": 5000, \"inCloud\": true}");
  picture("Cloud/lost.png", 5001, 5, "{\"creationDate\": 5001, \"inCloud\": true, \"downloadFails\": true}");
  PhotoLibrary::sharedPhotoLibrary()->rescan();
  runUntilIdle();
  auto queue = BHImageManager::shareImageManager();
  struct Answer {
    int calls = 0;
    ui::ImagePtr image;
    std::vector<double> progress;
  };
  std::map<std::string, Answer> answers;
  for (const char* name : {"Cloud/full.png", "Cloud/lost.png"}) {
    // Entries in a std::map keep their addresses when more are inserted, so each callback can hold
    // a reference to its own Answer.
    auto& answer = answers[name];
    queue->fetchImageWithPhasset(
        PhotoLibrary::sharedPhotoLibrary()->assetWithIdentifier(name),
        [&answer](double value, const std::optional<base::Error>&, bool&) { answer.progress.push_back(value); },
        [&answer](ui::ImagePtr image) {
          ++answer.calls;
          answer.image = image;
        });
  }
  // Both fetches are queued as soon as they are requested, before either one finishes.
  EXPECT_EQ(queue->opeartionQueue().size(), 2u);
  ASSERT_TRUE(pump([&] { return answers["Cloud/full.png"].calls > 0 && answers["Cloud/lost.png"].calls > 0; }));
  settle(1.0);
  EXPECT_EQ(answers["Cloud/full.png"].calls, 1);
  ASSERT_TRUE(answers["Cloud/full.png"].image);
  EXPECT_EQ(answers["Cloud/full.png"].image->size(), ui::Size(120, 160));
  EXPECT_FALSE(answers["Cloud/full.png"].progress.empty());
  // A failed download still answers exactly once, with a null image.
  EXPECT_EQ(answers["Cloud/lost.png"].calls, 1);
  EXPECT_FALSE(answers["Cloud/lost.png"].image);
  // Each operation leaves the queue once it has answered, so after both have answered the queue is
  // empty.
  EXPECT_TRUE(queue->opeartionQueue().empty());
}

}  // namespace

namespace {

TEST_F(PicturePanelTest, ThePagerTurnsPagesAndATapHidesAndShowsTheBars) {
  panel->setSelectedAssets({"Camera/c2.png", "Camera/c4.png", "Camera/c8.png"});
  ASSERT_TRUE(ui::input::tap(panel->assetScrollView()->cells()[0]));
  settle();
  auto pager = std::dynamic_pointer_cast<TVQAssetsPageViewController>(navigation->topViewController());
  ASSERT_TRUE(pager);
  EXPECT_EQ(pager->pageLabel()->text(), "1/3");
  // Light status bar text over the dark bar, dark again once the pager goes.
  EXPECT_EQ(ui::Application::shared()->statusBarStyle(), ui::StatusBarStyle::LightContent);
  // Looked up again on every call, because turning the page replaces the front view controller.
  auto page = [&] { return std::dynamic_pointer_cast<media::AssetPageViewController>(pager->viewControllers().front()); };
  ASSERT_TRUE(pump([&] { return page()->imageView()->image() != nullptr; }));
  ASSERT_TRUE(ui::Renderer::writePNG(*window, test::picturePath("photo_pager")));

  // A 250-point swipe to the left turns to the next page; one second lets the turn finish.
  ui::input::swipe(pager->view(), ui::SwipeGestureRecognizer::Direction::Left, 250);
  settle(1.0);
  EXPECT_EQ(pager->pageIndex(), 1);
  EXPECT_EQ(pager->pageLabel()->text(), "2/3");

  // The first tap on the zoom view hides the status bar and the navigation bar; a second tap shows
  // both again, at full alpha.
  ASSERT_TRUE(ui::input::tap(page()->zoomView()));
  settle(0.6);
  EXPECT_TRUE(pager->isStatusBarHidden());
  EXPECT_TRUE(navigation->isNavigationBarHidden());
  ASSERT_TRUE(ui::input::tap(page()->zoomView()));
  settle(0.6);
  EXPECT_FALSE(pager->isStatusBarHidden());
  EXPECT_FALSE(navigation->isNavigationBarHidden());
  EXPECT_DOUBLE_EQ(navigation->navigationBar()->alpha(), 1.0);
  navigation->popViewController(false);
  settle();
  EXPECT_EQ(ui::Application::shared()->statusBarStyle(), ui::StatusBarStyle::Default);
}

}  // namespace

namespace {

// A photo put in the album's folder while the app runs (nothing tells the library) shows when
// the picker opens again.
TEST_F(PicturePanelTest, APhotoAddedWhileTheAppRunsShowsWhenThePickerOpens) {
  auto picker = openAlbumFromTheSheet();
  ASSERT_TRUE(picker);
  // The first opening has loaded the album; cancelling closes it without picking anything.
  picker->userCancel();
  settle();
  // The file is written without calling rescan, so the new item can only come from the picker's
  // own load when it opens again.
  picture("Camera/added.png", 9000, 6);
  picker = openAlbumFromTheSheet();
  ASSERT_TRUE(picker);
  auto grid = std::dynamic_pointer_cast<TVQAssetsGridViewController>(picker->navigation()->topViewController());
  ASSERT_TRUE(grid);
  // Twelve camera pictures plus the new one; its creation time of 9000 puts it last.
  EXPECT_EQ(grid->collectionView()->numberOfItemsInSection(0), 13);
  EXPECT_EQ(grid->fetchResult().lastObject()->localIdentifier, "Camera/added.png");
}

// The desktop's pictures folder is an album beside the app's own: its photos are picked as the
// others are, and the library never deletes them.
TEST_F(PicturePanelTest, TheDesktopsPicturesFolderIsAnAlbumToPickFrom) {
  // The folder lives under the test root, and the library is told about it directly with
  // addAlbumFolder.
  const std::string desktop = base::files::join(root(), "home/Pictures");
  ui::Bitmap bitmap(160, 120);
  bitmap.fill({30, 90, 200, 255});
  ASSERT_TRUE(base::files::createDirectories(base::files::join(desktop, "Trips")));
  const std::string photo = base::files::join(desktop, "Trips/lake.png");
  ASSERT_TRUE(base::files::writeAtomic(photo, *ui::encodePNG(bitmap).value));
  PhotoLibrary::addAlbumFolder("Pictures", desktop);

  auto picker = openAlbumFromTheSheet();
  ASSERT_TRUE(picker);
  // The grid is pushed on top of the album list, so popping to the root shows the list.
  picker->navigation()->popToRootViewController(false);
  settle();
  auto list = std::dynamic_pointer_cast<ui::TableViewController>(picker->navigation()->topViewController());
  ASSERT_TRUE(list);
  std::vector<std::string> titles;
  for (const auto& album : picker->albums()) titles.push_back(album.localizedTitle);
  // The combined album comes first, then the app's Camera album, then the added folder.
  EXPECT_EQ(titles, (std::vector<std::string>{"All Photos", "Camera", "Pictures"}));
  list->tableView()->layoutIfNeeded();
  // Row 2 is the Pictures album, which holds one photo.
  auto row = list->tableView()->cellForRowAtIndexPath(ui::IndexPath(0, 2));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->detailTextLabel()->text(), "1");
  ASSERT_TRUE(ui::input::tap(row));
  settle();
  ASSERT_TRUE(tapGridItem(*picker, 0));
  ASSERT_TRUE(picker->userFinish());
  settle();
  // Photos from an added folder are identified by their full file path.
  EXPECT_EQ(pickedIdentifiers(), std::vector<std::string>{photo});

  bool deleted = false;
  PhotoLibrary::sharedPhotoLibrary()->performChanges([&](media::PhotoChangeRequest& request) { request.deleteAssets({photo}); },
                                                     [&](bool, std::optional<base::Error>) { deleted = true; });
  ASSERT_TRUE(runUntil([&] { return deleted; }));
  EXPECT_TRUE(base::files::exists(photo));
}

TEST_F(PicturePanelTest, TheAlbumGridFollowsTheLibraryAndCountsItsSelectionAgainstNine) {
  auto picker = openAlbumFromTheSheet();
  ASSERT_TRUE(picker);
  auto grid = std::dynamic_pointer_cast<TVQAssetsGridViewController>(picker->navigation()->topViewController());
  ASSERT_TRUE(grid);
  // The done button starts at zero of nine and stays enabled even with nothing picked.
  EXPECT_EQ(grid->finishButton()->currentTitle(), std::optional<std::string>("完成(0/9)"));
  EXPECT_TRUE(grid->finishButton()->isEnabled()) << "the panel keeps the done button enabled";
  EXPECT_FALSE(grid->isShowingNoAssetsView());
  ASSERT_TRUE(tapGridItem(*picker, 2));
  EXPECT_EQ(grid->finishButton()->currentTitle(), std::optional<std::string>("完成(1/9)"));
  // The grid's title is the picker's selection text, so both change together.
  EXPECT_EQ(grid->title(), std::optional<std::string>(picker->selectionText()));

  // The album list under the grid, its first row's count.
  auto list = std::dynamic_pointer_cast<ui::TableViewController>(picker->navigation()->viewControllers().front());
  ASSERT_TRUE(list);
  // Lays the table out before each read, because row cells exist only after layout; with no row it
  // returns an empty string.
  auto listedCount = [&] {
    list->tableView()->layoutIfNeeded();
    auto row = list->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0));
    return row ? row->detailTextLabel()->text() : std::string();
  };
  EXPECT_EQ(listedCount(), "12");

  // A photo saved meanwhile shows up in the grid, and the grid tells the list; the selection stays.
  picture("Camera/new.png", 9000, 6);
  PhotoLibrary::sharedPhotoLibrary()->rescan();
  // The picture is added while the grid is on screen. After rescan, the grid grows to 13 items
  // with the new one last.
  ASSERT_TRUE(pump([&] { return grid->collectionView()->numberOfItemsInSection(0) == 13; }));
  EXPECT_EQ(grid->fetchResult().lastObject()->localIdentifier, "Camera/new.png");
  EXPECT_EQ(picker->selectedAssets().size(), 1u);
  // The grid reports library changes through its delegate, which is the album list's delegate;
  // that is how the list's count goes from 12 to 13.
  EXPECT_EQ(grid->delegate(), picker->albumListDelegate());
  EXPECT_EQ(listedCount(), "13");

  // Every photo gone: the empty-album view.
  for (int i = 0; i < 12; ++i) base::files::remove(base::files::join(folder, "Camera/c" + std::to_string(i) + ".png"));
  base::files::remove(base::files::join(folder, "Camera/new.png"));
  PhotoLibrary::sharedPhotoLibrary()->rescan();
  ASSERT_TRUE(pump([&] { return grid->fetchResult().count() == 0; }));
  EXPECT_TRUE(grid->isShowingNoAssetsView());
}

}  // namespace

namespace {

TEST_F(PicturePanelTest, OnAPadTheAlbumComesAsAFormSheet) {
  // The idiom is restored right after opening, before any ASSERT can end the test early, so later
  // tests do not inherit the pad idiom.
  const auto idiom = ui::Device::current().idiom;
  ui::Device::current().idiom = ui::UserInterfaceIdiom::Pad;
  auto picker = openAlbumFromTheSheet();
  ui::Device::current().idiom = idiom;
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->modalPresentationStyle(), ui::ModalPresentationStyle::FormSheet);
}

}  // namespace

namespace {

TEST_F(PicturePanelTest, AVideoPageOffersThePlayItemWhichIsMadeOnceWithItsPicture) {
  auto video = std::make_shared<media::Asset>();
  video->localIdentifier = "Camera/clip.mp4";
  video->mediaType = media::AssetMediaType::Video;
  auto pager = TVQAssetsPageViewController::create({video});
  // Asking again returns the same button objects, so each button is created only once.
  auto play = pager->playButton(), pause = pager->pauseButton();
  ASSERT_TRUE(play && pause);
  EXPECT_EQ(pager->playButton(), play);
  EXPECT_EQ(pager->pauseButton(), pause);
  EXPECT_EQ(play->image(), ui::Image::named("PlayButton"));
  EXPECT_EQ(pause->image(), ui::Image::named("PauseButton"));
  ASSERT_TRUE(play->image() && pause->image());
  // Both buttons use named images; the play image is 22 × 22 points.
  EXPECT_EQ(play->image()->size(), ui::Size(22, 22));
  pager->setPageIndex(0);
  // On a video page the toolbar has three items, with play in the middle.
  ASSERT_EQ(pager->toolbarItems().size(), 3u);
  EXPECT_EQ(pager->toolbarItems()[1], play);
}

// The preview of picked pictures over three library photos and, second, a plain picture.
TEST_F(PicturePanelTest, ThePhotoPreviewPagesTogglesAndFinishesWithTheKeptPictures) {
  panel->setSelectedAssets({"Camera/c1.png", "Camera/c5.png", "Camera/c7.png"});
  auto pictures = panel->dataSource();
  ui::Bitmap bitmap(60, 40);
  bitmap.fill({230, 120, 40, 255});
  // The data source becomes c1, the plain picture, c5 and c7, and the preview opens on the plain
  // one at index 1.
  pictures.insert(pictures.begin() + 1, ui::Image::withBitmap(bitmap));
  auto preview = BHImagePhotoViewController::create(pictures, 1);
  std::vector<BHImagePhotoViewController::Pictures> finished;
  preview->setFinishBlock([&](const BHImagePhotoViewController::Pictures& kept) { finished.push_back(kept); });
  navigation->pushViewController(preview, true);
  settle();
  EXPECT_TRUE(navigation->isNavigationBarHidden()) << "the preview has its own bars";
  EXPECT_EQ(preview->pageLabel()->text(), "2/4");
  // At first every picture counts as kept, so the finish title counts all four.
  EXPECT_EQ(preview->finishButton()->currentTitle(), std::optional<std::string>("完成(4)"));
  EXPECT_TRUE(preview->selectButton()->isSelected());
  // Pages are 375 points wide, so index 1 starts at an offset of 375.
  EXPECT_DOUBLE_EQ(preview->scrollView()->contentOffset().x, 375);
  // The pages on either side load with the one shown; a farther one waits for its turn.
  EXPECT_TRUE(preview->imageViewAtIndex(1)->image());
  ASSERT_TRUE(pump([&] { return preview->imageViewAtIndex(0)->image() && preview->imageViewAtIndex(2)->image(); }));
  EXPECT_FALSE(preview->imageViewAtIndex(3)->image());

  ui::input::swipe(preview->scrollView(), ui::SwipeGestureRecognizer::Direction::Left, 250);
  settle(1.0);
  EXPECT_EQ(preview->currentIndex(), 2);
  EXPECT_EQ(preview->pageLabel()->text(), "3/4");
  ASSERT_TRUE(pump([&] { return preview->imageViewAtIndex(3)->image() != nullptr; }));
  ASSERT_TRUE(ui::Renderer::writePNG(*window, test::picturePath("photo_preview")));
  // Unpicking c5 drops the kept count from 4 to 3.
  ASSERT_TRUE(ui::input::tap(preview->selectButton()));
  EXPECT_FALSE(preview->selectButton()->isSelected());
  EXPECT_EQ(preview->finishButton()->currentTitle(), std::optional<std::string>("完成(3)"));
  // Index 4 equals the count and −1 is below zero; both are ignored.
  preview->setCurrentIndex(4);
  preview->setCurrentIndex(-1);
  EXPECT_EQ(preview->currentIndex(), 2) << "outside the list";

  ASSERT_TRUE(ui::input::tap(preview->finishButton()));
  settle();
  ASSERT_EQ(finished.size(), 1u);
  // The finish block receives the kept pictures in their original order, with c5 left out: entries
  // 0, 1 and 3.
  EXPECT_EQ(finished[0], (BHImagePhotoViewController::Pictures{pictures[0], pictures[1], pictures[3]}));
  // Finishing pops the preview, and the navigation bar it hid comes back.
  EXPECT_EQ(navigation->topViewController(), host);
  EXPECT_FALSE(navigation->isNavigationBarHidden());
}

TEST_F(PicturePanelTest, ThePhotoPreviewFinishesOnlyWithAPictureKeptAndItsBackButtonChangesNothing) {
  ui::Bitmap bitmap(40, 40);
  bitmap.fill({10, 20, 200, 255});
  // An index of 5 is past the only picture, so the preview opens on the first.
  auto preview = BHImagePhotoViewController::create({ui::Image::withBitmap(bitmap)}, 5);
  bool finished = false;
  preview->setFinishBlock([&](const BHImagePhotoViewController::Pictures&) { finished = true; });
  host->presentViewController(preview, false);
  settle();
  EXPECT_EQ(preview->currentIndex(), 0) << "an index outside the list opens the first";
  ASSERT_TRUE(ui::input::tap(preview->selectButton()));
  EXPECT_EQ(preview->finishButton()->currentTitle(), std::optional<std::string>("完成(0)"));
  // With nothing kept, the count reads 0 and the finish button is disabled.
  EXPECT_FALSE(preview->finishButton()->isEnabled());
  ASSERT_TRUE(ui::Renderer::writePNG(*window, test::picturePath("photo_preview_none_kept")));
  // Calling finish directly with nothing kept does not call the finish block either.
  preview->finish();
  EXPECT_FALSE(finished);
  ASSERT_TRUE(ui::input::tap(preview->selectButton()));
  EXPECT_TRUE(preview->finishButton()->isEnabled());
  // The back button dismisses the presented preview without calling the finish block.
  ASSERT_TRUE(ui::input::tap(preview->backButton()));
  settle();
  EXPECT_FALSE(finished);
  EXPECT_FALSE(host->presentedViewController());
}

}  // namespace

// ---- Systems before version 8: the asset library ------------------------------------------

namespace {

// Runs the same panel with the device reporting system 7.1, which takes the asset-library paths.
// The version is set after the base SetUp has built the panel, so these tests depend on the panel
// reading the version when they call it, as the usesPhotoFramework check shows.
class OlderSystemPicturePanelTest : public PicturePanelTest {
 protected:
  void SetUp() override {
    PicturePanelTest::SetUp();
    ui::Device::current().systemVersion = "7.1";
  }

  // Only asset-library entries are counted, and each is listed by its URL.
  std::vector<std::string> pickedURLs() const {
    std::vector<std::string> urls;
    for (const auto& picture : panel->dataSource())
      if (auto* asset = std::get_if<media::ALAssetPtr>(&picture)) urls.push_back((*asset)->url());
    return urls;
  }

  // The asset-library address of a library picture. The identifier must exist, because the
  // lookup's result is dereferenced.
  static std::string url(const std::string& identifier) {
    return media::ALAssetsLibrary::urlForAsset(*PhotoLibrary::sharedPhotoLibrary()->assetWithIdentifier(identifier));
  }

  // Collects the label text of each visible HUD directly under the view; a HUD with no label gives
  // an empty string.
  std::vector<std::string> noticesOver(const ui::ViewPtr& view) const {
    std::vector<std::string> texts;
    for (const auto& sub : view->subviews())
      if (auto hud = std::dynamic_pointer_cast<ui::ProgressHUD>(sub); hud && !hud->isHidden())
        texts.push_back(hud->labelText().value_or(""));
    return texts;
  }
};

TEST_F(OlderSystemPicturePanelTest, TheAssetLibraryPickerTakesNineSaysWhenFullAndHandsOverItsPictures) {
  EXPECT_FALSE(BHImageSelectPanel::usesPhotoFramework());
  auto picker = openAlbumFromTheSheet();
  ASSERT_TRUE(picker);
  // The older system uses the platform's own grid, so tapGridItem cannot be used here and the test
  // taps through userTapAsset instead.
  EXPECT_FALSE(std::dynamic_pointer_cast<TVQAssetsGridViewController>(picker->navigation()->topViewController()))
      << "the platform's own grid, not the photo framework's";
  EXPECT_EQ(picker->maximumNumberOfSelection(), 9u);
  // A video is never picked.
  media::Asset video;
  video.localIdentifier = "Camera/clip.mp4";
  video.mediaType = media::AssetMediaType::Video;
  // The panel, acting as the picker's delegate, refuses any video.
  EXPECT_FALSE(panel->albumPickerShouldSelectAsset(*picker, video));

  for (size_t i = 0; i < 9; ++i) ASSERT_TRUE(picker->userTapAsset(i)) << i;
  EXPECT_TRUE(noticesOver(picker->view()).empty());
  EXPECT_FALSE(picker->userTapAsset(9));
  // The tenth tap is refused, and a HUD over the picker shows the panel's limit message.
  EXPECT_EQ(noticesOver(picker->view()), std::vector<std::string>{"选择图片已达上限"});
  // 2.5 s is past the HUD's two-second life.
  settle(2.5);
  EXPECT_TRUE(noticesOver(picker->view()).empty()) << "gone after 2 seconds";

  ASSERT_TRUE(picker->userFinish());
  settle();
  EXPECT_FALSE(host->presentedViewController()) << "the picker goes by itself";
  ASSERT_EQ(pickedURLs().size(), 9u);
  // Picks keep grid order, so c0 comes first.
  EXPECT_EQ(pickedURLs()[0], url("Camera/c0.png"));
  EXPECT_EQ(host->counts, std::vector<long>{9});
  auto cards = panel->assetScrollView()->cells();
  ASSERT_EQ(cards.size(), 10u);
  EXPECT_TRUE(cards[9]->isHidden()) << "nine fill the panel";
  ASSERT_TRUE(pump([&] { return cards[0]->imageView()->image() != nullptr; }));
  // The card shows the picture at its stored size, 120 × 160.
  EXPECT_EQ(cards[0]->imageView()->image()->size(), ui::Size(120, 160));

  // Opened again, the picker starts from the pictures held.
  picker = openAlbumFromTheSheet();
  ASSERT_TRUE(picker);
  // Opening the picker again preselects the nine pictures held.
  EXPECT_EQ(picker->selectedAssets().size(), 9u);
}

TEST_F(OlderSystemPicturePanelTest, ACameraPhotoIsSavedToTheSavedPhotosAlbumAndAddedByItsAddress) {
  auto photo = takeCameraPhoto();
  ASSERT_TRUE(photo);
  ASSERT_EQ(pickedURLs().size(), 1u);
  auto identifier = media::ALAssetsLibrary::identifierForURL(pickedURLs()[0]);
  ASSERT_TRUE(identifier);
  // A saved camera photo lands in the library's root album, so its identifier contains no folder
  // separator.
  EXPECT_EQ(identifier->find('/'), std::string::npos) << "saved in the album at the library's root: " << *identifier;
  EXPECT_TRUE(PhotoLibrary::sharedPhotoLibrary()->assetWithIdentifier(*identifier));
  EXPECT_EQ(host->counts, std::vector<long>{1});
}

TEST_F(OlderSystemPicturePanelTest, ADraftRestoresByAddressAndATapOpensThePagerThatNeitherWrapsNorKeepsASmallPinch) {
  // The second address points to a missing file and the third is not an address at all; both are
  // dropped, leaving c3 and c6.
  panel->setSelectedAssets({url("Camera/c3.png"), "assets-library://asset/asset.PNG?id=Camera%2Fgone.png&ext=PNG",
                            "not an address", url("Camera/c6.png")});
  // Unlike the photo framework path, the asset library answers asynchronously, so the load count
  // arrives only after pumping.
  EXPECT_TRUE(host->loaded.empty()) << "the library answers later";
  ASSERT_TRUE(pump([&] { return !host->loaded.empty(); }));
  EXPECT_EQ(host->loaded, std::vector<long>{2});
  EXPECT_EQ(pickedURLs(), (std::vector<std::string>{url("Camera/c3.png"), url("Camera/c6.png")}));

  // The bar's own colour comes back when the pager goes (not the navigation view's).
  navigation->navigationBar()->setBackgroundColor(ui::Color::rgb255(250, 240, 230));
  ASSERT_TRUE(ui::input::tap(panel->assetScrollView()->cells()[1]));
  settle();
  auto pager = std::dynamic_pointer_cast<BHImagePageViewController>(navigation->topViewController());
  ASSERT_TRUE(pager);
  EXPECT_EQ(pager->pageLabel()->text(), "2/2");
  EXPECT_DOUBLE_EQ(navigation->navigationBar()->backgroundAlpha(), 0.2);
  // Index 2 equals the page count of two; neither it nor −1 changes the page.
  pager->setPageIndex(2);
  pager->setPageIndex(-1);
  EXPECT_EQ(pager->pageLabel()->text(), "2/2") << "outside the list";
  auto page = std::dynamic_pointer_cast<BHImagePageItemViewController>(pager->viewControllers().front());
  ASSERT_TRUE(page);
  // The data-source calls return nothing past either end, so paging does not wrap around.
  EXPECT_FALSE(pager->viewControllerAfterViewController(*pager, *page)) << "the last page has no next";
  auto first = pager->viewControllerBeforeViewController(*pager, *page);
  ASSERT_TRUE(first);
  EXPECT_FALSE(pager->viewControllerBeforeViewController(*pager, *first)) << "nor the first a previous";

  // The picture fills the page's width, at least the page's height.
  ASSERT_TRUE(pump([&] { return page->imageView()->image() != nullptr; }));
  const ui::Size pageSize = page->assetScrollView()->bounds().size;
  EXPECT_EQ(pageSize.width, 375);
  // The image keeps its 120:160 ratio across the page's width. With a width of 375, the height is
  // 375 × 160 / 120 = 500, or the page's height if that is larger.
  const double height = std::max(pageSize.width * 160 / 120, pageSize.height);
  EXPECT_EQ(page->imageView()->frame(), ui::Rect(0, 0, pageSize.width, height));
  EXPECT_EQ(page->assetScrollView()->contentSize(), ui::Size(pageSize.width, height));

  // A pinch that ends smaller springs back in 0.3 s; one that ends larger stays.
  auto imageView = page->imageView();
  // A pinch that ends smaller springs back to a scale of 1 within the 0.4 s settle; one that ends
  // at 2.0 stays near 2.
  ui::input::pinch(imageView, 0.5);
  settle(0.4);
  EXPECT_DOUBLE_EQ(imageView->transform().a, 1.0);
  ui::input::pinch(imageView, 2.0);
  settle(0.4);
  EXPECT_NEAR(imageView->transform().a, 2.0, 0.05);
  // Two taps reset the zoom to a scale of 1.
  ui::input::tap(imageView, 2);
  settle(0.4);
  EXPECT_DOUBLE_EQ(imageView->transform().a, 1.0) << "a double tap resets";

  navigation->popViewController(false);
  settle();
  EXPECT_DOUBLE_EQ(navigation->navigationBar()->backgroundAlpha(), 1.0);
  EXPECT_TRUE(navigation->navigationBar()->backgroundColor() == ui::Color::rgb255(250, 240, 230));
}

TEST_F(OlderSystemPicturePanelTest, ACardShowsThePictureAtAnAssetLibraryAddressAndKeepsItsIndexPath) {
  // A standalone card the size of a panel card, 79 × 105, at the first slot's position.
  auto card = std::make_shared<BHImagePanelCell>(ui::Rect(0, 45, 79, 105));
  card->setCellWithImage(url("Camera/c2.png"), false, ui::IndexPath::forItem(2, 0));
  EXPECT_EQ(card->indexPath(), ui::IndexPath::forItem(2, 0));
  EXPECT_FALSE(card->closeBtn()->isHidden());
  EXPECT_TRUE(card->placeHolderImageView()->isHidden());
  // Before system 8 the card shows no progress pie, though it keeps the dimmed background.
  EXPECT_TRUE(card->progressView()->isHidden()) << "no pie before system 8";
  ASSERT_TRUE(pump([&] { return card->imageView()->image() != nullptr; }));
  EXPECT_EQ(card->imageView()->image()->size(), ui::Size(120, 160));
  EXPECT_EQ(card->contentView()->backgroundColor(), ui::Color::white(0, 0.3));

  // An address that finds nothing shows nothing; a card set again drops its earlier look-up.
  auto gone = std::make_shared<BHImagePanelCell>(ui::Rect(104, 45, 79, 105));
  // An address that finds nothing leaves the card's image empty after the lookup is answered.
  gone->setCellWithImage(std::string("assets-library://asset/asset.PNG?id=Camera%2Fgone.png&ext=PNG"), false);
  // The card is set again without an index path and then made the last card: after settling, it
  // shows the placeholder with no image, and its index path is cleared.
  card->setCellWithImage(url("Camera/c3.png"), false);
  card->setLastCell(true);
  settle();
  EXPECT_FALSE(gone->imageView()->image());
  EXPECT_FALSE(card->imageView()->image());
  EXPECT_FALSE(card->placeHolderImageView()->isHidden());
  EXPECT_FALSE(card->indexPath());
}

TEST_F(OlderSystemPicturePanelTest, AFullSizePictureIsTurnedUprightOrTakenAtScreenSizeFromTwoMebibytesOn) {
  // 120 × 160 stored, turned a quarter clockwise by the file's orientation.
  picture("Camera/turned.png", 5000, 3, R"({"orientation": 3})");
  // Noise does not compress: a 1600 × 1200 picture is well over 2 MiB.
  ui::Bitmap noise(1600, 1200);
  // A linear congruential sequence with a fixed seed gives the same noise every run; unsigned
  // arithmetic wraps modulo 2^32. The three top bytes of each state give red, green and blue.
  uint32_t seed = 12345;
  for (int y = 0; y < 1200; ++y)
    for (int x = 0; x < 1600; ++x) {
      seed = seed * 1664525u + 1013904223u;
      noise.setRGBA(x, y, {static_cast<uint8_t>(seed >> 24), static_cast<uint8_t>(seed >> 16), static_cast<uint8_t>(seed >> 8), 255});
    }
  ASSERT_TRUE(kit_samples::addLibraryPicture("Camera/large.png", *ui::encodePNG(noise).value, 5001));
  PhotoLibrary::sharedPhotoLibrary()->rescan();
  settle();

  auto asset = [](const std::string& id) {
    return media::ALAsset(PhotoLibrary::sharedPhotoLibrary()->assetWithIdentifier(id));
  };
  // 2 × 1024 × 1024 = 2,097,152 bytes: the large picture must reach that size to take the
  // screen-size path.
  EXPECT_GE(asset("Camera/large.png").defaultRepresentation().size(), 2 * 1024 * 1024);
  // The cards and the panel (which the composer asks) read a picture alike.
  const std::pair<const char*, ui::ImagePtr (*)(const media::ALAsset&)> routines[] = {
      {"the card's", &BHImagePanelCell::fullResolutionImageFromALAsset},
      {"the panel's", &BHImageSelectPanel::fullResolutionImageFromALAsset},
  };
  // Both routines must read every picture the same way.
  for (const auto& [whose, fullResolution] : routines) {
    SCOPED_TRACE(whose);
    // Turned by the file's orientation, the 120 × 160 picture comes back as 160 × 120 with an
    // upright orientation.
    auto turned = fullResolution(asset("Camera/turned.png"));
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->orientation(), ui::ImageOrientation::Up);
    EXPECT_EQ(turned->size(), ui::Size(160, 120));
    // A picture with no orientation comes back at its stored size.
    auto plain = fullResolution(asset("Camera/c0.png"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->size(), ui::Size(120, 160));

    auto large = fullResolution(asset("Camera/large.png"));
    ASSERT_TRUE(large);
    // Scaling 1600 × 1200 to the screen's 750-pixel width gives 750 / 1600 = 0.46875, and 1200 ×
    // 0.46875 = 562.5.
    EXPECT_NEAR(large->size().width, 750, 0.5) << "fits the 750 × 1334 screen";
    EXPECT_NEAR(large->size().height, 562.5, 0.5);
  }
}

}  // namespace
