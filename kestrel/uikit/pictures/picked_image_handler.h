#pragma once
// A picker's delegate that closes the picker and hands the picked picture (the edited one when
// the picker allowed editing, else the original) to a block. A screen keeps it alive for as long
// as its picker shows, since the picker holds its delegate weakly. Main thread.
#include <functional>
#include <memory>

#include "platform/media/capture/camera_picker.h"

class PickedImageHandler : public media::CameraPickerDelegate {
 public:
  explicit PickedImageHandler(std::function<void(const ui::ImagePtr&)> picked) : picked_(std::move(picked)) {}
  void imagePickerDidFinishPicking(media::CameraPicker& picker, const media::PickedMedia& media) override;

 private:
  std::function<void(const ui::ImagePtr&)> picked_;
};
