/*
 * Implements the switch and the slider. The switch is built at kSize whatever frame size is
 * passed, and flips when a touch ends inside it. The slider keeps min ≤ max and the value within
 * them. Tracking starts only near the thumb, remembers where the thumb was grabbed, and maps each
 * move to a value through valueAt.
 */
#include <algorithm>

#include "platform/ui/controls/slider.h"
#include "platform/ui/controls/switch.h"

namespace ui {

// ---- Switch ------------------------------------------------------------------------------

Switch::Switch(const Rect& frame) : Control(Rect(frame.origin, kSize)) { setOpaque(false); }

void Switch::setOn(bool on, bool) {
  if (on == on_) return;
  on_ = on;
  setNeedsDisplay();
}

void Switch::endTracking(const Touch* touch, const Event*) {
  // setOn never sends, so the event is sent here.
  if (!touch || !isInsideForTracking(touch->locationInView(sharedAs<View>()))) return;
  setOn(!on_, true);
  sendActionsForControlEvents(ControlEvent::ValueChanged);
}

// ---- Slider ------------------------------------------------------------------------------

Slider::Slider(const Rect& frame) : Control(frame) { setOpaque(false); }

void Slider::setValue(double value, bool) {
  value_ = std::clamp(value, min_, std::max(min_, max_));
  setNeedsDisplay();
}

void Slider::setMinimumValue(double v) {
  min_ = v;
  // With range 0…1 and value 0.5, setMinimumValue(2) gives range 2…2 and value 2.
  if (max_ < min_) max_ = min_;
  setValue(value_);
}

void Slider::setMaximumValue(double v) {
  max_ = v;
  if (min_ > max_) min_ = max_;
  setValue(value_);
}

Size Slider::sizeThatFits(const Size& size) const { return Size(bounds().width() > 0 ? bounds().width() : size.width, 31); }

Rect Slider::thumbRect() const {
  Rect b = bounds();
  double travel = std::max(0.0, b.width() - kThumbSize);
  // Bounds 228 wide give 200 of travel, so 0.25 in 0…1 puts the thumb at minX + 50.
  double f = max_ > min_ ? (value_ - min_) / (max_ - min_) : 0;
  return Rect(b.minX() + travel * f, b.midY() - kThumbSize / 2, kThumbSize, kThumbSize);
}

double Slider::valueAt(double thumbX) const {
  Rect b = bounds();
  double travel = b.width() - kThumbSize;
  // With no travel, every position reads as the minimum.
  if (travel <= 0) return min_;
  double f = std::clamp((thumbX - b.minX()) / travel, 0.0, 1.0);
  return min_ + f * (max_ - min_);
}

bool Slider::beginTracking(const Touch& touch, const Event*) {
  Point p = touch.locationInView(sharedAs<View>());
  // Touches up to 10 points outside the thumb still grab it.
  Rect thumb = thumbRect().insetBy(-10, -10);
  if (!thumb.contains(p)) return false;
  // The grab offset keeps the grabbed point under the finger instead of snapping the thumb's edge
  // to it.
  grabOffset_ = p.x - thumbRect().minX();
  changed_ = false;
  return true;
}

bool Slider::continueTracking(const Touch& touch, const Event*) {
  Point p = touch.locationInView(sharedAs<View>());
  double v = valueAt(p.x - grabOffset_);
  if (v != value_) {
    setValue(v);
    changed_ = true;
    if (continuous_) sendActionsForControlEvents(ControlEvent::ValueChanged);
  }
  return true;
}

void Slider::endTracking(const Touch*, const Event*) {
  if (changed_ && !continuous_) sendActionsForControlEvents(ControlEvent::ValueChanged);
  changed_ = false;
}

}  // namespace ui
