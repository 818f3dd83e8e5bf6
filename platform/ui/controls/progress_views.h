#pragma once
// Progress and activity: the activity indicator (a spinning wheel of 20 points, 37 for the
// large style), the progress bar (2 points high) and the ring (a circle stroked up to its
// progress, or spinning as an indeterminate spinner). Spinning is a repeating layer
// animation under the key "spin".
#include <optional>

#include "platform/ui/views/view.h"

namespace ui {

inline constexpr const char* kSpinAnimationKey = "spin";

enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

class ActivityIndicatorView : public View {
 public:
  explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
  static std::shared_ptr<ActivityIndicatorView> make(ActivityIndicatorStyle style = ActivityIndicatorStyle::White) {
    return std::make_shared<ActivityIndicatorView>(style);
  }
  ActivityIndicatorStyle style() const { return style_; }
  void setStyle(ActivityIndicatorStyle style);
  Color color() const { return color_; }
  void setColor(const Color& color) { color_ = color; }
  // Shown only while animating (the default).
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool hides);
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }
  Size sizeThatFits(const Size& size) const override;

 private:
  ActivityIndicatorStyle style_;
  Color color_;
  bool hidesWhenStopped_ = true;
  bool animating_ = false;
};

class ProgressView : public View {
 public:
  explicit ProgressView(const Rect& frame = Rect());
  static std::shared_ptr<ProgressView> make(const Rect& frame = Rect()) { return std::make_shared<ProgressView>(frame); }
  double progress() const { return progress_; }
  // Clamped to 0…1.
  void setProgress(double progress, bool animated = false);
  std::optional<Color> progressTintColor() const { return progressTint_; }
  void setProgressTintColor(std::optional<Color> color) { progressTint_ = color; }
  std::optional<Color> trackTintColor() const { return trackTint_; }
  void setTrackTintColor(std::optional<Color> color) { trackTint_ = color; }
  // The filled part of the bar.
  Rect progressRect() const;
  Size sizeThatFits(const Size& size) const override;

 private:
  double progress_ = 0;
  std::optional<Color> progressTint_, trackTint_;
};

class RingView : public View {
 public:
  explicit RingView(const Rect& frame = Rect());
  static std::shared_ptr<RingView> make(const Rect& frame = Rect()) { return std::make_shared<RingView>(frame); }
  double lineWidth() const { return lineWidth_; }
  void setLineWidth(double width);
  // The stroked share of the circle (0…1), from the top clockwise.
  double progress() const { return progress_; }
  void setProgress(double progress);
  // The ring's colour is the tint; the track (the unstroked part) has its own colour.
  std::optional<Color> trackColor() const { return trackColor_; }
  void setTrackColor(std::optional<Color> color);
  // Spins the ring (a spinner); hidden while stopped when hidesWhenStopped.
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool hides);
  const std::shared_ptr<ShapeLayer>& ringLayer() const { return ring_; }
  const std::shared_ptr<ShapeLayer>& trackLayer() const { return track_; }
  void layoutSubviews() override;
  void tintColorDidChange() override;

 private:
  double lineWidth_ = 2;
  double progress_ = 1;
  std::optional<Color> trackColor_;
  bool animating_ = false;
  bool hidesWhenStopped_ = false;
  std::shared_ptr<ShapeLayer> track_, ring_;
};

}  // namespace ui
