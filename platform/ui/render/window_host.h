#pragma once
// An SDL2 window that shows rendered frames for interactive use: mouse presses, drags and
// releases become touches (in points), typed text and the editing keys become text input, and
// Ctrl+Shift+Z shakes the device (the phone simulators' key for it).
// It shows the application's screen from its top left corner, as much of it as the window
// holds (a widget's window at the screen's top left fills a window of the widget's size),
// drawn only when and where it changed (ScreenRenderer); in between it waits for input,
// timers and work from other threads. The program hands it input handlers. Tests never open
// it; they use its conversions, which need no display.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/geometry/geometry.h"
#include "platform/ui/image/image.h"

namespace ui {

enum class HostTouchPhase { Began, Moved, Ended };
enum class HostKey { Backspace, Return, Escape, Left, Right, Up, Down, Shake };

class ScreenRenderer;

struct WindowHostHandlers {
  // Called each time a new frame reached the window.
  std::function<void()> frameShown;
  std::function<void(HostTouchPhase phase, const Point& location)> touch;
  // Typed text, UTF-8.
  std::function<void(const std::string& text)> text;
  std::function<void(HostKey key)> key;
};

class WindowHost {
 public:
  // A window of `size` points shown at `scale` window pixels per point; 0 chooses the scale
  // that fits the display (chooseScale). The user may resize the window: the picture keeps
  // its aspect and the scale follows the window.
  WindowHost(std::string title, Size size, double scale, WindowHostHandlers handlers);
  ~WindowHost();
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // Opens the window; false (with a reason) when there is no display.
  bool open(std::string* problem = nullptr);
  // Shows frames and delivers input while running the main run loop, until the window
  // closes or stop() is called.
  void run();
  void stop() { running_ = false; }
  // Window pixels per point now.
  double scale() const { return scale_; }

  // Handlers that show the application's screen (Renderer::renderScreen) and deliver input
  // to it: touches through the application, text and delete to the first responder when it
  // takes text, the return key as "\n", the shake key as a shake of the device.
  static WindowHostHandlers applicationHandlers();

  // ---- Conversions (no display needed) -----------------------------------------------------
  // A frame as opaque 0xFFRRGGBB pixels (SDL's ARGB8888), laid over white.
  static std::vector<std::uint32_t> framePixels(const Bitmap& frame);
  // The pixels of a part of a frame (x, y, width, height, within it) the same way, row by row.
  static std::vector<std::uint32_t> framePixels(const Bitmap& frame, int x, int y, int width, int height);
  // A window pixel position as a point of a window of `size` points and `scale`.
  static Point pointFromWindow(int x, int y, double scale);
  // The scale for a screen of `size` points on a display with `available` pixels free: 2
  // when the doubled screen fits, else 1 when it fits, else the largest that fits.
  static double chooseScale(Size size, Size available);
  // The scale a window of `width` × `height` pixels shows a screen of `size` points at: the
  // largest that fits, the picture's aspect kept.
  static double scaleForWindow(Size size, int width, int height);

 private:
  // The screen's next frame, when it is due; the seconds until something is due (negative:
  // nothing).
  double showScreen();
  // Puts parts of a picture (pixel rectangles) on the window; `all` puts the whole window
  // again (black beyond the picture).
  void blit(const Bitmap& pixels, const std::vector<Rect>& parts, bool all);
  // The picture the window shows now, if any.
  const Bitmap* shownPicture();

  std::string title_;
  Size size_;
  double scale_;
  WindowHostHandlers handlers_;
  void* window_ = nullptr;
  std::unique_ptr<ScreenRenderer> screen_;
  bool running_ = false;
  bool pressed_ = false;
};

}  // namespace ui
