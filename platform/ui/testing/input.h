#pragma once
// Synthetic input for tests and the window host: touches, typing and shakes delivered as
// the platform would deliver them, through Application::sendTouches and the first
// responder. Gestures take time on the run loop's clock (RunLoop::main().advance), so that
// timers of recognisers and animations run as they would.
//
// Points are screen points, or points in a view's coordinates where a view is given. A
// view must be in a visible window to be touched.
//
// A finger waits for what is coming or going with its animation (an alert, a sheet, a presented
// page, a push, the keyboard): meanwhile the windows take no touch, so every gesture here first
// lets the clock run until they take touches again (at most a few seconds). A gesture is a
// finger's own, not a double tap's second: where the last tap's view went away at it, it also
// lets the multi-tap time pass first. Only `secondTapAt` does not wait: it is the second tap of a
// quick double tap.
#include <string>
#include <vector>

#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/views/view.h"

namespace ui::input {

// A view's point on the screen (its centre by default).
Point screenPoint(const View& view);
Point screenPoint(const View& view, const Point& local);

// Taps at a point: down, 0.05 s, up; several taps 0.1 s apart.
void tapAt(const Point& screen, int taps = 1);
// One tap at once, whatever goes away meanwhile (it may land on a window that takes no touch).
void secondTapAt(const Point& screen);
// Lets the clock run until the windows take touches again (at the point, when given: not the
// second tap of a quick double tap there); whether they do.
bool waitUntilTouchesTaken();
bool waitUntilTouchesTaken(const Point& screen);
// Taps the view's centre. False (and nothing sent) when the touch would not reach the
// view or one of its subviews (hidden, covered, outside its window).
bool tap(const ViewPtr& view, int taps = 1);
// A press held still for `duration` seconds.
void longPressAt(const Point& screen, double duration = 1.0);
bool longPress(const ViewPtr& view, double duration = 1.0);
// One finger along a path of screen points over `duration` seconds (moves every 1/60 s).
void drag(const std::vector<Point>& path, double duration = 0.3);
// A drag between two points of a view.
void drag(const ViewPtr& view, const Point& from, const Point& to, double duration = 0.3);
// A quick stroke of `distance` points from the view's centre in a direction.
void swipe(const ViewPtr& view, SwipeGestureRecognizer::Direction direction, double distance = 100,
           double duration = 0.15);
// Two fingers 100 points apart across the view's centre moving to `scale` times that.
void pinch(const ViewPtr& view, double scale, double duration = 0.3);

// Types into the first responder, one composed character at a time ("\n" is the return
// key). False when the first responder does not take text.
bool typeText(const std::string& text);
// Presses the delete key `times` times. False when the first responder does not take text.
bool deleteBackward(int times = 1);
// A shake: motion began, 0.1 s, motion ended.
void shake();

}  // namespace ui::input
