// A picture from the network or the photo library, decoded as the app's image downloader
// decodes every picture (ui::Image::withData: PNG, JPEG with its EXIF orientation, GIF frames),
// then scaled as a cell shows it.
#include <string>

#include "fuzz/fuzz_target.h"
#include "platform/ui/image/image.h"

KESTREL_FUZZ_TARGET(images) {
  fuzz::environment();
  auto image = ui::Image::withData(std::string_view(reinterpret_cast<const char*>(data), size));
  if (image) (void)image->scaledTo(ui::Size(16, 16));
  return 0;
}
