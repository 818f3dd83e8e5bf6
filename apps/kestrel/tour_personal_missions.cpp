// The tour's stops for the missions pages, on the logged-in player's tab: the missions page, one
// mission opened, the experience history, and the daily sign-in before and after signing in.
#include "apps/kestrel/kestrel_program.h"
#include "kestrel/personal/missions/mission_pages.h"
#include "kestrel/personal/missions/tvq_game_sign_view_controller.h"
#include "kestrel/personal/missions/tvq_history_record_view_controller.h"
#include "kestrel/personal/missions/tvq_my_mission_view_controller.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "kestrel/uikit/navigation/route_targets.h"
#include "kestrel/uikit/navigation/page_names.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controllers/navigation_controller.h"

namespace kestrel_program {

// Returns false when the selected tab is not a navigation controller or a routed page is not the
// expected type. A missions page of the wrong type ends the tour before the sign-in stop.
bool tourPersonalMissions(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot) {
  auto tabs = app->tabBarController();
  auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(tabs ? tabs->selectedViewController() : nullptr);
  if (!navigation) return false;
  bool ok = true;
  // Null pages are ignored. Each page hides the tab bar and gets half a second to appear.
  auto push = [&](const ui::ViewControllerPtr& page) {
    if (!page) return;
    page->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(page, false);
    settle(0.5);
  };

  auto missions = std::dynamic_pointer_cast<TVQMyMissionViewController>(makeRoutedPage(page_names::kMissions));
  if (!missions) return false;
  push(missions);
  ok = tourWait("missions", [&] { return !missions->dataSourceList().empty(); }, 10) && ok;
  settle(1.0);
  ok = shootLoggedIn(app, shoot, "missions") && ok;
  // Selecting the first row of section 0 opens one mission. Its shot is taken without popping back
  // first.
  missions->didSelectRowAtIndexPath(*missions->tableView(), ui::IndexPath(0, 0));
  settle(0.5);
  ok = shootLoggedIn(app, shoot, "missions-detail") && ok;

  missions->navigateToHistoryMisstion();
  settle(0.5);
  // The history page is taken as the top of the stack after the call above. If it is another type,
  // the short-circuit skips both its wait and its shot and turns ok false.
  auto history = std::dynamic_pointer_cast<TVQHistoryRecordViewController>(navigation->topViewController());
  ok = history && tourWait("missions-history", [&] { return !history->dataSource().empty(); }, 10) && ok;
  settle(1.0);
  ok = history && shootLoggedIn(app, shoot, "missions-history") && ok;
  navigation->popToRootViewController(false);
  settle(0.5);

  auto sign = std::dynamic_pointer_cast<TVQGameSignViewController>(makeRoutedPage(page_names::kSignIn));
  if (!sign) return false;
  push(sign);
  // The calendar counts as ready once the sign view has day buttons and no load is pending.
  auto calendarReady = [&] { return sign->signView() && !sign->signView()->dayButtons().empty() && sign->loadingCount() == 0; };
  ok = tourWait("sign-in", calendarReady, 10) && ok;
  settle(1.0);
  ok = shootLoggedIn(app, shoot, "sign-in") && ok;
  // The sign button is tapped only when the player has not signed yet. If already signed, the
  // "sign-in-signed" shot shows the existing state with no wait.
  if (auto top = sign->topView(); top && !top->hasSigned()) {
    top->signButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    ok = tourWait("sign-in-signed", [&] { return top->hasSigned() && sign->loadingCount() == 0; }, 10) && ok;
  }
  settle(1.0);
  ok = shootLoggedIn(app, shoot, "sign-in-signed") && ok;
  navigation->popToRootViewController(false);
  settle(0.5);
  return ok;
}

}  // namespace kestrel_program
