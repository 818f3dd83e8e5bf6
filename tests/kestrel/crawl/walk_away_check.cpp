// The walk-away check, over the crawler's stops. For each control of a stop, from the stop opened
// anew and with every reply of the services held back: one tap at the control's place, through
// the windows' hit testing (an alert or sheet it opens is confirmed, its first button that does
// not cancel); a control that sent no request is left there. Else the player walks away, replies
// still held: what the tap left open (an alert, a presented page, a pushed page) is closed or gone
// back from, else the page goes back when there is a page to go back to, else another tab is
// selected; and when the tap's requests carry the account's login token, the other account of
// the device becomes current. Then the replies go and the app settles. What the replies did is
// then judged:
// - a page pushed or presented, an alert or a sheet over the window that appears after the
//   release lands over a page that did not ask;
// - the page walked to shows other rows after the release than before it, or another picture
//   outside what redraws by design (a countdown, a carousel, a caret), unless it asked for
//   something itself meanwhile (for its picture, a file too); for a changing tap its rows are
//   instead held to a stay's (below);
// - a changing request (isChangingRequest) the services receive after the release carries the
//   login token of another account than the one that tapped (one that the walk and the switch
//   alone, with no tap, also send is not the tap's);
// - a notice, HUD or overlay over a window, or a sound, that starts after the release;
// - a page of the stacks gone after the release, other than the one tapped on (a reply pops its
//   own page, never the one walked to);
// - what the services hold differs from what the same tap leaves when the player stays: each
//   control that sent a changing request is tapped again, from the services as they were
//   before, and its replies let go where it was tapped; a table that this stay changed must end
//   the same after the walk (a follow-up the walk dropped, a push tag left unset); and, the
//   the tap is made once more where the player stays, the account switched before its replies
//   go as the walk switched it, and the replies gone the player goes where the walk went (the
//   same tab, as deep in its stack): that page's rows and their words, and the number of rows of
//   every other page of that tab's stack, must be those the walk left (a change to what several
//   screens show, a post deleted, made only while the page that asked is still there), unless
//   the page asked for something itself after the stay (its words only when it showed the same
//   rows as the walk's before the replies: a home's posts come in a new order at each opening).
// Every changing tap switches to the device's other account as it walks away. A changing tap that
// leaves the player on the stop is also walked forward from: tapped again from the stop opened
// anew, and before its replies go the player opens the stop's first control that pushes or
// presents a page (the account stays); what the replies then do is judged as above, and the
// services' tables the stay changed must end as the stay left them, but those that opening that
// page alone changes.
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <typeinfo>
#include <utility>

#include <nlohmann/json.hpp>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "kestrel/community/publishing/tvq_game_tweet_upload_manager.h"
#include "kestrel/core/cache/cache_helper.h"

#include "kestrel/core/models/community_models.h"
#include "kestrel/games/views/tvq_game_recommend_activity_manager.h"
#include "kestrel/security/manager/tvq_auth_token_manager.h"
#include "kestrel/shell/login/tvq_login_view_controller.h"
#include "kestrel/shell/login/tvq_sms_pages.h"
#include "platform/base/notification_center.h"
#include "platform/base/queue.h"
#include "platform/base/run_loop.h"
#include "platform/media/photos/image_manager.h"
#include "platform/net/image_downloader.h"
#include "platform/net/transport.h"
#include "platform/store/object_cache.h"
#include "platform/ui/collection/collection_view.h"
#include "platform/media/audio/sound_output.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/image/image.h"
#include "platform/ui/render/renderer.h"
#include "platform/ui/table/table_view.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/window.h"
#include "services/core/context.h"
#include "services/core/request.h"
#include "services/core/store.h"
#include "services/kestrel_services.h"
#include "tests/kestrel/crawl/crawl_app.h"

namespace crawl {

namespace {
namespace walk_away_check {

// Virtual seconds the tap's requests are given to go out, replies held; the most rounds of
// "release, settle" after the walk (a reply that asks again is answered too).
constexpr double kWalkHeldTime = 0.6;
constexpr int kMostRounds = 10;
// Virtual seconds a tap that sent nothing yet is given more before it is left.
constexpr double kSlowWorkTime = 2.4;

constexpr const char* kOtherPassword = "kestrel-pass-02";
constexpr const char* kOtherPhone = "13800000002";

// A request as the services received it: its kind (as takeRequests names it) and the login token
// it carries, if any.
struct SeenRequest {
  std::string kind;
  std::string token;
};

// Every request the services receive, from their threads (which may still be in the watcher
// as it goes: what it writes to is shared).
class RequestWatch {
 public:
  explicit RequestWatch(services::Context& context) : context_(context) {
    context_.setRequestWatcher([seen = seen_](const services::Request& request) {
      // The path without the parameters it carries ("/time/…"), as one call made twice is one kind.
      std::string kind = request.service + " " + request.method + " " + request.path.substr(0, request.path.find("/time/"));
      for (const char* key : {"act", "mod"}) {
        if (auto at = request.query.find(key); at != request.query.end()) kind += std::string(" ") + key + "=" + at->second;
      }
      std::string token = request.parameter("_token", request.parameter("token", ""));
      std::lock_guard lock(seen->mutex);
      seen->requests.push_back({std::move(kind), std::move(token)});
      ++seen->total;
    });
  }
  ~RequestWatch() { context_.setRequestWatcher(nullptr); }
  RequestWatch(const RequestWatch&) = delete;
  RequestWatch& operator=(const RequestWatch&) = delete;
  std::vector<SeenRequest> take() {
    std::lock_guard lock(seen_->mutex);
    return std::exchange(seen_->requests, {});
  }
  // How many requests the services received so far.
  size_t total() {
    std::lock_guard lock(seen_->mutex);
    return seen_->total;
  }
  // The account a login token names at the services, or "" for none.
  std::string accountOf(const std::string& token) {
    if (token.empty()) return {};
    auto& store = context_.store();
    for (const char* sql : {"SELECT account FROM account_tokens WHERE token = ?", "SELECT account FROM community_users WHERE token = ?"}) {
      auto rows = store.query(sql, nlohmann::json::array({token}));
      if (!rows.empty() && rows[0]["account"].is_string()) return rows[0]["account"].get<std::string>();
    }
    return {};
  }

 private:
  struct Seen {
    std::mutex mutex;
    std::vector<SeenRequest> requests;
    size_t total = 0;
  };
  services::Context& context_;
  std::shared_ptr<Seen> seen_ = std::make_shared<Seen>();
};

// The page the player sees: the top of what is presented, else of the selected tab.
ui::ViewControllerPtr visibleTop(AppDelegate& app) {
  ui::ViewControllerPtr top = app.tabBarController();
  if (!top) return nullptr;
  for (int depth = 0; depth < 8 && top->presentedViewController() && top->presentedViewController() != top; ++depth) {
    top = top->presentedViewController();
  }
  if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(top)) top = tabs->selectedViewController();
  if (auto stack = std::dynamic_pointer_cast<ui::NavigationController>(top); stack && stack->topViewController()) {
    top = stack->topViewController();
  }
  return top;
}

// A page by its class.
std::string nameOf(const ui::ViewController* page) {
  if (!page) return "nothing";
  int status = 0;
  char* demangled = abi::__cxa_demangle(typeid(*page).name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : typeid(*page).name();
  std::free(demangled);
  return name;
}

// What stands over the pages: the presented pages, the alerts and the dialogs over the window.
struct Overlays {
  ui::ViewControllerPtr top;
  std::vector<ui::ViewController*> presented;
  std::set<const ui::AlertPanel*> alerts;
  std::set<const ui::View*> dialogs;
};

Overlays overlaysNow(AppDelegate& app) {
  Overlays out;
  out.top = visibleTop(app);
  auto tabs = app.tabBarController();
  for (auto shown = tabs ? tabs->presentedViewController() : nullptr; shown && out.presented.size() < 8;
       shown = shown->presentedViewController()) {
    out.presented.push_back(shown.get());
    if (shown->presentedViewController() == shown) break;
  }
  for (const auto& panel : ui::AlertPanel::visiblePanels()) out.alerts.insert(panel.get());
  if (auto window = app.window(); window && tabs) {
    const auto whole = window->bounds();
    for (const auto& view : window->subviews()) {
      if (view == tabs->view() || view->isHidden() || !view->isUserInteractionEnabled()) continue;
      if (std::dynamic_pointer_cast<ui::AlertPanel>(view)) continue;
      const auto covered = view->frame().intersection(whole);
      if (covered.size.width * covered.size.height * 2 < whole.size.width * whole.size.height) continue;
      if (view->hitTest(view->bounds().center(), nullptr)) out.dialogs.insert(view.get());
    }
  }
  return out;
}

// What appeared over the page walked to between two looks.
std::vector<std::string> appeared(const Overlays& before, const Overlays& after) {
  std::vector<std::string> out;
  if (after.top != before.top) out.push_back("the top page " + nameOf(before.top.get()) + " became " + nameOf(after.top.get()));
  for (const auto* page : after.presented) {
    if (std::find(before.presented.begin(), before.presented.end(), page) == before.presented.end()) {
      out.push_back("presented " + nameOf(page));
    }
  }
  for (const auto& panel : ui::AlertPanel::visiblePanels()) {
    if (before.alerts.count(panel.get())) continue;
    out.push_back("alert \"" + panel->title().value_or("") + (panel->message() ? " " + *panel->message() : "") + "\"");
  }
  for (const auto* view : after.dialogs) {
    if (!before.dialogs.count(view)) out.push_back("sheet " + classOf(*view));
  }
  return out;
}

// The words of the labels, buttons and texts under a view, in order.
void wordsUnder(const ui::View& view, std::string& out) {
  if (view.isHidden()) return;
  if (auto label = dynamic_cast<const ui::Label*>(&view)) out += label->text() + "|";
  if (auto button = dynamic_cast<const ui::Button*>(&view)) out += button->currentTitle().value_or("") + "|";
  if (auto field = dynamic_cast<const ui::TextField*>(&view)) out += field->text() + "|";
  for (const auto& sub : view.subviews()) wordsUnder(*sub, out);
}

// The rows a page shows: of each list on it, the number of rows of each section, and the words
// of each row on screen by its index path (a list scrolled meanwhile shows others).
struct Rows {
  std::string counts;
  std::map<std::string, std::string> words;  // "<list>/<section>.<row>" → its words
};

Rows rowsOf(const ui::ViewControllerPtr& page) {
  Rows out;
  if (!page || !page->isViewLoaded()) return out;
  int lists = 0;
  std::function<void(const ui::ViewPtr&)> walk = [&](const ui::ViewPtr& view) {
    if (!view || view->isHidden()) return;
    const std::string list = std::to_string(++lists) + "/";
    if (auto table = std::dynamic_pointer_cast<ui::TableView>(view)) {
      for (long section = 0; section < table->numberOfSections(); ++section) out.counts += std::to_string(table->numberOfRowsInSection(section)) + ",";
      for (const auto& cell : table->visibleCells()) {
        if (auto path = table->indexPathForCell(*cell)) {
          wordsUnder(*cell, out.words[list + std::to_string(path->section) + "." + std::to_string(path->row)]);
        }
      }
      out.counts += ";";
      return;
    }
    if (auto grid = std::dynamic_pointer_cast<ui::CollectionView>(view)) {
      for (long section = 0; section < grid->numberOfSections(); ++section) out.counts += std::to_string(grid->numberOfItemsInSection(section)) + ",";
      for (const auto& cell : grid->visibleCells()) {
        if (auto path = grid->indexPathForCell(*cell)) {
          wordsUnder(*cell, out.words[list + std::to_string(path->section) + "." + std::to_string(path->item())]);
        }
      }
      out.counts += ";";
      return;
    }
    --lists;
    for (const auto& sub : view->subviews()) walk(sub);
  };
  walk(page->view());
  return out;
}

// What shows over the pages without being a page: the views on every window (a notice, a
// reward card, an overlay) and the text notices over any page; the sounds played so far; the
// pages of every tab's stack and of what is presented.
struct Shown {
  std::set<const ui::View*> overWindows;
  size_t sounds = 0;
  std::map<const ui::ViewController*, std::string> pages;
};

void hudsUnder(const ui::View& view, std::set<const ui::View*>& out) {
  if (view.isHidden()) return;
  if (dynamic_cast<const ui::ProgressHUD*>(&view) && view.alpha() > 0) out.insert(&view);
  for (const auto& sub : view.subviews()) hudsUnder(*sub, out);
}

Shown shownNow(AppDelegate& app) {
  Shown out;
  auto tabs = app.tabBarController();
  for (const auto& window : ui::Application::shared()->windows()) {
    if (window->isHidden()) continue;
    for (const auto& view : window->subviews()) {
      if (tabs && view == tabs->view()) continue;
      if (!view->isHidden() && view->alpha() > 0) out.overWindows.insert(view.get());
    }
    hudsUnder(*window, out.overWindows);
  }
  for (const auto& sound : media::SoundOutput::played()) {
    if (sound.source != media::kInputClickSource) ++out.sounds;
  }
  if (tabs) {
    for (const auto& tab : tabs->viewControllers()) {
      if (auto stack = std::dynamic_pointer_cast<ui::NavigationController>(tab)) {
        for (const auto& page : stack->viewControllers()) out.pages[page.get()] = nameOf(page.get());
      }
    }
    for (auto shown = tabs->presentedViewController(); shown && out.pages.size() < 64; shown = shown->presentedViewController()) {
      out.pages[shown.get()] = nameOf(shown.get());
      if (auto stack = std::dynamic_pointer_cast<ui::NavigationController>(shown)) {
        for (const auto& page : stack->viewControllers()) out.pages[page.get()] = nameOf(page.get());
      }
      if (shown->presentedViewController() == shown) break;
    }
  }
  return out;
}

// What started showing since `before` (views over a window, sounds), and the pages gone from
// the stacks but `asker`, in the check's words.
void shownSince(const Shown& before, const Shown& after, const ui::ViewController* asker, std::set<std::string>& out) {
  for (const auto* view : after.overWindows) {
    // The hourly recommended activity is the app's own, over whatever page is up.
    if (dynamic_cast<const TVQGameActivityNotificationAnimationView*>(view)) continue;
    if (!before.overWindows.count(view)) out.insert("shown over the window: " + classOf(*view));
  }
  if (after.sounds > before.sounds) out.insert("a sound started");
  for (const auto& [page, name] : before.pages) {
    if (page != asker && !after.pages.count(page)) out.insert("popped " + name + " from under");
  }
}

// The services' tables, each as a digest of its rows.
std::map<std::string, size_t> tableDigests(services::KestrelServices& services) {
  auto& store = services.context().store();
  std::map<std::string, size_t> out;
  for (const auto& row : store.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'",
                                     nlohmann::json::array())) {
    const auto name = row["name"].get<std::string>();
    // Rows in any order, without what differs from one run to the next however it went: the
    // times, the ids handed out, the tokens and codes made anew.
    std::vector<std::string> rows;
    for (auto values : store.query("SELECT * FROM " + name, nlohmann::json::array())) {
      for (auto column = values.begin(); column != values.end();) {
        const std::string& key = column.key();
        const bool varies = key == "id" || key == "created" || key == "modified" || key == "sent" || key == "since" ||
                            key.find("time") != std::string::npos || key.find("date") != std::string::npos ||
                            key.ends_with("_at") || key.find("token") != std::string::npos || key.find("code") != std::string::npos ||
                            key.find("expire") != std::string::npos;
        column = varies ? values.erase(column) : std::next(column);
      }
      rows.push_back(values.dump());
    }
    std::sort(rows.begin(), rows.end());
    std::string all;
    for (const auto& text : rows) all += text + "\n";
    out[name] = std::hash<std::string>{}(all);
  }
  return out;
}

// The tables whose digest differs between two looks.
std::set<std::string> changedTables(const std::map<std::string, size_t>& before, const std::map<std::string, size_t>& after) {
  std::set<std::string> out;
  for (const auto& [table, digest] : after) {
    auto at = before.find(table);
    if (at == before.end() || at->second != digest) out.insert(table);
  }
  return out;
}

// Whether a request fetches a file (a picture, a clip) rather than asking a page's data.
bool isFileFetch(const std::string& kind) {
  if (kind.find(" GET /") == std::string::npos) return false;
  if (kind.find(" /files/") != std::string::npos || kind.find(" /media/") != std::string::npos) return true;
  const auto dot = kind.rfind('.');
  return dot != std::string::npos && kind.find(' ', dot) == std::string::npos && kind.find('/', dot) == std::string::npos &&
         kind.compare(dot, 4, ".php") != 0;
}

// How the rows differ: other counts, or other words in a row shown both times; "" when not.
std::string rowsChange(const Rows& before, const Rows& after) {
  if (before.counts != after.counts) return "rows " + before.counts + " became " + after.counts;
  for (const auto& [path, words] : before.words) {
    auto now = after.words.find(path);
    if (now != after.words.end() && now->second != words) {
      return "words of row " + path + " changed";
    }
  }
  return {};
}

// Where a page walked to stands: its tab and its place in the tab's stack (nothing presented).
struct Place {
  long tab = 0;
  size_t depth = 0;
};

std::optional<Place> placeOf(AppDelegate& app, const ui::ViewControllerPtr& page) {
  auto tabs = app.tabBarController();
  if (!tabs || !page || tabs->presentedViewController()) return std::nullopt;
  auto stack = std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController());
  if (!stack) return std::nullopt;
  const auto& pages = stack->viewControllers();
  auto at = std::find(pages.begin(), pages.end(), page);
  if (at == pages.end()) return std::nullopt;
  return Place{tabs->selectedIndex(), static_cast<size_t>(at - pages.begin())};
}

// The number of rows of every loaded page of a tab's stack but `except`, by its place and class
// (what the other screens under the page walked to, which list a changed thing, show).
std::map<std::string, std::string> listedRows(DeadControlsTest& test, long tab, const ui::ViewControllerPtr& except) {
  std::map<std::string, std::string> out;
  auto stack = test.navigation(tab);
  if (!stack) return out;
  const auto& pages = stack->viewControllers();
  for (size_t depth = 0; depth < pages.size(); ++depth) {
    if (pages[depth] == except || !pages[depth]->isViewLoaded()) continue;
    const auto counts = rowsOf(pages[depth]).counts;
    if (!counts.empty()) out[nameOf(pages[depth].get()) + " at " + std::to_string(depth) + " of tab " + std::to_string(tab)] = counts;
  }
  return out;
}

// Takes the player where the walk went after a stay's replies: what the tap left open closed, the
// tab selected and its stack gone back to the walk's depth; the page there.
ui::ViewControllerPtr goBackTo(DeadControlsTest& test, const Place& place) {
  for (const auto& panel : ui::AlertPanel::visiblePanels()) {
    panel->dismissWithClickedButtonIndex(panel->cancelButtonIndex(), false);
  }
  auto tabs = test.app()->tabBarController();
  if (!tabs) return nullptr;
  for (int depth = 0; depth < 8 && tabs->presentedViewController(); ++depth) tabs->dismissViewController(false);
  tabs->setSelectedIndex(place.tab);
  auto stack = test.navigation(place.tab);
  if (!stack) return nullptr;
  const auto pages = stack->viewControllers();
  if (pages.size() > place.depth + 1) stack->popToViewController(pages[place.depth], false);
  return stack->topViewController();
}

// A page's picture at one pixel per point, with the parts of it that redraw by themselves by
// design (a countdown, a carousel, a caret: Layer::setRedrawsByDesign) or move (an animation
// running), in the picture's points.
struct Picture {
  ui::ImagePtr image;
  std::vector<ui::Rect> byDesign;
};

Picture pictureOf(const ui::ViewControllerPtr& page) {
  Picture out;
  if (!page || !page->isViewLoaded() || !page->view()->window()) return out;
  const auto& root = page->view();
  out.image = ui::Renderer::render(*root, 1);
  std::function<void(const ui::View&)> walk = [&](const ui::View& view) {
    if (view.isHidden()) return;
    if (view.layer()->redrawsByDesign() || !view.layer()->animationKeys().empty()) {
      const auto& part = view.layer()->partRedrawnByDesign();
      // In the picture's points: the page's bounds (a list's scroll offset) start at its corner.
      auto rect = view.convertRectTo(part.isNull() ? view.bounds() : part, root.get());
      rect.origin.x -= root->bounds().origin.x;
      rect.origin.y -= root->bounds().origin.y;
      out.byDesign.push_back(rect);
      return;
    }
    for (const auto& sub : view.subviews()) walk(*sub);
  };
  walk(*root);
  return out;
}

// Where two pictures of a page differ outside what redraws by design or moves in either, and
// where an earlier picture (`settling`) and `before` agree ("" when nowhere): the box around the
// pixels that changed, in the picture's points.
std::string pictureChange(const Picture& settling, const Picture& before, const Picture& after) {
  if (!before.image || !after.image) return {};
  const ui::Bitmap* earlier = settling.image ? &settling.image->bitmap() : nullptr;
  const auto& a = before.image->bitmap();
  const auto& b = after.image->bitmap();
  if (a.width() != b.width() || a.height() != b.height()) return "picture's size changed";
  if (earlier && (earlier->width() != a.width() || earlier->height() != a.height())) earlier = nullptr;
  int left = a.width(), top = a.height(), right = -1, bottom = -1;
  // A pixel any part of which such a part covers (its edge drawn blended).
  auto byDesign = [&](int x, int y) {
    for (const auto* parts : {&before.byDesign, &after.byDesign}) {
      for (const auto& part : *parts) {
        if (x + 1 > part.minX() && x < part.maxX() && y + 1 > part.minY() && y < part.maxY()) return true;
      }
    }
    return false;
  };
  for (int y = 0; y < a.height(); ++y) {
    const auto* rowA = a.row(y);
    const auto* rowB = b.row(y);
    for (int x = 0; x < a.width(); ++x) {
      if (rowA[x] == rowB[x] || (earlier && earlier->row(y)[x] != rowA[x]) || byDesign(x, y)) continue;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {};
  return "picture changed in (" + std::to_string(left) + ", " + std::to_string(top) + ", " + std::to_string(right - left + 1) +
         ", " + std::to_string(bottom - top + 1) + ")";
}

// Closes what the tap left open, as the player does: alerts cancelled, a presented page closed
// (its own navigation gone back first), else the visible stack gone back one page, else another
// tab selected. Its words for the walk.
std::string walkAway(DeadControlsTest& test) {
  for (const auto& panel : ui::AlertPanel::visiblePanels()) {
    panel->dismissWithClickedButtonIndex(panel->cancelButtonIndex(), false);
  }
  auto tabs = test.app()->tabBarController();
  if (!tabs) return "nowhere";
  ui::ViewControllerPtr top = tabs;
  while (top->presentedViewController() && top->presentedViewController() != top) top = top->presentedViewController();
  if (top != tabs) {
    auto stack = std::dynamic_pointer_cast<ui::NavigationController>(top);
    if (stack && stack->viewControllers().size() > 1) {
      stack->popViewController(false);
      return "back on the presented page";
    }
    top->presentingViewController() ? top->presentingViewController()->dismissViewController(false) : top->dismissViewController(false);
    return "closed the presented page";
  }
  auto stack = test.navigation(tabs->selectedIndex());
  if (stack && stack->viewControllers().size() > 1) {
    stack->popViewController(false);
    return "back";
  }
  const long other = tabs->selectedIndex() == 0 ? 3 : 0;
  tabs->setSelectedIndex(other);
  return "tab " + std::to_string(other);
}

// Replies held, virtual time passes while the work the app queued on other threads (a picture
// compressed before its upload) runs to its end, and until every request out has reached the
// services (a transfer goes on its own thread, in real time): with every reply held since
// `heldFrom` requests were seen, each request out is one the services saw since.
// The personal tab's check of its unread marks, which its tab button shows from every tab: it
// checks them on its poll and for the new account at each switch, whatever page the walk went to,
// so they are no asking of that page (the personal tab, walked to, asks its header as well).
bool isUnreadMarksCheck(const std::string& kind) {
  return kind.find("act=user_unread_notification_count") != std::string::npos ||
         kind.find("hasNOReadMessagesOrNot") != std::string::npos;
}

void passHeldUntilSent(DeadControlsTest& test, RequestWatch& watch, size_t heldFrom, double seconds) {
  constexpr double kRealSeconds = 3;
  for (int round = 0; round < 3; ++round) {
    base::Queue::global()->waitIdle();
    test.passHeld(seconds / 3);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kRealSeconds);
    while (watch.total() - heldFrom < static_cast<size_t>(std::max(0, net::transfersInFlight())) &&
           std::chrono::steady_clock::now() < deadline) {
      base::RunLoop::main().runUntil([] { return false; }, 0.01);
    }
  }
  waitForStoredReads();
}

}  // namespace walk_away_check
}  // namespace

void DeadControlsTest::walkAwayStops(const std::vector<Stop>& stops, const std::vector<KnownLateReply>& known) {
  using namespace walk_away_check;
  RequestWatch watch(services_->context());
  const std::string firstAccount = currentAccount();
  // The device's second account, logged in through the add-account login and its SMS check.
  {
    auto login = TVQLoginViewController::showLogin(app_->tabBarController(), [](bool) {}, true);
    ASSERT_TRUE(login);
    letTimePass(1);
    for (const auto& [field, text] : {std::pair{login->userNameTf(), kOtherAccount}, std::pair{login->passwordTf(), kOtherPassword}}) {
      ASSERT_TRUE(ui::input::tap(field));
      ASSERT_TRUE(ui::input::typeText(text));
    }
    ASSERT_TRUE(ui::input::tap(login->loginButton()));
    std::shared_ptr<TVQAuthViewController> auth;
    ASSERT_TRUE(waitFor([&] {
      auto stack = login->navigationController();
      auth = stack ? std::dynamic_pointer_cast<TVQAuthViewController>(stack->topViewController()) : nullptr;
      return auth && auth->countdownTimer();
    }));
    ASSERT_TRUE(ui::input::tap(auth->authTf()));
    ASSERT_TRUE(ui::input::typeText(services_->lastSmsCode(kOtherPhone).value_or("")));
    ASSERT_TRUE(ui::input::tap(auth->sureButton()));
    ASSERT_TRUE(waitFor([] { return TVQGameUserAccountManager::sharedUserAccountManager()->usersArray().size() == 2; }));
    ASSERT_EQ(currentAccount(), firstAccount);
    goHome();
  }

  std::map<std::pair<std::string, std::string>, std::string> faultsByTarget;
  std::set<std::pair<std::string, std::string>> tapped;
  size_t forwardWalks = 0, pictures = 0;
  for (const auto& stop : stops) {
    SCOPED_TRACE(stop.name);
    auto open = [this, &stop, &firstAccount] {
      if (currentAccount() != firstAccount) switchTo(firstAccount);
      return openStop(stop);
    };
    auto targetsNow = [&stop] { return tappableTargets(stop); };
    if (!open()) {
      ADD_FAILURE() << stop.name << " did not open";
      continue;
    }
    const std::vector<Target> shown = targetsNow();
    // What the stop sends by itself while held: not the control's.
    std::set<std::string> background;
    // The replies go, and what they ask next, until a round asks nothing more and no post is on
    // its way (its pictures uploaded, then the post sent).
    auto settle = [this, &watch](const std::function<void()>& eachRound = nullptr) {
      auto posts = TVQGameTweetUploadManager::manager();
      for (int round = 0; round < kMostRounds; ++round) {
        const size_t before = watch.total();
        releaseReplies();
        letTimePass(Crawler::kTapTime);
        waitForStoredReads();
        if (eachRound) eachRound();
        if (round > 0 && watch.total() == before && posts->operationQueue().empty() && !posts->isUploading() &&
            posts->commentsInFlight() == 0) {
          break;
        }
      }
      releaseReplies();
    };
    {
      waitForQuiet();
      watch.take();
      holdReplies();
      passHeldUntilSent(*this, watch, watch.total(), kWalkHeldTime);
      for (const auto& seen : watch.take()) background.insert(seen.kind);
      settle();
      watch.take();
    }
    // What each control's walk did: the faults seen, and the requests for the other account
    // after the release (judged once the stop's own are known).
    struct Walked {
      std::string target, line;
      std::vector<std::string> faults;
      std::set<std::string> otherAccount;
      std::set<std::string> shownLate;  // what showed over the window or sounded after the release
      std::set<std::string> shownLateAhead;  // the same, walked forward
      // Once the replies went, for a stay to be held to: where the page walked to stands, its rows,
      // the other pages' numbers of rows, whether the walk switched account, and whether the page
      // asked for nothing itself (its rows are then the replies' doing).
      std::optional<Place> place;
      std::string pageName;
      Rows rowsBefore, rows;
      std::map<std::string, std::string> listed;
      bool switched = false, rowsJudged = false;
    };
    // The services' tables as they were before the tap, put back after it (the stay's and the
    // walks' taps start from the same).
    auto putBack = [this](const std::set<std::string>& tables, const std::map<std::string, std::string>& rows) {
      for (const auto& table : tables) {
        if (auto kept = rows.find(table); kept != rows.end()) putRowsBack(*services_, table, kept->second);
      }
    };
    // Confirms what a tap opened over the window since `openBefore` (its first button that does
    // not cancel), as the player does.
    auto confirm = [](const std::set<const ui::AlertPanel*>& openBefore, const std::function<void()>& then) {
      for (const auto& panel : ui::AlertPanel::visiblePanels()) {
        if (openBefore.count(panel.get()) || panel->buttons().empty()) continue;
        long index = 0;
        while (index < panel->numberOfButtons() - 1 && index == panel->cancelButtonIndex()) ++index;
        auto button = panel->buttons()[static_cast<size_t>(index)];
        if (auto point = button ? tapPoint(*button) : std::nullopt) {
          ui::input::tapAt(*point);
          then();
        }
      }
    };
    auto alertsNow = [] {
      std::set<const ui::AlertPanel*> out;
      for (const auto& panel : ui::AlertPanel::visiblePanels()) out.insert(panel.get());
      return out;
    };
    // One tap, from the stop opened anew, replies held.
    struct Tap {
      std::map<std::string, size_t> digestsBefore;
      std::map<std::string, std::string> rowsBeforeTap;
      size_t heldFrom = 0;
      std::string account, asked;
      std::set<std::string> kinds;
      bool forAccount = false, changing = false;
      // The stop's page and the page tapped on, by identity only: the check keeps no page alive
      // that the player walked away from (its reply must find it gone).
      const ui::ViewController* onStop = nullptr;
      const ui::ViewController* tappedOn = nullptr;
      bool openedPage = false;  // the tap pushed or presented a page
    };
    // Taps `wanted` on the stop opened anew with the replies held, its alert or sheet confirmed,
    // and gives what it sends time to go out; false when it is not found again.
    auto tapHeld = [&](const Target& wanted, Tap& tap) {
      std::vector<Target> targets;
      const Target* found = nullptr;
      if (open()) {
        targets = targetsNow();
        found = findAgain(targets, wanted);
      }
      auto view = found ? found->view.lock() : nullptr;
      if (!found || !view || !view->window()) return false;
      waitForQuiet();
      watch.take();
      tap.digestsBefore = tableDigests(*services_);
      for (const auto& [table, digest] : tap.digestsBefore) {
        tap.rowsBeforeTap[table] = services_->context().store().query("SELECT * FROM " + table, nlohmann::json::array()).dump();
      }
      const auto openBefore = alertsNow();
      tap.onStop = visibleTop(*app_).get();
      const auto pagesBefore = shownNow(*app_).pages;
      holdReplies();
      tap.heldFrom = watch.total();
      auto passHeldHere = [&] { passHeldUntilSent(*this, watch, tap.heldFrom, kWalkHeldTime); };
      tap.account = currentAccount();
      ui::input::tapAt(found->point);
      passHeldHere();
      tap.tappedOn = visibleTop(*app_).get();
      tap.openedPage = tap.tappedOn && !pagesBefore.count(tap.tappedOn);
      confirm(openBefore, passHeldHere);
      auto collect = [&] {
        for (const auto& seen : watch.take()) {
          if (background.count(seen.kind)) continue;
          if (tap.kinds.insert(seen.kind).second) tap.asked += (tap.asked.empty() ? "" : ", ") + seen.kind;
          tap.forAccount = tap.forAccount || (!seen.token.empty() && watch.accountOf(seen.token) == tap.account);
          tap.changing = tap.changing || isChangingRequest(seen.kind);
        }
      };
      collect();
      // Work that ends in a request later (pictures read, then uploaded) is given its time.
      for (double waited = 0; tap.asked.empty() && waited < kSlowWorkTime; waited += kWalkHeldTime) {
        passHeldHere();
        collect();
      }
      tap.tappedOn = visibleTop(*app_).get();
      return true;
    };
    // Walks away from the tap (`walk` says how, in the check's words), switches to the other
    // account when asked, lets the replies go and judges what they did; whether the walk's own
    // requests (the page walked to, the switch) may have changed something at the services.
    // With `againstStay` (a changing tap, walked back) the rows of the page walked to are kept for a
    // stay's to be held to rather than held to what they were before the release.
    auto walkAndJudge = [&](const Tap& tap, const std::function<std::string()>& walk, bool switchAccount, Walked& walked,
                            bool againstStay) {
      auto passHeldHere = [&] { passHeldUntilSent(*this, watch, tap.heldFrom, kWalkHeldTime); };
      walked.line += walk();
      passHeldHere();
      const Overlays walkedTo = overlaysNow(*app_);
      const Rows rowsBefore = rowsOf(walkedTo.top);
      // The page's picture, twice while the replies are held (around the switch, when there is
      // one): what changes between the two is the page's own doing (a row's highlight fading, a
      // field's caret, the other account's own things).
      Picture settling = pictureOf(walkedTo.top), pictureBefore;
      const bool switched = switchAccount && switchTo(kOtherAccount);
      if (switched) walked.line += ", switched to " + std::string(kOtherAccount);
      // Whether the page walked to (or the switch) asked for something itself, before the release
      // or after it (another call than the tap's; for its picture, a file too).
      bool walkChanged = false;
      auto askedSince = [&] {
        const auto seen = watch.take();
        for (const auto& request : seen) walkChanged = walkChanged || (!tap.kinds.count(request.kind) && isChangingRequest(request.kind));
        return std::any_of(seen.begin(), seen.end(), [](const SeenRequest& request) { return !isUnreadMarksCheck(request.kind); });
      };
      bool askedAfterWalk = !switched && askedSince();
      // Pictures still on their way to the page (read from the device in real time, or held at
      // the services) are its own: its picture is then not judged.
      bool picturesLoading = true;
      if (!askedAfterWalk) {
        passHeldHere();
        auto loading = [] { return net::ImageDownloader::shared()->loadsInFlight() > 0 || media::ImageManager::requestsInFlight() > 0; };
        picturesLoading = !base::RunLoop::main().runUntil([&] { return !loading(); }, 0.2) && loading();
        pictureBefore = pictureOf(walkedTo.top);
      }
      askedAfterWalk = askedSince() || askedAfterWalk;
      const Overlays released = overlaysNow(*app_);
      const Shown shownBefore = shownNow(*app_);
      // A notice posted as the replies go tells every screen of a change to what they share (a
      // follow, a bookmark): what the page walked to then draws is its own.
      bool noticePosted = false;
      const auto notices = base::NotificationCenter::defaultCenter().addObserver(
          "", nullptr, [&noticePosted](const base::Notification&) { noticePosted = true; });
      settle([&] { shownSince(shownBefore, shownNow(*app_), tap.tappedOn, walked.shownLate); });
      base::NotificationCenter::defaultCenter().removeObserver(notices);
      const auto afterRelease = watch.take();
      for (const auto& request : afterRelease) {
        walkChanged = walkChanged || (!tap.kinds.count(request.kind) && isChangingRequest(request.kind));
      }
      const bool askedForFile = std::any_of(afterRelease.begin(), afterRelease.end(), [&](const SeenRequest& seen) {
        return !tap.kinds.count(seen.kind) && isFileFetch(seen.kind);
      });
      askedAfterWalk = askedAfterWalk || std::any_of(afterRelease.begin(), afterRelease.end(), [&](const SeenRequest& seen) {
                         return !tap.kinds.count(seen.kind) && !isFileFetch(seen.kind);
                       });
      walked.faults = appeared(released, overlaysNow(*app_));
      walked.switched = switched;
      if (againstStay && visibleTop(*app_) == walkedTo.top) {
        walked.place = placeOf(*app_, walkedTo.top);
        walked.pageName = nameOf(walkedTo.top.get());
        walked.rowsBefore = rowsBefore;
        walked.rows = rowsOf(walkedTo.top);
        if (walked.place) walked.listed = listedRows(*this, walked.place->tab, walkedTo.top);
        // (Whether the page asked for something itself is told by the stay's look, taken after the
        // switch's own requests: a page that asks as it comes back asks after a stay too.)
        walked.rowsJudged = true;
      }
      if (!askedAfterWalk && released.top == walkedTo.top) {
        // Rows a changing tap's replies changed are held to a stay's instead (below).
        if (auto change = rowsChange(rowsBefore, rowsOf(walkedTo.top)); !change.empty()) {
          if (!againstStay) walked.faults.push_back("on " + nameOf(walkedTo.top.get()) + " the " + change);
        } else if (!askedForFile && !picturesLoading && !noticePosted && visibleTop(*app_) == walkedTo.top) {
          ++pictures;
          const Picture pictureAfter = pictureOf(walkedTo.top);
          if (auto change = pictureChange(settling, pictureBefore, pictureAfter); !change.empty()) {
            keepPicture(pictureBefore.image->bitmap(), walked.target + ": before the replies");
            keepPicture(pictureAfter.image->bitmap(), walked.target + ": after them");
            walked.faults.push_back("on " + nameOf(walkedTo.top.get()) + " the " + change);
          }
        }
      }
      for (const auto& seen : afterRelease) {
        if (!isChangingRequest(seen.kind)) continue;  // a page reading for the account now current
        const std::string owner = watch.accountOf(seen.token);
        if (!owner.empty() && owner != tap.account) walked.otherAccount.insert(seen.kind + " as " + owner);
      }
      return walkChanged;
    };
    // The first control of the stop whose tap pushes or presents a page, and the tables its tap
    // alone changes at the services (a page's visit counted); what a changing tap's forward walk
    // opens.
    std::optional<Target> opener;
    std::set<std::string> openerTables;
    // The changing taps to walk forward from, with the tables their stay changed and how.
    struct Stayed {
      Target wanted;
      std::string asked;  // what its tap sent
      std::map<std::string, size_t> before, after;
    };
    std::vector<Stayed> forward;
    std::vector<Walked> walks;

    for (const auto& wanted : shown) {
      Tap tap;
      if (!tapHeld(wanted, tap)) {
        ADD_FAILURE() << "not found again to tap on " << stop.name << ": " << wanted.name;
        continue;
      }
      if (!opener && tap.openedPage) {
        settle();
        watch.take();
        opener = wanted;
        openerTables = changedTables(tap.digestsBefore, tableDigests(*services_));
        putBack(openerTables, tap.rowsBeforeTap);
        if (tap.asked.empty()) continue;
        tap = Tap{};
        if (!tapHeld(wanted, tap)) continue;
      }
      if (tap.asked.empty()) {
        settle();
        continue;
      }
      tapped.insert({stop.name, wanted.name});

      // The walk away, replies still held; every changing tap switches account as it goes.
      Walked walked;
      walked.target = wanted.name;
      walked.line = tap.asked + "; walked: ";
      walkAndJudge(tap, [this] { return walkAway(*this); }, tap.forAccount || tap.changing, walked, tap.changing);
      // The same tap where the player stays, from the services as they were: what it leaves in the
      // tables it changes, the walk must leave too.
      if (tap.changing) {
        const auto walkedDigests = tableDigests(*services_);
        putBack(changedTables(tap.digestsBefore, walkedDigests), tap.rowsBeforeTap);
        std::vector<Target> again;
        const Target* foundAgain = nullptr;
        if (open()) {
          again = targetsNow();
          foundAgain = findAgain(again, wanted);
        }
        if (foundAgain) {
          waitForQuiet();
          // Opening the page again may itself count at the services (a passport login's code
          // sent, an attempt counted): the stay's tap starts from the rows the walk's did.
          putBack(changedTables(tap.digestsBefore, tableDigests(*services_)), tap.rowsBeforeTap);
          const auto stayBefore = tableDigests(*services_);
          const auto openNow = alertsNow();
          holdReplies();
          ui::input::tapAt(foundAgain->point);
          passHeldUntilSent(*this, watch, watch.total(), kWalkHeldTime);
          confirm(openNow, [] {});
          settle();
          watch.take();
          const auto stayed = tableDigests(*services_);
          for (const auto& table : changedTables(stayBefore, stayed)) {
            auto walkedTable = walkedDigests.find(table);
            if (walkedTable == walkedDigests.end() || walkedTable->second != stayed.at(table)) {
              walked.faults.push_back("the services' " + table + " differ from a stay's");
            }
          }
          putBack(changedTables(tap.digestsBefore, stayed), tap.rowsBeforeTap);
          // A tap that leaves the player on the stop and changes what the services hold is walked
          // forward from too.
          if (tap.tappedOn == tap.onStop && !changedTables(stayBefore, stayed).empty()) forward.push_back({wanted, tap.asked, stayBefore, stayed});
        }
      }
      // The same tap once more where the player stays, the account switched before the replies go
      // as the walk switched it; the replies gone, the player goes where the walk went: the page
      // there, and the other pages of the stacks, show what the walk left.
      Tap again;
      if (tap.changing && walked.place && walked.rowsJudged && tapHeld(wanted, again)) {
        // The page there before the replies: an opening whose rows come otherwise than the walk's
        // (posts in a new order at each opening) is held to the walk's in its numbers of rows only.
        Rows stayBefore;
        if (auto stack = navigation(walked.place->tab); stack && stack->viewControllers().size() > walked.place->depth) {
          stayBefore = rowsOf(stack->viewControllers()[walked.place->depth]);
        }
        const bool sameOpening = rowsChange(walked.rowsBefore, stayBefore).empty();
        if (walked.switched) switchTo(kOtherAccount);
        settle();
        watch.take();
        auto there = goBackTo(*this, *walked.place);
        settle();
        const auto afterStay = watch.take();
        const bool askedThere = std::any_of(afterStay.begin(), afterStay.end(), [&](const SeenRequest& seen) {
          return !again.kinds.count(seen.kind) && !isFileFetch(seen.kind);
        });
        if (there && !askedThere) {
          const std::string name = nameOf(there.get());
          if (name != walked.pageName) {
            walked.faults.push_back("the walk went back to " + walked.pageName + ", a stay to " + name);
          } else {
            Rows stayed = rowsOf(there);
            if (!sameOpening) stayed.words.clear();
            if (auto change = rowsChange(walked.rows, stayed); !change.empty()) {
              walked.faults.push_back("on " + name + " the " + change + " after a stay");
            }
          }
          for (const auto& [page, counts] : listedRows(*this, walked.place->tab, there)) {
            auto shown = walked.listed.find(page);
            if (shown != walked.listed.end() && shown->second != counts) {
              walked.faults.push_back("the rows of " + page + " " + shown->second + " differ from a stay's " + counts);
            }
          }
        }
        putBack(changedTables(again.digestsBefore, tableDigests(*services_)), again.rowsBeforeTap);
      }
      walks.push_back(std::move(walked));
    }

    // The forward walks: each changing tap again, and before its replies the player opens the
    // stop's first page-opening control; the replies change nothing on the page opened, and leave
    // the services as the stay did, beyond what opening that page changes there.
    // One walk for each set of requests a tap of the stop sends (each row's "+关注" goes the same
    // way through the app).
    std::set<std::string> walkedForward;
    for (const auto& stay : forward) {
      if (!opener) break;
      if (opener->name == stay.wanted.name || !walkedForward.insert(stay.asked).second) continue;
      auto walked = std::find_if(walks.begin(), walks.end(), [&](const Walked& w) { return w.target == stay.wanted.name; });
      Tap tap;
      if (walked == walks.end() || !tapHeld(stay.wanted, tap)) continue;
      if (tap.tappedOn != tap.onStop) {
        settle();
        putBack(changedTables(tap.digestsBefore, tableDigests(*services_)), tap.rowsBeforeTap);
        continue;
      }
      // The walk forward, replies held: the opener tapped on the stop; no page opened, no walk.
      std::vector<Target> targets = targetsNow();
      const Target* found = findAgain(targets, *opener);
      if (found) {
        ui::input::tapAt(found->point);
        passHeldUntilSent(*this, watch, tap.heldFrom, kWalkHeldTime);
      }
      if (!found || visibleTop(*app_).get() == tap.onStop) {
        settle();
        watch.take();
        putBack(changedTables(tap.digestsBefore, tableDigests(*services_)), tap.rowsBeforeTap);
        continue;
      }
      ++forwardWalks;
      Walked ahead;
      ahead.target = walked->target;
      const bool walkChanged = walkAndJudge(tap, [&] { return "opened " + nameOf(visibleTop(*app_).get()); }, false, ahead, false);
      const auto walkedDigests = tableDigests(*services_);
      for (const auto& table : changedTables(stay.before, stay.after)) {
        if (walkChanged) break;  // opening the page changed the services itself
        if (openerTables.count(table)) continue;
        auto walkedTable = walkedDigests.find(table);
        if (walkedTable == walkedDigests.end() || walkedTable->second != stay.after.at(table)) {
          ahead.faults.push_back("the services' " + table + " differ from a stay's");
        }
      }
      putBack(changedTables(tap.digestsBefore, walkedDigests), tap.rowsBeforeTap);
      walked->line += "; forward: " + ahead.line;
      for (auto& fault : ahead.faults) walked->faults.push_back("forward: " + fault);
      for (const auto& kind : ahead.otherAccount) walked->otherAccount.insert(kind);
      walked->shownLateAhead = std::move(ahead.shownLate);
    }

    // What a switch of account sends after the release with no tap, from the stop and from the
    // page walked to, and what the walk alone shows over the window (the page walked to asking for
    // its own), back or forward: not the tapped control's.
    std::set<std::string> switchBackground, walkShows, aheadShows;
    const bool otherAccountSent = std::any_of(walks.begin(), walks.end(), [](const Walked& w) { return !w.otherAccount.empty(); });
    const bool shownBack = std::any_of(walks.begin(), walks.end(), [](const Walked& w) { return !w.shownLate.empty(); });
    const bool shownAhead = std::any_of(walks.begin(), walks.end(), [](const Walked& w) { return !w.shownLateAhead.empty(); });
    enum class Alone { Stay, Back, Forward };
    for (Alone alone : {Alone::Stay, Alone::Back, Alone::Forward}) {
      if (alone == Alone::Forward ? !shownAhead || !opener : !otherAccountSent && !shownBack) continue;
      if (!open()) break;
      waitForQuiet();
      watch.take();
      holdReplies();
      const size_t heldFrom = watch.total();
      const ui::ViewControllerPtr stayedOn = visibleTop(*app_);
      if (alone == Alone::Forward) {
        const std::vector<Target> targets = targetsNow();
        if (const Target* found = findAgain(targets, *opener)) ui::input::tapAt(found->point);
      } else {
        if (alone == Alone::Back) walkAway(*this);
        switchTo(kOtherAccount);
      }
      passHeldUntilSent(*this, watch, heldFrom, kWalkHeldTime);
      watch.take();
      const Shown shownBefore = shownNow(*app_);
      settle([&] { shownSince(shownBefore, shownNow(*app_), stayedOn.get(), alone == Alone::Forward ? aheadShows : walkShows); });
      for (const auto& seen : watch.take()) {
        if (!isChangingRequest(seen.kind)) continue;
        if (const auto owner = watch.accountOf(seen.token); !owner.empty() && owner != firstAccount) {
          switchBackground.insert(seen.kind + " as " + owner);
        }
      }
    }
    std::printf("  %s: %zu controls, %zu sent a request\n", stop.name.c_str(), shown.size(), walks.size());
    for (auto& walked : walks) {
      for (const auto& kind : walked.otherAccount) {
        if (!switchBackground.count(kind)) walked.faults.push_back("sent " + kind);
      }
      for (const auto& shown : walked.shownLate) {
        if (!walkShows.count(shown)) walked.faults.push_back(shown);
      }
      for (const auto& shown : walked.shownLateAhead) {
        if (!aheadShows.count(shown)) walked.faults.push_back("forward: " + shown);
      }
      std::string what;
      for (const auto& fault : walked.faults) what += (what.empty() ? "" : "; ") + fault;
      std::printf("  %s | %s: %s%s\n", stop.name.c_str(), walked.target.c_str(), walked.line.c_str(),
                  what.empty() ? "" : (" → " + what).c_str());
      if (!what.empty()) faultsByTarget[{stop.name, walked.target}] = what;
    }
  }
  if (currentAccount() != firstAccount) switchTo(firstAccount);
  std::printf("  walked forward %zu times; judged %zu pictures of a page walked to\n", forwardWalks, pictures);
  holdToKnownList(faultsByTarget, tapped, known, "walked away from", "a late reply", "it lands where asked now");
}

}  // namespace crawl
