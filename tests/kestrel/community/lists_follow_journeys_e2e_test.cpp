// Lists that follow what the player does on another page, against kestrel-services, by taps
// on the screen: a post deleted on its page leaves the community home and the channel it was
// opened from (whose header counts one post less); following and unfollowing in one's own followings list moves the "关注" count
// of one's profile; a follow answered after a pull-down shows on the reloaded row; a post
// deleted while its author opened another page leaves from under that page, which stays; a
// follow on a profile left before its answer shows on the home's posts of that player; a post
// deleted, or a like withdrawn, on a post page left before the answer shows on the list gone back
// to as it does when the player stays; a delete tapped again while the post's is out says why.
#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "kestrel/community/channel/tvq_game_channel_detail_table_view_controller.h"
#include "kestrel/community/detail/tvq_fans_list_controller.h"
#include "kestrel/community/detail/tvq_game_channel_user_profile_view_controller.h"
#include "kestrel/community/detail/tvq_game_channel_user_profile_views.h"
#include "kestrel/community/detail/tvq_game_tweet_detail_parts.h"
#include "kestrel/community/detail/tvq_game_tweet_detail_table_view_controller.h"
#include "kestrel/community/home/tvq_game_community_table_view_controller.h"
#include "kestrel/community/views/tvq_game_tweet_comment_input_bar_view.h"
#include "kestrel/uikit/share/tvq_game_community_share_view_controller.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/components/particle_burst_button.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/window/application.h"
#include "services/core/store.h"
#include "tests/kestrel/community/community_screens_support.h"
#include "tests/support/services.h"

namespace {

using nlohmann::json;
using PostPage = TVQGameTweetDetailTableViewController;
using ChannelPage = community::TVQGameChannelDetailTableViewController;

class ListsFollowJourneysTest : public test::CommunityScreensTest {
 protected:
  // Opens the post of a list's row by a tap on the row (beside its counts) and waits for it.
  std::shared_ptr<PostPage> openRow(const std::shared_ptr<ui::TableView>& table, const ui::IndexPath& place) {
    table->scrollToRowAtIndexPath(place, ui::TableViewScrollPosition::Middle, false);
    settle();
    auto row = std::dynamic_pointer_cast<TVQGameChannelTweetTableViewCell>(table->cellForRowAtIndexPath(place));
    if (!row) return nullptr;
    auto bar = row->tweetOperationView();
    ui::input::tapAt(ui::input::screenPoint(*bar, ui::Point(bar->bounds().width() / 2, bar->bounds().height() / 2)));
    settle();
    auto page = std::dynamic_pointer_cast<PostPage>(navigation->topViewController());
    if (page) {
      EXPECT_TRUE(pump([&] { return page->detailItem() != nullptr; }));
    }
    settle();
    return page;
  }
  // Deletes the post from its page as its author does: the page's "more" button, "删除" in the
  // share sheet, "确定" in the alert (`waitForIt`: and waits for the page to leave).
  void deleteFromItsPage(const std::shared_ptr<PostPage>& page, bool waitForIt = true) {
    ASSERT_TRUE(ui::input::tap(page->navigationItem()->rightBarButtonItem()->view()));
    settle(1.0);
    auto sheet = page->shareViewController();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->buttonNamed("delete"));
    ASSERT_TRUE(ui::input::tap(sheet->buttonNamed("delete")));
    settle();
    auto panels = ui::AlertPanel::visiblePanels();
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels.back()->message(), "确定要删除吗？");
    ASSERT_EQ(panels.back()->buttonTitleAtIndex(1), "确定");
    ASSERT_TRUE(ui::input::tap(panels.back()->buttons()[1]));
    if (!waitForIt) return;
    ASSERT_TRUE(pump([&] { return navigation->topViewController() != page; }));
    settle();
  }
  // The community home, shown, with the seed's twenty posts, the third made the player's own.
  std::shared_ptr<TVQGameCommunityTableViewController> homeWithOwnPost() {
    auto home = std::make_shared<TVQGameCommunityTableViewController>();
    navigation = showInNavigation(home);
    EXPECT_TRUE(pump([&] { return home->tweetDataSources().size() == 20; }));
    tapAwayGuides();
    if (home->tweetDataSources().size() < 3) return nullptr;
    services->context().store().run("UPDATE community_feeds SET uid = 1001 WHERE feed_id = ?",
                                    json::array({home->tweetDataSources()[2]->feedID.description()}));
    return home;
  }
  // Channel 1's page, shown, its newest post (the first after the announcements and the pinned
  // posts) a new one of the player's, whose id `feedID` takes; null when it does not show so.
  std::shared_ptr<ChannelPage> channelWithNewOwnPost(std::string& feedID) {
    services->context().store().run(
        "INSERT INTO community_feeds (channel_id, uid, feed_content, publish_time) VALUES (1, 1001, '删掉我', '1')", json::array());
    feedID = std::to_string(number("SELECT MAX(feed_id) FROM community_feeds"));
    auto channel = std::make_shared<TVQGameChannelItem>();
    channel->channelID = ModelValue("1");
    auto page = std::dynamic_pointer_cast<ChannelPage>(TVQGameChannelDetailTableViewController::initWithChannelItem(channel));
    if (!page) return nullptr;
    navigation = showInNavigation(page);
    if (!pump([&] { return !page->normalDataSource().empty(); })) return nullptr;
    tapAwayGuides();
    return page->dataSource().front()->feedID.description() == feedID ? page : nullptr;
  }
  // Channel 1's post count as the services keep it.
  long long channelPosts() { return number("SELECT feed_num FROM community_channels WHERE channel_id = 1"); }
  bool deletedOnServer(const std::string& feedID) {
    return number("SELECT is_del FROM community_feeds WHERE feed_id = " + feedID) == 1;
  }
  static bool lists(const std::vector<std::shared_ptr<TVQGameFeedItem>>& posts, const std::string& feedID) {
    return std::any_of(posts.begin(), posts.end(), [&](const auto& post) { return post->feedID.description() == feedID; });
  }
  // The player goes back from a post's page to `under` while its answer is held, the page gone
  // with it; then the answer comes.
  void leaveBeforeTheAnswer(std::shared_ptr<PostPage>& page, const ui::ViewControllerPtr& under) {
    tapBack(page);
    ASSERT_EQ(navigation->topViewController(), under);
    std::weak_ptr<PostPage> left = page;
    page.reset();
    ASSERT_TRUE(left.expired()) << "the page walked away from is gone before its answer";
    services->releaseDelays();
    waitForRequests();
    settle();
  }
  // The back button the community's pages put on the left of their bar.
  void tapBack(const ui::ViewControllerPtr& page) {
    const auto& items = page->navigationItem()->leftBarButtonItems();
    ASSERT_FALSE(items.empty());
    ASSERT_TRUE(ui::input::tap(items.back()->view()));
    settle();
  }

  std::shared_ptr<ui::NavigationController> navigation;
};

TEST_F(ListsFollowJourneysTest, APostDeletedOnItsPageLeavesTheHome) {
  logIn();
  auto home = std::make_shared<TVQGameCommunityTableViewController>();
  navigation = showInNavigation(home);
  ASSERT_TRUE(pump([&] { return home->tweetDataSources().size() == 20; }));
  tapAwayGuides();
  // The third post of the home is the player's own.
  const std::string feedID = home->tweetDataSources()[2]->feedID.description();
  services->context().store().run("UPDATE community_feeds SET uid = 1001 WHERE feed_id = ?", json::array({feedID}));

  auto page = openRow(home->tableView(), ui::IndexPath(0, 2));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->feedItem, home->tweetDataSources()[2]);
  deleteFromItsPage(page);
  EXPECT_EQ(navigation->topViewController(), home);
  EXPECT_TRUE(deletedOnServer(feedID));
  EXPECT_FALSE(lists(home->tweetDataSources(), feedID));
  EXPECT_EQ(home->tableView()->numberOfRowsInSection(0), 19);
}

// The post leaves the channel's list, and the channel's header counts one post less, as the
// services do, without a pull-down.
TEST_F(ListsFollowJourneysTest, APostDeletedOnItsPageLeavesTheChannel) {
  logIn();
  std::string feedID;
  auto page = channelWithNewOwnPost(feedID);
  ASSERT_TRUE(page);
  const long rows = page->tableView()->numberOfRowsInSection(0);
  const long long posts = channelPosts();
  ASSERT_EQ(page->channelHeaderView()->tweetCountLabel()->text(), std::to_string(posts));

  auto post = openRow(page->tableView(), ui::IndexPath(0, 2));  // after the announcements and the pinned posts
  ASSERT_TRUE(post);
  deleteFromItsPage(post);
  EXPECT_EQ(navigation->topViewController(), page);
  EXPECT_TRUE(deletedOnServer(feedID));
  EXPECT_FALSE(lists(page->dataSource(), feedID));
  EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), rows - 1);
  ASSERT_EQ(channelPosts(), posts - 1);
  EXPECT_EQ(page->channelHeaderView()->tweetCountLabel()->text(), std::to_string(posts - 1));
}

// Player1 follows two players. Unfollowing one in the followings list, and unfollowing and
// following again another, leaves the profile's "关注" count one lower.
TEST_F(ListsFollowJourneysTest, FollowingAndUnfollowingInOnesFollowingsListMovesTheProfilesCount) {
  logIn();
  const auto follows = [&] { return number("SELECT COUNT(*) FROM community_follows WHERE uid = 1001"); };
  const long long before = follows();
  auto profile = TVQGameChannelUserProfileViewController::initWithUidString("1001");
  navigation = showInNavigation(profile);
  ASSERT_TRUE(pump([&] { return profile->userInfoModel() != nullptr; }));
  waitForRequests();
  auto count = [&] { return profile->header()->followButton()->countLabel()->text(); };
  ASSERT_EQ(count(), std::to_string(before));

  // Taps the follow button of the first row of the followings list, opened from the count, and
  // waits for the server's answer.
  auto openFollowings = [&] {
    EXPECT_TRUE(ui::input::tap(profile->header()->followButton()));
    settle();
    auto list = std::dynamic_pointer_cast<TVQFansListController>(navigation->topViewController());
    EXPECT_TRUE(list);
    if (list) {
      EXPECT_TRUE(pump([&] { return !list->datas().empty(); }));
    }
    settle();
    return list;
  };
  auto tapFollow = [&](const std::shared_ptr<TVQFansListController>& list, long long expected, const char* notice) {
    auto row = std::dynamic_pointer_cast<TVQFansListControllerCell>(list->tableView()->cellForRowAtIndexPath(ui::IndexPath(0, 0)));
    ASSERT_TRUE(row);
    ASSERT_TRUE(ui::input::tap(row->likeButton()));
    ASSERT_TRUE(pump([&] { return follows() == expected && windowHUDText() == notice; }));
    settle(2.5);  // the notice goes
  };

  auto list = openFollowings();
  ASSERT_TRUE(list);
  tapFollow(list, before - 1, "取消关注");
  tapBack(list);
  EXPECT_EQ(navigation->topViewController(), profile);
  EXPECT_EQ(count(), std::to_string(before - 1));

  list = openFollowings();
  ASSERT_TRUE(list);
  tapFollow(list, before - 2, "取消关注");
  tapFollow(list, before - 1, "关注成功");
  tapBack(list);
  EXPECT_EQ(count(), std::to_string(before - 1));
}

// The player pulls 1002's followings down and, while the reload is on its way (its rows read
// before the follow), follows the first of them. The follow's answer comes last: it shows on
// the reloaded row of the same user, not on the row object the reload replaced.
TEST_F(ListsFollowJourneysTest, AFollowAnsweredAfterAPullDownShowsOnTheReloadedRow) {
  logIn();
  auto list = TVQFansListController::initWithUid("1002", 1);
  navigation = showInNavigation(list);
  ASSERT_TRUE(pump([&] { return list->datas().size() == 3 && list->refreshHeader()->state() == ui::RefreshViewState::Normal; }));
  const auto before = list->datas().front();
  ASSERT_EQ(before->uid.description(), "1007");
  ASSERT_EQ(before->is_follow.longLongValue(), 0);

  const long loads = test::requestsTaken(*services, "user_follow_list");
  services->injectFault("community", services::Fault{services::Fault::Kind::Delay, 1, "1"});
  pullDown(list->tableView());
  ASSERT_TRUE(pump([&] { return test::requestsTaken(*services, "user_follow_list") > loads; }));
  services->injectFault("community", services::Fault{services::Fault::Kind::Delay, 1, "600"});
  auto row = std::dynamic_pointer_cast<TVQFansListControllerCell>(list->tableView()->cellForRowAtIndexPath(ui::IndexPath(0, 0)));
  ASSERT_TRUE(row);
  ASSERT_TRUE(ui::input::tap(row->likeButton()));
  ASSERT_TRUE(pump([&] { return number("SELECT COUNT(*) FROM community_follows WHERE uid = 1001 AND follow_uid = 1007") == 1; }));
  ASSERT_TRUE(pump([&] { return list->datas().front() != before; }));  // the reload, read before the follow
  ASSERT_EQ(list->datas().front()->is_follow.longLongValue(), 0);

  services->releaseDelays();
  waitForRequests();
  settle();
  EXPECT_EQ(list->datas().front()->is_follow.longLongValue(), 1);
  row = std::dynamic_pointer_cast<TVQFansListControllerCell>(list->tableView()->cellForRowAtIndexPath(ui::IndexPath(0, 0)));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->likeButton()->currentTitle(), "√已关注");
}

// The author deletes the post and, before the answer, opens a profile from the post's page: the
// answer takes the post's page away from under the profile, which stays where the player is.
TEST_F(ListsFollowJourneysTest, APostDeletedWhileItsAuthorOpenedAProfileLeavesFromUnderIt) {
  logIn();
  auto home = homeWithOwnPost();
  ASSERT_TRUE(home);
  const std::string feedID = home->tweetDataSources()[2]->feedID.description();
  auto page = openRow(home->tableView(), ui::IndexPath(0, 2));
  ASSERT_TRUE(page);

  services->injectFault("community", services::Fault{services::Fault::Kind::Delay, 1, "600"});
  deleteFromItsPage(page, false);
  auto profile = TVQGameChannelUserProfileViewController::initWithUidString("1002");
  page->pushNewController(profile);
  settle();
  ASSERT_EQ(navigation->topViewController(), profile);
  services->releaseDelays();
  waitForRequests();
  settle();
  EXPECT_TRUE(deletedOnServer(feedID));
  EXPECT_EQ(navigation->viewControllers(), (std::vector<ui::ViewControllerPtr>{home, profile}));
  EXPECT_FALSE(lists(home->tweetDataSources(), feedID));
}

// The player follows a post's author on the author's profile and goes back to the home before the
// answer: the home's posts of that author show the follow.
TEST_F(ListsFollowJourneysTest, AFollowOnAProfileLeftBeforeItsAnswerShowsOnTheHomesPosts) {
  logIn();
  auto home = homeWithOwnPost();
  ASSERT_TRUE(home);
  std::shared_ptr<TVQGameFeedItem> post;
  for (const auto& item : home->tweetDataSources()) {
    if (item->userID.description() != "1001") post = item;
  }
  ASSERT_TRUE(post);
  const std::string uid = post->userID.description();
  // The player follows nobody of that name yet, as the home showed it.
  services->context().store().run("DELETE FROM community_follows WHERE uid = 1001 AND follow_uid = " + uid, json::array());
  for (const auto& item : home->tweetDataSources()) {
    if (item->userID.description() == uid) item->is_follow = 0;
  }
  auto profile = TVQGameChannelUserProfileViewController::initWithUidString(uid);
  home->pushNewController(profile);
  ASSERT_TRUE(pump([&] { return profile->userInfoModel() != nullptr; }));
  waitForRequests();
  settle();

  services->injectFault("community", services::Fault{services::Fault::Kind::Delay, 1, "600"});
  ASSERT_TRUE(ui::input::tap(profile->navigationItem()->rightBarButtonItem()->view()));
  settle();
  tapBack(profile);
  ASSERT_EQ(navigation->topViewController(), home);
  services->releaseDelays();
  waitForRequests();
  settle();
  EXPECT_EQ(number("SELECT COUNT(*) FROM community_follows WHERE uid = 1001 AND follow_uid = " + uid), 1);
  for (const auto& item : home->tweetDataSources()) {
    if (item->userID.description() == uid) {
      EXPECT_EQ(item->is_follow, 1) << item->feedID.description();
    }
  }
}

// The author deletes a post of a channel from its page ("..." → 删除 → 确定) and goes back to the
// channel before the answer: the channel no longer lists it, as when the player stays.
TEST_F(ListsFollowJourneysTest, APostDeletedOnAPageLeftBeforeTheAnswerLeavesTheChannel) {
  logIn();
  std::string feedID;
  auto page = channelWithNewOwnPost(feedID);
  ASSERT_TRUE(page);
  const long rows = page->tableView()->numberOfRowsInSection(0);

  auto post = openRow(page->tableView(), ui::IndexPath(0, 2));
  ASSERT_TRUE(post);
  services->injectFault("community", services::Fault{services::Fault::Kind::Delay, 1, "600"});
  const long long posts = channelPosts();
  deleteFromItsPage(post, false);
  leaveBeforeTheAnswer(post, page);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(deletedOnServer(feedID));
  EXPECT_FALSE(lists(page->dataSource(), feedID));
  ASSERT_EQ(channelPosts(), posts - 1);
  EXPECT_EQ(page->channelHeaderView()->tweetCountLabel()->text(), std::to_string(posts - 1));
  EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), rows - 1);
  EXPECT_EQ(navigation->topViewController(), page);
}

// The author taps "..." → 删除 again while the post's delete is out: nothing is asked or sent
// again, and the player is told why; the page leaves once the answer comes.
TEST_F(ListsFollowJourneysTest, DeleteTappedAgainWhileThePostsDeleteIsOutSaysWhy) {
  logIn();
  std::string feedID;
  auto page = channelWithNewOwnPost(feedID);
  ASSERT_TRUE(page);
  auto post = openRow(page->tableView(), ui::IndexPath(0, 2));
  ASSERT_TRUE(post);
  auto tapDelete = [&] {
    ASSERT_TRUE(ui::input::tap(post->navigationItem()->rightBarButtonItem()->view()));
    settle(1.0);
    auto sheet = post->shareViewController();
    ASSERT_TRUE(sheet && sheet->buttonNamed("delete"));
    ASSERT_TRUE(ui::input::tap(sheet->buttonNamed("delete")));
    settle(0.1);
  };
  tapDelete();
  auto panels = ui::AlertPanel::visiblePanels();
  ASSERT_EQ(panels.size(), 1u);
  waitForRequests();  // the sheet's address: the delete's answer is the one held
  services->injectFault("community", services::Fault{services::Fault::Kind::Delay, 1, "600"});
  ASSERT_TRUE(ui::input::tap(panels.back()->buttons()[1]));  // "确定": the delete is out
  settle(1.0);
  ASSERT_EQ(navigation->topViewController(), post);

  tapDelete();
  EXPECT_TRUE(ui::AlertPanel::visiblePanels().empty());
  auto notice = ui::ProgressHUD::HUDForView(ui::Application::shared()->keyWindow());
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->labelText().value_or(""), post_page::kDeleteOutText);

  services->releaseDelays();
  waitForRequests();
  ASSERT_TRUE(pump([&] { return navigation->topViewController() == page; }));
  EXPECT_TRUE(deletedOnServer(feedID));
  EXPECT_FALSE(lists(page->dataSource(), feedID));
}

// The player likes a post of the home on its page, and withdraws the like on its page again
// opened, each time going back before the answer: the home's row shows the count and the state
// the server holds.
TEST_F(ListsFollowJourneysTest, ALikeOnAPageLeftBeforeTheAnswerShowsOnTheHomesRow) {
  logIn();
  auto home = homeWithOwnPost();
  ASSERT_TRUE(home);
  const auto& posts = home->tweetDataSources();
  auto row = std::find_if(posts.begin(), posts.end(), [](const auto& item) { return !item->isDigg; });
  ASSERT_NE(row, posts.end());
  const auto record = *row;
  const long place = static_cast<long>(row - posts.begin());
  const std::string feedID = record->feedID.description();
  auto likes = [&] { return number("SELECT COUNT(*) FROM community_feed_diggs WHERE feed_id = " + feedID); };
  const long long before = likes(), shown = record->diggCount.longLongValue();

  for (const bool liking : {true, false}) {
    SCOPED_TRACE(liking ? "like" : "withdraw");
    auto page = openRow(home->tableView(), ui::IndexPath(0, place));
    ASSERT_TRUE(page);
    services->injectFault("community", services::Fault{services::Fault::Kind::Delay, 1, "600"});
    ASSERT_TRUE(ui::input::tap(page->tweetCommentInputBarView()->likeButton()));
    settle(0.1);
    leaveBeforeTheAnswer(page, home);
    if (HasFatalFailure()) return;
    EXPECT_EQ(likes(), before + (liking ? 1 : 0));
    EXPECT_EQ(record->isDigg, liking);
    EXPECT_EQ(record->diggCount.longLongValue(), shown + (liking ? 1 : 0));
  }
}

}  // namespace
