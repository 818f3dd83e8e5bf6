#include "platform/media/capture/camera_picker.h"

#include <mutex>

#include "platform/base/process_state.h"
#include "platform/base/run_loop.h"
#include "platform/media/capture/capture.h"

namespace media {
namespace {

struct PickerState {
  ui::ImagePtr nextPhoto;
};
std::mutex mutex;
std::shared_ptr<PickerState> state() {
  static base::SingletonSlot<PickerState> slot;
  return slot.get();
}

}  // namespace

bool CameraPicker::isSourceTypeAvailable(ImagePickerSourceType type) {
  if (type != ImagePickerSourceType::Camera) return true;
  return CaptureDevice::defaultDevice() != nullptr;
}

void CameraPicker::setNextPhoto(ui::ImagePtr photo) {
  std::lock_guard lock(mutex);
  state()->nextPhoto = std::move(photo);
}

bool CameraPicker::userTakePhoto() {
  if (finished_) return false;
  ui::ImagePtr photo;
  {
    std::lock_guard lock(mutex);
    photo = std::move(state()->nextPhoto);
    state()->nextPhoto.reset();
  }
  if (!photo) {
    if (auto device = CaptureDevice::defaultDevice()) photo = device->source()->frame(0);
  }
  if (!photo) return false;
  finished_ = true;
  PickedMedia media;
  media.originalImage = photo;
  if (allowsEditing_) media.editedImage = photo;
  auto self = shared_from_this();
  base::RunLoop::main().async([self, media] {
    if (auto delegate = self->delegate_.lock()) delegate->imagePickerDidFinishPicking(*self, media);
  });
  return true;
}

void CameraPicker::userCancel() {
  if (finished_) return;
  finished_ = true;
  auto self = shared_from_this();
  base::RunLoop::main().async([self] {
    if (auto delegate = self->delegate_.lock()) delegate->imagePickerDidCancel(*self);
  });
}

}  // namespace media
