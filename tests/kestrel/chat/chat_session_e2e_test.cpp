// The chat session against kestrel-services' chat server: the login opens the websocket,
// replies reach their requests in order per action (a refusal with its error), the role's
// friends and a friend pushed later reach the listener and the cache (a friend pushed again
// once), a request not answered in time fails, and a new login closes the old socket first,
// ending the requests waiting on it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/chat/net/tvq_game_chat_api.h"
#include "kestrel/chat/net/tvq_game_chat_manager.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/core/models/tool_models.h"
#include "platform/base/notification_center.h"
#include "platform/net/errors.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/window.h"
#include "services/chat_server.h"
#include "tests/support/fixture.h"
#include "tests/support/services.h"

namespace {

using nlohmann::json;

class ChatSessionTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    registerCoreModels();
    services = test::startServices(root());
    ASSERT_TRUE(services);
    window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    window.reset();
    KestrelTest::TearDown();
  }
  std::shared_ptr<TVQGameChatManager> loggedIn() {
    auto manager = TVQGameChatManager::manager();
    manager->loginServer();
    EXPECT_TRUE(runUntil([&] { return manager->isConnected(); }));
    return manager;
  }
  struct Answer {
    bool called = false;
    std::string action;
    json reply;
    std::optional<base::Error> error;
  };
  static TVQGameChatManager::Completion into(Answer& answer) {
    return [&answer](const std::string& action, const json& reply, const std::optional<base::Error>& error) {
      answer = {true, action, reply, error};
    };
  }
  std::string notice() const {
    auto hud = ui::ProgressHUD::HUDForView(window);
    return hud ? hud->labelText().value_or(hud->detailsLabelText().value_or("")) : std::string();
  }
  std::unique_ptr<services::KestrelServices> services;
  std::shared_ptr<ui::Window> window;
};

TEST_F(ChatSessionTest, RepliesReachTheirRequestsInOrderAndARefusalCarriesItsError) {
  auto manager = loggedIn();
  EXPECT_EQ(manager->sessionUrlString().rfind("https://127.0.0.1:", 0), 0u);
  Answer member;
  manager->LoginMemberWithAccount("ignored", TVQGameChatManager::kGameName, "ignored", into(member));
  ASSERT_TRUE(runUntil([&] { return member.called; }));
  EXPECT_EQ(member.action, "login_member");
  EXPECT_EQ(member.reply["action"], "result_login_member");
  EXPECT_FALSE(member.error);

  // Two names sent before either reply: another account's role is refused, the own one taken,
  // each answer to its own request.
  Answer foreign, own;
  manager->setAccountNameWithRoleName("墨染流年", TVQGameChatManager::kGameName, "3001", into(foreign));
  manager->setAccountNameWithRoleName("风起青萍", TVQGameChatManager::kGameName, "3001", into(own));
  ASSERT_TRUE(runUntil([&] { return foreign.called && own.called; }));
  ASSERT_TRUE(foreign.error);
  EXPECT_EQ(foreign.error->code, 1);
  EXPECT_EQ(foreign.error->localizedDescription, "角色不存在");
  EXPECT_EQ(foreign.action, "set_account_name");
  EXPECT_FALSE(own.error);
  EXPECT_EQ(own.reply["data"]["rolename"], "风起青萍");
  EXPECT_EQ(notice(), "角色不存在");

  // The sync of another account is refused too.
  Answer other;
  manager->enableAppsyncWithAccount("kestrel-chat-other", "", into(other));
  ASSERT_TRUE(runUntil([&] { return other.called; }));
  ASSERT_TRUE(other.error);
  EXPECT_EQ(other.error->localizedDescription, "无权操作");
}

TEST_F(ChatSessionTest, TheRolesFriendsAndAPushedFriendReachTheListenerAndTheCache) {
  auto manager = loggedIn();
  std::vector<json> added;
  manager->addFriendCallback = [&](const std::string& action, const json& push) {
    EXPECT_EQ(action, "add_friend");
    added.push_back(push["data"]);
  };
  Answer member, role, sync;
  manager->LoginMemberWithAccount("", TVQGameChatManager::kGameName, "", into(member));
  manager->setAccountNameWithRoleName("风起青萍", TVQGameChatManager::kGameName, "3001", into(role));
  manager->enableAppsyncWithAccount(TVQGameChatAPI::chatAccount(), "", into(sync));
  ASSERT_TRUE(runUntil([&] { return sync.called && added.size() == 2; }));
  EXPECT_EQ(sync.reply["data"]["msg"], "已开启游戏消息接收");
  EXPECT_EQ(added[0]["name"], "墨染流年");

  int changes = 0;
  base::NotificationCenter::defaultCenter().addObserver(
      this, TVQGameChatManager::kFriendsChangedNotification, nullptr, [&](const auto&) { ++changes; });
  EXPECT_EQ(services::pushChatFriend(services->context(), TVQGameChatAPI::chatAccount(),
                                     {{"name", "新朋友"}, {"game", "九渊"}, {"group", "好友"}, {"serverid", "3001"}}),
            1u);
  ASSERT_TRUE(runUntil([&] { return added.size() == 3; }));
  auto friends = manager->pushedFriends();
  ASSERT_EQ(friends.size(), 3u);
  EXPECT_EQ(friends[2]->name, "新朋友");
  EXPECT_EQ(friends[2]->goup, "好友");
  EXPECT_EQ(changes, 1);
  // The same friend pushed again, now in another group, takes its own place.
  services::pushChatFriend(services->context(), TVQGameChatAPI::chatAccount(),
                           {{"name", "新朋友"}, {"game", "九渊"}, {"group", "帮会"}, {"serverid", "3001"}});
  ASSERT_TRUE(runUntil([&] { return added.size() == 4; }));
  friends = manager->pushedFriends();
  ASSERT_EQ(friends.size(), 3u);
  EXPECT_EQ(friends[2]->goup, "帮会");
  EXPECT_EQ(changes, 2);

  // A removal reaches its own listener and leaves the cache as it is.
  std::optional<json> removed;
  manager->deleteFriendCallback = [&](const std::string&, const json& push) { removed = push; };
  services::pushChatFriendRemoval(services->context(), TVQGameChatAPI::chatAccount(), {{"name", "新朋友"}});
  ASSERT_TRUE(runUntil([&] { return removed.has_value(); }));
  EXPECT_EQ(manager->pushedFriends().size(), 3u);
  EXPECT_EQ(changes, 3);
  base::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(ChatSessionTest, ANewLoginClosesTheOldSocketAndEndsItsWaitingRequestsWithAnError) {
  auto manager = loggedIn();
  auto first = manager->chatClient();
  Answer pending;
  manager->LoginMemberWithAccount("", TVQGameChatManager::kGameName, "", into(pending));
  manager->connetServer();
  EXPECT_NE(manager->chatClient(), first);
  EXPECT_NE(first->webSocket()->readyState(), net::WebSocket::Open);
  EXPECT_EQ(first->waitingCount("login_member"), 0u);
  ASSERT_TRUE(pending.called);
  EXPECT_EQ(pending.action, "login_member");
  ASSERT_TRUE(pending.error);
  EXPECT_EQ(pending.error->code, net::kErrorNetworkConnectionLost);
  ASSERT_TRUE(runUntil([&] { return manager->isConnected(); }));
  runUntilIdle();

  // Open, the session sends no second login.
  auto open = manager->chatClient();
  manager->loginServer();
  runUntilIdle();
  EXPECT_EQ(manager->chatClient(), open);
}

// A second login while the first is out (its login request, then its socket opening) closes
// nothing: the socket the first opened stays and opens.
TEST_F(ChatSessionTest, ASecondLoginWhileOneIsOutLeavesTheFirstSocket) {
  auto manager = TVQGameChatManager::manager();
  manager->loginServer();
  manager->loginServer();
  ASSERT_TRUE(runUntil([&] { return manager->chatClient() != nullptr; }));
  auto first = manager->chatClient();
  manager->loginServer();
  ASSERT_TRUE(runUntil([&] { return manager->isConnected(); }));
  runUntilIdle();
  EXPECT_EQ(manager->chatClient(), first);
  EXPECT_EQ(first->webSocket()->readyState(), net::WebSocket::Open);
}

// A request not answered in time fails as timed out; its late reply goes nowhere: the next
// request of the action gets its own.
TEST_F(ChatSessionTest, ARequestNotAnsweredInTimeFailsAndItsLateReplyGoesNowhere) {
  auto manager = loggedIn();
  Answer member;
  manager->LoginMemberWithAccount("", TVQGameChatManager::kGameName, "", into(member));
  ASSERT_TRUE(runUntil([&] { return member.called; }));
  services->injectFault("chat", {services::Fault::Kind::DelayWebSocket, 1, "0.5"});
  Answer foreign, own;
  manager->setAccountNameWithRoleName("墨染流年", TVQGameChatManager::kGameName, "3001", into(foreign));
  advance(TVQGameChatClient::kReplyDeadline);
  ASSERT_TRUE(foreign.called);
  ASSERT_TRUE(foreign.error);
  EXPECT_EQ(foreign.error->code, net::kErrorTimedOut);
  manager->setAccountNameWithRoleName("风起青萍", TVQGameChatManager::kGameName, "3001", into(own));
  ASSERT_TRUE(runUntil([&] { return own.called; }));
  EXPECT_FALSE(own.error) << own.error->debugDescription();
  EXPECT_EQ(manager->chatClient()->waitingCount("set_account_name"), 0u);
}

TEST_F(ChatSessionTest, ALoginRefusedOrUnreachableShowsWhy) {
  base::Config::set("chat.token", "00000000-0000-0000-0000-000000000000");
  auto manager = TVQGameChatManager::manager();
  manager->loginServer();
  ASSERT_TRUE(runUntil([&] { return notice() == "账号或令牌错误"; }));
  EXPECT_FALSE(manager->chatClient());

  base::Config::set("service.chat-login", "https://127.0.0.1:1/");
  manager->loginServer();
  ASSERT_TRUE(runUntil([&] { return notice() == "无法连接服务器"; }));

  // A request without a session fails at once instead of waiting for ever.
  Answer answer;
  manager->LoginMemberWithAccount("", TVQGameChatManager::kGameName, "", into(answer));
  EXPECT_TRUE(answer.called);
  EXPECT_TRUE(answer.error);
}

}  // namespace
