// The failing-services check, over the crawler's stops, judging what the screen shows as a user
// reads it. Every service fails one way at a time (the kinds below); the chat's websocket closes,
// or holds its replies past their deadline, meanwhile. For each stop:
// 1. It is opened with the services answering: what its page then shows of its own (its texts,
//    a web page) is what it shows with its data.
// 2. Its act, when it has one (a shake, a tap on a role, a game switched to), is done with the
//    services failing: by the deadline its spinner must be gone, a word must have said it failed,
//    and the page it stays on must keep what it showed or show its network-failure view in its
//    place (no blank where content was); once they answer again the same act must work at once.
// 3. It is refreshed where it stands with the services failing (a pull-down of its list, or its
//    tab left and come back to): it must keep every word it showed (a count, a mark, a row's
//    text; what a clock moves on aside) and say the refresh failed.
// 4. It is opened anew from the home with the services failing, and the clock runs past the
//    longest deadline of a request.
// 5. The services answer again and the user brings the page back by the gestures a user has:
//    a tap on the network-failure view, a pull-down, the tab left and come back to, and for a
//    pushed page going back and opening it again; never a new start of the app's tabs.
// With the replies held back a while instead (a slow network, shorter than the deadlines), a
// spinner or a word must show while the page waits, and its data must come once they go.
// What is judged, at each step:
// - a spinner (an activity indicator, a spinner HUD, a refresh header refreshing) still turning,
//   or turning, while the page waits, under the status bar or a navigation bar over the page;
// - the empty view ("这里什么都没有呢~") for a load that failed, a refresh header left in view;
// - a page without its data that says nothing of it by the end: no network-failure view and no
//   failure words on screen (a toast that went is not enough);
// - a page that lost what it showed to a refresh or an act that failed (without its network-failure
//   view in its place, for an act);
// - over a network-failure view, a navigation bar whose title or back control cannot be made out
//   on the drawn screen;
// - a toast with no words, a system error's description in English, a logged-in player shown
//   as logged out;
// - a page that does not come back by the user's gestures once the services answer;
// - on a first launch, nobody logged in, a security state shown as known (nothing was read);
// - on a first launch, a tab whose first load failed that, shown again once the services answer,
//   does not load again by itself or stands otherwise than on a healthy launch (its navigation
//   bar not drawn, moved, or without a control; its refresh header in view).
// Over a slow launch (every reply held well past the welcome page, within the deadlines, while the
// player moves to another tab): once they come, the update alert shows over the page in front,
// each tab shows its content, and nothing the launch asked for is lost.
// Stops marked `failedEveryWay` (the tabs) go through every kind, the others through the kind
// their turn gives. What goes wrong is named with the stop. With KESTREL_CRAWL_PICTURES naming a
// folder, each screen opened with the services failing is written there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <regex>
#include <set>

#include <nlohmann/json.hpp>

#include "kestrel/accounts/tvq_game_user_manager.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "kestrel/core/additions/nsstring_additions.h"
#include "kestrel/core/common/account_session.h"
#include "kestrel/core/helpers/fetch_again.h"
#include "kestrel/games/controllers/tvq_game_tool_home_view_controller.h"
#include "kestrel/security/manager/tvq_auth_token_manager.h"
#include "kestrel/shell/version/tvq_game_appreview_manager.h"
#include "kestrel/shell/welcome/tvq_welcome_view.h"
#include "kestrel/uikit/hud/tvq_refresh_view.h"
#include "kestrel/uikit/refresh/refresh_control.h"
#include "platform/base/clock.h"
#include "platform/base/user_defaults.h"
#include "platform/sdk/push.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/components/refresh_view.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "platform/ui/collection/collection_view_cell.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/progress_views.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/controls/text_view.h"
#include "platform/ui/scroll/scroll_view.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/render/renderer.h"
#include "platform/ui/web/web_view.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/window.h"
#include "services/core/admin.h"
#include "services/core/context.h"
#include "services/core/faults.h"
#include "services/core/request.h"
#include "tests/kestrel/crawl/crawl_app.h"
#include "tests/kestrel/crawl/first_launch_road.h"
#include "tests/kestrel/security/views/security_test_support.h"
#include "tests/support/screen_checks.h"
#include "tests/support/services.h"

namespace crawl {

namespace {

// Replies a fault lasts for: every reply while the stop opens.
constexpr int kEveryReply = 100000;

using FaultKind = services::Fault::Kind;

// One way for every service to fail: the HTTP replies, the chat's websocket, and whether the
// replies are only held back a while (then let go before the deadlines).
struct FailingKind {
  const char* name;
  services::Fault http;
  services::Fault chat;
  bool held = false;
};
const services::Fault kCloseChat{FaultKind::CloseWebSocket, kEveryReply, "1011"};
// Ten minutes: held until the check lets them go (or the app's deadline passes first).
const services::Fault kHoldChat{FaultKind::DelayWebSocket, kEveryReply, "600"};
const FailingKind kFailingKinds[] = {
    {"status 500", {FaultKind::Status, kEveryReply, "500"}, kCloseChat},
    // In every reply shape the app reads (the code and message of the community and account
    // servers, the errorcode of the content servers, the status and tips of the activity server,
    // the passport's ok and failed), with no words under any of them.
    {"refusal without a message",
     {FaultKind::Refuse, kEveryReply,
      R"({"code": 0, "msg": "", "errorcode": 0, "message": "", "status": 0, "tips": "", "ok": 0, "failed": ""})"},
     kHoldChat},
    {"garbage body", {FaultKind::InvalidJson, kEveryReply, ""}, kCloseChat},
    {"cut body, closed connection", {FaultKind::Truncate, kEveryReply, ""}, kCloseChat},
    {"replies held a while", {FaultKind::Delay, kEveryReply, "600"}, kHoldChat, true},
};

// Virtual seconds a stop opened with the services failing is given: past the longest deadline
// of a request the app sets on the run loop's clock (the chat's reply deadline, 10 s).
constexpr double kPastDeadlines = 11;
// How long held replies are held: a slow network, well within every deadline.
constexpr double kHeldWhile = 3;
// A reload once the services answer again.
constexpr double kReloadTime = 3;
// How long every reply of a slow launch is held: well past the welcome page's 3 seconds, within
// every deadline of a request.
constexpr double kSlowLaunch = 8;
// The longest wait of a fetch asked again after it failed (FetchAgain's last delay), and a second.
constexpr double kLongestAskingAgain = FetchAgain::kDelays[std::size(FetchAgain::kDelays) - 1] + 1;

// The empty views' words.
const char* const kEmptyTexts[] = {"这里什么都没有呢~"};
// Words that say a load failed.
const char* const kFailureWords[] = {"网络", "失败", "无法", "稍后再试", "超时", "维护", "异常", "出错", "错误", "重新刷新"};
// Words that say the page waits for its data.
const char* const kWaitingWords[] = {"加载", "正在", "稍候", "刷新中"};
// What only a player nobody logged in sees.
const char* const kLoggedOutTexts[] = {"点击头像登陆"};
// What tells a security state as known: the password strip's words of the passport's binding, and
// the pictures of the lock tool (locked, open) and of the protection switch (on, off).
const char* const kKnownSecurityTexts[] = {"密保已开启", "密保未开启"};
const char* const kKnownSecurityPictures[] = {"icon_tool_lock", "icon_tool_unlock", "icon_gameprotect_on",
                                              "icon_gameprotect_off"};

// The name of the security picture among kKnownSecurityPictures, or "".
std::string knownSecurityPicture(const ui::ImagePtr& image) {
  if (!image) return {};
  for (const char* name : kKnownSecurityPictures) {
    if (image == ui::Image::named(name)) return name;
  }
  return {};
}

bool hasWord(const std::string& text, const char* const* begin, const char* const* end) {
  return std::any_of(begin, end, [&text](const char* word) { return text.find(word) != std::string::npos; });
}
bool saysFailure(const std::string& text) { return hasWord(text, std::begin(kFailureWords), std::end(kFailureWords)); }
bool saysWaiting(const std::string& text) { return hasWord(text, std::begin(kWaitingWords), std::end(kWaitingWords)); }

bool shown(const ui::View& view) {
  for (const ui::View* at = &view; at; at = at->superview().get()) {
    if (at->isHidden() || at->alpha() <= 0.01) return false;
  }
  return view.window() && !view.window()->isHidden() && touchableRect(view).has_value();
}

std::string textOf(const ui::View& view) {
  if (auto label = dynamic_cast<const ui::Label*>(&view)) return label->text();
  if (auto button = dynamic_cast<const ui::Button*>(&view)) return button->currentTitle().value_or("");
  if (auto field = dynamic_cast<const ui::TextField*>(&view)) return field->text();
  if (auto text = dynamic_cast<const ui::TextView*>(&view)) return text->text();
  return {};
}

std::string placeOf(const ui::View& view) {
  auto rect = touchableRect(view);
  if (!rect) return classOf(view);
  char where[96];
  std::snprintf(where, sizeof where, " at (%.0f, %.0f)", rect->midX(), rect->midY());
  return classOf(view) + where;
}

std::string quoted(const std::string& text) {
  std::string one = text;
  std::replace(one.begin(), one.end(), '\n', ' ');
  return "\"" + one + "\"";
}

// The page the screen shows: the page presented last, and in it the child on screen (a
// navigation stack's top, a tab, a pager's page), down to the innermost.
ui::ViewControllerPtr pageOnScreen(ui::ViewControllerPtr page) {
  while (page) {
    if (auto presented = page->presentedViewController()) {
      page = presented;
      continue;
    }
    ui::ViewControllerPtr inner;
    double largest = 0;
    for (const auto& child : page->childViewControllers()) {
      if (!child->isViewLoaded() || !shown(*child->view())) continue;
      auto rect = touchableRect(*child->view());
      if (rect && rect->width() * rect->height() > largest) {
        largest = rect->width() * rect->height();
        inner = child;
      }
    }
    if (!inner) return page;
    page = inner;
  }
  return page;
}

// What the screen shows now.
struct Screen {
  std::vector<std::string> texts;  // every text on screen
  // What the page shows of its own: the texts of its views and of what lies over the window
  // (not the failure and empty views, refresh headers, footers, notices or alerts), and the
  // web pages it shows.
  std::set<std::string> content;
  std::vector<std::string> spinners;  // what turns, by kind and where
  std::vector<std::string> spinnersUnderBars;  // of those, the ones drawn under the status or navigation bar
  std::shared_ptr<TVQRefreshView> failureView;
  bool emptyView = false;
  bool emptyToast = false;
  std::vector<std::shared_ptr<ui::RefreshView>> headers;  // refresh headers of shown lists
  // Security states shown as known (their words, or their pictures and where).
  std::vector<std::string> securityStates;

  bool saysFailure() const {
    return (failureView != nullptr) || std::any_of(texts.begin(), texts.end(), crawl::saysFailure);
  }
  bool saysWaiting() const {
    return !spinners.empty() || std::any_of(texts.begin(), texts.end(), crawl::saysWaiting);
  }
};

// Views whose words are no part of a page's content.
bool isChrome(const ui::View& view) {
  return dynamic_cast<const TVQRefreshView*>(&view) || dynamic_cast<const ui::RefreshView*>(&view) ||
         dynamic_cast<const LoadMoreView*>(&view) || dynamic_cast<const ui::ProgressHUD*>(&view) ||
         dynamic_cast<const ui::AlertPanel*>(&view);
}

// Whether a view of a page is drawn where the status bar or a shown navigation bar lies over it
// (a view of the bar itself is not).
bool underBars(const ui::View& view) {
  auto window = view.window();
  auto seen = touchableRect(view);
  if (!window || !seen) return false;
  const auto status = ui::Application::shared()->statusBarFrame();
  if (!status.isEmpty() && seen->minY() < window->convertFromScreen(ui::Point(0, status.maxY())).y) return true;
  std::function<bool(const ui::ViewPtr&)> overBar = [&](const ui::ViewPtr& at) {
    if (!at || at->isHidden() || at->alpha() <= 0.01) return false;
    if (auto bar = std::dynamic_pointer_cast<ui::NavigationBar>(at)) {
      return !view.isDescendantOf(bar.get()) && !seen->intersection(bar->convertRectTo(bar->bounds(), nullptr)).isEmpty();
    }
    return std::any_of(at->subviews().begin(), at->subviews().end(), overBar);
  };
  return overBar(window);
}

void readView(const ui::ViewPtr& view, bool content, Screen& out) {
  if (!view || view->isHidden() || view->alpha() <= 0.01) return;
  if (isChrome(*view)) content = false;
  if (shown(*view)) {
    if (auto text = textOf(*view); !text.empty()) {
      if (std::any_of(std::begin(kKnownSecurityTexts), std::end(kKnownSecurityTexts), [&text](const char* t) { return text == t; })) {
        out.securityStates.push_back("\"" + text + "\"");
      }
      out.texts.push_back(text);
      const bool empty = std::any_of(std::begin(kEmptyTexts), std::end(kEmptyTexts), [&text](const char* e) { return text == e; });
      out.emptyView = out.emptyView || empty;
      if (content && !empty && !saysFailure(text)) out.content.insert(text);
    }
    ui::ImagePtr picture;
    if (auto image = std::dynamic_pointer_cast<ui::ImageView>(view)) picture = image->image();
    if (auto name = knownSecurityPicture(picture); !name.empty()) out.securityStates.push_back(name + " at " + placeOf(*view));
    if (auto web = std::dynamic_pointer_cast<ui::WebView>(view); web && content && !web->pageHTML().empty()) {
      out.content.insert("web page " + web->currentURL());
    }
    if (auto spinner = std::dynamic_pointer_cast<ui::ActivityIndicatorView>(view); spinner && spinner->isAnimating()) {
      out.spinners.push_back(placeOf(*view));
      if (underBars(*view)) out.spinnersUnderBars.push_back(placeOf(*view));
    }
    if (auto hud = std::dynamic_pointer_cast<ui::ProgressHUD>(view); hud && hud->isShowing()) {
      if (hud->mode() == ui::ProgressHUDMode::Indeterminate) {
        out.spinners.push_back(placeOf(*view) + (hud->labelText() ? " \"" + *hud->labelText() + "\"" : ""));
      } else if (hud->mode() == ui::ProgressHUDMode::Text && hud->labelText().value_or("").empty() &&
                 hud->detailsLabelText().value_or("").empty()) {
        out.emptyToast = true;
      }
    }
    if (auto header = std::dynamic_pointer_cast<ui::RefreshView>(view)) {
      out.headers.push_back(header);
      if (header->state() == ui::RefreshViewState::Refreshing) {
        out.spinners.push_back(placeOf(*view) + " refreshing");
        // Not one going back above its list (its room given back, the refresh ended).
        auto list = header->scrollView();
        const bool holdsRoom = list && header->restingInsets() &&
                               list->contentInset().top >= header->restingInsets()->top + header->bounds().height() - 0.5;
        if (holdsRoom && underBars(*view)) out.spinnersUnderBars.push_back(placeOf(*view) + " refreshing");
      }
    }
    if (auto failed = std::dynamic_pointer_cast<TVQRefreshView>(view); failed && !out.failureView) out.failureView = failed;
  }
  const auto& subviews = view->subviews();
  for (size_t i = 0; i < subviews.size(); ++i) {
    // A view a later sibling covers whole with a solid colour is not seen (the web pages'
    // console under their web view).
    const bool covered = std::any_of(subviews.begin() + static_cast<long>(i) + 1, subviews.end(), [&](const ui::ViewPtr& over) {
      auto colour = over->backgroundColor();
      return !over->isHidden() && over->alpha() >= 0.99 && colour && colour->a >= 0.99 &&
             over->frame().contains(subviews[i]->frame());
    });
    readView(subviews[i], content && !covered, out);
  }
}

Screen screenNow(AppDelegate& app) {
  Screen out;
  auto window = app.window();
  auto tabs = app.tabBarController();
  auto page = tabs ? pageOnScreen(tabs) : nullptr;
  auto pageView = page && page->isViewLoaded() ? page->view() : nullptr;
  // The page's own views, and what lies over the window and in the other windows; the rest (the
  // bars, the pages around it) is read for its words only.
  std::function<void(const ui::ViewPtr&, bool)> walk = [&](const ui::ViewPtr& view, bool content) {
    if (!view || view->isHidden() || view->alpha() <= 0.01) return;
    if (view == pageView) return readView(view, true, out);
    if (shown(*view)) {
      if (auto text = textOf(*view); !text.empty()) out.texts.push_back(text);
    }
    for (const auto& sub : view->subviews()) walk(sub, content);
  };
  for (const auto& shownWindow : ui::Application::shared()->windows()) {
    if (shownWindow->isHidden()) continue;
    if (shownWindow != window) {
      readView(shownWindow, true, out);
      continue;
    }
    for (const auto& sub : shownWindow->subviews()) {
      if (tabs && sub == tabs->view()) {
        walk(sub, false);
      } else {
        readView(sub, true, out);
      }
    }
  }
  return out;
}

// A system error's description in English ("Request failed with status 500.", "The network
// connection was lost."): two English words in a row, one of them a word of such descriptions
// (the app's own English texts, a time ago or a placeholder, and addresses are no error).
bool hasEnglishError(const std::string& text) {
  static const std::regex words("[A-Za-z]{2,} +[A-Za-z]{2,}");
  static const std::regex errorWord(
      "\\b(failed|failure|error|connection|network|timed|request|server|status|could|unable|cannot|lost|invalid|"
      "offline|internet|response|operation|denied|unavailable|disconnection)\\b",
      std::regex::icase);
  return std::regex_search(text, words) && std::regex_search(text, errorWord);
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

// Whether the page shows its data: what it showed with the services answering (`data`), or
// nearly as much of its own, as the same page shows after a reload of other items. Other items
// may say fewer different words (a post without a voice clip, two posts with the same count:
// 18 words against 23 for the community's two hot posts in a random order), so three quarters
// as many count; a page without its data keeps only its headings.
bool showsItsData(const Screen& now, const Screen& data) {
  if (data.content.empty()) return true;
  const auto kept = static_cast<size_t>(std::count_if(data.content.begin(), data.content.end(),
                                                      [&now](const std::string& text) { return now.content.count(text) > 0; }));
  return kept * 2 > data.content.size() || now.content.size() * 4 >= data.content.size() * 3;
}

// A text with its digits masked: what a clock, a count-down or a password keeps of its shape
// while its figures move on ("3分钟前" and "4分钟前" are one shape).
std::string shapeOf(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c >= '0' && c <= '9') c = '#';
  }
  return out;
}

// The texts the page showed (`before`) that a refresh which failed took away (`after`): every
// word of what it showed must stay, but for texts that time moves on (a text of the same shape
// came in its place).
std::vector<std::string> wordsLost(const Screen& before, const Screen& after) {
  std::multiset<std::string> cameShapes;
  for (const auto& text : after.content) {
    if (!before.content.count(text)) cameShapes.insert(shapeOf(text));
  }
  std::vector<std::string> lost;
  for (const auto& text : before.content) {
    if (after.content.count(text)) continue;
    auto same = cameShapes.find(shapeOf(text));
    if (same != cameShapes.end()) {
      cameShapes.erase(same);
      continue;
    }
    lost.push_back(text);
  }
  return lost;
}

// What of the navigation bar over a page's network-failure view a player cannot make out: its
// title or its back control drawn in the colour of what lies under them.
std::vector<std::string> barFaultsOverFailure(AppDelegate& app) {
  auto tabs = app.tabBarController();
  auto page = tabs ? pageOnScreen(tabs) : nullptr;
  auto navigation = page ? page->navigationController() : nullptr;
  if (!navigation || navigation->isNavigationBarHidden()) return {};
  app.window()->layoutIfNeeded();
  auto screen = ui::Renderer::renderScreen(1);
  if (!screen) return {};
  std::vector<std::string> out;
  for (const auto& part : test::unreadableBarParts(*screen, *navigation->navigationBar(), 1)) {
    out.push_back("over its network-failure view the navigation bar: " + part);
  }
  return out;
}

// What of a page's place on screen differs from a healthy launch: its navigation bar (when shown)
// not drawn, not right under the status bar, or one of its bar items not shown; a refresh
// header in view though nothing refreshes.
std::vector<std::string> placementFaults(AppDelegate& app, const Screen& screen) {
  std::vector<std::string> out;
  for (const auto& header : screen.headers) {
    if (headerInView(*header)) out.push_back("the refresh header stays in view: " + placeOf(*header));
  }
  auto tabs = app.tabBarController();
  auto page = tabs ? pageOnScreen(tabs) : nullptr;
  auto navigation = page ? page->navigationController() : nullptr;
  if (!navigation || navigation->isNavigationBarHidden()) return out;
  auto bar = navigation->navigationBar();
  if (!shown(*bar)) return {"the navigation bar is not drawn"};
  const double top = bar->convertRectTo(bar->bounds(), nullptr).y();
  if (top != ui::Application::shared()->statusBarFrame().height()) {
    out.push_back("the navigation bar's top at " + std::to_string(static_cast<int>(top)));
  }
  auto item = navigation->topViewController() ? navigation->topViewController()->navigationItem() : nullptr;
  for (const auto* items : {&item->leftBarButtonItems(), &item->rightBarButtonItems()}) {
    for (const auto& one : *items) {
      if (auto view = one->view(); view && !one->isFixedSpace() && !shown(*view)) {
        out.push_back("a control of the navigation bar is not shown: " + classOf(*view));
      }
    }
  }
  return out;
}

// What a check watches while time passes: every text shown, whether a failure or a wait was said,
// an empty toast, a logged-out player.
struct Watch {
  explicit Watch(AppDelegate& shown) : app(&shown) {}
  AppDelegate* app;
  std::vector<std::string> seen;
  bool saidFailure = false;
  bool saidWaiting = false;
  bool emptyToast = false;
  std::vector<std::string> underBars;  // spinners seen turning under the bars
  void operator()() {
    Screen now = screenNow(*app);
    for (auto& spinner : now.spinnersUnderBars) {
      if (std::find(underBars.begin(), underBars.end(), spinner) == underBars.end()) underBars.push_back(std::move(spinner));
    }
    saidFailure = saidFailure || now.saysFailure();
    saidWaiting = saidWaiting || now.saysWaiting();
    emptyToast = emptyToast || now.emptyToast;
    for (auto& text : now.texts) {
      if (std::find(seen.begin(), seen.end(), text) == seen.end()) seen.push_back(std::move(text));
    }
  }
};

// What is wrong with a screen after a load with the services failing: spinners, the empty
// view, a refresh header left in view; and, of what was seen meanwhile, English, an empty toast,
// a logged-in player shown as logged out.
std::vector<std::string> faultsOf(const Screen& screen, const Watch& watch) {
  std::vector<std::string> out;
  for (const auto& spinner : screen.spinners) out.push_back("a spinner still turns: " + spinner);
  if (screen.emptyView) out.push_back("the empty view \"这里什么都没有呢~\" after a failed load");
  for (const auto& header : screen.headers) {
    if (headerInView(*header)) out.push_back("the refresh header stays in view: " + placeOf(*header));
  }
  for (const auto& text : watch.seen) {
    if (hasEnglishError(text)) out.push_back("English text " + quoted(text));
    if (AccountSession::currentIsLogin() &&
        std::any_of(std::begin(kLoggedOutTexts), std::end(kLoggedOutTexts), [&text](const char* t) { return text == t; })) {
      out.push_back("a logged-in player shown as logged out: " + quoted(text));
    }
  }
  if (watch.emptyToast) out.push_back("a toast with no words");
  for (const auto& spinner : watch.underBars) out.push_back("a spinner turns under the bars: " + spinner);
  return out;
}

// Whether the page is a tab's own (its root, or a page of its root's pager) with nothing
// presented or shown over it: such a page is never opened anew but by starting the app again.
bool onTabRoot(AppDelegate& app) {
  auto tabs = app.tabBarController();
  if (!tabs || tabs->presentedViewController() || !ui::AlertPanel::visiblePanels().empty()) return false;
  for (const auto& view : app.window()->subviews()) {
    if (view != tabs->view() && !std::dynamic_pointer_cast<ui::ProgressHUD>(view) && shown(*view)) return false;
  }
  auto stack = std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController());
  return stack && stack->viewControllers().size() == 1;
}

// The requests the services take while it lives, each by what it asks: its service, method, path
// and parameters (query and form) but those that change from one request to the next (times,
// signatures); the same read asked twice has one key. Filled on the services' threads.
class AskedTwiceWatch {
 public:
  explicit AskedTwiceWatch(services::Context& context) : context_(context) {
    context_.setRequestWatcher([seen = seen_](const services::Request& request) {
      std::map<std::string, std::string> parameters(request.query.begin(), request.query.end());
      for (const auto& [name, value] : request.form().fields) parameters[name] = value;
      std::string key = request.service + " " + request.method + " " + request.path;
      for (const auto& [name, value] : parameters) {
        if (name != "_sign" && name != "sign" && name != "time" && name != "_t" && name != "t") key += " " + name + "=" + value;
      }
      std::lock_guard lock(seen->mutex);
      ++seen->asked[key];
    });
  }
  ~AskedTwiceWatch() { context_.setRequestWatcher(nullptr); }
  AskedTwiceWatch(const AskedTwiceWatch&) = delete;
  AskedTwiceWatch& operator=(const AskedTwiceWatch&) = delete;
  // What was asked more than once, with how often, but what `byItself` holds.
  std::vector<std::string> askedTwice(const std::set<std::string>& byItself = {}) const {
    std::lock_guard lock(seen_->mutex);
    std::vector<std::string> out;
    for (const auto& [key, n] : seen_->asked) {
      if (n > 1 && !byItself.count(key)) out.push_back(std::to_string(n) + " × " + key.substr(0, 160));
    }
    return out;
  }
  // Everything asked.
  std::set<std::string> asked() const {
    std::lock_guard lock(seen_->mutex);
    std::set<std::string> out;
    for (const auto& [key, n] : seen_->asked) out.insert(key);
    return out;
  }

 private:
  struct Seen {
    std::mutex mutex;
    std::map<std::string, int> asked;
  };
  services::Context& context_;
  std::shared_ptr<Seen> seen_ = std::make_shared<Seen>();
};

// Virtual seconds after a tap in which what it asks is its own: before the first asking again of
// what failed (FetchAgain's first delay).
constexpr double kOneTapTime = 1.5;
// Virtual seconds the app is watched sitting still, to learn what it asks by itself (the
// personal tab's unread poll every 15 s, what failed asked again on its schedule).
constexpr double kSittingStill = 16;

void addUnique(std::vector<std::string>& faults, const std::string& fault) {
  if (std::find(faults.begin(), faults.end(), fault) == faults.end()) faults.push_back(fault);
}

void failWith(DeadControlsTest& test, const FailingKind& kind) {
  test.faultEveryService(kind.http);
  test.faultEveryService(kind.chat);
  if (kind.held) setNetworkHeld(true);
}

void answerAgain(DeadControlsTest& test) {
  setNetworkHeld(false);
  test.clearFaults();
}

// The screen's tab left for its neighbour and come back to, as a finger on the tab bar does.
void reappear(DeadControlsTest& test) {
  auto tabs = test.app()->tabBarController();
  if (!tabs) return;
  const long tab = tabs->selectedIndex();
  test.selectTab(tab == 0 ? 1 : 0);
  letTimePass(0.3);
  test.selectTab(tab);
}

// A shown view of the kind `View` whose words are `words`, first in the view trees; or the
// first shown one of that kind when `words` is empty.
template <class View>
std::shared_ptr<View> shownView(const std::string& words = {}) {
  std::shared_ptr<View> found;
  std::function<void(const ui::ViewPtr&)> visit = [&](const ui::ViewPtr& view) {
    if (found || !view || view->isHidden() || view->alpha() <= 0.01) return;
    if (auto candidate = std::dynamic_pointer_cast<View>(view); candidate && shown(*view) && tapPoint(*view) &&
                                                                (words.empty() || textOf(*view) == words)) {
      found = candidate;
      return;
    }
    for (const auto& sub : view->subviews()) visit(sub);
  };
  for (const auto& window : ui::Application::shared()->windows()) {
    if (!window->isHidden()) visit(window);
  }
  return found;
}

// What the first-run guides put over the window, tapped away as a player does (not the pages,
// presented ones included, nor the notices).
void tapGuidesAway(AppDelegate& app) {
  for (int round = 0; round < 6; ++round) {
    std::set<const ui::View*> pages;
    for (ui::ViewControllerPtr page = app.tabBarController(); page; page = page->presentedViewController()) {
      pages.insert(page->view().get());
    }
    ui::ViewPtr over;
    for (const auto& view : app.window()->subviews()) {
      if (pages.count(view.get()) || std::dynamic_pointer_cast<ui::ProgressHUD>(view) || !shown(*view)) continue;
      if (view->frame().contains(app.window()->bounds())) over = view;
    }
    if (!over) return;
    ui::input::tap(over);
    letTimePass(0.5);
  }
}

}  // namespace

std::vector<LaunchNeed> slowLaunchNeeds() {
  auto defaults = [](const char* key) { return base::UserDefaults::standard()->stringForKey(key).value_or(""); };
  auto noScreen = [](DeadControlsTest&) {};
  auto needs = launchNeeds();
  needs.push_back({"device uuid", noScreen,
                   [](DeadControlsTest&) { return TVQGameUserManager::shareUserManager()->loadUUID().has_value(); }});
  // The services' answer says the build is under review (the fixture's "minVersion" 1).
  needs.push_back({"store-review flag", noScreen,
                   [](DeadControlsTest&) { return TVQGameAppreviewManager::sharedAppreviewManager()->appReviewing(); }});
  needs.push_back({"activity package", noScreen,
                   [defaults](DeadControlsTest&) { return !defaults(TVQWelcomeView::kLastModifiedKey).empty(); }});
  needs.push_back({"banner picture", noScreen,
                   [defaults](DeadControlsTest&) { return !defaults(TVQWelcomeView::kBannerImageKey).empty(); }});
  needs.push_back({"version report", noScreen, [](DeadControlsTest& test) {
                     return test::requestsTaken(test.services(), "mod=VersionReport") > 0;
                   }});
  return needs;
}

void DeadControlsTest::slowServicesLaunch(const std::vector<LaunchNeed>& needs) {
  std::vector<std::string> faults;
  // Every reply of the launch held well past the welcome page's 3 seconds; after it went, the
  // player goes to the community tab.
  Watch watch(*app_);
  setTimeWatch(std::ref(watch));
  letTimePass(TVQWelcomeView::kShowDuration + 1);
  if (app_->welcomeView()) addUnique(faults, "the welcome page does not go while the services are slow");
  if (auto tabs = app_->tabBarController()) ui::input::tap(tabs->tabBar()->buttons().front());
  letTimePass(kSlowLaunch - TVQWelcomeView::kShowDuration - 1);
  setTimeWatch(nullptr);
  for (auto& fault : faultsOf(Screen{}, watch)) addUnique(faults, "while the launch waits: " + fault);

  // The replies come: the update alert shows over the page in front, and the player closes it.
  setNetworkHeld(false);
  clearFaults();
  auto updateAlert = [] {
    for (const auto& panel : ui::AlertPanel::visiblePanels()) {
      if (panel->title().value_or("").rfind("发现新版本:", 0) == 0) return panel;
    }
    return std::shared_ptr<ui::AlertPanel>();
  };
  if (!waitFor([&] { return updateAlert() != nullptr; }, kReloadTime)) {
    addUnique(faults, "the launch's update alert does not show once its slow reply came");
  } else {
    ui::input::tap(updateAlert()->buttons()[static_cast<size_t>(updateAlert()->cancelButtonIndex())]);
    letTimePass(0.5);
  }

  // Each tab shows its content, as on a healthy launch.
  for (long tab : {0L, 1L, 3L, 2L}) {
    const std::string where = "tab " + std::to_string(tab);
    selectTab(tab);
    tapGuidesAway(*app_);
    letTimePass(kReloadTime);
    Screen now = screenNow(*app_);
    std::printf("  slow launch | %s: %zu texts of its own\n", where.c_str(), now.content.size());
    if ((now.failureView && shown(*now.failureView)) || !now.spinners.empty() || now.content.empty()) {
      addUnique(faults, where + ": does not show its content once the slow replies came");
    }
    for (const auto& fault : placementFaults(*app_, now)) addUnique(faults, where + ": " + fault);
  }

  // Nothing the launch asked for was lost on the way: each screen that needs it shows it.
  for (const auto& need : needs) {
    need.show(*this);
    if (!waitFor([this, &need] { return need.has(*this); }, kReloadTime)) {
      addUnique(faults, need.name + ": what the slow launch asked for was lost");
    }
  }
  for (const auto& fault : faults) ADD_FAILURE() << "on a launch with slow services, " << fault;
}

void DeadControlsTest::failingServicesStops(const std::vector<Stop>& stops, const std::vector<KnownFailureShown>& known) {
  std::map<std::string, std::vector<std::string>> faultsByStop;
  for (size_t index = 0; index < stops.size(); ++index) {
    const Stop& stop = stops[index];
    std::vector<std::string>& faults = faultsByStop[stop.name];
    auto report = [&](const char* kindName, const std::string& step, const std::vector<std::string>& found) {
      std::printf("  %s | %s | %s%s\n", stop.name.c_str(), kindName, step.c_str(), found.empty() ? "" : " → faults:");
      for (const auto& fault : found) {
        std::printf("      %s\n", fault.c_str());
        addUnique(faults, fault);
      }
    };
    SCOPED_TRACE(stop.name);

    // 1. With the services answering: what the page shows with its data.
    goHome();
    if (!stop.open(*this)) {
      report("answering", "opened", {"does not open with the services answering"});
      continue;
    }
    letTimePass(0.6);
    const Screen data = screenNow(*app_);
    if (std::getenv("KESTREL_CRAWL_CONTENT")) {
      std::printf("  %s | its data:", stop.name.c_str());
      for (const auto& text : data.content) std::printf(" %s", quoted(text).c_str());
      std::printf("\n");
    }

    std::vector<const FailingKind*> kinds;
    if (stop.failedEveryWay) {
      for (const auto& kind : kFailingKinds) kinds.push_back(&kind);
    } else {
      kinds.push_back(&kFailingKinds[index % std::size(kFailingKinds)]);
    }
    for (const FailingKind* kind : kinds) {
      // 2. The stop's act with the services failing, then once they answer.
      if (stop.act) {
        std::vector<std::string> found;
        const Screen beforeAct = screenNow(*app_);
        const auto pageBeforeAct = app_->tabBarController() ? pageOnScreen(app_->tabBarController()) : nullptr;
        takeRequests();
        failWith(*this, *kind);
        Watch watch(*app_);
        waitWatch_ = std::ref(watch);
        waitLimit_ = kind->held ? kHeldWhile : kPastDeadlines;
        setTimeWatch(std::ref(watch));
        const double started = base::Clock::monotonic();
        const bool did = stop.act(*this);
        while (base::Clock::monotonic() - started < waitLimit_) letTimePass(0.25);
        if (kind->held) {
          if (!did && !watch.saidWaiting) found.push_back("the act shows nothing while its replies are held");
          answerAgain(*this);
          letTimePass(kReloadTime);
        } else {
          if (!did && !watch.saidFailure) found.push_back("the act failed and nothing says so");
          const Screen afterAct = screenNow(*app_);
          // A failed act on the page it stays on leaves no blank where the page's content was:
          // what it showed stays, or the network-failure view stands in its place (a game
          // switched to whose tools failed, say).
          const bool samePage = app_->tabBarController() && pageOnScreen(app_->tabBarController()) == pageBeforeAct;
          if (!did && samePage && !wordsLost(beforeAct, afterAct).empty() &&
              !(afterAct.failureView && shown(*afterAct.failureView))) {
            found.push_back("the failed act took what the page showed and no network-failure view stands in its place");
          }
          auto after = faultsOf(afterAct, watch);
          found.insert(found.end(), after.begin(), after.end());
          answerAgain(*this);
          if (!stop.act(*this)) found.push_back("the act does not work at once when the services answer again");
        }
        waitWatch_ = nullptr;
        setTimeWatch(nullptr);
        waitLimit_ = 1e9;
        report(kind->name, "act", found);
        goHome();
        if (!stop.open(*this)) {
          report(kind->name, "opened again after its act", {"does not open again with the services answering"});
          break;
        }
        letTimePass(0.6);
      }

      // 3. Refreshed where it stands, with the services failing: it keeps what it showed.
      if (auto list = pullableList(screenNow(*app_)); list || onTabRoot(*app_)) {
        std::vector<std::string> found;
        const Screen shownBefore = screenNow(*app_);
        takeRequests();
        failWith(*this, *kind);
        Watch watch(*app_);
        setTimeWatch(std::ref(watch));
        if (list) {
          pullDown(list);
        } else {
          reappear(*this);
        }
        letTimePass(kind->held ? kHeldWhile : kPastDeadlines);
        const auto refreshRequests = takeRequests();
        const bool asked = !refreshRequests.empty();
        if (kind->held) {
          answerAgain(*this);
          letTimePass(kReloadTime);
        }
        setTimeWatch(nullptr);
        const Screen refreshed = screenNow(*app_);
        found = faultsOf(refreshed, watch);
        // Failing, the refresh brings nothing: every word the page showed stays. Held replies
        // that came may bring other items, of which it must show nearly as much.
        const auto lost = kind->held ? std::vector<std::string>() : wordsLost(shownBefore, refreshed);
        if (asked && (kind->held ? !showsItsData(refreshed, data) : !lost.empty())) {
          found.push_back("a refresh that failed took away what the page showed");
          std::string gone;
          for (const auto& text : kind->held ? std::vector<std::string>(data.content.begin(), data.content.end()) : lost) {
            if (!refreshed.content.count(text)) gone += " " + quoted(text);
          }
          std::printf("  %s | gone:%s\n", stop.name.c_str(), gone.c_str());
        }
        if (asked && !kind->held && !watch.saidFailure) found.push_back("a refresh failed and nothing says so");
        answerAgain(*this);
        std::string step = list ? "pulled down" : "its tab come back to";
        if (std::getenv("KESTREL_CRAWL_CONTENT")) {
          for (const auto& request : refreshRequests) step += "\n        asked " + request;
        }
        report(kind->name, step, found);
      }

      // 4. Opened anew with the services failing.
      std::vector<std::string> found;
      goHome();
      takeRequests();
      failWith(*this, *kind);
      Watch watch(*app_);
      waitWatch_ = std::ref(watch);
      setTimeWatch(std::ref(watch));
      waitLimit_ = kind->held ? kHeldWhile : kPastDeadlines;
      const double started = base::Clock::monotonic();
      stop.open(*this);
      while (base::Clock::monotonic() - started < waitLimit_) letTimePass(0.25);
      const size_t sent = takeRequests().size();
      if (kind->held) {
        const Screen waiting = screenNow(*app_);
        if (sent > 0 && !watch.saidWaiting && !showsItsData(waiting, data)) {
          found.push_back("nothing shows that the page waits for its data");
        }
        answerAgain(*this);
        letTimePass(kReloadTime);
      }
      waitWatch_ = nullptr;
      setTimeWatch(nullptr);
      waitLimit_ = 1e9;
      Screen failing = screenNow(*app_);
      keepPicture(drawScreen(), stop.name + " opened, " + kind->name);
      auto seen = faultsOf(failing, watch);
      found.insert(found.end(), seen.begin(), seen.end());
      if (kind->held) {
        if (!showsItsData(failing, data)) found.push_back("no data once the held replies came");
        report(kind->name, "opened, replies held " + std::to_string(static_cast<int>(kHeldWhile)) + " s", found);
        continue;
      }
      const bool failureViewShown = failing.failureView && shown(*failing.failureView);
      if (failureViewShown) {
        auto bar = barFaultsOverFailure(*app_);
        found.insert(found.end(), bar.begin(), bar.end());
      }
      if (sent > 0 && !showsItsData(failing, data) && !failing.saysFailure()) {
        found.push_back(watch.saidFailure ? "a blank page once its notice went: nothing on it says the load failed"
                                          : "a blank page: the load failed and nothing says so");
      }

      // 5. The services answer; the user brings the page back.
      answerAgain(*this);
      const bool tabRoot = onTabRoot(*app_);
      std::string tried;
      auto back = [&] {
        letTimePass(kReloadTime);
        const Screen now = screenNow(*app_);
        return showsItsData(now, data) && !(now.failureView && shown(*now.failureView)) && now.spinners.empty();
      };
      bool cameBack = false;
      if (failureViewShown) {
        tried = "a tap on the network-failure view";
        ui::input::tap(failing.failureView);
        cameBack = back();
      }
      if (!cameBack) {
        if (auto list = pullableList(screenNow(*app_))) {
          tried += std::string(tried.empty() ? "" : ", ") + "a pull-down";
          pullDown(list);
          cameBack = back();
        }
      }
      if (!cameBack && tabRoot) {
        tried += std::string(tried.empty() ? "" : ", ") + "its tab come back to";
        reappear(*this);
        cameBack = back();
      }
      if (!cameBack && !tabRoot) {
        tried += std::string(tried.empty() ? "" : ", ") + "opened again";
        goHome();
        cameBack = stop.open(*this) && back();
      }
      if (!cameBack) found.push_back("does not come back once the services answer (" + tried + ")");
      report(kind->name, "opened, " + std::to_string(sent) + " requests, back by " + tried, found);
      goHome();
    }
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

namespace crawl {

std::vector<LaunchNeed> launchNeeds() {
  auto toolsHome = [](DeadControlsTest& test) {
    auto stack = test.navigation(2);
    return stack && !stack->viewControllers().empty()
               ? std::dynamic_pointer_cast<TVQGameToolHomeViewController>(stack->viewControllers().front())
               : nullptr;
  };
  return {
      // The token: its download at launch failed; the strip shows its password once it comes.
      {"tools tab password strip", [](DeadControlsTest& test) { test.selectTab(2); },
       [toolsHome](DeadControlsTest& test) {
         auto home = toolsHome(test);
         auto token = TVQAuthTokenManager::sharedManager()->token();
         return home && token && test::stripDigits(*home->secretToolView()->numberPropgressView()) == token->genOTP();
       }},
      // The device's push registration failed at launch, and the alias set 3 s later with it:
      // once the services answer, the push service knows the device under the player's alias
      // (asked again as the personal tab shows), and a push sent to that alias reaches the app.
      {"push registration", [](DeadControlsTest& test) { test.selectTab(3); },
       [sent = std::make_shared<bool>(false)](DeadControlsTest& test) {
         auto push = sdk::PushService::shared();
         auto& services = test.services().context();
         auto devices = services.store().query("SELECT alias FROM push_devices WHERE token = ?", {push->deviceToken()});
         const std::string alias = NSStringAdditions::MD5Hash(AccountSession::currentAccountName().value_or(""));
         if (devices.empty() || devices[0].value("alias", std::string()) != alias) return false;
         const nlohmann::json message = {{"title", "开服提醒"}, {"aps", {{"alert", "推送已达"}}}};
         if (!*sent) services.enqueuePush(services::pushAliasKey(alias), message);
         *sent = true;
         push->poll();  // the crawl's pushes come only when asked for
         // The app in front says it: an alert with the push's title and words.
         const auto& alert = test.app()->shownAlert();
         return alert && alert->isVisible() && alert->title() == "开服提醒" && alert->message() == "推送已达";
       }},
  };
}

void DeadControlsTest::failingServicesFirstLaunch(const std::vector<services::Fault>& failing,
                                                  const std::vector<LaunchNeed>& needs) {
  // The app was launched on a fresh home with every service failing that way: it opens on the
  // games tab with the first-run sheet over it.
  auto fail = [&] {
    for (const auto& fault : failing) faultEveryService(fault);
  };
  std::vector<std::string> faults;
  auto judge = [&](const std::string& where, const Watch& watch, const Screen& screen) {
    for (auto& fault : faultsOf(screen, watch)) addUnique(faults, where + ": " + fault);
  };
  // Each page visited with the services failing, with what it showed then, to be held to what it
  // shows once it came back.
  struct Visit {
    std::string where;
    std::function<void()> show;
    Screen failing;
    bool saidFailure = false;
  };
  std::vector<Visit> visits;
  // What the app asks by itself, sitting still with the services failing: no tap's.
  std::set<std::string> byItself;
  auto visit = [&](std::string where, std::function<void()> show, bool tapped = true) {
    Watch watch(*app_);
    setTimeWatch(std::ref(watch));
    {
      // One tap (a tab, a page of the discover tab, a game of the sheet) asks each thing once,
      // failing or not.
      AskedTwiceWatch asked(services().context());
      show();
      letTimePass(kOneTapTime);
      for (const auto& twice : asked.askedTwice(byItself)) {
        if (tapped) addUnique(faults, where + ": one tap asked " + twice);
      }
    }
    tapGuidesAway(*app_);
    letTimePass(kPastDeadlines - kOneTapTime);
    setTimeWatch(nullptr);
    Screen screen = screenNow(*app_);
    keepPicture(drawScreen(), "first launch, " + where);
    judge(where, watch, screen);
    // Nobody logged in, nothing of a passport or a game account was read: every security state on
    // the screen is a default.
    if (!AccountSession::currentIsLogin()) {
      for (const auto& state : screen.securityStates) {
        addUnique(faults, where + ": a security state shown as known while it was never read: " + state);
      }
    }
    std::printf("  first launch | %s: %zu texts of its own%s\n", where.c_str(), screen.content.size(),
                screen.saysFailure() ? ", says it failed" : "");
    visits.push_back({std::move(where), std::move(show), std::move(screen), watch.saidFailure});
  };
  // Once the services answer, a page comes back by the player's gestures: a tap on its
  // network-failure view, a pull-down, its tab left and come back to.
  auto bringBack = [&](Visit& page, bool tab = false) {
    page.show();
    tapGuidesAway(*app_);
    letTimePass(0.5);
    auto came = [&] {
      letTimePass(kReloadTime);
      Screen now = screenNow(*app_);
      if (std::getenv("KESTREL_CRAWL_CONTENT")) {
        std::printf("  first launch | %s: failure view %d, spinners %zu, texts of its own %zu\n", page.where.c_str(),
                    now.failureView && shown(*now.failureView), now.spinners.size(), now.content.size());
        for (const auto& spinner : now.spinners) std::printf("      %s\n", spinner.c_str());
      }
      return !(now.failureView && shown(*now.failureView)) && now.spinners.empty() && !now.content.empty();
    };
    bool back = false;
    if (tab) {
      // A tab shown again once the services answer stands as on a healthy launch and asks its
      // first page again by itself.
      back = came();
      for (const auto& fault : placementFaults(*app_, screenNow(*app_))) {
        addUnique(faults, page.where + ", shown again: " + fault);
      }
      if (!back) addUnique(faults, page.where + ": shown again once the services answer, does not load again");
    }
    Screen now = screenNow(*app_);
    if (!back && now.failureView && shown(*now.failureView)) {
      ui::input::tap(now.failureView);
      back = came();
    }
    if (!back) {
      if (auto list = pullableList(screenNow(*app_))) {
        pullDown(list);
        back = came();
      }
    }
    if (!back && !app_->tabBarController()->presentedViewController()) {
      reappear(*this);
      page.show();
      back = came();
    }
    Screen shownNow = screenNow(*app_);
    if (!back) {
      addUnique(faults, page.where + ": does not come back once the services answer");
    } else if (!showsItsData(page.failing, shownNow) && !page.failing.saysFailure()) {
      addUnique(faults, page.where + (page.saidFailure ? ": a blank page once its notice went: nothing on it says the load failed"
                                                       : ": a blank page: the load failed and nothing says so"));
    }
    return back;
  };

  // The first-run sheet: its games, then its people, each failing, then come back.
  auto sheet = [this] { return app_->tabBarController()->presentedViewController(); };
  visit("first-run sheet, games", [] {}, false);
  if (!sheet()) addUnique(faults, "first-run sheet, games: the sheet is not shown");
  clearFaults();
  if (sheet() && bringBack(visits.back())) {
    fail();
    auto game = shownView<ui::CollectionViewCell>();
    if (game) {
      visit("first-run sheet, people", [game] { ui::input::tap(game); });
      clearFaults();
      bringBack(visits.back());
    }
  }
  // The sheet closed by its skip button, and its guides tapped away.
  if (auto skip = shownView<ui::Button>("跳过 >")) ui::input::tap(skip);
  letTimePass(1);
  tapGuidesAway(*app_);
  if (sheet()) addUnique(faults, "the first-run sheet does not close");

  // Each tab, and each page of the discover tab, failing; then each come back.
  fail();
  {
    AskedTwiceWatch still(services().context());
    letTimePass(kSittingStill);
    byItself = still.asked();
  }
  const size_t firstTab = visits.size();
  for (long tab : {0L, 1L, 3L, 2L}) {
    visit("tab " + std::to_string(tab), [this, tab] { selectTab(tab); });
    if (tab != 1) continue;
    for (const char* page : {"视频", "活动", "资讯"}) {
      visit(std::string("tab 1 ") + page, [this, page] {
        selectTab(1);
        if (auto strip = shownView<ui::Button>(page)) ui::input::tap(strip);
      });
    }
  }
  for (const auto& need : needs) {
    visit(need.name, [this, &need] { need.show(*this); });
  }
  clearFaults();
  for (size_t index = firstTab; index < visits.size() - needs.size(); ++index) bringBack(visits[index], true);

  // What the launch fetched, asked again since: each screen that needs it gets it now, shown
  // again as the player does.
  for (const auto& need : needs) {
    need.show(*this);
    tapGuidesAway(*app_);
    if (!waitFor([this, &need] { return need.has(*this); }, kLongestAskingAgain)) {
      addUnique(faults, need.name + ": does not get what the launch fetched once the services answer");
    }
  }
  for (const auto& fault : faults) ADD_FAILURE() << "on a first launch with the services failing, " << fault;
}

}  // namespace crawl

// ---- The first launch's road to a login with the services failing at one of its steps ----------

namespace crawl {

void failingServicesFirstLaunchLogin(DeadControlsTest& test, const FirstLaunchFailure& failure) {
  AppDelegate& app = *test.app();
  const auto steps = firstLaunchLoginSteps();
  std::vector<std::string> faults;
  const std::string where = "services failing from " + failure.name;
  // Walks the road from `from` up to `to`, as far as it goes within `seconds` a step; where it
  // stopped.
  auto walk = [&](size_t from, size_t to, double seconds) {
    for (size_t at = from; at < to; ++at) {
      auto control = reachStep(test, steps[at], seconds);
      if (!control || !ui::input::tap(control)) return at;
    }
    return to;
  };
  if (walk(0, failure.step, 20) < failure.step) {
    ADD_FAILURE() << "the first launch's road to a login stops before " << failure.name;
    return;
  }
  // The player walked up to the step; from it on the services fail, and the player goes on as far
  // as the road lets them. Nothing of the new account can be read meanwhile: a security state
  // shown as known then was never read.
  const services::Fault failing{FaultKind::Status, kEveryReply, "500"};
  if (failure.services.empty()) {
    test.faultEveryService(failing);
  } else {
    for (const auto& service : failure.services) test.services().injectFault(service, failing);
  }
  Watch watch(app);
  setTimeWatch([&] {
    watch();
    for (const auto& state : screenNow(app).securityStates) {
      addUnique(faults, where + ": a security state shown as known while nothing could be read: " + state);
    }
  });
  const size_t from = failure.step;
  walk(from, steps.size(), kPastDeadlines);
  letTimePass(kPastDeadlines);
  setTimeWatch(nullptr);
  const Screen screen = screenNow(app);
  keepPicture(drawScreen(), "first launch's login, " + where);
  for (const auto& fault : faultsOf(screen, watch)) addUnique(faults, where + ": " + fault);
  // A login that failed says so; one that went through, its reads failing, shows the games tab
  // saying it does not know (a state shown as known fails above).
  if (!firstLaunchLoginEnded(test) && !screen.saysFailure() && !watch.saidFailure) {
    addUnique(faults, where + ": nothing says the login failed");
  }

  // They answer: the player takes the road again where it stands (a login that failed is tapped
  // again), and the games tab it ends on reads the new account's state by itself, the player
  // staying on it.
  answerAgain(test);
  if (!firstLaunchLoginEnded(test)) {
    size_t resume = from;
    for (size_t at = steps.size(); at-- > from;) {
      if (auto control = steps[at].control(test); control && control->window()) {
        resume = at;
        break;
      }
    }
    walk(resume, steps.size(), 20);
  }
  if (!test.waitFor([&] { return firstLaunchLoginEnded(test); }, 30)) {
    addUnique(faults, where + ": the login does not end once the services answer");
  } else if (!test.waitFor([&] { return toolsTabSecurity(test).read(); }, kLongestAskingAgain)) {
    const auto shown = toolsTabSecurity(test);
    addUnique(faults, where + ": once the services answer, the games tab does not read the new account's state by itself (strip " +
                          quoted(shown.strip) + ", 安全锁 " + quoted(shown.lock) + ")");
  }
  for (const auto& fault : faults) ADD_FAILURE() << "on the first launch's road to a login, " << fault;
}

}  // namespace crawl
