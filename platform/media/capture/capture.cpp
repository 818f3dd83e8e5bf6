#include "platform/media/capture/capture.h"

#include <algorithm>
#include <mutex>

#include "platform/base/files.h"
#include "platform/base/process_state.h"
#include "platform/base/queue.h"

namespace media {
namespace {

struct CameraState {
  std::shared_ptr<FrameSource> source;
  CaptureAuthorizationStatus status = CaptureAuthorizationStatus::Authorized;
  bool userGrants = true;
};
std::mutex cameraMutex;
std::shared_ptr<CameraState> camera() {
  static base::SingletonSlot<CameraState> slot;
  return slot.get();
}

class StillSource : public FrameSource {
 public:
  explicit StillSource(ui::ImagePtr picture) : picture_(std::move(picture)) {}
  ui::ImagePtr frame(long) override { return picture_; }

 private:
  ui::ImagePtr picture_;
};

class SequenceSource : public FrameSource {
 public:
  explicit SequenceSource(std::vector<std::string> files) : files_(std::move(files)) {}
  ui::ImagePtr frame(long index) override {
    if (files_.empty()) return nullptr;
    size_t at = static_cast<size_t>(index) % files_.size();
    if (at != loadedIndex_) {
      loaded_ = ui::Image::withContentsOfFile(files_[at]);
      loadedIndex_ = at;
    }
    return loaded_;
  }

 private:
  std::vector<std::string> files_;
  size_t loadedIndex_ = static_cast<size_t>(-1);
  ui::ImagePtr loaded_;
};

base::Error captureError(long code, const std::string& text) { return base::Error(kCaptureErrorDomain, code, text); }

}  // namespace

std::shared_ptr<FrameSource> FrameSource::image(ui::ImagePtr picture) {
  return std::make_shared<StillSource>(std::move(picture));
}

std::shared_ptr<FrameSource> FrameSource::imageFile(const std::string& path) {
  auto picture = ui::Image::withContentsOfFile(path);
  return picture ? image(std::move(picture)) : nullptr;
}

std::shared_ptr<FrameSource> FrameSource::folder(const std::string& path) {
  std::vector<std::string> files;
  for (const auto& name : base::files::list(path)) {
    std::string file = base::files::join(path, name);
    if (base::files::isDirectory(file)) continue;
    auto head = base::files::read(file);
    if (head && ui::sniffImageFormat(*head)) files.push_back(file);
  }
  if (files.empty()) return nullptr;
  return std::make_shared<SequenceSource>(std::move(files));
}

std::shared_ptr<CaptureDevice> CaptureDevice::defaultDevice() {
  std::lock_guard lock(cameraMutex);
  auto state = camera();
  return state->source ? std::make_shared<CaptureDevice>(state->source) : nullptr;
}

CaptureAuthorizationStatus CaptureDevice::authorizationStatus() {
  std::lock_guard lock(cameraMutex);
  return camera()->status;
}

void CaptureDevice::requestAccess(std::function<void(bool)> handler) {
  bool granted;
  {
    std::lock_guard lock(cameraMutex);
    auto state = camera();
    if (state->status == CaptureAuthorizationStatus::NotDetermined) {
      state->status = state->userGrants ? CaptureAuthorizationStatus::Authorized : CaptureAuthorizationStatus::Denied;
    }
    granted = state->status == CaptureAuthorizationStatus::Authorized;
  }
  if (handler) base::Queue::global()->async([handler = std::move(handler), granted] { handler(granted); });
}

void Camera::install(std::shared_ptr<FrameSource> source) {
  std::lock_guard lock(cameraMutex);
  camera()->source = std::move(source);
}

void Camera::setAuthorizationStatus(CaptureAuthorizationStatus status) {
  std::lock_guard lock(cameraMutex);
  camera()->status = status;
}

void Camera::setUserAnswer(bool grant) {
  std::lock_guard lock(cameraMutex);
  camera()->userGrants = grant;
}

base::Result<std::shared_ptr<CaptureDeviceInput>> CaptureDeviceInput::create(const std::shared_ptr<CaptureDevice>& device) {
  using R = base::Result<std::shared_ptr<CaptureDeviceInput>>;
  if (!device) return R::failure(captureError(kCaptureErrorNoDevice, "no camera"));
  if (CaptureDevice::authorizationStatus() != CaptureAuthorizationStatus::Authorized) {
    return R::failure(captureError(kCaptureErrorNotAuthorized, "no access to the camera"));
  }
  return R::success(std::shared_ptr<CaptureDeviceInput>(new CaptureDeviceInput(device)));
}

CaptureSession::~CaptureSession() {
  if (timer_) timer_->invalidate();
}

void CaptureSession::addInput(std::shared_ptr<CaptureDeviceInput> input) {
  if (canAddInput(input)) input_ = std::move(input);
}

void CaptureSession::addOutput(std::shared_ptr<CaptureMetadataOutput> output) {
  if (output && std::find(metadataOutputs_.begin(), metadataOutputs_.end(), output) == metadataOutputs_.end())
    metadataOutputs_.push_back(std::move(output));
}

void CaptureSession::addOutput(std::shared_ptr<CapturePhotoOutput> output) {
  if (!output) return;
  output->session_ = weak_from_this();
  photoOutputs_.push_back(std::move(output));
}

void CaptureSession::startRunning() {
  if (timer_) return;
  std::weak_ptr<CaptureSession> weak = weak_from_this();
  timer_ = base::Timer::scheduled(frameInterval_, true, [weak](base::Timer& timer) {
    if (auto self = weak.lock()) {
      self->captureFrame();
    } else {
      timer.invalidate();
    }
  }, true);
  base::RunLoop::main().async([weak] {
    if (auto self = weak.lock(); self && self->timer_) self->captureFrame();
  });
}

void CaptureSession::stopRunning() {
  if (!timer_) return;
  timer_->invalidate();
  timer_.reset();
}

void CaptureSession::captureFrame() {
  if (!timer_ || !input_) return;
  frame_ = input_->device()->source()->frame(frameIndex_++);
  if (!frame_) return;
  std::optional<std::vector<MetadataObject>> codes;
  // Outputs may be added or the session stopped by a delegate: walk a copy.
  auto outputs = metadataOutputs_;
  for (const auto& output : outputs) {
    if (!timer_) break;
    auto wanted = output->types_;
    if (std::find(wanted.begin(), wanted.end(), kMetadataObjectTypeQRCode) == wanted.end()) continue;
    if (!codes) codes = decodeQRCodes(frame_->uprightBitmap());
    if (codes->empty()) break;
    if (auto delegate = output->delegate()) delegate->captureOutputDidOutputMetadataObjects(*output, *codes);
  }
}

void CapturePhotoOutput::capturePhoto(Completion completion) {
  auto session = session_.lock();
  ui::ImagePtr photo;
  std::optional<base::Error> error;
  if (!session || !session->isRunning()) {
    error = captureError(kCaptureErrorNotRunning, "the capture session is not running");
  } else if (!(photo = session->currentFrame())) {
    photo = session->input_ ? session->input_->device()->source()->frame(session->frameIndex_) : nullptr;
    if (!photo) error = captureError(kCaptureErrorNotRunning, "no picture");
  }
  if (!completion) return;
  base::RunLoop::main().async([completion = std::move(completion), photo, error] { completion(photo, error); });
}

}  // namespace media
