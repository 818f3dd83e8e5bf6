// The games list against kestrel-services: the games under a banner of articles, paging to the
// end, a row's open/download button and badge, and a tap that opens the game's page.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/core/models/content_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/games/controllers/tvq_game_games_table_view_controller.h"
#include "kestrel/games/games_registration.h"
#include "kestrel/games/views/game_rows.h"
#include "kestrel/games/detail/tvq_game_game_detail_view_controller.h"
#include "kestrel/uikit/refresh/refresh_control.h"
#include "platform/base/class_registry.h"
#include "platform/net/network_activity.h"
#include "platform/sdk/analytics.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/window/application.h"
#include "tests/kestrel/games/games_screen_test.h"
#include "tests/kestrel/uikit/uikit_test_support.h"

namespace {

// Fixture whose helper builds a lone row cell outside any table. It configures the cell for row 0,
// so button and badge logic can be checked directly.
class GamesListTest : public test::GamesScreenTest {
 protected:
  std::shared_ptr<TVQGameGameTableViewCell> rowFor(const std::shared_ptr<TVQGameGameInfoItem>& game) {
    auto row = TVQGameGameTableViewCell::loadGameTableViewCell();
    row->setupItem(game, ui::IndexPath::forRow(0, 0));
    return row;
  }
};

// The list waits for four games and three banner articles, then checks that the banner is the
// table header at its fixed height.
TEST_F(GamesListTest, TheListShowsTheGamesUnderTheBannerPagesToTheEndAndOpensAGame) {
  auto list = std::make_shared<TVQGameGamesTableViewController>();
  auto navigation = showInNavigation(list);
  ASSERT_TRUE(runUntil([&] { return list->games().size() == 4 && list->bannerDataSource().size() == 3; }));
  EXPECT_EQ(list->tableView()->tableHeaderView(), list->bannerView());
  EXPECT_EQ(list->bannerView()->frame().height(), TVQGameGamesTableViewController::kBannerHeight);
  EXPECT_EQ(list->games()[1]->game_name, "星野奇谈");

  // The next page is empty and ends paging.
  list->loadMoreControl()->startLoadMoreRefreshing();
  ASSERT_TRUE(runUntil([&] { return list->loadMoreControl()->noMoreDataForLoaded(); }));
  EXPECT_EQ(list->games().size(), 4u);

  // Selecting row 2 directly must push the game's page holding the very item from the list.
  list->didSelectRowAtIndexPath(*list->tableView(), ui::IndexPath::forRow(2, 0));
  runUntilIdle();
  auto page = std::dynamic_pointer_cast<TVQGameGameDetailViewController>(navigation->topViewController());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->gameInfoItem, list->games()[2]);
}

// Each row sets the app's scheme and store address and gives the expected button title, analytics
// event and whether a download mission is reported. Only the https store address without a scheme
// expects a report; the itms-apps address does not.
TEST_F(GamesListTest, TheRowsButtonOpensOrDownloadsAndOnlyAnOpenedStorePageCountsAsADownload) {
  games.logIn("kestrel01");
  auto app = ui::Application::shared();
  const struct {
    const char* scheme;
    bool installed;
    const char* store;
    const char* title;
    const char* event;
    bool missionReported;
  } cases[] = {
      {"", false, "https://store.kestrel.example/app/1", "下载", "GAME_Down", true},
      {"shuangting://open", true, "https://store.kestrel.example/app/1", "打开", "GAME_Open", false},
      {"shuangting://open", false, "itms-apps://store/1", "下载", "GAME_Down", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.scheme) + " " + c.store);
    // The task table is emptied so that each case counts its own mission reports from zero.
    games.running->context().store().run("DELETE FROM community_task_done", nlohmann::json::array());
    if (c.installed) app->installScheme("shuangting"); else app->uninstallScheme("shuangting");
    app->clearOpenedURLs();
    sdk::Analytics::clearRecords();
    auto game = std::make_shared<TVQGameGameInfoItem>();
    game->game_src = "rk7";
    game->schemeUrl = std::string(c.scheme);
    game->appstoreUrl = std::string(c.store);
    auto row = rowFor(game);
    EXPECT_FALSE(row->operationButton->isHidden());
    EXPECT_EQ(row->operationButton->title(ui::ControlState::Normal), c.title);
    // The click must record the event labelled with the game's source.
    row->operationBtnClicked();
    ASSERT_FALSE(sdk::Analytics::records().empty());
    EXPECT_EQ(sdk::Analytics::records().back().name, c.event);
    EXPECT_EQ(sdk::Analytics::records().back().label, "rk7");
    // Whatever the click sent has been answered once no request is in flight.
    runUntilIdle();
    // The result is not asserted here; it only gives an expected report time to arrive. The
    // activity wait below lets a report that should not exist land before the count is checked.
    if (c.missionReported) runUntil([&] { return games.missionReports("custom_download_game") > 0; });
    ASSERT_TRUE(runUntil([] { return net::NetworkActivityIndicatorManager::shared().activityCount() == 0; }));
    EXPECT_EQ(games.missionReports("custom_download_game"), c.missionReported ? 1 : 0);
  }
  // On a game's page the events carry a "2".
  auto row = rowFor(std::make_shared<TVQGameGameInfoItem>());
  row->shouldShowOnGameDetail = true;
  auto game = std::make_shared<TVQGameGameInfoItem>();
  game->appstoreUrl = "https://store.kestrel.example/app/2";
  row->setupItem(game, ui::IndexPath::forRow(0, 0));
  row->operationBtnClicked();
  EXPECT_EQ(sdk::Analytics::records().back().name, "GAME_Down2");
  // Neither address: no button.
  EXPECT_TRUE(rowFor(std::make_shared<TVQGameGameInfoItem>())->operationButton->isHidden());
}

// The badge colour is parsed only with a leading "#"; "112233" falls back to orange. An empty
// description hides the badge but still applies the colour.
TEST_F(GamesListTest, TheRowsBadgeTakesItsColourAndTheRowItsPadding) {
  const struct {
    const char* desc;
    const char* colour;
    bool hidden;
    ui::Color expected;
  } cases[] = {{"推荐", "#112233", false, ui::Color::rgb255(0x11, 0x22, 0x33)},
               {"新游", "112233", false, ui::Color::orange()},
               {"", "#112233", true, ui::Color::rgb255(0x11, 0x22, 0x33)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.desc);
    auto game = std::make_shared<TVQGameGameInfoItem>();
    game->rewardDesc = std::string(c.desc);
    game->rewardTabColor = std::string(c.colour);
    game->game_type = "角色扮演";
    // 1288490188 bytes divided by 1024³ is about 1.20, so the type label reads "角色扮演 | 1.20 GB".
    game->gameSize = "1288490188";
    auto row = rowFor(game);
    EXPECT_EQ(row->iconTipsLabel->isHidden(), c.hidden);
    EXPECT_EQ(row->iconTipsLabel->backgroundColor(), c.expected);
    EXPECT_EQ(row->gameTypeLabel->text(), "角色扮演 | 1.20 GB");
  }
  auto row = rowFor(std::make_shared<TVQGameGameInfoItem>());
  // A padding of 8 insets the frame on both sides: x 0 becomes 8, and width 320 loses 16 to become
  // 304.
  row->horizontalPadding = 8;
  row->setFrame(ui::Rect(0, 0, 320, 80));
  EXPECT_EQ(row->frame(), ui::Rect(8, 0, 304, 80));
}

}  // namespace
