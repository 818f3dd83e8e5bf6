#pragma once
// The image picker: the platform's screen that hands over one photo, from the camera or from
// the album, as its source type says. A screen presents it modally.
//
// With the camera as source its view is the camera's preview, running while the picker is on
// screen, with a bar of "取消" and "拍照"; userTakePhoto() hands over the photo a test provided
// (setNextPhoto) or, without one, what the camera sees now.
//
// With the photo library or the saved-photos album as source it shows the album as the album
// picker does (platform/media/photos/album_picker.h), in its one-at-a-tap form: the photo
// library opens on the album list with the default album's grid over it; the saved photos are
// the grid of every photo ("相机胶卷") alone. A tap on a photo picks it (read at full size, from
// the cloud when it must); where editing is allowed the photo is shown first under a square
// frame the user moves it in ("移动和缩放"): "选取" takes the square, "取消" goes back to the
// grid. The album asks for the library's access when nobody has answered yet, and says so when
// it was refused.
//
// userCancel() (or a "取消" of the picker's own) backs out. The delegate hears of it on the
// main queue, once per picker, and dismisses the picker (a delegate that does not handle a
// cancel gets the picker dismissed, animated).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/image/image.h"

namespace ui {
class Button;
class ImageView;
class Label;
class ScrollView;
}  // namespace ui

namespace media {

enum class ImagePickerSourceType { PhotoLibrary, Camera, SavedPhotosAlbum };

struct PickedMedia {
  std::string mediaType = "public.image";
  ui::ImagePtr originalImage;
  ui::ImagePtr editedImage;  // only when editing is allowed
};

class AlbumPicker;
struct Asset;
class CameraPicker;
class CaptureSession;

class CameraPickerDelegate {
 public:
  virtual ~CameraPickerDelegate() = default;
  virtual void imagePickerDidFinishPicking(CameraPicker& picker, const PickedMedia& media) = 0;
  virtual void imagePickerDidCancel(CameraPicker& picker);
};

// The photo picked from the album while editing is allowed, under its square frame: the photo
// fills the square and moves under it with the finger; "取消" goes back, "选取" takes the square.
class PhotoCropPage : public ui::ViewController {
 public:
  PhotoCropPage(ui::ImagePtr photo, std::weak_ptr<CameraPicker> picker);
  const ui::ImagePtr& photo() const { return photo_; }
  // The frame's square in the view, and the photo's part inside it (upright pixels).
  ui::Rect cropFrame() const;
  ui::ImagePtr croppedPhoto() const;
  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scroll_; }
  const std::shared_ptr<ui::Button>& cancelButton() const { return cancel_; }
  const std::shared_ptr<ui::Button>& chooseButton() const { return choose_; }

  void loadView() override;
  // The album's bar gives way to the page's own while it shows.
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }

 private:
  ui::ImagePtr photo_;  // upright
  std::weak_ptr<CameraPicker> picker_;
  std::shared_ptr<ui::ScrollView> scroll_;
  std::shared_ptr<ui::ImageView> image_;
  std::shared_ptr<ui::Button> cancel_, choose_;
};

class CameraPicker : public ui::ViewController {
 public:
  static std::shared_ptr<CameraPicker> create();
  ~CameraPicker() override;
  // The camera is available when one is installed (Camera::install); the albums always are.
  static bool isSourceTypeAvailable(ImagePickerSourceType type);
  // The photo the next camera picker hands over (tests).
  static void setNextPhoto(ui::ImagePtr photo);
  // The title of the saved photos' grid.
  static constexpr const char* kSavedPhotosTitle = "相机胶卷";

  // Set before the picker is shown.
  ImagePickerSourceType sourceType() const { return sourceType_; }
  void setSourceType(ImagePickerSourceType type) { sourceType_ = type; }
  bool allowsEditing() const { return allowsEditing_; }
  void setAllowsEditing(bool allows) { allowsEditing_ = allows; }
  const std::vector<std::string>& mediaTypes() const { return mediaTypes_; }
  void setMediaTypes(std::vector<std::string> types) { mediaTypes_ = std::move(types); }
  void setDelegate(std::weak_ptr<CameraPickerDelegate> delegate) { delegate_ = std::move(delegate); }

  // The user's side. False when there is nothing to hand over (no camera source, no photo and
  // no camera) or the picker already finished.
  bool userTakePhoto();
  void userCancel();

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // ---- The camera ----------------------------------------------------------------------------
  // What the preview shows (null before the view loads, and for an album).
  const std::shared_ptr<CaptureSession>& session() const { return session_; }
  // The bar along the preview's bottom: "取消" backs out, "拍照" takes the photo.
  const std::shared_ptr<ui::Button>& cancelButton() const { return cancelButton_; }
  const std::shared_ptr<ui::Button>& shutterButton() const { return shutterButton_; }

  // ---- The album -----------------------------------------------------------------------------
  // The album shown (null for the camera, before the view loads, while access is asked and
  // when it was refused).
  const std::shared_ptr<AlbumPicker>& album() const { return album_; }
  // The page of the photo being edited, while it shows.
  std::shared_ptr<PhotoCropPage> cropPage() const;
  // What shows in place of the album when access was refused.
  const std::shared_ptr<ui::Label>& noAccessLabel() const { return noAccess_; }

 private:
  friend class PhotoCropPage;
  class AlbumBridge;
  CameraPicker() = default;
  void takePhotoFromBar();
  void loadCameraView();
  void libraryAccessAnswered(bool granted);
  void showAlbum();
  void pickFromAlbum(const std::shared_ptr<const Asset>& asset);
  void finish(PickedMedia media);

  ImagePickerSourceType sourceType_ = ImagePickerSourceType::PhotoLibrary;
  bool allowsEditing_ = false;
  std::vector<std::string> mediaTypes_{"public.image"};
  std::weak_ptr<CameraPickerDelegate> delegate_;
  bool finished_ = false;
  std::shared_ptr<CaptureSession> session_;
  std::shared_ptr<ui::Button> cancelButton_, shutterButton_;
  std::shared_ptr<AlbumPicker> album_;
  std::shared_ptr<AlbumBridge> bridge_;
  std::shared_ptr<ui::Label> noAccess_;
  bool loading_ = false;  // the full-size request of a picked photo is out
};

}  // namespace media
