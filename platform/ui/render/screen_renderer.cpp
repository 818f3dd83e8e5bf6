/*
 * Finds and redraws, frame by frame, the parts of the screen that changed. LayerDamage::visit
 * walks each window's marked layers, works out again where each layer and its subtree shows in
 * screen points, and reports the old and new areas that changed. ScreenRenderer::update adds
 * status bar changes, rounds the parts out to whole pixels and merges them. It then clips the kept
 * picture to them, paints them white and has Renderer::drawScreen redraw just there. nextFrameDue
 * decides when a frame is wanted, and drawIfDue joins the two into one loop step; the Shown record
 * and the Placed entries carry state from frame to frame.
 */
#include "platform/ui/render/screen_renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <cairo.h>

#include "platform/base/clock.h"
#include "platform/base/run_loop.h"
#include "platform/ui/animation/animation_scheduler.h"
#include "platform/ui/image/graphics_context.h"
#include "platform/ui/render/layer_damage.h"
#include "platform/ui/render/renderer.h"
#include "platform/ui/views/view.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/screen.h"
#include "platform/ui/window/window.h"

namespace ui {

namespace {

// Adds a part of the screen unless it covers nothing.
void addDamage(std::vector<Rect>& damage, const Rect& part) {
  if (!part.isEmpty()) damage.push_back(part);
}

void grow(Rect& area, const Rect& part) {
  // A null area starts from the part itself instead of taking a union with it.
  if (!part.isEmpty()) area = area.isNull() ? part : area.unionWith(part);
}

// Whether a layer shows: it and every layer up to a window's layer among `roots` are shown.
bool layerShows(const Layer& layer, const std::vector<const Layer*>& roots) {
  const Layer* at = &layer;
  for (;;) {
    // Uses the model's hidden flag and opacity, not presentation values. A chain that ends at a
    // layer with no superlayer shows only if that layer is one of the shown windows' layers, so a
    // detached layer never shows.
    if (at->isHidden() || at->opacity() <= 0) return false;
    auto up = at->superlayer();
    if (!up) return std::find(roots.begin(), roots.end(), at) != roots.end();
    at = up.get();
  }
}

// A rectangle rounded out to whole pixels at `scale`, in points.
Rect toWholePixels(const Rect& r, double scale) {
  // The epsilon keeps an edge that lies on a pixel boundary from growing by a pixel through
  // floating-point noise. At scale 2, x from 10.2 to 20.3 points covers pixels 20 to 41, which is
  // 10 to 20.5 points.
  double x0 = std::floor(r.minX() * scale + 1e-6), y0 = std::floor(r.minY() * scale + 1e-6);
  double x1 = std::ceil(r.maxX() * scale - 1e-6), y1 = std::ceil(r.maxY() * scale - 1e-6);
  return Rect(x0 / scale, y0 / scale, (x1 - x0) / scale, (y1 - y0) / scale);
}

// A frame draws at most this many separate parts; more are drawn as their bounding box.
constexpr std::size_t kMaxDamageParts = 8;

// Rectangles that overlap become one (their box); a long list becomes its bounding box.
std::vector<Rect> mergedDamage(std::vector<Rect> parts) {
  // Repeats until a pass finds no overlap. A merged box can grow to overlap rectangles earlier in
  // the list, so the scan starts over after each merge.
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < parts.size() && !merged; ++i) {
      for (std::size_t j = i + 1; j < parts.size(); ++j) {
        if (parts[i].intersects(parts[j])) {
          parts[i] = parts[i].unionWith(parts[j]);
          parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(j));
          merged = true;
          break;
        }
      }
    }
  }
  // More than kMaxDamageParts disjoint parts collapse into their one bounding box.
  if (parts.size() > kMaxDamageParts) {
    Rect box = Rect::null();
    for (const auto& p : parts) box = box.unionWith(p);
    parts = {box};
  }
  return parts;
}

}  // namespace

// ---- The walk ----------------------------------------------------------------------------

void LayerDamage::collect(Layer& root, bool all, std::vector<Rect>& damage) {
  // A window's layer starts from the identity, since its own geometry places it on the screen, and
  // is clipped to the whole screen.
  visit(root, AffineTransform(), Rect(Point(), Screen::main().bounds().size), all, damage);
}

void LayerDamage::visit(Layer& layer, const AffineTransform& parentToScreen, const Rect& clip, bool forced,
                        std::vector<Rect>& damage) {
  const std::uint8_t marks = layer.damage_;
  // An unmarked layer is skipped with its whole subtree unless forced; its stored areas still
  // hold.
  if (!forced && marks == 0) return;
  // A forced visit (everything, or a layer under one that moved) works everything out again,
  // because moving a layer moves every descendant on the screen.
  const bool moved = forced || (marks & Layer::kDamageGeometry);
  const Rect before = layer.shownArea_, ownBefore = layer.shownOwnArea_;
  // lostArea_ holds where removed layers showed. It is reported once and cleared; when the visit
  // is forced it is cleared without being added.
  if (!layer.lostArea_.isNull()) {
    if (!forced) addDamage(damage, layer.lostArea_);
    layer.lostArea_ = Rect::null();
  }

  Rect bounds;
  Point position;
  AffineTransform transform;
  layer.presentationGeometry(bounds, position, transform);
  // A layer that does not show damages its old area and empties every stored area. Only
  // kDamageBelow is kept, so isMarked stays true and later walks come back to it. The negated test
  // also catches a NaN opacity.
  if (layer.hidden_ || !(layer.presentationOpacity() > 0) || !transform.isInvertible()) {
    if (!forced) addDamage(damage, before);
    layer.shownArea_ = layer.shownOwnArea_ = layer.damagedPart_ = Rect::null();
    layer.damage_ = Layer::kDamageBelow;  // changes under it stop here while it does not show
    return;
  }
  // Maps the layer's space to the screen: its placement in the superlayer, then the superlayer's
  // own map to the screen.
  const AffineTransform toScreen = placement(layer, bounds, position, transform).concat(parentToScreen);
  // own is where the layer's own drawing shows, clipped to what its ancestors allow.
  const Rect own = toScreen.apply(layer.drawnArea(bounds)).intersection(clip);
  // A layer that masks to bounds narrows its sublayers' clip to the screen box of its bounds.
  const Rect inside = layer.masksToBounds_ ? clip.intersection(toScreen.apply(bounds)) : clip;
  Rect area = Rect::null();
  grow(area, own);
  // Sublayers are visited when this layer moved (forced for them) or when something below it
  // changed; otherwise their stored areas are reused as they are.
  const bool descend = moved || (marks & Layer::kDamageBelow);
  for (const auto& sub : layer.sublayers_) {
    if (descend) visit(*sub, toScreen, inside, moved, damage);
    // Each sublayer's shown area is read after its visit, so `area` covers this layer and
    // everything under it.
    grow(area, sub->shownArea_);
  }
  if (!forced) {
    // A move damages both where the subtree showed and where it shows now. A 10×10 layer going
    // from x 0 to x 50 adds (0,0,10,10) and (50,0,10,10).
    if (moved) {
      addDamage(damage, before);
      addDamage(damage, area);
    } else if (marks & Layer::kDamageContent) {
      // When no part is given, a content change damages all of the layer's own drawing, before and
      // after. When a part is given, only that part is damaged, in screen space and within the
      // clip.
      if (layer.damagedPart_.isNull()) {
        addDamage(damage, ownBefore);
        addDamage(damage, own);
      } else {
        addDamage(damage, toScreen.apply(layer.damagedPart_).intersection(inside));
      }
    }
  }
  layer.shownArea_ = area;
  layer.shownOwnArea_ = own;
  layer.damagedPart_ = Rect::null();
  // Clearing every mark, kDamageBelow included, ends the work for this layer until something marks
  // it again.
  layer.damage_ = 0;
}

// ---- The screen --------------------------------------------------------------------------

// What the last frame showed besides the layers: the windows shown, back to front (with the
// status bar's place among them), and the status bar's look.
struct ScreenRenderer::Shown {
  std::vector<const Layer*> windows;
  std::size_t statusBarAt = 0;
  Rect statusBar = Rect::null();
  int style = 0;
  bool activity = false;
  double minute = -1;  // the clock's minute shown
  double phase = -1;   // the spinner's twelfth of a second shown
  // The defaulted equality compares every field, so a change in any of them makes screenChanged
  // report a change.
  bool operator==(const Shown&) const = default;
};

// The picture is made at the screen's current size; update replaces it when that size changes.
ScreenRenderer::ScreenRenderer(double scale)
    : scale_(scale > 0 ? scale : Screen::main().scale()), size_(Screen::main().bounds().size),
      context_(std::make_unique<GraphicsContext>(size_, scale_, true)), shown_(std::make_unique<Shown>()) {}

ScreenRenderer::~ScreenRenderer() = default;

bool ScreenRenderer::screenChanged(Shown& now) {
  auto app = Application::shared();
  bool placed = false;  // the status bar goes under the first window at its level or above
  for (const auto& window : app->windows()) {
    if (window->isHidden()) continue;
    if (!placed && window->windowLevel() >= kWindowLevelStatusBar) {
      // statusBarAt is the index of the window the status bar is drawn before; when no window
      // reaches its level, the bar goes after the last window.
      now.statusBarAt = now.windows.size();
      placed = true;
    }
    now.windows.push_back(window->layer().get());
  }
  if (!placed) now.statusBarAt = now.windows.size();
  now.statusBar = app->statusBarFrame();
  // With an empty status bar frame, the style, activity, minute and phase keep their defaults, so
  // a hidden bar does not change with the clock.
  if (!now.statusBar.isEmpty()) {
    double wall = base::Clock::now();
    now.style = static_cast<int>(app->statusBarStyle());
    now.activity = app->isNetworkActivityIndicatorVisible();
    // The time is stored only at the steps the screen shows: the minute for the clock, and the
    // twelfth of a second for the spinner. Two calls in the same minute therefore compare equal.
    now.minute = std::floor(wall / 60);
    if (now.activity) now.phase = std::floor(wall * 12);
  }
  return !(now == *shown_);
}

double ScreenRenderer::nextFrameDue() {
  const double now = Layer::mediaTime();
  // Starts from the time the animation scheduler gives for its next redraw.
  double due = AnimationScheduler::shared().redrawDue(now);
  auto app = Application::shared();
  for (const auto& window : app->windows())
    if (!window->isHidden()) window->layoutIfNeeded();
  Shown shown;
  // On the first frame or after a size change, screenChanged is not called and `shown` stays
  // empty; `changed` is true in either case.
  bool changed = first_ || Screen::main().bounds().size != size_ || screenChanged(shown);
  for (const Layer* root : shown.windows) changed = changed || LayerDamage::isMarked(*root);
  bool moving = false;
  // A moving layer counts only if it shows in one of the windows shown now.
  AnimationScheduler::shared().forEachMovingLayer([&](Layer& layer) {
    if (!moving && layerShows(layer, shown.windows)) moving = true;
  });
  // Frames are at least kFrameInterval apart. With the last frame at 10.000 and now at 10.005, the
  // next frame is due at about 10.0167; a change long after the last frame is due now.
  if (changed || moving) due = std::min(due, std::max(now, lastFrameTime_ + kFrameInterval));
  if (!shown.statusBar.isEmpty()) {
    // The clock's next minute, or the spinner's next step.
    double wall = base::Clock::now();
    // The next step is the next twelfth of a second for the spinner, otherwise the next whole
    // minute. The gap is measured on the wall clock and added to media time: at wall time 125 s
    // with no spinner, the next step is 180, due now + 55.
    double next = shown.activity ? (std::floor(wall * 12) + 1) / 12 : (std::floor(wall / 60) + 1) * 60;
    due = std::min(due, now + (next - wall));
  }
  return due;
}

bool ScreenRenderer::update() {
  const double now = Layer::mediaTime();
  ++framesDue_;
  if (Screen::main().bounds().size != size_) {
    // The screen turned or changed: a new picture, all of it drawn.
    size_ = Screen::main().bounds().size;
    context_ = std::make_unique<GraphicsContext>(size_, scale_, true);
    first_ = true;
  }
  AnimationScheduler::shared().redrawDue(now);
  std::map<const Layer*, Placed> placed;
  // Each moving layer is marked moved unless it moved less than half a pixel since it was last
  // drawn. `placed` holds only the layers moving now, so a layer that stopped drops out.
  AnimationScheduler::shared().forEachMovingLayer([&](Layer& layer) {
    if (!movedTooLittleToSee(layer, placed)) LayerDamage::markMoved(layer);
  });
  placed_ = std::move(placed);
  auto app = Application::shared();
  // Layout runs after the marks, and any layer it moves marks itself before the walk.
  for (const auto& window : app->windows())
    if (!window->isHidden()) window->layoutIfNeeded();

  Shown shown;
  const bool changed = screenChanged(shown);
  // Any change in which windows show, or in where the status bar sits among them, redraws every
  // place: the walk is forced and the damage becomes the whole screen.
  const bool all = first_ || shown.windows != shown_->windows || shown.statusBarAt != shown_->statusBarAt;
  std::vector<Rect> damage;
  // collect runs even when `all` is set, so stored areas are worked out and marks cleared,
  // although its damage is then replaced.
  for (const Layer* root : shown.windows) LayerDamage::collect(*const_cast<Layer*>(root), all, damage);
  const Rect screen(Point(), size_);
  if (all) {
    damage = {screen};
  } else if (changed) {
    addDamage(damage, shown_->statusBar);
    addDamage(damage, shown.statusBar);
  }
  *shown_ = shown;
  first_ = false;

  std::vector<Rect> parts;
  for (const auto& part : damage) {
    // Each part is clipped to the screen and then rounded out to whole pixels, so no edge pixel is
    // left half drawn.
    Rect r = part.intersection(screen);
    if (!r.isEmpty()) parts.push_back(toWholePixels(r, scale_));
  }
  lastDamage_ = mergedDamage(std::move(parts));
  // A frame that found nothing to draw still counts as one: what asked for it (an animation
  // that shows nowhere) asks again a frame interval on, not at once.
  lastFrameTime_ = now;
  if (lastDamage_.empty()) return false;

  Rect box = Rect::null();
  cairo_t* cr = context_->cairo();
  context_->saveState();
  cairo_new_path(cr);
  // The clip is the union of the merged parts, so pixels between them keep the last frame.
  // drawScreen's own test gets only their bounding box.
  for (const auto& part : lastDamage_) {
    cairo_rectangle(cr, part.x(), part.y(), part.width(), part.height());
    box = box.unionWith(part);
  }
  cairo_clip(cr);
  // The parts are painted white first, as the screen's background.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  Renderer::drawScreen(*context_, &box);
  context_->restoreState();
  ++framesDrawn_;
  return true;
}

bool ScreenRenderer::movedTooLittleToSee(Layer& layer, std::map<const Layer*, Placed>& now) const {
  // Only a layer whose animation changes nothing but its place can be skipped; any other moving
  // layer is marked on every frame.
  if (!AnimationScheduler::shared().movesOnlyItsPlace(layer)) return false;
  Placed at;
  AffineTransform transform;
  layer.presentationGeometry(at.bounds, at.position, transform);
  auto last = placed_.find(&layer);
  // Half a pixel: a move that small shows as nothing but a shade on its edges.
  const double step = 0.5 / scale_;
  auto near = [step](double a, double b) { return std::fabs(a - b) < step; };
  // The comparison is with where the layer was last drawn, not with the last frame, so a slow
  // drift adds up. At scale 2 the step is 0.25 points, and a layer gaining 0.1 a frame is drawn
  // again on the third frame, at 0.3.
  if (last != placed_.end()) {
    const Placed& was = last->second;
    if (near(was.position.x, at.position.x) && near(was.position.y, at.position.y) &&
        near(was.bounds.x(), at.bounds.x()) && near(was.bounds.y(), at.bounds.y()) &&
        near(was.bounds.width(), at.bounds.width()) && near(was.bounds.height(), at.bounds.height())) {
      // Keeps the old place, not the new one, for the next comparison.
      now[&layer] = was;
      return true;
    }
  }
  // A first sighting, or a move large enough to see, records the current place.
  now[&layer] = at;
  return false;
}

double ScreenRenderer::drawIfDue(bool* drew) {
  bool drawn = false;
  double due = nextFrameDue();
  // Draws only when a frame is due. The due time is worked out again after drawing, since the
  // frame changed lastFrameTime_ and the marks.
  if (due <= Layer::mediaTime()) {
    drawn = update();
    due = nextFrameDue();
  }
  if (drew) *drew = drawn;
  double timer = base::RunLoop::main().nextTimerDue();
  // A main-loop timer that comes sooner shortens the wait.
  if (timer >= 0) due = std::min(due, timer);
  // An infinite due time gives -1 (nothing due), and a due time already past gives 0.
  return std::isfinite(due) ? std::max(0.0, due - Layer::mediaTime()) : -1;
}

const Bitmap& ScreenRenderer::pixels() { return context_->bitmap(); }

std::vector<Rect> ScreenRenderer::lastDamagePixels() const {
  std::vector<Rect> out;
  for (const auto& part : lastDamage_) {
    // Multiplies each edge by the scale and rounds. The parts already lie on whole pixels, so the
    // rounding only removes floating-point noise.
    out.push_back(Rect(std::round(part.x() * scale_), std::round(part.y() * scale_), std::round(part.width() * scale_),
                       std::round(part.height() * scale_)));
  }
  return out;
}

}  // namespace ui
