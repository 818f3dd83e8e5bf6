#include "kestrel/games/games_registration.h"

#include "kestrel/games/activity/tvq_game_activity_lists.h"
#include "kestrel/games/controllers/tvq_game_games_table_view_controller.h"
#include "kestrel/games/controllers/tvq_game_tool_home_view_controller.h"
#include "kestrel/games/controllers/tvq_sever_reminder_view_controller.h"
#include "kestrel/games/data/tvq_app_game_data_source.h"
#include "kestrel/games/data/tvq_game_game_data_source.h"
#include "kestrel/games/gifts/gift_code_cells.h"
#include "kestrel/games/gifts/tvq_game_my_game_view_controller.h"
#include "kestrel/games/gifts/tvq_my_gift_bag_view_controller.h"
#include "kestrel/games/data/tvq_game_server_reminder_data_source.h"
#include "kestrel/games/data/tvq_game_tool_data_source.h"
#include "kestrel/games/lottery/lottery_result_alerts.h"
#include "kestrel/games/lottery/tvq_shake_it_off_view_controller.h"
#include "kestrel/games/views/game_rows.h"
#include "kestrel/games/views/tvq_game_tool_menu_view.h"
#include "kestrel/games/data/tvq_game_morvane_data_source.h"
#include "kestrel/games/zone/tvq_game_new_morvane_view_controller.h"
#include "platform/base/class_registry.h"
#include "platform/ui/controllers/nib.h"

void registerGames() {
  base::runRegistrationOnce("kestrel.games", [] {
    base::ClassRegistry::add<void, TVQGameToolDataSource>("TVQGameToolDataSource");
    base::ClassRegistry::add<void, TVQAppGameDataSource>("TVQAppGameDataSource");
    base::ClassRegistry::add<void, TVQGameServerReminderDataSource>("TVQGameServerReminderDataSource");
    base::ClassRegistry::add<ui::ViewController, TVQGameGamesTableViewController>("TVQGameGamesTableViewController");
    // The tools tab's root, which the tab bar creates by this name.
    ui::ViewController::registerClass<TVQGameToolHomeViewController>("TVQGameToolHomeViewController");
    registerToolItemCellNib();
    registerGameRowNibs();
    registerServerReminderNibs();
    ui::ViewController::registerClass<TVQShakeItOffViewController>("TVQShakeItOffViewController");
    registerLotteryAlertNibs();
    base::ClassRegistry::add<void, TVQGameGameDataSource>("TVQGameGameDataSource");
    // The personal centre opens "我的礼包" by this name.
    ui::ViewController::registerClass<TVQMyGiftBagViewController>("TVQMyGiftBagViewController");
    registerGiftCodeCellNibs();
    // The older "my games" page, opened by nothing.
    ui::ViewController::registerClass<TVQGameMyGameViewController>("TVQGameMyGameViewController");
    // The discover tab's pager creates its activity page by this name.
    ui::ViewController::registerClass<TVQGameNewActivitiesViewController>("TVQGameNewActivitiesViewController");
    // A game zone's page, created by this name; its news row's layout file.
    base::ClassRegistry::add<void, TVQGameMorvaneDataSource>("TVQGameMorvaneDataSource");
    ui::ViewController::registerClass<TVQGameNewMorvaneViewController>("TVQGameNewMorvaneViewController");
    registerMorvaneNibs();
    // The sample view's nib: the view alone, one row high.
    ui::Nib::registerBuilder("ActivityView", [](const std::shared_ptr<ui::Responder>&) {
      return std::vector<ui::ViewPtr>{std::make_shared<ActivityView>(ui::Rect(0, 0, 320, 71))};
    });
  });
}
