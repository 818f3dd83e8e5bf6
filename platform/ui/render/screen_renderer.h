#pragma once
// The screen as a window shows it, drawn only when and where it changed.
//
// It keeps the last frame's pixels. A frame draws again only the parts of the screen that
// changed since the last one (the layers' damage, see layer_damage.h; the status bar's clock
// and activity spinner; every part when windows come or go), so a still screen costs no
// drawing at all, and a blinking caret or a playing video costs its own rectangle.
// nextFrameDue() says when the next frame is wanted: at once after a change, one frame
// interval on while animations run (or layers that move with the clock by themselves, or a
// view's drawing due at a time: the next picture of a video), at the status bar's next
// minute, or never.
#include <cstddef>
#include <map>
#include <memory>
#include <vector>

#include "platform/ui/geometry/geometry.h"
#include "platform/ui/image/bitmap.h"

namespace ui {

class GraphicsContext;

class ScreenRenderer {
 public:
  // The shortest time between two frames (60 a second).
  static constexpr double kFrameInterval = 1.0 / 60;

  // A picture of the main screen's size at `scale` pixels per point (the screen's when 0).
  explicit ScreenRenderer(double scale = 0);
  ~ScreenRenderer();
  ScreenRenderer(const ScreenRenderer&) = delete;
  ScreenRenderer& operator=(const ScreenRenderer&) = delete;

  // The media time (Layer::mediaTime) of the next frame wanted: no later than now when the
  // screen changed, a later time for a change due then, infinity when nothing will change
  // by itself. Runs the layout of the windows' views first (a layout moves things).
  double nextFrameDue();
  // Draws the parts of the screen that changed since the last frame; false (and nothing
  // drawn) when none did.
  bool update();
  // One turn of a window's loop, after the main loop's work ran: draws a frame when one is
  // due (`drew` tells whether it drew one) and answers the seconds until the next frame or
  // timer of the main loop is due, which the window may sleep (negative: nothing is due).
  double drawIfDue(bool* drew = nullptr);

  double scale() const { return scale_; }
  // The picture as the last frame left it (opaque, white where nothing is drawn).
  const Bitmap& pixels();
  // The parts the last frame drew: screen points, each rounded out to whole pixels.
  const std::vector<Rect>& lastDamage() const { return lastDamage_; }
  // The same in pixels, as (x, y, width, height) of whole pixels.
  std::vector<Rect> lastDamagePixels() const;
  std::size_t framesDrawn() const { return framesDrawn_; }
  // Frames that were due and looked for changes, whether or not they found any to draw.
  std::size_t framesDue() const { return framesDue_; }

 private:
  struct Shown;
  bool screenChanged(Shown& now);
  void drawStatusBar(GraphicsContext& context);

  double scale_;
  Size size_;
  std::unique_ptr<GraphicsContext> context_;
  std::unique_ptr<Shown> shown_;  // the windows and status bar the last frame drew
  std::vector<Rect> lastDamage_;
  std::size_t framesDrawn_ = 0;
  std::size_t framesDue_ = 0;
  double lastFrameTime_ = -1;
  bool first_ = true;
  // Where each layer that only changes its place by animation was last drawn: it is drawn
  // again once it moved half a pixel or more, not on every frame of a slow move.
  struct Placed {
    Rect bounds;
    Point position;
  };
  std::map<const Layer*, Placed> placed_;
  bool movedTooLittleToSee(Layer& layer, std::map<const Layer*, Placed>& now) const;
};

}  // namespace ui
