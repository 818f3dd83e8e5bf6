// The album picker: albums, the grid, the selection's limit and order, finish and cancel.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/base/files.h"
#include "platform/base/notification_center.h"
#include "platform/media/photos/album_picker.h"
#include "platform/media/video/video_decoder.h"
#include "platform/ui/collection/collection_view.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/image/image_codec.h"
#include "platform/ui/controllers/list_view_controllers.h"
#include "platform/ui/render/renderer.h"
#include "platform/ui/table/table_view.h"
#include "platform/ui/table/table_view_cell.h"
#include "platform/ui/window/screen.h"
#include "tests/platform/ui/ui_test_support.h"
#include "tests/support/pictures.h"

namespace {

using namespace media;

using testing_support::picturePath;

// The screen that opens the picker, as the picture panel does: at most `limit` photos (asked
// through the delegate), the picked photos taken and the picker dismissed on finish.
class PanelScreen : public ui::ViewController, public AlbumPickerDelegate {
 public:
  std::vector<std::vector<AssetPtr>> finished;
  int cancels = 0;
  bool handlesCancel = true;
  size_t limit = 0;  // 0: the delegate does not limit

  // Makes the picker, lets `configure` set it up, and presents it.
  std::shared_ptr<AlbumPicker> open(const std::function<void(AlbumPicker&)>& configure = nullptr) {
    auto picker = AlbumPicker::create();
    if (configure) configure(*picker);
    picker->setDelegate(std::dynamic_pointer_cast<AlbumPickerDelegate>(sharedAs<ui::ViewController>()));
    presentViewController(picker, true);
    return picker;
  }
  void albumPickerDidFinishPicking(AlbumPicker& picker, const std::vector<AssetPtr>& assets) override {
    finished.push_back(assets);
    picker.dismissViewController(true);
  }
  void albumPickerDidCancel(AlbumPicker& picker) override {
    ++cancels;
    if (handlesCancel) picker.dismissViewController(true);
    else AlbumPickerDelegate::albumPickerDidCancel(picker);
  }
  bool albumPickerShouldSelectAsset(AlbumPicker& picker, const Asset&) override {
    return limit == 0 || picker.selectedAssets().size() < limit;
  }
};

class AlbumPickerTest : public test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    folder = base::files::join(root(), "photos");
    PhotoLibrary::setRootFolder(folder);
    PhotoLibrary::setAuthorizationStatus(PhotoAuthorizationStatus::Authorized);
    for (int i = 0; i < 12; ++i) picture("Camera/c" + std::to_string(i) + ".png", 1000 + i, i);
    picture("Screens/s0.png", 5000, 20);
    picture("Screens/s1.png", 5001, 21);
    ASSERT_FALSE(writeTestPatternClip(base::files::join(folder, "Videos/clip.mp4"), 0.4, 32, 16, 10));
    window->setRootViewController(screen);
    runUntilIdle();
  }
  void picture(const std::string& relative, double created, int hue) {
    ui::Bitmap bitmap(60, 60);
    bitmap.fill({static_cast<uint8_t>(40 + hue * 9), static_cast<uint8_t>(200 - hue * 7), 160, 255});
    std::string path = base::files::join(folder, relative);
    ASSERT_TRUE(base::files::writeAtomic(path, *ui::encodePNG(bitmap).value));
    ASSERT_TRUE(base::files::writeAtomic(path + ".json", "{\"creationDate\": " + std::to_string(created) + "}"));
  }
  void settle() {
    advance(ui::ViewController::kModalTransitionDuration + 0.1);
    runUntilIdle();
  }
  static std::vector<std::string> ids(const std::vector<AssetPtr>& assets) {
    std::vector<std::string> out;
    for (const auto& a : assets) out.push_back(a->localIdentifier);
    return out;
  }
  // The picker's grid on top, and its cells by item.
  static std::shared_ptr<ui::CollectionView> grid(AlbumPicker& picker) {
    auto top = picker.navigation()->topViewController();
    if (!top || top->view()->subviews().empty()) return nullptr;
    return std::dynamic_pointer_cast<ui::CollectionView>(top->view()->subviews().front());
  }
  std::shared_ptr<AssetGridCell> cell(AlbumPicker& picker, long item) {
    auto g = grid(picker);
    g->scrollToItemAtIndexPath(ui::IndexPath::forItem(item, 0), ui::CollectionViewScrollPosition::CenteredVertically, false);
    g->layoutIfNeeded();
    return std::dynamic_pointer_cast<AssetGridCell>(g->cellForItemAtIndexPath(ui::IndexPath::forItem(item, 0)));
  }

  std::string folder;
  std::shared_ptr<PanelScreen> screen = std::make_shared<PanelScreen>();
};

TEST_F(AlbumPickerTest, SelectionKeepsItsOrderAndStopsAtTheLimit) {
  struct Case {
    const char* name;
    size_t pickerLimit, delegateLimit;
  };
  for (const Case& c : {Case{"the delegate refuses the tenth", 0, 9}, Case{"the picker's own limit", 9, 0}}) {
    SCOPED_TRACE(c.name);
    screen->finished.clear();
    screen->limit = c.delegateLimit;
    auto picker = screen->open([&](AlbumPicker& p) {
      p.setMaximumNumberOfSelection(c.pickerLimit);
      p.setShowsNumberOfSelectedAssets(true);
    });
    settle();
    ASSERT_EQ(picker->shownAlbum()->localIdentifier, "all");  // the default album opens at once
    int selections = 0, changes = 0;
    auto& center = base::NotificationCenter::defaultCenter();
    auto t1 = center.addObserver(kAlbumPickerDidSelectAssetNotification, nullptr, [&](const base::Notification&) { ++selections; });
    std::vector<std::string> lastList;
    auto t2 = center.addObserver(kAlbumPickerSelectedAssetsDidChangeNotification, nullptr, [&](const base::Notification& n) {
      ++changes;
      lastList = ids(*std::static_pointer_cast<std::vector<AssetPtr>>(n.object));
    });

    // "All Photos" holds the 14 pictures by date (the clip is no image); pick ten out of order.
    FetchResult all = PhotoLibrary::sharedPhotoLibrary()->fetchAssets(picker->assetsFetchOptions());
    ASSERT_EQ(all.count(), 14u);
    const size_t order[] = {5, 2, 11, 0, 7, 3, 9, 1, 13, 4};
    std::vector<std::string> expected;
    for (size_t i = 0; i < 10; ++i) {
      bool picked = picker->userTapAsset(order[i]);
      EXPECT_EQ(picked, i < 9) << "tap " << i;
      if (picked) expected.push_back(all.objectAtIndex(order[i])->localIdentifier);
    }
    EXPECT_EQ(lastList, expected);
    EXPECT_EQ(ids(picker->selectedAssets()), expected);
    EXPECT_EQ(selections, 9);
    EXPECT_EQ(picker->selectionText(), "已选择 9 张照片");
    EXPECT_EQ(picker->navigation()->topViewController()->title(), "已选择 9 张照片");
    EXPECT_EQ(cell(*picker, 5)->selectionIndex(), 1u);
    EXPECT_EQ(cell(*picker, 13)->selectionIndex(), 9u);
    EXPECT_EQ(cell(*picker, 4)->selectionIndex(), 0u);  // the refused tenth

    // Unpicking the second renumbers those after it; a new pick goes to the end.
    EXPECT_TRUE(picker->userTapAsset(2));
    EXPECT_EQ(cell(*picker, 11)->selectionIndex(), 2u);
    EXPECT_EQ(cell(*picker, 13)->selectionIndex(), 8u);
    EXPECT_TRUE(picker->userTapAsset(4));
    expected.erase(expected.begin() + 1);
    expected.push_back(all.objectAtIndex(4)->localIdentifier);
    EXPECT_EQ(ids(picker->selectedAssets()), expected);
    EXPECT_EQ(cell(*picker, 4)->selectionIndex(), 9u);
    EXPECT_EQ(changes, 11);
    center.removeObserver(t1);
    center.removeObserver(t2);

    // Done hands over the selection in its order, once, and the screen dismisses the picker.
    EXPECT_TRUE(picker->userFinish());
    EXPECT_FALSE(picker->userFinish());
    settle();
    ASSERT_EQ(screen->finished.size(), 1u);
    EXPECT_EQ(ids(screen->finished[0]), expected);
    EXPECT_FALSE(screen->presentedViewController());
  }
}

TEST_F(AlbumPickerTest, AlbumsGridFooterAndEmptyAlbum) {
  ui::setFontBackend(nullptr);  // real glyphs in the pictures
  auto picker = screen->open([](AlbumPicker& p) {
    p.setSelectedAssets(PhotoLibrary::sharedPhotoLibrary()->fetchAssetsWithLocalIdentifiers({"Screens/s1.png"}).assets());
    p.setShowsNumberOfSelectedAssets(true);
  });
  settle();
  std::vector<std::string> titles;
  for (const auto& a : picker->albums()) titles.push_back(a.localizedTitle);
  EXPECT_EQ(titles, (std::vector<std::string>{"All Photos", "Camera", "Screens", "Videos"}));
  // The grid shows the newest at the bottom, scrolled there; the pre-picked photo is marked.
  auto g = grid(*picker);
  g->layoutIfNeeded();
  EXPECT_EQ(g->numberOfItemsInSection(0), 14);
  EXPECT_EQ(g->contentOffset().y, g->maximumContentOffset().y);
  EXPECT_EQ(cell(*picker, 13)->selectionIndex(), 1u);
  ASSERT_TRUE(picker->userTapAsset(6));
  ASSERT_TRUE(picker->userTapAsset(1));
  EXPECT_EQ(cell(*picker, 1)->selectionIndex(), 3u);
  auto footer = std::dynamic_pointer_cast<AssetsFooterView>(
      g->supplementaryViewForElementKind(ui::kCollectionElementKindSectionFooter, ui::IndexPath::forItem(0, 0)));
  ASSERT_TRUE(footer);
  EXPECT_EQ(footer->text(), "14 张照片");
  // Thumbnails arrive on the main queue.
  ASSERT_TRUE(runUntil([&] {
    for (const auto& c : g->visibleCells())
      if (!std::static_pointer_cast<AssetGridCell>(c)->thumbnailView()->image()) return false;
    return true;
  }));
  ASSERT_TRUE(ui::Renderer::writePNG(*picker->view(), picturePath("album_picker_all.png"), 2));

  // Another album; an album with no photos (only a clip) shows the empty view.
  ASSERT_TRUE(picker->userOpenAlbum(2));
  EXPECT_EQ(picker->shownAlbum()->localizedTitle, "Screens");
  EXPECT_EQ(grid(*picker)->numberOfItemsInSection(0), 2);
  ASSERT_TRUE(picker->userOpenAlbum(3));
  EXPECT_EQ(grid(*picker)->numberOfItemsInSection(0), 0);
  auto top = picker->navigation()->topViewController()->view();
  bool empty = false;
  for (const auto& v : top->subviews()) empty |= std::dynamic_pointer_cast<NoAssetsView>(v) != nullptr;
  EXPECT_TRUE(empty);
  ASSERT_TRUE(ui::Renderer::writePNG(*picker->view(), picturePath("album_picker_empty_album.png"), 2));
  picker->navigation()->popToRootViewController(false);
  runUntil([] { return false; }, 0.3);  // the album list's key photos
  runUntilIdle();
  ASSERT_TRUE(ui::Renderer::writePNG(*picker->view(), picturePath("album_picker_albums.png"), 2));
  EXPECT_FALSE(picker->userOpenAlbum(9));
}

// An album's key photo in the album list keeps its aspect: a wide photo shows its middle, cropped to
// fill the square, not squeezed in.
TEST_F(AlbumPickerTest, AnAlbumsKeyPhotoIsCroppedToFillItsSquare) {
  ui::Bitmap bands(200, 100);  // red, green, blue: 40, 120, 40 pixels wide
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) {
      bands.setRGBA(x, y, x < 40 ? ui::RGBA{255, 0, 0, 255} : x < 160 ? ui::RGBA{0, 255, 0, 255} : ui::RGBA{0, 0, 255, 255});
    }
  }
  ASSERT_TRUE(base::files::writeAtomic(base::files::join(folder, "Wide/bands.png"), *ui::encodePNG(bands).value));
  PhotoLibrary::sharedPhotoLibrary()->rescan();
  auto picker = screen->open();
  settle();
  picker->navigation()->popToRootViewController(false);
  settle();
  auto list = std::dynamic_pointer_cast<ui::TableViewController>(picker->navigation()->topViewController());
  ASSERT_TRUE(list);
  long row = -1;
  for (size_t i = 0; i < picker->albums().size(); ++i) {
    if (picker->albums()[i].localizedTitle == "Wide") row = static_cast<long>(i);
  }
  ASSERT_GE(row, 0);
  auto table = list->tableView();
  std::shared_ptr<ui::ImageView> thumbnail;
  ASSERT_TRUE(runUntil([&] {
    table->layoutIfNeeded();
    auto cell = table->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
    thumbnail = cell ? cell->imageView() : nullptr;
    if (cell) cell->layoutIfNeeded();
    return thumbnail && thumbnail->image();
  }));
  const ui::Rect frame = thumbnail->frame();
  EXPECT_EQ(frame.width(), frame.height());
  // On the screen, from edge to edge of the square: the photo's green middle only.
  auto picture = ui::Renderer::renderScreen(1);
  ASSERT_TRUE(picture);
  const ui::Rect shown = thumbnail->convertRectTo(thumbnail->bounds(), nullptr);
  for (double x : {shown.minX() + 1, shown.midX(), shown.maxX() - 2}) {
    SCOPED_TRACE(x);
    auto pixel = picture->pixel(static_cast<int>(x), static_cast<int>(shown.midY()));
    EXPECT_LT(pixel.r, 40);
    EXPECT_GT(pixel.g, 200);
    EXPECT_LT(pixel.b, 40);
  }
}

TEST_F(AlbumPickerTest, DoneNeedsASelectionUnlessAlwaysEnabledAndCancelDismisses) {
  for (bool always : {false, true}) {
    SCOPED_TRACE(always ? "always enabled" : "needs a selection");
    screen->finished.clear();
    auto picker = screen->open([&](AlbumPicker& p) { p.setAlwaysEnableDoneButton(always); });
    settle();
    EXPECT_EQ(picker->userFinish(), always);
    settle();
    EXPECT_EQ(screen->finished.size(), always ? 1u : 0u);
    if (!always) {
      picker->userCancel();
      settle();
    }
    EXPECT_FALSE(screen->presentedViewController());
  }
  // A delegate that leaves the cancel to the picker still gets it dismissed.
  screen->handlesCancel = false;
  screen->cancels = 0;
  auto picker = screen->open();
  settle();
  picker->userCancel();
  settle();
  EXPECT_EQ(screen->cancels, 1);
  EXPECT_FALSE(screen->presentedViewController());
}

TEST_F(AlbumPickerTest, AScreenMayPutItsOwnGridInThePickersPlace) {
  auto picker = AlbumPicker::create();
  std::vector<std::string> opened;
  std::shared_ptr<ui::ViewController> made;
  picker->setGridFactory([&](AlbumPicker&, const AssetCollection& album) {
    opened.push_back(album.localIdentifier);
    made = std::make_shared<ui::ViewController>();
    return made;
  });
  screen->presentViewController(picker, false);
  settle();
  EXPECT_EQ(opened, std::vector<std::string>{"all"});
  ASSERT_TRUE(made);
  EXPECT_EQ(AlbumPicker::pickerOf(*made), picker);  // the grid finds its picker
  EXPECT_EQ(picker->shownAlbum()->localIdentifier, "all");
  // The grid uses the picker's operations: select, the pixel size of a cell, the layout.
  auto asset = PhotoLibrary::sharedPhotoLibrary()->assetWithIdentifier("Camera/c3.png");
  picker->selectAsset(asset);
  EXPECT_EQ(picker->selectionIndexOf(*asset), 1u);
  EXPECT_EQ(picker->imageSizeForContainerSize(ui::Size(79, 105)), ui::Size(79 * ui::Screen::main().scale(), 105 * ui::Screen::main().scale()));
  EXPECT_TRUE(picker->layoutForContentSize(ui::Size(375, 600)));
  EXPECT_FALSE(picker->userTapAsset(0));  // not the picker's grid
}

}  // namespace
