#pragma once
// A button that pops (grows or shrinks for a moment and comes back) and bursts particles:
// small copies of a particle image that fly out from its centre in every direction and
// fade. Everything runs on the run loop's clock; the particles are drawn by a view behind
// the title and image, larger than the button and untouchable, so taps still reach it.
//
// A particle's size is the image's size × (particleScale ± particleScaleRange, spread
// evenly over the particles); without an image the particles are dots of the tint colour
// 20 points across at scale 1.
#include <memory>
#include <vector>

#include "platform/ui/controls/button.h"

namespace ui {

class ParticleBurstButton : public Button {
 public:
  static constexpr int kParticleCount = 24;
  // How long a burst lasts (the longest-lived particle).
  static constexpr double kBurstDuration = 0.8;
  // The key of the pop animation on the button's layer.
  static constexpr const char* kPopAnimationKey = "pop";

  explicit ParticleBurstButton(const Rect& frame = Rect());
  static std::shared_ptr<ParticleBurstButton> make(const Rect& frame = Rect()) {
    return std::make_shared<ParticleBurstButton>(frame);
  }

  const ImagePtr& particleImage() const { return particleImage_; }
  void setParticleImage(ImagePtr image) { particleImage_ = std::move(image); }
  double particleScale() const { return particleScale_; }
  void setParticleScale(double scale) { particleScale_ = std::max(0.0, scale); }
  double particleScaleRange() const { return particleScaleRange_; }
  void setParticleScaleRange(double range) { particleScaleRange_ = std::max(0.0, range); }

  // Grows to 1.3 times its size and back within `duration` seconds.
  void popOutsideWithDuration(double duration);
  // Shrinks to 0.8 times its size and back within `duration` seconds.
  void popInsideWithDuration(double duration);
  // Bursts the particles (a burst still flying starts again).
  void animate();
  // Ends a burst at once.
  void stopAnimation();

  // ---- What is flying now ----------------------------------------------------------------
  struct Particle {
    Point center;  // in the button's coordinates
    double size = 0;
    double alpha = 0;
  };
  bool isBursting() const;
  // The particles at the current time of the run loop's clock (empty outside a burst).
  std::vector<Particle> particles() const;
  // The view the particles are drawn in.
  const ViewPtr& emitterView() const { return emitter_; }

  void layoutSubviews() override;

 private:
  class Emitter;
  void pop(double scale, double duration);

  ImagePtr particleImage_;
  double particleScale_ = 0.05;
  double particleScaleRange_ = 0.02;
  ViewPtr emitter_;
  double burstStart_ = -1;  // media time of the running burst, negative when none
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ui
