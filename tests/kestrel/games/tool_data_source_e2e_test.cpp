// The tools tab's data source against kestrel-services: the switch list and tool menus of the
// game configuration host, and the game account's state and actions at the activity server,
// which only ever act on the login token's own account.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/core/models/model_registration.h"
#include "kestrel/core/models/tool_models.h"
#include "kestrel/core/network/request_serializers.h"
#include "kestrel/games/data/tvq_game_tool_data_source.h"
#include "tests/kestrel/games/games_test_support.h"
#include "tests/support/fixture.h"

namespace {

using ToolSource = TVQGameToolDataSource;

class ToolDataSourceTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    registerCoreModels();
    games.start(root());
    ASSERT_TRUE(games.running);
  }
  void TearDown() override {
    games.stop();
    KestrelTest::TearDown();
  }
  std::pair<long long, std::optional<std::string>> status() {
    std::optional<std::pair<long long, std::optional<std::string>>> got;
    source.requestGetToolInfoCompletion([&](long long s, const std::optional<std::string>& m) { got = {{s, m}}; });
    EXPECT_TRUE(runUntil([&] { return got.has_value(); }));
    return got.value_or(std::pair<long long, std::optional<std::string>>{0, "none"});
  }
  std::optional<std::string> act(long type) {
    std::optional<std::optional<std::string>> got;
    source.requestFunctionWithToolServicesType(type, [&](const std::optional<std::string>& m) { got = m; });
    EXPECT_TRUE(runUntil([&] { return got.has_value(); }));
    return got.value_or(std::string("none"));
  }
  std::shared_ptr<TVQGameMenuItem> menu(const std::string& game, std::optional<base::Error>* error = nullptr) {
    bool came = false;
    std::shared_ptr<TVQGameMenuItem> out;
    source.requestGameToolWithGameID(game, [&](const std::shared_ptr<BaseResponseSerialization>& holder,
                                               const std::optional<base::Error>& e) {
      came = true;
      if (holder) out = std::any_cast<std::shared_ptr<TVQGameMenuItem>>(holder->dataSource);
      if (error) *error = e;
    });
    EXPECT_TRUE(runUntil([&] { return came; }));
    return out;
  }

  test::GamesServices games;
  ToolSource source;
};

TEST_F(ToolDataSourceTest, TheSwitchListAndEachGamesMenuComeFromTheConfigurationHost) {
  std::optional<ToolSource::GameList> list;
  source.requestGameToolSwitchGameListCompletion([&](const auto& games, const auto&) { list = games.value_or(ToolSource::GameList{}); });
  ASSERT_TRUE(runUntil([&] { return list.has_value(); }));
  ASSERT_EQ(list->size(), 4u);
  EXPECT_EQ((*list)[0]->gameName, "霜庭旧梦");
  EXPECT_EQ((*list)[0]->gamecode(), "rk7");
  // Pictures are addresses on the media service.
  EXPECT_EQ((*list)[0]->gameBanner.description().rfind("http", 0), 0u);

  auto rk7 = menu("rk7");
  ASSERT_TRUE(rk7 && rk7->toolList);
  EXPECT_EQ(rk7->toolList->size(), 7u);
  EXPECT_EQ(rk7->toolList->front()->targetIndex, "1");
  EXPECT_EQ(rk7->toolList->front()->iconNormal, "");
  EXPECT_NE(rk7->toolList->back()->iconNormal.description().find("/media/tool-forum.png"), std::string::npos);
  // A game the host has no menu for: handed over like any other menu.
  auto none = menu("wt5");
  ASSERT_TRUE(none);
  EXPECT_EQ(none->gameId, -1);
  EXPECT_TRUE(none->toolList && none->toolList->empty());
}

TEST_F(ToolDataSourceTest, FreezeUnfreezeAndKickActOnTheOwnAccountAndReportTheLockMission) {
  games.logIn("kestrel01");
  EXPECT_EQ(status(), (std::pair<long long, std::optional<std::string>>{0, std::nullopt}));
  EXPECT_EQ(act(0), "帐号已冻结，再次操作可解冻");
  EXPECT_EQ(status().first, ToolSource::kFrozenStatus);
  EXPECT_EQ(act(0), "帐号已处于冻结状态");  // the server's text when it refused
  EXPECT_EQ(act(1), "解冻成功");
  EXPECT_EQ(status().first, 0);
  EXPECT_EQ(act(2), "踢号成功");
  EXPECT_EQ(games.missionReports("custom_safe_lock"), 1);  // recorded once per user
  // A type outside the table sends no action: the server's tips come through.
  EXPECT_EQ(act(7), "参数错误");
}

// An unfreeze earns the lock mission as a freeze does: here the account was frozen before, so
// the unfreeze is the only action reported.
TEST_F(ToolDataSourceTest, AnUnfreezeAloneEarnsTheLockMission) {
  games.running->context().store().run(
      "INSERT INTO game_service_accounts (account, game, frozen, kicked) VALUES (?, ?, 1, 0)",
      {"kestrel01", ToolSource::kFlagshipGame});
  games.logIn("kestrel01");
  EXPECT_EQ(status().first, ToolSource::kFrozenStatus);
  EXPECT_EQ(act(1), "解冻成功");
  EXPECT_TRUE(runUntil([&] { return games.missionReports("custom_safe_lock") == 1; }));
}

TEST_F(ToolDataSourceTest, AnotherUsersAccountIsNeitherFrozenNorKicked) {
  // The session names kestrel02 but holds kestrel01's token.
  games.logIn("kestrel02", games.tokenOf("kestrel01"));
  EXPECT_EQ(act(0), "只能操作当前登录的帐号");
  EXPECT_EQ(act(2), "只能操作当前登录的帐号");
  EXPECT_EQ(status(), (std::pair<long long, std::optional<std::string>>{400, "只能操作当前登录的帐号"}));
  games.logIn("kestrel02");
  EXPECT_EQ(status().first, 0);
  EXPECT_EQ(games.missionReports("custom_safe_lock"), 0);
  auto kicked = games.running->context().store().query("SELECT COUNT(*) AS n FROM game_service_accounts",
                                                       nlohmann::json::array());
  EXPECT_EQ(kicked[0].value("n", -1), 0);
}

TEST_F(ToolDataSourceTest, LoggedOutTheCallsStillGoOutAndTheServerSaysTheLoginIsGone) {
  EXPECT_EQ(status(), (std::pair<long long, std::optional<std::string>>{-5, "登录已失效，请重新登录"}));
  EXPECT_EQ(act(0), "登录已失效，请重新登录");
}

TEST_F(ToolDataSourceTest, WithoutAnAnswerTheCallerHearsOfTheNetworkAndNothingHangs) {
  games.logIn("kestrel01");
  base::Config::set("service.activity", "https://127.0.0.1:1/");
  base::Config::set("gamecfg.base_url", "https://127.0.0.1:1/gamecfg/");
  EXPECT_EQ(status(), (std::pair<long long, std::optional<std::string>>{400, "网络不给力"}));
  EXPECT_EQ(act(0), "网络不给力");
  std::optional<base::Error> error;
  EXPECT_FALSE(menu("rk7", &error));
  EXPECT_TRUE(error.has_value());
  base::Config::unset("gamecfg.base_url");
}

}  // namespace
