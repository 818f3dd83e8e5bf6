/*
 * Implements the cairo-backed GraphicsContext. It owns a Bitmap, a cairo image surface over that
 * bitmap's memory and a cairo context scaled by the point-to-pixel scale. Fill colour, stroke
 * colour and alpha are kept outside cairo, on stacks that saveState and restoreState move in step
 * with cairo's own save stack. Fills and strokes set cairo's source from the stored colour times
 * alpha just before drawing. Pictures are drawn through paintSlice, which also reports to an
 * installed DrawingRecorder, unless drawResampled can draw a cached copy already resampled to the
 * device size.
 */
#include "platform/ui/image/graphics_context.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include <cairo.h>

#include "platform/ui/image/drawing_recorder.h"
#include "platform/ui/text/glyph_renderer.h"

namespace ui {

namespace {

// Per thread, so contexts drawn on different threads do not see each other; CurrentScope sets it
// and puts the previous one back.
thread_local GraphicsContext* currentContext = nullptr;

// cairo's argument order (xx, yx, xy, yy, x0, y0) is filled from a, b, c, d, tx, ty.
cairo_matrix_t toCairo(const AffineTransform& t) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  return m;
}

// Paints the pixel rectangle `src` of `surface` (`pixels`) into `dst` (points), stretched or tiled.
void paintSlice(cairo_t* cr, cairo_surface_t* surface, const Bitmap& pixels, const Rect& src, const Rect& dst,
                double imageScale, bool tile, double alpha) {
  // An empty source or target draws nothing and records nothing.
  if (src.width() <= 0 || src.height() <= 0 || dst.width() <= 0 || dst.height() <= 0) return;
  // Recorded before this function adds its own clip, so the recording carries the caller's clip.
  if (auto* recorder = DrawingRecorder::active()) recorder->slice(cr, pixels, src, dst, imageScale, tile, alpha);
  cairo_save(cr);
  cairo_rectangle(cr, dst.x(), dst.y(), dst.width(), dst.height());
  cairo_clip(cr);
  cairo_pattern_t* pattern = nullptr;
  cairo_surface_t* sub = nullptr;
  if (tile) {
    // A sub-surface holding only the slice, so the repeat wraps within the slice rather than over
    // the whole picture.
    sub = cairo_surface_create_for_rectangle(surface, src.x(), src.y(), src.width(), src.height());
    pattern = cairo_pattern_create_for_surface(sub);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    // One source pixel is 1/scale points; tiles start at the slice's corner.
    cairo_matrix_t m;
    // The pattern matrix maps user space to pattern space as (p − dst origin) × scale; at scale 2
    // with dst.x 10, user x 13 samples slice pixel 6.
    cairo_matrix_init_scale(&m, imageScale, imageScale);
    cairo_matrix_translate(&m, -dst.x(), -dst.y());
    cairo_pattern_set_matrix(pattern, &m);
  } else {
    // PAD extends the picture's outer pixels, so the filter does not blend transparency in along
    // the picture's own edges.
    pattern = cairo_pattern_create_for_surface(surface);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_matrix_t m;
    // User point p maps to src origin + (p − dst origin) × src size / dst size; src 100×50 at 0,0
    // into dst 50×25 at 10,10 takes user (35, 22.5) to pixel (50, 25).
    cairo_matrix_init_translate(&m, src.x(), src.y());
    cairo_matrix_scale(&m, src.width() / dst.width(), src.height() / dst.height());
    cairo_matrix_translate(&m, -dst.x(), -dst.y());
    cairo_pattern_set_matrix(pattern, &m);
    // A single pixel stretched is one flat colour; nearest sampling keeps neighbouring pixels from
    // bleeding into it.
    if (!tile && src.width() == 1 && src.height() == 1) cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
  }
  cairo_set_source(cr, pattern);
  if (alpha >= 1) {
    cairo_paint(cr);
  } else {
    cairo_paint_with_alpha(cr, alpha);
  }
  cairo_pattern_destroy(pattern);
  // The sub-surface exists only for tiles and is released after the pattern that referenced it.
  if (sub) cairo_surface_destroy(sub);
  // Also drops the clip to `dst` added above.
  cairo_restore(cr);
}

// Pictures drawn at another size than their pixels', resampled once for the size they are
// drawn at: a picture that moves (a turning banner) is drawn again on every frame, and scaling
// it with cairo's filter each time costs more than all else in the frame. Every drawing at that
// size takes the copy, at whole pixels, so a picture drawn again in part matches what is
// around the part; the copies are bounded (the least recently drawn go first).
class ResampledPictures {
 public:
  // The picture's pixels at width × height, made on the first ask.
  struct Found {
    std::shared_ptr<const Bitmap> pixels;
    bool opaque = false;  // every pixel at full alpha
  };
  // Looks up by bitmap address and size under the lock; a hit is moved to the front, and a miss
  // resamples while still holding the lock, so other threads asking meanwhile wait.
  Found find(const std::shared_ptr<const Bitmap>& source, int width, int height) {
    std::lock_guard lock(mutex_);
    const Key key{source.get(), width, height};
    if (auto at = index_.find(key); at != index_.end()) {
      // The same address may hold other pixels once the first ones went.
      if (at->second->source.lock() == source) {
        // splice moves the node without invalidating the iterator that index_ holds for it.
        entries_.splice(entries_.begin(), entries_, at->second);
        return {entries_.front().pixels, entries_.front().opaque};
      }
      // The address now belongs to another bitmap: its stale copy is dropped and a new one made
      // below.
      drop(at->second);
    }
    // A new copy: the copies of pictures gone since go first.
    for (auto it = entries_.begin(); it != entries_.end();) it = it->source.expired() ? drop(it) : std::next(it);
    auto pixels = resample(*source, width, height);
    const bool opaque = pixels->isOpaque();
    entries_.push_front(Entry{key, source, std::move(pixels), opaque});
    // index_ keeps a list iterator, which stays valid until that entry is erased.
    index_[key] = entries_.begin();
    bytes_ += pixelBytes(entries_.front());
    // Taken before evicting, so the returned shared_ptr holds the pixels whatever the loop below
    // drops.
    Found found{entries_.front().pixels, opaque};
    while (!entries_.empty() && (bytes_ > kMaxBytes || entries_.size() > kMaxEntries)) drop(std::prev(entries_.end()));
    return found;
  }

 private:
  using Key = std::tuple<const Bitmap*, int, int>;
  struct Entry {
    Key key;
    std::weak_ptr<const Bitmap> source;
    std::shared_ptr<const Bitmap> pixels;
    bool opaque = false;
  };
  using Entries = std::list<Entry>;
  static constexpr std::size_t kMaxBytes = 16 * 1024 * 1024;
  static constexpr std::size_t kMaxEntries = 256;

  // Counted as stride × height, so row padding counts too.
  static std::size_t pixelBytes(const Entry& e) {
    return e.pixels ? static_cast<std::size_t>(e.pixels->strideBytes()) * static_cast<std::size_t>(e.pixels->height()) : 0;
  }

  // Resamples through paintSlice, the same path a direct stretched draw takes, into a new
  // transparent bitmap.
  static std::shared_ptr<const Bitmap> resample(const Bitmap& source, int width, int height) {
    auto out = std::make_shared<Bitmap>(width, height);
    cairo_surface_t* from = surfaceForBitmap(source);
    cairo_surface_t* to = surfaceForBitmap(*out);
    // If either surface is missing (an empty bitmap), the copy stays transparent.
    if (from && to) {
      // Over the new copy's transparent pixels: the picture as cairo scales it when drawn.
      cairo_t* cr = cairo_create(to);
      paintSlice(cr, from, source, Rect(0, 0, source.width(), source.height()), Rect(0, 0, width, height), 1, false, 1);
      cairo_destroy(cr);
    }
    if (to) cairo_surface_destroy(to);
    if (from) cairo_surface_destroy(from);
    return out;
  }

  // Keeps bytes_, index_ and entries_ consistent, and returns the next entry so the sweep in find
  // can continue.
  Entries::iterator drop(Entries::iterator entry) {
    bytes_ -= pixelBytes(*entry);
    index_.erase(entry->key);
    return entries_.erase(entry);
  }

  std::mutex mutex_;
  Entries entries_;  // the most recently asked first
  std::map<Key, Entries::iterator> index_;
  std::size_t bytes_ = 0;
};

ResampledPictures& resampledPictures() {
  // Never destroyed: pictures are drawn on worker threads that may still run at exit.
  static auto* pictures = new ResampledPictures;
  return *pictures;
}

// A resampled copy holds at most this many pixels (a screenful at twice the points).
constexpr double kMaxResampledPixels = 1024 * 1024;

// Draws a picture in `dst` from its copy resampled to the nearest whole number of pixels,
// placed at the nearest whole pixel, when the drawing is upright, unturned and at another size
// than the picture's; false when it is not.
bool drawResampled(cairo_t* cr, const std::shared_ptr<const Bitmap>& source, const Rect& dst, double alpha) {
  // No resampling while recording, so the recorder sees each picture as a slice of its own pixels.
  if (!source || source->empty() || DrawingRecorder::active()) return false;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  // Only a pure scale with positive factors is handled: any rotation, skew or flip falls back.
  if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0) return false;
  // The target's size in device pixels; a 100×50 point target at scale 2 gives 200×100.
  const double w = dst.width() * m.xx, h = dst.height() * m.yy;
  const double pw = std::round(w), ph = std::round(h);
  // Falls back when the rounded size is under a pixel, larger than 1,048,576 pixels, or exactly
  // the picture's own size, which needs no resampling.
  if (pw < 1 || ph < 1 || pw * ph > kMaxResampledPixels || (pw == source->width() && ph == source->height())) {
    return false;
  }
  // A missing copy (`found.pixels` null) also makes this fall back.
  auto found = resampledPictures().find(source, static_cast<int>(pw), static_cast<int>(ph));
  if (!found.pixels) return false;
  // An opaque copy is given as such, so that drawing it is a copy of its rows.
  cairo_surface_t* surface = surfaceForBitmap(*found.pixels, found.opaque);
  if (!surface) return false;
  // The target's top-left corner in device pixels, rounded; minX 10.3 at xx 2 and x0 0 gives 20.6,
  // placed at 21.
  const double x = std::round(dst.minX() * m.xx + m.x0), y = std::round(dst.minY() * m.yy + m.y0);
  cairo_save(cr);
  // Identity so the copy's pixels land one to one on device pixels.
  cairo_identity_matrix(cr);
  cairo_rectangle(cr, x, y, pw, ph);
  cairo_clip(cr);
  cairo_set_source_surface(cr, surface, x, y);
  if (alpha >= 1) {
    cairo_paint(cr);
  } else {
    cairo_paint_with_alpha(cr, alpha);
  }
  cairo_restore(cr);
  // cairo keeps its own reference while the surface is the source; the restore above released it.
  cairo_surface_destroy(surface);
  return true;
}

}  // namespace

// Through the const_cast the surface writes into the bitmap's own memory; RGB24 makes cairo ignore
// the alpha byte.
cairo_surface_t* surfaceForBitmap(const Bitmap& bitmap, bool opaque) {
  if (bitmap.empty()) return nullptr;
  auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(bitmap.data()));
  return cairo_image_surface_create_for_data(data, opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, bitmap.width(), bitmap.height(),
                                             bitmap.strideBytes());
}

GraphicsContext::GraphicsContext(Size size, double scale, bool opaque)
    : size_(size), scale_(scale > 0 ? scale : 1) {
  // Points × scale rounded up, with 1e-9 so floating error just above a whole number does not add
  // a pixel; 50.5 points at 2 gives 101, and zero or negative sizes give 1.
  int w = std::max(1, static_cast<int>(std::ceil(std::max(0.0, size.width) * scale_ - 1e-9)));
  int h = std::max(1, static_cast<int>(std::ceil(std::max(0.0, size.height) * scale_ - 1e-9)));
  // A size the bitmap refuses falls back to a 1×1 canvas.
  if (!Bitmap::sizeAllowed(w, h)) w = h = 1;
  bitmap_ = opaque ? Bitmap(w, h, {255, 255, 255, 255}) : Bitmap(w, h);
  surface_ = surfaceForBitmap(bitmap_);
  cr_ = cairo_create(surface_);
  // After this, user units are points.
  cairo_scale(cr_, scale_, scale_);
}

GraphicsContext::~GraphicsContext() {
  // Clears the thread's current pointer only if it still points here.
  if (currentContext == this) currentContext = nullptr;
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

// Makes cairo finish pending drawing into the bitmap's memory before the pixels are read.
void GraphicsContext::flush() { cairo_surface_flush(surface_); }

const Bitmap& GraphicsContext::bitmap() {
  flush();
  return bitmap_;
}

ImagePtr GraphicsContext::makeImage() {
  flush();
  return Image::withBitmap(bitmap_, scale_);
}

Bitmap GraphicsContext::takeBitmap() {
  flush();
  // Cairo lets go of the pixels before they move; whatever is drawn later lands on one
  // transparent pixel.
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
  Bitmap taken = std::move(bitmap_);
  // The new context is made without the point-to-pixel scale.
  bitmap_ = Bitmap(1, 1);
  surface_ = surfaceForBitmap(bitmap_);
  cr_ = cairo_create(surface_);
  return taken;
}

ImagePtr GraphicsContext::takeImage() { return Image::withBitmap(takeBitmap(), scale_); }

// The three stacks grow together, so alphaStack_'s size is the depth of saves made here.
void GraphicsContext::saveState() {
  cairo_save(cr_);
  alphaStack_.push_back(alpha_);
  colorStack_.push_back({fill_, stroke_});
}

void GraphicsContext::restoreState() {
  if (alphaStack_.empty()) return;  // unbalanced: ignored rather than corrupting cairo's stack
  cairo_restore(cr_);
  alpha_ = alphaStack_.back();
  alphaStack_.pop_back();
  fill_ = colorStack_.back().first;
  stroke_ = colorStack_.back().second;
  colorStack_.pop_back();
}

void GraphicsContext::translate(double dx, double dy) { cairo_translate(cr_, dx, dy); }
void GraphicsContext::scaleBy(double sx, double sy) {
  // A zero factor would make the matrix singular.
  if (sx != 0 && sy != 0) cairo_scale(cr_, sx, sy);
}
void GraphicsContext::rotate(double angle) { cairo_rotate(cr_, angle); }

void GraphicsContext::concat(const AffineTransform& t) {
  if (!t.isInvertible()) return;  // cairo refuses singular matrices for good
  cairo_matrix_t m = toCairo(t);
  cairo_transform(cr_, &m);
}

AffineTransform GraphicsContext::currentTransform() const {
  cairo_matrix_t m;
  cairo_get_matrix(cr_, &m);
  // cairo's matrix ends in device pixels; composing with 1/scale ends it in canvas points.
  return AffineTransform(m.xx, m.yx, m.xy, m.yy, m.x0, m.y0).concat(AffineTransform::scale(1 / scale_, 1 / scale_));
}

void GraphicsContext::setFillColor(const Color& color) { fill_ = color; }
void GraphicsContext::setStrokeColor(const Color& color) { stroke_ = color; }
// Negative widths become 0.
void GraphicsContext::setLineWidth(double width) { cairo_set_line_width(cr_, std::max(0.0, width)); }

void GraphicsContext::setRoundLineCap(bool round) {
  cairo_set_line_cap(cr_, round ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
}

void GraphicsContext::setRoundLineJoin(bool round) {
  cairo_set_line_join(cr_, round ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
}

void GraphicsContext::setLineDash(const std::vector<double>& lengths, double phase) {
  // Any negative or NaN length rejects the whole dash, leaving the dash in force unchanged.
  for (double l : lengths)
    if (!(l >= 0)) return;
  cairo_set_dash(cr_, lengths.data(), static_cast<int>(lengths.size()), phase);
}

// NaN counts as 1; everything else is clamped to 0..1.
void GraphicsContext::setAlpha(double alpha) { alpha_ = std::clamp(std::isnan(alpha) ? 1.0 : alpha, 0.0, 1.0); }
double GraphicsContext::alpha() const { return alpha_; }

void GraphicsContext::beginTransparencyLayer(double alpha) {
  saveState();
  // The group is pushed after the save, so endTransparencyLayer pops the group before restoring.
  cairo_push_group(cr_);
  // The slot saveState just pushed carries the layer's alpha to endTransparencyLayer.
  alphaStack_.back() = std::clamp(std::isnan(alpha) ? 1.0 : alpha, 0.0, 1.0);  // kept for the end
  alpha_ = 1;
}

void GraphicsContext::endTransparencyLayer() {
  if (alphaStack_.empty()) return;
  double layerAlpha = alphaStack_.back();
  // The group becomes the source and is composited once, with the layer's alpha, onto what lay
  // beneath.
  cairo_pop_group_to_source(cr_);
  cairo_paint_with_alpha(cr_, layerAlpha);
  // The layer's own state (saved in begin) goes; the alpha before the layer comes back.
  alphaStack_.back() = 1;
  restoreState();
}

void GraphicsContext::applySource(const Color& c) {
  // The context's alpha multiplies the colour's own.
  cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a * alpha_);
}

void GraphicsContext::fillRect(const Rect& rect) {
  cairo_new_path(cr_);
  addRect(rect);
  fillPath();
}

void GraphicsContext::strokeRect(const Rect& rect) {
  cairo_new_path(cr_);
  addRect(rect);
  strokePath();
}

void GraphicsContext::clearRect(const Rect& rect) {
  // The save and restore put the operator back to its default once the rectangle is cleared.
  cairo_save(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
  cairo_new_path(cr_);
  addRect(rect);
  cairo_fill(cr_);
  cairo_restore(cr_);
}

void GraphicsContext::fillEllipse(const Rect& rect) {
  cairo_new_path(cr_);
  addEllipse(rect);
  fillPath();
}

void GraphicsContext::beginPath() { cairo_new_path(cr_); }
void GraphicsContext::moveTo(const Point& p) { cairo_move_to(cr_, p.x, p.y); }
void GraphicsContext::lineTo(const Point& p) { cairo_line_to(cr_, p.x, p.y); }
void GraphicsContext::curveTo(const Point& a, const Point& b, const Point& e) {
  cairo_curve_to(cr_, a.x, a.y, b.x, b.y, e.x, e.y);
}

void GraphicsContext::addArc(const Point& c, double r, double start, double end, bool clockwise) {
  // A zero, negative or NaN radius adds nothing.
  if (!(r > 0)) return;
  // With y down, cairo's positive direction is clockwise on screen.
  if (clockwise) {
    cairo_arc(cr_, c.x, c.y, r, start, end);
  } else {
    cairo_arc_negative(cr_, c.x, c.y, r, start, end);
  }
}

void GraphicsContext::addRect(const Rect& rect) {
  // Standardized so a negative width or height still describes the same area.
  Rect r = rect.standardized();
  cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
}

void GraphicsContext::addEllipse(const Rect& rect) {
  Rect r = rect.standardized();
  if (r.width() <= 0 || r.height() <= 0) return;
  cairo_save(cr_);
  cairo_translate(cr_, r.midX(), r.midY());
  // A unit circle scaled into the ellipse; the path is stored transformed, so restoring the matrix
  // afterwards keeps its shape.
  cairo_scale(cr_, r.width() / 2, r.height() / 2);
  // A new sub-path, so no line is drawn from the current point to the ellipse.
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
  cairo_close_path(cr_);
  cairo_restore(cr_);
}

void GraphicsContext::addRoundedRect(const Rect& rect, double radius) {
  Rect r = rect.standardized();
  // A 40×20 rectangle with radius 15 gets radius 10; a radius of 0 or less (or NaN clamped to it)
  // gives a plain rectangle.
  double rad = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
  if (rad <= 0) {
    addRect(r);
    return;
  }
  cairo_new_sub_path(cr_);
  // Four quarter arcs clockwise from the top-right corner; cairo joins each to the next with a
  // straight edge.
  cairo_arc(cr_, r.maxX() - rad, r.minY() + rad, rad, -M_PI / 2, 0);
  cairo_arc(cr_, r.maxX() - rad, r.maxY() - rad, rad, 0, M_PI / 2);
  cairo_arc(cr_, r.minX() + rad, r.maxY() - rad, rad, M_PI / 2, M_PI);
  cairo_arc(cr_, r.minX() + rad, r.minY() + rad, rad, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr_);
}

void GraphicsContext::closePath() { cairo_close_path(cr_); }

bool GraphicsContext::isPathEmpty() const {
  // The path is copied just to count its elements.
  cairo_path_t* path = cairo_copy_path(cr_);
  bool empty = path->num_data == 0;
  cairo_path_destroy(path);
  return empty;
}

void GraphicsContext::fillPath(bool evenOdd) {
  applySource(fill_);
  cairo_set_fill_rule(cr_, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr_);
}

void GraphicsContext::strokePath() {
  applySource(stroke_);
  cairo_stroke(cr_);
}

void GraphicsContext::clip(bool evenOdd) {
  cairo_set_fill_rule(cr_, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  cairo_clip(cr_);
}

void GraphicsContext::clipToRect(const Rect& rect) {
  cairo_new_path(cr_);
  addRect(rect);
  cairo_clip(cr_);
}

void GraphicsContext::drawImage(const Image& image, const Rect& rect, const Color* tint) {
  Rect dst = rect.standardized();
  if (dst.width() <= 0 || dst.height() <= 0) return;
  const Image* shown = &image;
  ImagePtr first;
  // An animated picture shows its first frame.
  if (image.isAnimated() && !image.images().empty()) {
    first = image.images().front();
    shown = first.get();
  }
  Bitmap upright;
  const Bitmap* pixels = &shown->bitmap();
  // A turned picture is drawn from an upright copy made on each call.
  if (shown->orientation() != ImageOrientation::Up) {
    upright = shown->uprightBitmap();
    pixels = &upright;
  }
  cairo_surface_t* surface = surfaceForBitmap(*pixels);
  if (!surface) return;
  cairo_save(cr_);
  // With a tint the picture is drawn into a group at full alpha and used as a mask; the tint
  // colour carries the context's alpha.
  if (tint) cairo_push_group(cr_);
  double layerAlpha = tint ? 1 : alpha_;
  const double s = shown->scale();
  const double pw = pixels->width(), ph = pixels->height();
  if (!image.isResizable()) {
    // The cache is tried only for the picture's own bitmap, since it is keyed by the shared bitmap
    // and not the upright copy.
    if (pixels != &shown->bitmap() || !drawResampled(cr_, shown->sharedBitmap(), dst, layerAlpha)) {
      paintSlice(cr_, surface, *pixels, Rect(0, 0, pw, ph), dst, s, false, layerAlpha);
    }
  } else {
    // Nine parts: corners at their size, edges and centre stretched or tiled.
    EdgeInsets caps = image.capInsets();
    // Caps go from points to pixels and are clamped so left plus right fit the width; caps of 10
    // and 10 at scale 2 on a 30-pixel picture give 20 and 10.
    double l = std::clamp(caps.left * s, 0.0, pw), r = std::clamp(caps.right * s, 0.0, pw - l);
    double t = std::clamp(caps.top * s, 0.0, ph), b = std::clamp(caps.bottom * s, 0.0, ph - t);
    // Caps wider than the target shrink in proportion.
    double kx = (l + r) / s > dst.width() ? dst.width() / ((l + r) / s) : 1;
    double ky = (t + b) / s > dst.height() ? dst.height() / ((t + b) / s) : 1;
    double dl = l / s * kx, dr = r / s * kx, dt = t / s * ky, db = b / s * ky;
    // Four edges give three columns and three rows; paintSlice skips any part of zero size.
    double sx[4] = {0, l, pw - r, pw}, sy[4] = {0, t, ph - b, ph};
    double dx[4] = {dst.minX(), dst.minX() + dl, dst.maxX() - dr, dst.maxX()};
    double dy[4] = {dst.minY(), dst.minY() + dt, dst.maxY() - db, dst.maxY()};
    bool tile = image.resizingMode() == ImageResizingMode::Tile;
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 3; ++col) {
        Rect src(sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]);
        Rect to(dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]);
        // The middle row and column stretch (or tile); the four corners are drawn at the picture's
        // scale.
        bool stretches = col == 1 || row == 1;
        paintSlice(cr_, surface, *pixels, src, to, s, tile && stretches, layerAlpha);
      }
    }
  }
  if (tint) {
    cairo_pattern_t* mask = cairo_pop_group(cr_);
    cairo_set_source_rgba(cr_, tint->r, tint->g, tint->b, tint->a * alpha_);
    cairo_mask(cr_, mask);
    cairo_pattern_destroy(mask);
  }
  cairo_restore(cr_);
  cairo_surface_destroy(surface);
}

void GraphicsContext::drawLinearGradient(const std::vector<Color>& colors, const std::vector<double>& locations,
                                         const Point& start, const Point& end) {
  if (colors.empty()) return;
  cairo_pattern_t* pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
  for (size_t i = 0; i < colors.size(); ++i) {
    // Missing locations are spaced evenly: three colours and no locations give 0, 0.5 and 1; a
    // single colour sits at 0; all are clamped to 0..1.
    double at = i < locations.size() ? locations[i]
                : colors.size() == 1 ? 0
                                     : static_cast<double>(i) / static_cast<double>(colors.size() - 1);
    const Color& c = colors[i];
    cairo_pattern_add_color_stop_rgba(pattern, std::clamp(at, 0.0, 1.0), c.r, c.g, c.b, c.a * alpha_);
  }
  cairo_set_source(cr_, pattern);
  // Paints over everything the clip allows.
  cairo_paint(cr_);
  cairo_pattern_destroy(pattern);
}

void GraphicsContext::drawText(const std::string& text, const Point& baseline, const Font& font, const Color& color) {
  Color c = color.withAlpha(color.a * alpha_);
  drawGlyphRun(cr_, text, baseline, font, c);
}

double GraphicsContext::drawText(const std::string& text, const Rect& rect, const Font& font, const Color& color,
                                 TextAlignment alignment, LineBreakMode mode, int numberOfLines) {
  // A negative line count becomes 0, meaning any number of lines.
  TextLayout layout = layoutText(text, font, rect.width(), std::max(0, numberOfLines), mode);
  double ascender = font.ascender();
  saveState();
  // The clip's height is at least that of the laid-out lines, so lines below the rectangle still
  // show while left and right are cut.
  clipToRect(Rect(rect.x(), rect.y(), rect.width(), std::max(rect.height(), layout.size.height)));
  for (size_t i = 0; i < layout.lines.size(); ++i) {
    const TextLine& line = layout.lines[i];
    double x = rect.x();
    if (alignment == TextAlignment::Center) x += (rect.width() - line.width) / 2;
    if (alignment == TextAlignment::Right) x += rect.width() - line.width;
    // Line i's baseline lies at the top plus the ascender plus i line heights.
    drawText(line.text, Point(x, rect.y() + ascender + static_cast<double>(i) * layout.lineHeight), font, color);
  }
  restoreState();
  return layout.size.height;
}

GraphicsContext* GraphicsContext::current() { return currentContext; }

// The previous context is kept for the destructor, so scopes nest only when ended in reverse order
// on the same thread.
GraphicsContext::CurrentScope::CurrentScope(GraphicsContext& context) : previous_(currentContext) {
  currentContext = &context;
}

GraphicsContext::CurrentScope::~CurrentScope() { currentContext = previous_; }

}  // namespace ui
