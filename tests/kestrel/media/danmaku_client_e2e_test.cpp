// The danmaku client against kestrel-services: a video's seeded list, a sent item coming back
// on the live channel marked as the player's own, the failure handler hearing a close by the
// server, and the login token kept off a plain connection while the services speak TLS.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/accounts/tvq_game_user_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/media/data/tvq_danmaku_manager.h"
#include "kestrel/shell/login/shell_account_session.h"
#include "platform/base/config.h"
#include "platform/net/errors.h"
#include "services/kestrel_services.h"
#include "tests/support/fixture.h"
#include "tests/support/services.h"

namespace {

// Each test starts its own services under the fixture root and logs in player1 with the seed
// token, so the sends below carry a token those services accept.
class DanmakuClientTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    registerCoreModels();
    installShellAccountSession();
    services = test::startServices(root());
    // ASSERT_TRUE ends SetUp here when the services fail to start, before any user or token is
    // set.
    ASSERT_TRUE(services);
    auto user = std::make_shared<TVQGameChannelUserProfileChannelUserInfoModel>();
    user->account = "player1";
    TVQGameUserAccountManager::sharedUserAccountManager()->setCurrentUser(user);
    TVQGameUserManager::shareUserManager()->setupToken("seed-token-player1", "player1");
  }
  // The shared manager outlives each test, so its socket is closed before the base teardown.
  void TearDown() override {
    TVQDanmakuManager::sharedManager()->closeSocket();
    KestrelTest::TearDown();
  }
  // Returns false when runUntil gives up before the socket reports Open.
  bool open(const std::shared_ptr<TVQDanmakuManager>& manager) {
    return runUntil([&] { return manager->danmakuSocket()->readyState() == net::WebSocket::Open; });
  }
  // The answer stays empty when the failure handler runs or nothing arrives, so optional(false)
  // means a refusal from the server and nullopt means an error or no reply.
  std::optional<bool> send(const std::string& text, double t) {
    std::optional<bool> answer;
    bool failed = false;
    TVQDanmakuManager::sendDanmakuWithParameters(
        {{"_token", "seed-token-player1"}, {"content", text}, {"res_id", "20038"}, {"t", t}},
        [&](bool ok) { answer = ok; }, [&](const base::Error&) { failed = true; });
    runUntil([&] { return answer || failed; });
    return answer;
  }
  std::unique_ptr<services::KestrelServices> services;
};

TEST_F(DanmakuClientTest, ListSendAndTheEchoMarkedAsTheOwnItem) {
  std::vector<BarrageItemPtr> listed;
  TVQDanmakuManager::requestDanmakuWithParameters({{"res_id", "20038"}}, [&](const auto& items) { listed = items; },
                                                  nullptr);
  // The list is read from the services' seed for res_id 20038, which holds at least 30 items.
  ASSERT_TRUE(runUntil([&] { return !listed.empty(); }));
  EXPECT_GE(listed.size(), 30u);
  EXPECT_FALSE(listed[0]->isMyOwnDanmaku);

  auto manager = TVQDanmakuManager::sharedManager();
  std::vector<BarrageItemPtr> pushed;
  // Each live batch replaces `pushed`, so pushed[0] is the first item of the latest batch.
  manager->setupDanmakuSessionWithSourceId("20038", [&](const auto& items) { pushed = items; });
  ASSERT_TRUE(open(manager));
  // The item sent at t 2.5 must come back with the same time, marked as the own item because the
  // current user is player1.
  EXPECT_EQ(send("好看！", 2.5), std::optional<bool>(true));
  ASSERT_TRUE(runUntil([&] { return !pushed.empty(); }));
  EXPECT_EQ(pushed[0]->content, "好看！");
  EXPECT_DOUBLE_EQ(pushed[0]->time, 2.5);
  EXPECT_TRUE(pushed[0]->isMyOwnDanmaku);

  // A refusal is an answer of NO, not a failure.
  EXPECT_EQ(send("", 1), std::optional<bool>(false));
}

TEST_F(DanmakuClientTest, AServerCloseReachesTheFailureHandler) {
  auto manager = TVQDanmakuManager::sharedManager();
  manager->setupDanmakuSessionWithSourceId("20038", nullptr);
  int failures = 0;
  manager->setSocketFailedBlock([&](const base::Error&) { ++failures; });
  ASSERT_TRUE(open(manager));
  services->injectFault("danmaku", {services::Fault::Kind::CloseWebSocket, 1, "1011"});
  // The send's answer is not checked; only the failure handler's count matters here.
  send("再见", 1);
  ASSERT_TRUE(runUntil([&] { return failures > 0; }));
  EXPECT_EQ(manager->danmakuSocket()->readyState(), net::WebSocket::Closed);
  // One server close gives exactly one call to the failure handler.
  EXPECT_EQ(failures, 1);
}

TEST_F(DanmakuClientTest, TheTokenNeverGoesOverPlainHTTPWhileTheServicesSpeakTLS) {
  std::string secure = base::Config::serviceAddress("danmaku");
  ASSERT_EQ(secure.rfind("https://", 0), 0u);
  base::Config::set("service.danmaku", "http://" + secure.substr(8));
  std::optional<base::Error> error;
  TVQDanmakuManager::sendDanmakuWithParameters({{"_token", "seed-token-player1"}, {"content", "x"}, {"res_id", "1"}},
                                               [](bool) { ADD_FAILURE() << "sent"; },
                                               [&](const base::Error& e) { error = e; });
  // No run of the loop comes before this check, so the failure handler must already have run
  // inside sendDanmakuWithParameters.
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, net::kErrorSecureConnectionFailed);
}

}  // namespace
