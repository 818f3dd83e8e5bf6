/*
 * Window implements a view that starts hidden and reports visibility changes to the application
 * and its root controller. It becomes key through the application, installs a root controller's
 * view as a full-size subview, and gathers layout requests into one run-loop task.
 */
#include "platform/ui/window/window.h"

#include "platform/base/run_loop.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/screen.h"

namespace ui {

Window::Window(const Rect& frame) : View(frame) {
  isWindow_ = true;
  // This calls View's version so that a window still under construction is not reported to the
  // application.
  View::setHidden(true);
}

Window::Window() : Window(Screen::main().bounds()) {}

void Window::setHidden(bool hidden) {
  // Setting the same state again returns here, so listeners are never told twice.
  if (hidden == isHidden()) return;
  View::setHidden(hidden);
  auto self = sharedAs<Window>();
  if (!self) return;
  Application::shared()->windowVisibilityChanged(self);
  if (auto root = root_) root->windowVisibilityDidChange(!hidden);
}

void Window::makeKeyAndVisible() {
  setHidden(false);
  makeKeyWindow();
}

void Window::makeKeyWindow() {
  if (!canBecomeKeyWindow()) return;
  if (auto self = sharedAs<Window>()) Application::shared()->makeKey(self);
}

bool Window::isKeyWindow() const { return Application::shared()->platformKeyWindow().get() == this; }

void Window::setRootViewController(std::shared_ptr<ViewControllerBase> controller) {
  if (controller == root_) return;
  if (root_) {
    root_->rootWillBeReplaced();
    // The old view is removed only if it is still this window's subview.
    if (auto old = root_->view(); old && old->superview().get() == this) old->removeFromSuperview();
  }
  root_ = std::move(controller);
  if (!root_) return;
  if (auto v = root_->view()) {
    v->setFrame(bounds());
    v->setAutoresizingMask(Autoresizing::FlexibleSize);
    addSubview(v);
  }
}

std::shared_ptr<Responder> Window::nextResponder() const { return Application::shared(); }

ViewPtr Window::hitTest(const Point& point, const Event* event) {
  auto hit = View::hitTest(point, event);
  // A hit inside the window returns the window itself while touches are held.
  if (hit && Application::shared()->touchesHeld()) return sharedAs<View>();
  return hit;
}

void Window::scheduleLayoutPass() {
  if (layoutScheduled_) return;
  std::weak_ptr<Window> weak = sharedAs<Window>();
  if (weak.expired()) return;  // still being made
  // The flag is set before posting, so repeated calls in one turn post a single task. It is
  // cleared before layout, so layout can schedule another pass.
  layoutScheduled_ = true;
  base::RunLoop::main().async([weak] {
    if (auto w = weak.lock()) {
      w->layoutScheduled_ = false;
      w->layoutIfNeeded();
    }
  });
}

HUDWindow::HUDWindow() : HUDWindow(Screen::main().bounds()) {}

HUDWindow::HUDWindow(const Rect& frame) : Window(frame) { setWindowLevel(kWindowLevelStatusBar); }

}  // namespace ui
