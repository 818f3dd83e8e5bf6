/*
 * Makes immutable pictures from bitmaps, encoded data, files, bundle resources, a fill colour or a
 * gradient, and derives new ones from them. Derived pictures either share the stored bitmap
 * through copy() with new settings, redraw through GraphicsContext, or redraw through the cairo
 * helper `drawn`. Named lookups go through one mutex-guarded cache that a memory warning empties.
 * upright() and frameAt may return an existing object instead of a new one.
 */
#include "platform/ui/image/image.h"

#include <algorithm>
#include <functional>
#include <cmath>
#include <map>
#include <mutex>

#include <cairo.h>

#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/missing_resources.h"
#include "platform/base/notification_center.h"
#include "platform/base/process_state.h"
#include "platform/base/sandbox.h"
#include "platform/ui/image/graphics_context.h"
#include "platform/ui/window/screen.h"

namespace ui {

namespace {

// The observer empties the whole map; pictures still held elsewhere stay alive through their
// shared pointers.
struct NamedCache {
  NamedCache() {
    // Memory short: the pictures go (they are read again when asked for).
    base::NotificationCenter::defaultCenter().addObserver(base::kApplicationDidReceiveMemoryWarningNotification,
                                                          nullptr, [](const base::Notification&) { Image::clearNamedCache(); });
  }
  std::mutex mutex;
  std::map<std::string, ImagePtr> images;
};
base::SingletonSlot<NamedCache> namedCacheSlot;

// "icon@2x.png" → 2; 1 without a suffix.
double scaleFromFileName(const std::string& path) {
  std::string name = base::files::lastComponent(path);
  size_t dot = name.rfind('.');
  std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  if (stem.size() > 3 && stem[stem.size() - 3] == '@' && stem.back() == 'x') {
    char digit = stem[stem.size() - 2];
    if (digit >= '1' && digit <= '9') return digit - '0';
  }
  return 1;
}

// Returns a blank `width` × `height` bitmap when either side is empty. `setup` runs before the
// source is set because cairo fixes the source's placement by the transform in force at
// cairo_set_source_surface. The flush before destroying the target writes the pixels back into
// `out`.
Bitmap drawn(const Bitmap& source, int width, int height, const std::function<void(cairo_t*)>& setup) {
  Bitmap out(width, height);
  if (out.empty() || source.empty()) return out;
  cairo_surface_t* target = surfaceForBitmap(out);
  cairo_surface_t* src = surfaceForBitmap(source);
  cairo_t* cr = cairo_create(target);
  setup(cr);
  cairo_set_source_surface(cr, src, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(src);
  cairo_surface_flush(target);
  cairo_surface_destroy(target);
  return out;
}

}  // namespace

// For 200×100 content in a 100×100 box, aspect fit takes k = min(0.5, 1) and gives 100×50 at y 25.
// Aspect fill takes k = 1 and gives 200×100 at x −50. A non-positive content side gives the box
// itself.
Rect contentRect(ContentMode mode, const Size& c, const Rect& b) {
  double w = c.width, h = c.height;
  switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw: return b;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
      if (w <= 0 || h <= 0) return b;
      double kx = b.width() / w, ky = b.height() / h;
      double k = mode == ContentMode::ScaleAspectFit ? std::min(kx, ky) : std::max(kx, ky);
      return Rect(b.midX() - w * k / 2, b.midY() - h * k / 2, w * k, h * k);
    }
    case ContentMode::Center: return Rect(b.midX() - w / 2, b.midY() - h / 2, w, h);
    case ContentMode::Top: return Rect(b.midX() - w / 2, b.minY(), w, h);
    case ContentMode::Bottom: return Rect(b.midX() - w / 2, b.maxY() - h, w, h);
    case ContentMode::Left: return Rect(b.minX(), b.midY() - h / 2, w, h);
    case ContentMode::Right: return Rect(b.maxX() - w, b.midY() - h / 2, w, h);
    case ContentMode::TopLeft: return Rect(b.minX(), b.minY(), w, h);
    case ContentMode::TopRight: return Rect(b.maxX() - w, b.minY(), w, h);
    case ContentMode::BottomLeft: return Rect(b.minX(), b.maxY() - h, w, h);
    case ContentMode::BottomRight: return Rect(b.maxX() - w, b.maxY() - h, w, h);
  }
  return b;
}

// bitmap_ is never null: a null pointer becomes an empty bitmap. A scale that is not positive, NaN
// included, becomes 1.
Image::Image(std::shared_ptr<const Bitmap> bitmap, double scale, ImageOrientation orientation)
    : bitmap_(bitmap ? std::move(bitmap) : std::make_shared<const Bitmap>()),
      scale_(scale > 0 ? scale : 1),
      orientation_(orientation) {}

// Every image made here has pixels; an empty bitmap gives null.
ImagePtr Image::withBitmap(Bitmap bitmap, double scale, ImageOrientation orientation) {
  if (bitmap.empty()) return nullptr;
  return std::make_shared<Image>(std::make_shared<const Bitmap>(std::move(bitmap)), scale, orientation);
}

ImagePtr Image::withData(std::string_view data, double scale, DecodeBox shownIn) {
  auto image = decoded(data, scale, shownIn);
  // The decoder's error is dropped; only null tells of a failure.
  return image ? *image.value : nullptr;
}

base::Result<ImagePtr> Image::decoded(std::string_view data, double scale, DecodeBox shownIn) {
  auto decoded = decodeImage(data, shownIn);
  if (!decoded) return base::Result<ImagePtr>::failure(*decoded.error);
  auto& frames = decoded.value->frames;
  if (scale <= 0) scale = 1;
  // Keeps the size in points when the decoder shrank the picture. A 1000-pixel-wide picture at
  // scale 2 decoded 250 wide gets scale 2 × 250 / 1000 = 0.5, still 500 points.
  if (decoded.value->width > 0) scale *= static_cast<double>(frames[0].bitmap.width()) / decoded.value->width;
  ImagePtr image;
  if (frames.size() == 1) {
    image = withBitmap(std::move(frames[0].bitmap), scale, decoded.value->orientation);
  } else {
    std::vector<ImagePtr> images;
    double duration = 0;
    for (auto& frame : frames) {
      duration += frame.duration;
      // Animation frames take the default orientation.
      images.push_back(withBitmap(std::move(frame.bitmap), scale));
    }
    // animated drops frames withBitmap refused, so `image` is null only when none had pixels.
    image = animated(std::move(images), duration);
  }
  if (!image) return base::Result<ImagePtr>::failure(base::Error(kImageErrorDomain, kImageErrorCorrupt, "The picture is empty"));
  return base::Result<ImagePtr>::success(std::move(image));
}

ImagePtr Image::withContentsOfFile(const std::string& path) {
  auto data = base::files::read(path);
  if (!data) return nullptr;
  return withData(*data, scaleFromFileName(path));
}

// The animated image borrows the first frame's bitmap, scale and orientation, so size() and
// bitmap() report that frame. A negative duration becomes 0, which makes frameAt always give the
// first frame.
ImagePtr Image::animated(std::vector<ImagePtr> frames, double duration) {
  frames.erase(std::remove(frames.begin(), frames.end(), nullptr), frames.end());
  if (frames.empty()) return nullptr;
  auto image = std::make_shared<Image>(frames.front()->bitmap_, frames.front()->scale_, frames.front()->orientation_);
  image->frames_ = std::move(frames);
  image->duration_ = std::max(0.0, duration);
  return image;
}

namespace {

// Misses and unreadable files are not cached, so each call looks them up again.
ImagePtr lookUpNamed(const std::string& name, bool noteMissing) {
  if (name.empty()) return nullptr;
  auto cache = namedCacheSlot.get();
  {
    std::lock_guard lock(cache->mutex);
    if (auto it = cache->images.find(name); it != cache->images.end()) return it->second;
  }
  std::string type = base::files::extension(name).empty() ? "png" : "";
  // A screen scale of 2.6 asks for the @3x variant; anything below 1.5 asks for 1×.
  int screenScale = std::clamp(static_cast<int>(std::lround(Screen::main().scale())), 1, 3);
  auto path = base::Sandbox::pathForResource(name, type, screenScale);
  if (!path) {
    if (noteMissing) base::missing_resources::note(name);
    return nullptr;
  }
  ImagePtr image = Image::withContentsOfFile(*path);
  if (!image) {
    base::log::error("ui", "Unreadable picture resource " + name);
    // Noted even for namedIfPresent: the resource exists but gives no picture.
    base::missing_resources::note(name);
    return nullptr;
  }
  std::lock_guard lock(cache->mutex);
  cache->images[name] = image;
  return image;
}

}  // namespace

ImagePtr Image::named(const std::string& name) { return lookUpNamed(name, true); }

ImagePtr Image::namedIfPresent(const std::string& name) { return lookUpNamed(name, false); }

void Image::clearNamedCache() {
  auto cache = namedCacheSlot.get();
  std::lock_guard lock(cache->mutex);
  cache->images.clear();
}

ImagePtr Image::withColor(const Color& color, const Size& size, double scale) {
  // The negated test also refuses NaN sides.
  if (!(size.width > 0 && size.height > 0)) return nullptr;
  GraphicsContext context(size, scale);
  context.setFillColor(color);
  context.fillRect(Rect(Point(), size));
  return context.takeImage();
}

ImagePtr Image::gradient(const std::vector<Color>& colors, const Size& size, double scale, Point start, Point end) {
  if (!(size.width > 0 && size.height > 0) || colors.empty()) return nullptr;
  GraphicsContext context(size, scale);
  // Unit coordinates become points: the default top-to-bottom line on a 40×20 picture runs from
  // (20, 0) to (20, 20).
  context.drawLinearGradient(colors, {}, Point(start.x * size.width, start.y * size.height),
                             Point(end.x * size.width, end.y * size.height));
  return context.takeImage();
}

Size Image::size() const {
  // 300×200 stored pixels at scale 2 give 150×100 points; a sideways orientation gives 100×150.
  double w = bitmap_->width() / scale_, h = bitmap_->height() / scale_;
  return isSideways(orientation_) ? Size(h, w) : Size(w, h);
}

Bitmap Image::uprightBitmap() const { return applyOrientation(*bitmap_, orientation_); }

RGBA Image::pixel(int x, int y) const {
  // Any other orientation turns the whole bitmap on each call.
  if (orientation_ == ImageOrientation::Up) return bitmap_->rgba(x, y);
  return uprightBitmap().rgba(x, y);
}

ImagePtr Image::frameAt(double time) const {
  if (frames_.empty()) return shared_from_this();
  // NaN and negative times give the first frame.
  if (duration_ <= 0 || !(time >= 0)) return frames_.front();
  double t = std::fmod(time, duration_);
  // With 4 frames over 2 s, time 5.3 loops to 1.3, and 1.3 / 2 × 4 = 2.6 selects frame 2. The min
  // guards a t that rounds to the full duration.
  auto index = static_cast<size_t>(t / duration_ * static_cast<double>(frames_.size()));
  return frames_[std::min(index, frames_.size() - 1)];
}

ImagePtr Image::resizable(const EdgeInsets& capInsets, ImageResizingMode mode) const {
  // The copy shares the bitmap and frames and changes only the insets and mode. Negative insets
  // are clamped to 0.
  auto image = copy();
  image->capInsets_ = EdgeInsets(std::max(0.0, capInsets.top), std::max(0.0, capInsets.left),
                                 std::max(0.0, capInsets.bottom), std::max(0.0, capInsets.right));
  image->resizingMode_ = mode;
  return image;
}

ImagePtr Image::stretchable(int leftCapWidth, int topCapHeight) const {
  Size s = size();
  double left = std::max(0, leftCapWidth), top = std::max(0, topCapHeight);
  // In points: a 30-wide picture with left cap 10 gets right cap 30 − 10 − 1 = 19. A zero left cap
  // leaves the right at 0.
  double right = left > 0 ? std::max(0.0, s.width - left - 1) : 0;
  double bottom = top > 0 ? std::max(0.0, s.height - top - 1) : 0;
  return resizable(EdgeInsets(top, left, bottom, right), ImageResizingMode::Stretch);
}

ImagePtr Image::withRenderingMode(ImageRenderingMode mode) const {
  auto image = copy();
  image->renderingMode_ = mode;
  return image;
}

ImagePtr Image::scaledTo(const Size& size, double scale) const {
  if (!(size.width > 0 && size.height > 0)) return nullptr;
  // A scale that is not positive keeps this picture's own.
  GraphicsContext context(size, scale > 0 ? scale : scale_);
  context.drawImage(*this, Rect(Point(), size));
  return context.takeImage();
}

ImagePtr Image::cropped(const Rect& pixelRect) const {
  // Coordinates are in the stored, unturned pixels; the rectangle is clipped to the bitmap, so a
  // partly outside one is cut down.
  Rect r = pixelRect.standardized().integral().intersection(Rect(0, 0, bitmap_->width(), bitmap_->height()));
  if (r.isNull() || r.isEmpty()) return nullptr;
  int x0 = static_cast<int>(r.x()), y0 = static_cast<int>(r.y());
  Bitmap out(static_cast<int>(r.width()), static_cast<int>(r.height()));
  for (int y = 0; y < out.height(); ++y)
    std::copy_n(bitmap_->row(y0 + y) + x0, out.width(), out.row(y));
  return withBitmap(std::move(out), 1, orientation_);
}

ImagePtr Image::rotatedByDegrees(double degrees) const {
  Bitmap upright = uprightBitmap();
  if (upright.empty() || !std::isfinite(degrees)) return nullptr;
  double angle = degrees * M_PI / 180;
  Size s = size();
  // The canvas is the rotated box in points, one pixel each. A 100×50-point picture turned 90°
  // gets about 50×100.
  Rect box = AffineTransform::rotation(angle).apply(Rect(0, 0, s.width, s.height));
  int w = std::max(1, static_cast<int>(std::lround(box.width())));
  int h = std::max(1, static_cast<int>(std::lround(box.height())));
  // Read from the last step up: centre the upright bitmap on the origin, shrink its pixels to
  // points, rotate, then move to the canvas centre.
  Bitmap out = drawn(upright, w, h, [&](cairo_t* cr) {
    cairo_translate(cr, w / 2.0, h / 2.0);
    cairo_rotate(cr, angle);
    cairo_scale(cr, 1 / scale_, 1 / scale_);
    cairo_translate(cr, -upright.width() / 2.0, -upright.height() / 2.0);
  });
  return withBitmap(std::move(out), 1);
}

ImagePtr Image::upright() const {
  if (orientation_ == ImageOrientation::Up) return shared_from_this();
  return withBitmap(uprightBitmap(), scale_);
}

ImagePtr Image::masked(const Image& mask) const {
  Bitmap out = uprightBitmap();
  if (out.empty()) return nullptr;
  Bitmap maskPixels = mask.uprightBitmap();
  if (maskPixels.empty()) return nullptr;
  // The mask is stretched to this picture's pixel size, whatever the two scales.
  Bitmap stretched = drawn(maskPixels, out.width(), out.height(), [&](cairo_t* cr) {
    cairo_scale(cr, double(out.width()) / maskPixels.width(), double(out.height()) / maskPixels.height());
  });
  for (int y = 0; y < out.height(); ++y) {
    for (int x = 0; x < out.width(); ++x) {
      RGBA m = Bitmap::unpremultiply(stretched.pixel(x, y));
      // A transparent mask pixel counts as white (hidden).
      double grey = m.a == 0 ? 1 : (0.299 * m.r + 0.587 * m.g + 0.114 * m.b) / 255;
      RGBA p = out.rgba(x, y);
      // A mid-grey mask pixel (128, 128, 128) gives grey ≈ 0.502, so alpha 255 becomes 127.
      p.a = static_cast<std::uint8_t>(std::lround(p.a * (1 - grey)));
      out.setRGBA(x, y, p);
    }
  }
  return withBitmap(std::move(out), scale_);
}

ImagePtr Image::roundedRect(double radius) const {
  Size s = size();
  GraphicsContext context(s, scale_);
  context.addRoundedRect(Rect(Point(), s), radius);
  // The clip is set before drawing so the corners stay transparent.
  context.clip();
  context.drawImage(*this, Rect(Point(), s));
  return context.takeImage();
}

ImagePtr Image::tinted(const Color& color) const {
  Size s = size();
  GraphicsContext context(s, scale_);
  context.drawImage(*this, Rect(Point(), s), &color);
  return context.takeImage();
}

std::string Image::jpegData(double quality) const {
  auto data = encodeJPEG(uprightBitmap(), quality);
  // An encoding failure gives empty data, and the encoder's error is dropped.
  return data ? std::move(*data.value) : std::string();
}

std::string Image::pngData() const {
  auto data = encodePNG(uprightBitmap());
  return data ? std::move(*data.value) : std::string();
}

}  // namespace ui
