/*
 * Checks the shared HTTP clients with no working server. It covers each client's single instance
 * and how it resolves paths against the service addresses set in SetUp, along with timeouts and
 * accepted content types. It also covers how signedParametersWithParas adds _sign, and how
 * NetworkingHelper links the activity indicator and reachability to running requests. The
 * indicator test's request expects no answer, and either completion ends it.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/core/network/http_clients.h"
#include "kestrel/core/network/tvq_game_parameters_manager.h"
#include "platform/base/config.h"
#include "platform/net/network_activity.h"
#include "platform/net/reachability.h"
#include "platform/ui/window/application.h"
#include "tests/support/fixture.h"

namespace {

using nlohmann::json;

class HttpClientsTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    base::Config::set("service.community", "https://127.0.0.1:4001/");
    base::Config::set("service.cms", "http://127.0.0.1:4002");
    base::Config::set("service.activity", "https://127.0.0.1:4003/");
  }
};

TEST_F(HttpClientsTest, EachClientIsOneInstanceOnItsConfiguredService) {
  EXPECT_EQ(TVQGameCMSAPI::manager(), TVQGameCMSAPI::manager());
  EXPECT_NE(static_cast<void*>(TVQGameCMSAPI::manager().get()), static_cast<void*>(TVQGameCommunityAPI::manager().get()));
  EXPECT_EQ(TVQGameCommunityAPI::manager()->resolve("/index.php?app=api&mod=TvqApp&act=user_info"),
            "https://127.0.0.1:4001/index.php?app=api&mod=TvqApp&act=user_info");
  // A query-only path is joined after the base's trailing slash.
  EXPECT_EQ(TVQGameCommunityAPI::manager()->resolve("?app=api&mod=TvqApp&act=show_channel"),
            "https://127.0.0.1:4001/?app=api&mod=TvqApp&act=show_channel");
  // The activity client inserts "app/" between its base and the path.
  EXPECT_EQ(TVQGameDornellAPI::manager()->resolve("device/api/qrlogin"), "https://127.0.0.1:4003/app/device/api/qrlogin");
  EXPECT_EQ(TVQGameCMSAPI::manager()->requestSerializer().timeoutInterval(), 10);
  EXPECT_EQ(TVQGameCommunityAPI::manager()->requestSerializer().timeoutInterval(), 60);
  EXPECT_TRUE(TVQGameCommunityAPI::manager()->responseSerializer().acceptableContentTypes().count("text/html"));
  EXPECT_FALSE(TVQGameLotteryAPI::manager()->responseSerializer().acceptableContentTypes().count("application/javascript"));
  EXPECT_TRUE(TVQGameCardAPI::manager()->responseSerializer().acceptableContentTypes().count("application/x-javascript"));
  EXPECT_TRUE(BaseHttpClient::manager()->baseURL().empty());
  // With no base URL, a relative path cannot be resolved, and resolve returns an empty result.
  EXPECT_FALSE(BaseHttpClient::manager()->resolve("relative/path"));
}

TEST_F(HttpClientsTest, SignedParametersCarryTheSignatureOfEverythingElse) {
  // Every given pair, including the caller's _token, is kept unchanged. _sign equals
  // signCommunityParameters over the remaining pairs with that function's default encoding.
  auto signedParameters = TVQGameCommunityAPI::signedParametersWithParas({{"page", "1"}, {"_token", "given"}}, "hot_user_list", true);
  auto unsignedPart = signedParameters;
  unsignedPart.erase("_sign");
  EXPECT_EQ(unsignedPart, json({{"page", "1"}, {"_token", "given"}}));
  EXPECT_EQ(signedParameters["_sign"], TVQGameParametersManager::signCommunityParameters(unsignedPart, "hot_user_list"));
}

TEST_F(HttpClientsTest, NetworkingHelper) {
  // The spinner follows a running request once turned on, and only then.
  auto request = [this] {
    bool ended = false;
    TVQGameCMSAPI::manager()->GET("nothing/listens/here", nullptr, [&](auto&, auto&) { ended = true; },
                                  [&](auto&, auto&) { ended = true; });
    bool visible = NetworkingHelper::isNetworkActivityIndicatorVisible();
    EXPECT_TRUE(runUntil([&] { return ended; }));
    return visible;
  };
  auto app = ui::Application::shared();
  // Before setupNetworkingManager, a running request does not show the indicator.
  EXPECT_FALSE(request());
  EXPECT_FALSE(app->isNetworkActivityIndicatorVisible());
  NetworkingHelper::setupNetworkingManager();
  EXPECT_TRUE(NetworkingHelper::isNetworkActivityIndicatorEnabled());
  EXPECT_FALSE(NetworkingHelper::isNetworkActivityIndicatorVisible());
  EXPECT_TRUE(request());
  // The helper says what the status bar shows: the spinner stays a moment after the request.
  EXPECT_TRUE(app->isNetworkActivityIndicatorVisible());
  EXPECT_TRUE(NetworkingHelper::isNetworkActivityIndicatorVisible());
  // The indicator hides only after kHideDelay has passed.
  advance(net::NetworkActivityIndicatorManager::kHideDelay);
  EXPECT_FALSE(app->isNetworkActivityIndicatorVisible());
  EXPECT_FALSE(NetworkingHelper::isNetworkActivityIndicatorVisible());
  net::Reachability::forceStatus(net::ReachabilityStatus::NotReachable);
  EXPECT_FALSE(NetworkingHelper::isNetWorkAvailable());
  net::Reachability::forceStatus(net::ReachabilityStatus::ViaWWAN);
  EXPECT_TRUE(NetworkingHelper::isNetWorkAvailable());
  // Clearing the forced status returns reachability to its real value for later tests.
  net::Reachability::forceStatus(std::nullopt);
}

}  // namespace
