// The friends page against kestrel-services' chat server: the hub's chat login opens the
// session, the game-role pager sets the friend-push callbacks, and a friend the server pushes
// joins the group it names in the list (the groups the player opened stay open) under its
// group's arrow-only header; the pager's role menu drops from the done item.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/chat/net/tvq_game_chat_api.h"
#include "kestrel/chat/net/tvq_game_chat_manager.h"
#include "kestrel/chat/screens/bh_conversation_list_view_controller.h"
#include "kestrel/chat/screens/bh_game_conversation_pager.h"
#include "kestrel/chat/screens/bh_game_friend_list.h"
#include "platform/ui/components/popup_menu.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/testing/input.h"
#include "services/chat_server.h"
#include "tests/kestrel/chat/chat_services_test.h"

namespace {

using ChatFriendsTest = test::ChatServicesTest;

TEST_F(ChatFriendsTest, AFriendTheServerPushesAppearsInTheList) {
  auto hub = std::make_shared<BHConversationListViewController>();
  auto navigation = showInNavigation(hub);
  ASSERT_TRUE(runUntil([] { return TVQGameChatManager::manager()->isConnected(); }));
  // The channel login binds the session to the chat account.
  bool loggedIn = false;
  TVQGameChatManager::manager()->LoginMemberWithAccount(
      TVQGameChatAPI::chatAccount(), TVQGameChatManager::kGameName, "",
      [&loggedIn](const std::string&, const nlohmann::json&, const std::optional<base::Error>& error) { loggedIn = !error; });
  ASSERT_TRUE(runUntil([&] { return loggedIn; }));
  // A role is named, as the role chooser does; the pager then turns the game's sync on.
  bool named = false;
  TVQGameChatManager::manager()->setAccountNameWithRoleName(
      "风起青萍", TVQGameChatManager::kGameName, "3001",
      [&named](const std::string&, const nlohmann::json&, const std::optional<base::Error>& error) { named = !error; });
  ASSERT_TRUE(runUntil([&] { return named; }));

  auto pager = std::make_shared<BHGameConversationPaperStripViewController>();
  navigation->pushViewController(pager, false);
  settle();
  // The role menu drops from the done item: 50 points from the top of the window, below its arrow.
  pager->menuViewClicked();
  ASSERT_TRUE(ui::PopupMenu::isShowing());
  auto box = ui::PopupMenu::menuView();
  auto window = pager->view()->window();
  EXPECT_NEAR(box->convertRectTo(box->bounds(), window).minY(), 50 + ui::PopupMenu::kArrowSize, 1);
  ui::PopupMenu::dismissMenu(false);
  const auto& pages = pager->pagerTabStripChildViewControllers();
  ASSERT_EQ(pages.size(), 2u);
  auto friends = std::dynamic_pointer_cast<BHGameFriendListViewController>(pages[1]);
  ASSERT_TRUE(friends);
  friends->view();
  // The sync's own pushes (the seed's friends) come first.
  ASSERT_TRUE(runUntil([&] {
    auto now = friends->groups();
    return TVQGameChatManager::manager()->pushedFriends().size() == 2 && !now.empty() && !now.front()->friends.empty();
  }));
  auto groups = friends->groups();
  const std::string groupName = groups.front()->name;
  const size_t before = groups.front()->friends.size();
  groups.front()->opened = true;

  nlohmann::json pushed = {{"name", "北冥有鱼"}, {"game", "九渊"}, {"group", groupName}, {"serverid", "1"}};
  ASSERT_EQ(services::pushChatFriend(services->context(), TVQGameChatAPI::chatAccount(), pushed), 1u);
  ASSERT_TRUE(runUntil([&] {
    auto now = friends->groups();
    return !now.empty() && now.front()->friends.size() == before + 1;
  })) << "pushed friends kept: " << TVQGameChatManager::manager()->pushedFriends().size() << ", groups: "
      << friends->groups().size();
  auto group = friends->groups().front();
  EXPECT_TRUE(group->isOpened());
  EXPECT_EQ(group->friends.back()->name, "北冥有鱼");
  ASSERT_EQ(friends->tableView()->numberOfRowsInSection(0), static_cast<long>(before + 1));
  auto row = std::dynamic_pointer_cast<BHGameFriendCell>(
      friends->cellForRowAtIndexPath(*friends->tableView(), ui::IndexPath(0, static_cast<long>(before))));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->nameLabel()->text(), "北冥有鱼");
  // The group's header, as the table shows it, shows its arrow only: no name, no count.
  friends->tableView()->layoutIfNeeded();
  auto header = std::dynamic_pointer_cast<BHGameFriendHeaderView>(friends->tableView()->headerViewForSection(0));
  ASSERT_TRUE(header);
  EXPECT_EQ(header->friendGroup(), group);
  EXPECT_TRUE(header->arrowBtn()->image());
  std::vector<ui::ViewPtr> views{header};
  for (size_t i = 0; i < views.size(); ++i) {
    for (const auto& sub : views[i]->subviews()) views.push_back(sub);
    auto label = std::dynamic_pointer_cast<ui::Label>(views[i]);
    EXPECT_TRUE(!label || label->text().empty()) << label->text();
  }
}

// A tap on a group's header opens it (its friends listed under it, its arrow turned down) and
// the next tap closes it again.
TEST_F(ChatFriendsTest, AGroupOpensAndClosesAtATapOnItsHeader) {
  auto friends = std::make_shared<BHGameFriendListViewController>();
  showInNavigation(friends);
  settle();
  auto groups = friends->groups();
  ASSERT_FALSE(groups.empty());
  long section = -1;
  for (size_t i = 0; i < groups.size() && section < 0; ++i) {
    if (!groups[i]->friends.empty()) section = static_cast<long>(i);
  }
  ASSERT_GE(section, 0) << "a group with friends";
  auto& table = *friends->tableView();
  table.layoutIfNeeded();
  EXPECT_EQ(table.numberOfRowsInSection(section), 0);
  auto header = [&] { return std::dynamic_pointer_cast<BHGameFriendHeaderView>(table.headerViewForSection(section)); };
  ASSERT_TRUE(header());
  ASSERT_TRUE(ui::input::tap(header()));
  settle();
  EXPECT_EQ(table.numberOfRowsInSection(section), static_cast<long>(groups[static_cast<size_t>(section)]->friends.size()));
  ASSERT_TRUE(ui::input::tap(header()));
  settle();
  EXPECT_EQ(table.numberOfRowsInSection(section), 0);
}

}  // namespace
