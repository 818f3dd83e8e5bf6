// The channel ranking against kestrel-services: the hottest channels in two pages with their
// rank colours, the switch to the newest channels (the old rows go at once, a reply for the
// segment left is dropped), a category picked in the filter panel, and a new version's category
// guide shown over the ranking only.
#include <gtest/gtest.h>

#include "kestrel/community/views/channel_rows.h"
#include "kestrel/community/ranking/tvq_game_category_table_view_controller.h"
#include "kestrel/uikit/guide/tvq_game_guide_page_manager.h"
#include "kestrel/uikit/refresh/refresh_control.h"
#include "platform/base/user_defaults.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "platform/ui/testing/input.h"
#include "services/core/faults.h"
#include "tests/kestrel/community/community_screens_support.h"

namespace {

using Ranking = TVQGameCategoryTableViewController;

class ChannelRankingTest : public test::CommunityScreensTest {
 protected:
  std::shared_ptr<Ranking> openRanking() {
    // The panel opens by itself only on a first launch.
    base::UserDefaults::standard()->setInteger(Ranking::kFirstTimeKey, 1);
    Ranking::isNewVersionApp();
    auto page = std::make_shared<Ranking>();
    showInNavigation(page);
    EXPECT_TRUE(pump([&] { return page->channels().size() == 20 && page->filters(); }));
    return page;
  }
  static std::string titleAt(const std::shared_ptr<Ranking>& page, long row) {
    return page->channels()[static_cast<size_t>(row)]->title.description();
  }
};

TEST_F(ChannelRankingTest, TheHottestChannelsComeInTwoPagesRankedByTheirRow) {
  auto page = openRanking();
  EXPECT_EQ(titleAt(page, 0), "官方公告");
  page->loadMoreControl()->startLoadMoreRefreshing();
  ASSERT_TRUE(pump([&] { return page->channels().size() == 32; }));
  ASSERT_TRUE(pump([&] { return page->loadMoreControl()->noMoreDataForLoaded(); }));
  for (long row : {0L, 2L, 3L}) {
    auto cell = std::dynamic_pointer_cast<TVQGameHotChannelTableViewCell>(
        page->cellForRowAtIndexPath(*page->tableView(), ui::IndexPath::forRow(row, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->rankingLabel()->text(), std::to_string(row + 1));
    EXPECT_EQ(cell->rankingLabel()->textColor(), ui::Color::fromRGB(row < 3 ? 0xde5353 : 0x888888));
  }
}

TEST_F(ChannelRankingTest, SwitchingSegmentsDropsTheOldRowsAndALateReply) {
  auto page = openRanking();
  page->segmentedControl()->setSelectedSegmentIndex(1);
  page->segmentedControlChange();
  EXPECT_TRUE(page->channels().empty());
  // Back and forth before any reply: only the newest list may fill the page.
  page->segmentedControl()->setSelectedSegmentIndex(0);
  page->segmentedControlChange();
  page->segmentedControl()->setSelectedSegmentIndex(1);
  page->segmentedControlChange();
  ASSERT_TRUE(pump([&] { return page->channels().size() == 20; }));
  linger();
  for (const auto& channel : page->channels()) EXPECT_TRUE(std::dynamic_pointer_cast<TVQGameNewCategoryItem>(channel));

  // "同人创作" is the third title of the panel ("全部" first).
  page->chooseCategoryAtIndex(2);
  EXPECT_EQ(page->categoryID(), "2");
  ASSERT_TRUE(pump([&] { return page->channels().size() == 5; }));
  page->chooseCategoryAtIndex(0);
  EXPECT_FALSE(page->categoryID());
  ASSERT_TRUE(pump([&] { return page->channels().size() == 20; }));
}

// A new version's category guide belongs to the ranking: its categories answered while the
// player is on another tab show no guide there; it shows once the player is back on the ranking,
// and only once.
TEST_F(ChannelRankingTest, TheCategoryGuideAnsweredOnAnotherTabWaitsForTheRankingAndShowsOnce) {
  auto defaults = base::UserDefaults::standard();
  defaults->remove(Ranking::kVersionTagKey);
  defaults->remove(TVQGameGuidePageManager::kCategoryKey);
  auto masks = [&] {
    long count = 0;
    for (const auto& view : window->subviews()) {
      count += !view->isHidden() && view->frame() == window->bounds() && view->backgroundColor() == ui::Color(0, 0, 0, 0.5);
    }
    return count;
  };
  auto page = std::make_shared<Ranking>();
  auto tabs = std::make_shared<ui::TabBarController>();
  tabs->setViewControllers({std::make_shared<ui::NavigationController>(page),
                            std::make_shared<ui::NavigationController>(ui::ViewController::make())});
  services->injectFault("community", services::Fault{services::Fault::Kind::Delay, 5, "600"});
  window->setRootViewController(tabs);
  settle();
  ASSERT_TRUE(ui::input::tap(tabs->tabBar()->buttons()[1]));
  settle();
  services->releaseDelays();
  ASSERT_TRUE(pump([&] { return page->filters().has_value(); }));
  linger();
  EXPECT_EQ(masks(), 0);

  ASSERT_TRUE(ui::input::tap(tabs->tabBar()->buttons()[0]));
  settle();
  ASSERT_EQ(masks(), 1);
  // Its close opens the category panel.
  ui::input::tapAt(ui::Point(20, 20));
  settle();
  EXPECT_EQ(masks(), 0);
  EXPECT_TRUE(page->filterView());
  for (int index : {1, 0}) {
    ASSERT_TRUE(ui::input::tap(tabs->tabBar()->buttons()[static_cast<size_t>(index)]));
    settle();
  }
  EXPECT_EQ(masks(), 0);
}

}  // namespace
