#pragma once
// The concrete gesture recognisers: tap, long press, pan, swipe and pinch.
#include <memory>

#include "platform/base/run_loop.h"
#include "platform/ui/gestures/gesture_recognizer.h"

namespace ui {

// The mean of the touches' locations in window coordinates; the origin when there are none.
Point centroidOf(const TouchSet& touches);

// Recognised when the required number of taps (default 1) with the required number of
// fingers ends, each tap starting within 0.35 s of the previous one and no finger moving
// more than 10 points. Waiting longer than 0.35 s for the next tap, or moving, fails it.
class TapGestureRecognizer : public GestureRecognizer {
 public:
  static constexpr double kMaximumTapInterval = 0.35;
  using GestureRecognizer::GestureRecognizer;
  static std::shared_ptr<TapGestureRecognizer> make(Action action = nullptr) {
    return std::make_shared<TapGestureRecognizer>(std::move(action));
  }
  int numberOfTapsRequired() const { return tapsRequired_; }
  void setNumberOfTapsRequired(int taps) { tapsRequired_ = taps < 1 ? 1 : taps; }
  int numberOfTouchesRequired() const { return touchesRequired_; }
  void setNumberOfTouchesRequired(int touches) { touchesRequired_ = touches < 1 ? 1 : touches; }
  bool isDiscrete() const override { return true; }

  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void reset() override;

 private:
  void startWaiting();
  int tapsRequired_ = 1;
  int touchesRequired_ = 1;
  int taps_ = 0;
  size_t maxTouches_ = 0;
  Point start_;
  std::shared_ptr<base::Timer> timer_;
};

// Begins once the fingers stayed down for the minimum duration (0.5 s) without moving more
// than the allowable movement (10 points); changes as they move; ends when they lift.
class LongPressGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  static std::shared_ptr<LongPressGestureRecognizer> make(Action action = nullptr) {
    return std::make_shared<LongPressGestureRecognizer>(std::move(action));
  }
  double minimumPressDuration() const { return minimumDuration_; }
  void setMinimumPressDuration(double seconds) { minimumDuration_ = seconds; }
  double allowableMovement() const { return allowableMovement_; }
  void setAllowableMovement(double points) { allowableMovement_ = points; }
  int numberOfTouchesRequired() const { return touchesRequired_; }
  void setNumberOfTouchesRequired(int touches) { touchesRequired_ = touches < 1 ? 1 : touches; }

  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void reset() override;

 private:
  double minimumDuration_ = 0.5;
  double allowableMovement_ = kAllowableMovement;
  int touchesRequired_ = 1;
  Point start_;
  std::shared_ptr<base::Timer> timer_;
};

// Begins when the fingers moved 10 points from where they went down; the translation is
// the movement of their centre since then (in a view's coordinates), the velocity its
// speed over the last move, in points per second.
class PanGestureRecognizer : public GestureRecognizer {
 public:
  static constexpr double kHysteresis = 10;
  using GestureRecognizer::GestureRecognizer;
  static std::shared_ptr<PanGestureRecognizer> make(Action action = nullptr) {
    return std::make_shared<PanGestureRecognizer>(std::move(action));
  }
  int minimumNumberOfTouches() const { return minTouches_; }
  void setMinimumNumberOfTouches(int n) { minTouches_ = n < 1 ? 1 : n; }
  int maximumNumberOfTouches() const { return maxTouches_; }
  void setMaximumNumberOfTouches(int n) { maxTouches_ = n; }
  // Null view: window coordinates.
  Point translationInView(const std::shared_ptr<const View>& view) const;
  void setTranslation(const Point& translation, const std::shared_ptr<const View>& view);
  Point velocityInView(const std::shared_ptr<const View>& view) const;

  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void reset() override;

 private:
  Point centroid() const;  // window coordinates
  int minTouches_ = 1;
  int maxTouches_ = 1 << 30;
  Point start_;        // where the gesture began (window)
  Point origin_;       // translation reference (window)
  Point last_;         // last centroid (window)
  Point velocity_;     // window points per second
  double lastTime_ = 0;
};

// Recognised when the fingers travel at least 50 points in one of the permitted directions
// (right by default) while straying less than half as far across it, within 0.5 s.
class SwipeGestureRecognizer : public GestureRecognizer {
 public:
  static constexpr double kMinimumDistance = 50;
  static constexpr double kMaximumDuration = 0.5;
  enum Direction : unsigned { Right = 1u << 0, Left = 1u << 1, Up = 1u << 2, Down = 1u << 3 };
  using GestureRecognizer::GestureRecognizer;
  static std::shared_ptr<SwipeGestureRecognizer> make(Action action = nullptr) {
    return std::make_shared<SwipeGestureRecognizer>(std::move(action));
  }
  unsigned direction() const { return direction_; }
  void setDirection(unsigned directions) { direction_ = directions; }
  int numberOfTouchesRequired() const { return touchesRequired_; }
  void setNumberOfTouchesRequired(int n) { touchesRequired_ = n < 1 ? 1 : n; }
  bool isDiscrete() const override { return true; }

  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void reset() override;

 private:
  unsigned direction_ = Right;
  int touchesRequired_ = 1;
  Point start_;
  double startTime_ = 0;
};

// Two fingers: begins when their distance changes; scale is the distance over the
// distance when they went down, velocity the scale's change per second.
class PinchGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  static std::shared_ptr<PinchGestureRecognizer> make(Action action = nullptr) {
    return std::make_shared<PinchGestureRecognizer>(std::move(action));
  }
  double scale() const { return scale_; }
  void setScale(double scale);
  double velocity() const { return velocity_; }

  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void reset() override;

 private:
  double distance() const;
  double startDistance_ = 0;
  double base_ = 1;  // the scale at the start distance (setScale moves it)
  double scale_ = 1;
  double velocity_ = 0;
  double lastTime_ = 0;
};

}  // namespace ui
