// A game zone's page against kestrel-services: what one load shows, where each banner kind
// leads, tab and picture indexes from outside, a refused bookmark undone, and a refresh that
// leaves only the new activity's pictures.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/community/channel/tvq_game_channel_detail_table_view_controller.h"
#include "kestrel/community/detail/tvq_game_tweet_detail_table_view_controller.h"
#include "kestrel/community/home/tvq_game_community_table_view_controller.h"
#include "kestrel/core/managers/tvq_game_app_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/content_models.h"
#include "kestrel/core/models/tvq_game_game_article_item.h"
#include "kestrel/games/activity/tvq_game_activity_lists.h"
#include "kestrel/games/detail/tvq_game_game_detail_view_controller.h"
#include "kestrel/games/lottery/tvq_shake_it_off_view_controller.h"
#include "kestrel/games/zone/tvq_game_new_morvane_view_controller.h"
#include "kestrel/media/data/tvq_game_video_list_stores.h"
#include "kestrel/media/media_registration.h"
#include "kestrel/media/player/movie_container_viewer.h"
#include "kestrel/uikit/controllers/tvq_base_pager_tab_controllers.h"
#include "kestrel/uikit/web/activity_web_view_controller.h"
#include "platform/net/reachability.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "tests/kestrel/games/games_screen_test.h"

namespace {

using Zone = TVQGameNewMorvaneViewController;

// Three pages let a banner's "tab_page" target be checked against valid pages 0 to 2, and an
// out-of-range page such as 9.
class ZonePager : public TVQBasePagerTabViewController {
 public:
  std::vector<ui::ViewControllerPtr> childViewControllersForPagerTabStrip(ui::PagerTabStripViewController&) override {
    return {std::make_shared<ui::ViewController>(), std::make_shared<ui::ViewController>(),
            std::make_shared<ui::ViewController>()};
  }
};

// Each test starts from a window of four tabs with the zone page selected and its first load
// finished. The helpers return to that state between steps.
class ZonePageTest : public test::GamesScreenTest {
 protected:
  void SetUp() override {
    GamesScreenTest::SetUp();
    registerMediaModels();
    registerMedia();
    registerCommunity();
    // Online, as the app manager hears it: the banner is shown only then.
    TVQGameAppManager::manager()->setReachabilityStatusChangeBlock(nullptr);
    // Forcing WiFi and then running until idle lets the app manager see the online status before
    // the zone loads, since the banner depends on it.
    net::Reachability::forceStatus(net::ReachabilityStatus::ViaWiFi);
    runUntilIdle();
    // Four tabs, the second a pager; the zone page on the third.
    tabs = ui::TabBarController::make();
    pager = std::make_shared<ZonePager>();
    zone = std::make_shared<Zone>();
    std::vector<ui::ViewControllerPtr> roots;
    for (int i = 0; i < 4; ++i) {
      ui::ViewControllerPtr root = i == 1   ? ui::ViewControllerPtr(pager)
                                   : i == 2 ? ui::ViewControllerPtr(zone)
                                            : std::make_shared<ui::ViewController>();
      roots.push_back(std::make_shared<ui::NavigationController>(root));
    }
    tabs->setViewControllers(roots);
    tabs->setSelectedIndex(2);
    window->setRootViewController(tabs);
    window->layoutIfNeeded();
    // Both the activity and all three banner entries must have arrived, because the tests index
    // into them. The failure message reports which of the two was missing.
    ASSERT_TRUE(waitFor([&] { return zone->activityItem() && zone->bannerDataSource().size() == 3; }))
        << "activity " << (zone->activityItem() != nullptr) << ", banner " << zone->bannerDataSource().size();
    // The extra idle run lets loads still pending after the wait, such as the news rows and
    // layout, settle before a test reads the table.
    runUntilIdle();
  }
  void TearDown() override {
    // Clearing the forced status returns reachability to its real value, so later tests are not
    // left online by this fixture.
    net::Reachability::forceStatus(std::nullopt);
    GamesScreenTest::TearDown();
  }
  std::shared_ptr<ui::NavigationController> zoneNavigation() const {
    // Tab 2 holds the navigation controller that wraps the zone, so its top controller is whatever
    // a tap on the zone pushed.
    return std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers()[2]);
  }
  ui::ViewControllerPtr top() const { return zoneNavigation()->topViewController(); }
  // The player is presented rather than pushed, so it has to be dismissed first. Reselecting tab 2
  // and popping to root then undoes pushes and tab switches alike.
  void backToZone() {
    if (zone->presentedViewController()) zone->dismissViewController(false);
    tabs->setSelectedIndex(2);
    zoneNavigation()->popToRootViewController(false);
    runUntilIdle();
  }
  // The banner data is replaced by one item built from the JSON, and selection is fired for index
  // 0. Advancing half a second covers delayed navigation, such as the pager page chosen 0.3 s
  // after a tab switch.
  void tapBanner(const nlohmann::json& json) {
    auto item = std::make_shared<TVQGameVideoItem>();
    ASSERT_TRUE(item->fill(json));
    zone->setBannerDataSource({item});
    zone->cycleScrollView(*zone->bannerView(), 0);
    advance(0.5);
    runUntilIdle();
  }
  std::shared_ptr<TVQMorvaneImagesGroupView> pictures() {
    auto cell = std::dynamic_pointer_cast<TVQMorvaneActivitiesCell>(
        zone->cellForRowAtIndexPath(*zone->tableView(), ui::IndexPath(0, 0)));
    // Row 0 of section 0 is the activity cell; any other cell there yields null rather than a
    // picture group.
    return cell ? cell->activityView()->imagesGroupView() : nullptr;
  }
  // The article ids of the bookmarked videos, once every change issued has been stored.
  std::vector<std::string> bookmarkedIds() {
    std::vector<std::string> ids;
    bool read = false;
    // The channel data source reads the disk cache asynchronously. The callback collects each
    // cached video's aid and sets read, which waitFor polls.
    TVQGameChannelDataSource().getDiskCacheDataSourceWithRequestSerializer(
        nullptr, [&](std::shared_ptr<BaseResponseSerialization> reply, std::optional<base::Error>) {
          for (const auto& video : TVQGameVideoListStore::videosOf(reply)) ids.push_back(video->aid.description());
          read = true;
        });
    EXPECT_TRUE(waitFor([&] { return read; }));
    return ids;
  }

  std::shared_ptr<ui::TabBarController> tabs;
  std::shared_ptr<ZonePager> pager;
  std::shared_ptr<Zone> zone;
};

TEST_F(ZonePageTest, OneLoadShowsTheBannerTheActivityWithItsPicturesAndTheNews) {
  auto& table = *zone->tableView();
  EXPECT_EQ(zone->bannerDataSource()[0]->title, "寒川资料片庆典进行中");
  EXPECT_EQ(zone->activityItem()->title, "霜庭旧梦·寒川资料片庆典");
  // The seeded data gives two sections, the activity and the news, with three news rows.
  ASSERT_EQ(zone->numberOfSections(table), 2);
  ASSERT_EQ(zone->numberOfRowsInSection(table, 1), 3);

  auto activity = std::dynamic_pointer_cast<TVQMorvaneActivitiesCell>(zone->cellForRowAtIndexPath(table, {0, 0}));
  ASSERT_TRUE(activity);
  EXPECT_EQ(activity->activityView()->timeLabel()->text(), "活动时间：2023-11-14");
  auto group = activity->activityView()->imagesGroupView();
  // The activity has two pictures. After layout the first carries one subview and the second none.
  ASSERT_EQ(group->subviews().size(), 2u);
  group->layoutSubviews();
  EXPECT_EQ(group->subviews()[0]->subviews().size(), 1u);  // the video's play mark
  EXPECT_TRUE(group->subviews()[1]->subviews().empty());

  // Rows 0 to 2 expect the badges "New", "Hot" and none. A null entry means the cell has no badge
  // label at all, not an empty one.
  const char* marks[] = {"New", "Hot", nullptr};
  for (long row = 0; row < 3; ++row) {
    auto news = std::dynamic_pointer_cast<TVQMorvaneNewsTableViewCell>(zone->cellForRowAtIndexPath(table, {1, row}));
    ASSERT_TRUE(news);
    if (marks[row]) {
      ASSERT_TRUE(news->badgeLabel());
      EXPECT_EQ(news->badgeLabel()->text(), marks[row]);
    } else {
      EXPECT_FALSE(news->badgeLabel());
    }
  }
  // A news row opens its article on the content host.
  zone->didSelectRowAtIndexPath(table, {1, 0});
  runUntilIdle();
  auto web = std::dynamic_pointer_cast<ActivityWebViewController>(top());
  ASSERT_TRUE(web);
  ASSERT_TRUE(web->request());
  EXPECT_NE(web->request()->url.find("/news/20001.html"), std::string::npos);
  // rfind with position 0 checks that the URL begins with "http", so the article opens as an
  // absolute address.
  EXPECT_EQ(web->request()->url.rfind("http", 0), 0u);
  backToZone();

  // The two buttons: the review grid of event 95, the zone's channel.
  zone->leftButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  runUntilIdle();
  auto review = std::dynamic_pointer_cast<TVQActivitiesReviewController>(top());
  ASSERT_TRUE(review);
  EXPECT_EQ(review->eventId, "95");
  EXPECT_EQ(review->title(), "精彩回顾");
  backToZone();
  zone->rightButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  runUntilIdle();
  auto channel = std::dynamic_pointer_cast<community::TVQGameChannelDetailTableViewController>(top());
  ASSERT_TRUE(channel);
  EXPECT_EQ(channel->channelItem->channelID, "278");
}

TEST_F(ZonePageTest, EachBannerKindOpensItsPageFromTheZone) {
  games.logIn("player1", "seed-token-player1");
  tapBanner({{"urlType", 1}, {"url", "https://events.example/winter"}, {"title", "庆典"}});
  auto web = std::dynamic_pointer_cast<ActivityWebViewController>(top());
  ASSERT_TRUE(web);
  EXPECT_EQ(web->title(), "庆典");
  backToZone();

  // The video kind presents a player modally instead of pushing it, so it is found through
  // presentedViewController.
  tapBanner({{"urlType", 2}, {"url", "https://v.example/1.mp4"}, {"aid", "v1"}});
  auto player = std::dynamic_pointer_cast<MovieContainerViewer>(zone->presentedViewController());
  ASSERT_TRUE(player);
  EXPECT_EQ(player->url(), "https://v.example/1.mp4");
  backToZone();

  tapBanner({{"urlType", 3}, {"title", "摇奖"}});
  ASSERT_TRUE(std::dynamic_pointer_cast<TVQShakeItOffViewController>(top()));
  EXPECT_EQ(top()->title(), "摇奖");
  backToZone();

  tapBanner({{"urlType", 4}, {"gameSrc", "rk7"}});
  auto game = std::dynamic_pointer_cast<TVQGameGameDetailViewController>(top());
  ASSERT_TRUE(game);
  EXPECT_EQ(game->gameInfoItem->game_src, "rk7");
  backToZone();

  tapBanner({{"urlType", 5}, {"channelId", "3"}});
  auto channel = std::dynamic_pointer_cast<community::TVQGameChannelDetailTableViewController>(top());
  ASSERT_TRUE(channel);
  EXPECT_EQ(channel->channelItem->channelID, "3");
  backToZone();

  tapBanner({{"urlType", 6}, {"feedId", "12"}});
  auto post = std::dynamic_pointer_cast<TVQGameTweetDetailTableViewController>(top());
  ASSERT_TRUE(post);
  EXPECT_EQ(post->feedItem->feedID, "12");
  backToZone();

  // urlType 8 and a missing urlType open nothing: the zone stays on top and nothing is presented,
  // even with a URL supplied.
  for (const nlohmann::json& kind : {nlohmann::json(8), nlohmann::json()}) {
    tapBanner({{"urlType", kind}, {"url", "https://events.example/winter"}});
    EXPECT_EQ(top(), zone) << kind.dump();
    EXPECT_FALSE(zone->presentedViewController());
  }
}

TEST_F(ZonePageTest, TabAndPictureIndexesFromOutsideAreRangeChecked) {
  // A banner to another tab: "1_2" is tab 1 and, 0.3 s later, its pager's page 2.
  tapBanner({{"urlType", 7}, {"tabType", "1_2"}});
  EXPECT_EQ(tabs->selectedIndex(), 1);
  EXPECT_EQ(pager->currentIndex(), 2u);
  // A tab out of range, negative, empty, or out of range with a page ("9_1") leaves the zone's tab
  // 2 selected.
  for (const char* tabType : {"9", "-1", "", "9_1"}) {
    backToZone();
    tapBanner({{"urlType", 7}, {"tabType", tabType}});
    EXPECT_EQ(tabs->selectedIndex(), 2) << tabType;
  }
  tapBanner({{"urlType", 7}, {"tabType", "1_9"}});  // the tab, but no page 9
  EXPECT_EQ(tabs->selectedIndex(), 1);
  // The page stays at 2 from the first tap, since page 9 is beyond the pager's three pages.
  EXPECT_EQ(pager->currentIndex(), 2u);
  backToZone();

  // A picture index outside the activity opens nothing and is not remembered.
  auto group = pictures();
  // The group has two pictures, so only 0 and 1 are valid. Each bad index leaves the zone on top
  // and selectedIndex at 0.
  for (long index : {-1L, 2L, 40L}) {
    zone->imagesGroupViewDidClickImageAtIndex(*group, index);
    runUntilIdle();
    EXPECT_EQ(top(), zone);
    EXPECT_EQ(zone->selectedIndex(), 0);
  }
  zone->imagesGroupViewDidClickImageAtIndex(*group, 1);  // the web picture
  runUntilIdle();
  EXPECT_TRUE(std::dynamic_pointer_cast<ActivityWebViewController>(top()));
  EXPECT_EQ(zone->selectedIndex(), 1);
}

TEST_F(ZonePageTest, APictureVideoIsBookmarkedByItsIdAndARefusedBookmarkIsUndone) {
  zone->imagesGroupViewDidClickImageAtIndex(*pictures(), 0);
  runUntilIdle();
  auto player = std::dynamic_pointer_cast<MovieContainerViewer>(zone->presentedViewController());
  ASSERT_TRUE(player);
  // Opening the picture video sets the player's sourceId to the article id 20033, which the
  // bookmark tests below look for.
  EXPECT_EQ(player->sourceId, "20033");

  // Nobody logged in: the server refuses, and the device forgets the bookmark again.
  zone->didSelectedOperationButton(kMoviePlayerOperationFavorites, true);
  EXPECT_TRUE(waitFor([&] { return bookmarkedIds().empty(); }));

  games.logIn("player1", "seed-token-player1");
  // Counts the server's bookmark rows of type 4 for article 20033, returning 0 when the query
  // gives no rows.
  auto marks = [&] {
    auto rows = games.running->context().store().query(
        "SELECT COUNT(*) AS n FROM community_bookmarks WHERE type = 4 AND mark_id = '20033'", nlohmann::json::array());
    return rows.empty() ? 0L : rows[0].value("n", 0L);
  };
  zone->didSelectedOperationButton(kMoviePlayerOperationFavorites, true);
  ASSERT_TRUE(waitFor([&] { return marks() == 1; }));
  runUntilIdle();
  // With the server row present and the app idle, the device cache holds exactly this one video.
  EXPECT_EQ(bookmarkedIds(), std::vector<std::string>{"20033"});

  // An unbookmark the server refuses puts the video back.
  games.logOut();
  // After logout the server refuses the unbookmark. The device cache gets the video back, and the
  // server's row count stays at 1.
  zone->didSelectedOperationButton(kMoviePlayerOperationFavorites, false);
  EXPECT_TRUE(waitFor([&] { return bookmarkedIds() == std::vector<std::string>{"20033"}; }));
  EXPECT_EQ(marks(), 1);
}

TEST_F(ZonePageTest, ARefreshLeavesOnlyTheNewActivitysPictures) {
  auto group = pictures();
  ASSERT_EQ(group->subviews().size(), 2u);
  // Setting the same two URLs again keeps two subviews, and an empty list clears them. So
  // setImageURLStrings replaces the pictures instead of appending them.
  group->setImageURLStrings(zone->activityItem()->activityThumbList.value_or(MorvaneThumbs{}));
  EXPECT_EQ(group->subviews().size(), 2u);
  group->setImageURLStrings({});
  EXPECT_TRUE(group->subviews().empty());

  // The server's activity changes; a pull-down shows the new one alone.
  games.running->context().store().run(
      "INSERT INTO cms_activity_details (position, entry) VALUES (2, ?)",
      {R"({"activityName": "新活动", "activityThumb": [{"id": "1", "thumb": "/media/cover-1.png", "url": "/news/1.html"}]})"});
  // The inserted one-picture entry is the activity the refresh loads, as the wait on its title
  // confirms. Only its single picture is shown afterward.
  zone->startPullDownRefreshing();
  ASSERT_TRUE(waitFor([&] { return zone->activityItem()->title == "新活动"; }));
  runUntilIdle();
  EXPECT_EQ(pictures()->subviews().size(), 1u);
  EXPECT_EQ(zone->numberOfSections(*zone->tableView()), 1);  // no news: the activity alone
}

}  // namespace
