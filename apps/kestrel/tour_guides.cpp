// The tour's stops for the first-run guide overlays, each over the screen it points into: the
// community sequence (the channel strip, the ranking link, the tools tab), the tools sequence
// (the tools, the game switch), a channel's post button, the ranking page's filter and the
// home menu's new batch. Each is tapped away as a player does, so it is seen and shows no
// more; a home that saw them in an earlier tour has none of these pictures.
#include <vector>

#include "apps/kestrel/kestrel_program.h"
#include "kestrel/community/home/tvq_game_community_table_view_controller.h"
#include "kestrel/community/ranking/tvq_game_category_table_view_controller.h"
#include "kestrel/games/views/tvq_game_recommend_activity_manager.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "kestrel/uikit/guide/tvq_game_guide_page_manager.h"
#include "platform/base/run_loop.h"
#include "platform/base/user_defaults.h"
#include "platform/ui/components/popup_menu.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/window/window.h"

namespace kestrel_program {

namespace {

// The guide's mask on top of the window (black at half alpha over all of it), or null.
ui::ViewPtr shownGuide(const std::shared_ptr<AppDelegate>& app) {
  auto window = app->window();
  if (!window || window->subviews().empty()) return nullptr;
  auto top = window->subviews().back();
  return top->frame() == window->bounds() && top->backgroundColor() == ui::Color(0, 0, 0, 0.5) ? top : nullptr;
}

// Shoots the guide on top under `name` and taps it away; false when none shows.
bool shootGuide(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot,
                const std::string& name) {
  settle(0.3);
  if (!shownGuide(app)) {
    std::fprintf(stderr, "tour: no guide over the screen for %s\n", name.c_str());
    return false;
  }
  bool ok = shoot(name);
  ui::input::tapAt(ui::Point(20, app->window()->bounds().height() / 2));
  settle(0.3);
  return ok;
}

std::shared_ptr<ui::NavigationController> tabNavigation(const std::shared_ptr<AppDelegate>& app, long index) {
  auto tabs = app->tabBarController();
  if (!tabs || static_cast<long>(tabs->viewControllers().size()) <= index) return nullptr;
  tabs->setSelectedIndex(index);
  return std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController());
}

}  // namespace

bool tourGuides(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot) {
  auto tabs = app->tabBarController();
  if (!tabs || base::UserDefaults::standard()->contains(TVQGameGuidePageManager::kChannelListKey)) return true;
  const long start = tabs->selectedIndex();
  auto guides = TVQGameGuidePageManager::manager();
  bool ok = true;

  // The community sequence: the home shows its first overlay when it appears; each tap chains
  // to the next.
  auto community = tabNavigation(app, 0);
  if (community) community->popToRootViewController(false);
  ok = waitForCommunityHome(app, "guide-channel-list") && ok;
  if (!shownGuide(app)) guides->showChannelListGuide();
  ok = shootGuide(app, shoot, "guide-channel-list") && ok;
  ok = shootGuide(app, shoot, "guide-more-category") && ok;
  ok = shootGuide(app, shoot, "guide-tool-tap") && ok;

  // The tools sequence, which the first-run preference sheet starts when it closes.
  if (auto tools = tabNavigation(app, 2)) {
    tools->popToRootViewController(false);
    auto home = toolsHome(tools);
    ok = home && tourWait("guide-all-tools", [home] { return toolsHomeFilled(*home); }, 15) && ok;
    settle(1.0);
    guides->showAllToolGuide();
    ok = shootGuide(app, shoot, "guide-all-tools") && ok;
    ok = shootGuide(app, shoot, "guide-game-switch") && ok;
  }

  if (community = tabNavigation(app, 0); community) {
    // A channel where the player may post shows where the post button is.
    if (openChannelPage(community, "3", "guide-post-tweet")) {
      ok = shootGuide(app, shoot, "guide-post-tweet") && ok;
      community->popToRootViewController(false);
    } else {
      ok = false;
    }
    // The ranking page, on its first load in a version, shows where its filter is; the tap
    // opens the filter.
    auto ranking = std::make_shared<TVQGameCategoryTableViewController>();
    ranking->setHidesBottomBarWhenPushed(true);
    community->pushViewController(ranking, false);
    ok = tourWait("guide-category", [ranking] { return !ranking->channels().empty(); }, 10) && ok;
    settle(1.0);
    ok = shootGuide(app, shoot, "guide-category") && ok;
    community->popToRootViewController(false);
    settle(0.3);
    // The home menu's new batch.
    guides->showChangeChannelGuide();
    ok = shootGuide(app, shoot, "guide-change-channel") && ok;
    ui::PopupMenu::dismissMenu();
  }
  // The community sequence's end started the recommended activity, which floats its picture
  // over the window until tapped; it goes, so the later stops show their screens whole.
  const std::vector<ui::ViewPtr> shown = app->window()->subviews();  // a copy: dismissing edits the list
  for (const auto& view : shown) {
    if (auto floating = std::dynamic_pointer_cast<TVQGameActivityNotificationAnimationView>(view)) floating->dismiss();
  }
  settle(0.3);
  tabs->setSelectedIndex(start);
  settle(0.2);
  return ok;
}

}  // namespace kestrel_program
