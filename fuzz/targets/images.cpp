// A picture from the network or the photo library, decoded as the app's image downloader
// decodes every picture (ui::Image::withData: PNG, JPEG with its EXIF orientation, GIF frames):
// whole, as large as any view shows it (within the decoding budget), then scaled as a cell shows
// it; and for a cell of 100 points.
#include <string>
#include <string_view>

#include "fuzz/fuzz_target.h"
#include "platform/base/files.h"
#include "platform/ui/image/image.h"

namespace fuzz_images {

void decode(std::string_view bytes) {
  auto image = ui::Image::withData(bytes);
  if (image) (void)image->scaledTo(ui::Size(16, 16));
  image.reset();
  (void)ui::Image::withData(bytes, 2, ui::DecodeBox{200, 200});
}

}  // namespace fuzz_images

// The decoders make their tables with their first picture: two of the app's own pay for that
// before the first input.
KESTREL_FUZZ_SET_UP(images) {
  fuzz::environment();
  for (const char* name : {"icon_add_pic@2x.png", "user_profile_top_bg@2x.jpg"}) {
    if (auto bytes = base::files::read(std::string(KESTREL_SOURCE_DIR) + "/resources/" + name)) {
      fuzz_images::decode(*bytes);
    }
  }
}

KESTREL_FUZZ_TARGET(images) {
  fuzz::environment();
  fuzz_images::decode(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
