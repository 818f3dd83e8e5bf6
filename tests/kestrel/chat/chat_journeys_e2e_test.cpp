// The chat as a player goes through it, tapping through the window against kestrel-services'
// chat server: a channel login whose socket the server closes, or that is not answered in time,
// ends its spinner and says so, and the next tap opens the session again and works, and so does
// a role tap that fails;
// while the server is slow, two quick taps on a channel row or a role row push one page; and
// the friends page lists the chosen role's friends, each once, whichever role was chosen
// before.
#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "kestrel/chat/net/tvq_game_chat_api.h"
#include "kestrel/chat/net/tvq_game_chat_manager.h"
#include "kestrel/chat/screens/bh_choose_play_role_table_view_controller.h"
#include "kestrel/chat/screens/bh_conversation_list_view_controller.h"
#include "kestrel/chat/screens/bh_game_conversation_pager.h"
#include "kestrel/chat/screens/bh_game_friend_list.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "platform/net/reachability.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/window/application.h"
#include "services/core/context.h"
#include "services/core/faults.h"
#include "tests/kestrel/chat/chat_services_test.h"

namespace {

class ChatJourneysTest : public test::ChatServicesTest {
 protected:
  void SetUp() override {
    ChatServicesTest::SetUp();
    net::Reachability::forceStatus(net::ReachabilityStatus::ViaWiFi);
  }
  void TearDown() override {
    net::Reachability::forceStatus(std::nullopt);
    ChatServicesTest::TearDown();
  }
  // The hub, its session open.
  std::shared_ptr<BHConversationListViewController> openHub() {
    auto hub = std::make_shared<BHConversationListViewController>();
    navigation = showInNavigation(hub);
    EXPECT_TRUE(runUntil([] { return TVQGameChatManager::manager()->isConnected(); }));
    settle();
    return hub;
  }
  template <class Page>
  std::shared_ptr<Page> waitForTop() {
    std::shared_ptr<Page> page;
    runUntil([&] {
      settle(0.05);
      page = std::dynamic_pointer_cast<Page>(navigation->topViewController());
      return page != nullptr;
    });
    return page;
  }
  static bool loadingHUDUp(ui::ViewController& page) {
    auto hud = UIViewControllerAdditions::getProgressHUD(page);
    return hud && hud->isShowing();
  }
  static std::string windowNotice() {
    auto hud = ui::ProgressHUD::HUDForView(ui::Application::shared()->keyWindow());
    if (!hud || hud->isHidden()) return "";
    return hud->labelText().value_or(hud->detailsLabelText().value_or(""));
  }
  // From the role chooser: the role's row, then the pager's "好友" tab; the friends page.
  std::shared_ptr<BHGameFriendListViewController> friendsOfRole(const std::shared_ptr<BHChoosePlayRoleTableViewController>& chooser,
                                                                long row) {
    EXPECT_TRUE(runUntil([&] { return chooser->tableView()->numberOfRowsInSection(0) > row; }));
    settle();
    EXPECT_TRUE(ui::input::tap(chooser->tableView()->cellForRowAtIndexPath(ui::IndexPath(0, row))));
    auto pager = waitForTop<BHGameConversationPaperStripViewController>();
    if (!pager) return nullptr;
    settle();
    EXPECT_TRUE(ui::input::tap(pager->tabScrollMenu()->menuButtonAtIndex(1)));
    settle();
    const auto& pages = pager->pagerTabStripChildViewControllers();
    return pages.size() == 2 ? std::dynamic_pointer_cast<BHGameFriendListViewController>(pages[1]) : nullptr;
  }
  // The back item of the page on top, as the player taps it.
  void tapBack() {
    const auto& items = navigation->topViewController()->navigationItem()->leftBarButtonItems();
    ASSERT_FALSE(items.empty());
    ASSERT_TRUE(ui::input::tap(items.back()->view()));
    settle();
  }
  // Every friend name the page lists, in its groups' order.
  static std::vector<std::string> friendNames(const BHGameFriendListViewController& page) {
    std::vector<std::string> names;
    for (const auto& group : page.groups()) {
      for (const auto& one : group->friends) names.push_back(one->name);
    }
    return names;
  }
  static long listed(const std::vector<std::string>& names, const std::string& name) {
    return std::count(names.begin(), names.end(), name);
  }
  // Two quick taps on the row while the session's next answer comes late; then every answer
  // the taps asked for is in (the session answers in order: one more request's answer comes
  // after them).
  void tapTwiceWhileTheServerIsSlow(const ui::ViewPtr& row) {
    services->injectFault("chat", {services::Fault::Kind::DelayWebSocket, 1, "0.5"});
    ASSERT_TRUE(ui::input::tap(row, 2));
    waitForEarlierAnswers();
  }
  // Every answer asked for so far is in: the session answers in order, and one more request's
  // answer comes after them.
  void waitForEarlierAnswers() {
    bool answered = false;
    TVQGameChatManager::manager()->enableAppsyncWithAccount(
        TVQGameChatAPI::chatAccount(), TVQGameChatManager::kGameName,
        [&answered](const std::string&, const nlohmann::json&, const std::optional<base::Error>&) { answered = true; });
    ASSERT_TRUE(runUntil([&] { return answered; }));
    settle();
  }

  std::shared_ptr<ui::NavigationController> navigation;
};

TEST_F(ChatJourneysTest, AChannelLoginWhoseSocketClosesEndsItsSpinnerAndSaysSo) {
  auto hub = openHub();
  services::Fault close;
  close.kind = services::Fault::Kind::CloseWebSocket;
  services->injectFault("chat", close);
  ASSERT_TRUE(ui::input::tap(hub->tableView()->cellForRowAtIndexPath(ui::IndexPath(0, 3))));
  EXPECT_TRUE(loadingHUDUp(*hub));
  EXPECT_TRUE(runUntil([&] { return !loadingHUDUp(*hub); }));
  EXPECT_EQ(windowNotice(), BHConversationListViewController::kServerDownText);
  EXPECT_EQ(navigation->topViewController(), hub);
  EXPECT_FALSE(TVQGameChatManager::manager()->isConnected());

  // The next tap finds the session closed, opens it again and logs in: it works at once.
  settle(3);
  ASSERT_TRUE(ui::input::tap(hub->tableView()->cellForRowAtIndexPath(ui::IndexPath(0, 3))));
  EXPECT_TRUE(loadingHUDUp(*hub));
  EXPECT_TRUE(waitForTop<BHChoosePlayRoleTableViewController>());
  EXPECT_NE(windowNotice(), BHConversationListViewController::kServerDownText);
}

// A role tapped while the chat server closes the session, or does not answer in time, shows a
// spinner that ends with a word; the next tap, the server answering again, opens the role's
// pager at once (the session opened again and the member logged in on it first).
TEST_F(ChatJourneysTest, ARoleTapThatFailsSaysSoAndTheNextTapWorksAtOnce) {
  auto hub = openHub();
  ASSERT_TRUE(ui::input::tap(hub->tableView()->cellForRowAtIndexPath(ui::IndexPath(0, 3))));
  auto chooser = waitForTop<BHChoosePlayRoleTableViewController>();
  ASSERT_TRUE(chooser);
  ASSERT_TRUE(runUntil([&] { return chooser->tableView()->numberOfRowsInSection(0) > 0; }));
  settle(3);
  const std::pair<services::Fault, double> failures[] = {
      {{services::Fault::Kind::CloseWebSocket, 1, "1011"}, 0},
      {{services::Fault::Kind::DelayWebSocket, 1, "600"}, TVQGameChatClient::kReplyDeadline},
  };
  for (const auto& [fault, wait] : failures) {
    SCOPED_TRACE(services::Fault::nameOf(fault.kind));
    services->injectFault("chat", fault);
    ASSERT_TRUE(ui::input::tap(chooser->tableView()->cellForRowAtIndexPath(ui::IndexPath(0, 0))));
    EXPECT_TRUE(loadingHUDUp(*chooser));
    advance(wait);
    EXPECT_TRUE(runUntil([&] { return !loadingHUDUp(*chooser); }));
    EXPECT_EQ(windowNotice(), BHConversationListViewController::kServerDownText);
    EXPECT_EQ(navigation->topViewController(), chooser);
    services->context().faults().clear();
    settle(3);
  }
  ASSERT_TRUE(ui::input::tap(chooser->tableView()->cellForRowAtIndexPath(ui::IndexPath(0, 0))));
  EXPECT_TRUE(waitForTop<BHGameConversationPaperStripViewController>());
}

// A channel login the server does not answer in time ends its spinner and says so; the hub stays.
TEST_F(ChatJourneysTest, AChannelLoginUnansweredInTimeEndsItsSpinnerAndSaysSo) {
  auto hub = openHub();
  services->injectFault("chat", {services::Fault::Kind::DelayWebSocket, 1, "1"});
  ASSERT_TRUE(ui::input::tap(hub->tableView()->cellForRowAtIndexPath(ui::IndexPath(0, 3))));
  EXPECT_TRUE(loadingHUDUp(*hub));
  advance(TVQGameChatClient::kReplyDeadline);
  runUntilIdle();
  EXPECT_FALSE(loadingHUDUp(*hub));
  EXPECT_EQ(windowNotice(), BHConversationListViewController::kServerDownText);
  // The late answer opens nothing.
  waitForEarlierAnswers();
  EXPECT_EQ(navigation->topViewController(), hub);
}

// A channel login answered after the player opened 系统消息 opens nothing over it; back on the
// hub, the next tap opens the role chooser.
TEST_F(ChatJourneysTest, AChannelLoginAnsweredAfterAnotherPageOpenedPushesNothingOverIt) {
  auto hub = openHub();
  ASSERT_FALSE(TVQGameChatManager::manager()->hasCurrentRole());
  services->injectFault("chat", {services::Fault::Kind::DelayWebSocket, 1, "0.5"});
  ASSERT_TRUE(ui::input::tap(hub->tableView()->cellForRowAtIndexPath(ui::IndexPath(0, 3))));
  ASSERT_TRUE(ui::input::tap(hub->tableView()->cellForRowAtIndexPath(ui::IndexPath(0, 0))));
  settle();
  ASSERT_EQ(navigation->viewControllers().size(), 2u);
  auto systemMessages = navigation->topViewController();
  waitForEarlierAnswers();
  EXPECT_EQ(navigation->viewControllers().size(), 2u);
  EXPECT_EQ(navigation->topViewController(), systemMessages);
  EXPECT_FALSE(loadingHUDUp(*hub));

  tapBack();
  ASSERT_EQ(navigation->topViewController(), hub);
  ASSERT_TRUE(ui::input::tap(hub->tableView()->cellForRowAtIndexPath(ui::IndexPath(0, 3))));
  EXPECT_TRUE(waitForTop<BHChoosePlayRoleTableViewController>());
}

TEST_F(ChatJourneysTest, TwoQuickTapsOnAChannelRowOrARoleRowPushOnePage) {
  auto hub = openHub();
  ASSERT_FALSE(TVQGameChatManager::manager()->hasCurrentRole());
  tapTwiceWhileTheServerIsSlow(hub->tableView()->cellForRowAtIndexPath(ui::IndexPath(0, 3)));
  ASSERT_EQ(navigation->viewControllers().size(), 2u);
  auto chooser = std::dynamic_pointer_cast<BHChoosePlayRoleTableViewController>(navigation->topViewController());
  ASSERT_TRUE(chooser);
  ASSERT_TRUE(runUntil([&] { return chooser->tableView()->numberOfRowsInSection(0) > 0; }));
  settle();

  tapTwiceWhileTheServerIsSlow(chooser->tableView()->cellForRowAtIndexPath(ui::IndexPath(0, 0)));
  ASSERT_EQ(navigation->viewControllers().size(), 3u);
  EXPECT_TRUE(std::dynamic_pointer_cast<BHGameConversationPaperStripViewController>(navigation->topViewController()));
}

TEST_F(ChatJourneysTest, TheFriendsPageListsTheChosenRolesFriendsEachOnce) {
  auto hub = openHub();
  ASSERT_TRUE(ui::input::tap(hub->tableView()->cellForRowAtIndexPath(ui::IndexPath(0, 3))));
  auto chooser = waitForTop<BHChoosePlayRoleTableViewController>();
  ASSERT_TRUE(chooser);

  // 风起青萍 (row 0): its two friends.
  auto friends = friendsOfRole(chooser, 0);
  ASSERT_TRUE(friends);
  ASSERT_TRUE(runUntil([&] { return listed(friendNames(*friends), "剑指苍穹") == 1; }));
  EXPECT_EQ(listed(friendNames(*friends), "墨染流年"), 1);

  // Back to the chooser, 夜雨听竹 (row 1): its one friend, none of the first role's.
  tapBack();
  ASSERT_EQ(navigation->topViewController(), chooser);
  friends = friendsOfRole(chooser, 1);
  ASSERT_TRUE(friends);
  ASSERT_TRUE(runUntil([&] { return listed(friendNames(*friends), "月下独酌") == 1; }));
  EXPECT_EQ(listed(friendNames(*friends), "墨染流年"), 0);
  EXPECT_EQ(listed(friendNames(*friends), "剑指苍穹"), 0);

  // 风起青萍 once more: each of its friends once, the other role's gone.
  tapBack();
  ASSERT_EQ(navigation->topViewController(), chooser);
  friends = friendsOfRole(chooser, 0);
  ASSERT_TRUE(friends);
  ASSERT_TRUE(runUntil([&] { return listed(friendNames(*friends), "剑指苍穹") >= 1; }));
  runUntilIdle();
  const auto names = friendNames(*friends);
  EXPECT_EQ(listed(names, "墨染流年"), 1);
  EXPECT_EQ(listed(names, "剑指苍穹"), 1);
  EXPECT_EQ(listed(names, "月下独酌"), 0);
  EXPECT_EQ(TVQGameChatManager::manager()->pushedFriends().size(), 2u);
}

}  // namespace
