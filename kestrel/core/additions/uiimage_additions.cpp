/*
 * Builds pictures from views, colours and gradients, and reworks existing pictures by compressing,
 * resizing, reorienting, cropping, masking and blurring them. Most functions hand the work to
 * ui::Image or ui::Renderer and stop early on a null input. The two blurs work directly on 32-bit
 * ARGB bitmaps. gaussBlur runs convolveAxis over the rows and then the columns. blurredImage runs
 * boxAxis three times in each direction. Both then make every pixel opaque with dropAlpha.
 * resizedImage takes its orientation transform from transformForOrientation and draws the stored
 * pixels through it into an opaque canvas.
 */
#include "kestrel/core/additions/uiimage_additions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "platform/base/log.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/image/graphics_context.h"
#include "platform/ui/render/renderer.h"
#include "platform/ui/window/screen.h"

namespace {

double screenScale() { return ui::Screen::main().scale(); }

// The colour channels of a bitmap pixel (premultiplied ARGB32): index 0 blue ... 3 alpha.
inline std::uint8_t channel(std::uint32_t pixel, int c) { return static_cast<std::uint8_t>(pixel >> (8 * c)); }

// A convolution along one axis with edge pixels extended: `weights` centred on the pixel,
// divided by `divisor` (rounded). Every channel is filtered.
void convolveAxis(const ui::Bitmap& source, ui::Bitmap& target, const std::vector<int>& weights, long divisor,
                  bool horizontal) {
  const int w = source.width(), h = source.height();
  // The weights have an odd count, 2·radius+1, so the centre weight falls on the pixel itself.
  const int radius = static_cast<int>(weights.size() / 2);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      long sums[4] = {0, 0, 0, 0};
      for (int k = -radius; k <= radius; ++k) {
        // Reads from outside the bitmap are clamped to the nearest edge pixel, so the edges are
        // not darkened by missing neighbours.
        int sx = horizontal ? std::clamp(x + k, 0, w - 1) : x;
        int sy = horizontal ? y : std::clamp(y + k, 0, h - 1);
        std::uint32_t p = source.row(sy)[sx];
        long weight = weights[static_cast<size_t>(k + radius)];
        for (int c = 0; c < 4; ++c) sums[c] += weight * channel(p, c);
      }
      std::uint32_t out = 0;
      for (int c = 0; c < 4; ++c) {
        // Adding half the divisor rounds the result to the nearest integer. For example weights
        // {1,2,1}, divisor 4 and values 10, 20, 30 give (10+40+30+2)/4 = 20. A zero divisor yields
        // 0.
        long v = divisor > 0 ? (sums[c] + divisor / 2) / divisor : 0;
        out |= static_cast<std::uint32_t>(std::clamp(v, 0L, 255L)) << (8 * c);
      }
      target.row(y)[x] = out;
    }
  }
}

// A box filter of odd size `size` along one axis (running sums), edges extended.
void boxAxis(const ui::Bitmap& source, ui::Bitmap& target, int size, bool horizontal) {
  const int w = source.width(), h = source.height();
  // The size must be odd for the window to be centred. blurredImage makes sure of this by setting
  // the low bit.
  const int radius = size / 2;
  const int lines = horizontal ? h : w;
  const int length = horizontal ? w : h;
  auto at = [&](int line, int i) {
    i = std::clamp(i, 0, length - 1);
    return horizontal ? source.row(line)[i] : source.row(i)[line];
  };
  for (int line = 0; line < lines; ++line) {
    long sums[4] = {0, 0, 0, 0};
    // The first window is filled with clamped reads, so for size 3 the first pixel counts the edge
    // pixel twice and its right neighbour once.
    for (int k = -radius; k <= radius; ++k) {
      std::uint32_t p = at(line, k);
      for (int c = 0; c < 4; ++c) sums[c] += channel(p, c);
    }
    for (int i = 0; i < length; ++i) {
      std::uint32_t out = 0;
      for (int c = 0; c < 4; ++c) out |= static_cast<std::uint32_t>((sums[c] + size / 2) / size) << (8 * c);
      if (horizontal) {
        target.row(line)[i] = out;
      } else {
        target.row(i)[line] = out;
      }
      // The window slides by one: the pixel at i−radius leaves and the one at i+radius+1 enters.
      // The cost per pixel therefore stays the same whatever the size.
      std::uint32_t leaving = at(line, i - radius), entering = at(line, i + radius + 1);
      for (int c = 0; c < 4; ++c) sums[c] += static_cast<long>(channel(entering, c)) - channel(leaving, c);
    }
  }
}

// Pixels shown without their alpha: every pixel made opaque with its colour bytes as they are.
void dropAlpha(ui::Bitmap& bitmap) {
  std::uint32_t* p = bitmap.data();
  // Only the alpha byte is set and the colour bytes are kept, so the premultiplied colours now
  // show as opaque.
  for (size_t i = 0, n = static_cast<size_t>(bitmap.width()) * bitmap.height(); i < n; ++i) p[i] |= 0xFF000000u;
}

}  // namespace

namespace UIImageAdditions {

ui::ImagePtr imageWithView(ui::View& view) { return ui::Renderer::render(view, screenScale()); }

ui::ImagePtr imageWithColor(const ui::Color& color) { return imageWithColor(color, {1, 1}); }

ui::ImagePtr imageWithColor(const ui::Color& color, const ui::Size& size) {
  return ui::Image::withColor(color, size, screenScale());
}

ui::ImagePtr imageWithImage(const ui::ImagePtr& image, const ui::Size& size) {
  return image ? image->scaledTo(size, screenScale()) : nullptr;
}

ui::ImagePtr imageWithGaussianBlur(const ui::ImagePtr& image) { return image; }

std::string compressImageWithMaxFileSizeInMegas(const ui::ImagePtr& image, double maxFileSizeInMegas) {
  if (!image) return {};
  // The limit is given in bytes: 0.5 MiB gives 524288. A negative limit becomes 0, so every
  // quality is tried and the quality-0.1 data is returned.
  double limit = std::max(0.0, std::trunc(maxFileSizeInMegas * 1024 * 1024));
  // Qualities in tenths, so that exactly ten steps are tried whatever the rounding.
  int tenths = 10;
  std::string data = image->jpegData(1.0);
  // Counting in integer tenths means the loop stops at exactly 0.1, with no drift from repeated
  // floating-point subtraction.
  while (static_cast<double>(data.size()) > limit && tenths > 1) {
    --tenths;
    data = image->jpegData(tenths / 10.0);
  }
  return data;
}

// The scale is fixed at 2 rather than taken from the screen, unlike imageWithView.
ui::ImagePtr screenshotFromView(ui::View& view) { return ui::Renderer::render(view, 2); }

ui::ImagePtr croppedImage(const ui::ImagePtr& image, const ui::Rect& pixelRect) {
  return image ? image->cropped(pixelRect) : nullptr;
}

ui::ImagePtr resizedImageWithContentMode(const ui::ImagePtr& image, ui::ContentMode mode, const ui::Size& bounds,
                                         InterpolationQuality quality) {
  if (!image) return nullptr;
  ui::Size size = image->size();
  if (size.width <= 0 || size.height <= 0) return nullptr;
  // For example a 200×100 image with bounds 100×100 gives horizontal 0.5 and vertical 1. Fit uses
  // 0.5, which gives 100×50. Fill uses 1, which keeps 200×100.
  double horizontal = bounds.width / size.width;
  double vertical = bounds.height / size.height;
  double ratio;
  if (mode == ui::ContentMode::ScaleAspectFit) {
    ratio = std::min(horizontal, vertical);
  } else if (mode == ui::ContentMode::ScaleAspectFill) {
    ratio = std::max(horizontal, vertical);
  } else {
    base::log::error("core", "Unsupported content mode: " + std::to_string(static_cast<long>(mode)));
    return nullptr;
  }
  return resizedImage(image, {size.width * ratio, size.height * ratio}, quality);
}

ui::ImagePtr resizedImage(const ui::ImagePtr& image, const ui::Size& newSize, InterpolationQuality quality) {
  if (!image) return nullptr;
  ui::ImageOrientation o = image->orientation();
  // The stored pixels of these four orientations have their sides swapped compared with the
  // upright picture, so they are drawn into a transposed rectangle.
  bool sideways = o == ui::ImageOrientation::Left || o == ui::ImageOrientation::Right ||
                  o == ui::ImageOrientation::LeftMirrored || o == ui::ImageOrientation::RightMirrored;
  return resizedImage(image, newSize, transformForOrientation(image, newSize), sideways, quality);
}

ui::ImagePtr resizedImage(const ui::ImagePtr& image, const ui::Size& newSize, const ui::AffineTransform& transform,
                          bool drawTransposed, InterpolationQuality /*quality*/) {
  if (!image || image->bitmap().empty()) return nullptr;
  // The canvas is measured in whole pixels at scale 1, so a new size of 99.2×50 gives a 100×50
  // bitmap.
  ui::Size pixels{std::ceil(newSize.width), std::ceil(newSize.height)};
  if (pixels.width <= 0 || pixels.height <= 0) return nullptr;
  ui::GraphicsContext context(pixels, 1);
  // No alpha: what is not covered stays black.
  context.setFillColor(ui::Color::black());
  context.fillRect(ui::Rect(ui::Point(), pixels));
  // The transform is applied before the draw, so it rotates or mirrors the drawing into the
  // upright canvas.
  context.concat(transform);
  // The bitmap is wrapped again at scale 1 and without the orientation, so only the transform
  // turns it and the rectangle is measured in pixels.
  auto stored = ui::Image::withBitmap(image->bitmap(), 1);
  ui::Rect rect = drawTransposed ? ui::Rect(0, 0, newSize.height, newSize.width)
                                 : ui::Rect(0, 0, newSize.width, newSize.height);
  context.drawImage(*stored, rect);
  return context.takeImage();
}

ui::AffineTransform transformForOrientation(const ui::ImagePtr& image, const ui::Size& size) {
  if (!image) return {};
  const double w = size.width, h = size.height;
  const double quarter = std::numbers::pi / 2;
  using T = ui::AffineTransform;
  switch (image->orientation()) {
    case ui::ImageOrientation::Up:
      return {};
    case ui::ImageOrientation::Down:
      // The half turn puts the picture at negative coordinates; moving it by the full width and
      // height brings it back into the canvas.
      return T::rotation(std::numbers::pi).concat(T::translation(w, h));
    case ui::ImageOrientation::Left:  // stored turned a quarter counter-clockwise
      return T::rotation(-quarter).concat(T::translation(0, h));
    case ui::ImageOrientation::Right:  // stored turned a quarter clockwise
      return T::rotation(quarter).concat(T::translation(w, 0));
    case ui::ImageOrientation::UpMirrored:
      // Flipping about the vertical axis gives negative x values, and moving by the width puts
      // them back in the range 0 to w.
      return T::scale(-1, 1).concat(T::translation(w, 0));
    case ui::ImageOrientation::DownMirrored:
      return T::scale(1, -1).concat(T::translation(0, h));
    case ui::ImageOrientation::LeftMirrored:  // rows become columns
      // Swapping the axes turns each stored row into a column.
      return T(0, 1, 1, 0, 0, 0);
    case ui::ImageOrientation::RightMirrored:
      return T(0, -1, -1, 0, w, h);
  }
  return {};
}

ui::ImagePtr fixOrientation(const ui::ImagePtr& image) { return image ? image->upright() : nullptr; }

ui::ImagePtr rotatedByDegrees(const ui::ImagePtr& image, double degrees) {
  return image ? image->rotatedByDegrees(degrees) : nullptr;
}

ui::ImagePtr createRoundedRectImage(const ui::ImagePtr& image, const ui::Size& /*size*/, double radius) {
  if (!image) return nullptr;
  // A radius of exactly 0 is replaced with 8, so the corners are always rounded. Negative radii
  // are passed on as they are.
  return image->roundedRect(radius == 0 ? 8 : radius);
}

ui::ImagePtr maskedImage(const ui::ImagePtr& image, const ui::ImagePtr& mask) {
  return image && mask ? image->masked(*mask) : nullptr;
}

ui::ImagePtr gaussBlur(const ui::ImagePtr& image, double level) {
  if (!image) return nullptr;
  // The picture is encoded and decoded first, so the blur works on a plain bitmap at the picture's
  // scale.
  auto decoded = ui::Image::withData(image->jpegData(1.0), image->scale());
  if (!decoded) return nullptr;
  const ui::Bitmap& source = decoded->bitmap();
  level = std::max(0.0, level);
  // For example level 0.5 on a 400×300 picture gives factor 0.05 and box 15, which is made even as
  // 14. That gives radius 7, 15 weights and sigma 7/3. Any level above 1 is capped at factor 0.1.
  double factor = level > 1 ? 0.1 : level * 0.1;
  int box = static_cast<int>(factor * std::min(source.width(), source.height()));
  box -= box % 2;
  const int radius = box / 2;
  std::vector<int> weights(static_cast<size_t>(box + 1));
  long divisor = 0;
  if (radius == 0) {
    // With radius 0 the single weight is also the divisor, so rounding gives (v·255+127)/255 = v
    // and the picture is unchanged apart from its alpha.
    weights[0] = 255;
  } else {
    // With sigma at a third of the radius, the kernel ends where the curve has fallen close to
    // zero. The outer weights are 255·e^(−4.5), which is about 2.
    double sigma = radius / 3.0;
    for (int x = -radius; x <= radius; ++x) {
      weights[static_cast<size_t>(x + radius)] =
          static_cast<std::int16_t>(255 * std::exp(-(x * x) / (2 * sigma * sigma)));
    }
  }
  for (int weight : weights) divisor += weight;
  ui::Bitmap vertical(source.width(), source.height());
  ui::Bitmap out(source.width(), source.height());
  // The Gaussian is separable: one vertical pass and then one horizontal pass give the same result
  // as the square kernel, for far fewer multiplications.
  convolveAxis(source, vertical, weights, divisor, false);
  convolveAxis(vertical, out, weights, divisor, true);
  dropAlpha(out);
  return ui::Image::withBitmap(std::move(out), decoded->scale());
}

}  // namespace UIImageAdditions

namespace UIImageTVQUtilities {

ui::ImagePtr convertViewToImage(ui::View& view) { return ui::Renderer::render(view, screenScale()); }

ui::ImagePtr imageWithColor(const ui::Color& color) { return ui::Image::withColor(color, {1, 1}, 1); }

ui::ImagePtr imageWithOriginalImage(const ui::ImagePtr& image, const ui::Rect& imageFrame, const ui::Color& backColor,
                                    const ui::Rect& backFrame) {
  // Both views are placed at the origin, so only the sizes of the two frames matter. The image is
  // centred in the background whatever the origin of imageFrame.
  auto back = ui::View::make(ui::Rect(ui::Point(), backFrame.size));
  back->setBackgroundColor(backColor);
  auto imageView = std::make_shared<ui::ImageView>(ui::Rect(ui::Point(), imageFrame.size));
  imageView->setImage(image);
  imageView->setCenter({backFrame.size.width / 2, backFrame.size.height / 2});
  back->addSubview(imageView);
  return convertViewToImage(*back);
}

ui::ImagePtr imageWithGradientColors(const std::vector<ui::Color>& colors, const ui::Rect& frame) {
  // No colours gives no picture, so no empty gradient is drawn.
  if (colors.empty()) return nullptr;
  return ui::Image::gradient(colors, frame.size, screenScale());
}

ui::ImagePtr blurredImage(const ui::ImagePtr& image, double blurAmount) {
  if (!image) return nullptr;
  if (blurAmount < 0 || blurAmount > 1) blurAmount = 0.5;
  // For example 0.3 gives 12|1 = 13, and 0 gives a box of 1, which leaves the picture unchanged.
  // An amount outside 0 to 1 is replaced by 0.5, which gives 21.
  int size = static_cast<int>(blurAmount * 40) | 1;
  ui::Bitmap a = image->uprightBitmap();
  if (a.empty()) return nullptr;
  ui::Bitmap b(a.width(), a.height());
  // The two bitmaps take turns: each pass blurs a into b horizontally and b back into a
  // vertically, so a holds the result after three passes. Three box passes come close to a
  // Gaussian.
  for (int pass = 0; pass < 3; ++pass) {
    boxAxis(a, b, size, true);
    boxAxis(b, a, size, false);
  }
  dropAlpha(a);
  return ui::Image::withBitmap(std::move(a), image->scale());
}

}  // namespace UIImageTVQUtilities
