// The tour's games stops: the games list with its banner, the tools tab (the chosen game's
// picture, the password strip, the tool grid and the game cards) with its game switch pop-up,
// and the server reminder. Everything comes from kestrel-services like the app's.
#include <cstdio>

#include "apps/kestrel/kestrel_program.h"
#include <algorithm>

#include "kestrel/core/models/tool_models.h"
#include "kestrel/games/controllers/tvq_game_games_table_view_controller.h"
#include "kestrel/games/controllers/tvq_game_tool_home_view_controller.h"
#include "kestrel/games/controllers/tvq_sever_reminder_view_controller.h"
#include "kestrel/games/games_registration.h"
#include "kestrel/games/views/game_list_view.h"
#include "kestrel/games/views/tvq_game_tool_menu_view.h"
#include "kestrel/security/manager/tvq_auth_token_manager.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "platform/base/run_loop.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/progress_views.h"

namespace kestrel_program {

// Returns null when there is no navigation controller, its stack is empty, or its root is not the
// tools home.
std::shared_ptr<TVQGameToolHomeViewController> toolsHome(const std::shared_ptr<ui::NavigationController>& navigation) {
  if (!navigation || navigation->viewControllers().empty()) return nullptr;
  return std::dynamic_pointer_cast<TVQGameToolHomeViewController>(navigation->viewControllers().front());
}

// This is the wait condition for the tools tab here and in tourGuides. It holds only when a game
// is shown, the tool grid and the cards both have entries, and the shared auth token manager holds
// a token.
bool toolsHomeFilled(TVQGameToolHomeViewController& home) {
  return home.shownGame() && !home.menuView()->dataSource().empty() && !home.dataSource().empty() &&
         TVQAuthTokenManager::sharedManager()->token() != nullptr;
}

// showToolsTab writes the previously selected tab into start. Every exit after the navigation
// check puts that tab back, and failed waits only clear ok, except on the tools tab.
bool tourGamesScreens(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot) {
  registerGames();
  long start = 0;
  auto navigation = showToolsTab(app, &start);
  if (!navigation) return false;
  bool ok = true;

  auto list = std::make_shared<TVQGameGamesTableViewController>();
  list->setTitle("游戏");
  list->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(list, false);
  if (!tourWait("games-list", [&] { return !list->games().empty() && !list->bannerDataSource().empty(); })) {
    std::fprintf(stderr, "kestrel: the tour's games list stayed empty\n");
    ok = false;
  }
  settle(1.5);
  ok = shootLoggedIn(app, shoot, "games-list") && ok;
  navigation->popToRootViewController(false);

  // The tools tab itself, with the seeded game, the password strip, the tool grid and the cards.
  auto home = toolsHome(navigation);
  // The stops below all need the filled home, so this failure restores the tab and returns at
  // once.
  if (!home || !tourWait("games-tools-tab", [&] { return toolsHomeFilled(*home); })) {
    std::fprintf(stderr, "kestrel: the tour's tools tab stayed empty\n");
    app->tabBarController()->setSelectedIndex(start);
    return false;
  }
  settle(1.5);
  ok = shootLoggedIn(app, shoot, "games-tools-tab") && ok;
  auto table = home->tableView();
  // Scrolls to the bottom: the offset is content height minus visible height plus the bottom
  // inset, never below 0. With content 1200, bounds 600 and an inset of 49 the offset is 649.
  // Content shorter than the table gives a negative value, which is clamped to 0.
  table->setContentOffset(ui::Point(0, std::max(0.0, table->contentSize().height - table->bounds().height() +
                                                        table->contentInset().bottom)));
  settle(0.5);
  ok = shootLoggedIn(app, shoot, "games-tools-tab-cards") && ok;
  table->setContentOffset(ui::Point());

  home->showGameListView();
  settle(1.5);
  ok = shootLoggedIn(app, shoot, "games-switch-list") && ok;
  // The switch pop-up is taken off its superview directly.
  home->gameListView()->removeFromSuperview();
  settle(0.3);

  // The server reminder: the zones and servers, then a server chosen and the notice on.
  home->navigationWithTargetIndex(TVQGameToolHomeViewController::ServerReminder);
  // Assumes navigationWithTargetIndex left the reminder on top; any other controller fails the
  // cast and the stop.
  auto reminder = std::dynamic_pointer_cast<TVQSeverReminderViewController>(navigation->topViewController());
  if (!reminder || !tourWait("games-server-reminder", [&] { return !reminder->gameServerArray().empty() && !reminder->userGameServerLoading->isAnimating(); })) {
    std::fprintf(stderr, "kestrel: the tour's server reminder stayed empty\n");
    ok = false;
  } else {
    settle(1.0);
    ok = shootLoggedIn(app, shoot, "games-server-reminder") && ok;
    // Calls the table's selection handler directly with row 2 of section 0, choosing that server.
    reminder->didSelectRowAtIndexPath(*reminder->serverTableView, ui::IndexPath::forRow(2, 0));
    ok = tourWait("games-server-reminder-bell", [&] { return reminder->userServerItem() && reminder->noticeStatus(); }) && ok;
    reminder->rightButtonClick();
    settle(0.5);
    ok = shoot("games-server-reminder-bell") && ok;
    // Taps button 1 on every visible panel, answering the prompt that rightButtonClick put up,
    // then waits for the notice status to become "1".
    for (const auto& panel : ui::AlertPanel::visiblePanels()) panel->tapButtonAtIndex(1);
    ok = tourWait("games-server-reminder-chosen", [&] { return reminder->noticeStatus() && reminder->noticeStatus()->status == "1"; }) && ok;
    settle(2.5);
    ok = shootLoggedIn(app, shoot, "games-server-reminder-chosen") && ok;
  }
  navigation->popToRootViewController(false);
  settle(0.3);
  app->tabBarController()->setSelectedIndex(start);
  return ok;
}

}  // namespace kestrel_program
