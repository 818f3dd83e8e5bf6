// The tour's chat stops, reached as a player reaches them: the tools tab's chat button opens
// the message hub; its game channel logs in and opens the role chooser; a role opens the
// game-role pager, whose friends page is shot with its groups open; then a conversation with
// texts from both sides, pictures and time labels.
#include "apps/kestrel/kestrel_program.h"
#include "apps/kestrel/kit_samples.h"
#include "kestrel/chat/net/tvq_game_chat_manager.h"
#include "kestrel/chat/screens/bh_choose_play_role_table_view_controller.h"
#include "kestrel/chat/screens/bh_conversation_list_view_controller.h"
#include "kestrel/chat/screens/bh_game_conversation_pager.h"
#include "kestrel/chat/screens/bh_game_friend_list.h"
#include "kestrel/chat/screens/bh_message_view_controller.h"
#include "kestrel/games/controllers/tvq_game_tool_home_view_controller.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/table/table_view.h"

namespace kestrel_program {

namespace {

template <class T>
std::shared_ptr<T> tourChatTop(const std::shared_ptr<ui::NavigationController>& navigation) {
  return std::dynamic_pointer_cast<T>(navigation->topViewController());
}

}  // namespace

bool tourChatScreens(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot) {
  long previous = 0;
  auto navigation = showToolsTab(app, &previous);
  auto home = toolsHome(navigation);
  if (!navigation || !home) return false;
  bool ok = true;

  // The hub, from the tools tab's chat button; the chat session logs in meanwhile.
  home->navigateToGameChat();
  settle(0.5);
  auto hub = tourChatTop<BHConversationListViewController>(navigation);
  if (!hub) return false;
  ok = tourWait("chat-hub", [] { return TVQGameChatManager::manager()->isConnected(); }, 10) && ok;
  settle(2.5);  // the session's notices go
  ok = shoot("chat-hub") && ok;

  // The game channel: "login_member", then the role chooser with the roles of the first server.
  hub->tableView()->selectRowAtIndexPath(ui::IndexPath(0, BHConversationListViewController::kFixedRows), false);
  hub->didSelectRowAtIndexPath(*hub->tableView(), ui::IndexPath(0, BHConversationListViewController::kFixedRows));
  ok = tourWait("chat-role-chooser", [&] { return tourChatTop<BHChoosePlayRoleTableViewController>(navigation) != nullptr; }, 10) && ok;
  auto chooser = tourChatTop<BHChoosePlayRoleTableViewController>(navigation);
  if (!chooser) {
    chooser = std::make_shared<BHChoosePlayRoleTableViewController>();
    navigation->pushViewController(chooser, false);
  }
  ok = tourWait("chat-role-chooser", [&] { return !chooser->dataSource().empty(); }, 10) && ok;
  settle(2.5);  // "登陆游戏成功" goes
  ok = shoot("chat-role-chooser") && ok;

  // A role: "set_account_name", then the pager; its friends page with the groups open.
  if (chooser->tableView()->numberOfRowsInSection(0) > 0) {
    chooser->didSelectRowAtIndexPath(*chooser->tableView(), ui::IndexPath(0, 0));
    ok = tourWait("chat-friends", [&] { return tourChatTop<BHGameConversationPaperStripViewController>(navigation) != nullptr; }, 10) && ok;
  }
  auto pager = tourChatTop<BHGameConversationPaperStripViewController>(navigation);
  if (!pager) {
    pager = std::make_shared<BHGameConversationPaperStripViewController>();
    navigation->pushViewController(pager, false);
  }
  settle(0.5);
  pager->tabScrollMenu()->setSelectedIndex(1, false, true);  // as a tap on "好友"
  settle(0.8);
  const auto& pages = pager->pagerTabStripChildViewControllers();
  if (pages.size() > 1) {
    if (auto friends = std::dynamic_pointer_cast<BHGameFriendListViewController>(pages[1])) {
      auto groups = friends->groups();
      for (size_t i = 0; i < groups.size() && i < 2; ++i) groups[i]->opened = true;
      friends->didHeaderViewClicked();
    }
  }
  settle(2.5);  // the sync notice goes
  ok = shoot("chat-friends") && ok;

  // A conversation.
  auto chat = TVQGameChatMessageViewController::initWithConversaion(kit_samples::storedChatConversation("tour-chat"));
  navigation->pushViewController(chat, false);
  settle(1.0);
  ok = shoot("chat-conversation") && ok;

  navigation->popToRootViewController(false);
  if (auto tabs = app->tabBarController()) tabs->setSelectedIndex(previous);
  settle(0.3);
  return ok;
}

}  // namespace kestrel_program
