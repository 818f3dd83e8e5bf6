// A picture from the network or the photo library, decoded as the app's image downloader
// decodes every picture (ui::Image::withData: PNG, JPEG with its EXIF orientation, GIF frames):
// whole, as large as any view shows it (within the decoding budget), then scaled as a cell shows
// it; and for a cell of 100 points.
#include <string>

#include "fuzz/fuzz_target.h"
#include "platform/ui/image/image.h"

KESTREL_FUZZ_TARGET(images) {
  fuzz::environment();
  auto image = ui::Image::withData(std::string_view(reinterpret_cast<const char*>(data), size));
  if (image) (void)image->scaledTo(ui::Size(16, 16));
  image.reset();
  (void)ui::Image::withData(std::string_view(reinterpret_cast<const char*>(data), size), 2, ui::DecodeBox{200, 200});
  return 0;
}
