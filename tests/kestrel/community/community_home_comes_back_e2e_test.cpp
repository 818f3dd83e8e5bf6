// The community tab in the launched app, by taps on the tab bar: a home whose first load failed,
// shown again once the services answer, and a home shown for the first time.
#include <gtest/gtest.h>

#include "kestrel/app/app_delegate.h"
#include "kestrel/community/home/tvq_game_community_table_view_controller.h"
#include "kestrel/community/ranking/tvq_game_category_table_view_controller.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/hud/tvq_refresh_view.h"
#include "platform/ui/components/refresh_view.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controllers/bars.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/window/window.h"
#include "services/core/faults.h"
#include "tests/kestrel/crawl/crawl_app.h"
#include "tests/support/services.h"

namespace {

using Home = TVQGameCommunityTableViewController;
constexpr const char* kFirstPage = "act=show_square_index_by_follow";
constexpr const char* kRankingPage = "act=show_category_hot_channel_list";
constexpr const char* kBanner = "eventId=1173";
constexpr double kPastDeadlines = 11;
constexpr double kStatusBarHeight = 20;

class CommunityHomeInAppTest : public crawl::DeadControlsTest {
 protected:
  void tapTab(long index) {
    ASSERT_TRUE(ui::input::tap(app()->tabBarController()->tabBar()->buttons()[static_cast<size_t>(index)]));
    crawl::letTimePass(1);
  }
  std::shared_ptr<Home> home() {
    auto stack = navigation(0);
    return stack && !stack->viewControllers().empty() ? std::dynamic_pointer_cast<Home>(stack->viewControllers().front())
                                                      : nullptr;
  }
  long firstPagesAsked() { return test::requestsTaken(services(), kFirstPage); }
  // What is wrong with the home's place on screen: its bar under the status bar with the search
  // placeholder and the menu button in it, and the refresh header above the top of the list.
  static std::vector<std::string> misplaced(Home& page) {
    std::vector<std::string> out;
    auto stack = page.navigationController();
    auto bar = stack->navigationBar();
    const ui::Rect barFrame = bar->convertRectTo(bar->bounds(), nullptr);
    if (barFrame.y() != kStatusBarHeight) out.push_back("the bar's top at " + std::to_string(barFrame.y()));
    for (const auto* side : {&page.navigationItem()->leftBarButtonItems(), &page.navigationItem()->rightBarButtonItems()}) {
      for (const auto& item : *side) {
        auto view = item->customView();
        if (!view) continue;
        const ui::Rect at = view->convertRectTo(view->bounds(), nullptr);
        if (!view->window() || view->isHidden() || !barFrame.contains(at)) out.push_back("a bar item not in the bar");
      }
    }
    auto list = page.tableView();
    auto header = page.refreshHeader();
    const ui::Rect headerAt = header->convertRectTo(header->bounds(), nullptr);
    if (header->state() != ui::RefreshViewState::Refreshing && headerAt.maxY() > 0.5) {
      out.push_back("the refresh header in view down to " + std::to_string(headerAt.maxY()));
    }
    return out;
  }
};

// The home's first load fails; the player goes to 发现, the services answer, the player comes back:
// the home asks its first page again and stands as on a healthy launch, and so on every later
// switch.
TEST_F(CommunityHomeInAppTest, AHomeWhoseFirstLoadFailedAsksItsFirstPageAndStandsInPlaceWhenShownAgain) {
  faultEveryService({services::Fault::Kind::Status, 100000, "500"});
  tapTab(0);
  crawl::letTimePass(kPastDeadlines);
  auto page = home();
  ASSERT_TRUE(page);
  ASSERT_TRUE(page->tweetDataSources().empty());
  auto failed = UIViewControllerAdditions::netFailedView(*page);
  ASSERT_TRUE(failed && !failed->isHidden());
  tapTab(1);
  clearFaults();
  crawl::letTimePass(1);
  const long asked = firstPagesAsked();
  tapTab(0);
  EXPECT_TRUE(waitFor([&] { return page->tweetDataSources().size() == 20; }));
  EXPECT_EQ(firstPagesAsked(), asked + 1);
  crawl::letTimePass(1);
  EXPECT_EQ(misplaced(*page), std::vector<std::string>{});
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    tapTab(1);
    tapTab(0);
    crawl::letTimePass(1);
    EXPECT_EQ(misplaced(*page), std::vector<std::string>{});
  }
  EXPECT_EQ(firstPagesAsked(), asked + 1);
}

// The home shown for the first time asks its first page and its banner once, and so does the
// channel ranking opened from its strip.
TEST_F(CommunityHomeInAppTest, TheHomeAndTheRankingAskTheirFirstPageOnce) {
  const long pages = firstPagesAsked(), banners = test::requestsTaken(services(), kBanner);
  tapTab(0);
  auto page = home();
  ASSERT_TRUE(page);
  ASSERT_TRUE(waitFor([&] { return page->tweetDataSources().size() == 20; }));
  crawl::letTimePass(2);
  EXPECT_EQ(firstPagesAsked() - pages, 1);
  EXPECT_EQ(test::requestsTaken(services(), kBanner) - banners, 1);

  const long rankings = test::requestsTaken(services(), kRankingPage);
  ASSERT_TRUE(ui::input::tap(page->recomentView()->headerView()->operationButton()));
  auto ranking = std::dynamic_pointer_cast<TVQGameCategoryTableViewController>(navigation(0)->topViewController());
  ASSERT_TRUE(ranking);
  ASSERT_TRUE(waitFor([&] { return ranking->channels().size() == 20; }));
  crawl::letTimePass(2);
  EXPECT_EQ(test::requestsTaken(services(), kRankingPage) - rankings, 1);
}

}  // namespace
