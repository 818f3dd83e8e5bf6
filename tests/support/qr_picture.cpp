#include "tests/support/qr_picture.h"

#include "platform/ui/image/image_codec.h"
#include "services/qr_login.h"

namespace testing_support {

ui::Bitmap qrPicture(const std::string& text, int scale) {
  // The picture kestrel-services' QR-login page shows, as the camera would see it.
  auto decoded = ui::decodeImage(services::qrCodePNG(text, scale));
  return decoded ? decoded.value->frames.front().bitmap : ui::Bitmap();
}

}  // namespace testing_support
