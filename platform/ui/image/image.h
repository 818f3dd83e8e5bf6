#pragma once
// An immutable picture: stored pixels with a scale (pixels per point) and an orientation,
// or a sequence of frames with a duration (animated pictures). Resizable pictures carry
// cap insets; template pictures are drawn in a tint colour through their alpha.
//
// Every operation returns a new image; a failed decode or an empty input gives null,
// never a crash.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/geometry/affine_transform.h"
#include "platform/ui/geometry/color.h"
#include "platform/ui/geometry/geometry.h"
#include "platform/ui/image/bitmap.h"
#include "platform/ui/image/image_codec.h"

namespace ui {

enum class ImageResizingMode { Tile, Stretch };
enum class ImageRenderingMode { Automatic, AlwaysOriginal, AlwaysTemplate };

// How content is placed in a bounding rectangle (the view content modes).
enum class ContentMode {
  ScaleToFill, ScaleAspectFit, ScaleAspectFill, Redraw, Center, Top, Bottom, Left, Right,
  TopLeft, TopRight, BottomLeft, BottomRight
};
// Where content of `contentSize` lands in `bounds` for a content mode.
Rect contentRect(ContentMode mode, const Size& contentSize, const Rect& bounds);

class Image;
using ImagePtr = std::shared_ptr<const Image>;

class Image : public std::enable_shared_from_this<Image> {
 public:
  // The stored pixels at a scale (1 when not positive).
  static ImagePtr withBitmap(Bitmap bitmap, double scale = 1, ImageOrientation orientation = ImageOrientation::Up);
  // Decoded PNG, JPEG or GIF data (a GIF of several frames gives an animated image);
  // null when the data is not a picture or too large. Decoded for the box (in pixels) it is
  // shown in (decodeImage): a picture decoded smaller than stored keeps its size in points, its
  // scale lowered in step.
  static ImagePtr withData(std::string_view data, double scale = 1, DecodeBox shownIn = {});
  // The same, with the decoder's error when the data gives no picture.
  static base::Result<ImagePtr> decoded(std::string_view data, double scale = 1, DecodeBox shownIn = {});
  // A picture file; a name ending in "@2x"/"@3x" (before the extension) sets the scale.
  static ImagePtr withContentsOfFile(const std::string& path);
  // An animated image of these frames (their first frame's size and scale).
  static ImagePtr animated(std::vector<ImagePtr> frames, double duration);
  // A picture from the bundle's resources ("name" or "name.ext"; "png" when no extension)
  // with its "@2x"/"@3x" variant for the screen's scale, cached by name. Null when missing or
  // unreadable; the name is then noted as a missing resource (platform/base/missing_resources.h).
  static ImagePtr named(const std::string& name);
  // The same for a lookup that tries another name when this one is missing: a miss is not
  // noted (an unreadable file still is).
  static ImagePtr namedIfPresent(const std::string& name);
  // Empties the cache of named pictures (done on a memory warning).
  static void clearNamedCache();

  // A picture of the given size in points filled with one colour.
  static ImagePtr withColor(const Color& color, const Size& size = {1, 1}, double scale = 2);
  // A linear gradient over the size, evenly spaced colours from `start` to `end`
  // (unit coordinates of the picture; by default top to bottom).
  static ImagePtr gradient(const std::vector<Color>& colors, const Size& size, double scale = 2,
                           Point start = {0.5, 0}, Point end = {0.5, 1});

  // Size in points as shown (width and height exchanged for sideways orientations).
  Size size() const;
  double scale() const { return scale_; }
  ImageOrientation orientation() const { return orientation_; }
  // The pixels as stored (not turned by the orientation). For an animated image, its first
  // frame's.
  const Bitmap& bitmap() const { return *bitmap_; }
  // The same pixels, shared (what is made from them can tell they are still these).
  const std::shared_ptr<const Bitmap>& sharedBitmap() const { return bitmap_; }
  // The pixels turned upright.
  Bitmap uprightBitmap() const;
  // Straight colour of an upright pixel (pixel coordinates).
  RGBA pixel(int x, int y) const;

  const std::vector<ImagePtr>& images() const { return frames_; }
  bool isAnimated() const { return !frames_.empty(); }
  double duration() const { return duration_; }
  // The frame shown `time` seconds into the animation (looping); itself when still.
  ImagePtr frameAt(double time) const;

  const EdgeInsets& capInsets() const { return capInsets_; }
  ImageResizingMode resizingMode() const { return resizingMode_; }
  bool isResizable() const { return capInsets_ != EdgeInsets::zero(); }
  ImageRenderingMode renderingMode() const { return renderingMode_; }

  // ---- Derived images --------------------------------------------------------------------
  ImagePtr resizable(const EdgeInsets& capInsets, ImageResizingMode mode = ImageResizingMode::Tile) const;
  // The old form: left cap width and top cap height, the right and bottom caps one pixel
  // narrower than the rest... as the platform has it: right = width - left - 1.
  ImagePtr stretchable(int leftCapWidth, int topCapHeight) const;
  ImagePtr withRenderingMode(ImageRenderingMode mode) const;
  // Drawn stretched into `size` points at `scale`.
  ImagePtr scaledTo(const Size& size, double scale = 0) const;
  // A part of the stored pixels (pixel coordinates), scale 1, orientation kept. Null when
  // the rectangle misses the picture.
  ImagePtr cropped(const Rect& pixelRect) const;
  // Turned by an angle about its centre on a canvas of the turned bounding box, scale 1.
  ImagePtr rotatedByDegrees(double degrees) const;
  // Upright pixels with orientation up; the same object when already up.
  ImagePtr upright() const;
  // Masked by an image mask: where the mask is black the picture shows, where it is white
  // it does not (the mask's grey level, stretched to this size, is the hidden fraction).
  ImagePtr masked(const Image& mask) const;
  // Clipped to a rounded rectangle of its own size.
  ImagePtr roundedRect(double radius) const;
  // Every pixel of the colour, with the picture's alpha (a template drawn in a tint).
  ImagePtr tinted(const Color& color) const;

  // ---- Encoding --------------------------------------------------------------------------
  // Upright pixels as JPEG at a quality from 0 to 1, or PNG; empty data on failure.
  std::string jpegData(double quality) const;
  std::string pngData() const;

  Image(std::shared_ptr<const Bitmap> bitmap, double scale, ImageOrientation orientation);

 private:
  std::shared_ptr<Image> copy() const { return std::make_shared<Image>(*this); }

  std::shared_ptr<const Bitmap> bitmap_;
  double scale_ = 1;
  ImageOrientation orientation_ = ImageOrientation::Up;
  std::vector<ImagePtr> frames_;
  double duration_ = 0;
  EdgeInsets capInsets_;
  ImageResizingMode resizingMode_ = ImageResizingMode::Tile;
  ImageRenderingMode renderingMode_ = ImageRenderingMode::Automatic;
};

}  // namespace ui
