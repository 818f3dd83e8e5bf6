#pragma once
// A bordered progress bar: a rounded track with a border around it and, inside it, a bar
// filled up to the progress. The border (off when its width is 0) is drawn in the border
// colour, the track (also between the border and the fill) in the secondary colour and the
// fill in the primary colour. Ends are round (corner radius half the height) unless a corner
// radius is set. The bar takes no touches. An animated change moves the fill's end over
// 0.3 s on the run loop's clock.
#include <optional>

#include "platform/ui/views/view.h"

namespace ui {

class BorderedProgressBar : public View {
 public:
  static constexpr double kAnimationDuration = 0.3;

  explicit BorderedProgressBar(const Rect& frame = Rect());
  static std::shared_ptr<BorderedProgressBar> make(const Rect& frame = Rect()) {
    return std::make_shared<BorderedProgressBar>(frame);
  }

  double progress() const { return progress_; }
  // Clamped to 0…1 (a value that is not a number counts as 0).
  void setProgress(double progress, bool animated = false);

  // The fill (the tint colour until set).
  Color primaryColor() const { return primary_.value_or(tintColor()); }
  void setPrimaryColor(std::optional<Color> color);
  // The track behind the fill (clear until set).
  Color secondaryColor() const { return secondary_; }
  void setSecondaryColor(const Color& color);
  // The border's colour (the primary colour until set).
  Color borderColor() const { return border_.value_or(primaryColor()); }
  void setBorderColor(std::optional<Color> color);
  // 1 point by default; 0 draws no border and lets the fill use the whole bar.
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double width);
  // The space between the border and the fill (1 point by default; none without a border).
  double innerInset() const { return innerInset_; }
  void setInnerInset(double inset);
  // Negative (the default): half the height.
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double radius);

  // Where the fill goes at full progress, and the filled part now.
  Rect trackRect() const;
  Rect fillRect() const;
  const ViewPtr& fillView() const { return fill_; }

  void layoutSubviews() override;
  void tintColorDidChange() override;

 protected:
  void boundsSizeDidChange(const Size& oldSize) override;

 private:
  void restyle();
  void place();

  ViewPtr fill_;
  double progress_ = 0;
  std::optional<Color> primary_, border_;
  Color secondary_ = Color::clear();
  double borderWidth_ = 1;
  double innerInset_ = 1;
  double cornerRadius_ = -1;
};

}  // namespace ui
