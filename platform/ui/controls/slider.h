#pragma once
// A slider: a value between a minimum and a maximum, set by dragging its thumb (28 points
// wide) along the track. While dragging it sends value-changed at every move (or once at
// the end when not continuous).
#include "platform/ui/controls/control.h"

namespace ui {

class Slider : public Control {
 public:
  static constexpr double kThumbSize = 28;
  explicit Slider(const Rect& frame = Rect());
  static std::shared_ptr<Slider> make(const Rect& frame = Rect()) { return std::make_shared<Slider>(frame); }
  double value() const { return value_; }
  // Clamped to the range.
  void setValue(double value, bool animated = false);
  double minimumValue() const { return min_; }
  void setMinimumValue(double v);
  double maximumValue() const { return max_; }
  void setMaximumValue(double v);
  bool isContinuous() const { return continuous_; }
  void setContinuous(bool continuous) { continuous_ = continuous; }
  std::optional<Color> minimumTrackTintColor() const { return minTint_; }
  void setMinimumTrackTintColor(std::optional<Color> c) { minTint_ = c; }
  std::optional<Color> maximumTrackTintColor() const { return maxTint_; }
  void setMaximumTrackTintColor(std::optional<Color> c) { maxTint_ = c; }
  // Where the thumb is in the bounds.
  Rect thumbRect() const;
  Size sizeThatFits(const Size& size) const override;

  bool beginTracking(const Touch& touch, const Event* event) override;
  bool continueTracking(const Touch& touch, const Event* event) override;
  void endTracking(const Touch* touch, const Event* event) override;

 private:
  double valueAt(double x) const;
  double value_ = 0, min_ = 0, max_ = 1;
  bool continuous_ = true;
  bool changed_ = false;
  std::optional<Color> minTint_, maxTint_;
  double grabOffset_ = 0;
};

}  // namespace ui
