#pragma once
// Follows the keyboard for a view: each will-show and will-hide of the keyboard reaches the
// handler with the keyboard's frames (also in the view's coordinates), whether it is
// showing, and its animation duration and curve, so the view can move with it
// (KeyboardChange::animate runs changes with that duration and curve). With panning on, a
// drag in the view that reaches the keyboard's top edge dismisses the keyboard. Stops when
// destroyed.
#include <functional>
#include <memory>

#include "platform/base/notification_center.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/views/view.h"

namespace ui {

struct KeyboardChange {
  bool showing = false;
  Rect beginFrame, endFrame;  // screen coordinates
  Rect endFrameInView;        // the end frame in the tracked view's coordinates
  double duration = 0;
  int curve = 0;
  // Runs `changes` as a block animation with the keyboard's duration and curve.
  void animate(const std::function<void()>& changes, View::Completion completion = nullptr) const;
};

class KeyboardTracker {
 public:
  using Handler = std::function<void(const KeyboardChange&)>;
  KeyboardTracker(const ViewPtr& view, Handler handler);
  ~KeyboardTracker();
  KeyboardTracker(const KeyboardTracker&) = delete;
  KeyboardTracker& operator=(const KeyboardTracker&) = delete;

  bool isPanningEnabled() const { return panning_ != nullptr; }
  void setPanningEnabled(bool enabled);
  // How far above the keyboard a drag already dismisses it.
  double triggerOffset() const { return triggerOffset_; }
  void setTriggerOffset(double offset) { triggerOffset_ = offset; }

 private:
  void received(const base::Notification& n, bool showing);
  std::weak_ptr<View> view_;
  Handler handler_;
  base::NotificationCenter::Token showToken_, hideToken_;
  std::shared_ptr<PanGestureRecognizer> panning_;
  double triggerOffset_ = 0;
};

}  // namespace ui
