// The list of likes the player gave against kestrel-services: notices 20 to a page, the reload
// of every page shown after a like was withdrawn on the post page (a load-more still out then
// adds nothing), a failed page that keeps paging open, where rows and avatars lead, and what a
// notice row shows.
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "kestrel/community/detail/tvq_game_channel_user_profile_view_controller.h"
#include "kestrel/community/views/tvq_game_community_appreciation_cell.h"
#include "kestrel/community/detail/tvq_game_community_appreciations_to_others_table_view_controller.h"
#include "kestrel/community/views/tvq_game_tweet_comment_input_bar_view.h"
#include "kestrel/core/views/uiview_additions.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "platform/base/class_registry.h"
#include "platform/ui/components/particle_burst_button.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/window/screen.h"
#include "services/core/faults.h"
#include "services/core/store.h"
#include "tests/kestrel/community/community_screens_support.h"

namespace likes_given_e2e {
namespace {

using nlohmann::json;
using LikesPage = TVQGameCommunityAppreciationsToOthersTableViewController;

class LikesGivenTest : public test::CommunityScreensTest {
 protected:
  void SetUp() override {
    CommunityScreensTest::SetUp();
    registerLikesGivenPage();
    logIn("player1");
  }
  // Player 1001 has liked exactly `count` posts, the newest the highest post id.
  void likePosts(long long count) {
    auto& store = services->context().store();
    store.run("DELETE FROM community_feed_diggs WHERE uid = 1001", json::array());
    store.run("DELETE FROM community_comment_diggs WHERE uid = 1001", json::array());
    auto feeds = store.query("SELECT feed_id FROM community_feeds ORDER BY feed_id LIMIT ?", json::array({count}));
    ASSERT_EQ(static_cast<long long>(feeds.size()), count) << "the seed has too few posts";
    long long when = 1700000000;
    for (const auto& feed : feeds) {
      store.run("INSERT INTO community_feed_diggs (uid, feed_id, ctime) VALUES (1001, ?, ?)",
                json::array({feed["feed_id"], std::to_string(when++)}));
    }
  }
  std::shared_ptr<LikesPage> open() {
    // Made by its class name, as the personal centre's pager makes it.
    page = std::dynamic_pointer_cast<LikesPage>(
        base::ClassRegistry::create<ui::ViewController>("TVQGameCommunityAppreciationsToOthersTableViewController"));
    EXPECT_TRUE(page);
    if (!page) return nullptr;
    navigation = showInNavigation(page);
    waitForRequests();
    return page;
  }
  void loadMore() {
    page->loadMoreControl()->startLoadMoreRefreshing();
    waitForRequests();
  }

  std::shared_ptr<LikesPage> page;
  std::shared_ptr<ui::NavigationController> navigation;
};

TEST_F(LikesGivenTest, NoticesComeTwentyToAPageAndAWithdrawnLikeReloadsEveryPageShown) {
  likePosts(30);
  ASSERT_TRUE(open());
  EXPECT_EQ(page->notices().size(), 20u);
  EXPECT_FALSE(page->loadMoreControl()->noMoreDataForLoaded());
  loadMore();
  ASSERT_EQ(page->notices().size(), 30u);
  EXPECT_EQ(page->requestCurrentPage, 1);
  EXPECT_TRUE(page->loadMoreControl()->noMoreDataForLoaded());
  // Newest first, the post's author named, the post quoted.
  auto newest = services->context().store().query(
      "SELECT f.feed_id, u.uname, d.ctime FROM community_feed_diggs d JOIN community_feeds f ON f.feed_id = d.feed_id "
      "JOIN community_users u ON u.uid = f.uid WHERE d.uid = 1001 ORDER BY CAST(d.ctime AS INTEGER) DESC LIMIT 1",
      json::array());
  EXPECT_EQ(page->notices().front()->source_feed_id.description(), std::to_string(newest[0]["feed_id"].get<long long>()));
  EXPECT_EQ(page->notices().front()->uname.description(), newest[0]["uname"].get<std::string>());
  EXPECT_EQ(page->notices().front()->ctime.longLongValue(), std::stoll(newest[0]["ctime"].get<std::string>()));
  EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 30);

  // The post page withdrew the newest like: one request for both pages replaces every row.
  services->context().store().run("DELETE FROM community_feed_diggs WHERE uid = 1001 AND feed_id = ?",
                                  json::array({newest[0]["feed_id"]}));
  page->didCancelDiggingATweetWithFeedItem(nullptr);
  EXPECT_TRUE(page->shouldReloadData);
  waitForRequests();
  EXPECT_FALSE(page->shouldReloadData);
  ASSERT_EQ(page->notices().size(), 29u);
  EXPECT_NE(page->notices().front()->source_feed_id.description(), std::to_string(newest[0]["feed_id"].get<long long>()));
  EXPECT_EQ(page->requestCurrentPage, 1);
}

// A load-more is still out when the player withdraws a like on a liked post opened from the list:
// the reload of every page shown replaces the rows, and the load-more's answer adds nothing.
TEST_F(LikesGivenTest, ALikeWithdrawnWhileALoadMoreIsOutListsEachNoticeOnce) {
  likePosts(30);
  ASSERT_TRUE(open());
  ASSERT_EQ(page->notices().size(), 20u);
  services->injectFault("community", services::Fault{services::Fault::Kind::Delay, 1, "600"});
  page->loadMoreControl()->startLoadMoreRefreshing();
  settle(0.2);
  ASSERT_EQ(page->requestCurrentPage, 1);

  auto row = page->tableView()->cellForRowAtIndexPath(ui::IndexPath(0, 0));
  ASSERT_TRUE(row);
  ASSERT_TRUE(ui::input::tap(row));
  settle(0.6);
  auto post = std::dynamic_pointer_cast<TVQGameTweetDetailTableViewController>(navigation->topViewController());
  ASSERT_TRUE(post);
  ASSERT_TRUE(pump([&] { return post->detailItem() != nullptr; }));
  settle();
  ASSERT_TRUE(post->detailItem()->isDigg);
  ASSERT_TRUE(ui::input::tap(post->tweetCommentInputBarView()->likeButton()));
  ASSERT_TRUE(pump([&] { return page->notices().size() == 29u; }));
  services->releaseDelays();
  waitForRequests();
  settle();
  EXPECT_EQ(page->notices().size(), 29u);
  std::set<std::string> posts;
  for (const auto& notice : page->notices()) posts.insert(notice->source_feed_id.description());
  EXPECT_EQ(posts.size(), 29u) << "each notice once";
  EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 29);
}

TEST_F(LikesGivenTest, AFailedPageKeepsTheRowsAndPagingOpen) {
  likePosts(25);
  ASSERT_TRUE(open());
  ASSERT_EQ(page->notices().size(), 20u);
  services->injectFault("community", services::Fault{services::Fault::Kind::Status, 1, "500"});
  loadMore();
  EXPECT_EQ(page->notices().size(), 20u);
  EXPECT_EQ(page->requestCurrentPage, 0) << "the failed page is asked again";
  EXPECT_FALSE(page->loadMoreControl()->noMoreDataForLoaded());
  loadMore();
  EXPECT_EQ(page->notices().size(), 25u);
  EXPECT_TRUE(page->loadMoreControl()->noMoreDataForLoaded());

  // A withdrawal whose reload fails asks for everything again next time.
  services->injectFault("community", services::Fault{services::Fault::Kind::Refuse, 1, "稍后再试"});
  page->didCancelDiggingACommentInTweetWithFeedItem(nullptr);
  waitForRequests();
  EXPECT_TRUE(page->shouldReloadData);
  EXPECT_EQ(page->notices().size(), 25u);
}

TEST_F(LikesGivenTest, NoLikesShowTheBlankView) {
  likePosts(0);
  ASSERT_TRUE(open());
  EXPECT_TRUE(page->notices().empty());
  auto blank = UIViewControllerAdditions::blankView(*page);
  ASSERT_TRUE(blank);
  EXPECT_FALSE(blank->isHidden());
  EXPECT_TRUE(page->loadMoreControl()->noMoreDataForLoaded());
}

TEST_F(LikesGivenTest, ARowOpensTheLikedPostAndTheAvatarItsAuthor) {
  likePosts(3);
  ASSERT_TRUE(open());
  ASSERT_EQ(page->notices().size(), 3u);
  settle(0.5);
  ASSERT_TRUE(ui::Renderer::writePNG(*window, test::picturePath("likes_given")));
  const auto notice = page->notices()[1];
  page->didSelectRowAtIndexPath(*page->tableView(), ui::IndexPath(0, 1));
  settle(0.6);
  auto post = std::dynamic_pointer_cast<TVQGameTweetDetailTableViewController>(navigation->topViewController());
  ASSERT_TRUE(post);
  EXPECT_EQ(post->feedItem->feedID.description(), notice->source_feed_id.description());
  EXPECT_EQ(post->delegate.lock().get(), static_cast<TVQGameTweetDetailTableViewControllerDelegate*>(page.get()));
  waitForRequests();
  ASSERT_TRUE(post->detailItem());
  EXPECT_EQ(post->detailItem()->feedID.description(), notice->source_feed_id.description());
  navigation->popViewController(false);
  settle(0.6);

  auto cell = std::dynamic_pointer_cast<TVQGameCommunityAppreciationCell>(
      page->tableView()->cellForRowAtIndexPath(ui::IndexPath(0, 1)));
  ASSERT_TRUE(cell);
  cell->iconViewTapedOperationBlock();
  settle(0.6);
  auto profile = std::dynamic_pointer_cast<TVQGameChannelUserProfileViewController>(navigation->topViewController());
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->uid, notice->uid.description());
}

class LikeNoticeRowTest : public test::UIKitTest {
 protected:
  void SetUp() override {
    test::UIKitTest::SetUp();
    registerLikesGivenPage();  // with the row's layout file
  }
};

// Made by the list (the constructor) or loaded from the row's layout file, the row shows alike.
TEST_F(LikeNoticeRowTest, ShowsTheQuoteAndTheUnreadDotInBothForms) {
  struct Case {
    const char* isDeleted;
    std::optional<std::string> isRead;
    std::string quote;
    bool dot;
  } cases[] = {
      {"0", std::nullopt, "  青鸟 : 今天的副本", false},
      {"0", "0", "  青鸟 : 今天的副本", true},
      {"0", "1", "  青鸟 : 今天的副本", false},
      {"1", "0", "  今天的副本", true},
  };
  for (const bool fromLayoutFile : {false, true})
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quote + (c.isRead ? " read " + *c.isRead : " no read state") +
                 (fromLayoutFile ? ", from the layout file" : ""));
    auto notice = std::make_shared<TVQGameCommunityAppreciationCellModel>();
    notice->uname = "小鹿";
    notice->source_uname = "青鸟";
    notice->source_content = "今天的副本";
    notice->source_is_del = c.isDeleted;
    notice->content = "赞了Ta的帖子";
    if (c.isRead) notice->is_read = *c.isRead;
    auto made = fromLayoutFile ? TVQGameCommunityAppreciationCell::loadCell()
                               : std::make_shared<TVQGameCommunityAppreciationCell>();
    ASSERT_TRUE(made);
    auto& cell = *made;
    if (fromLayoutFile) {
      EXPECT_EQ(cell.bounds().size, ui::Size(ui::Screen::main().bounds().width(), TVQGameCommunityAppreciationCell::cellHeight()));
      EXPECT_EQ(cell.reuseIdentifier(), TVQGameCommunityAppreciationCell::kReuseIdentifier);
    }
    cell.setFrame(ui::Rect(0, 0, 375, TVQGameCommunityAppreciationCell::cellHeight()));
    cell.setItem(notice);
    cell.layoutIfNeeded();
    EXPECT_EQ(cell.referencedContentLabel()->text(), c.quote);
    EXPECT_EQ(cell.nameLabel()->viewWithTag(UIViewAdditions::kAlertDotTag) != nullptr &&
                  !cell.nameLabel()->viewWithTag(UIViewAdditions::kAlertDotTag)->isHidden(),
              c.dot);
    // The card sits 8 points in with a 10-point gap under it; the quote ends 10 above its bottom.
    EXPECT_EQ(cell.frame(), ui::Rect(8, 0, 359, 105));
    EXPECT_DOUBLE_EQ(cell.referencedContentLabel()->frame().maxY(), 95);
    EXPECT_EQ(cell.titleLabel()->text(), "赞了Ta的帖子");
  }
  // A notice without its liked text quotes nothing after the author.
  auto bare = std::make_shared<TVQGameCommunityAppreciationCellModel>();
  bare->source_uname = "青鸟";
  EXPECT_EQ(TVQGameCommunityAppreciationCell::quoteOf(*bare), "  青鸟 : ");
}

}  // namespace
}  // namespace likes_given_e2e
