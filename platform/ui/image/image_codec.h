#pragma once
// Decoding PNG (libpng), JPEG (libjpeg-turbo) and GIF (giflib) into bitmaps, and encoding
// bitmaps as PNG and JPEG. Bad or truncated data gives an error, never a crash; pictures
// larger than Bitmap's limits are refused, and a decoded picture holds at most
// kMaxDecodedPixels (see decodeImage).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/error.h"
#include "platform/ui/image/bitmap.h"

namespace ui {

// How the stored pixels are turned to be shown upright (the numbering is the platform's).
enum class ImageOrientation {
  Up = 0,             // as stored
  Down = 1,           // turned by 180 degrees
  Left = 2,           // turned 90 degrees counter-clockwise
  Right = 3,          // turned 90 degrees clockwise (a portrait camera photo)
  UpMirrored = 4,     // flipped horizontally
  DownMirrored = 5,   // flipped vertically
  LeftMirrored = 6,   // flipped horizontally, then turned 90 degrees counter-clockwise
  RightMirrored = 7,  // flipped horizontally, then turned 90 degrees clockwise
};

// Whether the orientation exchanges width and height.
constexpr bool isSideways(ImageOrientation o) {
  return o == ImageOrientation::Left || o == ImageOrientation::Right || o == ImageOrientation::LeftMirrored ||
         o == ImageOrientation::RightMirrored;
}
// The orientation that an EXIF orientation tag (1 to 8) stands for; Up for other values.
ImageOrientation orientationFromExif(int tag);
// The stored bitmap turned upright.
Bitmap applyOrientation(const Bitmap& stored, ImageOrientation orientation);

enum class ImageFormat { PNG, JPEG, GIF };

inline constexpr const char* kImageErrorDomain = "ui.image";
enum ImageErrorCode { kImageErrorUnknownFormat = 1, kImageErrorCorrupt = 2, kImageErrorTooLarge = 3,
                      kImageErrorEncoding = 4 };

// The most pixels a decoded picture holds (64 MiB): a photo browser's page at its deepest zoom on
// the largest screen, or a camera's photo at its full size, fits. A picture larger than that is
// decoded smaller where its format allows it (PNG, JPEG), else refused as too large.
inline constexpr std::int64_t kMaxDecodedPixels = 4096LL * 4096;

// The most the frames of an animation take decoded, all together: what the image cache keeps
// in memory by default (net::ImageCache), so that one animation never outgrows it. A still
// picture is bounded by kMaxDecodedPixels.
inline constexpr std::uint64_t kMaxAnimationBytes = 32ull * 1024 * 1024;

struct DecodedFrame {
  Bitmap bitmap;
  double duration = 0;  // seconds this frame stays (GIF frames; 0 for still pictures)
};

struct DecodedImage {
  ImageFormat format = ImageFormat::PNG;
  int width = 0, height = 0;  // the stored picture's size; the frames are smaller when decoded scaled
  std::vector<DecodedFrame> frames;  // one for still pictures, never empty on success
  ImageOrientation orientation = ImageOrientation::Up;  // from a JPEG's EXIF data
};

// The format by the data's first bytes.
std::optional<ImageFormat> sniffImageFormat(std::string_view data);

// What a picture's header says: its format, stored size and (for a JPEG) orientation.
struct ImageInfo {
  ImageFormat format = ImageFormat::PNG;
  int width = 0, height = 0;
  ImageOrientation orientation = ImageOrientation::Up;
  // The width once turned upright.
  int uprightWidth() const { return isSideways(orientation) ? height : width; }
};
base::Result<ImageInfo> readImageInfo(std::string_view data);
// The box, in pixels, a picture is shown in once upright. A picture is decoded no smaller than
// it needs to be to cover the box (a side of 0 asks for nothing on that side; 0 by 0 asks for the
// whole picture), within kMaxDecodedPixels, and never larger than stored:
// - a PNG is read row by row into that size (each pixel the average of the stored ones it
//   covers), never holding the stored picture;
// - a JPEG is decoded at the smallest of 1/8, 2/8, ... 8/8 of its size that covers the box
//   (libjpeg's scaled decoding; the one under the budget when that is smaller);
// - a GIF comes whole, and is refused when larger than the budget.
struct DecodeBox {
  int width = 0, height = 0;
};
// The picture decoded whole (within the budget): decodeImage(data, {}).
base::Result<DecodedImage> decodeImage(std::string_view data);
base::Result<DecodedImage> decodeImage(std::string_view data, DecodeBox shownIn);
// The most memory decodeImage(data, shownIn) holds at once for a picture of `info` (its pixels,
// and the rows and sums it reads them through).
std::uint64_t decodingBytes(const ImageInfo& info, DecodeBox shownIn);

base::Result<std::string> encodePNG(const Bitmap& bitmap);
// JPEG at a quality from 0 (smallest) to 1 (best); values outside are clamped. JPEG has no
// alpha: translucent pixels come out as if laid over black.
base::Result<std::string> encodeJPEG(const Bitmap& bitmap, double quality);

}  // namespace ui
