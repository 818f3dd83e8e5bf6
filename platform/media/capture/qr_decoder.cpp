/*
 * Turns a bitmap into an 8-bit grey buffer and scans it with zbar, with only QR recognition
 * switched on. Each QR symbol zbar reports becomes a MetadataObject holding its text and a box in
 * unit coordinates. The scanner and image are created and destroyed within each call, so calls
 * share no state.
 */
#include "platform/media/capture/qr_decoder.h"

#include <zbar.h>

#include <algorithm>
#include <climits>

namespace media {

std::vector<MetadataObject> decodeQRCodes(const ui::Bitmap& picture) {
  using namespace zbar;  // its C API, declared in its namespace when compiled as C++
  std::vector<MetadataObject> found;
  if (picture.empty()) return found;
  const int w = picture.width(), h = picture.height();
  // Luma of every pixel, translucent pixels laid over white as a screen shows them.
  std::vector<unsigned char> grey(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      ui::RGBA p = picture.rgba(x, y);
      // Alpha blends the luma over white. For example, a black pixel at alpha 128 gives a ≈ 0.502
      // and 0 + 255 × 0.498 + 0.5 ≈ 127.
      double luma = 0.299 * p.r + 0.587 * p.g + 0.114 * p.b;
      double a = p.a / 255.0;
      grey[static_cast<size_t>(y) * w + x] = static_cast<unsigned char>(luma * a + 255 * (1 - a) + 0.5);
    }
  }
  zbar_image_scanner_t* scanner = zbar_image_scanner_create();
  // Turning every symbology off first leaves QR, enabled on the next line, as the only one zbar
  // looks for.
  zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
  zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
  zbar_image_t* image = zbar_image_create();
  zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
  zbar_image_set_size(image, static_cast<unsigned>(w), static_cast<unsigned>(h));
  // A null cleanup handler leaves the buffer owned by `grey`, which lives until the return.
  zbar_image_set_data(image, grey.data(), grey.size(), nullptr);
  // Zero symbols or a negative (failed) scan result leaves `found` empty.
  if (zbar_scan_image(scanner, image) > 0) {
    for (const zbar_symbol_t* s = zbar_image_first_symbol(image); s; s = zbar_symbol_next(s)) {
      if (zbar_symbol_get_type(s) != ZBAR_QRCODE) continue;
      MetadataObject object;
      object.type = kMetadataObjectTypeQRCode;
      object.stringValue.assign(zbar_symbol_get_data(s), zbar_symbol_get_data_length(s));
      int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
      unsigned points = zbar_symbol_get_loc_size(s);
      for (unsigned i = 0; i < points; ++i) {
        minX = std::min(minX, zbar_symbol_get_loc_x(s, i));
        maxX = std::max(maxX, zbar_symbol_get_loc_x(s, i));
        minY = std::min(minY, zbar_symbol_get_loc_y(s, i));
        maxY = std::max(maxY, zbar_symbol_get_loc_y(s, i));
      }
      // The box spans the extreme location points, divided by the picture's size. For example, x
      // from 100 to 300 in a 400-wide picture gives x 0.25 and width 0.5. With no points, bounds
      // stays default.
      if (points > 0) {
        object.bounds = ui::Rect{static_cast<double>(minX) / w, static_cast<double>(minY) / h,
                                 static_cast<double>(maxX - minX) / w, static_cast<double>(maxY - minY) / h};
      }
      found.push_back(std::move(object));
    }
  }
  zbar_image_destroy(image);
  zbar_image_scanner_destroy(scanner);
  return found;
}

}  // namespace media
