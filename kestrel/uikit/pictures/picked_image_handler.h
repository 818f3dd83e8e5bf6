#pragma once
// A picker's delegate that closes the picker and hands the picked picture (the edited one when
// the picker allowed editing, else the original) to a block. A screen keeps it alive for as long
// as its picker shows, since the picker holds its delegate weakly. Main thread.
//
// It carries the hold of the control that opened the picker (ControlRequest): a cancel frees it,
// a picked picture hands it on to the block, which frees it when what it does with the picture
// (an upload, an update) ends. So the control opens no second picker while a picture of the
// first is still on its way.
#include <functional>
#include <memory>

#include "kestrel/core/helpers/request_gate.h"
#include "platform/media/capture/camera_picker.h"

class PickedImageHandler : public media::CameraPickerDelegate {
 public:
  using Picked = std::function<void(const ui::ImagePtr&, RequestGate::Pass)>;
  PickedImageHandler(RequestGate::Pass pass, Picked picked) : pass_(std::move(pass)), picked_(std::move(picked)) {}
  void imagePickerDidFinishPicking(media::CameraPicker& picker, const media::PickedMedia& media) override;
  void imagePickerDidCancel(media::CameraPicker& picker) override;

 private:
  RequestGate::Pass pass_;
  Picked picked_;
};
