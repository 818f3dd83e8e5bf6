#include "tests/support/qr_picture.h"

#include <qrencode.h>

namespace testing_support {

ui::Bitmap qrPicture(const std::string& text, int scale) {
  QRcode* code = QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
  int modules = code->width, side = (modules + 8) * scale;
  ui::Bitmap picture(side, side);
  picture.fill({255, 255, 255, 255});
  for (int y = 0; y < modules; ++y)
    for (int x = 0; x < modules; ++x)
      if (code->data[y * modules + x] & 1)
        for (int dy = 0; dy < scale; ++dy)
          for (int dx = 0; dx < scale; ++dx) picture.setRGBA((x + 4) * scale + dx, (y + 4) * scale + dy, {0, 0, 0, 255});
  QRcode_free(code);
  return picture;
}

}  // namespace testing_support
