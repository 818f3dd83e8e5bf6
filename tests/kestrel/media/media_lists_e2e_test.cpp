// The discover tab's lists against kestrel-services: the news list pages to the server's end
// and leaves its pages in the content cache; the video grid shows a header per column, opens a
// video in the player remembering it in the watch history, and its favourite button bookmarks
// the video playing at the services under the account logged in, each video of a column on its
// own, also after the grid or the bookmarked videos were read again meanwhile; the history list
// shows what was watched and deletes and clears it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/accounts/tvq_game_user_manager.h"
#include "kestrel/core/database/database_helper.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/managers/tvq_game_app_manager.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/core/network/http_clients.h"
#include "kestrel/media/data/tvq_game_video_list_stores.h"
#include "kestrel/media/history/tvq_game_chanels_table_view_controller.h"
#include "kestrel/media/lists/tvq_game_news_lists.h"
#include "kestrel/media/lists/tvq_game_video_table_view_controller.h"
#include "kestrel/media/media_registration.h"
#include "kestrel/media/player/movie_container_viewer.h"
#include "kestrel/shell/login/shell_account_session.h"
#include "platform/base/config.h"
#include "platform/net/network_activity.h"
#include "platform/net/reachability.h"
#include "platform/ui/collection/collection_view.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/table/table_view.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/web/web_document_view.h"
#include "platform/ui/web/web_view.h"
#include "kestrel/uikit/web/base_web_view_controller.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "services/core/context.h"
#include "services/core/store.h"
#include "services/kestrel_services.h"
#include "tests/kestrel/uikit/content_services_test_support.h"
#include "tests/support/services.h"

namespace {

class MediaListsTest : public test::ContentServicesTest {
 protected:
  void registerClasses() override {
    registerCoreModels();
    registerMediaModels();
    registerMedia();
  }
  static size_t rowsOf(const std::vector<std::any>& sections, size_t index = 0) {
    auto section = TVQCMSListing::section(sections, index);
    return section ? section->videoItems.size() : 0;
  }
  std::vector<std::string> historyTitles() {
    std::vector<std::string> titles;
    bool read = false;
    TVQGameAppManager::manager()->watchHistoryDataSource()->getDiskCacheDataSourceWithRequestSerializer(
        nullptr, [&](std::shared_ptr<BaseResponseSerialization> reply, std::optional<base::Error>) {
          read = true;
          const auto* items = reply ? std::any_cast<DataSourceItems>(&reply->dataSource) : nullptr;
          for (const auto& item : items ? *items : DataSourceItems{}) {
            titles.push_back(std::static_pointer_cast<TVQGameVideoItem>(item)->title.description());
          }
        });
    EXPECT_TRUE(runUntil([&] { return read; }));
    return titles;
  }
  // The player's bookmarks go to the services under the account logged in.
  void logIn() {
    installShellAccountSession();
    auto user = std::make_shared<TVQGameChannelUserProfileChannelUserInfoModel>();
    user->account = "player1";
    user->uid = ModelValue("1001");
    TVQGameUserAccountManager::sharedUserAccountManager()->setCurrentUser(user);
    TVQGameUserManager::shareUserManager()->setupToken("seed-token-player1", "player1");
  }
  // Waits until the services have answered `count` bookmark requests in all and their replies
  // have been taken in (the device keeps what the services answered).
  void waitForBookmarkReplies(size_t count) {
    auto answered = [&] {
      std::ifstream log(services->context().requestLog().path());
      size_t n = 0;
      for (std::string line; std::getline(log, line);) n += line.find("act=user_bookmark") != std::string::npos;
      return n;
    };
    ASSERT_TRUE(runUntil([&] { return answered() >= count && net::NetworkActivityIndicatorManager::shared().activityCount() == 0; }, 60))
        << answered() << " bookmark requests answered";
    EXPECT_EQ(answered(), count);
    runUntilIdle();
  }
  // The video grid of column event "96", once it shows its three columns.
  std::shared_ptr<TVQGameVideoTableViewController> openVideoGrid() {
    auto grid = std::make_shared<TVQGameVideoTableViewController>();
    grid->setTabItem(TVQGameTabItem::initailzerTabItemWithTitle("视频", std::string("96")));
    showInNavigation(grid);
    if (!runUntil([&] { return grid->dataSource().size() == 3; })) return nullptr;
    settle(1);
    return grid;
  }
  // A tap on the grid's video at `place`: the player it presents.
  std::shared_ptr<MovieContainerViewer> openVideo(TVQGameVideoTableViewController& grid, const ui::IndexPath& place) {
    auto cell = grid.collectionView()->cellForItemAtIndexPath(place);
    if (!cell || !ui::input::tap(cell)) return nullptr;
    settle(1);
    return std::dynamic_pointer_cast<MovieContainerViewer>(grid.presentedViewController());
  }
  // The videos the services hold bookmarked for the player, by id.
  std::vector<std::string> bookmarkedAtServices() {
    std::vector<std::string> aids;
    for (const auto& row : services->context().store().query(
             "SELECT mark_id FROM community_bookmarks WHERE uid = 1001 AND type = 4 ORDER BY mark_id DESC", {})) {
      aids.push_back(row.value("mark_id", std::string()));
    }
    return aids;
  }
  std::vector<std::string> bookmarkedAids() {
    std::vector<std::string> aids;
    bool read = false;
    TVQGameAppManager::manager()->myChannelDataSource()->getDiskCacheDataSourceWithRequestSerializer(
        nullptr, [&](std::shared_ptr<BaseResponseSerialization> reply, std::optional<base::Error>) {
          read = true;
          const auto* items = reply ? std::any_cast<DataSourceItems>(&reply->dataSource) : nullptr;
          for (const auto& item : items ? *items : DataSourceItems{}) {
            aids.push_back(std::static_pointer_cast<TVQGameVideoItem>(item)->aid.description());
          }
        });
    EXPECT_TRUE(runUntil([&] { return read; }));
    return aids;
  }
};

TEST_F(MediaListsTest, TheNewsListPagesToTheEndAndKeepsItsPagesInTheContentCache) {
  auto news = std::make_shared<TVQGameMainNewsTableViewController>();
  news->shouldAppearStartPullDown = false;  // page 0 once, so that the scrolls meet pages 1 and 2
  news->setTabItem(TVQGameTabItem::initailzerTabItemWithTitle("资讯", std::string("109")));
  showInNavigation(news);
  ASSERT_TRUE(runUntil([&] { return rowsOf(news->dataSource()) == 10; }));
  auto table = news->tableView();
  auto first = std::dynamic_pointer_cast<TVQGameTextNewsTableViewCell>(table->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->titleLabel->text(), "霜庭旧梦资料片「寒川」今日上线");
  // The server sends the article's address relative ("/news/20001.html"): it comes whole on the
  // content server, as the cover (already whole, on the media service) stays.
  auto item = TVQCMSListing::section(news->dataSource(), 0)->videoItems.front();
  EXPECT_EQ(item->url.description(), TVQGameCMSAPI::manager()->resolve("/news/20001.html").value_or("?"));
  EXPECT_EQ(item->litPic.description().rfind(base::Config::serviceAddress("media"), 0), 0u);
  for (size_t expected : {20u, 25u}) {
    settle(1);
    table->layoutIfNeeded();
    table->setContentOffset(ui::Point(
        0, table->contentSize().height - table->bounds().size.height - table->contentInset().bottom + 31));
    ASSERT_TRUE(runUntil([&] { return rowsOf(news->dataSource()) == expected; }));
  }
  // The pages are in the cache: a new list shows them from there before the network answers.
  bool stored = false;
  size_t cached = 0;
  TVQGameCMSDataSource().getDatabaseDataSourceWithRequestSerializer(
      BaseRequestSerializer::initRequestSerializerWithParameters({{"eventId", "109"}}, 1),
      [&](std::shared_ptr<BaseResponseSerialization> reply, std::optional<base::Error>) {
        stored = true;
        const auto* sections = reply ? std::any_cast<TVQGameVideoManagerItems>(&reply->dataSource) : nullptr;
        if (sections && !sections->empty()) cached = sections->front()->videoItems.size();
      });
  ASSERT_TRUE(runUntil([&] { return stored; }));
  EXPECT_EQ(cached, 25u);
}

// A news list and a video grid shown for the first time ask their first page once: appearing
// while it is out, they ask none beside it.
TEST_F(MediaListsTest, AListShownForTheFirstTimeAsksItsFirstPageOnce) {
  auto firstPagesAsked = [&](const std::string& event) {
    return test::requestsTaken(*services, {"eventId=" + event + "&", "start=0"});
  };
  auto news = std::make_shared<TVQGameMainNewsTableViewController>();
  news->setTabItem(TVQGameTabItem::initailzerTabItemWithTitle("资讯", std::string("109")));
  showInNavigation(news);
  ASSERT_TRUE(runUntil([&] { return rowsOf(news->dataSource()) == 10; }));
  settle(1);
  EXPECT_EQ(firstPagesAsked("109"), 1);
  ASSERT_TRUE(openVideoGrid());
  EXPECT_EQ(firstPagesAsked("96"), 1);
}

// A tapped article opens in the in-app web page and reads at the phone's width: the page is laid
// out at the view's width, its 1280-pixel picture fitted, nothing scaled down.
TEST_F(MediaListsTest, AnArticleReadsAtThePhonesWidth) {
  auto news = std::make_shared<TVQGameMainNewsTableViewController>();
  news->setTabItem(TVQGameTabItem::initailzerTabItemWithTitle("资讯", std::string("109")));
  auto navigation = showInNavigation(news);
  ASSERT_TRUE(runUntil([&] { return rowsOf(news->dataSource()) == 10; }));
  settle();
  ASSERT_TRUE(ui::input::tap(news->tableView()->cellForRowAtIndexPath({0, 0})));
  std::shared_ptr<BaseWebViewController> page;
  ASSERT_TRUE(runUntil([&] {
    page = std::dynamic_pointer_cast<BaseWebViewController>(navigation->topViewController());
    return page && page->webView()->title() == "霜庭旧梦资料片「寒川」今日上线" && !page->webView()->isLoading();
  }));
  // The picture comes: the page is laid out again with it.
  auto document = page->webView()->documentView();
  ASSERT_TRUE(runUntil([&] {
    settle(0.05);
    return document->pendingImageCount() == 0 && document->pageSize().height > 300;
  }));
  const double width = page->webView()->bounds().width();
  EXPECT_LE(width, 414);
  EXPECT_DOUBLE_EQ(document->pageScale(), 1);
  EXPECT_LE(document->pageSize().width, width);
}

TEST_F(MediaListsTest, AVideoOpensInThePlayerIsRememberedAndItsFavouriteButtonBookmarksThatVideo) {
  logIn();
  auto grid = std::make_shared<TVQGameVideoTableViewController>();
  grid->setTabItem(TVQGameTabItem::initailzerTabItemWithTitle("视频", std::string("96")));
  showInNavigation(grid);
  ASSERT_TRUE(runUntil([&] { return grid->dataSource().size() == 3; }));
  auto view = grid->collectionView();
  EXPECT_EQ(grid->headerHeightInSection(0), 32);
  EXPECT_EQ(grid->numberOfColumnsInSection(0), 2);

  // Two videos of the first column, one after the other, each bookmarked from the player.
  for (long item : {0L, 1L}) {
    grid->didSelectItemAtIndexPath(*view, {0, item});
    settle(1);
    auto player = grid->presentedViewController();
    ASSERT_TRUE(std::dynamic_pointer_cast<MovieContainerViewer>(player));
    grid->didSelectedOperationButton(0, true);
    grid->dismissViewController(false);
    settle(1);
  }
  waitForBookmarkReplies(2);
  EXPECT_EQ(historyTitles(), (std::vector<std::string>{"高光时刻第二期", "高光时刻第一期"}));
  EXPECT_EQ(bookmarkedAids(), (std::vector<std::string>{"20039", "20038"}));
  EXPECT_EQ(bookmarkedAtServices(), (std::vector<std::string>{"20039", "20038"}));
  // Un-bookmarking the second leaves the first.
  grid->didSelectedOperationButton(0, false);
  waitForBookmarkReplies(3);
  EXPECT_EQ(bookmarkedAids(), (std::vector<std::string>{"20038"}));
  EXPECT_EQ(bookmarkedAtServices(), (std::vector<std::string>{"20038"}));

  // The watch history list shows them newest first; a swipe deletes one, clear-all asks first.
  auto history = std::make_shared<TVQGameWatchHistorysTableViewController>();
  showInNavigation(history);
  ASSERT_TRUE(runUntil([&] { return history->dataSource().size() == 2; }));
  history->commitEditingStyle(*history->tableView(), ui::TableViewCellEditingStyle::Delete, {0, 0});
  EXPECT_EQ(history->dataSource().size(), 1u);
  EXPECT_EQ(historyTitles(), (std::vector<std::string>{"高光时刻第一期"}));
  history->clearAllDataSource();
  settle();
  auto panels = ui::AlertPanel::visiblePanels();
  ASSERT_FALSE(panels.empty());
  auto alert = panels.back();
  EXPECT_EQ(alert->message(), "确定清空观看历史吗？");
  for (long i = 0; i < alert->numberOfButtons(); ++i) {
    if (alert->buttonTitleAtIndex(i) == "确定") alert->tapButtonAtIndex(i);
  }
  ASSERT_TRUE(runUntil([&] { return history->dataSource().empty(); }));
  EXPECT_TRUE(historyTitles().empty());
}

// The grid is read again while its player shows (a pull-down answered late, the column's order
// changed at the services meanwhile): the heart bookmarks the video that plays.
TEST_F(MediaListsTest, TheGridsHeartBookmarksTheVideoThatPlaysAfterTheGridIsReadAgain) {
  logIn();
  auto grid = openVideoGrid();
  ASSERT_TRUE(grid);
  const auto playing = TVQCMSListing::section(grid->dataSource(), 0)->videoItems.at(0);
  services->context().store().run("UPDATE cms_event_articles SET position = -position WHERE event_id = '961'",
                                  nlohmann::json::array());
  const long taken = test::requestsTaken(*services, "getTvqAppArticleList");
  services->injectFault("cms", services::Fault{services::Fault::Kind::Delay, 1, "600"});
  pullDown(grid->collectionView());
  ASSERT_TRUE(pump([&] { return test::requestsTaken(*services, "getTvqAppArticleList") > taken; }));
  // The grid comes to rest under its refreshing header first: a tap on a list still moving only
  // stops it.
  settle(1);
  auto player = openVideo(*grid, {0, 0});
  ASSERT_TRUE(player);

  services->releaseDelays();
  ASSERT_TRUE(runUntil([&] { return TVQCMSListing::section(grid->dataSource(), 0)->videoItems.at(0)->aid != playing->aid; }));
  ASSERT_TRUE(ui::input::tap(player->moviePlaerTopBarView()->favoritesButton()));
  waitForBookmarkReplies(1);
  EXPECT_EQ(bookmarkedAtServices(), std::vector<std::string>{playing->aid.description()});
  EXPECT_EQ(bookmarkedAids(), std::vector<std::string>{playing->aid.description()});
}

// The player opened from the bookmarked videos: its heart takes the video off (the list reads
// its rows again) and puts it back; both taps are for the video that plays, whatever row it is.
TEST_F(MediaListsTest, TheHeartOfAVideoOpenedFromTheBookmarksStaysWithThatVideo) {
  logIn();
  auto grid = openVideoGrid();
  ASSERT_TRUE(grid);
  const auto column = TVQCMSListing::section(grid->dataSource(), 0);
  ASSERT_GE(column->videoItems.size(), 3u);
  for (size_t i = 0; i < 3; ++i) TVQGameChannelDataSource::bookmarkVideoFromPlayer(column->videoItems[i], true, [](const std::string&) {});
  waitForBookmarkReplies(3);

  auto list = std::make_shared<TVQGameChanelsTableViewController>();
  showInNavigation(list);
  ASSERT_TRUE(runUntil([&] { return list->dataSource().size() == 3; }));
  settle(1);
  const std::string aid = list->videoAt(1)->aid.description();
  ASSERT_TRUE(ui::input::tap(list->tableView()->cellForRowAtIndexPath({0, 1})));
  settle(1);
  auto player = std::dynamic_pointer_cast<MovieContainerViewer>(list->presentedViewController());
  ASSERT_TRUE(player);
  auto heart = player->moviePlaerTopBarView()->favoritesButton();
  ASSERT_TRUE(runUntil([&] { return heart->isSelected(); }));

  ASSERT_TRUE(ui::input::tap(heart));  // off: the list reads its rows again
  waitForBookmarkReplies(4);
  ASSERT_TRUE(runUntil([&] { return list->dataSource().size() == 2; }));
  ASSERT_TRUE(ui::input::tap(heart));  // on again
  waitForBookmarkReplies(5);
  const auto atServices = bookmarkedAtServices();
  EXPECT_EQ(atServices.size(), 3u);
  EXPECT_EQ(std::count(atServices.begin(), atServices.end(), aid), 1);
  const auto kept = bookmarkedAids();
  EXPECT_EQ(kept.size(), 3u);
  EXPECT_EQ(std::count(kept.begin(), kept.end(), aid), 1);
}

}  // namespace
