#include "platform/ui/components/particle_burst_button.h"

#include <cmath>
#include <numbers>

#include "platform/base/run_loop.h"
#include "platform/ui/animation/animation.h"
#include "platform/ui/image/graphics_context.h"

namespace ui {

namespace {

// Evenly spread fractions in 0…1 for particle i (golden-ratio steps: no clumps, no
// randomness, so pictures and tests see the same burst every time).
double spread(int i, double step) {
  double v = i * step;
  return v - std::floor(v);
}

constexpr double kDotSize = 20;

}  // namespace

// Draws the particles of its button at the current time.
class ParticleBurstButton::Emitter : public View {
 public:
  explicit Emitter(ParticleBurstButton* owner) : owner_(owner) {
    setUserInteractionEnabled(false);
    setOpaque(false);
  }
  void draw(GraphicsContext& c, const Rect& /*rect*/) override {
    auto particles = owner_->particles();
    if (particles.empty()) return;
    // Particles come in the button's coordinates; this view sits at frame().origin in it.
    Point origin = frame().origin;
    const ImagePtr& image = owner_->particleImage();
    Color tint = owner_->tintColor();
    for (const auto& p : particles) {
      Rect r(p.center.x - origin.x - p.size / 2, p.center.y - origin.y - p.size / 2, p.size, p.size);
      c.saveState();
      c.setAlpha(p.alpha);
      if (image) {
        c.drawImage(*image, r);
      } else {
        c.setFillColor(tint);
        c.fillEllipse(r);
      }
      c.restoreState();
    }
  }

 private:
  ParticleBurstButton* owner_;
};

ParticleBurstButton::ParticleBurstButton(const Rect& frame) : Button(ButtonType::Custom, frame) {
  emitter_ = std::make_shared<Emitter>(this);
}

void ParticleBurstButton::layoutSubviews() {
  Button::layoutSubviews();
  if (emitter_->superview().get() != this) addSubview(emitter_);
  // Three times the button's size around its centre: room for the particles to fly.
  Rect b = bounds();
  Rect around = b.insetBy(-b.width(), -b.height());
  if (emitter_->frame() != around) emitter_->setFrame(around);
  // Behind the title and image: the burst shows around them, never over the count.
  if (subviews().front() != emitter_) sendSubviewToBack(emitter_);
}

void ParticleBurstButton::popOutsideWithDuration(double duration) { pop(1.3, duration); }

void ParticleBurstButton::popInsideWithDuration(double duration) { pop(0.8, duration); }

void ParticleBurstButton::pop(double scale, double duration) {
  auto a = KeyframeAnimation::make("transform");
  AffineTransform base = transform();
  a->values = {base, base.scaledBy(scale, scale), base};
  a->keyTimes = {0, 0.5, 1};
  a->timingFunctions = {TimingFunction::named(TimingFunction::Name::EaseOut),
                        TimingFunction::named(TimingFunction::Name::EaseIn)};
  a->duration = duration > 0 ? duration : 0.25;
  layer()->addAnimation(a, kPopAnimationKey);
}

void ParticleBurstButton::animate() {
  layoutIfNeeded();
  if (emitter_->superview().get() != this) layoutSubviews();
  burstStart_ = Layer::mediaTime();
  emitter_->setNeedsDisplay();
  // Redraw once more when the burst is over so that nothing stays on screen.
  std::weak_ptr<bool> alive = alive_;
  double start = burstStart_;
  base::RunLoop::main().after(kBurstDuration, [this, alive, start] {
    if (alive.expired() || burstStart_ != start) return;
    burstStart_ = -1;
    emitter_->setNeedsDisplay();
  });
}

void ParticleBurstButton::stopAnimation() {
  burstStart_ = -1;
  emitter_->setNeedsDisplay();
}

bool ParticleBurstButton::isBursting() const {
  return burstStart_ >= 0 && Layer::mediaTime() - burstStart_ < kBurstDuration;
}

std::vector<ParticleBurstButton::Particle> ParticleBurstButton::particles() const {
  std::vector<Particle> out;
  if (!isBursting()) return out;
  double t = Layer::mediaTime() - burstStart_;
  Rect b = bounds();
  Point centre = b.center();
  double reach = std::max(b.width(), b.height()) * 0.9;
  double base = particleImage_ ? std::max(particleImage_->size().width, particleImage_->size().height) : kDotSize;
  for (int i = 0; i < kParticleCount; ++i) {
    double life = kBurstDuration * (0.6 + 0.4 * spread(i, 0.381966));
    if (i == 0) life = kBurstDuration;
    if (t >= life) continue;
    double f = t / life;
    double angle = 2 * std::numbers::pi * (i + 0.5 * spread(i, 0.618034)) / kParticleCount;
    double distance = reach * (0.55 + 0.45 * spread(i, 0.754878)) * (1 - (1 - f) * (1 - f));
    double scale = particleScale_ + particleScaleRange_ * (2 * spread(i, 0.569840) - 1);
    Particle p;
    p.center = Point(centre.x + std::cos(angle) * distance, centre.y + std::sin(angle) * distance);
    p.size = std::max(0.0, base * scale);
    p.alpha = 1 - f;
    if (p.size > 0) out.push_back(p);
  }
  return out;
}

}  // namespace ui
