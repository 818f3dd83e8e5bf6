#pragma once
// Gesture recognisers. A recogniser attached to a view sees the touches that begin in that
// view or its subviews before the views do, and moves through states:
//   discrete (tap, swipe):         Possible → Recognized (= Ended) or Failed
//   continuous (long press, pan,
//   pinch):                         Possible → Began → Changed… → Ended or Cancelled, or Failed
// Its actions run on every state change except to Possible and Failed. When one recogniser
// begins or is recognised, the other undecided recognisers of the same touches fail,
// unless one of their delegates allows simultaneous recognition. A recogniser that must
// wait for another to fail (requireToFail) holds its recognition until the other fails and
// fails itself if the other succeeds. Recognisers are reset to Possible once their touches
// are gone and they reached a final state.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/views/event.h"

namespace ui {

class GestureRecognizer;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };
inline constexpr GestureState kGestureRecognized = GestureState::Ended;

class GestureRecognizerDelegate {
 public:
  virtual ~GestureRecognizerDelegate() = default;
  virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
  virtual bool shouldReceiveTouch(GestureRecognizer&, const Touch&) { return true; }
  virtual bool shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer& /*other*/) { return false; }
  virtual bool shouldRequireFailureOf(GestureRecognizer&, GestureRecognizer& /*other*/) { return false; }
  virtual bool shouldBeRequiredToFailBy(GestureRecognizer&, GestureRecognizer& /*other*/) { return false; }
};

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
 public:
  using Action = std::function<void(GestureRecognizer&)>;

  explicit GestureRecognizer(Action action = nullptr);
  virtual ~GestureRecognizer();
  GestureRecognizer(const GestureRecognizer&) = delete;
  GestureRecognizer& operator=(const GestureRecognizer&) = delete;

  // ---- Target–action ---------------------------------------------------------------------
  // Returns an id for removeTarget.
  int addTarget(Action action);
  // A member function of a target held weakly (skipped once the target is gone).
  template <class T, class R>
  int addTarget(const std::shared_ptr<T>& target, void (T::*method)(R&)) {
    std::weak_ptr<T> weak = target;
    return addTarget([weak, method](GestureRecognizer& g) {
      auto strong = weak.lock();
      auto* r = dynamic_cast<R*>(&g);
      if (strong && r) ((*strong).*method)(*r);
    });
  }
  void removeTarget(int id);
  void removeAllTargets();

  // ---- State and configuration -----------------------------------------------------------
  GestureState state() const { return state_; }
  std::shared_ptr<View> view() const { return view_.lock(); }
  bool isEnabled() const { return enabled_; }
  // Disabling ends a gesture in progress (cancelled) or an undecided one (failed).
  void setEnabled(bool enabled);
  bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
  void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
  bool delaysTouchesBegan() const { return delaysTouchesBegan_; }
  void setDelaysTouchesBegan(bool delays) { delaysTouchesBegan_ = delays; }
  bool delaysTouchesEnded() const { return delaysTouchesEnded_; }
  void setDelaysTouchesEnded(bool delays) { delaysTouchesEnded_ = delays; }
  // This recogniser recognises only after `other` failed.
  void requireToFail(const std::shared_ptr<GestureRecognizer>& other);
  std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { delegate_ = std::move(delegate); }

  // ---- Touches ---------------------------------------------------------------------------
  // The centre of the touches (their last places once they ended); null: the window.
  Point locationInView(const std::shared_ptr<const View>& view) const;
  size_t numberOfTouches() const { return touches_.size(); }
  Point locationOfTouch(size_t index, const std::shared_ptr<const View>& view) const;

  // ---- For subclasses --------------------------------------------------------------------
  virtual void touchesBegan(const TouchSet& /*touches*/, const Event& /*event*/) {}
  virtual void touchesMoved(const TouchSet& /*touches*/, const Event& /*event*/) {}
  virtual void touchesEnded(const TouchSet& /*touches*/, const Event& /*event*/) {}
  virtual void touchesCancelled(const TouchSet& touches, const Event& event);
  // Back to the initial condition (after the gesture ended or failed).
  virtual void reset() {}
  virtual bool canPrevent(const GestureRecognizer& /*other*/) const { return true; }
  virtual bool canBePrevented(const GestureRecognizer& /*by*/) const { return true; }
  // Discrete recognisers go straight from Possible to Recognized.
  virtual bool isDiscrete() const { return false; }

 protected:
  // Asks for a state change; the arena decides (it may hold or refuse it).
  void setState(GestureState state);
  const TouchSet& touches() const { return touches_; }
  // Touches that moved farther than this from where they began end a tap or long press.
  static constexpr double kAllowableMovement = 10;

 private:
  friend class View;
  friend class GestureArena;
  void attachToView(const std::shared_ptr<View>& view);
  void detachFromView();
  void fireActions();

  struct Target {
    int id;
    Action action;
  };
  std::vector<Target> targets_;
  int nextTargetId_ = 1;
  GestureState state_ = GestureState::Possible;
  std::weak_ptr<View> view_;
  std::weak_ptr<GestureRecognizerDelegate> delegate_;
  std::vector<std::weak_ptr<GestureRecognizer>> requiredToFail_;
  bool enabled_ = true;
  bool cancelsTouchesInView_ = true;
  bool delaysTouchesBegan_ = false;
  bool delaysTouchesEnded_ = true;
  TouchSet touches_;
  // Where the touches were last, in window coordinates, and their window.
  std::vector<Point> lastLocations_;
  std::weak_ptr<Window> lastWindow_;
  // A recognition held until the recognisers this one waits for have failed.
  bool pending_ = false;
  GestureState pendingState_ = GestureState::Possible;
};

using GestureRecognizerPtr = std::shared_ptr<GestureRecognizer>;

// Takes part in every touch sequence: hands touches to recognisers and settles their
// competition. One per process (reset with the process state).
class GestureArena {
 public:
  static GestureArena& shared();
  // Recognisers see a phase of touches (they are listed on each touch).
  void deliver(TouchPhase phase, const TouchSet& touches, const Event& event);
  // After an event: recognisers in a final state without touches go back to Possible.
  void settle();
  // A recogniser asks for a state.
  void request(GestureRecognizer& recognizer, GestureState state);
  // Recognisers taking part now (for tests).
  size_t activeCount();

 private:
  bool simultaneous(GestureRecognizer& a, GestureRecognizer& b) const;
  std::vector<std::shared_ptr<GestureRecognizer>> requirements(GestureRecognizer& g);
  void recognize(GestureRecognizer& g, GestureState state);
  void failed(GestureRecognizer& g);
  void cancelTouchesInViews(GestureRecognizer& g);
  void maybeReset(GestureRecognizer& g);
  void join(GestureRecognizer& g);
  std::vector<std::shared_ptr<GestureRecognizer>> active();

  std::vector<std::weak_ptr<GestureRecognizer>> active_;
  Event lastEvent_;
};

}  // namespace ui
