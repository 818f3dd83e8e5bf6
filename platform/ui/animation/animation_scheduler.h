#pragma once
// Ends layer animations on the run loop's clock: keeps one timer at the earliest end of a
// running animation, and when it fires starts and stops the animations that are due
// (removing those that are removed on completion and telling their delegates).
#include <functional>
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
  // Removes every running animation (the program quits): what their completions hold goes with
  // the run loop's queue, and a view kept only by its own animation's completion is freed.
  void removeAllAnimations();

  // The layers whose presentation moves on with the clock now: those with an animation
  // running on a timeline that is not paused, and those that move with it by themselves
  // (Layer::setMovesWithClock). The screen draws them again on every frame while they show.
  void forEachMovingLayer(const std::function<void(Layer&)>& visit);
  // Whether all the layer moves now is its place and size ("position", "bounds" and their
  // parts), by animations alone: nothing in what it shows changes but where.
  bool movesOnlyItsPlace(const Layer& layer) const;
  // Drawing that changes at a known media time (Layer::setNeedsDisplayAt): those due by `now`
  // are told to draw again; answers the earliest time still to come (infinity: none).
  void redrawAt(const std::shared_ptr<Layer>& layer, double mediaTime);
  double redrawDue(double now);

 private:
  void reschedule();
  std::vector<std::weak_ptr<Layer>> layers_;
  struct Redraw {
    std::weak_ptr<Layer> layer;
    double time;
  };
  std::vector<Redraw> redraws_;
  std::shared_ptr<base::Timer> timer_;
  bool updating_ = false;
};

}  // namespace ui
