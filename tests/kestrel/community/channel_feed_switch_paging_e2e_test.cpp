// A channel's page has one load-more control for its two feeds ("看帖" and "热帖"): a page asked
// on one feed and answered after the player switched to the other, or dropped because a newer
// first page was asked meanwhile, still ends its step, so both feeds page on without a pull-down.
#include <gtest/gtest.h>

#include <algorithm>

#include "kestrel/community/channel/tvq_game_channel_detail_table_view_controller.h"
#include "kestrel/community/publishing/tvq_game_tweet_upload_manager.h"
#include "platform/base/notification_center.h"
#include "platform/ui/testing/input.h"
#include "services/core/faults.h"
#include "tests/kestrel/community/community_screens_support.h"

namespace {

using Page = community::TVQGameChannelDetailTableViewController;

class ChannelFeedSwitchPagingTest : public test::CommunityScreensTest {
 protected:
  void SetUp() override {
    test::CommunityScreensTest::SetUp();
    auto channel = std::make_shared<TVQGameChannelItem>();
    channel->channelID = ModelValue("3");
    page = std::dynamic_pointer_cast<Page>(TVQGameChannelDetailTableViewController::initWithChannelItem(channel));
    ASSERT_TRUE(page);
    showInNavigation(page);
    ASSERT_TRUE(pump([&] { return page->normalDataSource().size() == 10; }));
    tapAwayGuides();
  }
  // The finger on one of the switch's buttons.
  void switchTo(const std::shared_ptr<ui::Button>& button) {
    ASSERT_TRUE(ui::input::tap(button));
    settle();
  }
  // The list scrolled to its last row, then pulled up past its end.
  void pullUp() {
    auto table = page->tableView();
    table->layoutIfNeeded();
    const double end = table->contentSize().height + table->contentInset().bottom - table->bounds().height();
    table->setContentOffset(ui::Point(0, std::max(0.0, end)), false);
    settle();
    const ui::Rect shown = table->bounds();
    ui::input::drag(table, ui::Point(shown.midX(), shown.minY() + 450), ui::Point(shown.midX(), shown.minY() + 150));
    settle();
  }
  // A page asked by pulling up that the services hold until released.
  void pullUpHeld() {
    services->injectFault("community", services::Fault{services::Fault::Kind::Delay, 1, "600"});
    pullUp();
    ASSERT_TRUE(page->loadMoreControl()->isLoading());
  }
  std::shared_ptr<Page> page;
};

TEST_F(ChannelFeedSwitchPagingTest, APageAnsweredAfterTheFeedsWereSwitchedLeavesBothFeedsPaging) {
  switchTo(page->menu()->hotButton());
  ASSERT_TRUE(pump([&] { return page->hotDataSource().size() == 10; }));
  switchTo(page->menu()->normalButton());

  // The latest feed's second page is out when the player switches to the hot feed.
  pullUpHeld();
  switchTo(page->menu()->hotButton());
  services->releaseDelays();
  ASSERT_TRUE(pump([&] { return page->normalDataSource().size() == 20; }));
  waitForRequests();
  EXPECT_FALSE(page->loadMoreControl()->isLoading());
  // The hot feed pages on, and so does the latest one.
  pullUp();
  ASSERT_TRUE(pump([&] { return page->hotDataSource().size() == 20; }));
  switchTo(page->menu()->normalButton());
  waitForRequests();
  pullUp();
  ASSERT_TRUE(pump([&] { return page->normalDataSource().size() == 30; }));

  // Switched back before the answer: the feed whose page is out asks for no second one.
  pullUpHeld();
  switchTo(page->menu()->hotButton());
  EXPECT_FALSE(page->loadMoreControl()->isLoading());
  switchTo(page->menu()->normalButton());
  EXPECT_TRUE(page->loadMoreControl()->isLoading());
  EXPECT_EQ(page->normalCurrentPage(), 3);
  services->releaseDelays();
  ASSERT_TRUE(pump([&] { return page->normalDataSource().size() == 40; }));
  // The list holds each of the channel's posts once, in order.
  const auto& posts = page->normalDataSource();
  for (size_t i = 1; i < posts.size(); ++i) {
    EXPECT_GT(posts[i - 1]->feedID.longLongValue(), posts[i]->feedID.longLongValue()) << i;
  }
  waitForRequests();
  EXPECT_FALSE(page->loadMoreControl()->isLoading());
}

TEST_F(ChannelFeedSwitchPagingTest, APageDroppedForANewerFirstPageEndsItsStep) {
  pullUpHeld();
  // A post of the player's went up meanwhile: the first page is asked again, the held page no
  // longer counts.
  const auto first = page->normalChannelDetailItem();
  base::NotificationCenter::defaultCenter().post(kUploadTweetSuccessNotification);
  ASSERT_TRUE(pump([&] { return page->normalChannelDetailItem() != first; }));
  services->releaseDelays();
  waitForRequests();
  EXPECT_EQ(page->normalDataSource().size(), 10u);
  EXPECT_FALSE(page->loadMoreControl()->isLoading());
  pullUp();
  ASSERT_TRUE(pump([&] { return page->normalDataSource().size() == 20; }));
}

}  // namespace
