// A channel's page against kestrel-services: the latest feed paged under the anchor of its
// first page while posts arrive, the hot feed beside it with its own list and scroll position,
// a failed page that leaves paging open, the announcement and pinned rows with the posts their
// lines open, and the page opened
// by a pushed message and by the widget's banner.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <algorithm>
#include <set>
#include <typeinfo>

#include "kestrel/community/channel/tvq_game_channel_detail_table_view_controller.h"
#include "kestrel/core/models/content_models.h"
#include "kestrel/core/models/message_models.h"
#include "kestrel/personal/messages/tvq_game_notification_manager.h"
#include "kestrel/uikit/navigation/tvq_game_navigation_manager.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "platform/ui/testing/input.h"
#include "services/core/faults.h"
#include "services/core/store.h"
#include "tests/kestrel/community/community_screens_support.h"

namespace {

using Page = community::TVQGameChannelDetailTableViewController;
using FeedPtr = std::shared_ptr<TVQGameFeedItem>;

class ChannelDetailTest : public test::CommunityScreensTest {
 protected:
  std::shared_ptr<Page> openChannel(const std::string& id) {
    auto channel = std::make_shared<TVQGameChannelItem>();
    channel->channelID = ModelValue(id);
    auto page = std::dynamic_pointer_cast<Page>(TVQGameChannelDetailTableViewController::initWithChannelItem(channel));
    EXPECT_TRUE(page);
    if (!page) return nullptr;
    showInNavigation(page);
    EXPECT_TRUE(pump([&] { return page->normalChannelDetailItem() != nullptr; }));
    return page;
  }
  static std::vector<std::string> ids(const TVQGameFeedItems& posts) {
    std::vector<std::string> out;
    for (const auto& post : posts) out.push_back(post->feedID.description());
    return out;
  }
  long long newPost(long long channel) {
    auto& store = services->context().store();
    store.run("INSERT INTO community_feeds (channel_id, uid, feed_content, publish_time) VALUES (?, 1001, '新帖', '1')",
              {channel});
    return store.query("SELECT MAX(feed_id) AS n FROM community_feeds", nlohmann::json::array())[0]["n"].get<long long>();
  }
};

TEST_F(ChannelDetailTest, TheLatestFeedPagesUnderItsAnchorAndTheHotFeedKeepsItsOwnList) {
  auto page = openChannel("3");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->title(), "霜庭旧梦");
  EXPECT_EQ(page->channelHeaderView()->nameLabel()->text(), "霜庭旧梦");
  ASSERT_EQ(page->normalDataSource().size(), 10u);
  EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 12);
  const auto anchor = page->normalChannelDetailItem()->max_id;

  // A post that arrives after the first page does not shift the second one.
  const long long arrived = newPost(3);
  page->loadMoreControl()->startLoadMoreRefreshing();
  ASSERT_TRUE(pump([&] { return page->normalDataSource().size() == 20; }));
  auto seen = ids(page->normalDataSource());
  EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), 20u);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), std::to_string(arrived)), 0);
  EXPECT_EQ(page->normalChannelDetailItem()->max_id, anchor);

  // A failed page keeps the list and leaves paging open; the next try brings that page.
  services->injectFault("community", services::Fault{services::Fault::Kind::Status, 1, "500"});
  page->loadMoreControl()->startLoadMoreRefreshing();
  ASSERT_TRUE(pump([&] { return !page->loadMoreControl()->isLoading(); }));
  EXPECT_EQ(page->normalDataSource().size(), 20u);
  EXPECT_FALSE(page->loadMoreControl()->noMoreDataForLoaded());
  page->loadMoreControl()->startLoadMoreRefreshing();
  ASSERT_TRUE(pump([&] { return page->normalDataSource().size() == 30; }));

  // The hot feed: its own first page, its own list; the latest list and offset come back.
  page->tableView()->setContentOffset(ui::Point(0, 300), false);
  page->menu()->hotClicked();
  ASSERT_TRUE(pump([&] { return page->hotDataSource().size() == 10; }));
  EXPECT_TRUE(page->isHotFeedChannel());
  EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 12);
  EXPECT_EQ(page->normalDataSource().size(), 30u);
  page->menu()->normalClicked();
  EXPECT_EQ(page->tableView()->contentOffset().y, 300);
  EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 32);

  // A pull-down starts the latest feed again with a new anchor.
  page->startPullDownRefreshing();
  ASSERT_TRUE(pump([&] { return page->normalDataSource().size() == 10; }));
  EXPECT_EQ(page->normalDataSource().front()->feedID.description(), std::to_string(arrived));

  // A pull-down whose feed was switched away from before its answer still ends.
  // As the footer's button starts one: the header marked, the list pulled past it and let back.
  page->refreshHeader()->beginRefreshing();
  const double pulled = -(page->tableView()->contentInset().top + page->refreshHeader()->frame().height());
  page->tableView()->setContentOffset(ui::Point(0, pulled - 1), false);
  page->tableView()->setContentOffset(ui::Point(0, pulled), false);
  settle(0.1);
  ASSERT_EQ(page->refreshHeader()->state(), ui::RefreshViewState::Refreshing);
  page->menu()->hotClicked();
  waitForRequests();
  settle(1);
  EXPECT_EQ(page->refreshHeader()->state(), ui::RefreshViewState::Normal);
}

TEST_F(ChannelDetailTest, AnnouncementAndPinnedRowsAndTheEndOfAShortChannel) {
  auto& store = services->context().store();
  store.run("UPDATE community_feeds SET is_announcement = 1 WHERE feed_id IN "
            "(SELECT feed_id FROM community_feeds WHERE channel_id = 6 ORDER BY feed_id LIMIT 2)",
            nlohmann::json::array());
  auto page = openChannel("6");
  ASSERT_TRUE(page);
  ASSERT_EQ(page->normalChannelDetailItem()->announcementItems.value_or(TVQGameFeedItems{}).size(), 2u);
  // Channel 6 has one pinned post: the announcements' row loses its gap to the pinned row.
  ASSERT_EQ(page->normalChannelDetailItem()->topItems.value_or(TVQGameFeedItems{}).size(), 1u);
  EXPECT_EQ(page->announcementRowHeight(), 64);
  EXPECT_EQ(page->topRowHeight(), 42);
  // The second announcement's line, then the pinned post's, tapped: each opens its post.
  tapAwayGuides();
  auto announcements = std::dynamic_pointer_cast<TVQGameAnnounceCell>(
      page->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
  auto pinned = std::dynamic_pointer_cast<TVQGameTopCell>(page->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0)));
  ASSERT_TRUE(announcements && pinned);
  const std::pair<std::shared_ptr<TVQGameFeedLinesView>, FeedPtr> taps[] = {
      {announcements->announcementView(), announcements->announcementView()->announcements().at(1)},
      {pinned->topTableView(), pinned->topTableView()->dataSource().at(0)}};
  for (const auto& [lines, post] : taps) {
    const long line = lines == announcements->announcementView() ? 1 : 0;
    lines->tableView()->layoutIfNeeded();
    ASSERT_TRUE(ui::input::tap(lines->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(line, 0))));
    settle(1);
    auto opened = std::dynamic_pointer_cast<TVQGameTweetDetailTableViewController>(page->navigationController()->topViewController());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->feedItem->feedID.description(), post->feedID.description());
    page->navigationController()->popViewController(false);
    settle(0.5);
  }
  // Channel 6 has fewer than two pages: after the second the list ends.
  while (!page->loadMoreControl()->noMoreDataForLoaded()) {
    const size_t before = page->normalDataSource().size();
    page->loadMoreControl()->startLoadMoreRefreshing();
    ASSERT_TRUE(pump([&] { return page->normalDataSource().size() > before || page->loadMoreControl()->noMoreDataForLoaded(); }));
  }
  EXPECT_FALSE(page->emptyNoticeView());

  auto empty = openChannel("20");  // a seeded channel without posts
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->emptyNoticeView());
  EXPECT_EQ(empty->announcementRowHeight(), 0);
  EXPECT_TRUE(empty->loadMoreControl()->noMoreDataForLoaded());
}

TEST_F(ChannelDetailTest, APushedMessageAndTheWidgetsBannerOpenTheChannel) {
  auto tabs = ui::TabBarController::make();
  std::vector<ui::ViewControllerPtr> roots;
  for (int i = 0; i < 4; ++i) roots.push_back(std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>()));
  tabs->setViewControllers(roots);
  tabs->setSelectedIndex(0);
  window->setRootViewController(tabs);
  runUntilIdle();
  auto top = [&] {
    return std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController())->topViewController();
  };

  TVQGameNavigationManager::navigationWithMessageItem(
      TVQGameNotificationManager::addMessageWithUserInfo({{"messageType", 3}, {"objectId", "4"}}));
  auto fromPush = std::dynamic_pointer_cast<Page>(top());
  ASSERT_TRUE(fromPush);
  ASSERT_TRUE(pump([&] { return fromPush->normalDataSource().size() == 10; }));
  EXPECT_EQ(fromPush->title(), "星野奇谈");

  auto banner = std::make_shared<TVQGameVideoItem>();
  ASSERT_TRUE(banner->fill({{"urlType", 5}, {"channelId", "18"}, {"title", "新服"}}));
  TVQGameNavigationManager::navigationWithBannerItem(banner);
  auto fromBanner = std::dynamic_pointer_cast<Page>(top());
  ASSERT_TRUE(fromBanner);
  ASSERT_TRUE(pump([&] { return fromBanner->normalChannelDetailItem() != nullptr; }));
  EXPECT_EQ(fromBanner->title(), "新服晨星");
}

// The player bookmarks the channel and switches to another account before the answer: the
// bookmark is the first account's, so the second sees no notice of it and no bookmarked star.
TEST_F(ChannelDetailTest, ABookmarkAnsweredAfterAnAccountSwitchShowsNothing) {
  services->context().store().run("DELETE FROM community_bookmarks", nlohmann::json::array());
  logIn("player1");
  auto page = openChannel("1");
  ASSERT_TRUE(page);
  tapAwayGuides();
  auto star = page->channelHeaderView()->favoriteButton();
  ASSERT_FALSE(star->isSelected());
  services->injectFault("community", services::Fault{services::Fault::Kind::Delay, 5, "600"});
  ASSERT_TRUE(ui::input::tap(star));
  settle(0.2);
  logIn("player2");
  const auto before = test::windowViews(*window);
  services->releaseDelays();
  for (int step = 0; step < 30; ++step) {
    advance(0.1);
    runUntil([] { return false; }, 0.05);  // the reply comes in real time
    ASSERT_EQ(test::viewsShownSince(*window, before), std::vector<std::string>{});
    ASSERT_FALSE(star->isSelected());
  }
  // The bookmark was made, for the first account.
  EXPECT_EQ(services->context().store().query("SELECT 1 FROM community_bookmarks", nlohmann::json::array()).size(), 1u);
}

// A channel whose first page is slow to come says it loads: the header spins in view over the
// list, for the latest feed and for the hot feed's first page, and stops when the page comes.
TEST_F(ChannelDetailTest, ASlowFirstPageShowsTheHeaderSpinningUntilItComes) {
  auto spinsInView = [](Page& page) {
    auto header = page.refreshHeader();
    const auto rect = header->convertRectTo(header->bounds(), page.view());
    return header->state() == ui::RefreshViewState::Refreshing && rect.maxY() > 0 &&
           rect.minY() < page.view()->bounds().height();
  };
  services->injectFault("community", services::Fault{services::Fault::Kind::Delay, 100, "600"});
  auto channel = std::make_shared<TVQGameChannelItem>();
  channel->channelID = ModelValue(std::string("3"));
  auto page = std::dynamic_pointer_cast<Page>(TVQGameChannelDetailTableViewController::initWithChannelItem(channel));
  ASSERT_TRUE(page);
  showInNavigation(page);
  settle(5);
  EXPECT_TRUE(spinsInView(*page));
  services->context().faults().releaseDelays();
  services->context().faults().clear();
  ASSERT_TRUE(pump([&] { return page->normalDataSource().size() == 10; }));
  settle(1);
  EXPECT_EQ(page->refreshHeader()->state(), ui::RefreshViewState::Normal);

  services->injectFault("community", services::Fault{services::Fault::Kind::Delay, 100, "600"});
  // The post guide the first page brought is tapped away, then "热帖".
  while (window->subviews().size() > 1 && window->subviews().back() != window->rootViewController()->view()) {
    ASSERT_TRUE(ui::input::tap(window->subviews().back()));
    settle(0.5);
  }
  ASSERT_TRUE(ui::input::tap(page->menu()->hotButton()));
  settle(5);
  EXPECT_TRUE(spinsInView(*page));
  services->context().faults().releaseDelays();
  services->context().faults().clear();
  ASSERT_TRUE(pump([&] { return page->hotDataSource().size() == 10; }));
  settle(1);
  EXPECT_EQ(page->refreshHeader()->state(), ui::RefreshViewState::Normal);
}

}  // namespace
