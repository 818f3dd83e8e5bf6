#include <gtest/gtest.h>

#include "platform/media/capture/camera_picker.h"
#include "platform/media/capture/capture.h"
#include "platform/media/video/video_view.h"
#include "platform/ui/controllers/view_controller.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

using namespace media;

// A screen that opens the camera and, as the app's screens do, dismisses the picker from its
// delegate callbacks: on a photo, and on a cancel only when asked to (else the default does).
class PhotoScreen : public ui::ViewController, public CameraPickerDelegate {
 public:
  std::vector<ui::ImagePtr> photos;
  int cancels = 0;
  bool dismissesOnCancel = true;

  std::shared_ptr<CameraPicker> openCamera() {
    auto picker = CameraPicker::create();
    picker->setSourceType(ImagePickerSourceType::Camera);
    picker->setDelegate(std::dynamic_pointer_cast<CameraPickerDelegate>(sharedAs<ui::ViewController>()));
    presentViewController(picker, true);
    return picker;
  }
  void imagePickerDidFinishPicking(CameraPicker& picker, const PickedMedia& media) override {
    photos.push_back(media.originalImage);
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

  // Without a photo from the test, the picture is what the preview shows.
  EXPECT_TRUE(picker->userTakePhoto());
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

}  // namespace
