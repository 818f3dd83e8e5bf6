#pragma once
// Whether a screen left alone holds still. On the run loop's virtual clock the screen is drawn
// as a window draws it (ScreenRenderer): first until it settles, then for a stretch of time in
// which a still screen draws no frame at all, nor wakes the window for one. Only what redraws by design may draw then: the
// layers that say so (Layer::setRedrawsByDesign), in the part they name, and the status bar
// (its clock's minute, its activity spinner).
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/geometry/geometry.h"

namespace ui {

struct StillScreenReport {
  std::size_t frames = 0;        // frames drawn while it was watched
  std::size_t strayFrames = 0;   // of those, frames that drew outside what redraws by design
  std::vector<Rect> strayParts;  // the first such frame's parts outside it (screen points)
  std::size_t emptyFrames = 0;   // frames that were due but found nothing to draw
  bool waited = true;            // false: the window would never have slept
  std::size_t seconds = 0;       // how long it was watched
  // What keeps moving: the views (by class) of the layers that moved with the clock or ran
  // animations while it was watched.
  std::vector<std::string> moving;
  // Still: no frame drew outside what redraws by design, and the window was not woken for
  // frames that had nothing to draw (an animation running where it shows nowhere), beyond one
  // a second at most (a moving thing's last frames as it ends out of sight).
  bool still() const;
  // One line: "3 frames of 20 drew outside what redraws by design, first (0, 64, 375, 180);
  // moving: CycleScrollView, ImageView".
  std::string describe() const;
};

// Needs the virtual clock (Clock::useVirtual, or Clock::holdReal in a running program). Draws
// the screen until `settle` seconds pass with nothing drawn but what redraws by design (at most
// `maxSettle` seconds: a notice that goes by itself within `settle` seconds is part of settling),
// then watches it for `seconds`. `betweenTurns` (when given) runs before
// each turn of the window's loop (a program lets work on other threads finish there).
StillScreenReport watchStillScreen(double seconds = 60, double settle = 10, double maxSettle = 30,
                                   const std::function<void()>& betweenTurns = {});

}  // namespace ui
