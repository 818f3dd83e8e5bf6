// What the desktop puts in front of the phone's camera: a picture file (read again when it
// changes), a video file (playing round and round while the camera runs) or an input device of
// FFmpeg's, read on its own thread only while a session runs.
#include <gtest/gtest.h>

#include "platform/base/files.h"
#include "platform/media/capture/capture.h"
#include "platform/media/capture/qr_decoder.h"
#include "platform/media/video/video_decoder.h"
#include "tests/support/fixture.h"
#include "tests/support/qr_picture.h"

namespace {

using namespace media;

class CameraSourcesTest : public test::KestrelTest {
 protected:
  std::string write(const std::string& name, const std::string& bytes) {
    std::string path = base::files::join(root(), name);
    EXPECT_TRUE(base::files::writeAtomic(path, bytes));
    return path;
  }
  std::string writeCode(const std::string& name, const std::string& text) {
    return write(name, *ui::encodePNG(testing_support::qrPicture(text)).value);
  }
  static std::vector<std::string> codesIn(const ui::ImagePtr& frame) {
    std::vector<std::string> out;
    if (frame)
      for (const auto& code : decodeQRCodes(frame->uprightBitmap())) out.push_back(code.stringValue);
    return out;
  }
  // The grey of a test-pattern frame away from its moving bar (-1: none).
  static int grey(const ui::ImagePtr& frame) { return frame ? frame->uprightBitmap().rgba(60, 40).r : -1; }
};

TEST_F(CameraSourcesTest, APictureFileIsReadAgainWhenItChangesOrAppears) {
  // Not there yet: dark, until a picture is saved there.
  auto source = FrameSource::file(base::files::join(root(), "held.png"));
  ASSERT_TRUE(source);
  EXPECT_FALSE(source->frame(0));
  writeCode("held.png", "first");
  EXPECT_EQ(codesIn(source->frame(0)), std::vector<std::string>{"first"});
  // Another picture saved over it (a larger code, so the file differs even within a second).
  writeCode("held.png", "the second code, a longer one");
  EXPECT_EQ(codesIn(source->frame(1)), std::vector<std::string>{"the second code, a longer one"});
  // A file that stops being a picture leaves the last one in front of the camera.
  write("held.png", "not a picture any more");
  EXPECT_EQ(codesIn(source->frame(2)), std::vector<std::string>{"the second code, a longer one"});
}

TEST_F(CameraSourcesTest, AVideoFilePlaysRoundAndRoundWhileTheCameraRuns) {
  // The pattern's frames grow lighter: 25 frames a second for one second.
  std::string file = base::files::join(root(), "held.mp4");
  ASSERT_FALSE(writeTestPatternClip(file, 1.0, 64, 48, 25));
  auto source = FrameSource::file(file);
  ASSERT_TRUE(source);
  Camera::install(source);
  auto input = CaptureDeviceInput::create(CaptureDevice::defaultDevice());
  ASSERT_TRUE(input);
  auto session = CaptureSession::create();
  session->addInput(*input.value);
  session->startRunning();
  runUntilIdle();
  const int first = grey(session->currentFrame());
  advance(0.6);  // later frames are lighter
  const int later = grey(session->currentFrame());
  EXPECT_GT(later, first + 20);
  advance(0.6);  // 1.2 s: round again, near the start
  const int again = grey(session->currentFrame());
  EXPECT_LT(again, later - 20);
  EXPECT_GE(again, first);
}

TEST_F(CameraSourcesTest, AFileThatIsNeitherIsRefusedWithTheReason) {
  std::string problem;
  EXPECT_FALSE(FrameSource::file(write("notes.txt", "a shopping list"), &problem));
  EXPECT_NE(problem.find("neither a picture nor a video"), std::string::npos) << problem;
  EXPECT_FALSE(FrameSource::file(root(), &problem));  // a folder
  EXPECT_NE(problem.find("cannot read"), std::string::npos) << problem;
}

TEST_F(CameraSourcesTest, ADeviceIsReadOnlyWhileASessionRuns) {
  // FFmpeg's generated picture stands in for a camera: the same device input.
  auto source = FrameSource::device("lavfi", "testsrc=size=64x48:rate=25");
  Camera::install(source);
  EXPECT_FALSE(source->frame(0));  // closed until a session runs
  auto input = CaptureDeviceInput::create(CaptureDevice::defaultDevice());
  ASSERT_TRUE(input);
  auto session = CaptureSession::create();
  session->addInput(*input.value);
  session->startRunning();
  ASSERT_TRUE(runUntil([&] {
    advance(session->frameInterval());
    return session->currentFrame() != nullptr;
  }, 10));
  EXPECT_EQ(session->currentFrame()->uprightBitmap().width(), 64);
  session->stopRunning();
  EXPECT_FALSE(source->frame(0));  // closed again
  // A device that cannot be opened gives dark frames, not a crash.
  auto missing = FrameSource::device("video4linux2", base::files::join(root(), "no-camera"));
  missing->start();
  missing->stop();
  EXPECT_FALSE(missing->frame(0));
}

}  // namespace
