/*
 * Keeps a list of target registrations, each an id, an action and an event bitmask, and turns the
 * touch callbacks into control events sent to those targets. touchesBegan, touchesMoved,
 * touchesEnded and touchesCancelled follow the front touch of one sequence at a time, guarded by
 * active_. Each updates the highlight and calls the tracking hooks, then passes the matching event
 * bits to sendActionsForControlEvents. The state setters act only on a real change, then call
 * stateDidChange so the look is refreshed.
 */
#include "platform/ui/controls/control.h"

#include <algorithm>

#include "platform/ui/gestures/recognizers.h"

namespace ui {

// Ids come from a counter starting at 1, so the first registration gets 1 and the next gets 2,
// whatever was removed in between.
int Control::addTarget(Action action, unsigned events) {
  int id = nextId_++;
  targets_.push_back({id, std::move(action), events});
  return id;
}

// Clears only the given bits for this id, so removing TouchDown from a registration for
// TouchDown|TouchUpInside leaves it receiving TouchUpInside. Any registration whose mask reaches 0
// is then erased, including one added with no events.
void Control::removeTarget(int id, unsigned events) {
  for (auto& t : targets_)
    if (t.id == id) t.events &= ~events;
  std::erase_if(targets_, [](const Target& t) { return t.events == 0; });
}

unsigned Control::allControlEvents() const {
  unsigned all = 0;
  for (const auto& t : targets_) all |= t.events;
  return all;
}

void Control::sendActionsForControlEvents(unsigned events, const Event* event) {
  // The shared reference keeps the control alive even if an action drops its last outside owner
  // during delivery.
  auto keep = sharedAs<Control>();
  auto targets = targets_;  // targets may change inside an action
  for (const auto& t : targets)
    if ((t.events & events) && t.action) t.action(*this, event);
}

void Control::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  // Disabling also drops the highlight directly, so a single stateDidChange covers both changes.
  if (!enabled) highlighted_ = false;
  stateDidChange();
}

void Control::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  stateDidChange();
}

void Control::setHighlighted(bool highlighted) {
  if (highlighted == highlighted_) return;
  highlighted_ = highlighted;
  stateDidChange();
}

unsigned Control::state() const {
  // Normal is 0, so an enabled, unhighlighted, unselected control answers 0, and a disabled
  // selected one answers Disabled|Selected, which is 6.
  unsigned s = ControlState::Normal;
  if (highlighted_) s |= ControlState::Highlighted;
  if (!enabled_) s |= ControlState::Disabled;
  if (selected_) s |= ControlState::Selected;
  return s;
}

void Control::setContentHorizontalAlignment(ContentHorizontalAlignment a) {
  hAlign_ = a;
  setNeedsLayout();
}

void Control::setContentVerticalAlignment(ContentVerticalAlignment a) {
  vAlign_ = a;
  setNeedsLayout();
}

bool Control::isInsideForTracking(const Point& p) const {
  // A negative inset grows the bounds by kTrackingSlop on each side. With bounds 0,0,100,40, the
  // point (150, 20) counts as inside and (171, 20) does not.
  return pointInside(p, nullptr) || bounds().insetBy(-kTrackingSlop, -kTrackingSlop).contains(p);
}

void Control::touchesBegan(const TouchSet& touches, const Event& event) {
  // A touch that arrives while another is followed is ignored, so a second finger neither restarts
  // tracking nor sends touch-down again.
  if (!enabled_ || touches.empty() || active_) return;
  auto keep = sharedAs<Control>();
  const Touch& touch = *touches.front();
  active_ = true;
  touchInside_ = true;
  tracking_ = beginTracking(touch, &event);
  setHighlighted(true);
  unsigned events = ControlEvent::TouchDown;
  // A multi-tap sends TouchDown and TouchDownRepeat together in one call.
  if (touch.tapCount() > 1) events |= ControlEvent::TouchDownRepeat;
  sendActionsForControlEvents(events, &event);
}

void Control::touchesMoved(const TouchSet& touches, const Event& event) {
  if (!enabled_ || touches.empty() || !active_) return;
  auto keep = sharedAs<Control>();
  const Touch& touch = *touches.front();
  bool inside = isInsideForTracking(touch.locationInView(keep));
  bool was = touchInside_;
  touchInside_ = inside;
  setHighlighted(inside);
  // Once continueTracking returns false, tracking stays off for the rest of the touch, but drag
  // events are still sent.
  if (tracking_) tracking_ = continueTracking(touch, &event);
  // Enter or exit goes out only when the inside test flips, and always before the drag event that
  // every move sends.
  if (inside != was) sendActionsForControlEvents(inside ? ControlEvent::TouchDragEnter : ControlEvent::TouchDragExit, &event);
  sendActionsForControlEvents(inside ? ControlEvent::TouchDragInside : ControlEvent::TouchDragOutside, &event);
}

void Control::touchesEnded(const TouchSet& touches, const Event& event) {
  // This is not gated on enabled_, so a control disabled mid-touch still resets; only the touch-up
  // actions are withheld.
  if (touches.empty() || !active_) return;
  auto keep = sharedAs<Control>();
  const Touch& touch = *touches.front();
  bool inside = isInsideForTracking(touch.locationInView(keep));
  touchInside_ = inside;
  bool wasTracking = tracking_;
  tracking_ = false;
  active_ = false;
  // The highlight is cleared before the actions run, so they see the control unhighlighted.
  setHighlighted(false);
  if (wasTracking) endTracking(&touch, &event);
  if (enabled_)
    sendActionsForControlEvents(inside ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside, &event);
  // This is reset only after the actions, so they can still read isTouchInside for the ending
  // touch.
  touchInside_ = false;
}

void Control::touchesCancelled(const TouchSet&, const Event& event) {
  if (!active_) return;
  auto keep = sharedAs<Control>();
  bool wasTracking = tracking_;
  tracking_ = false;
  active_ = false;
  touchInside_ = false;
  setHighlighted(false);
  if (wasTracking) cancelTracking(&event);
  // TouchCancel is sent even when the control is disabled.
  sendActionsForControlEvents(ControlEvent::TouchCancel, &event);
}

bool Control::gestureRecognizerShouldBegin(GestureRecognizer& recognizer) {
  // The control's own action wins over a plain single tap of an ancestor.
  auto* tap = dynamic_cast<TapGestureRecognizer*>(&recognizer);
  // A recognizer attached to the control itself, or a tap recognizer needing more taps or touches,
  // is not blocked.
  if (tap && tap->numberOfTapsRequired() == 1 && tap->numberOfTouchesRequired() == 1 &&
      recognizer.view().get() != this)
    return false;
  return true;
}

}  // namespace ui
