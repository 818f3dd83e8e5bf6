#pragma once
// Windows: the roots of view trees on the screen. A window is hidden until made visible;
// the application lists the windows and keeps the visible ones alive. One window at a time
// is the key window (the one that receives typed text and shakes first); windows that
// cannot become key (HUD windows) never are.
#include <memory>

#include "platform/ui/views/view.h"

namespace ui {

enum class InterfaceOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 4, LandscapeRight = 3 };
// Sets of orientations, combined with |.
namespace OrientationMask {
inline constexpr unsigned Portrait = 1u << 1;
inline constexpr unsigned PortraitUpsideDown = 1u << 2;
inline constexpr unsigned LandscapeLeft = 1u << 4;
inline constexpr unsigned LandscapeRight = 1u << 3;
inline constexpr unsigned Landscape = LandscapeLeft | LandscapeRight;
inline constexpr unsigned All = Portrait | PortraitUpsideDown | Landscape;
inline constexpr unsigned AllButUpsideDown = Portrait | Landscape;
}  // namespace OrientationMask

enum class StatusBarStyle { Default, LightContent };

// What a window needs of its root view controller; the controller toolkit's view
// controller implements it.
class ViewControllerBase : public Responder {
 public:
  // The controller's root view (loaded on first use).
  virtual ViewPtr view() = 0;
  virtual unsigned supportedInterfaceOrientations() const { return OrientationMask::Portrait; }
  virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }
  virtual bool prefersStatusBarHidden() const { return false; }

  // Hooks of the view tree and the window: the root view is about to lay out its subviews
  // and has done so; it moves into or out of a window (null); the window holding it as
  // its root was shown or hidden.
  virtual void rootViewWillLayoutSubviews() {}
  virtual void rootViewDidLayoutSubviews() {}
  virtual void rootViewWillMoveToWindow(const std::shared_ptr<Window>& /*window*/) {}
  virtual void rootViewDidMoveToWindow() {}
  virtual void windowVisibilityDidChange(bool /*visible*/) {}
  // Another controller replaces this one as its window's root: what it presents goes with it.
  virtual void rootWillBeReplaced() {}
};

inline constexpr double kWindowLevelNormal = 0;
inline constexpr double kWindowLevelStatusBar = 1000;
inline constexpr double kWindowLevelAlert = 2000;

class Window : public View {
 public:
  // A window over the whole main screen by default.
  explicit Window(const Rect& frame);
  Window();
  static std::shared_ptr<Window> make() { return std::make_shared<Window>(); }
  static std::shared_ptr<Window> make(const Rect& frame) { return std::make_shared<Window>(frame); }

  // Shows the window and makes it key.
  void makeKeyAndVisible();
  // Makes it key (when it can become key).
  void makeKeyWindow();
  bool isKeyWindow() const;
  virtual bool canBecomeKeyWindow() const { return true; }
  // Hooks when the window gains or loses key status.
  virtual void becomeKeyWindow() {}
  virtual void resignKeyWindow() {}
  void setHidden(bool hidden) override;

  double windowLevel() const { return level_; }
  void setWindowLevel(double level) { level_ = level; }

  // The root controller's view fills the window and resizes with it. Setting another
  // controller takes the old one's view out, and the views of what it presented.
  std::shared_ptr<ViewControllerBase> rootViewController() const { return root_; }
  void setRootViewController(std::shared_ptr<ViewControllerBase> controller);

  // The application.
  std::shared_ptr<Responder> nextResponder() const override;
  // While the application holds the touches (something goes away with its animation), a touch
  // inside the window stops at the window itself.
  ViewPtr hitTest(const Point& point, const Event* event) override;

  // Lays out every view of the window that needs it on the next turn of the run loop.
  void scheduleLayoutPass();

  // Between screen coordinates and this window's.
  Point convertFromScreen(const Point& p) const { return fromScreen(p); }
  Point convertToScreen(const Point& p) const { return toScreen(p); }

 private:
  double level_ = kWindowLevelNormal;
  std::shared_ptr<ViewControllerBase> root_;
  bool layoutScheduled_ = false;
};

using WindowPtr = std::shared_ptr<Window>;

// A window for progress HUDs and notices: above the normal windows, never key, so that the
// key window keeps receiving typed text while it shows.
class HUDWindow : public Window {
 public:
  HUDWindow();
  explicit HUDWindow(const Rect& frame);
  bool canBecomeKeyWindow() const override { return false; }
};

}  // namespace ui
