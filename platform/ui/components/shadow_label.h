#pragma once
// A label whose text casts a soft shadow: the label's shadow colour and offset, blurred by
// `shadowBlur` points (a Gaussian blur with that standard deviation). Without a shadow
// colour, or with a blur of 0, it looks like a plain label (a blur of 0 gives the plain
// label's hard shadow). Like any label it draws inside its bounds only. The blurred shadow
// is made once and kept until what it shows changes.
#include <optional>
#include <string>

#include "platform/ui/controls/label.h"

namespace ui {

class ShadowLabel : public Label {
 public:
  explicit ShadowLabel(const Rect& frame = Rect());
  static std::shared_ptr<ShadowLabel> make(const Rect& frame = Rect()) { return std::make_shared<ShadowLabel>(frame); }

  double shadowBlur() const { return shadowBlur_; }
  // Negative values count as 0.
  void setShadowBlur(double blur);

  // The blurred shadow of the text drawn at `scale` (a mask, black where the shadow falls,
  // placed at `area` in the bounds before the shadow's offset), made once for what it shows.
  ImagePtr shadowMask(double scale, Rect& area) const;

 private:
  double shadowBlur_ = 0;
  // The shadow kept, and what it was made of.
  struct KeptShadow {
    const void* backend;  // the fonts' measuring backend
    std::string text;
    Font font;
    Rect bounds;
    TextAlignment alignment;
    LineBreakMode mode;
    int lines;
    double blur, scale;
    Rect area;
    ImagePtr mask;
  };
  mutable std::optional<KeptShadow> kept_;
};

}  // namespace ui
