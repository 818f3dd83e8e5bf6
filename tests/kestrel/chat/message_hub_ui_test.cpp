// The message hub: the first opening seeds one game channel with two conversations and shows
// it under the three fixed rows; a later opening seeds nothing; the fixed rows open their
// screens (or go to a delegate that answers them); a change written elsewhere reloads the
// rows; a channel tap without network says so and sends nothing.
#include <gtest/gtest.h>

#include "kestrel/chat/data/bh_chat_objects.h"
#include "kestrel/chat/data/bh_db_manager.h"
#include "kestrel/chat/screens/bh_conversation_list_view_controller.h"
#include "kestrel/chat/screens/bh_message_view_controller.h"
#include "kestrel/personal/centre/personal_centre_registration.h"
#include "kestrel/personal/centre/tvq_game_personal_segment_pagers.h"
#include "platform/base/config.h"
#include "platform/net/network_activity.h"
#include "platform/net/reachability.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/window/application.h"
#include "tests/kestrel/uikit/uikit_test_support.h"

namespace {

class HubDelegate : public BHConversationListViewControllerDelegate {
 public:
  bool answersDidSelectMyComment() const override { return true; }
  void didSelectMyComment() override { ++comments; }
  int comments = 0;
};

class MessageHubTest : public test::UIKitTest {
 protected:
  void SetUp() override {
    UIKitTest::SetUp();
    // The comments and likes pagers the fixed rows open by name.
    registerPersonalCentre();
    // The hub logs in to the chat as it opens: here nothing listens at the login's address.
    base::Config::set("service.chat-login", "http://127.0.0.1:1/");
  }
  void TearDown() override {
    net::Reachability::forceStatus(std::nullopt);
    UIKitTest::TearDown();
  }
  std::shared_ptr<BHConversationListViewController> openHub() {
    auto hub = std::make_shared<BHConversationListViewController>();
    navigation = showInNavigation(hub);
    // The login's failure, and its notice, come from the transfer thread: they are in before
    // the test goes on, whose own notices they would otherwise cover.
    EXPECT_TRUE(runUntil([] { return net::NetworkActivityIndicatorManager::shared().activityCount() == 0; }));
    settle();
    return hub;
  }
  std::shared_ptr<BHConversationCell> cellAt(const std::shared_ptr<BHConversationListViewController>& hub, long row) {
    return std::dynamic_pointer_cast<BHConversationCell>(hub->tableView()->cellForRowAtIndexPath(ui::IndexPath(0, row)));
  }
  void tapRow(const std::shared_ptr<BHConversationListViewController>& hub, long row) {
    hub->tableView()->selectRowAtIndexPath(ui::IndexPath(0, row), false);
    hub->didSelectRowAtIndexPath(*hub->tableView(), ui::IndexPath(0, row));
    settle();
  }
  std::string windowNotice() {
    auto hud = ui::ProgressHUD::HUDForView(ui::Application::shared()->keyWindow());
    if (!hud || hud->isHidden()) return "";
    return hud->labelText().value_or(hud->detailsLabelText().value_or(""));
  }
  std::shared_ptr<ui::NavigationController> navigation;
};

TEST_F(MessageHubTest, TheFirstOpeningSeedsTheChannelALaterOneNothing) {
  auto hub = openHub();
  auto db = BHDBManager::defaultDB();
  ASSERT_TRUE(db);
  EXPECT_EQ(db->objects<BHConversation>().whereEqual("conversationId", "0").count(), 2u);
  ASSERT_EQ(db->objects<BHGameChannel>().count(), 1u);
  auto channel = db->objects<BHGameChannel>().first();
  EXPECT_EQ(channel->channelName, "九渊");
  ASSERT_EQ(channel->gameCnversationList.size(), 2u);
  EXPECT_EQ(channel->gameCnversationList.at(0)->conversationDescription, "当前角色是007");
  EXPECT_EQ(channel->gameCnversationList.at(1)->conversationDescription, "点击开启游戏消息接收");

  ASSERT_EQ(hub->tableView()->numberOfRowsInSection(0), 4);
  const char* titles[] = {"系统消息", "我的评论", "我的赞", "九渊"};
  for (long row = 0; row < 4; ++row) EXPECT_EQ(cellAt(hub, row)->titleLabel()->text(), titles[row]) << row;
  EXPECT_EQ(cellAt(hub, 3)->badgeLabel()->text(), "0");
  EXPECT_EQ(cellAt(hub, 3)->subTitleLabel()->text(), "");
  EXPECT_EQ(cellAt(hub, 0)->badgeLabel()->text(), "6");

  navigation.reset();
  window->setRootViewController(nullptr);
  settle();
  auto again = openHub();
  EXPECT_EQ(BHDBManager::defaultDB()->objects<BHGameChannel>().count(), 1u);
  EXPECT_EQ(BHDBManager::defaultDB()->objects<BHConversation>().count(), 2u);
  EXPECT_EQ(again->tableView()->numberOfRowsInSection(0), 4);
}

TEST_F(MessageHubTest, FixedRowsOpenTheirScreensUnlessTheDelegateTakesThem) {
  auto hub = openHub();
  tapRow(hub, 0);
  auto system = std::dynamic_pointer_cast<TVQGameChatMessageViewController>(navigation->topViewController());
  ASSERT_TRUE(system);
  EXPECT_TRUE(system->chatToolbar()->isHidden());
  navigation->popViewController(false);
  settle();

  tapRow(hub, 2);
  EXPECT_TRUE(std::dynamic_pointer_cast<TVQGameCommunityAppreciationsSegmentController>(navigation->topViewController()));
  navigation->popViewController(false);
  settle();

  auto delegate = std::make_shared<HubDelegate>();
  hub->setDelegate(delegate);
  tapRow(hub, 1);
  EXPECT_EQ(delegate->comments, 1);
  EXPECT_EQ(navigation->topViewController(), hub);
  hub->setDelegate({});
  tapRow(hub, 1);
  EXPECT_TRUE(std::dynamic_pointer_cast<TVQGamePersonalMyCommentsSegmentController>(navigation->topViewController()));
}

TEST_F(MessageHubTest, AStoreChangeReloadsAndAChannelTapWithoutNetworkSendsNothing) {
  auto hub = openHub();
  auto channel = std::make_shared<BHGameChannel>();
  channel->channelName = "新游戏";
  ASSERT_TRUE(BHDBManager::addGameChannel(channel));
  settle();
  ASSERT_EQ(hub->tableView()->numberOfRowsInSection(0), 5);
  EXPECT_EQ(cellAt(hub, 4)->titleLabel()->text(), "新游戏");

  net::Reachability::forceStatus(net::ReachabilityStatus::NotReachable);
  tapRow(hub, 3);
  EXPECT_EQ(windowNotice(), "网络未连接");
  EXPECT_EQ(navigation->topViewController(), hub);
}

}  // namespace
