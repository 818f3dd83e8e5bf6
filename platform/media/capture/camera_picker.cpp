#include "platform/media/capture/camera_picker.h"

#include <mutex>

#include "platform/base/process_state.h"
#include "platform/base/run_loop.h"
#include "platform/media/capture/capture.h"
#include "platform/media/video/video_view.h"
#include "platform/ui/window/screen.h"

namespace media {
namespace {

struct PickerState {
  ui::ImagePtr nextPhoto;
};
std::mutex pickerMutex;
std::shared_ptr<PickerState> pickerState() {
  static base::SingletonSlot<PickerState> slot;
  return slot.get();
}

}  // namespace

void CameraPickerDelegate::imagePickerDidCancel(CameraPicker& picker) { picker.dismissViewController(true); }

bool CameraPicker::isSourceTypeAvailable(ImagePickerSourceType type) {
  if (type != ImagePickerSourceType::Camera) return true;
  return CaptureDevice::defaultDevice() != nullptr;
}

void CameraPicker::setNextPhoto(ui::ImagePtr photo) {
  std::lock_guard lock(pickerMutex);
  pickerState()->nextPhoto = std::move(photo);
}

bool CameraPicker::userTakePhoto() {
  if (finished_) return false;
  ui::ImagePtr photo;
  {
    std::lock_guard lock(pickerMutex);
    photo = std::move(pickerState()->nextPhoto);
    pickerState()->nextPhoto.reset();
  }
  if (!photo && session_) photo = session_->currentFrame();  // what the preview shows
  if (!photo) {
    if (auto device = CaptureDevice::defaultDevice()) photo = device->source()->frame(0);
  }
  if (!photo) return false;
  finished_ = true;
  PickedMedia media;
  media.originalImage = photo;
  if (allowsEditing_) media.editedImage = photo;
  auto self = sharedAs<CameraPicker>();
  base::RunLoop::main().async([self, media] {
    if (auto delegate = self->delegate_.lock()) delegate->imagePickerDidFinishPicking(*self, media);
  });
  return true;
}

void CameraPicker::userCancel() {
  if (finished_) return;
  finished_ = true;
  auto self = sharedAs<CameraPicker>();
  base::RunLoop::main().async([self] {
    if (auto delegate = self->delegate_.lock()) delegate->imagePickerDidCancel(*self);
  });
}

void CameraPicker::loadView() {
  session_ = CaptureSession::create();
  auto preview = std::make_shared<CapturePreviewView>(session_, ui::Screen::main().bounds());
  preview->setAutoresizingMask(ui::Autoresizing::FlexibleSize);
  setView(preview);
}

void CameraPicker::viewWillAppear(bool /*animated*/) {
  if (sourceType_ != ImagePickerSourceType::Camera || !session_) return;
  if (auto device = CaptureDevice::defaultDevice()) {
    if (auto input = CaptureDeviceInput::create(device)) session_->addInput(*input.value);
  }
  session_->startRunning();
}

void CameraPicker::viewDidDisappear(bool /*animated*/) {
  if (session_) session_->stopRunning();
}

}  // namespace media
