/*
 * Turns the keyboard's will-show and will-hide notifications into KeyboardChange values for a
 * handler. It can also add a pan recognizer to the tracked view that ends editing when a drag
 * reaches the keyboard. The constructor registers both observers, and the destructor removes them
 * along with the pan recognizer. The view is held weakly. When it is gone or outside a window,
 * endFrameInView keeps the screen frame.
 */
#include "platform/ui/components/keyboard_tracker.h"

#include "platform/ui/window/keyboard.h"
#include "platform/ui/window/window.h"

namespace ui {

void KeyboardChange::animate(const std::function<void()>& changes, View::Completion completion) const {
  // Keeps the curve's low four bits and shifts them left by 16 into the animation options, so
  // curve 2 becomes 0x20000. The delay is 0.
  View::animate(duration, 0, static_cast<AnimationOptions>(curve & 0xF) << 16, changes, std::move(completion));
}

KeyboardTracker::KeyboardTracker(const ViewPtr& view, Handler handler) : view_(view), handler_(std::move(handler)) {
  auto& center = base::NotificationCenter::defaultCenter();
  showToken_ = center.addObserver(kKeyboardWillShowNotification, nullptr,
                                  [this](const base::Notification& n) { received(n, true); });
  hideToken_ = center.addObserver(kKeyboardWillHideNotification, nullptr,
                                  [this](const base::Notification& n) { received(n, false); });
}

KeyboardTracker::~KeyboardTracker() {
  auto& center = base::NotificationCenter::defaultCenter();
  center.removeObserver(showToken_);
  center.removeObserver(hideToken_);
  setPanningEnabled(false);
}

void KeyboardTracker::received(const base::Notification& n, bool showing) {
  KeyboardChange change;
  change.showing = showing;
  change.beginFrame = n.value<Rect>(kKeyboardFrameBeginUserInfoKey);
  change.endFrame = n.value<Rect>(kKeyboardFrameEndUserInfoKey);
  // Missing values fall back to the keyboard's own duration and curve.
  change.duration = n.value<double>(kKeyboardAnimationDurationUserInfoKey, Keyboard::kAnimationDuration);
  change.curve = n.value<int>(kKeyboardAnimationCurveUserInfoKey, Keyboard::kAnimationCurve);
  change.endFrameInView = change.endFrame;
  if (auto v = view_.lock()) {
    if (auto w = v->window()) {
      // Only the origin goes from screen to window, and then the rect goes from window into the
      // view.
      Rect inWindow(w->convertFromScreen(change.endFrame.origin), change.endFrame.size);
      change.endFrameInView = v->convertRectFrom(inWindow, w.get());
    }
  }
  if (handler_) handler_(change);
}

void KeyboardTracker::setPanningEnabled(bool enabled) {
  auto v = view_.lock();
  if (!enabled) {
    // The recognizer is removed from the view only if the view still lives. It is dropped either
    // way.
    if (panning_ && v) v->removeGestureRecognizer(panning_);
    panning_.reset();
    return;
  }
  // Enabling twice does nothing, and nothing happens without a live view.
  if (panning_ || !v) return;
  panning_ = PanGestureRecognizer::make();
  // Leaves the view's touches uncancelled, so it keeps handling them while the pan watches.
  panning_->setCancelsTouchesInView(false);
  std::weak_ptr<View> weakView = v;
  panning_->addTarget([this, weakView](GestureRecognizer& g) {
    auto view = weakView.lock();
    auto& keyboard = Keyboard::shared();
    if (!view || !keyboard.isVisible()) return;
    auto w = view->window();
    if (!w) return;
    // The window location (a null view) is converted to screen coordinates to match the keyboard
    // frame. With the keyboard top at y 500 and triggerOffset 40, a finger at y 460 or lower ends
    // editing.
    Point finger = w->convertToScreen(g.locationInView(nullptr));
    if (finger.y >= keyboard.frame().minY() - triggerOffset_) w->endEditing(true);
  });
  v->addGestureRecognizer(panning_);
}

}  // namespace ui
