#pragma once
// A drawing context over cairo: draws into a bitmap of a size in points at a scale, in
// points with y growing downwards. Paths, fills, strokes, clipping, images (in their
// orientation, with cap insets and template tint), gradients, text and transparency
// layers. The finished picture is taken with makeImage().
//
// A context that custom drawing code should draw into is made current for the duration of
// that code (`GraphicsContext::current()`), as the platform's drawing callbacks expect.
#include <memory>
#include <vector>

#include "platform/ui/geometry/affine_transform.h"
#include "platform/ui/geometry/color.h"
#include "platform/ui/geometry/geometry.h"
#include "platform/ui/image/bitmap.h"
#include "platform/ui/image/image.h"
#include "platform/ui/text/text_measure.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace ui {

class GraphicsContext {
 public:
  // A transparent canvas (or opaque white when `opaque`) of `size` points at `scale`.
  explicit GraphicsContext(Size size, double scale = 2, bool opaque = false);
  ~GraphicsContext();
  GraphicsContext(const GraphicsContext&) = delete;
  GraphicsContext& operator=(const GraphicsContext&) = delete;

  Size size() const { return size_; }
  double scale() const { return scale_; }
  // The pixels drawn so far.
  const Bitmap& bitmap();
  // The picture drawn so far, at the context's scale.
  ImagePtr makeImage();
  // The same without copying the pixels, for a context whose drawing is done: it hands them over
  // and draws on an empty canvas from then on.
  ImagePtr takeImage();
  Bitmap takeBitmap();

  // ---- State -----------------------------------------------------------------------------
  void saveState();
  void restoreState();
  void translate(double dx, double dy);
  void scaleBy(double sx, double sy);
  void rotate(double angle);
  void concat(const AffineTransform& transform);
  // Points of the current user space to canvas points.
  AffineTransform currentTransform() const;

  void setFillColor(const Color& color);
  void setStrokeColor(const Color& color);
  Color fillColor() const { return fill_; }
  void setLineWidth(double width);
  // Round or butt line ends and round or mitred joins.
  void setRoundLineCap(bool round);
  void setRoundLineJoin(bool round);
  void setLineDash(const std::vector<double>& lengths, double phase = 0);
  // Alpha applied to everything drawn from now on (multiplies with the colours').
  void setAlpha(double alpha);
  double alpha() const;

  // Everything drawn until the matching end is composited at once with `alpha`
  // (a translucent view over its own subviews).
  void beginTransparencyLayer(double alpha);
  void endTransparencyLayer();

  // ---- Shapes and paths ------------------------------------------------------------------
  void fillRect(const Rect& rect);
  void strokeRect(const Rect& rect);
  // Makes the rectangle fully transparent.
  void clearRect(const Rect& rect);
  void fillEllipse(const Rect& rect);

  void beginPath();
  void moveTo(const Point& p);
  void lineTo(const Point& p);
  void curveTo(const Point& c1, const Point& c2, const Point& end);
  // An arc around `center` from angle `start` to `end` (radians, clockwise on screen when
  // `clockwise`).
  void addArc(const Point& center, double radius, double start, double end, bool clockwise);
  void addRect(const Rect& rect);
  void addEllipse(const Rect& rect);
  // A rounded rectangle; the radius is limited to half the shorter side.
  void addRoundedRect(const Rect& rect, double radius);
  void closePath();
  bool isPathEmpty() const;
  // Fill and stroke consume the path.
  void fillPath(bool evenOdd = false);
  void strokePath();
  // Intersects the clip with the path (consumed) or a rectangle.
  void clip(bool evenOdd = false);
  void clipToRect(const Rect& rect);

  // ---- Pictures and gradients ------------------------------------------------------------
  // Draws the picture into `rect`: in its orientation, nine-part for resizable pictures,
  // as a tint mask when `tint` is given (template pictures), the first frame of an
  // animated picture.
  void drawImage(const Image& image, const Rect& rect, const Color* tint = nullptr);
  // Colours at `locations` (0 to 1; evenly spaced when empty) from `start` to `end`.
  void drawLinearGradient(const std::vector<Color>& colors, const std::vector<double>& locations,
                          const Point& start, const Point& end);

  // ---- Text ------------------------------------------------------------------------------
  // One line of text with its baseline starting at `baseline`.
  void drawText(const std::string& text, const Point& baseline, const Font& font, const Color& color);
  // Plain text as a label shows it: laid out by layoutText (text_measure.h) at the
  // rectangle's width, at most `numberOfLines` lines (0: any), each line aligned in the
  // rectangle, the first line at its top; nothing is drawn left or right of the rectangle.
  // Returns the height of the lines.
  double drawText(const std::string& text, const Rect& rect, const Font& font, const Color& color,
                  TextAlignment alignment, LineBreakMode mode = LineBreakMode::TruncateTail, int numberOfLines = 1);

  // ---- The current context ----------------------------------------------------------------
  // The context that custom drawing happens in, or null outside drawing.
  static GraphicsContext* current();
  // Makes a context current while alive (nests).
  class CurrentScope {
   public:
    explicit CurrentScope(GraphicsContext& context);
    ~CurrentScope();
    CurrentScope(const CurrentScope&) = delete;
    CurrentScope& operator=(const CurrentScope&) = delete;

   private:
    GraphicsContext* previous_;
  };

  cairo_t* cairo() { return cr_; }

 private:
  void flush();
  void applySource(const Color& color);

  Size size_;
  double scale_ = 2;
  Bitmap bitmap_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  Color fill_ = Color::black();
  Color stroke_ = Color::black();
  std::vector<double> alphaStack_;
  double alpha_ = 1;
  std::vector<std::pair<Color, Color>> colorStack_;
};

// A cairo surface over a bitmap's pixels (the bitmap must outlive it); null for an empty
// bitmap. `opaque`: every pixel has full alpha, and cairo may copy rather than blend them.
// For the drawing code of this library.
cairo_surface_t* surfaceForBitmap(const Bitmap& bitmap, bool opaque = false);

}  // namespace ui
