// The tour's activity stops: the discover tab's activity page with the list page loaded, the
// review page ("精彩回顾"), the activity grid of the content columns, a game's page opened
// from its source code alone (header from the detail, each of its four tabs shown), and a game
// zone's page with its banner, activity and news.
#include <cstdio>

#include "apps/kestrel/kestrel_program.h"
#include "kestrel/core/models/content_models.h"
#include "kestrel/games/activity/tvq_game_activity_lists.h"
#include "kestrel/games/detail/tvq_game_game_detail_view_controller.h"
#include "kestrel/games/zone/tvq_game_new_morvane_view_controller.h"
#include "kestrel/media/discover/tvq_game_discover_home_view_controller.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "kestrel/uikit/menu/tab_items.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/web/web_view.h"

namespace kestrel_program {

bool tourActivityScreens(const std::shared_ptr<AppDelegate>& app,
                         const std::function<bool(const std::string&)>& shoot) {
  auto tabs = app->tabBarController();
  // The discover tab is index 1, so at least two tabs must exist before it is selected.
  if (!tabs || tabs->viewControllers().size() < 2) return false;
  // Kept so that `leaveDiscoverTab` can return the tab bar to the tab the tour was on before this
  // stop.
  long previous = tabs->selectedIndex();
  tabs->setSelectedIndex(1);
  auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController());
  // The discover home must be the root of the tab's navigation stack. Each later stop pops back to
  // it.
  auto home = navigation ? std::dynamic_pointer_cast<TVQGameDiscoverHomeViewController>(
                               navigation->viewControllers().front())
                         : nullptr;
  if (!home) return false;
  bool ok = true;

  // Page 2 of the home's strip is taken as the activity page. The size check turns a shorter strip
  // into a null page, and so into a failed stop rather than an out-of-range read.
  home->moveToViewControllerAtIndex(2, false);
  const auto& pages = home->pagerTabStripChildViewControllers();
  auto activities = pages.size() > 2 ? std::dynamic_pointer_cast<TVQGameNewActivitiesViewController>(pages[2]) : nullptr;
  // Passes only once the page has a home URL, its web view has stopped loading, and that URL is
  // the one shown. A shot is then never taken mid-load or on another page. When `activities` is
  // null, the wait is skipped by the `||` and the failure is printed.
  if (!activities || !tourWait("games-activity-page", [&] {
        return !activities->homeURLString().empty() && !activities->webView()->isLoading() &&
               activities->webView()->currentURL() == activities->homeURLString();
      })) {
    std::fprintf(stderr, "kestrel: the tour's activity page did not load its list\n");
    ok = false;
  }
  settle(1.0);
  // `shoot` comes first in the `&&`, so the screenshot is still taken after an earlier failure.
  // Swapping the operands would skip every later shot once `ok` turned false.
  ok = shoot("games-activity-page") && ok;

  // The review page has no wait condition. Its shot relies only on the fixed settle below.
  auto review = TVQActivitiesReviewController::activitiesReviewControllerWithTitle("", "95");
  review->setTitle(std::string("精彩回顾"));
  review->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(review, false);
  settle(2.0);
  ok = shoot("games-activity-review") && ok;
  navigation->popToRootViewController(false);

  auto grid = std::make_shared<TVQGameActivitysTableViewController>();
  grid->setTitle(std::string("活动"));
  // Set before the tab item is given.
  grid->hasTabItemMenu = false;
  grid->setTabItem(TVQGameTabItem::initailzerTabItemWithTitle("活动", std::string("97")));
  grid->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(grid, false);
  // Exactly two entries count as loaded. Any other count, more included, fails the stop.
  if (!tourWait("games-activity-grid", [&] { return grid->dataSource().size() == 2; })) {
    std::fprintf(stderr, "kestrel: the tour's activity grid stayed empty\n");
    ok = false;
  }
  settle(1.5);
  ok = shoot("games-activity-grid") && ok;
  navigation->popToRootViewController(false);

  // Only `game_src` is filled in. The detail controller's `detailPagerTableViewController` appears
  // once it has loaded the rest, which is what the wait checks.
  auto game = std::make_shared<TVQGameGameInfoItem>();
  game->game_src = "rk7";
  auto detail = TVQGameGameDetailViewController::initWithGameInfoItem(game);
  detail->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(detail, false);
  if (!tourWait("games-game-detail", [&] { return detail->detailPagerTableViewController != nullptr; })) {
    std::fprintf(stderr, "kestrel: the tour's game page got no detail\n");
    ok = false;
  }
  settle(2.0);
  ok = shoot("games-game-detail") && ok;
  if (auto pager = detail->detailPagerTableViewController) {
    const char* tabShots[] = {"games-game-detail-news", "games-game-detail-channel", "games-game-detail-web"};
    // Tab 0 is the one already shot as "games-game-detail". Tabs 1 to 3 map to `tabShots[tab -
    // 1]`; for example, tab 2 gives "games-game-detail-channel".
    for (size_t tab = 1; tab <= 3; ++tab) {
      pager->moveToViewControllerAtIndex(tab, false);
      settle(2.5);
      ok = shoot(tabShots[tab - 1]) && ok;
    }
  }
  navigation->popToRootViewController(false);

  auto zone = std::make_shared<TVQGameNewMorvaneViewController>();
  zone->setTitle(std::string("游戏专区"));
  zone->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(zone, false);
  // Both the activity item and at least one banner entry must arrive before the shot.
  if (!tourWait("games-zone", [&] { return zone->activityItem() && !zone->bannerDataSource().empty(); })) {
    std::fprintf(stderr, "kestrel: the tour's zone page got no activity or banner\n");
    ok = false;
  }
  settle(2.0);
  ok = shoot("games-zone") && ok;
  navigation->popToRootViewController(false);

  leaveDiscoverTab(app, previous);
  return ok;
}

}  // namespace kestrel_program
