// The content server's games through TVQAppGameDataSource: the paged game list with its page
// and next-page flag, one game's detail, a game's articles and the banner articles.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/core/models/content_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/core/models/tvq_game_game_article_item.h"
#include "kestrel/core/network/request_serializers.h"
#include "kestrel/games/data/tvq_app_game_data_source.h"
#include "tests/support/fixture.h"
#include "tests/support/services.h"

namespace {

using nlohmann::json;
using GameSource = TVQAppGameDataSource;

// A fixture that starts the services for each test and owns one source whose calls every test
// makes through ask.
class GameDataSourceTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    registerCoreModels();
    // The services are started on this test's root; the ASSERT ends SetUp, and with it the test,
    // if they fail to start.
    services = test::startServices(root());
    ASSERT_TRUE(services);
  }
  void TearDown() override {
    // The services are reset before the base teardown, so they stop while the fixture's own state
    // is still in place.
    services.reset();
    KestrelTest::TearDown();
  }
  using Call = void (GameSource::*)(const std::shared_ptr<BaseRequestSerializer>&, GameSource::Completion);
  // Makes the call, stores the completion's result and error, and runs the loop until it has come;
  // if it never comes the EXPECT fails and an empty pair comes back.
  std::pair<std::shared_ptr<BaseResponseSerialization>, std::optional<base::Error>> ask(
      Call call, std::shared_ptr<BaseRequestSerializer> request) {
    bool came = false;
    std::pair<std::shared_ptr<BaseResponseSerialization>, std::optional<base::Error>> out;
    (source.*call)(request, [&](const auto& result, const auto& error) {
      out = {result, error};
      came = true;
    });
    EXPECT_TRUE(runUntil([&] { return came; }));
    return out;
  }
  std::unique_ptr<services::KestrelServices> services;
  GameSource source;
};

TEST_F(GameDataSourceTest, TheGameListPagesWithItsPageAndNextPageFlag) {
  // A first page of start 0 and count 3 brings exactly three games, page 0, and a next page still
  // to fetch.
  auto first = ask(&GameSource::getTvqAppGameListDataSourcesWithRequestSerializer,
                   BaseRequestSerializer::initRequestSerializerWithParameters({{"start", 0}, {"count", 3}}, 1));
  auto list = std::dynamic_pointer_cast<TVQGameGameListResponseSerialization>(first.first);
  ASSERT_TRUE(list);
  auto games = std::any_cast<GameSource::Games>(list->dataSource);
  ASSERT_EQ(games.size(), 3u);
  EXPECT_EQ(games[0]->game_name, "霜庭旧梦");
  EXPECT_EQ(games[0]->game_src, "rk7");
  EXPECT_EQ(games[0]->gameSize, "1288490188");
  EXPECT_EQ(list->page, 0);
  EXPECT_TRUE(list->hasNextPage);

  // The request the source builds for page 0 brings all four games and no next page.
  auto last = ask(&GameSource::getTvqAppGameListDataSourcesWithRequestSerializer, GameSource::gameListRequestForPage(0));
  list = std::dynamic_pointer_cast<TVQGameGameListResponseSerialization>(last.first);
  ASSERT_TRUE(list);
  EXPECT_EQ(std::any_cast<GameSource::Games>(list->dataSource).size(), 4u);
  EXPECT_FALSE(list->hasNextPage);
  // A page past the end is no error: it keeps its page number, 3, and brings an empty list.
  auto beyond = ask(&GameSource::getTvqAppGameListDataSourcesWithRequestSerializer, GameSource::gameListRequestForPage(3));
  list = std::dynamic_pointer_cast<TVQGameGameListResponseSerialization>(beyond.first);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->page, 3);
  EXPECT_TRUE(std::any_cast<GameSource::Games>(list->dataSource).empty());
}

TEST_F(GameDataSourceTest, DetailArticlesAndBannersBecomeTheirModels) {
  auto detail = ask(&GameSource::getTvqAppGameDetailDataSourcesWithRequestSerializer,
                    BaseRequestSerializer::initRequestSerializerWithParameters({{"gameSrc", "xy3"}, {"del_cache", "1"}}, 1));
  ASSERT_TRUE(detail.first);
  // A known game's result holds its detail, here with four tab entries.
  auto item = std::any_cast<std::shared_ptr<TVQGameGameDetailItem>>(detail.first->dataSource);
  EXPECT_EQ(item->title, "星野奇谈");
  ASSERT_TRUE(item->gameTab);
  EXPECT_EQ(item->gameTab->size(), 4u);
  // An unknown game: a result without a detail, and no error.
  auto unknown = ask(&GameSource::getTvqAppGameDetailDataSourcesWithRequestSerializer,
                     BaseRequestSerializer::initRequestSerializerWithParameters({{"gameSrc", "none"}}, 1));
  ASSERT_TRUE(unknown.first);
  EXPECT_FALSE(unknown.first->dataSource.has_value());
  EXPECT_FALSE(unknown.second);

  auto articles = ask(&GameSource::getTvqAppArticleListDataSourcesWithRequestSerializer,
                      BaseRequestSerializer::initRequestSerializerWithParameters({{"gameSrc", "rk7"}}, 1));
  ASSERT_TRUE(articles.first);
  EXPECT_EQ(std::any_cast<GameSource::Articles>(articles.first->dataSource).size(), 6u);
  // The banner call is made with no request at all.
  auto banners = ask(&GameSource::getTvqAppAdListDataSourcesWithRequestSerializer, nullptr);
  ASSERT_TRUE(banners.first);
  auto shown = std::any_cast<GameSource::Articles>(banners.first->dataSource);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0]->urlType, "1");
  // The picture address of the first banner is checked only for its leading "http".
  EXPECT_EQ(shown[0]->litPic.description().rfind("http", 0), 0u);
}

TEST_F(GameDataSourceTest, AFailedTransferGivesAnErrorAndNoResult) {
  // The process-wide client takes the address on first use: this test's first.
  base::Config::set("service.cms", "https://127.0.0.1:1/");
  // With the client pointed at the address set above, the call ends with an error and no result.
  auto failed = ask(&GameSource::getTvqAppGameListDataSourcesWithRequestSerializer, GameSource::gameListRequestForPage(0));
  EXPECT_FALSE(failed.first);
  EXPECT_TRUE(failed.second);
}

}  // namespace
