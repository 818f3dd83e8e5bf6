#pragma once
// Machine-readable codes found in a picture, read with zbar.
#include <string>
#include <vector>

#include "platform/ui/geometry/geometry.h"
#include "platform/ui/image/bitmap.h"

namespace media {

inline constexpr const char* kMetadataObjectTypeQRCode = "qr";

struct MetadataObject {
  std::string type;         // kMetadataObjectTypeQRCode
  std::string stringValue;  // the code's text (zbar gives UTF-8)
  ui::Rect bounds;          // in unit coordinates of the picture (0 to 1)
};

// Every QR code zbar finds in the picture, in the order zbar reports them.
std::vector<MetadataObject> decodeQRCodes(const ui::Bitmap& picture);

}  // namespace media
