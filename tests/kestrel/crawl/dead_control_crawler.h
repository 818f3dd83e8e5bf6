#pragma once
// The dead-control crawler. On a screen it finds every place the user can tap: each visible,
// enabled control, each view that answers a tap, each editable text, and each row or item of a
// list that lights up when touched. From the same starting state each time (the caller opens the
// screen again), it taps each one once at a point the window's hit testing sends to it, lets the
// run loop's virtual clock run, and records what changed: the drawing of the screen, a request
// that reached the services, a page pushed, presented or shown, a notification posted, an outside
// address opened, a sound played. A tap that changed none of them is a dead control.
//
// What changes by itself (a countdown, a marquee, a carousel) is learnt first: the screen is
// opened and left alone for as long as a tap is given, twice, and what moved then (or differs
// between the two openings) is not counted, nor are the requests and notifications of that idle
// time. A tap that showed nothing is given more time, real and virtual, before it is called dead
// (a websocket's reply or a decoder's work comes on other threads).
//
// With KESTREL_CRAWL_PICTURES naming a folder, the pictures compared are written there.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/geometry/geometry.h"
#include "platform/ui/image/bitmap.h"
#include "platform/ui/views/view.h"

namespace crawl {

// A place to tap.
struct Target {
  // What the report calls it: its kind and words ("ui::Button \"发送\""), or its place when it
  // has no words, and the row it sits in; a second one of the same name gets "#2".
  std::string name;
  // What it is without its words (its kind and row, or its kind and place), to find it again
  // when the words changed between openings (a list whose order or contents moved).
  std::string key;
  // Its kind and its place in the view tree: from its window down, each view by its kind and
  // its number among the views of that kind beside it, a row by its index path. It finds the
  // target again when its words and its point both moved (a row grown by a longer text).
  std::string path;
  // Where it is tapped (screen points).
  ui::Point point;
  std::weak_ptr<ui::View> view;
  bool row = false;
};

// The places to tap on the screen now, in the order of the view trees.
std::vector<Target> findTargets();
// The target among `targets` that is `wanted` found again on the screen opened anew: the same
// kind with the same words (in the same row); else the same place in the view tree; else the
// same kind in the same row or at the same point. Null when none is.
const Target* findAgain(const std::vector<Target>& targets, const Target& wanted);
// A point (screen) where a tap goes to the view through the hit testing of the windows, trying
// its centre first, or none.
std::optional<ui::Point> tapPoint(const ui::View& view);
// The place to tap that a touch at the screen point goes to now: the nearest target at or above
// the view the windows' hit testing gives it, named and placed in the view tree as findTargets
// does; none when the touch stops at nothing that takes taps (a backdrop, a control turned off, a
// window holding the touches while something goes away).
std::optional<Target> targetAt(const ui::Point& screen);
// The part of the view a touch can reach, in its window's coordinates, or none.
std::optional<ui::Rect> touchableRect(const ui::View& view);
// When `view` is a text being edited with the keyboard up, whether the user sees it above the
// keyboard: the fault in words when it is not (a field or short text wholly above the keyboard's
// top, a tall text at least its first lines), none otherwise.
std::optional<std::string> textUnderKeyboard(const ui::View& view);
// A view's class as written ("ui::Button").
std::string classOf(const ui::View& view);
// The screen as drawn at one pixel per point, the status bar left blank.
ui::Bitmap drawScreen();
// With KESTREL_CRAWL_PICTURES naming a folder, writes the picture there ("<n>.png") and says on
// the output what it shows; nothing otherwise.
void keepPicture(const ui::Bitmap& picture, const std::string& what);

// Waits (up to `realSeconds` of real time) until no transfer is running, no picture is loading
// and the queues are empty; whether it got there.
bool waitForQuiet(double realSeconds = 20);
// Lets `seconds` of virtual time pass in small steps, letting the network fall quiet before each.
void letTimePass(double seconds);
// While the services hold their replies back on purpose (a slow network the app must show it
// waits for), waitForQuiet runs what is due without waiting for the network.
void setNetworkHeld(bool held);
// While set, called at every step of letTimePass: a check that watches what the screen shows
// as time passes.
void setTimeWatch(std::function<void()> watch);

// What one tap (or the same time with no tap) changed.
struct Effects {
  bool drawing = false;
  bool pages = false;
  std::vector<std::string> requests;       // those not also sent while the screen sat idle
  std::vector<std::string> notifications;  // likewise
  std::vector<std::string> openedURLs;
  std::vector<std::string> sounds;
  bool any() const {
    return drawing || pages || !requests.empty() || !notifications.empty() || !openedURLs.empty() || !sounds.empty();
  }
  std::string summary() const;
};

class Crawler {
 public:
  struct Hooks {
    // Brings the app back to where every screen is opened from, then opens the screen; false
    // when the screen could not be shown.
    std::function<bool()> open;
    // The requests the services answered since the last call, one line each.
    std::function<std::vector<std::string>()> takeRequests;
  };
  // Virtual seconds a tap is given to show its effect.
  static constexpr double kTapTime = 1.2;

  explicit Crawler(Hooks hooks) : hooks_(std::move(hooks)) {}

  struct Result {
    bool opened = false;
    std::vector<std::string> tapped;  // "name: effects" for each target
    std::vector<std::string> dead;    // the names of the targets whose tap changed nothing
    std::vector<std::string> alive;   // and of those whose tap changed something
    std::vector<std::string> lost;    // targets not found again (by name, place in the tree or key)
    std::vector<std::string> underKeyboard;  // "name: fault" for each text tapped and left under the keyboard
    // "name: fault" for each text still typed in after a tap beside it, on the page it serves
    std::vector<std::string> typingBeside;
  };
  // Crawls the screen that `open` shows. `skip` leaves out targets by name.
  Result crawl(const std::function<bool(const Target&)>& skip = nullptr);

 private:
  Hooks hooks_;
};

}  // namespace crawl
