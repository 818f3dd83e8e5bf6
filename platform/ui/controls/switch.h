#pragma once
// An on/off switch (51 × 31 points). A tap toggles it and sends value-changed; setting the
// value in code sends nothing.
#include "platform/ui/controls/control.h"

namespace ui {

class Switch : public Control {
 public:
  static constexpr Size kSize{51, 31};
  explicit Switch(const Rect& frame = Rect());
  static std::shared_ptr<Switch> make(const Rect& frame = Rect()) { return std::make_shared<Switch>(frame); }
  bool isOn() const { return on_; }
  void setOn(bool on, bool animated = false);
  std::optional<Color> onTintColor() const { return onTint_; }
  void setOnTintColor(std::optional<Color> color) { onTint_ = color; }
  std::optional<Color> thumbTintColor() const { return thumbTint_; }
  void setThumbTintColor(std::optional<Color> color) { thumbTint_ = color; }
  Size sizeThatFits(const Size& /*size*/) const override { return kSize; }
  void endTracking(const Touch* touch, const Event* event) override;

 private:
  bool on_ = false;
  std::optional<Color> onTint_, thumbTint_;
};

}  // namespace ui
