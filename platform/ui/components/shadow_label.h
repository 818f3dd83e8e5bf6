#pragma once
// A label whose text casts a soft shadow: the label's shadow colour and offset, blurred by
// `shadowBlur` points (a Gaussian blur with that standard deviation). Without a shadow
// colour, or with a blur of 0, it looks like a plain label (a blur of 0 gives the plain
// label's hard shadow). Like any label it draws inside its bounds only.
#include "platform/ui/controls/label.h"

namespace ui {

class ShadowLabel : public Label {
 public:
  explicit ShadowLabel(const Rect& frame = Rect());
  static std::shared_ptr<ShadowLabel> make(const Rect& frame = Rect()) { return std::make_shared<ShadowLabel>(frame); }

  double shadowBlur() const { return shadowBlur_; }
  // Negative values count as 0.
  void setShadowBlur(double blur);

 private:
  double shadowBlur_ = 0;
};

}  // namespace ui
