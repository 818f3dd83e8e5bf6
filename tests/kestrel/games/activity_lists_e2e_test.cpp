// The activity lists against kestrel-services: the discover tab's activity page loads the list
// page the configuration names, keeps it in place and pushes every other address, and a
// pull-down loads it anew; a failed configuration request keeps the page, and with none shown
// shows the network-failure view; the review page
// embeds the video grid of its event; the activity grid opens a column alone and its items as
// web pages, relative addresses on the content web host.
#include <gtest/gtest.h>

#include <set>
#include <typeinfo>

#include "kestrel/games/activity/tvq_game_activity_lists.h"
#include "kestrel/media/discover/tvq_game_discover_home_view_controller.h"
#include "kestrel/media/lists/tvq_game_video_table_view_controller.h"
#include "kestrel/media/media_registration.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/hud/tvq_refresh_view.h"
#include "kestrel/uikit/menu/tab_items.h"
#include "kestrel/uikit/menu/tab_scroll_menu.h"
#include "kestrel/uikit/refresh/vr_refresh_header_view.h"
#include "platform/net/reachability.h"
#include "platform/ui/collection/collection_view.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/web/web_view.h"
#include "services/core/faults.h"
#include "tests/kestrel/games/games_screen_test.h"

namespace {

class ActivityListsTest : public test::GamesScreenTest {
 protected:
  void SetUp() override {
    GamesScreenTest::SetUp();
    registerMediaModels();
    registerMedia();
    net::Reachability::forceStatus(net::ReachabilityStatus::ViaWiFi);
  }
  void TearDown() override {
    net::Reachability::forceStatus(std::nullopt);
    GamesScreenTest::TearDown();
  }
  std::string listPage() { return games.running->baseAddress("pages") + "pages/activities.html"; }
  std::string windowHUD() {
    auto hud = ui::ProgressHUD::HUDForView(window);
    return hud && hud->labelText() ? *hud->labelText() : "";
  }
};

TEST_F(ActivityListsTest, TheListPageLoadsInPlaceAndEveryOtherAddressIsPushed) {
  auto page = std::make_shared<TVQGameNewActivitiesViewController>();
  auto navigation = showInNavigation(page);
  auto web = page->webView();
  ASSERT_TRUE(waitFor([&] { return web->currentURL() == listPage() && !web->isLoading(); }));
  EXPECT_EQ(page->homeURLString(), listPage());
  EXPECT_TRUE(waitFor([&] { return page->refreshHeader()->state() == ui::RefreshViewState::Normal; }));

  // The list's own address, as the configuration wrote it, loads in place.
  web->navigateByScript(listPage());
  ASSERT_TRUE(waitFor([&] { return !web->isLoading(); }));
  EXPECT_EQ(navigation->viewControllers().size(), 1u);

  // Another page of the list (a relative link, and the same page with a query) opens pushed.
  for (const std::string& link : {std::string("activity.html"), listPage() + "?from=list"}) {
    SCOPED_TRACE(link);
    web->clickLink(link);
    settle();
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    auto pushed = std::dynamic_pointer_cast<ActivityWebViewController>(navigation->topViewController());
    ASSERT_TRUE(pushed);
    EXPECT_TRUE(pushed->hidesBottomBarWhenPushed());
    EXPECT_EQ(pushed->request()->url.rfind(games.running->baseAddress("pages") + "pages/", 0), 0u);
    EXPECT_EQ(web->currentURL(), listPage());
    navigation->popViewController(false);
    settle();
  }
  // A bridge call is answered by the page and loads nothing.
  web->navigateByScript("js-call://isLogin/onLoginState");
  settle();
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

// "发现 → 活动", chosen by a tap on the tab strip: the list page starts below the strip.
TEST_F(ActivityListsTest, TheDiscoverTabsActivityPageStartsBelowTheTabStrip) {
  auto discover = std::make_shared<TVQGameDiscoverHomeViewController>();
  showInNavigation(discover);
  settle();
  auto strip = discover->tabScrollMenu();
  ASSERT_TRUE(ui::input::tap(strip->menuButtonAtIndex(2)));
  settle();
  std::shared_ptr<TVQGameNewActivitiesViewController> page;
  for (const auto& child : discover->pagerTabStripChildViewControllers()) {
    if (auto found = std::dynamic_pointer_cast<TVQGameNewActivitiesViewController>(child)) page = found;
  }
  ASSERT_TRUE(page);
  auto web = page->webView();
  ASSERT_TRUE(waitFor([&] { return web->currentURL() == listPage() && !web->isLoading(); }));
  const ui::Rect stripFrame = strip->convertRectTo(strip->bounds(), window);
  const ui::Rect webFrame = web->convertRectTo(web->bounds(), window);
  EXPECT_GE(webFrame.minY(), stripFrame.maxY());
  EXPECT_EQ(webFrame.minY(), stripFrame.maxY());  // and no gap
}

// "发现 → 活动" tapped while the community fails: one tap, one configuration request; the page
// comes up over its network-failure view without asking again for its first showing.
TEST_F(ActivityListsTest, TheActivityPageOpenedUnderAFailingServiceAsksItsAddressOnce) {
  games.running->injectFault("community", {services::Fault::Kind::Status, 100, "500"});
  auto discover = std::make_shared<TVQGameDiscoverHomeViewController>();
  showInNavigation(discover);
  settle();
  ASSERT_TRUE(ui::input::tap(discover->tabScrollMenu()->menuButtonAtIndex(2)));
  std::shared_ptr<TVQGameNewActivitiesViewController> page;
  ASSERT_TRUE(waitFor([&] {
    for (const auto& child : discover->pagerTabStripChildViewControllers()) {
      if (auto found = std::dynamic_pointer_cast<TVQGameNewActivitiesViewController>(child)) page = found;
    }
    auto failed = page ? UIViewControllerAdditions::netFailedView(*page) : nullptr;
    return failed && !failed->isHidden();
  }));
  for (int i = 0; i < 10; ++i) {
    runUntil([] { return false; }, 0.05);  // a second ask would come in real time
    settle(0.3);
  }
  EXPECT_EQ(test::actRequestsTaken(*games.running, "get_config"), 1);
}

TEST_F(ActivityListsTest, APullDownLoadsTheListAgainAndAFailureKeepsThePage) {
  auto page = std::make_shared<TVQGameNewActivitiesViewController>();
  showInNavigation(page);
  auto web = page->webView();
  ASSERT_TRUE(waitFor([&] { return web->currentURL() == listPage() && !web->isLoading(); }));
  ASSERT_TRUE(waitFor([&] { return page->refreshHeader()->state() == ui::RefreshViewState::Normal; }));
  // Something else shown in place; the pull-down brings the list back.
  web->loadHTMLString("<html><body>other</body></html>");
  ASSERT_TRUE(waitFor([&] { return web->currentURL() != listPage() && !web->isLoading(); }));
  page->refreshHeader()->setState(ui::RefreshViewState::Refreshing);  // the pull-down let go
  ASSERT_TRUE(waitFor([&] { return web->currentURL() == listPage() && !web->isLoading(); }));
  EXPECT_TRUE(waitFor([&] { return page->refreshHeader()->state() == ui::RefreshViewState::Normal; }));

  // Without the services: the window HUD, and the list page stays.
  const std::string list = listPage();
  games.running.reset();
  page->getURLResourceThenLoad();
  ASSERT_TRUE(waitFor([&] { return windowHUD() == "网络不给力"; }));
  EXPECT_EQ(web->currentURL(), list);
  EXPECT_EQ(page->homeURLString(), list);
}

// A list page whose configuration fails, however it fails, is no blank page: it says so and
// shows the network-failure view, whose tap brings the list once the services answer.
TEST_F(ActivityListsTest, AListThatFailsToLoadSaysSoAndComesBackByItsFailureView) {
  const services::Fault::Kind kinds[] = {services::Fault::Kind::Status, services::Fault::Kind::Refuse,
                                         services::Fault::Kind::Truncate};
  for (auto kind : kinds) {
    SCOPED_TRACE(static_cast<int>(kind));
    games.running->injectFault("community", {kind, 1, ""});
    auto page = std::make_shared<TVQGameNewActivitiesViewController>();
    showInNavigation(page);
    ASSERT_TRUE(waitFor([&] { return windowHUD() == "网络不给力"; }));
    auto failed = UIViewControllerAdditions::netFailedView(*page);
    ASSERT_TRUE(failed && !failed->isHidden());
    EXPECT_TRUE(waitFor([&] { return page->refreshHeader()->state() == ui::RefreshViewState::Normal; }));
    ASSERT_TRUE(ui::input::tap(failed));
    auto web = page->webView();
    ASSERT_TRUE(waitFor([&] { return web->currentURL() == listPage() && !web->isLoading(); }));
    EXPECT_TRUE(failed->isHidden());
    settle(3);
  }
}

TEST_F(ActivityListsTest, TheReviewPageShowsTheGridOfItsEvent) {
  auto review = TVQActivitiesReviewController::activitiesReviewControllerWithTitle("", "95");
  showInNavigation(review);
  ASSERT_EQ(review->childViewControllers().size(), 1u);
  auto grid = std::dynamic_pointer_cast<TVQGameVideoTableViewController>(review->childViewControllers()[0]);
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->tabItem()->eventId, "95");
  EXPECT_FALSE(grid->hasFetchLimit);
  EXPECT_EQ(grid->collectionView()->frame().size, review->view()->bounds().size);
  ASSERT_TRUE(waitFor([&] { return !grid->dataSource().empty(); }));
  EXPECT_GT(grid->collectionView()->numberOfItemsInSection(0), 4);
}

TEST_F(ActivityListsTest, TheGridOpensAColumnAloneAndItsItemsAsWebPages) {
  auto grid = std::make_shared<TVQGameActivitysTableViewController>();
  grid->setTabItem(TVQGameTabItem::initailzerTabItemWithTitle("活动", std::string("97")));
  auto navigation = showInNavigation(grid);
  ASSERT_TRUE(waitFor([&] { return grid->dataSource().size() == 2; }));

  grid->didSelectedMoreButton({1, 0});
  settle();
  auto column = std::dynamic_pointer_cast<TVQGameActivitysTableViewController>(navigation->topViewController());
  ASSERT_TRUE(column);
  EXPECT_EQ(column->title(), "往期活动");
  EXPECT_EQ(column->tabItem()->eventId, "972");
  EXPECT_TRUE(column->hidesBottomBarWhenPushed());
  ASSERT_TRUE(waitFor([&] { return column->dataSource().size() == 1; }));

  column->didSelectItemAtIndexPath(*column->collectionView(), {0, 1});
  settle();
  auto web = std::dynamic_pointer_cast<ActivityWebViewController>(navigation->topViewController());
  ASSERT_TRUE(web);
  EXPECT_EQ(web->title(), "开服庆典回顾");
  EXPECT_EQ(web->request()->url, TVQGameActivitysTableViewController::itemAddress("/news/20406.html"));
  ASSERT_TRUE(waitFor([&] { return web->webView()->title() == "开服庆典回顾"; }));

  // Outside the lists nothing opens.
  column->didSelectItemAtIndexPath(*column->collectionView(), {0, 9});
  column->didSelectItemAtIndexPath(*column->collectionView(), {3, 0});
  settle();
  EXPECT_EQ(navigation->topViewController(), web);
}

TEST_F(ActivityListsTest, ARelativeItemAddressGoesOnTheContentWebHost) {
  base::Config::set(TVQGameActivitysTableViewController::kContentWebBaseSetting, "https://cms.example/");
  struct Case {
    std::string url, opened;
  };
  for (const auto& c : std::vector<Case>{{"/a/1.html", "https://cms.example/a/1.html"},
                                         {"a/1.html", "https://cms.example/a/1.html"},
                                         {"http://x.example/a", "http://x.example/a"},
                                         {"https://x.example/a", "https://x.example/a"}}) {
    EXPECT_EQ(TVQGameActivitysTableViewController::itemAddress(c.url), c.opened) << c.url;
  }
  base::Config::unset(TVQGameActivitysTableViewController::kContentWebBaseSetting);
}

// The list's configuration fails while the player has gone to another tab: "网络不给力" is the
// 活动 page's to say, so nothing shows over the tab the player is on.
TEST_F(ActivityListsTest, AFailureAnsweredOnAnotherTabShowsNothingThere) {
  auto page = std::make_shared<TVQGameNewActivitiesViewController>();
  auto other = ui::ViewController::make();
  auto tabs = std::make_shared<ui::TabBarController>();
  tabs->setViewControllers({std::make_shared<ui::NavigationController>(page), std::make_shared<ui::NavigationController>(other)});
  games.running->injectFault("community", {services::Fault::Kind::Delay, 1, "600"});
  games.running->injectFault("community", {services::Fault::Kind::Status, 1, "500"});
  window->setRootViewController(tabs);
  settle(1);
  ASSERT_TRUE(ui::input::tap(tabs->tabBar()->buttons()[1]));
  settle();
  ASSERT_EQ(tabs->selectedIndex(), 1);
  const auto before = test::windowViews(*window);
  games.running->releaseDelays();
  for (int step = 0; step < 30; ++step) {
    advance(0.1);
    runUntil([] { return false; }, 0.05);  // the reply comes in real time
    ASSERT_EQ(windowHUD(), "");
    ASSERT_EQ(test::viewsShownSince(*window, before), std::vector<std::string>{});
  }
  // The failure reached the page itself.
  auto failed = UIViewControllerAdditions::netFailedView(*page);
  EXPECT_TRUE(failed && !failed->isHidden());
}

}  // namespace
