#pragma once
// Controls: views that track touches and report them to targets by control events
// (target–action). A touch that begins in an enabled control highlights it and sends
// touch-down; moving reports drag inside/outside and enter/exit (inside means within
// 70 points of the bounds, or inside the control's own touch area); lifting sends
// touch-up-inside or touch-up-outside after the highlight is cleared. Single-tap gesture
// recognisers of the control's ancestors do not begin on a control.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/views/view.h"

namespace ui {

namespace ControlState {
inline constexpr unsigned Normal = 0;
inline constexpr unsigned Highlighted = 1u << 0;
inline constexpr unsigned Disabled = 1u << 1;
inline constexpr unsigned Selected = 1u << 2;
}  // namespace ControlState

namespace ControlEvent {
inline constexpr unsigned TouchDown = 1u << 0;
inline constexpr unsigned TouchDownRepeat = 1u << 1;
inline constexpr unsigned TouchDragInside = 1u << 2;
inline constexpr unsigned TouchDragOutside = 1u << 3;
inline constexpr unsigned TouchDragEnter = 1u << 4;
inline constexpr unsigned TouchDragExit = 1u << 5;
inline constexpr unsigned TouchUpInside = 1u << 6;
inline constexpr unsigned TouchUpOutside = 1u << 7;
inline constexpr unsigned TouchCancel = 1u << 8;
inline constexpr unsigned ValueChanged = 1u << 12;
inline constexpr unsigned EditingDidBegin = 1u << 16;
inline constexpr unsigned EditingChanged = 1u << 17;
inline constexpr unsigned EditingDidEnd = 1u << 18;
inline constexpr unsigned EditingDidEndOnExit = 1u << 19;
inline constexpr unsigned AllTouchEvents = 0x00000FFFu;
inline constexpr unsigned AllEditingEvents = 0x000F0000u;
inline constexpr unsigned AllEvents = 0xFFFFFFFFu;
}  // namespace ControlEvent

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

class Control : public View {
 public:
  using Action = std::function<void(Control& sender, const Event* event)>;
  static constexpr double kTrackingSlop = 70;

  using View::View;

  // ---- Target–action ---------------------------------------------------------------------
  // Returns an id for removeTarget.
  int addTarget(Action action, unsigned events);
  // A member function of a target held weakly (skipped once the target is gone). The
  // method takes the sender as the control class it names.
  template <class T, class C>
  int addTarget(const std::shared_ptr<T>& target, void (T::*method)(C&), unsigned events) {
    std::weak_ptr<T> weak = target;
    return addTarget(
        [weak, method](Control& sender, const Event*) {
          auto strong = weak.lock();
          auto* c = dynamic_cast<C*>(&sender);
          if (strong && c) ((*strong).*method)(*c);
        },
        events);
  }
  // Stops the registration from receiving these events (all of them by default).
  void removeTarget(int id, unsigned events = ControlEvent::AllEvents);
  void removeAllTargets() { targets_.clear(); }
  // The union of the events some target receives.
  unsigned allControlEvents() const;
  // Calls the targets registered for any of these events, in the order they were added.
  void sendActionsForControlEvents(unsigned events, const Event* event = nullptr);

  // ---- State -----------------------------------------------------------------------------
  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool enabled);
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted);
  unsigned state() const;
  bool isTracking() const { return tracking_; }
  bool isTouchInside() const { return touchInside_; }
  ContentHorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
  void setContentHorizontalAlignment(ContentHorizontalAlignment a);
  ContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }
  void setContentVerticalAlignment(ContentVerticalAlignment a);

  // ---- Tracking hooks --------------------------------------------------------------------
  virtual bool beginTracking(const Touch& /*touch*/, const Event* /*event*/) { return true; }
  virtual bool continueTracking(const Touch& /*touch*/, const Event* /*event*/) { return true; }
  virtual void endTracking(const Touch* /*touch*/, const Event* /*event*/) {}
  virtual void cancelTracking(const Event* /*event*/) {}

  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void touchesCancelled(const TouchSet& touches, const Event& event) override;
  bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override;

 protected:
  // A state change that may change the look.
  virtual void stateDidChange() {
    setNeedsLayout();
    setNeedsDisplay();
  }
  bool isInsideForTracking(const Point& point) const;

 private:
  struct Target {
    int id;
    Action action;
    unsigned events;
  };
  std::vector<Target> targets_;
  int nextId_ = 1;
  bool enabled_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
  bool active_ = false;    // a touch is being followed
  bool tracking_ = false;  // ... and beginTracking / continueTracking still want it
  bool touchInside_ = false;
  ContentHorizontalAlignment hAlign_ = ContentHorizontalAlignment::Center;
  ContentVerticalAlignment vAlign_ = ContentVerticalAlignment::Center;
};

}  // namespace ui
