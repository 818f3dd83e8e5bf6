/*
 * Draws layer trees into a GraphicsContext with cairo, and builds the pictures of one view and of
 * the whole screen from that. drawLayerTree first places a layer in its superlayer's space. It
 * skips the layer when it is hidden, transparent, squashed flat or outside the part being redrawn,
 * and wraps it in a group when it is translucent or masked. It then hands the layer's own space to
 * drawLayerBody, which paints the shadow, background, shape-layer path and view drawing, recurses
 * into the sublayers in z order, and strokes the border last. The Renderer methods choose the
 * context and whether the top layer's own geometry applies; drawScreen walks the application's
 * windows back to front and places the status bar among them.
 */
#include "platform/ui/render/renderer.h"

#include <algorithm>
#include <cmath>

#include <cairo.h>

#include "platform/base/clock.h"
#include "platform/base/files.h"
#include "platform/ui/render/layer_damage.h"
#include "platform/ui/render/status_bar_drawing.h"
#include "platform/ui/render/view_drawing.h"
#include "platform/ui/views/layer.h"
#include "platform/ui/views/view.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/screen.h"
#include "platform/ui/window/window.h"

namespace ui {

namespace {

// Returns the presentation value for `key` only when it holds a T; a value of any other
// alternative gives the fallback.
template <class T>
T presented(const Layer& layer, const char* key, const T& fallback) {
  AnimationValue v = layer.presentationValue(key);
  if (const T* p = std::get_if<T>(&v)) return *p;
  return fallback;
}

// Replays a Path into cairo's current path, element by element. Cairo has no quadratic curves, so
// each Quad is raised to the equivalent cubic.
void appendPath(cairo_t* cr, const Path& path) {
  for (const auto& e : path.elements()) {
    switch (e.op) {
      case Path::Op::Move: cairo_move_to(cr, e.points[0].x, e.points[0].y); break;
      case Path::Op::Line: cairo_line_to(cr, e.points[0].x, e.points[0].y); break;
      case Path::Op::Quad: {
        double x0 = 0, y0 = 0;
        // The quad starts at cairo's current point; when there is none, it starts at (0, 0).
        if (cairo_has_current_point(cr)) cairo_get_current_point(cr, &x0, &y0);
        const Point c = e.points[0], p = e.points[1];
        // Degree elevation: each cubic control point lies two thirds of the way from one end
        // toward the quad's control point. For start (0,0), control (3,3) and end (6,0), the
        // cubic's controls are (2,2) and (4,2).
        cairo_curve_to(cr, x0 + 2.0 / 3 * (c.x - x0), y0 + 2.0 / 3 * (c.y - y0), p.x + 2.0 / 3 * (c.x - p.x),
                       p.y + 2.0 / 3 * (c.y - p.y), p.x, p.y);
        break;
      }
      case Path::Op::Cubic:
        cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x, e.points[2].y);
        break;
      case Path::Op::Close: cairo_close_path(cr); break;
    }
  }
}

// The part of the current path between two fractions of its length, as line segments.
void trimPath(cairo_t* cr, double start, double end) {
  // Flattening turns curves into straight segments, so every length below is a plain distance, and
  // only move, line and close records are left to handle.
  cairo_path_t* flat = cairo_copy_path_flat(cr);
  // The full path is dropped here; the trimmed pieces are added back as new moves and lines.
  cairo_new_path(cr);
  struct Segment {
    Point a, b;
    bool starts;
  };
  std::vector<Segment> segments;
  Point current, first;
  // A record's header gives its length in data slots, its point slots included, so stepping by
  // that length reaches the next record.
  for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
    const cairo_path_data_t* d = &flat->data[i];
    switch (d->header.type) {
      case CAIRO_PATH_MOVE_TO:
        // A move starts a subpath and remembers its start, which a later close returns to.
        current = first = Point(d[1].point.x, d[1].point.y);
        break;
      case CAIRO_PATH_LINE_TO: {
        Point p(d[1].point.x, d[1].point.y);
        segments.push_back({current, p, false});
        current = p;
        break;
      }
      case CAIRO_PATH_CLOSE_PATH:
        // A close adds the edge back to the subpath's start as a real segment, so a trimmed closed
        // shape can include that last edge.
        segments.push_back({current, first, false});
        current = first;
        break;
      default: break;
    }
  }
  cairo_path_destroy(flat);
  double total = 0;
  for (auto& s : segments) total += s.a.distanceTo(s.b);
  // A path of zero length (no segments, or only single points) leaves the current path empty, so
  // nothing is stroked.
  if (total <= 0) return;
  // The fractions are clamped to 0..1 and then scaled. With a total of 100, a start of 0.25 and an
  // end of 0.6, the length from 25 to 60 is kept. When end is not past start, a < b never holds
  // and nothing is drawn.
  double from = std::clamp(start, 0.0, 1.0) * total, to = std::clamp(end, 0.0, 1.0) * total;
  double at = 0;
  bool drawing = false;
  // No segment ends at this point, so the first kept piece begins with a move.
  Point last(-1e300, -1e300);
  for (auto& s : segments) {
    double len = s.a.distanceTo(s.b);
    // The kept range, clipped to this segment's span from `at` to `at + len`.
    double a = std::max(from, at), b = std::min(to, at + len);
    if (len > 0 && a < b) {
      // Interpolates both ends along the segment. A segment 10 long that starts at length 20, with
      // 25..60 kept, begins halfway along its length.
      Point pa = s.a + (s.b - s.a) * ((a - at) / len), pb = s.a + (s.b - s.a) * ((b - at) / len);
      // A piece that starts where the last one ended continues the same polyline, so joins rather
      // than caps show at its corners; any gap starts a new move.
      if (!drawing || !(pa == last)) cairo_move_to(cr, pa.x, pa.y);
      cairo_line_to(cr, pb.x, pb.y);
      drawing = true;
      last = pb;
    }
    at += len;
  }
}

// A negative corner radius counts as none; a positive radius rounds only the corners that
// maskedCorners chooses.
Path boundsPath(const Layer& layer, const Rect& bounds) {
  double radius = std::max(0.0, layer.cornerRadius());
  if (radius <= 0) return Path::rect(bounds);
  return Path::roundedRect(bounds, layer.maskedCorners(), Size(radius, radius));
}

// Replaces cairo's current path and fills it with the colour's alpha multiplied by the context's
// alpha.
void fillPath(cairo_t* cr, const Path& path, const Color& c, double alpha) {
  cairo_new_path(cr);
  appendPath(cr, path);
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * alpha);
  cairo_fill(cr);
}

void drawLayerTree(Layer& layer, GraphicsContext& context, bool applyGeometry, const Rect* only);

// Everything inside a layer's own space: background, content, sublayers, border.
void drawLayerBody(Layer& layer, GraphicsContext& context, const Rect& bounds, const Rect* only) {
  cairo_t* cr = context.cairo();
  const double alpha = context.alpha();
  Path shape = boundsPath(layer, bounds);

  // A shadow needs a shape: either the explicit shadow path, or the bounds shape when a background
  // colour is there to cast it.
  if (layer.shadowOpacity() > 0 && layer.shadowColor() && (layer.backgroundColor() || layer.shadowPath())) {
    Color sc = *layer.shadowColor();
    // The clamped shadow opacity multiplies the shadow colour's own alpha. The offset is a
    // translation in the layer's space, which the restore undoes.
    sc.a *= std::clamp(layer.shadowOpacity(), 0.0, 1.0);
    cairo_save(cr);
    cairo_translate(cr, layer.shadowOffset().width, layer.shadowOffset().height);
    fillPath(cr, layer.shadowPath() ? *layer.shadowPath() : shape, sc, alpha);
    cairo_restore(cr);
  }
  if (auto bg = layer.backgroundColor(); bg && !bg->isClear()) fillPath(cr, shape, *bg, alpha);

  // The masksToBounds clip and everything drawn inside it stay within this saved state, so the
  // border drawn after restoreState is not clipped.
  context.saveState();
  if (layer.masksToBounds()) {
    cairo_new_path(cr);
    appendPath(cr, shape);
    cairo_clip(cr);
  }

  if (auto* shapeLayer = dynamic_cast<ShapeLayer*>(&layer)) {
    const Path& path = shapeLayer->path();
    if (!path.isEmpty()) {
      if (auto fill = shapeLayer->fillColor(); fill && !fill->isClear()) fillPath(cr, path, *fill, alpha);
      double width = shapeLayer->lineWidth();
      if (auto stroke = shapeLayer->strokeColor(); stroke && !stroke->isClear() && width > 0) {
        cairo_new_path(cr);
        appendPath(cr, path);
        double s = shapeLayer->strokeStart(), e = shapeLayer->strokeEnd();
        // The path is trimmed only when the stroke range is less than the whole 0..1, so a full
        // stroke keeps its curves instead of flattened segments.
        if (s > 0 || e < 1) trimPath(cr, s, e);
        cairo_set_line_width(cr, width);
        // Any cap other than Round or Square is drawn as a butt cap.
        cairo_set_line_cap(cr, shapeLayer->lineCap() == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                               : shapeLayer->lineCap() == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                                          : CAIRO_LINE_CAP_BUTT);
        cairo_set_source_rgba(cr, stroke->r, stroke->g, stroke->b, stroke->a * alpha);
        cairo_stroke(cr);
      }
    }
  }

  if (auto view = layer.view()) {
    // The view's own content, in its bounds.
    GraphicsContext::CurrentScope scope(context);
    // The view draws first, then the ViewDrawer that viewDrawerFor returns, if there is one. Each
    // draws in its own saved state, so neither leaks a clip or transform into the other or into
    // the sublayers.
    context.saveState();
    view->draw(context, bounds);
    context.restoreState();
    if (const ViewDrawer* drawer = viewDrawerFor(*view)) {
      context.saveState();
      (*drawer)(*view, context, bounds);
      context.restoreState();
    }
    // Drawing counts as displaying the view, so its needs-display flag is cleared here.
    view->clearNeedsDisplay();
  }

  // Sublayers back to front, by z position (stable for equal positions).
  const auto& own = layer.sublayers();
  // In the usual case the sublayers are already in z order and are drawn straight from the list,
  // without a copy.
  bool ordered = std::is_sorted(own.begin(), own.end(),
                                [](const auto& a, const auto& b) { return a->zPosition() < b->zPosition(); });
  if (ordered) {
    // In place, each kept alive while it draws (a view's drawing should not change the tree).
    for (std::size_t i = 0; i < own.size(); ++i) {
      std::shared_ptr<Layer> sub = own[i];
      drawLayerTree(*sub, context, true, only);
    }
  } else {
    // Otherwise a copy is sorted stably, so sublayers with equal z keep their order from the list.
    std::vector<std::shared_ptr<Layer>> sublayers = own;
    std::stable_sort(sublayers.begin(), sublayers.end(),
                     [](const auto& a, const auto& b) { return a->zPosition() < b->zPosition(); });
    for (auto& sub : sublayers) drawLayerTree(*sub, context, true, only);
  }
  context.restoreState();

  if (layer.borderWidth() > 0 && !layer.borderColor().isClear()) {
    double w = layer.borderWidth();
    // The stroke is centred on a rectangle inset by half its width, so the whole line falls inside
    // the bounds. A width of 4 on bounds (0, 0, 100, 50) strokes (2, 2, 96, 46), and the corner
    // radius shrinks by the same half so the border follows a rounded background.
    Rect inner = bounds.insetBy(w / 2, w / 2);
    // A border too wide for the bounds leaves a null inset, and nothing is drawn.
    if (!inner.isNull()) {
      double radius = std::max(0.0, layer.cornerRadius() - w / 2);
      Path border = radius > 0 ? Path::roundedRect(inner, layer.maskedCorners(), Size(radius, radius)) : Path::rect(inner);
      cairo_new_path(cr);
      appendPath(cr, border);
      Color c = layer.borderColor();
      cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * alpha);
      cairo_set_line_width(cr, w);
      cairo_stroke(cr);
    }
  }
}

// `only`: the part of the screen being drawn again; a layer that showed outside it on the
// last frame (and so shows there now: it did not change) is left out.
void drawLayerTree(Layer& layer, GraphicsContext& context, bool applyGeometry, const Rect* only) {
  // A hidden layer draws nothing, whether or not its geometry applies.
  if (layer.isHidden()) return;
  if (only && !LayerDamage::shownArea(layer).intersects(*only)) return;
  // Without applyGeometry, the layer's own opacity is left to the caller, like its place; its
  // sublayers and mask still get theirs.
  double opacity = applyGeometry ? std::clamp(layer.presentationOpacity(), 0.0, 1.0) : 1.0;
  if (opacity <= 0) return;
  Rect bounds;
  Point position;
  AffineTransform transform;
  // The presentation values include running animations, so what is drawn is where things are now.
  layer.presentationGeometry(bounds, position, transform);
  context.saveState();
  if (applyGeometry) {
    if (!transform.isInvertible()) {  // squashed flat: nothing shows
      context.restoreState();
      return;
    }
    // Maps the layer's own space into its superlayer's: the anchor point of the bounds moves to
    // the origin, the transform applies, then the result moves to the position.
    context.concat(LayerDamage::placement(layer, bounds, position, transform));
  }
  // Translucent and masked layers draw into a transparency group. Overlaps inside the layer are
  // then composited once, and the mask cuts the group before it meets what lies beneath.
  bool group = opacity < 1 || layer.mask();
  if (group) context.beginTransparencyLayer(opacity);
  drawLayerBody(layer, context, bounds, only);
  if (auto mask = layer.mask()) {
    // Keep what the mask layer covers: draw the mask into its own group and use its alpha.
    cairo_t* cr = context.cairo();
    cairo_push_group(cr);
    // The mask draws with its own geometry in the layer's space and is never limited by `only`.
    drawLayerTree(*mask, context, true, nullptr);
    cairo_pattern_t* maskPattern = cairo_pop_group(cr);
    // The layer's group keeps its pixels only where the mask has alpha.
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
    cairo_set_source(cr, maskPattern);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_pattern_destroy(maskPattern);
  }
  if (group) context.endTransparencyLayer();
  context.restoreState();
}

}  // namespace

// Draws the layer as a sublayer would be drawn, with its place, transform and opacity applied.
void Renderer::drawLayer(Layer& layer, GraphicsContext& context) { drawLayerTree(layer, context, true, nullptr); }

void Renderer::drawContents(View& view, GraphicsContext& context) {
  // Layout runs first so that frames and bounds are current.
  view.layoutIfNeeded();
  Layer& layer = *view.layer();
  if (layer.isHidden()) return;
  context.saveState();
  // The shown bounds' origin (a scroll offset) is moved to the context's origin, so the view's
  // first visible point lands at (0, 0). Geometry is off because the context already is the view's
  // space.
  Rect bounds = presented(layer, "bounds", layer.bounds());
  context.translate(-bounds.x(), -bounds.y());
  drawLayerTree(layer, context, false, nullptr);
  context.restoreState();
}

ImagePtr Renderer::render(View& view, double scale) {
  // A scale of zero or less means the main screen's scale.
  if (scale <= 0) scale = Screen::main().scale();
  view.layoutIfNeeded();
  Size size = view.bounds().size;
  // A zero, negative or NaN size gives no image.
  if (!(size.width > 0 && size.height > 0)) return nullptr;
  GraphicsContext context(size, scale);
  drawContents(view, context);
  return context.takeImage();
}

ImagePtr Renderer::renderScreen(double scale) {
  if (scale <= 0) scale = Screen::main().scale();
  GraphicsContext context(Screen::main().bounds().size, scale, true);
  drawScreen(context);
  return context.takeImage();
}

void Renderer::drawScreen(GraphicsContext& context, const Rect* only) {
  auto app = Application::shared();
  // The status bar shows over the app's windows and under those at its level and above.
  bool statusBarDrawn = false;
  // Draws the status bar at most once per call: before the first window at status-bar level or
  // above, or after all the windows when there is no such window.
  auto statusBar = [&] {
    if (statusBarDrawn) return;
    statusBarDrawn = true;
    // When its frame misses the part being redrawn, the bar is skipped but still counts as drawn,
    // so the final call does not try again.
    if (only && !app->statusBarFrame().intersects(*only)) return;
    drawStatusBar(context, app->statusBarFrame(), app->statusBarStyle(), base::Clock::now(),
                  app->isNetworkActivityIndicatorVisible());
  };
  for (const auto& window : app->windows()) {
    if (window->isHidden()) continue;
    if (window->windowLevel() >= kWindowLevelStatusBar) statusBar();
    window->layoutIfNeeded();
    // Each window is drawn with its own geometry, in the order the application lists the windows.
    drawLayerTree(*window->layer(), context, true, only);
  }
  statusBar();
}

base::Result<bool> Renderer::writePNG(View& view, const std::string& path, double scale) {
  ImagePtr image = render(view, scale);
  // An empty view and a failed write both report the encoding error code, with different messages.
  if (!image) return base::Result<bool>::failure(base::Error(kImageErrorDomain, kImageErrorEncoding, "The view is empty"));
  std::string data = image->pngData();
  // Empty PNG data also counts as a failure, so no empty file is written.
  if (data.empty() || !base::files::writeAtomic(path, data)) {
    return base::Result<bool>::failure(base::Error(kImageErrorDomain, kImageErrorEncoding, "Cannot write " + path));
  }
  return base::Result<bool>::success(true);
}

}  // namespace ui
