// The failing-services check, over the crawler's stops. Each stop is opened from the home with
// every service failing one way, the kinds taken in turn from stop to stop: a status 500, a body
// cut short on a closed connection, a body no JSON parser reads; the chat's websocket closes at
// its next frame throughout. The clock then runs past the longest deadline of a request, and
// what the screen shows is judged:
// - a spinner (an activity indicator, a spinner HUD, a refresh header refreshing) still turning;
// - a list that shows its empty view ("这里什么都没有呢~") for a load that failed;
// - a stop that did not get its data and says nothing of it: no network-failure view, and no
//   text of a failure on screen at any time since it opened (a blank page);
// - a refresh header left in view though nothing refreshes;
// - a system error's description in English on screen at any time since it opened.
// Then the services answer again and the user reloads as a user would: a tap on the
// network-failure view when it shows, else a pull-down of the list that has a refresh header,
// and the page must come back (its failure view, empty view and spinners gone); last, the stop
// opened anew must get its data. What goes wrong is named with the stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <regex>
#include <set>

#include "kestrel/uikit/hud/tvq_refresh_view.h"
#include "platform/base/clock.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/components/refresh_view.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/progress_views.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/controls/text_view.h"
#include "platform/ui/scroll/scroll_view.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/window.h"
#include "services/core/faults.h"
#include "tests/kestrel/crawl/crawl_app.h"

namespace crawl {

namespace {

// Replies a fault lasts for: every reply while the stop opens.
constexpr int kEveryReply = 100000;

struct FailingKind {
  const char* name;
  services::Fault fault;
};
const FailingKind kFailingKinds[] = {
    {"status 500", {services::Fault::Kind::Status, kEveryReply, "500"}},
    {"cut body, closed connection", {services::Fault::Kind::Truncate, kEveryReply, ""}},
    {"garbage body", {services::Fault::Kind::InvalidJson, kEveryReply, ""}},
};

// Virtual seconds a stop opened with the services failing is given: past the longest deadline
// of a request the app sets on the run loop's clock (the chat's reply deadline, 10 s).
constexpr double kPastDeadlines = 11;
// And a reload once they answer again.
constexpr double kReloadTime = 3;

// The empty views' words.
const char* const kEmptyTexts[] = {"这里什么都没有呢~"};
// Words that say a load failed.
const char* const kFailureWords[] = {"网络", "失败", "无法", "稍后再试", "超时", "维护", "异常", "出错", "错误", "重新刷新"};

bool shown(const ui::View& view) {
  for (const ui::View* at = &view; at; at = at->superview().get()) {
    if (at->isHidden() || at->alpha() <= 0.01) return false;
  }
  return view.window() && !view.window()->isHidden() && touchableRect(view).has_value();
}

// Every view shown on the screen, front windows last.
void visit(const ui::ViewPtr& view, const std::function<void(const ui::ViewPtr&)>& each) {
  if (!view || view->isHidden() || view->alpha() <= 0.01) return;
  each(view);
  for (const auto& sub : view->subviews()) visit(sub, each);
}
void visitScreen(const std::function<void(const ui::ViewPtr&)>& each) {
  for (const auto& window : ui::Application::shared()->windows()) {
    if (!window->isHidden()) visit(window, each);
  }
}

std::string textOf(const ui::View& view) {
  if (auto label = dynamic_cast<const ui::Label*>(&view)) return label->text();
  if (auto button = dynamic_cast<const ui::Button*>(&view)) return button->currentTitle().value_or("");
  if (auto field = dynamic_cast<const ui::TextField*>(&view)) return field->text();
  if (auto text = dynamic_cast<const ui::TextView*>(&view)) return text->text();
  return {};
}

// What the screen shows now.
struct Screen {
  std::vector<std::string> texts;
  std::vector<std::string> spinners;  // what turns, by kind and where
  std::shared_ptr<TVQRefreshView> failureView;
  bool emptyView = false;
  std::vector<std::shared_ptr<ui::RefreshView>> headers;  // refresh headers of shown lists
};

std::string placeOf(const ui::View& view) {
  auto rect = touchableRect(view);
  if (!rect) return classOf(view);
  char where[96];
  std::snprintf(where, sizeof where, " at (%.0f, %.0f)", rect->midX(), rect->midY());
  return classOf(view) + where;
}

Screen screenNow() {
  Screen out;
  visitScreen([&out](const ui::ViewPtr& view) {
    if (!shown(*view)) return;
    if (auto text = textOf(*view); !text.empty()) {
      out.texts.push_back(text);
      if (std::any_of(std::begin(kEmptyTexts), std::end(kEmptyTexts), [&text](const char* empty) { return text == empty; })) {
        out.emptyView = true;
      }
    }
    if (auto spinner = std::dynamic_pointer_cast<ui::ActivityIndicatorView>(view); spinner && spinner->isAnimating()) {
      out.spinners.push_back(placeOf(*view));
    }
    if (auto hud = std::dynamic_pointer_cast<ui::ProgressHUD>(view);
        hud && hud->isShowing() && hud->mode() == ui::ProgressHUDMode::Indeterminate) {
      out.spinners.push_back(placeOf(*view) + (hud->labelText() ? " \"" + *hud->labelText() + "\"" : ""));
    }
    if (auto header = std::dynamic_pointer_cast<ui::RefreshView>(view)) {
      out.headers.push_back(header);
      if (header->state() == ui::RefreshViewState::Refreshing) out.spinners.push_back(placeOf(*view) + " refreshing");
    }
    if (auto failed = std::dynamic_pointer_cast<TVQRefreshView>(view); failed && !out.failureView) out.failureView = failed;
  });
  return out;
}

// A system error's description in English ("Request failed with status 500.", "The network
// connection was lost."): two English words in a row, one of them a word of such descriptions
// (the app's own English texts, a time ago or a placeholder, and addresses are no error).
bool hasEnglishError(const std::string& text) {
  static const std::regex words("[A-Za-z]{2,} +[A-Za-z]{2,}");
  static const std::regex errorWord(
      "\\b(failed|failure|error|connection|network|timed|request|server|status|could|unable|cannot|lost|invalid|"
      "offline|internet|response|operation|denied|unavailable)\\b",
      std::regex::icase);
  return std::regex_search(text, words) && std::regex_search(text, errorWord);
}

bool saysFailure(const std::string& text) {
  return std::any_of(std::begin(kFailureWords), std::end(kFailureWords),
                     [&text](const char* word) { return text.find(word) != std::string::npos; });
}

// A refresh header the user sees though nothing refreshes: one that has not gone back above
// its list's top once the list's load ended.
bool headerInView(const ui::RefreshView& header) {
  if (header.state() == ui::RefreshViewState::Refreshing) return false;
  auto list = std::dynamic_pointer_cast<ui::ScrollView>(header.superview());
  if (!list) return false;
  const double restingTop = header.restingInsets() ? header.restingInsets()->top : list->contentInset().top;
  return header.frame().maxY() > list->contentOffset().y + restingTop + 1 && touchableRect(header).has_value();
}

// The list under a refresh header the user can drag.
std::shared_ptr<ui::ScrollView> pullableList(const Screen& screen) {
  for (const auto& header : screen.headers) {
    auto list = std::dynamic_pointer_cast<ui::ScrollView>(header->superview());
    if (list && tapPoint(*list)) return list;
  }
  return nullptr;
}

// A finger's pull-down of the list, far enough to refresh, let go.
void pullDown(const std::shared_ptr<ui::ScrollView>& list) {
  auto point = tapPoint(*list);
  if (!point) return;
  const ui::Point from = *point;
  ui::input::drag({from, from + ui::Point(0, 60), from + ui::Point(0, 120), from + ui::Point(0, 160)}, 0.6);
}

std::string quoted(const std::string& text) {
  std::string one = text;
  std::replace(one.begin(), one.end(), '\n', ' ');
  return "\"" + one + "\"";
}

// What is wrong with the screen of a stop whose services failed: spinners, the empty view, a
// refresh header left in view.
std::vector<std::string> faultsOf(const Screen& screen) {
  std::vector<std::string> out;
  for (const auto& spinner : screen.spinners) out.push_back("a spinner still turns: " + spinner);
  if (screen.emptyView) out.push_back("the empty view \"这里什么都没有呢~\" after a failed load");
  for (const auto& header : screen.headers) {
    if (headerInView(*header)) out.push_back("the refresh header stays in view: " + placeOf(*header));
  }
  return out;
}

}  // namespace

void DeadControlsTest::failingServicesStops(const std::vector<Stop>& stops, const std::vector<KnownFailureShown>& known) {
  std::map<std::string, std::vector<std::string>> faultsByStop;
  const services::Fault closeChat{services::Fault::Kind::CloseWebSocket, kEveryReply, "1011"};
  for (size_t index = 0; index < stops.size(); ++index) {
    const Stop& stop = stops[index];
    const FailingKind& kind = kFailingKinds[index % std::size(kFailingKinds)];
    SCOPED_TRACE(stop.name + " (" + kind.name + ")");
    std::vector<std::string>& faults = faultsByStop[stop.name];

    // Opened with every service failing; every text shown meanwhile is kept.
    goHome();
    takeRequests();
    faultEveryService(kind.fault);
    faultEveryService(closeChat);
    std::vector<std::string> seenTexts;
    auto watch = [&seenTexts] {
      for (auto& text : screenNow().texts) {
        if (std::find(seenTexts.begin(), seenTexts.end(), text) == seenTexts.end()) seenTexts.push_back(std::move(text));
      }
    };
    waitWatch_ = watch;
    waitLimit_ = kPastDeadlines;
    const double started = base::Clock::monotonic();
    const bool loaded = stop.open(*this);
    while (base::Clock::monotonic() - started < kPastDeadlines) {
      letTimePass(0.25);
      watch();
    }
    waitWatch_ = nullptr;
    waitLimit_ = 1e9;
    const size_t sent = takeRequests().size();
    const Screen failing = screenNow();
    faults = faultsOf(failing);
    const bool failureViewShown = failing.failureView && shown(*failing.failureView);
    if (!loaded && sent > 0 && !failureViewShown && std::none_of(seenTexts.begin(), seenTexts.end(), saysFailure)) {
      faults.push_back("a blank page: the load failed and nothing says so");
    }
    for (const auto& text : seenTexts) {
      if (hasEnglishError(text)) faults.push_back("English text " + quoted(text));
    }

    // The services answer again; the user reloads the page where it is.
    clearFaults();
    std::string reload = "left alone";
    if (failureViewShown) {
      reload = "a tap on the network-failure view";
      ui::input::tap(failing.failureView);
    } else if (auto list = pullableList(failing)) {
      reload = "a pull-down";
      pullDown(list);
    }
    letTimePass(kReloadTime);
    const Screen reloaded = screenNow();
    std::vector<std::string> after = faultsOf(reloaded);
    if (reloaded.failureView && shown(*reloaded.failureView)) after.push_back("the network-failure view stays");
    for (const auto& fault : after) faults.push_back("after " + reload + ": " + fault);
    // And opened anew, it gets its data.
    goHome();
    if (!stop.open(*this)) faults.push_back("does not open again once the services answer");

    std::string seen = loaded ? "got its data" : "no data";
    seen += ", " + std::to_string(sent) + " requests, reloaded by " + reload;
    std::printf("  %s | %s: %s%s\n", stop.name.c_str(), kind.name, seen.c_str(), faults.empty() ? "" : " → faults:");
    for (const auto& fault : faults) std::printf("      %s\n", fault.c_str());
  }
  goHome();
  for (const auto& [stop, faults] : faultsByStop) {
    for (const auto& fault : faults) {
      const bool listed = std::any_of(known.begin(), known.end(), [&stop = stop, &fault](const auto& k) { return k.stop == stop && k.seen == fault; });
      if (!listed) ADD_FAILURE() << "with the services failing, " << stop << ": " << fault;
    }
  }
  for (const auto& k : known) {
    const auto faults = faultsByStop.find(k.stop);
    if (faults == faultsByStop.end() || std::find(faults->second.begin(), faults->second.end(), k.seen) == faults->second.end()) {
      ADD_FAILURE() << "listed as failing but not seen now, on " << k.stop << ": " << k.seen;
    }
  }
}

}  // namespace crawl
