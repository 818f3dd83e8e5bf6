#pragma once
// The camera picker: the platform's screen that takes one photo. A screen presents it modally;
// its view is the camera's preview, running while the picker is on screen with the camera as
// source. The user's side is driven by tests: userTakePhoto() hands over the photo a test
// provided (setNextPhoto) or, without one, what the camera sees now; userCancel() backs out.
// The delegate hears of it on the main queue, once per picker, and dismisses the picker
// (a delegate that does not handle a cancel gets the picker dismissed, animated).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/image/image.h"

namespace ui {
class Button;
}

namespace media {

enum class ImagePickerSourceType { PhotoLibrary, Camera, SavedPhotosAlbum };

struct PickedMedia {
  std::string mediaType = "public.image";
  ui::ImagePtr originalImage;
  ui::ImagePtr editedImage;  // only when editing is allowed
};

class CameraPicker;
class CaptureSession;

class CameraPickerDelegate {
 public:
  virtual ~CameraPickerDelegate() = default;
  virtual void imagePickerDidFinishPicking(CameraPicker& picker, const PickedMedia& media) = 0;
  virtual void imagePickerDidCancel(CameraPicker& picker);
};

class CameraPicker : public ui::ViewController {
 public:
  static std::shared_ptr<CameraPicker> create() { return std::shared_ptr<CameraPicker>(new CameraPicker()); }
  // The camera is available when one is installed (Camera::install); the albums always are.
  static bool isSourceTypeAvailable(ImagePickerSourceType type);
  // The photo the next picker hands over (tests).
  static void setNextPhoto(ui::ImagePtr photo);

  ImagePickerSourceType sourceType() const { return sourceType_; }
  void setSourceType(ImagePickerSourceType type) { sourceType_ = type; }
  bool allowsEditing() const { return allowsEditing_; }
  void setAllowsEditing(bool allows) { allowsEditing_ = allows; }
  const std::vector<std::string>& mediaTypes() const { return mediaTypes_; }
  void setMediaTypes(std::vector<std::string> types) { mediaTypes_ = std::move(types); }
  void setDelegate(std::weak_ptr<CameraPickerDelegate> delegate) { delegate_ = std::move(delegate); }

  // The user's side. False when there is nothing to hand over (no photo and no camera) or the
  // picker already finished.
  bool userTakePhoto();
  void userCancel();

  void loadView() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  // What the preview shows (null before the view loads).
  const std::shared_ptr<CaptureSession>& session() const { return session_; }
  // The bar along the preview's bottom: "取消" backs out, "拍照" takes the photo (null before
  // the view loads).
  const std::shared_ptr<ui::Button>& cancelButton() const { return cancelButton_; }
  const std::shared_ptr<ui::Button>& shutterButton() const { return shutterButton_; }

 private:
  CameraPicker() = default;
  void takePhotoFromBar();
  ImagePickerSourceType sourceType_ = ImagePickerSourceType::PhotoLibrary;
  bool allowsEditing_ = false;
  std::vector<std::string> mediaTypes_{"public.image"};
  std::weak_ptr<CameraPickerDelegate> delegate_;
  bool finished_ = false;
  std::shared_ptr<CaptureSession> session_;
  std::shared_ptr<ui::Button> cancelButton_, shutterButton_;
};

}  // namespace media
