// The double-tap check, over the crawler's stops. For each control of a stop, from the stop opened
// anew and with every reply of the services held back: two taps 50 ms apart at the control's
// place, through the windows' hit testing, as a finger gives them; each alert or action sheet
// that opens then is confirmed the same way (its first button that does not cancel, tapped
// twice); then the replies go and the app settles, and an alert their answers open is confirmed
// in turn, replies held again. What the control did is then judged:
// - a changing request (isChangingRequest) sent twice fails, unless the screen flipped at the
//   first tap and back at the second (a toggle that acts on every tap) and what it shows once
//   settled is what a fresh opening shows from the services' state;
// - a toggle whose settled screen differs from a fresh opening fails too;
// - two alerts, two pages on one stack, two presented pages or two dialogs of one class over the
//   window at once fail, and so do two pages popped from one stack;
// - a second tap that goes to another place to tap than the first (what the first tap took away,
//   a closing alert, sheet, page or keyboard, uncovered it or moved it under the finger) fails:
//   it would act for a control the player did not tap.
// Requests and alerts of the stop left alone for the same time are not the control's.
//
// A stop's controls that make a choice (Stop::choices) are also tapped twice with the replies
// going: the first tap answered and the app settled before the second, which is then a tap on the
// choice already made and fails on any changing request it sends.
//
// Two more paths that send are tried the same way, replies held: each text field of the stop
// whose Return sends is given Return twice (back in the field for the second when the first took
// the keyboard away); and each pair of controls of the stop that send a changing request of one
// kind is tapped one after the other. A pair fails on two changing requests to one resource (the
// same call with the same parameters but times and signatures: two passport logins, two claims
// of one bag) and on two dialogs, alerts or pages at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/controls/text_input.h"
#include "platform/ui/controls/text_view.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/views/responder.h"
#include "platform/ui/window/window.h"
#include "services/core/context.h"
#include "services/core/request.h"
#include "services/kestrel_services.h"
#include "tests/kestrel/crawl/crawl_app.h"
#include "tests/kestrel/crawl/first_launch_road.h"

namespace crawl {

namespace {

// Virtual seconds between the two taps of a finger's double tap (from one's end to the other's
// start), and after them while the replies are held.
constexpr double kBetweenTaps = 0.05;
constexpr double kHeldTime = 0.6;
// Rounds of "confirm what opened, release, settle": an alert a reply opens is confirmed too.
constexpr int kRounds = 3;

// Words that name a reading when a call's verb begins with one.
constexpr const char* kReadings[] = {"show", "get", "list", "search", "recommend", "query", "lookup", "load", "fetch",
                                     "read", "index", "time", "info", "detail", "version", "my_", "has", "is"};

// A request kind without the parameters its path carries ("/time/…": the time, a key, a session),
// so that the same call made twice is counted as one kind.
std::string callOf(const std::string& kind) {
  const auto parameters = kind.find("/time/");
  return parameters == std::string::npos ? kind : kind.substr(0, parameters);
}

// The verb of a request kind: its act, else the last part of its path before the parameters it
// carries ("/time/…"); a last part that is a bare reading word goes with the part before it
// ("code/get" → "code_get": a code is claimed).
std::string verbOf(const std::string& kind) {
  if (auto act = kind.find(" act="); act != std::string::npos) {
    return kind.substr(act + 5, kind.find(' ', act + 5) - act - 5);
  }
  auto at = kind.find(" /");
  std::string path = at == std::string::npos ? kind : kind.substr(at + 1);
  path = path.substr(0, path.find(' '));
  if (auto parameters = path.find("/time/"); parameters != std::string::npos) path.erase(parameters);
  while (!path.empty() && path.back() == '/') path.pop_back();
  const auto slash = path.rfind('/');
  std::string last = path.substr(slash + 1);
  const bool bare = std::any_of(std::begin(kReadings), std::end(kReadings), [&last](const char* word) { return last == word; });
  if (bare && slash != std::string::npos && slash > 0) {
    const std::string before = path.substr(0, slash);
    last = before.substr(before.rfind('/') + 1) + "_" + last;
  }
  return last;
}

// What stands on the screen, counted by layer: alerts, the pages of each navigation stack, the
// pages presented, the dialogs over the app's window by class.
using Layers = std::map<std::string, long>;

Layers layersNow(AppDelegate& app) {
  Layers out;
  out["alerts"] = static_cast<long>(ui::AlertPanel::visiblePanels().size());
  auto count = [&out](const std::string& layer, const ui::ViewControllerPtr& page) {
    if (auto stack = std::dynamic_pointer_cast<ui::NavigationController>(page)) {
      out[layer] = static_cast<long>(stack->viewControllers().size());
    }
  };
  auto tabs = app.tabBarController();
  if (!tabs) return out;
  for (size_t tab = 0; tab < tabs->viewControllers().size(); ++tab) count("pages of tab " + std::to_string(tab), tabs->viewControllers()[tab]);
  long presented = 0;
  for (auto shown = tabs->presentedViewController(); shown && presented < 8; shown = shown->presentedViewController()) {
    ++presented;
    count("pages of presented page " + std::to_string(presented), shown);
    if (shown->presentedViewController() == shown) break;
  }
  out["presented pages"] = presented;
  // A dialog over the window: a view over the app that takes the touches of at least half of it
  // (a notice that lets touches through, or a small one, is no dialog).
  if (auto window = app.window()) {
    const auto whole = window->bounds();
    for (const auto& view : window->subviews()) {
      if (view == tabs->view() || view->isHidden() || !view->isUserInteractionEnabled()) continue;
      const auto covered = view->frame().intersection(whole);
      if (covered.size.width * covered.size.height * 2 < whole.size.width * whole.size.height) continue;
      if (view->hitTest(view->bounds().center(), nullptr)) ++out["dialogs: " + classOf(*view)];
    }
  }
  return out;
}

// What went wrong with the layers: one risen by two or more, a stack fallen by two or more.
std::vector<std::string> layerFaults(const Layers& before, const std::vector<Layers>& seen) {
  std::map<std::string, long> most, least;
  for (const auto& layers : seen) {
    for (const auto& [layer, n] : layers) {
      most[layer] = std::max(most.count(layer) ? most[layer] : n, n);
      least[layer] = std::min(least.count(layer) ? least[layer] : n, n);
    }
  }
  std::vector<std::string> out;
  for (const auto& [layer, n] : most) {
    const long was = before.count(layer) ? before.at(layer) : 0;
    if (n - was >= 2) out.push_back("opened " + std::to_string(n - was) + " " + layer);
    if (layer.rfind("pages of", 0) == 0 && was - least[layer] >= 2) {
      out.push_back("popped " + std::to_string(was - least[layer]) + " " + layer);
    }
  }
  return out;
}

// Whether the drawing of a rect (screen points) differs between two pictures of the screen.
bool differsIn(const ui::Bitmap& a, const ui::Bitmap& b, const ui::Rect& rect) {
  if (a.width() != b.width() || a.height() != b.height()) return true;
  int count = 0;
  const int x0 = std::max(0, static_cast<int>(rect.origin.x)), y0 = std::max(0, static_cast<int>(rect.origin.y));
  const int x1 = std::min(a.width(), static_cast<int>(rect.maxX())), y1 = std::min(a.height(), static_cast<int>(rect.maxY()));
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (a.row(y)[x] != b.row(y)[x] && ++count > 2) return true;
    }
  }
  return false;
}

// Whether two places to tap are one control to the finger: the same view, the same place in the
// view tree, or the other face of one toggle (play and pause: a sibling of the same frame shown
// in its place).
bool oneControl(const Target& a, const Target& b) {
  auto first = a.view.lock(), second = b.view.lock();
  if (first == second || a.path == b.path) return true;
  return first && second && first->superview() && first->superview() == second->superview() && first->frame() == second->frame();
}

// The second tap of a double tap at the point, given at once: a finger does not wait for what
// the first tap closes. The place it went to, when that is another place to tap than `first`.
std::optional<std::string> secondTapAt(const ui::Point& point, const std::optional<Target>& first) {
  auto second = targetAt(point);
  ui::input::secondTapAt(point);
  if (!second || (first && oneControl(*first, *second))) return std::nullopt;
  return second->name;
}

// What one try of a path that sends left on the screen: the layers seen while held and after each
// round, the alerts already confirmed, and the places a second tap went to instead.
struct Try {
  std::vector<Layers> seen;
  std::set<const ui::AlertPanel*> confirmed;
  std::vector<std::string> fellTo;
  explicit Try(const std::vector<std::shared_ptr<ui::AlertPanel>>& shown) {
    for (const auto& panel : shown) confirmed.insert(panel.get());
  }
  // Its faults besides the requests: layers risen or fallen by two, second taps that went astray.
  std::vector<std::string> faults(const Layers& before) const {
    auto out = layerFaults(before, seen);
    for (const auto& other : fellTo) out.push_back("the second tap went to " + other);
    return out;
  }
};

// Two taps at a point, 50 ms apart; replies held meanwhile.
void doubleTapAt(DeadControlsTest& test, const ui::Point& point, Try& attempt) {
  const auto first = targetAt(point);
  ui::input::tapAt(point);
  test.passHeld(kBetweenTaps);
  if (auto other = secondTapAt(point, first)) attempt.fellTo.push_back(*other);
}

// Rounds of "confirm what opened, release, settle": each new alert or sheet is confirmed with a
// double tap of its first button that does not cancel, then the replies go and the app settles;
// an alert their answers opened is confirmed in turn, replies held again.
void settleRounds(DeadControlsTest& test, Try& attempt) {
  AppDelegate& app = *test.app();
  for (int round = 0; round < kRounds; ++round) {
    for (const auto& panel : ui::AlertPanel::visiblePanels()) {
      if (!attempt.confirmed.insert(panel.get()).second || panel->buttons().empty()) continue;
      long index = 0;
      while (index < panel->numberOfButtons() - 1 && index == panel->cancelButtonIndex()) ++index;
      auto button = panel->buttons()[static_cast<size_t>(index)];
      if (auto point = button ? tapPoint(*button) : std::nullopt) {
        doubleTapAt(test, *point, attempt);
        test.passHeld(kHeldTime);
        attempt.seen.push_back(layersNow(app));
      }
    }
    test.releaseReplies();
    letTimePass(Crawler::kTapTime);
    attempt.seen.push_back(layersNow(app));
    const auto panels = ui::AlertPanel::visiblePanels();
    if (std::all_of(panels.begin(), panels.end(), [&](const auto& p) { return attempt.confirmed.count(p.get()) > 0; })) break;
    test.holdReplies();
  }
  test.releaseReplies();
}

// A text the check types into an empty field before its Return: digits, which a code, a phone
// and an account field all take.
constexpr const char* kSampleText = "123456";

ui::TextInput* typingInput() { return dynamic_cast<ui::TextInput*>(ui::FirstResponderRegistry::current().get()); }

// The names of a call's parameters that change from one request to the next (times, signatures,
// one-time keys and sessions): left out of the resource a request changes.
constexpr const char* kPassingParameters[] = {"time", "key", "snpwd", "sessionid", "sign", "_sign", "t", "_t", "timestamp", "nonce"};

bool passing(const std::string& name) {
  return std::any_of(std::begin(kPassingParameters), std::end(kPassingParameters), [&name](const char* p) { return name == p; });
}

// The changing requests the services receive, by the resource each changes: its call (as
// callOf names it) and its parameters (from the path's name/value pairs after "/time/", the query
// and the form) but the passing ones. Filled on the services' threads.
class ChangeWatch {
 public:
  explicit ChangeWatch(services::Context& context) : context_(context) {
    context_.setRequestWatcher([seen = seen_](const services::Request& request) {
      std::string kind = request.service + " " + request.method + " " + request.path;
      for (const char* key : {"act", "mod"}) {
        if (auto at = request.query.find(key); at != request.query.end()) kind += std::string(" ") + key + "=" + at->second;
      }
      if (!isChangingRequest(kind)) return;
      std::map<std::string, std::string> parameters(request.query.begin(), request.query.end());
      for (const auto& [name, value] : request.form().fields) parameters[name] = value;
      if (auto at = request.path.find("/time/"); at != std::string::npos) {
        std::vector<std::string> parts;
        services::forEachPiece(std::string_view(request.path).substr(at + 1), "/", [&parts](std::string_view part) {
          if (!part.empty()) parts.emplace_back(part);
        });
        for (size_t i = 0; i + 1 < parts.size(); i += 2) parameters[parts[i]] = parts[i + 1];
      }
      std::string resource = callOf(kind);
      for (const auto& [name, value] : parameters) {
        if (!passing(name)) resource += " " + name + "=" + value;
      }
      std::lock_guard lock(seen->mutex);
      seen->changes.emplace_back(callOf(kind), std::move(resource));
    });
  }
  ~ChangeWatch() { context_.setRequestWatcher(nullptr); }
  ChangeWatch(const ChangeWatch&) = delete;
  ChangeWatch& operator=(const ChangeWatch&) = delete;
  // (call, resource) of each changing request since the last call.
  std::vector<std::pair<std::string, std::string>> take() {
    std::lock_guard lock(seen_->mutex);
    return std::exchange(seen_->changes, {});
  }

 private:
  struct Seen {
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> changes;
  };
  services::Context& context_;
  std::shared_ptr<Seen> seen_ = std::make_shared<Seen>();
};

// The pairs of controls to tap one after the other: of the controls that sent changing requests
// (by the calls they sent), two of each group that sent the same calls, and one of each of two
// groups that share a call.
std::vector<std::pair<Target, Target>> pairsToTry(const std::vector<std::pair<Target, std::set<std::string>>>& senders) {
  std::map<std::set<std::string>, std::vector<Target>> groups;
  for (const auto& [target, calls] : senders) groups[calls].push_back(target);
  std::vector<std::pair<Target, Target>> pairs;
  for (auto a = groups.begin(); a != groups.end(); ++a) {
    if (a->second.size() >= 2) pairs.emplace_back(a->second[0], a->second[1]);
    for (auto b = std::next(a); b != groups.end(); ++b) {
      const bool share = std::any_of(a->first.begin(), a->first.end(), [&b](const std::string& call) { return b->first.count(call) > 0; });
      if (share) pairs.emplace_back(a->second[0], b->second[0]);
    }
  }
  return pairs;
}

}  // namespace

// Whether the request may change what the services hold (see docs/decisions.md): every request
// does but a GET of a file (a path under /files/ or /media/, or ending in an extension other than
// .php), a GET of a .php page that names no act, and a call whose verb (verbOf) names a reading:
// it begins with one of the reading words or ends in list, count or info.
bool isChangingRequest(const std::string& kind) {
  const bool get = kind.find(" GET /") != std::string::npos;
  if (get && (kind.find(" /files/") != std::string::npos || kind.find(" /media/") != std::string::npos)) return false;
  std::string verb = verbOf(kind);
  if (auto dot = verb.rfind('.'); dot != std::string::npos) {
    if (verb.substr(dot) != ".php") return false;
    if (get && kind.find(" act=") == std::string::npos) return false;
    verb.erase(dot);
  }
  std::string lower;
  for (char c : verb) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.empty()) return false;
  auto endsWith = [&lower](const std::string& end) {
    return lower.size() >= end.size() && lower.compare(lower.size() - end.size(), end.size(), end) == 0;
  };
  if (endsWith("list") || endsWith("count") || endsWith("info")) return false;
  return std::none_of(std::begin(kReadings), std::end(kReadings),
                      [&lower](const char* word) { return lower.rfind(word, 0) == 0; });
}

void DeadControlsTest::doubleTapStops(const std::vector<Stop>& stops, const std::vector<KnownDoubleSender>& known) {
  std::map<std::pair<std::string, std::string>, std::string> faultsByTarget;  // (stop, target) → what it did
  std::set<std::pair<std::string, std::string>> tapped;
  ChangeWatch changes(services().context());
  for (const auto& stop : stops) {
    SCOPED_TRACE(stop.name);
    auto open = [this, &stop] { return openStop(stop); };
    auto targetsNow = [&stop] { return tappableTargets(stop); };
    // What the stop sends by itself in the time a double tap takes: not the control's.
    if (!open()) {
      ADD_FAILURE() << stop.name << " did not open";
      continue;
    }
    const std::vector<Target> shown = targetsNow();
    std::vector<Target> inputs = findTargets();
    std::erase_if(inputs, [&stop](const Target& target) {
      auto view = target.view.lock();
      return skips(stop, target) || !(std::dynamic_pointer_cast<ui::TextField>(view) || std::dynamic_pointer_cast<ui::TextView>(view));
    });
    std::map<std::string, int> background;
    {
      waitForQuiet();
      takeRequests();
      holdReplies();
      passHeld(kBetweenTaps + kHeldTime);
      releaseReplies();
      letTimePass(Crawler::kTapTime * kRounds);
      for (const auto& kind : takeRequests()) ++background[callOf(kind)];
    }
    // Each changing call of a try counted, the stop's own left out; `sent` lists every request.
    auto countChanging = [this, &background](std::string& sent) {
      std::map<std::string, int> changing;
      for (const auto& kind : takeRequests()) {
        sent += (sent.empty() ? "" : ", ") + kind;
        if (isChangingRequest(kind) && !background.count(callOf(kind))) ++changing[callOf(kind)];
      }
      return changing;
    };
    auto judge = [&](const std::string& target, const std::string& sent, const std::vector<std::string>& faults, const char* note) {
      std::string what;
      for (const auto& fault : faults) what += (what.empty() ? "" : "; ") + fault;
      std::printf("  %s | %s: %s%s%s\n", stop.name.c_str(), target.c_str(), sent.empty() ? "no request" : sent.c_str(), note,
                  what.empty() ? "" : (" → " + what).c_str());
      tapped.insert({stop.name, target});
      if (!what.empty()) faultsByTarget[{stop.name, target}] = what;
    };
    // The controls whose double tap sent a changing call, with the calls.
    std::vector<std::pair<Target, std::set<std::string>>> senders;
    // A target found again among those of the stop opened anew.
    auto again = [](const std::vector<Target>& targets, const Target& wanted) {
      const Target* found = findAgain(targets, wanted);
      return found ? std::optional<Target>(*found) : std::nullopt;
    };

    for (const auto& wanted : shown) {
      const auto found = open() ? again(targetsNow(), wanted) : std::nullopt;
      auto view = found ? found->view.lock() : nullptr;
      auto rect = view ? touchableRect(*view) : std::nullopt;
      if (!found || !view || !rect || !view->window()) {
        ADD_FAILURE() << "not found again to double-tap on " << stop.name << ": " << wanted.name;
        continue;
      }
      const ui::Rect place(view->window()->convertToScreen(rect->origin), rect->size);
      waitForQuiet();
      takeRequests();
      const Layers before = layersNow(*app_);
      Try attempt(ui::AlertPanel::visiblePanels());

      // The double tap, replies held; the screen drawn before, between and after the taps.
      const ui::Bitmap unTapped = drawScreen();
      holdReplies();
      const auto first = targetAt(found->point);
      ui::input::tapAt(found->point);
      passHeld(kBetweenTaps);
      const ui::Bitmap once = drawScreen();
      if (auto other = secondTapAt(found->point, first)) attempt.fellTo.push_back(*other);
      passHeld(kHeldTime);
      const ui::Bitmap twice = drawScreen();
      attempt.seen.push_back(layersNow(*app_));
      settleRounds(*this, attempt);

      std::string sent;
      const auto changing = countChanging(sent);
      std::vector<std::string> faults = attempt.faults(before);
      // A toggle flips at the first tap and back at the second: it may send twice, as long as
      // the services end where the screen does.
      const bool samePages = attempt.seen.back() == before;
      const bool toggle = samePages && differsIn(unTapped, once, place) && !differsIn(unTapped, twice, place);
      if (toggle && !changing.empty()) {
        const ui::Bitmap settled = drawScreen();
        if (open() && differsIn(settled, drawScreen(), place)) {
          faults.push_back("the toggle shows another state than the services hold");
        }
      } else {
        for (const auto& [kind, n] : changing) {
          if (n >= 2) faults.push_back(std::to_string(n) + " × " + kind);
        }
      }
      if (!changing.empty()) {
        std::set<std::string> calls;
        for (const auto& [kind, n] : changing) calls.insert(kind);
        senders.emplace_back(wanted, std::move(calls));
      }
      judge(wanted.name, sent, faults, toggle ? " (toggle)" : "");
    }

    // Return twice in each text field, replies held: the second from the field again when the
    // first took the keyboard away (a finger taps the field, then Return).
    for (const auto& wanted : inputs) {
      const auto found = open() ? again(findTargets(), wanted) : std::nullopt;
      if (!found) {
        ADD_FAILURE() << "not found again to press Return in on " << stop.name << ": " << wanted.name;
        continue;
      }
      const Target field = *found;
      ui::input::tapAt(field.point);
      auto* typing = typingInput();
      if (!typing) continue;  // it takes no typing here (a label-like text)
      if (!typing->hasText()) ui::input::typeText(kSampleText);
      waitForQuiet();
      takeRequests();
      const Layers before = layersNow(*app_);
      Try attempt(ui::AlertPanel::visiblePanels());
      holdReplies();
      ui::input::typeText("\n");
      passHeld(kBetweenTaps);
      if (!typingInput()) {
        ui::input::waitUntilTouchesTaken();
        if (auto again = targetAt(field.point); again && again->path == field.path) ui::input::tapAt(field.point);
      }
      if (typingInput()) ui::input::typeText("\n");
      passHeld(kHeldTime);
      attempt.seen.push_back(layersNow(*app_));
      settleRounds(*this, attempt);
      std::string sent;
      std::vector<std::string> faults = attempt.faults(before);
      for (const auto& [kind, n] : countChanging(sent)) {
        if (n >= 2) faults.push_back(std::to_string(n) + " × " + kind);
      }
      judge("Return in " + wanted.name, sent, faults, "");
    }

    // Pairs of controls that send one kind of change, one tapped after the other, replies held:
    // two changes of one resource, or two dialogs, alerts or pages, fail.
    for (const auto& [a, b] : pairsToTry(senders)) {
      const auto targets = open() ? targetsNow() : std::vector<Target>();
      const auto foundA = again(targets, a), foundB = again(targets, b);
      const std::string name = a.name + " then " + b.name;
      // A control the double taps changed for good at the services (a bag claimed, a player
      // followed) may show otherwise now: there is no pair to tap then.
      if (!foundA || !foundB) {
        std::printf("  %s | %s: not shown as before\n", stop.name.c_str(), name.c_str());
        continue;
      }
      const ui::Point second = foundB->point;
      waitForQuiet();
      takeRequests();
      changes.take();
      const Layers before = layersNow(*app_);
      Try attempt(ui::AlertPanel::visiblePanels());
      holdReplies();
      ui::input::tapAt(foundA->point);
      passHeld(kBetweenTaps);
      ui::input::tapAt(second);
      passHeld(kHeldTime);
      attempt.seen.push_back(layersNow(*app_));
      settleRounds(*this, attempt);
      std::string sent;
      countChanging(sent);
      std::vector<std::string> faults = attempt.faults(before);
      std::map<std::string, int> byResource;
      std::map<std::string, std::string> callOfResource;
      for (const auto& [call, resource] : changes.take()) {
        if (background.count(call)) continue;
        ++byResource[resource];
        callOfResource[resource] = call;
      }
      for (const auto& [resource, n] : byResource) {
        if (n >= 2) faults.push_back(std::to_string(n) + " × " + callOfResource[resource] + " to one resource");
      }
      judge(name, sent, faults, " (pair)");
    }

    // Each control that makes a choice, tapped, its answers let come and the app settled, then
    // tapped again: the second tap is on the choice already made (or on one still coming to the
    // screen) and sends no changing request.
    for (const auto& wanted : shown) {
      if (!stop.choices || !stop.choices(wanted)) continue;
      const auto found = open() ? again(targetsNow(), wanted) : std::nullopt;
      if (!found) {
        ADD_FAILURE() << "not found again to choose twice on " << stop.name << ": " << wanted.name;
        continue;
      }
      waitForQuiet();
      takeRequests();
      const Layers before = layersNow(*app_);
      Try attempt(ui::AlertPanel::visiblePanels());
      ui::input::tapAt(found->point);
      letTimePass(Crawler::kTapTime);
      attempt.seen.push_back(layersNow(*app_));
      std::string first;
      countChanging(first);
      if (auto other = targetAt(found->point); !other || !oneControl(*found, *other)) {
        attempt.fellTo.push_back(other ? other->name : "nothing to tap");
      } else {
        ui::input::tapAt(found->point);
        letTimePass(Crawler::kTapTime);
        attempt.seen.push_back(layersNow(*app_));
      }
      std::string sent;
      std::vector<std::string> faults = attempt.faults(before);
      for (const auto& [kind, n] : countChanging(sent)) faults.push_back("chosen again: " + std::to_string(n) + " × " + kind);
      judge(wanted.name + " tapped again once chosen", sent, faults, " (choice)");
    }
  }
  holdToKnownList(faultsByTarget, tapped, known, "double tap on", "double-sending", "it acts once now");
}

}  // namespace crawl

// ---- The first launch's road to a login ---------------------------------------------------------

namespace crawl {

namespace {
// The first step of the first launch's road to a login that is double-tapped ("关注"): those
// before it go from one screen to the next of the sheet and are tapped once.
constexpr size_t kFirstDoubleTappedStep = 2;
}  // namespace

void doubleTapFirstLaunchLogin(DeadControlsTest& test) {
  AppDelegate& app = *test.app();
  const auto steps = firstLaunchLoginSteps();
  ChangeWatch changes(test.services().context());
  for (size_t at = 0; at < steps.size(); ++at) {
    const auto& step = steps[at];
    auto control = reachStep(test, step);
    auto point = control ? tapPoint(*control) : std::nullopt;
    if (!point) {
      ADD_FAILURE() << "the first launch's road stops at " << step.name;
      return;
    }
    if (at < kFirstDoubleTappedStep) {
      ui::input::tapAt(*point);
      continue;
    }
    // The double tap, replies held; then they go and the road's follow-ups run to their end.
    waitForQuiet();
    changes.take();
    const Layers before = layersNow(app);
    Try attempt(ui::AlertPanel::visiblePanels());
    test.holdReplies();
    doubleTapAt(test, *point, attempt);
    test.passHeld(kHeldTime);
    attempt.seen.push_back(layersNow(app));
    settleRounds(test, attempt);
    if (at + 1 == steps.size()) test.waitFor([&] { return firstLaunchLoginEnded(test); }, 30);
    letTimePass(Crawler::kTapTime);
    std::vector<std::string> faults = attempt.faults(before);
    std::map<std::string, int> sent;
    for (const auto& [call, resource] : changes.take()) ++sent[call];
    std::string said;
    for (const auto& [call, n] : sent) {
      said += (said.empty() ? "" : ", ") + call;
      if (n >= 2) faults.push_back(std::to_string(n) + " × " + call);
    }
    std::printf("  first launch | %s: %s\n", step.name.c_str(), said.empty() ? "no change sent" : said.c_str());
    for (const auto& fault : faults) ADD_FAILURE() << "double tap on the first launch's " << step.name << ": " << fault;
  }
  EXPECT_TRUE(firstLaunchLoginEnded(test)) << "the first launch's login did not end";
}

}  // namespace crawl
