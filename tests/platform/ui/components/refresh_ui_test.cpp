#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/components/refresh_controls.h"
#include "platform/ui/components/refresh_view.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

using namespace ui;
using S = RefreshViewState;

// A header that reacts to the list's offset the way the app's pull-down header does: armed
// past −height − top while dragging, refreshing when released armed.
class PullHeader : public RefreshView {
 public:
  PullHeader() : RefreshView(1) {}
  std::vector<double> seen;

 protected:
  void scrollViewContentOffsetDidChange(const Point& offset) override {
    seen.push_back(offset.y);
    auto list = scrollView();
    if (!list || state() == S::Refreshing) return;
    if (!list->isDragging() && !isManualRefreshing() && state() != S::WillRefresh) return;
    double y = offset.y, h = bounds().height(), top = list->contentInset().top;
    if (y > 0) return;
    double threshold = -h - top;
    if (y >= threshold && state() == S::WillRefresh && !list->isDragging()) {
      setState(S::Refreshing);
    } else if (y < threshold && state() == S::Normal) {
      setState(S::WillRefresh);
    } else if (y >= threshold && list->isDragging() && state() != S::Normal) {
      setState(S::Normal);
    }
  }
};

class RefreshTest : public test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    list = ScrollView::make(Rect(0, 0, 375, 667));
    list->setContentSize(Size(375, 2000));
    list->setAlwaysBounceVertical(true);
    window->addSubview(list);
  }
  std::shared_ptr<ScrollView> list;
};

TEST_F(RefreshTest, PullingPastTheTopArmsReleasesAndEndsAHeader) {
  list->setFrame(Rect(0, 20, 375, 647));  // below the status bar
  auto header = std::make_shared<PullHeader>();
  header->setScrollViewEdgeInsets(EdgeInsets(RefreshView::kHeight, 0, 0, 0));
  int refreshes = 0;
  header->setAction([&] { ++refreshes; });
  std::vector<std::string> blocks;
  header->setWillRefreshStateBlock([&](RefreshView&) { blocks.push_back("will"); });
  header->setRefreshingStateBlock([&](RefreshView&) { blocks.push_back("refreshing"); });
  header->attachToScrollView(list);
  EXPECT_EQ(list->subviews().front(), header);
  EXPECT_EQ(header->bounds().size, Size(375, 40));

  // Exactly the threshold (a pull of 80 points shows 40) does not arm; one point more does.
  list->simulateDrag(Point(0, 80), 0.3, false);
  EXPECT_DOUBLE_EQ(header->seen.back(), -40);
  EXPECT_EQ(header->state(), S::Normal);
  list->dragTo(Point(0, 82));
  EXPECT_DOUBLE_EQ(header->seen.back(), -41);
  EXPECT_EQ(header->state(), S::WillRefresh);
  // Pushing back while dragging disarms; pulling again re-arms.
  list->dragTo(Point(0, 40));
  EXPECT_EQ(header->state(), S::Normal);
  list->dragTo(Point(0, 120));
  EXPECT_EQ(header->state(), S::WillRefresh);

  list->endDragging();
  advance(2);
  EXPECT_EQ(header->state(), S::Refreshing);
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(blocks, (std::vector<std::string>{"will", "will", "refreshing"}));
  EXPECT_EQ(list->contentInset().top, 40);
  EXPECT_DOUBLE_EQ(list->contentOffset().y, -40);  // resting with the header in view

  header->endRefreshing();
  advance(0.59);
  EXPECT_EQ(header->state(), S::Refreshing);
  advance(0.02);
  EXPECT_EQ(header->state(), S::Normal);
  EXPECT_EQ(list->contentInset().top, 0);
  EXPECT_DOUBLE_EQ(list->contentOffset().y, 0);
  EXPECT_EQ(refreshes, 1);
}

// A list drawn under the status bar keeps that much more room while it refreshes: its header
// shows below the bar, not under the clock, and the room goes with the refresh.
TEST_F(RefreshTest, AListUnderTheStatusBarShowsItsRefreshingHeaderBelowIt) {
  auto header = std::make_shared<PullHeader>();
  header->setScrollViewEdgeInsets(EdgeInsets(RefreshView::kHeight, 0, 0, 0));
  header->attachToScrollView(list);
  header->setFrame(Rect(0, -RefreshView::kHeight, 375, RefreshView::kHeight));  // just above the rows
  EXPECT_DOUBLE_EQ(header->barsOverTop(0), 20);
  list->simulateDrag(Point(0, 200), 0.3, false);
  list->endDragging();
  advance(2);
  ASSERT_EQ(header->state(), S::Refreshing);
  EXPECT_EQ(list->contentInset().top, 60);
  EXPECT_DOUBLE_EQ(list->contentOffset().y, -60);
  EXPECT_DOUBLE_EQ(header->convertRectTo(header->bounds(), nullptr).minY(), 20);
  header->endRefreshing();
  advance(1);
  EXPECT_EQ(list->contentInset().top, 0);
  EXPECT_DOUBLE_EQ(list->contentOffset().y, 0);
}

TEST_F(RefreshTest, ARefreshFromCodeStartsWhenTheOffsetMovesIntoPlace) {
  auto header = std::make_shared<PullHeader>();
  header->setScrollViewEdgeInsets(EdgeInsets(40, 0, 0, 0));
  int refreshes = 0;
  header->setAction([&] { ++refreshes; });
  list->setContentInset(EdgeInsets(36, 0, 0, 0));  // under a tab menu
  list->setContentOffset(Point(0, -36));
  header->attachToScrollView(list);
  header->beginRefreshing();
  EXPECT_EQ(refreshes, 0);
  double y = list->contentOffset().y;
  list->setContentOffset(Point(0, y - 80));
  list->setContentOffset(Point(0, y - 40));
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(list->contentInset().top, 76);  // the resting 36 plus the header's 40
  header->endRefreshing();
  advance(1);
  EXPECT_EQ(list->contentInset().top, 36);
  EXPECT_FALSE(header->isManualRefreshing());
}

TEST_F(RefreshTest, NormalHeaderAndBackFooterSlots) {
  int headerRuns = 0, footerRuns = 0;
  auto header = RefreshNormalHeader::make([&] { ++headerRuns; });
  auto footer = RefreshBackNormalFooter::make([&] { ++footerRuns; });
  RefreshComponent::setHeader(*list, header);
  RefreshComponent::setFooter(*list, footer);
  EXPECT_EQ(RefreshComponent::header(*list), header);
  EXPECT_EQ(header->frame(), Rect(0, -54, 375, 54));
  EXPECT_EQ(footer->frame(), Rect(0, 2000, 375, 44));

  list->simulateDrag(Point(0, 110), 0.3, false);  // −55: past the 54 points
  EXPECT_EQ(header->state(), RefreshState::Pulling);
  EXPECT_EQ(header->stateLabel()->text(), "松开刷新");
  list->endDragging();
  advance(1);
  EXPECT_EQ(headerRuns, 1);
  EXPECT_EQ(list->contentInset().top, 54);
  EXPECT_DOUBLE_EQ(list->contentOffset().y, -54);
  header->endRefreshing();
  advance(1);
  EXPECT_EQ(list->contentInset().top, 0);
  EXPECT_EQ(header->lastUpdatedTimeLabel()->text().rfind("最后更新：今天 ", 0), 0u);

  // Up past the end.
  list->setContentOffset(Point(0, 2000 - 667));
  list->simulateDrag(Point(0, -100), 0.3);
  advance(1);
  EXPECT_EQ(footerRuns, 1);
  EXPECT_EQ(list->contentInset().bottom, 44);
  footer->endRefreshingWithNoMoreData();
  advance(1);
  EXPECT_EQ(footer->stateLabel()->text(), "没有更多数据了");
  EXPECT_EQ(list->contentInset().bottom, 0);
  list->simulateDrag(Point(0, -100), 0.3);
  advance(1);
  EXPECT_EQ(footerRuns, 1);  // no more data: nothing starts
  footer->resetNoMoreData();
  list->simulateDrag(Point(0, -100), 0.3);
  advance(1);
  EXPECT_EQ(footerRuns, 2);

  // Replacing a slot takes the old component away.
  RefreshComponent::setHeader(*list, RefreshNormalHeader::make(nullptr));
  EXPECT_FALSE(header->superview());
}

}  // namespace
