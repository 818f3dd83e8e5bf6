#pragma once
// Ends layer animations on the run loop's clock: keeps one timer at the earliest end of a
// running animation, and when it fires starts and stops the animations that are due
// (removing those that are removed on completion and telling their delegates).
#include <memory>
#include <vector>

namespace base {
class Timer;
}

namespace ui {

class Layer;

class AnimationScheduler {
 public:
  static AnimationScheduler& shared();
  AnimationScheduler() = default;
  ~AnimationScheduler();
  // A layer's animations or timing changed: work out the next due time again.
  void layerChanged(const std::shared_ptr<Layer>& layer);
  // Starts and stops whatever is due now.
  void update();
  // Number of layers with running animations (for tests).
  size_t activeLayerCount();

 private:
  void reschedule();
  std::vector<std::weak_ptr<Layer>> layers_;
  std::shared_ptr<base::Timer> timer_;
  bool updating_ = false;
};

}  // namespace ui
