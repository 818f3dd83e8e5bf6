#include "platform/media/capture/camera_picker.h"

#include <mutex>

#include "platform/base/process_state.h"
#include "platform/base/run_loop.h"
#include "platform/media/capture/capture.h"
#include "platform/media/video/video_view.h"
#include "platform/ui/controls/button.h"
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
    if (auto delegate = self->delegate_.lock()) {
      delegate->imagePickerDidCancel(*self);
    } else {
      self->dismissViewController(true);  // nobody to tell: the picker still goes
    }
  });
}

void CameraPicker::loadView() {
  session_ = CaptureSession::create();
  auto preview = std::make_shared<CapturePreviewView>(session_, ui::Screen::main().bounds());
  preview->setAutoresizingMask(ui::Autoresizing::FlexibleSize);
  setView(preview);
  ui::Rect screen = ui::Screen::main().bounds();
  constexpr double kBarHeight = 96;
  auto bar = ui::View::make(ui::Rect(0, screen.height() - kBarHeight, screen.width(), kBarHeight));
  bar->setBackgroundColor(ui::Color::white(0, 0.6));
  bar->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
  std::weak_ptr<CameraPicker> weak = sharedAs<CameraPicker>();
  auto button = [&bar, weak](const char* title, ui::Rect frame, void (CameraPicker::*act)()) {
    auto b = ui::Button::make(ui::ButtonType::Custom, frame);
    b->setTitle(title, ui::ControlState::Normal);
    b->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    b->titleLabel()->setFont(ui::Font::system(18));
    b->addTarget([weak, act](ui::Control&, const ui::Event*) {
      if (auto self = weak.lock()) (self.get()->*act)();
    }, ui::ControlEvent::TouchUpInside);
    bar->addSubview(b);
    return b;
  };
  cancelButton_ = button("取消", ui::Rect(8, 24, 72, 48), &CameraPicker::userCancel);
  shutterButton_ = button("拍照", ui::Rect((screen.width() - 72) / 2, 12, 72, 72), &CameraPicker::takePhotoFromBar);
  shutterButton_->setBackgroundColor(ui::Color::white(0.25));
  shutterButton_->layer()->setCornerRadius(36);
  preview->addSubview(bar);
}

void CameraPicker::takePhotoFromBar() { userTakePhoto(); }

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
