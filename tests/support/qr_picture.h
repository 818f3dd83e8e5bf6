// QR codes for the tests that scan them.
#pragma once

#include <string>

#include "platform/ui/image/bitmap.h"

namespace testing_support {

// A QR code of `text` drawn black on white, `scale` pixels a module, with a quiet zone of 4
// modules.
ui::Bitmap qrPicture(const std::string& text, int scale = 4);

}  // namespace testing_support
