#pragma once
// TVQProgressView: the widget's countdown bar. A dark track with an inner coloured bar
// whose width is the part of the period still left: (1 − fraction) of the track.
#include <memory>

#include "platform/ui/views/view.h"

class TVQProgressView : public ui::View {
  struct Key {
    explicit Key() = default;
  };

 public:
  static std::shared_ptr<TVQProgressView> make(const ui::Rect& frame = ui::Rect());
  TVQProgressView(Key, const ui::Rect& frame);

  // The coloured bar (green until a tint is set; the tint colours it).
  const ui::ViewPtr& progressView() const { return progressView_; }
  // The fraction last set, clamped to 0…1.
  double progress() const { return progress_; }

  // Animated over 0.2 seconds.
  void updateProgress(double fraction) { updateProgress(fraction, true); }
  // Clamps the fraction to 0…1 and moves the bar to (1 − fraction) of the track's width,
  // over 0.2 seconds when animated, else over 0.01 seconds.
  void updateProgress(double fraction, bool animated);

  void tintColorDidChange() override;
  // A resized track keeps showing the last fraction.
  void layoutSubviews() override;

 private:
  ui::Rect barFrame() const;

  ui::ViewPtr progressView_;
  double progress_ = 0;
};
