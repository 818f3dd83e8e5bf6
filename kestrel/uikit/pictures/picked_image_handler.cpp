#include "kestrel/uikit/pictures/picked_image_handler.h"

void PickedImageHandler::imagePickerDidFinishPicking(media::CameraPicker& picker, const media::PickedMedia& media) {
  picker.dismissViewController(true);
  auto image = media.editedImage ? media.editedImage : media.originalImage;
  if (image && picked_) picked_(image);
}
