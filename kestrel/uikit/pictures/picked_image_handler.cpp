/*
 * Closes the picker and hands on the picked picture and the control's hold.
 */
#include "kestrel/uikit/pictures/picked_image_handler.h"

#include <utility>

void PickedImageHandler::imagePickerDidFinishPicking(media::CameraPicker& picker, const media::PickedMedia& media) {
  picker.dismissViewController(true);
  auto image = media.editedImage ? media.editedImage : media.originalImage;
  // The pass leaves the handler either way; without an image or a block it ends here.
  auto pass = std::exchange(pass_, {});
  if (image && picked_) picked_(image, std::move(pass));
}

void PickedImageHandler::imagePickerDidCancel(media::CameraPicker& picker) {
  media::CameraPickerDelegate::imagePickerDidCancel(picker);
  std::exchange(pass_, {}).release();
}
