#pragma once
// Camera capture: the "camera" shows the pictures of a frame source (the desktop's camera
// through FFmpeg's device input, a picture or video file held up to it, a folder of pictures
// shown in turn, or pictures a test hands over). A running session takes a frame every
// frameInterval seconds of the run loop's clock, reads QR codes in it for its metadata outputs
// and keeps it for photos and the preview.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "platform/base/run_loop.h"
#include "platform/media/capture/qr_decoder.h"
#include "platform/ui/image/image.h"

namespace media {

inline constexpr const char* kCaptureErrorDomain = "media.capture";
enum CaptureErrorCode : long { kCaptureErrorNoDevice = 1, kCaptureErrorNotAuthorized = 2, kCaptureErrorNotRunning = 3 };

enum class CaptureAuthorizationStatus { NotDetermined, Restricted, Denied, Authorized };

class FrameSource {
 public:
  virtual ~FrameSource() = default;
  // The picture the camera sees at frame `index` (null: a dark frame).
  virtual ui::ImagePtr frame(long index) = 0;
  // A running session uses the source between start() and stop(), which pair up (a device is
  // open only meanwhile).
  virtual void start() {}
  virtual void stop() {}

  static std::shared_ptr<FrameSource> image(ui::ImagePtr picture);
  // Null when the file is no picture.
  static std::shared_ptr<FrameSource> imageFile(const std::string& path);
  // The pictures of a folder in name order, one a frame, round and round; files that are no
  // picture are skipped. Null when the folder holds no picture.
  static std::shared_ptr<FrameSource> folder(const std::string& path);
  // A file held up to the camera: a picture, read again whenever the file changes (a file not
  // there yet counts as a picture to come), or a video, playing round and round on the run
  // loop's clock while the camera runs. Null (and why, in `problem`) when the file is neither.
  static std::shared_ptr<FrameSource> file(const std::string& path, std::string* problem = nullptr);
  // What an FFmpeg input device delivers (VideoDecoder::openDevice), read on a thread of its
  // own while the camera runs; the frame is the last one delivered (null before the first or
  // when the device fails, which the log tells).
  // A camera of the machine: device("video4linux2", one of cameraDevices()).
  static std::shared_ptr<FrameSource> device(const std::string& format, const std::string& name);
};

class CaptureDevice {
 public:
  // The back camera, or null when no camera is installed (Camera::install).
  static std::shared_ptr<CaptureDevice> defaultDevice();
  static CaptureAuthorizationStatus authorizationStatus();
  // Asks the user once (the answer set by Camera::setUserAnswer); the answer comes on a
  // background thread.
  static void requestAccess(std::function<void(bool granted)> handler);

  std::shared_ptr<FrameSource> source() const { return source_; }
  explicit CaptureDevice(std::shared_ptr<FrameSource> source) : source_(std::move(source)) {}

 private:
  std::shared_ptr<FrameSource> source_;
};

// The device's camera (test controls).
class Camera {
 public:
  // Puts a camera that sees `source` in the device; null removes it.
  static void install(std::shared_ptr<FrameSource> source);
  static void setAuthorizationStatus(CaptureAuthorizationStatus status);
  static void setUserAnswer(bool grant);
};

class CaptureDeviceInput {
 public:
  // Fails without access to the camera (status denied or restricted; an undetermined status
  // counts as a refusal until the user was asked).
  static base::Result<std::shared_ptr<CaptureDeviceInput>> create(const std::shared_ptr<CaptureDevice>& device);
  const std::shared_ptr<CaptureDevice>& device() const { return device_; }

 private:
  explicit CaptureDeviceInput(std::shared_ptr<CaptureDevice> device) : device_(std::move(device)) {}
  std::shared_ptr<CaptureDevice> device_;
};

class CaptureMetadataOutput;

class CaptureMetadataOutputDelegate {
 public:
  virtual ~CaptureMetadataOutputDelegate() = default;
  virtual void captureOutputDidOutputMetadataObjects(CaptureMetadataOutput& output,
                                                     const std::vector<MetadataObject>& objects) = 0;
};

// Reports the codes of the wanted types seen in each frame (frames without any are not
// reported), on the main thread.
class CaptureMetadataOutput {
 public:
  void setDelegate(std::weak_ptr<CaptureMetadataOutputDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<CaptureMetadataOutputDelegate> delegate() const { return delegate_.lock(); }
  std::vector<std::string> availableMetadataObjectTypes() const { return {kMetadataObjectTypeQRCode}; }
  void setMetadataObjectTypes(std::vector<std::string> types) { types_ = std::move(types); }
  const std::vector<std::string>& metadataObjectTypes() const { return types_; }

 private:
  friend class CaptureSession;
  std::weak_ptr<CaptureMetadataOutputDelegate> delegate_;
  std::vector<std::string> types_;
};

class CaptureSession;

// Still pictures: the frame on screen when asked.
class CapturePhotoOutput {
 public:
  using Completion = std::function<void(ui::ImagePtr photo, std::optional<base::Error> error)>;
  // The completion runs once on the main queue; an error when the session is not running.
  void capturePhoto(Completion completion);

 private:
  friend class CaptureSession;
  std::weak_ptr<CaptureSession> session_;
};

class CaptureSession : public std::enable_shared_from_this<CaptureSession> {
 public:
  static std::shared_ptr<CaptureSession> create() { return std::shared_ptr<CaptureSession>(new CaptureSession()); }
  ~CaptureSession();

  bool canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const { return input && !input_; }
  void addInput(std::shared_ptr<CaptureDeviceInput> input);
  void addOutput(std::shared_ptr<CaptureMetadataOutput> output);
  void addOutput(std::shared_ptr<CapturePhotoOutput> output);

  // Takes the first frame at once (reported on the next turn), then one every frameInterval.
  // The device's source is in use from the start to the stop (or the session's end).
  void startRunning();
  void stopRunning();
  bool isRunning() const { return timer_ != nullptr; }

  double frameInterval() const { return frameInterval_; }
  void setFrameInterval(double seconds) { frameInterval_ = seconds > 0 ? seconds : 0.1; }
  // The last frame taken (what a preview shows), null before the first.
  ui::ImagePtr currentFrame() const { return frame_; }
  long framesCaptured() const { return frameIndex_; }

 private:
  friend class CapturePhotoOutput;
  CaptureSession() = default;
  void captureFrame();

  std::shared_ptr<CaptureDeviceInput> input_;
  std::vector<std::shared_ptr<CaptureMetadataOutput>> metadataOutputs_;
  std::vector<std::shared_ptr<CapturePhotoOutput>> photoOutputs_;
  std::shared_ptr<base::Timer> timer_;
  std::shared_ptr<FrameSource> started_;  // the input's source, between start and stop
  double frameInterval_ = 0.1;
  long frameIndex_ = 0;
  ui::ImagePtr frame_;
};

}  // namespace media
