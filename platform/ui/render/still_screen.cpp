#include "platform/ui/render/still_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <typeinfo>

#include "platform/base/clock.h"
#include "platform/base/run_loop.h"
#include "platform/ui/animation/animation_scheduler.h"
#include "platform/ui/controllers/nib.h"
#include "platform/ui/render/layer_damage.h"
#include "platform/ui/render/screen_renderer.h"
#include "platform/ui/views/view.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/screen.h"
#include "platform/ui/window/window.h"

namespace ui {

namespace {

// More turns than a watched minute at 60 frames a second and its timers take: a screen that
// gets there asks for its next frame at once, again and again.
constexpr int kStillScreenMaxTurns = 20000;

Rect stillScreenWholePoints(const Rect& r) {
  const double x0 = std::floor(r.minX()), y0 = std::floor(r.minY());
  return Rect(x0, y0, std::ceil(r.maxX()) - x0, std::ceil(r.maxY()) - y0);
}

// Where the layers that redraw by design are on the screen, under `layer`.
void collectRedrawnByDesign(const Layer& layer, const AffineTransform& parentToScreen, const Rect& clip,
                            std::vector<Rect>& out) {
  if (layer.isHidden() || !(layer.presentationOpacity() > 0)) return;
  Rect bounds;
  Point position;
  AffineTransform transform;
  layer.presentationGeometry(bounds, position, transform);
  if (!transform.isInvertible()) return;
  const AffineTransform toScreen = LayerDamage::placement(layer, bounds, position, transform).concat(parentToScreen);
  if (layer.redrawsByDesign()) {
    const Rect& part = layer.partRedrawnByDesign();
    Rect area = toScreen.apply(part.isNull() ? bounds : part);
    if (part.isNull() && !LayerDamage::shownArea(layer).isNull()) area = area.unionWith(LayerDamage::shownArea(layer));
    area = area.intersection(clip);
    if (!area.isEmpty()) out.push_back(stillScreenWholePoints(area));
  }
  const Rect inside = layer.masksToBounds() ? clip.intersection(toScreen.apply(bounds)) : clip;
  for (const auto& sub : layer.sublayers()) collectRedrawnByDesign(*sub, toScreen, inside, out);
}

std::vector<Rect> redrawnByDesign() {
  std::vector<Rect> out;
  auto app = Application::shared();
  const Rect screen(Point(), Screen::main().bounds().size);
  for (const auto& window : app->windows()) {
    if (!window->isHidden()) collectRedrawnByDesign(*window->layer(), AffineTransform(), screen, out);
  }
  if (!app->statusBarFrame().isEmpty()) out.push_back(stillScreenWholePoints(app->statusBarFrame()));
  return out;
}

// What of `parts` lies outside every rectangle of `allowed`.
std::vector<Rect> outside(std::vector<Rect> parts, const std::vector<Rect>& allowed) {
  std::erase_if(parts, [](const Rect& p) { return !(p.width() > 1e-6 && p.height() > 1e-6); });
  for (const auto& a : allowed) {
    std::vector<Rect> left;
    for (const auto& p : parts) {
      const Rect common = p.intersection(a);
      if (common.isEmpty()) {
        left.push_back(p);
        continue;
      }
      // p less a: the bands above and below the common part, and beside it.
      const Rect pieces[] = {Rect(p.minX(), p.minY(), p.width(), common.minY() - p.minY()),
                             Rect(p.minX(), common.maxY(), p.width(), p.maxY() - common.maxY()),
                             Rect(p.minX(), common.minY(), common.minX() - p.minX(), common.height()),
                             Rect(common.maxX(), common.minY(), p.maxX() - common.maxX(), common.height())};
      for (const auto& piece : pieces)
        if (piece.width() > 1e-6 && piece.height() > 1e-6) left.push_back(piece);
    }
    parts = std::move(left);
  }
  return parts;
}

// Whether a layer shows in a window shown: it and every layer up to the window's are shown.
bool stillScreenLayerShows(const Layer& layer) {
  const Layer* at = &layer;
  for (std::shared_ptr<Layer> up;; at = up.get()) {
    if (at->isHidden() || !(at->opacity() > 0)) return false;
    up = at->superlayer();
    if (!up) break;
  }
  for (const auto& window : Application::shared()->windows())
    if (!window->isHidden() && window->layer().get() == at) return true;
  return false;
}

// Whether a layer or one above it redraws by design.
bool stillScreenByDesign(const Layer& layer) {
  for (const Layer* at = &layer; at;) {
    if (at->redrawsByDesign()) return true;
    auto up = at->superlayer();
    at = up.get();  // the superlayer holds it, so it lives on while its sublayer does
  }
  return false;
}

// Whether something that shows moves now that does not redraw by design.
bool movingOutsideDesign() {
  bool found = false;
  AnimationScheduler::shared().forEachMovingLayer([&found](Layer& layer) {
    if (!found && stillScreenLayerShows(layer) && !stillScreenByDesign(layer)) found = true;
  });
  return found;
}

// The layers that move now where they show, by their views' classes (and their superviews').
std::vector<std::string> movingViews() {
  std::vector<std::string> names;
  AnimationScheduler::shared().forEachMovingLayer([&names](Layer& layer) {
    if (!stillScreenLayerShows(layer)) return;
    auto view = layer.view();
    std::string name = "layer \"" + layer.name() + "\"";
    if (view) {
      const auto& shown = *view;
      name = className(typeid(shown));
    }
    if (auto above = view ? view->superview() : nullptr) {
      const auto& holder = *above;
      name += " in " + className(typeid(holder));
    }
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
  });
  return names;
}

}  // namespace

bool StillScreenReport::still() const { return strayFrames == 0 && waited && emptyFrames <= seconds; }

std::string StillScreenReport::describe() const {
  std::string text;
  if (!waited) text = "the window never slept; ";
  text += std::to_string(strayFrames) + " frames of " + std::to_string(frames) + " drew outside what redraws by design";
  if (emptyFrames > 0) text += ", " + std::to_string(emptyFrames) + " were due and drew nothing";
  if (!strayParts.empty()) {
    char box[96];
    const Rect& r = strayParts.front();
    std::snprintf(box, sizeof box, ", first (%g, %g, %g, %g)", r.x(), r.y(), r.width(), r.height());
    text += box;
  }
  if (!moving.empty()) {
    text += "; moving:";
    for (const auto& name : moving) text += " " + name;
  }
  return text;
}

StillScreenReport watchStillScreen(double seconds, double settle, double maxSettle,
                                   const std::function<void()>& betweenTurns) {
  StillScreenReport report;
  auto& loop = base::RunLoop::main();
  ScreenRenderer screen(1);
  const double start = base::Clock::monotonic();
  double end = start + settle;
  bool watching = false;
  for (int turn = 0;; ++turn) {
    if (turn == kStillScreenMaxTurns) {
      report.waited = false;
      report.moving = movingViews();
      break;
    }
    if (betweenTurns) betweenTurns();
    loop.runUntilIdle();
    std::vector<Rect> allowed = redrawnByDesign();
    bool drew = false;
    const std::size_t due = screen.framesDue();
    const double wait = screen.drawIfDue(&drew);
    const double now = base::Clock::monotonic();
    // A frame that was due and drew nothing is the window woken for nothing, unless what
    // moves redraws by design (a carousel turning where it is scrolled out of sight).
    if (watching && !drew && screen.framesDue() > due && movingOutsideDesign() && ++report.emptyFrames == 1 &&
        report.moving.empty()) {
      report.moving = movingViews();
    }
    if (drew) {
      // What redraws by design may draw where it was and where it is.
      for (const auto& r : redrawnByDesign()) allowed.push_back(r);
      auto stray = outside(screen.lastDamage(), allowed);
      if (watching) {
        ++report.frames;
        if (!stray.empty() && report.strayFrames++ == 0) {
          report.strayParts = std::move(stray);
          report.moving = movingViews();
        }
      } else if (!stray.empty()) {
        end = std::min(now + settle, start + maxSettle);  // not settled yet
      }
    }
    if (now >= end - 1e-9) {
      if (watching) break;
      watching = true;
      end = now + seconds;
      report.seconds = static_cast<std::size_t>(std::ceil(seconds));
    }
    loop.advance(wait < 0 ? end - now : std::min(wait, end - now));
  }
  return report;
}

}  // namespace ui
