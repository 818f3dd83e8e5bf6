// A picture from the network or the photo library, decoded as the app decodes it: for a cell of
// 200 pixels, as the image downloader decodes every picture for the box it is shown in, then
// scaled as a thumbnail; and whole (PNG, JPEG with its EXIF orientation, GIF frames), as the album
// and the photo browser read it, where that is a reading of its own: a picture larger than the
// decoding budget reads as one scaled to a box again, which the cell's reading has covered (and
// which the app does once a picture, each box).
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_target.h"
#include "platform/base/files.h"
#include "platform/ui/image/image.h"
#include "platform/ui/image/image_codec.h"

namespace fuzz_images {

void decode(std::string_view bytes) {
  auto cell = ui::Image::withData(bytes, 2, ui::DecodeBox{200, 200});
  if (cell) (void)cell->scaledTo(ui::Size(16, 16));
  cell.reset();
  const auto info = ui::readImageInfo(bytes);
  if (info && static_cast<std::int64_t>(info.value->width) * info.value->height <= ui::kMaxDecodedPixels)
    (void)ui::Image::withData(bytes);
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
