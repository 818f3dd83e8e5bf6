// The tour's gift bag and recharge stops: a game's gift bags, a bag's page with the code just
// claimed, my gift bags, the recharge channels with the payment and balance pages, and the
// tools tab's bind tips. The player is logged in by the account stops before.
#include <cstdio>

#include "apps/kestrel/kestrel_program.h"
#include "kestrel/core/models/tool_models.h"
#include "kestrel/games/controllers/tvq_game_tool_home_view_controller.h"
#include "kestrel/games/gifts/tvq_game_gift_bag_detail_view_controller.h"
#include "kestrel/games/gifts/tvq_game_gift_bag_table_view_controller.h"
#include "kestrel/games/gifts/tvq_my_gift_bag_view_controller.h"
#include "kestrel/games/recharge/tvq_recharge_controller.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "kestrel/uikit/menu/tab_items.h"
#include "platform/base/run_loop.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/controllers/navigation_controller.h"

namespace kestrel_program {

bool tourGiftScreens(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot) {
  long start = 0;
  auto navigation = showToolsTab(app, &start);
  auto home = toolsHome(navigation);
  if (!home) return false;
  bool ok = true;

  auto list = std::make_shared<TVQGameGiftBagTableViewController>();
  list->setTitle("礼包");
  list->setTabItem(TVQGameTabItem::initailzerTabItemWithTitleGameSrc("礼包", std::string("rk7")));
  navigation->pushViewController(list, false);
  if (!tourWait("games-gift-bags", [&] { return !list->giftBags().empty(); })) {
    std::fprintf(stderr, "kestrel: the tour's gift bags stayed empty\n");
    ok = false;
  }
  // Shown alone: the room above the rows is the game page's tab strip's.
  settle(1.0);
  ok = shootLoggedIn(app, shoot, "games-gift-bags") && ok;

  // The first open bag claimed from its page: the code shows with its copy button.
  std::shared_ptr<TVQGameGameGiftBagItem> bag;
  for (const auto& entry : list->giftBags()) {
    if (entry->card_status == "0") {
      bag = entry;
      break;
    }
  }
  if (bag) {
    auto page = TVQGameGiftBagDetailViewController::initWithGiftBagDetailItem(bag);
    page->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(page, false);
    ok = tourWait("games-gift-bag-detail", [&] { return !page->detailView()->sections.empty(); }) && ok;
    if (!bag->user_get) page->getUserActivityCodeWithItem(bag);
    if (!tourWait("games-gift-bag-detail", [&] { return bag->user_get; })) {
      std::fprintf(stderr, "kestrel: the tour's gift claim got no code\n");
      ok = false;
    }
    settle(2.5);
    ok = shootLoggedIn(app, shoot, "games-gift-bag-detail") && ok;
  }
  navigation->popToRootViewController(false);

  auto mine = std::make_shared<TVQMyGiftBagViewController>();
  mine->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(mine, false);
  if (!tourWait("games-my-gift-bags", [&] { return !mine->giftBags().empty(); })) {
    std::fprintf(stderr, "kestrel: the tour's claimed gift bags stayed empty\n");
    ok = false;
  }
  settle(1.0);
  ok = shootLoggedIn(app, shoot, "games-my-gift-bags") && ok;
  navigation->popToRootViewController(false);

  // Recharge: the channels, the payment page of the first, the balance page.
  home->navigationToRecharge();
  settle(0.5);
  ok = shootLoggedIn(app, shoot, "games-recharge") && ok;
  if (auto channels = std::dynamic_pointer_cast<TVQRechargeController>(navigation->topViewController())) {
    channels->didSelectRowAtIndexPath(*channels->tableView(), ui::IndexPath::forRow(0, 0));
    settle(3.0);
    ok = shootLoggedIn(app, shoot, "games-recharge-pay") && ok;
  }
  auto balance = std::make_shared<TVQBalanceViewController>();
  balance->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(balance, false);
  settle(0.5);
  ok = shootLoggedIn(app, shoot, "games-balance") && ok;
  navigation->popToRootViewController(false);
  settle(0.3);

  home->showBindTips();
  settle(0.5);
  ok = shoot("games-bind-tips") && ok;
  for (const auto& panel : ui::AlertPanel::visiblePanels()) panel->tapButtonAtIndex(0);
  settle(0.3);
  app->tabBarController()->setSelectedIndex(start);
  return ok;
}

}  // namespace kestrel_program
