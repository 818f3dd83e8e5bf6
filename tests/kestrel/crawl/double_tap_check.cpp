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
//   window at once fail, and so do two pages popped from one stack.
// Requests and alerts of the stop left alone for the same time are not the control's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>

#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/window/window.h"
#include "tests/kestrel/crawl/crawl_app.h"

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

// Two taps at a point, 50 ms apart; replies held meanwhile.
void doubleTapAt(DeadControlsTest& test, const ui::Point& point) {
  ui::input::tapAt(point);
  test.passHeld(kBetweenTaps);
  ui::input::tapAt(point);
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
    for (const auto& wanted : shown) {
      const Target* found = nullptr;
      std::vector<Target> targets;
      if (open()) {
        targets = targetsNow();
        found = findAgain(targets, wanted);
      }
      auto view = found ? found->view.lock() : nullptr;
      auto rect = view ? touchableRect(*view) : std::nullopt;
      if (!found || !view || !rect || !view->window()) {
        ADD_FAILURE() << "not found again to double-tap on " << stop.name << ": " << wanted.name;
        continue;
      }
      const ui::Rect place(view->window()->convertToScreen(rect->origin), rect->size);
      tapped.insert({stop.name, wanted.name});
      waitForQuiet();
      takeRequests();
      const Layers before = layersNow(*app_);
      std::vector<Layers> seen;
      std::set<const ui::AlertPanel*> confirmed;
      for (const auto& panel : ui::AlertPanel::visiblePanels()) confirmed.insert(panel.get());

      // The double tap, replies held; the screen drawn before, between and after the taps.
      const ui::Bitmap unTapped = drawScreen();
      holdReplies();
      ui::input::tapAt(found->point);
      passHeld(kBetweenTaps);
      const ui::Bitmap once = drawScreen();
      ui::input::tapAt(found->point);
      passHeld(kHeldTime);
      const ui::Bitmap twice = drawScreen();
      seen.push_back(layersNow(*app_));
      for (int round = 0; round < kRounds; ++round) {
        // The alerts and sheets it opened, each confirmed with a double tap too.
        for (const auto& panel : ui::AlertPanel::visiblePanels()) {
          if (!confirmed.insert(panel.get()).second || panel->buttons().empty()) continue;
          long index = 0;
          while (index < panel->numberOfButtons() - 1 && index == panel->cancelButtonIndex()) ++index;
          auto button = panel->buttons()[static_cast<size_t>(index)];
          if (auto point = button ? tapPoint(*button) : std::nullopt) {
            doubleTapAt(*this, *point);
            passHeld(kHeldTime);
            seen.push_back(layersNow(*app_));
          }
        }
        releaseReplies();
        letTimePass(Crawler::kTapTime);
        seen.push_back(layersNow(*app_));
        const auto panels = ui::AlertPanel::visiblePanels();
        if (std::all_of(panels.begin(), panels.end(), [&](const auto& p) { return confirmed.count(p.get()) > 0; })) break;
        holdReplies();
      }
      releaseReplies();

      std::map<std::string, int> changing;
      std::string sent;
      for (const auto& kind : takeRequests()) {
        sent += (sent.empty() ? "" : ", ") + kind;
        if (isChangingRequest(kind) && !background.count(callOf(kind))) ++changing[callOf(kind)];
      }
      std::vector<std::string> faults = layerFaults(before, seen);
      // A toggle flips at the first tap and back at the second: it may send twice, as long as
      // the services end where the screen does.
      const bool samePages = seen.back() == before;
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
      std::string what;
      for (const auto& fault : faults) what += (what.empty() ? "" : "; ") + fault;
      std::printf("  %s | %s: %s%s%s\n", stop.name.c_str(), wanted.name.c_str(), sent.empty() ? "no request" : sent.c_str(),
                  toggle ? " (toggle)" : "", what.empty() ? "" : (" → " + what).c_str());
      if (!what.empty()) faultsByTarget[{stop.name, wanted.name}] = what;
    }
  }
  holdToKnownList(faultsByTarget, tapped, known, "double tap on", "double-sending", "it acts once now");
}

}  // namespace crawl
