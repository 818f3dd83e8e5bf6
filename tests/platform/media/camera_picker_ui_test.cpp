#include <gtest/gtest.h>

#include "platform/base/files.h"
#include "platform/media/capture/camera_picker.h"
#include "platform/media/capture/capture.h"
#include "platform/media/photos/album_picker.h"
#include "platform/media/photos/photo_library.h"
#include "platform/media/video/video_view.h"
#include "platform/ui/collection/collection_view.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/image/image_codec.h"
#include "platform/ui/scroll/scroll_view.h"
#include "platform/ui/testing/input.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

using namespace media;

// A screen that opens the camera and, as the app's screens do, dismisses the picker from its
// delegate callbacks: on a photo, and on a cancel only when asked to (else the default does).
class PhotoScreen : public ui::ViewController, public CameraPickerDelegate {
 public:
  std::vector<ui::ImagePtr> photos, edited;
  int cancels = 0;
  bool dismissesOnCancel = true;

  std::shared_ptr<CameraPicker> openCamera(ImagePickerSourceType source = ImagePickerSourceType::Camera,
                                           bool allowsEditing = false) {
    auto picker = CameraPicker::create();
    picker->setSourceType(source);
    picker->setAllowsEditing(allowsEditing);
    picker->setDelegate(std::dynamic_pointer_cast<CameraPickerDelegate>(sharedAs<ui::ViewController>()));
    presentViewController(picker, true);
    return picker;
  }
  void imagePickerDidFinishPicking(CameraPicker& picker, const PickedMedia& media) override {
    photos.push_back(media.originalImage);
    edited.push_back(media.editedImage);
    picker.dismissViewController(true);
  }
  void imagePickerDidCancel(CameraPicker& picker) override {
    ++cancels;
    if (dismissesOnCancel) picker.dismissViewController(true);
    else CameraPickerDelegate::imagePickerDidCancel(picker);
  }
};

class CameraPickerScreenTest : public test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    Camera::install(FrameSource::image(ui::Image::withColor(ui::Color(1, 0, 0), {8, 6}, 1)));
    Camera::setAuthorizationStatus(CaptureAuthorizationStatus::Authorized);
    window->setRootViewController(screen);
    runUntilIdle();
  }
  // Lets the modal transition run to its end on the clock.
  void settle() {
    advance(ui::ViewController::kModalTransitionDuration + 0.1);
    runUntilIdle();
  }
  // A photo of the library: 300 × 100 in three bands, red, green and blue from the left.
  void bandedPhoto(const std::string& relative, double created) {
    ui::Bitmap bitmap(300, 100);
    for (int x = 0; x < 300; ++x)
      for (int y = 0; y < 100; ++y)
        bitmap.setRGBA(x, y, x < 100 ? ui::RGBA{255, 0, 0, 255} : x < 200 ? ui::RGBA{0, 255, 0, 255} : ui::RGBA{0, 0, 255, 255});
    std::string path = base::files::join(library, relative);
    ASSERT_TRUE(base::files::writeAtomic(path, *ui::encodePNG(bitmap).value));
    ASSERT_TRUE(base::files::writeAtomic(path + ".json", "{\"creationDate\": " + std::to_string(created) + "}"));
  }
  void useLibrary() {
    library = base::files::join(root(), "photos");
    PhotoLibrary::setRootFolder(library);
    PhotoLibrary::setAuthorizationStatus(PhotoAuthorizationStatus::Authorized);
    bandedPhoto("Camera/a.png", 1000);
    bandedPhoto("Screens/b.png", 2000);
  }
  // A tap on the photo at `item` of the album's grid shown.
  bool tapPhoto(CameraPicker& picker, long item) {
    auto grid = picker.album() ? picker.album()->shownGridView() : nullptr;
    if (!grid) return false;
    grid->layoutIfNeeded();
    bool tapped = ui::input::tap(grid->cellForItemAtIndexPath(ui::IndexPath::forItem(item, 0)));
    runUntilIdle();
    return tapped;
  }
  static std::string colourName(const ui::RGBA& c) { return c.r > 200 ? "red" : c.g > 200 ? "green" : c.b > 200 ? "blue" : "?"; }
  std::string library;
  std::shared_ptr<PhotoScreen> screen = std::make_shared<PhotoScreen>();
};

TEST_F(CameraPickerScreenTest, PresentedPickerShowsThePreviewAndHandsOverThePhoto) {
  auto picker = screen->openCamera();
  settle();
  ASSERT_EQ(screen->presentedViewController(), picker);
  EXPECT_EQ(picker->appearanceState(), ui::AppearanceState::Appeared);
  auto preview = std::dynamic_pointer_cast<CapturePreviewView>(picker->view());
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->window(), window);
  EXPECT_TRUE(picker->session()->isRunning());
  ASSERT_TRUE(picker->session()->currentFrame());

  // Without a photo from the test, the picture is what the preview shows: "拍照" takes it.
  ASSERT_TRUE(ui::input::tap(picker->shutterButton()));
  settle();
  ASSERT_EQ(screen->photos.size(), 1u);
  EXPECT_EQ(screen->photos[0], picker->session()->currentFrame());
  EXPECT_FALSE(screen->presentedViewController());
  EXPECT_EQ(screen->appearanceState(), ui::AppearanceState::Appeared);
  EXPECT_FALSE(picker->session()->isRunning());

  // A second picker hands over the photo the test provides.
  auto photo = ui::Image::withColor(ui::Color(0, 1, 0), {4, 3}, 1);
  CameraPicker::setNextPhoto(photo);
  auto second = screen->openCamera();
  settle();
  EXPECT_TRUE(second->userTakePhoto());
  settle();
  ASSERT_EQ(screen->photos.size(), 2u);
  EXPECT_EQ(screen->photos[1], photo);
  EXPECT_FALSE(screen->presentedViewController());
}

TEST_F(CameraPickerScreenTest, CancelDismissesThePickerWithOrWithoutTheDelegatesHelp) {
  for (bool dismissesOnCancel : {true, false}) {
    SCOPED_TRACE(dismissesOnCancel ? "delegate dismisses" : "default dismisses");
    screen->dismissesOnCancel = dismissesOnCancel;
    auto picker = screen->openCamera();
    settle();
    picker->userCancel();
    EXPECT_FALSE(picker->userTakePhoto());  // finished already
    settle();
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_EQ(picker->appearanceState(), ui::AppearanceState::Disappeared);
    EXPECT_EQ(screen->appearanceState(), ui::AppearanceState::Appeared);
  }
  EXPECT_EQ(screen->cancels, 2);
  EXPECT_TRUE(screen->photos.empty());
}

// The photo library: the album list under the default album's grid; a tapped photo comes read at
// full size under its square frame, which the finger moves; "取消" goes back to the grid,
// "选取" hands over the photo and the square.
TEST_F(CameraPickerScreenTest, TheLibraryFramesATappedPhotoThatTheFingerMovesUnderTheSquare) {
  useLibrary();
  auto picker = screen->openCamera(ImagePickerSourceType::PhotoLibrary, true);
  settle();
  ASSERT_TRUE(picker->album());
  EXPECT_FALSE(picker->session());
  auto navigation = picker->album()->navigation();
  ASSERT_EQ(navigation->viewControllers().size(), 2u);  // the albums, the default one over them
  EXPECT_EQ(navigation->viewControllers().front()->title(), "照片");
  EXPECT_EQ(picker->album()->shownGridView()->numberOfItemsInSection(0), 2);

  ASSERT_TRUE(tapPhoto(*picker, 0));
  ASSERT_TRUE(runUntil([&] { return picker->cropPage() != nullptr; }));
  settle();
  auto frame = picker->cropPage();
  EXPECT_TRUE(navigation->isNavigationBarHidden());
  EXPECT_EQ(colourName(frame->croppedPhoto()->pixel(50, 50)), "green");  // the middle at first
  ASSERT_TRUE(ui::input::tap(frame->cancelButton()));
  settle();
  EXPECT_FALSE(picker->cropPage());
  EXPECT_FALSE(navigation->isNavigationBarHidden());
  EXPECT_TRUE(screen->photos.empty());

  ASSERT_TRUE(tapPhoto(*picker, 1));
  ASSERT_TRUE(runUntil([&] { return picker->cropPage() != nullptr; }));
  settle();
  frame = picker->cropPage();
  // The photo dragged to the right: its left end under the square.
  auto scroll = frame->scrollView();
  const ui::Point middle = scroll->bounds().center();
  ui::input::drag(scroll, middle, ui::Point(middle.x + 300, middle.y), 0.5);
  settle();
  ASSERT_TRUE(ui::input::tap(frame->chooseButton()));
  settle();
  ASSERT_EQ(screen->photos.size(), 1u);
  EXPECT_EQ(screen->photos[0]->size(), ui::Size(300, 100));
  ASSERT_TRUE(screen->edited[0]);
  EXPECT_EQ(screen->edited[0]->size(), ui::Size(100, 100));
  EXPECT_EQ(colourName(screen->edited[0]->pixel(50, 50)), "red");
  EXPECT_FALSE(screen->presentedViewController());
}

// The saved photos: one grid of every photo, no album list to go back to; without editing a
// tapped photo goes at once, and the grid's "取消" backs out.
TEST_F(CameraPickerScreenTest, TheSavedPhotosAreOneGridWhoseTappedPhotoGoesAtOnce) {
  useLibrary();
  for (bool picks : {true, false}) {
    SCOPED_TRACE(picks ? "a photo" : "cancelled");
    auto picker = screen->openCamera(ImagePickerSourceType::SavedPhotosAlbum, false);
    settle();
    ASSERT_TRUE(picker->album());
    auto navigation = picker->album()->navigation();
    ASSERT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(navigation->topViewController()->title(), CameraPicker::kSavedPhotosTitle);
    EXPECT_EQ(picker->album()->shownGridView()->numberOfItemsInSection(0), 2);
    if (picks) {
      ASSERT_TRUE(tapPhoto(*picker, 1));
      ASSERT_TRUE(runUntil([&] { return !screen->photos.empty(); }));
      EXPECT_EQ(screen->photos[0]->size(), ui::Size(300, 100));
      EXPECT_FALSE(screen->edited[0]);
    } else {
      ASSERT_TRUE(navigation->topViewController()->navigationItem()->rightBarButtonItem());
      ASSERT_TRUE(ui::input::tap(navigation->topViewController()->navigationItem()->rightBarButtonItem()->view()));
      ASSERT_TRUE(runUntil([&] { return screen->cancels == 1; }));
    }
    settle();
    EXPECT_FALSE(screen->presentedViewController());
  }
  EXPECT_EQ(screen->photos.size(), 1u);
}

// Refused access to the photos: the picker says so instead of an empty album, and backs out.
TEST_F(CameraPickerScreenTest, AnAlbumWithoutAccessSaysSoAndBacksOut) {
  useLibrary();
  PhotoLibrary::setAuthorizationStatus(PhotoAuthorizationStatus::Denied);
  auto picker = screen->openCamera(ImagePickerSourceType::PhotoLibrary);
  settle();
  EXPECT_FALSE(picker->album());
  ASSERT_TRUE(picker->noAccessLabel());
  EXPECT_NE(picker->noAccessLabel()->text().find("没有权限访问您的照片"), std::string::npos);
  EXPECT_TRUE(picker->noAccessLabel()->window());
  picker->userCancel();
  settle();
  EXPECT_EQ(screen->cancels, 1);
  EXPECT_FALSE(screen->presentedViewController());
}

}  // namespace
