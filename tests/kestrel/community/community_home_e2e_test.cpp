// The community tab against kestrel-services: the seeded home (hot channels, the first 20 hot
// posts and the ids of the rest), paging over those ids, a failed page that leaves paging open,
// the footers for a player logged out and in, the id blocks of each page, and following a
// post's author from its row.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "kestrel/community/channel/tvq_game_channel_detail_table_view_controller.h"
#include "kestrel/core/managers/tvq_game_app_manager.h"
#include "kestrel/uikit/navigation/tvq_base_navigation_controller.h"
#include "kestrel/uikit/refresh/refresh_control.h"
#include "platform/base/notification_center.h"
#include "platform/net/reachability.h"
#include "platform/ui/components/popup_menu.h"
#include "platform/ui/components/refresh_view.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/render/still_screen.h"
#include "platform/ui/controllers/bars.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/window/application.h"
#include "services/core/context.h"
#include "services/core/faults.h"
#include "tests/kestrel/community/community_screens_support.h"

namespace {

using Home = TVQGameCommunityTableViewController;

class CommunityHomeTest : public test::CommunityScreensTest {
 protected:
  std::shared_ptr<Home> openHome() {
    auto home = std::make_shared<Home>();
    showInNavigation(home);
    EXPECT_TRUE(pump([&] { return home->tweetDataSources().size() == 20; }));
    return home;
  }
  static std::vector<std::string> ids(const std::shared_ptr<Home>& home, size_t from, size_t to) {
    std::vector<std::string> out;
    for (size_t i = from; i < to && i < home->tweetDataSources().size(); ++i) {
      out.push_back(home->tweetDataSources()[i]->feedID.description());
    }
    return out;
  }
  // The post rows on screen.
  static std::vector<std::shared_ptr<TVQGameChannelTweetTableViewCell>> shownRows(const std::shared_ptr<Home>& home) {
    std::vector<std::shared_ptr<TVQGameChannelTweetTableViewCell>> rows;
    for (const auto& cell : home->tableView()->visibleCells()) {
      if (auto row = std::dynamic_pointer_cast<TVQGameChannelTweetTableViewCell>(cell)) rows.push_back(row);
    }
    return rows;
  }
  void loadMore(const std::shared_ptr<Home>& home, size_t expected) {
    home->loadMoreControl()->startLoadMoreRefreshing();
    ASSERT_TRUE(pump([&] { return home->tweetDataSources().size() == expected; }));
  }
};

TEST(CommunityHomeIdBlocks, EachPageSendsItsBlockOfTwentyIdsAndTheEndOfTheListEndsPaging) {
  auto list = [](int n) {
    std::vector<std::string> out;
    for (int i = 1; i <= n; ++i) out.push_back(std::to_string(i));
    return out;
  };
  auto joined = [](int from, int to) {
    std::string out;
    for (int i = from; i <= to; ++i) out += (out.empty() ? "" : ",") + std::to_string(i);
    return out;
  };
  const struct {
    int ids;
    long long page;
    std::optional<std::string> sent;
  } cases[] = {
      {45, 0, ""}, {45, 1, joined(1, 20)}, {45, 2, joined(21, 40)}, {45, 3, joined(41, 45)},
      {45, 4, ""},  // past the end: the server answers no posts
      {40, 3, std::nullopt}, {0, 1, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.ids) + " ids, page " + std::to_string(c.page));
    EXPECT_EQ(Home::feedIdListTextForPage(list(c.ids), c.page), c.sent);
  }
}

TEST_F(CommunityHomeTest, TheHomeShowsTheSeededChannelsAndPostsAndPagesOverTheIdList) {
  auto home = openHome();
  EXPECT_EQ(home->recomentView()->dataSource().size(), 8u);
  EXPECT_EQ(home->recomentView()->itemStrip()->numberOfItems(), 8);
  ASSERT_EQ(home->feedIdList().size(), 180u);  // a batch of 200, the first 20 shown
  // Logged out: the login footer follows the posts.
  ASSERT_TRUE(home->alertFooter());
  EXPECT_EQ(home->alertFooter()->type(), 1);

  // Each later page brings the posts of its block of ids, in the list's order.
  loadMore(home, 40);
  EXPECT_EQ(ids(home, 20, 40), std::vector<std::string>(home->feedIdList().begin(), home->feedIdList().begin() + 20));
  EXPECT_FALSE(home->loadMoreControl()->noMoreDataForLoaded());

  // A failed page keeps the posts and leaves paging open: the same block comes next time.
  services->injectFault("community", services::Fault{services::Fault::Kind::Status, 1, "500"});
  home->loadMoreControl()->startLoadMoreRefreshing();
  ASSERT_TRUE(pump([&] { return !home->loadMoreControl()->isLoading(); }));
  EXPECT_EQ(home->tweetDataSources().size(), 40u);
  EXPECT_FALSE(home->loadMoreControl()->noMoreDataForLoaded());
  loadMore(home, 60);
  EXPECT_EQ(ids(home, 40, 60),
            std::vector<std::string>(home->feedIdList().begin() + 20, home->feedIdList().begin() + 40));

  // A refresh starts again from a new batch; a load-more while it runs asks for nothing.
  home->startPullDownRefreshing();
  home->loadMoreControl()->startLoadMoreRefreshing();
  EXPECT_EQ(home->requestCurrentPage, 0);
  EXPECT_FALSE(home->loadMoreControl()->isLoading());
  ASSERT_TRUE(pump([&] { return home->tweetDataSources().size() == 20; }));
  loadMore(home, 40);
}

// The followed posts are the account's: a refresh asked for player1 and answered once player2 is
// logged in shows nothing of it. The home, shown all along, reads player2's posts by itself: each
// row's follow of its author is player2's (player1 follows the authors of their first posts,
// player2 none of them).
TEST_F(CommunityHomeTest, ARefreshAnsweredAfterAnotherPlayerLoggedInShowsNothingOfIt) {
  logIn("player1");
  auto home = openHome();
  waitForRequests();  // the delay below holds the next reply, which must be the refresh
  settle(1);
  auto followedBy = [&](const char* uid) {
    std::set<std::string> authors;
    for (const auto& row : services->context().store().query("SELECT follow_uid FROM community_follows WHERE uid = ?",
                                                             nlohmann::json::array({std::stoll(uid)}))) {
      authors.insert(row["follow_uid"].dump());
    }
    return authors;
  };
  auto followsShownAre = [&](const std::set<std::string>& authors) {
    const auto& posts = home->tweetDataSources();
    return !posts.empty() && std::all_of(posts.begin(), posts.end(), [&](const auto& post) {
      return (post->is_follow != 0) == (authors.count(post->userID.description()) > 0);
    });
  };
  ASSERT_TRUE(followsShownAre(followedBy("1001")));
  const long loads = test::requestsTaken(*services, "show_square_index_by_follow");
  services->injectFault("community", services::Fault{services::Fault::Kind::Delay, 1, "600"});
  home->startPullDownRefreshing();
  ASSERT_TRUE(pump([&] { return test::requestsTaken(*services, "show_square_index_by_follow") > loads; }));
  logIn("player2");
  services->releaseDelays();
  waitForRequests();
  settle(1);
  ASSERT_TRUE(pump([&] { return home->refreshHeader()->state() == ui::RefreshViewState::Normal && !home->isPulldownrefresing; }));
  EXPECT_TRUE(followsShownAre(followedBy("1002")));
  EXPECT_GE(test::requestsTaken(*services, "show_square_index_by_follow"), loads + 2);
}

// Once loaded and left alone, the home draws nothing but its turning banner, and no frame is
// asked for in between (the load-more spinner of the first load stopped with the refresh).
TEST_F(CommunityHomeTest, TheLoadedHomeLeftAloneHoldsStill) {
  auto home = openHome();
  // The recommended channels' pictures arrive in real time, however fast the virtual clock
  // settles the screen: the screen is watched once they show.
  std::function<bool(const ui::View&)> picturesShown = [&](const ui::View& view) {
    if (auto* picture = dynamic_cast<const ui::ImageView*>(&view);
        picture && picture->bounds().size.width >= 70 && !picture->isHidden() && !picture->image()) {
      return false;
    }
    for (const auto& sub : view.subviews())
      if (!picturesShown(*sub)) return false;
    return true;
  };
  EXPECT_TRUE(pump([&] { return picturesShown(*home->recomentView()); }));
  auto report = ui::watchStillScreen();
  EXPECT_TRUE(report.still()) << report.describe();
  EXPECT_FALSE(home->loadMoreControl()->loadMoreView()->activityIndicatorView()->isAnimating());
}

// White status bar text over the dark banner, the default again while another page covers the
// home; shown again, the home takes back the room a refresh still running keeps above its banner.
TEST_F(CommunityHomeTest, TheStatusBarIsLightOverTheBannerAndTheBannerComesBackToTheTop) {
  auto home = std::make_shared<Home>();
  auto navigation = std::make_shared<TVQBaseNavigationController>(home);
  window->setRootViewController(navigation);
  ASSERT_TRUE(pump([&] { return home->tweetDataSources().size() == 20; }));
  tapAwayGuides();
  EXPECT_EQ(ui::Application::shared()->statusBarStyle(), ui::StatusBarStyle::LightContent);

  services->injectFault("community", services::Fault{services::Fault::Kind::Delay, 1, "1"});  // a new batch comes late
  pullDown(home->tableView());
  settle(0.3);
  ASSERT_GT(home->tableView()->contentInset().top, 0);
  navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
  settle(0.3);
  EXPECT_EQ(ui::Application::shared()->statusBarStyle(), ui::StatusBarStyle::Default);
  navigation->popViewController(false);
  settle(0.3);
  EXPECT_EQ(ui::Application::shared()->statusBarStyle(), ui::StatusBarStyle::LightContent);
  EXPECT_EQ(home->tableView()->contentInset().top, 0);
  waitForRequests();
}

// A tap on the community tab while it shows refreshes the home with its header in view; the
// header goes back above the list once the load ends, failed or not, and a second tap while the
// refresh runs starts no other. A tap that comes to the tab, or on another tab, refreshes nothing.
TEST_F(CommunityHomeTest, ARetappedTabRefreshesAndTheHeaderGoesBackWhetherTheLoadFailedOrNot) {
  auto home = std::make_shared<Home>();
  auto tabs = std::make_shared<TVQBaseTabBarController>();
  tabs->setViewControllers({std::make_shared<TVQBaseNavigationController>(home),
                            std::make_shared<TVQBaseNavigationController>(ui::ViewController::make())});
  window->setRootViewController(tabs);
  ASSERT_TRUE(pump([&] { return home->tweetDataSources().size() == 20; }));
  tapAwayGuides();
  settle(1);
  auto list = home->tableView();
  const double top = list->contentOffset().y;  // the banner under the bar, the header above it
  const auto button = tabs->tabBar()->buttons().front();
  for (const bool fails : {true, false}) {
    SCOPED_TRACE(fails ? "the load fails" : "the load succeeds");
    if (fails) services->injectFault("community", services::Fault{services::Fault::Kind::Status, 100, "500"});
    ASSERT_TRUE(ui::input::tap(button));
    settle(0.3);
    ASSERT_EQ(home->refreshHeader()->state(), ui::RefreshViewState::Refreshing);
    ASSERT_TRUE(ui::input::tap(button));
    ASSERT_TRUE(pump([&] { return home->refreshHeader()->state() == ui::RefreshViewState::Normal; }));
    settle(1);
    EXPECT_EQ(list->contentOffset().y, top) << "the header stays in view";
    services->context().faults().clear();
  }
  for (const auto& tab : {tabs->tabBar()->buttons()[1], tabs->tabBar()->buttons()[1], button}) {
    ASSERT_TRUE(ui::input::tap(tab));
    settle(0.3);
    EXPECT_EQ(home->refreshHeader()->state(), ui::RefreshViewState::Normal);
  }
}

// A banner page tapped opens its channel over the home with the tab bar hidden, as the home's
// own pages open.
TEST_F(CommunityHomeTest, ABannersChannelOpensWithTheTabBarHidden) {
  // Online, as the app manager hears it: the banner is shown only then.
  struct Online {
    Online() { net::Reachability::forceStatus(net::ReachabilityStatus::ViaWiFi); }
    ~Online() { net::Reachability::forceStatus(std::nullopt); }
  } online;
  TVQGameAppManager::manager()->setReachabilityStatusChangeBlock(nullptr);
  runUntilIdle();
  auto home = std::make_shared<Home>();
  auto tabs = std::make_shared<TVQBaseTabBarController>();
  auto navigation = std::make_shared<TVQBaseNavigationController>(home);
  tabs->setViewControllers({navigation, std::make_shared<TVQBaseNavigationController>(ui::ViewController::make())});
  window->setRootViewController(tabs);
  auto banner = home->bannerView();
  ASSERT_TRUE(pump([&] { return banner->totalItemsCount() == 300; }));
  tapAwayGuides();
  settle(4.5);  // the banner turns to its second page, the channel's
  ASSERT_EQ(banner->pageControl()->currentPage(), 1);
  banner->layoutIfNeeded();
  ASSERT_TRUE(ui::input::tap(banner->mainView()->cellForItemAtIndexPath(ui::IndexPath(0, banner->currentItem()))));
  settle(1);
  auto channel = std::dynamic_pointer_cast<community::TVQGameChannelDetailTableViewController>(navigation->topViewController());
  ASSERT_TRUE(channel);
  EXPECT_EQ(channel->channelItem->channelID.description(), "18");
  EXPECT_TRUE(tabs->tabBar()->isHidden());
}

TEST_F(CommunityHomeTest, ALoggedInPlayerWithPostsSeesNoFooterAndTheMenuOffersANewBatch) {
  logIn();
  auto home = openHome();
  EXPECT_FALSE(home->alertFooter());
  auto first = ids(home, 0, 20);
  tapAwayGuides();
  // Down the feed, the "+" of the navigation bar opens the menu under it, in the window.
  home->tableView()->scrollToRowAtIndexPath(ui::IndexPath(0, 15), ui::TableViewScrollPosition::Top, false);
  settle();
  ASSERT_GT(home->tableView()->contentOffset().y, 500);
  auto more = home->navigationItem()->rightBarButtonItems().back()->customView();
  ASSERT_TRUE(ui::input::tap(more));
  ASSERT_TRUE(ui::PopupMenu::isShowing());
  const ui::Rect box = ui::PopupMenu::menuView()->frame();
  EXPECT_EQ(box.y(), 50 + ui::PopupMenu::kArrowSize);
  EXPECT_GT(box.midX(), window->bounds().midX());
  auto buttons = ui::PopupMenu::itemButtons();
  ASSERT_EQ(buttons.size(), 2u);
  ASSERT_TRUE(ui::input::tap(buttons[0]));  // "换一批"
  ASSERT_TRUE(pump([&] { return home->tweetDataSources().size() == 20 && ids(home, 0, 20) != first; }));
}

TEST_F(CommunityHomeTest, TheFollowButtonOfAPostRowFollowsItsAuthorAndEveryPostOfTheirThenShowsIt) {
  // A player who follows nobody yet: the home's posts are anyone's.
  services->context().store().run("DELETE FROM community_follows WHERE uid = 1001", nlohmann::json::array());
  logIn();
  auto home = openHome();
  tapAwayGuides();
  // The first row of another player, scrolled into view.
  const auto& posts = home->tweetDataSources();
  auto unfollowed = std::find_if(posts.begin(), posts.end(), [](const auto& post) {
    return post->is_follow == 0 && post->userID.description() != "1001";
  });
  ASSERT_NE(unfollowed, posts.end());
  const ui::IndexPath place(0, unfollowed - posts.begin());
  home->tableView()->scrollToRowAtIndexPath(place, ui::TableViewScrollPosition::Middle, false);
  settle();
  auto row = std::dynamic_pointer_cast<TVQGameChannelTweetTableViewCell>(home->tableView()->cellForRowAtIndexPath(place));
  ASSERT_TRUE(row);
  ASSERT_FALSE(row->followButton()->isHidden());
  const std::string author = row->feedItem()->userID.description();
  const auto follows = "SELECT COUNT(*) FROM community_follows WHERE uid = 1001 AND follow_uid = " + author;
  ASSERT_EQ(number(follows), 0);

  ASSERT_TRUE(ui::input::tap(row->followButton()));
  ASSERT_TRUE(pump([&] { return number(follows) == 1; }));
  ASSERT_TRUE(pump([&] { return windowHUDText() == "关注成功"; }));
  // Every loaded post of the author is followed, and no row of theirs offers the button again.
  for (const auto& post : home->tweetDataSources()) {
    if (post->userID.description() == author) {
      EXPECT_EQ(post->is_follow, 1) << post->feedID.description();
    }
  }
  for (const auto& shown : shownRows(home)) {
    if (shown->feedItem()->userID.description() == author) {
      EXPECT_TRUE(shown->followButton()->isHidden());
    }
  }
}

// The player's own posts among the home's offer no "+关注" (the services answer is_follow 0 for
// them, and nobody follows themselves); another's post beside them does.
TEST_F(CommunityHomeTest, ThePlayersOwnPostRowsOfferNoFollow) {
  services->context().store().run("DELETE FROM community_follows WHERE uid = 1001", nlohmann::json::array());
  // Every other post is the player's: whichever twenty the home shows hold both kinds.
  services->context().store().run("UPDATE community_feeds SET uid = 1001 WHERE feed_id % 2 = 0", nlohmann::json::array());
  logIn();
  auto home = openHome();
  tapAwayGuides();
  const auto& posts = home->tweetDataSources();
  auto own = std::find_if(posts.begin(), posts.end(), [](const auto& post) { return post->userID.description() == "1001"; });
  auto other = std::find_if(posts.begin(), posts.end(), [](const auto& post) { return post->userID.description() != "1001"; });
  ASSERT_NE(own, posts.end());
  ASSERT_NE(other, posts.end());
  const long long before = test::requestsTaken(*services, "follow_user");
  for (auto [post, offered] : {std::pair{own, false}, std::pair{other, true}}) {
    const ui::IndexPath place(0, post - posts.begin());
    home->tableView()->scrollToRowAtIndexPath(place, ui::TableViewScrollPosition::Middle, false);
    settle();
    auto row = std::dynamic_pointer_cast<TVQGameChannelTweetTableViewCell>(home->tableView()->cellForRowAtIndexPath(place));
    ASSERT_TRUE(row);
    EXPECT_EQ((*post)->is_follow, 0);
    EXPECT_EQ(!row->followButton()->isHidden(), offered) << (*post)->userID.description();
    if (!offered) {
      EXPECT_FALSE(ui::input::tap(row->followButton()));
    }
  }
  linger();
  EXPECT_EQ(test::requestsTaken(*services, "follow_user"), before);
  EXPECT_EQ(number("SELECT COUNT(*) FROM community_follows WHERE uid = follow_uid"), 0);
}

}  // namespace
