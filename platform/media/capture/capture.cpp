/*
 * Simulates the platform camera for the capture API. One process-wide camera state, guarded by
 * cameraMutex, holds the installed frame source, the access status and the answer the user gives
 * when asked. Each FrameSource kind produces pictures in its own way: a still image, a folder
 * played in turn, a picture file that is watched for changes, a looping video, or an FFmpeg device
 * read on a thread. A CaptureSession polls its input's source on a repeating timer and decodes QR
 * codes for the metadata outputs that want them. A CapturePhotoOutput hands back the session's
 * latest frame on the main run loop. Sources count their users, so each start in startRunning or
 * addInput is matched by one stop in stopRunning or the destructor.
 */
#include "platform/media/capture/capture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/base/clock.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/process_state.h"
#include "platform/base/queue.h"
#include "platform/media/video/video_decoder.h"

namespace media {
namespace {

// Read and written only under cameraMutex. userGrants is the answer requestAccess records, but
// only when status is still NotDetermined.
struct CameraState {
  std::shared_ptr<FrameSource> source;
  CaptureAuthorizationStatus status = CaptureAuthorizationStatus::Authorized;
  bool userGrants = true;
};
std::mutex cameraMutex;
// Callers hold cameraMutex around any use of the returned state.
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

// The frame index picks the file modulo the count, so with 3 files index 7 shows file 1. Only the
// most recent file is kept loaded.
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
  // Starts at the largest size_t, which no file position can equal, so the first frame always
  // loads a file.
  size_t loadedIndex_ = static_cast<size_t>(-1);
  ui::ImagePtr loaded_;
};

// A picture file, read again when its size or modification date changes (a file that stops
// being a picture leaves the last picture in front of the camera; none yet: a dark frame).
class PictureFileSource : public FrameSource {
 public:
  PictureFileSource(std::string path, ui::ImagePtr picture) : path_(std::move(path)), picture_(std::move(picture)) {
    // Without an initial picture, stamp_ stays {0, 0}, so the first frame whose file stamp differs
    // from that triggers a read.
    if (picture_) stamp_ = stampOf(path_);
  }
  ui::ImagePtr frame(long) override {
    auto stamp = stampOf(path_);
    if (stamp != stamp_) {
      stamp_ = stamp;
      // The new stamp is stored even when the read fails. An unreadable file is therefore not read
      // again each frame until it changes once more.
      if (auto changed = ui::Image::withContentsOfFile(path_)) picture_ = std::move(changed);
    }
    return picture_;
  }

 private:
  static std::pair<double, std::uint64_t> stampOf(const std::string& path) {
    return {base::files::modificationDate(path), base::files::size(path)};
  }
  std::string path_;
  ui::ImagePtr picture_;
  std::pair<double, std::uint64_t> stamp_;
};

// A video file that plays round and round, on the run loop's clock, from the camera's start.
class VideoFileSource : public FrameSource {
 public:
  explicit VideoFileSource(std::unique_ptr<VideoDecoder> decoder) : decoder_(std::move(decoder)) {}
  // Only the first user starts the clock, so a nested start does not restart playback.
  void start() override {
    if (users_++ == 0) startedAt_ = base::Clock::monotonic();
  }
  void stop() override {
    if (users_ > 0) --users_;
  }
  ui::ImagePtr frame(long) override {
    // With no user, time is 0 and the first frame shows. With a 4 s video and 9.5 s elapsed, fmod
    // gives 1.5 s.
    double time = users_ > 0 ? base::Clock::monotonic() - startedAt_ : 0;
    double duration = decoder_->info().duration;
    if (duration > 0) time = std::fmod(time, duration);
    auto shown = decoder_->frameAt(time);
    if (!shown) return nullptr;
    return ui::Image::withBitmap(std::move(shown.value->bitmap));
  }

 private:
  std::unique_ptr<VideoDecoder> decoder_;
  int users_ = 0;
  double startedAt_ = 0;
};

// An FFmpeg input device read on a thread of its own while a session uses it.
class DeviceSource : public FrameSource {
 public:
  DeviceSource(std::string format, std::string name) : format_(std::move(format)), name_(std::move(name)) {}
  // Joins the reader so the thread never runs on a destroyed object.
  ~DeviceSource() override { end(); }

  void start() override {
    std::lock_guard lock(mutex_);
    // Only the first user spawns the reader. aborting_ is cleared first, so a flag left by an
    // earlier end does not stop the new thread at once.
    if (users_++ > 0) return;
    aborting_ = false;
    reader_ = std::thread([this] { read(); });
  }
  void stop() override {
    {
      std::lock_guard lock(mutex_);
      // A stop with no users is ignored, and only the last user's stop ends the reader. end() runs
      // outside this lock because the reader takes mutex_ for each frame, and joining while
      // holding the lock would deadlock.
      if (users_ == 0 || --users_ > 0) return;
    }
    end();
  }
  ui::ImagePtr frame(long) override {
    std::lock_guard lock(mutex_);
    return latest_;
  }

 private:
  void end() {
    aborting_ = true;
    if (reader_.joinable()) reader_.join();
    std::lock_guard lock(mutex_);
    // Dropping the last frame means a restarted device does not show a stale picture before the
    // new one arrives.
    latest_.reset();
  }
  void read() {
    // The abort flag is passed in so that a slow open can be interrupted by end().
    auto opened = VideoDecoder::openDevice(format_, name_, &aborting_);
    if (!opened) {
      if (!aborting_) base::log::warning("camera", name_ + ": " + opened.error->localizedDescription);
      return;
    }
    auto& decoder = *opened.value;
    while (!aborting_) {
      auto next = decoder->nextFrame();
      // An error or an empty frame (end of stream) ends the thread. latest_ keeps the last picture
      // until end() clears it. A warning is logged only when the stop was not asked for.
      if (!next || !next.value->has_value()) {
        std::string why = next ? std::string("it stopped") : next.error->localizedDescription;
        if (!aborting_) base::log::warning("camera", name_ + ": " + why);
        return;
      }
      // The bitmap is converted before taking the lock, so frame() waits only for the assignment.
      auto picture = ui::Image::withBitmap(std::move((*next.value)->bitmap));
      std::lock_guard lock(mutex_);
      latest_ = std::move(picture);
    }
  }

  const std::string format_, name_;
  std::mutex mutex_;
  int users_ = 0;
  std::atomic<bool> aborting_{false};
  std::thread reader_;
  ui::ImagePtr latest_;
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

std::shared_ptr<FrameSource> FrameSource::file(const std::string& path, std::string* problem) {
  // A path that does not exist yet gives a picture source with no picture, which picks the file up
  // once it appears.
  if (!base::files::exists(path)) return std::make_shared<PictureFileSource>(path, nullptr);
  // Enough of the file to tell a picture by its signature (a video may be large).
  std::ifstream in(path, std::ios::binary);
  char bytes[64];
  in.read(bytes, sizeof bytes);
  // A file shorter than 64 bytes fails the stream but still has gcount > 0. Only a read that got
  // nothing counts as a failure.
  if (!in && in.gcount() <= 0) {
    if (problem) *problem = "cannot read " + path;
    return nullptr;
  }
  if (ui::sniffImageFormat(std::string_view(bytes, static_cast<size_t>(in.gcount())))) {
    auto picture = ui::Image::withContentsOfFile(path);
    if (picture) return std::make_shared<PictureFileSource>(path, std::move(picture));
    if (problem) *problem = path + " is no picture that can be read";
    return nullptr;
  }
  // Whatever is not a picture is tried as a video, and it must contain a video stream.
  auto video = VideoDecoder::open(path, nullptr);
  if (video && (*video.value)->info().hasVideo) return std::make_shared<VideoFileSource>(std::move(*video.value));
  if (problem) *problem = path + " is neither a picture nor a video";
  return nullptr;
}

std::shared_ptr<FrameSource> FrameSource::device(const std::string& format, const std::string& name) {
  return std::make_shared<DeviceSource>(format, name);
}

std::shared_ptr<CaptureDevice> CaptureDevice::defaultDevice() {
  std::lock_guard lock(cameraMutex);
  auto state = camera();
  // Null until Camera::install has given a source.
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
    // The first request turns NotDetermined into the recorded answer. Later requests only report
    // the stored status.
    if (state->status == CaptureAuthorizationStatus::NotDetermined) {
      state->status = state->userGrants ? CaptureAuthorizationStatus::Authorized : CaptureAuthorizationStatus::Denied;
    }
    granted = state->status == CaptureAuthorizationStatus::Authorized;
  }
  // The handler is called later on the global queue, after the lock is released, so it may call
  // back into these functions.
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
  // The device is checked before access, so a missing camera reports NoDevice even when access was
  // refused.
  if (!device) return R::failure(captureError(kCaptureErrorNoDevice, "no camera"));
  if (CaptureDevice::authorizationStatus() != CaptureAuthorizationStatus::Authorized) {
    return R::failure(captureError(kCaptureErrorNotAuthorized, "no access to the camera"));
  }
  return R::success(std::shared_ptr<CaptureDeviceInput>(new CaptureDeviceInput(device)));
}

CaptureSession::~CaptureSession() {
  if (timer_) timer_->invalidate();
  if (started_) started_->stop();
}

void CaptureSession::addInput(std::shared_ptr<CaptureDeviceInput> input) {
  if (!canAddInput(input)) return;
  input_ = std::move(input);
  // If the session is already running, the newly added input's source is started at once, which
  // stopRunning later balances.
  if (timer_) {  // running already: the source is in use from now on
    started_ = input_->device()->source();
    started_->start();
  }
}

void CaptureSession::addOutput(std::shared_ptr<CaptureMetadataOutput> output) {
  if (output && std::find(metadataOutputs_.begin(), metadataOutputs_.end(), output) == metadataOutputs_.end())
    metadataOutputs_.push_back(std::move(output));
}

void CaptureSession::addOutput(std::shared_ptr<CapturePhotoOutput> output) {
  if (!output) return;
  // A weak back-reference lets capturePhoto find the session without keeping it alive.
  output->session_ = weak_from_this();
  photoOutputs_.push_back(std::move(output));
}

void CaptureSession::startRunning() {
  // Calling this again while running does nothing. The timer captures the session weakly and
  // invalidates itself once the session is gone.
  if (timer_) return;
  if (input_) {
    started_ = input_->device()->source();
    started_->start();
  }
  std::weak_ptr<CaptureSession> weak = weak_from_this();
  timer_ = base::Timer::scheduled(frameInterval_, true, [weak](base::Timer& timer) {
    if (auto self = weak.lock()) {
      self->captureFrame();
    } else {
      timer.invalidate();
    }
  }, true);
  // An immediate first frame means currentFrame is set before the first interval passes. It is
  // skipped if the session was stopped in the meantime.
  base::RunLoop::main().async([weak] {
    if (auto self = weak.lock(); self && self->timer_) self->captureFrame();
  });
}

void CaptureSession::stopRunning() {
  if (!timer_) return;
  timer_->invalidate();
  timer_.reset();
  if (started_) started_->stop();
  started_.reset();
}

void CaptureSession::captureFrame() {
  if (!timer_ || !input_) return;
  // The index advances on every tick. A null frame leaves frame_ null and skips the outputs.
  frame_ = input_->device()->source()->frame(frameIndex_++);
  if (!frame_) return;
  std::optional<std::vector<MetadataObject>> codes;
  // Outputs may be added or the session stopped by a delegate: walk a copy.
  auto outputs = metadataOutputs_;
  for (const auto& output : outputs) {
    // A delegate may stop the session, which ends the walk.
    if (!timer_) break;
    auto wanted = output->types_;
    if (std::find(wanted.begin(), wanted.end(), kMetadataObjectTypeQRCode) == wanted.end()) continue;
    // Decoding happens at most once per frame, and only if some output asks for QR codes. An empty
    // result ends the loop, so delegates never receive an empty list.
    if (!codes) codes = decodeQRCodes(frame_->uprightBitmap());
    if (codes->empty()) break;
    if (auto delegate = output->delegate()) delegate->captureOutputDidOutputMetadataObjects(*output, *codes);
  }
}

void CapturePhotoOutput::capturePhoto(Completion completion) {
  auto session = session_.lock();
  ui::ImagePtr photo;
  std::optional<base::Error> error;
  // A running session with no current frame yet reads the source at the current index without
  // advancing it. Only when that is null too is there an error.
  if (!session || !session->isRunning()) {
    error = captureError(kCaptureErrorNotRunning, "the capture session is not running");
  } else if (!(photo = session->currentFrame())) {
    photo = session->input_ ? session->input_->device()->source()->frame(session->frameIndex_) : nullptr;
    if (!photo) error = captureError(kCaptureErrorNotRunning, "no picture");
  }
  if (!completion) return;
  // The completion always arrives later on the main run loop, with either the photo or the error.
  base::RunLoop::main().async([completion = std::move(completion), photo, error] { completion(photo, error); });
}

}  // namespace media
