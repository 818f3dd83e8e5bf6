#pragma once
// Touches and events as the window delivers them. Every touch has one object for its whole
// life (began → moved… → ended or cancelled), shared by the view and the gesture
// recognisers that see it.
#include <memory>
#include <vector>

#include "platform/ui/geometry/geometry.h"

namespace ui {

class View;
class Window;
class GestureRecognizer;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

class Touch {
 public:
  TouchPhase phase() const { return phase_; }
  // Number of quick taps at this place, the current one included (1 for a single tap).
  int tapCount() const { return tapCount_; }
  // Monotonic time of the last change.
  double timestamp() const { return timestamp_; }
  // The view the touch began in (hit-tested once) and its window.
  std::shared_ptr<View> view() const { return view_.lock(); }
  std::shared_ptr<Window> window() const { return window_.lock(); }
  // The location in a view's coordinates; null means the window's.
  Point locationInView(const std::shared_ptr<const View>& view) const;
  Point previousLocationInView(const std::shared_ptr<const View>& view) const;
  // The recognisers that receive this touch.
  const std::vector<std::weak_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

 private:
  friend class Window;
  friend class Application;
  friend class GestureArena;
  TouchPhase phase_ = TouchPhase::Began;
  int tapCount_ = 1;
  double timestamp_ = 0;
  double began_ = 0;        // when the finger came down
  Point location_;          // in the window
  Point previousLocation_;  // in the window
  std::weak_ptr<View> view_;
  std::weak_ptr<Window> window_;
  std::vector<std::weak_ptr<GestureRecognizer>> recognizers_;
  bool deliverToView_ = true;  // false once a recogniser cancelled the touch in its view
};

using TouchPtr = std::shared_ptr<Touch>;
using TouchSet = std::vector<TouchPtr>;

enum class EventType { Touches, Motion };
enum class EventSubtype { None, MotionShake };

struct Event {
  EventType type = EventType::Touches;
  EventSubtype subtype = EventSubtype::None;
  double timestamp = 0;
  // Every touch of the sequence, changed or not.
  TouchSet allTouches;
};

}  // namespace ui
