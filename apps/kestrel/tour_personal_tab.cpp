// The tour's stops for the personal tab with the logged-in player's header and rows, the
// message centre and a message with its code rows.
#include "apps/kestrel/kestrel_program.h"
#include "kestrel/core/models/message_models.h"
#include "kestrel/personal/messages/tvq_game_message_table_view_controller.h"
#include "kestrel/personal/tab/tvq_game_person_info_table_vc.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/table/table_view.h"

namespace kestrel_program {

bool tourPersonalTab(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot) {
  auto tabs = app->tabBarController();
  // Fails unless the tab bar holds a tab at the personal tab's index.
  if (!tabs || tabs->viewControllers().size() <= TVQGamePersonInfoTableVC::kPersonalTabIndex) return false;
  const long start = tabs->selectedIndex();
  tabs->setSelectedIndex(TVQGamePersonInfoTableVC::kPersonalTabIndex);
  auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController());
  if (!navigation) return false;
  // Popping to root makes the personal page the top even if an earlier stop left pages pushed.
  navigation->popToRootViewController(false);
  auto personal = std::dynamic_pointer_cast<TVQGamePersonInfoTableVC>(navigation->topViewController());
  if (!personal) return false;
  // The header is ready once the user info is loaded and the unread count is above zero, 10 s at
  // most.
  bool ok = tourWait("personal-tab", [personal] { return personal->userInfoItem() && personal->unreadMessageCount() > 0; }, 10);
  settle(1.0);
  ok = shootLoggedIn(app, shoot, "personal-tab") && ok;

  // "我的消息": the message centre, then the message with the gift codes.
  personal->didSelectRowAtIndexPath(*personal->tableView(), ui::IndexPath(1, 4));
  settle(0.5);
  // The message centre is expected on top after row 4 of section 1 was selected. Any other page
  // ends the tour with false.
  auto list = std::dynamic_pointer_cast<TVQGameMessageTableViewController>(navigation->topViewController());
  if (!list) return false;
  ok = tourWait("personal-messages", [list] { return !list->dataSource().empty() && !list->isLoading(); }, 10) && ok;
  settle(1.0);
  ok = shootLoggedIn(app, shoot, "personal-messages") && ok;
  // Opens only the first message of type "5" and shoots it, then stops. If no row has that type,
  // there is no detail shot and ok is unchanged.
  for (long row = 0; row < static_cast<long>(list->dataSource().size()); ++row) {
    auto message = list->messageAt(row);
    if (!message || message->messageType != "5") continue;
    list->didSelectRowAtIndexPath(*list->tableView(), ui::IndexPath(0, row));
    settle(1.0);
    ok = shootLoggedIn(app, shoot, "personal-message-detail") && ok;
    break;
  }
  navigation->popToRootViewController(false);
  // Returns to the tab that was selected when this stop began.
  tabs->setSelectedIndex(start);
  settle(0.4);
  return ok;
}

}  // namespace kestrel_program
