/*
 * Covers the capture stack driven by a fake camera. A FrameSource installed with Camera::install
 * is what CaptureDevice::defaultDevice reads through a CaptureDeviceInput. A CaptureSession pulls
 * frames from that input and hands them to its outputs: a metadata output that passes decoded QR
 * strings to a delegate, a photo output that answers one capture per request, and a preview view
 * that draws the latest frame. The fixture's startSession wires the shared session, output and
 * reader in order, so each test must install a camera source before calling it. The CameraPicker
 * tests at the end reuse the same fixture.
 */
#include <gtest/gtest.h>

#include "platform/base/files.h"
#include "platform/media/capture/capture.h"
#include "platform/media/video/video_view.h"
#include "platform/ui/render/renderer.h"
#include "tests/support/fixture.h"
#include "tests/support/qr_picture.h"

namespace {

using namespace media;
using testing_support::qrPicture;

// Delegate that keeps every string it is given in the order it arrives. onRead is called after
// each batch is stored, so a hook that stops the session already sees the code that triggered it.
struct Reader : CaptureMetadataOutputDelegate {
  std::vector<std::string> reads;
  std::function<void()> onRead;
  void captureOutputDidOutputMetadataObjects(CaptureMetadataOutput&, const std::vector<MetadataObject>& objects) override {
    for (const auto& object : objects) reads.push_back(object.stringValue);
    if (onRead) onRead();
  }
};

// Each test gets its own scratch root() for picture files. The fields below are shared between
// startSession and the test body.
class CaptureTest : public test::KestrelTest {
 protected:
  // Uses EXPECT rather than ASSERT so the path is still returned and the test carries on to report
  // later failures.
  std::string writePicture(const std::string& name, const ui::Bitmap& bitmap) {
    std::string path = base::files::join(root(), name);
    EXPECT_TRUE(base::files::writeAtomic(path, *ui::encodePNG(bitmap).value));
    return path;
  }

  std::shared_ptr<CaptureSession> session;
  std::shared_ptr<CaptureMetadataOutput> output = std::make_shared<CaptureMetadataOutput>();
  std::shared_ptr<Reader> reader = std::make_shared<Reader>();

  // The order matters: the output is added and given its delegate and QR type before startRunning,
  // so the first frame is already decoded. ASSERT_TRUE in a void helper only returns from the
  // helper, so the calling test still goes on after a failed input.
  void startSession() {
    auto input = CaptureDeviceInput::create(CaptureDevice::defaultDevice());
    ASSERT_TRUE(input);
    session = CaptureSession::create();
    session->addInput(*input.value);
    session->addOutput(output);
    output->setDelegate(reader);
    output->setMetadataObjectTypes({kMetadataObjectTypeQRCode});
    session->startRunning();
  }
};

TEST_F(CaptureTest, DecodesAQRCodeFromAGeneratedImage) {
  std::string text = "https://kestrel.example/qrlogin?id=4f2c&t=安全登录";
  auto source = FrameSource::imageFile(writePicture("code.png", qrPicture(text)));
  ASSERT_TRUE(source);
  Camera::install(source);
  startSession();
  runUntilIdle();  // the first frame comes at once
  ASSERT_EQ(reader->reads.size(), 1u);
  EXPECT_EQ(reader->reads[0], text);
  // The reads go from 1 to 4, so three more frames must arrive within 0.35 s of clock time, each
  // one decoding the same code again.
  advance(0.35);  // a code that stays in view is read with every frame
  EXPECT_EQ(reader->reads.size(), 4u);
  // After stopRunning no more frames are delivered, so a further second of clock time adds no
  // reads.
  session->stopRunning();
  advance(1);
  EXPECT_EQ(reader->reads.size(), 4u);
}

TEST_F(CaptureTest, FolderFramesAndOneReadHandledAtATime) {
  std::string folder = base::files::join(root(), "frames");
  ui::Bitmap blank(80, 80);
  blank.fill({255, 255, 255, 255});
  ASSERT_TRUE(base::files::createDirectories(folder));
  ASSERT_TRUE(base::files::writeAtomic(base::files::join(folder, "1.png"), *ui::encodePNG(blank).value));
  ASSERT_TRUE(base::files::writeAtomic(base::files::join(folder, "2.png"), *ui::encodePNG(qrPicture("second")).value));
  ASSERT_TRUE(base::files::writeAtomic(base::files::join(folder, "notes.txt"), "not a picture"));
  // The folder source is expected to skip notes.txt and serve 1.png then 2.png. The blank frame
  // yields no read, and the code on the second frame triggers the stop.
  Camera::install(FrameSource::folder(folder));
  startSession();
  // A reader that stops the session on its first code, as a scanner does.
  reader->onRead = [this] { session->stopRunning(); };
  advance(1);
  EXPECT_EQ(reader->reads, (std::vector<std::string>{"second"}));
  // Two frames are captured: the blank one and the code that stopped the session.
  EXPECT_EQ(session->framesCaptured(), 2);

  std::vector<ui::ImagePtr> photos;
  std::vector<base::Error> errors;
  auto photoOutput = std::make_shared<CapturePhotoOutput>();
  session->addOutput(photoOutput);
  auto collect = [&](ui::ImagePtr photo, std::optional<base::Error> error) {
    if (photo) photos.push_back(photo);
    if (error) errors.push_back(*error);
  };
  // Not running yet, so this request only reports kCaptureErrorNotRunning through the callback.
  // collect stores photos and errors separately so each outcome can be counted.
  photoOutput->capturePhoto(collect);  // not running
  session->startRunning();
  runUntilIdle();
  photoOutput->capturePhoto(collect);
  runUntilIdle();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].code, kCaptureErrorNotRunning);
  ASSERT_EQ(photos.size(), 1u);
  // Only two of the folder's files are pictures, so the third frame wraps back to the 80-wide
  // blank 1.png.
  EXPECT_EQ(photos[0]->size().width, 80);  // the blank frame, third in turn
}

TEST_F(CaptureTest, NoCameraOrNoAccessGivesNoInput) {
  // No camera has been installed in this test, so there is no default device.
  EXPECT_EQ(CaptureDevice::defaultDevice(), nullptr);
  EXPECT_EQ(CaptureDeviceInput::create(nullptr).error->code, kCaptureErrorNoDevice);
  Camera::install(FrameSource::image(ui::Image::withColor(ui::Color{1, 1, 1, 1})));
  Camera::setAuthorizationStatus(CaptureAuthorizationStatus::NotDetermined);
  EXPECT_EQ(CaptureDeviceInput::create(CaptureDevice::defaultDevice()).error->code, kCaptureErrorNotAuthorized);
  // Scripts the user's reply to the next access prompt. answered starts at -1 to mean "not yet
  // answered", and the bool reply stores as 0 or 1.
  Camera::setUserAnswer(false);
  std::atomic<int> answered{-1};
  CaptureDevice::requestAccess([&](bool ok) { answered = ok; });
  ASSERT_TRUE(runUntil([&] { return answered != -1; }));
  EXPECT_EQ(answered, 0);
  EXPECT_EQ(CaptureDevice::authorizationStatus(), CaptureAuthorizationStatus::Denied);
  // A folder that holds no pictures and a missing image file both give no source.
  EXPECT_EQ(FrameSource::folder(root()), nullptr);
  EXPECT_EQ(FrameSource::imageFile(base::files::join(root(), "none.png")), nullptr);
}

TEST_F(CaptureTest, PreviewShowsTheLastFrame) {
  ui::Bitmap red(10, 10);
  red.fill({255, 0, 0, 255});
  Camera::install(FrameSource::image(ui::Image::withBitmap(red)));
  auto session = CaptureSession::create();
  session->addInput(*CaptureDeviceInput::create(CaptureDevice::defaultDevice()).value);
  auto preview = std::make_shared<CapturePreviewView>(session, ui::Rect{0, 0, 20, 10});
  preview->setVideoGravity(VideoGravity::ResizeAspectFill);
  // With ResizeAspectFill, the 10×10 frame is scaled by 2 to 20×20 so that it covers the 20×10
  // view, and the top and bottom are cropped away. Pixel (1, 5) therefore falls inside the frame.
  // Before the session runs there is no frame, and the view draws black.
  EXPECT_EQ(ui::Renderer::render(*preview, 1)->pixel(1, 5), (ui::RGBA{0, 0, 0, 255}));  // nothing captured yet
  session->startRunning();
  runUntilIdle();
  EXPECT_EQ(ui::Renderer::render(*preview, 1)->pixel(1, 5), (ui::RGBA{255, 0, 0, 255}));
}

}  // namespace

#include "platform/media/capture/camera_picker.h"

namespace {

// Unlike a real screen, it never dismisses the picker. It only counts the callbacks.
struct PickerEvents : CameraPickerDelegate {
  std::vector<ui::ImagePtr> photos;
  int cancels = 0;
  void imagePickerDidFinishPicking(CameraPicker&, const PickedMedia& media) override { photos.push_back(media.originalImage); }
  void imagePickerDidCancel(CameraPicker&) override { ++cancels; }
};

TEST_F(CaptureTest, CameraPickerHandsOverTheTestsPhotoOnce) {
  // Camera is unavailable here because this test has not installed a camera source yet.
  EXPECT_FALSE(CameraPicker::isSourceTypeAvailable(ImagePickerSourceType::Camera));
  EXPECT_TRUE(CameraPicker::isSourceTypeAvailable(ImagePickerSourceType::PhotoLibrary));
  auto events = std::make_shared<PickerEvents>();
  auto picker = CameraPicker::create();
  picker->setSourceType(ImagePickerSourceType::Camera);
  picker->setDelegate(events);
  EXPECT_FALSE(picker->userTakePhoto());  // no camera and no photo given

  auto photo = ui::Image::withColor(ui::Color(0, 1, 0), {4, 3}, 1);
  CameraPicker::setNextPhoto(photo);
  // setNextPhoto is used up by one take. The second take finds neither a queued photo nor a
  // camera.
  EXPECT_TRUE(picker->userTakePhoto());
  EXPECT_FALSE(picker->userTakePhoto());
  picker->userCancel();  // finished already
  runUntilIdle();
  ASSERT_EQ(events->photos.size(), 1u);
  EXPECT_EQ(events->photos[0], photo);
  EXPECT_EQ(events->cancels, 0);

  // With a camera and no photo given, the picker takes what the camera sees.
  Camera::install(FrameSource::image(ui::Image::withColor(ui::Color(1, 0, 0), {2, 2}, 1)));
  auto album = CameraPicker::create();
  album->setDelegate(events);
  // A picker left at its default source type does not take photos.
  EXPECT_FALSE(album->userTakePhoto());  // the photo library's picker takes no photo
  auto second = CameraPicker::create();
  second->setSourceType(ImagePickerSourceType::Camera);
  second->setDelegate(events);
  EXPECT_TRUE(second->userTakePhoto());
  runUntilIdle();
  ASSERT_EQ(events->photos.size(), 2u);
  EXPECT_EQ(events->photos[1]->pixel(0, 0), (ui::RGBA{255, 0, 0, 255}));
}

}  // namespace
