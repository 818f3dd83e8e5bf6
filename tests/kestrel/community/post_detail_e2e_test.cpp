// The post page against kestrel-services: a post with 45 comments paged by 20, likes of the
// post and of a comment, deleting a comment, a bookmark the server refuses, a delete of
// somebody else's post, a post that is gone, and the header's sizes.
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>
#include <nlohmann/json.hpp>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/accounts/tvq_game_user_manager.h"
#include "kestrel/community/detail/tvq_game_tweet_detail_table_view_controller.h"
#include "kestrel/community/publishing/tvq_game_post_tweet_view_controller.h"
#include "kestrel/community/views/tvq_game_tweet_comment_input_bar_view.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/shell/login/shell_account_session.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/hud/tvq_refresh_view.h"
#include "kestrel/uikit/share/tvq_game_community_share_view_controller.h"
#include "platform/net/image_cache.h"
#include "platform/net/network_activity.h"
#include "platform/sdk/share.h"
#include "platform/ui/image/bitmap.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/components/particle_burst_button.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/testing/input.h"
#include "services/core/faults.h"
#include "services/core/store.h"
#include "services/kestrel_services.h"
#include "tests/kestrel/uikit/uikit_test_support.h"
#include "tests/support/services.h"

namespace post_detail_e2e {
namespace {

using nlohmann::json;
using PostPage = TVQGameTweetDetailTableViewController;

class PostDetailTest : public test::UIKitTest {
 protected:
  void SetUp() override {
    UIKitTest::SetUp();
    registerCoreModels();
    registerCommentComposer();
    installShellAccountSession();
    services = test::startServices(root());
    ASSERT_TRUE(services);
  }
  void logIn(const std::string& account, const std::string& token) {
    auto user = std::make_shared<TVQGameChannelUserProfileChannelUserInfoModel>();
    user->account = account;
    user->uid = account == "player1" ? "1001" : "1002";
    TVQGameUserAccountManager::sharedUserAccountManager()->setCurrentUser(user);
    TVQGameUserManager::shareUserManager()->setupToken(token, account);
  }
  long long number(const std::string& sql) {
    auto rows = services->context().store().query(sql, json::array());
    return rows.empty() ? -1 : rows[0].begin()->get<long long>();
  }
  // Opens the page for a bare record of the post and waits for its first page.
  std::shared_ptr<PostPage> open(const std::string& feedID, bool waitForPost = true) {
    auto record = std::make_shared<TVQGameFeedItem>();
    record->feedID = feedID;
    page = PostPage::initWithFeedItem(record);
    navigation = showInNavigation(std::make_shared<ui::ViewController>());
    navigation->pushViewController(page, false);
    if (waitForPost) {
      EXPECT_TRUE(runUntil([&] { return page->detailItem() != nullptr; }));
    }
    runUntilIdle();
    return page;
  }
  void waitForRequests() {
    for (int round = 0; round < 3; ++round) {  // a reply may start the next request
      EXPECT_TRUE(runUntil([] { return net::NetworkActivityIndicatorManager::shared().activityCount() == 0; }));
      runUntilIdle();
    }
    settle(0.1);
  }
  void confirmAlert() {
    auto panels = ui::AlertPanel::visiblePanels();
    ASSERT_FALSE(panels.empty());
    auto alert = panels.back();
    EXPECT_EQ(alert->message(), "确定要删除吗？");
    for (long i = 0; i < alert->numberOfButtons(); ++i) {
      if (alert->buttonTitleAtIndex(i) == "确定") alert->tapButtonAtIndex(i);
    }
    settle(0.5);
  }
  // The text HUD on the window, or the short notice the share sheet puts there.
  std::string windowText() {
    for (const auto& view : window->subviews()) {
      auto notice = std::dynamic_pointer_cast<ui::Button>(view);
      if (notice && notice->frame().width() == 150 && notice->frame().height() == 50) return notice->currentTitle().value_or("");
    }
    for (const auto& view : window->subviews()) {
      auto hud = std::dynamic_pointer_cast<ui::ProgressHUD>(view);
      if (!hud) continue;
      auto text = hud->labelText().value_or(hud->detailsLabelText().value_or(""));
      if (!text.empty()) return text;
    }
    return "";
  }

  std::unique_ptr<services::KestrelServices> services;
  std::shared_ptr<PostPage> page;
  std::shared_ptr<ui::NavigationController> navigation;
};

TEST_F(PostDetailTest, CommentsComeTwentyToAPageUntilTheTotal) {
  open("3");
  ASSERT_TRUE(page->detailItem());
  EXPECT_EQ(page->title(), page->detailItem()->channelItem->title.description());  // a bare record takes the channel's
  EXPECT_EQ(page->comments().size(), 20u);
  EXPECT_EQ(page->comments().front()->floorNumber.longLongValue(), 1);
  for (size_t expected : {40u, 45u}) {
    page->loadMoreControl()->startLoadMoreRefreshing();
    ASSERT_TRUE(runUntil([&] { return page->comments().size() == expected; }));
    settle(0.1);
  }
  EXPECT_EQ(page->requestCurrentPage, 2);
  EXPECT_TRUE(page->loadMoreControl()->noMoreDataForLoaded());
  EXPECT_EQ(page->comments().back()->floorNumber.longLongValue(), 45);
  EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 45);
  // The header shows the whole post above the comments.
  EXPECT_EQ(page->tableView()->tableHeaderView(), page->tweetDetailMultipleView());
  EXPECT_EQ(page->tweetDetailMultipleView()->commentCountButton()->currentTitle(), "45");
}

TEST_F(PostDetailTest, LikingThePostAndACommentTogglesOnTheServer) {
  logIn("player2", "seed-token-player2");
  services->context().store().run("DELETE FROM community_feed_diggs WHERE uid = 1002 AND feed_id = 3", json::array());
  services->context().store().run("UPDATE community_feeds SET digg_count = 0 WHERE feed_id = 3", json::array());
  open("3");
  auto like = page->tweetCommentInputBarView()->likeButton();
  EXPECT_TRUE(like->titleLabel()->isHidden());  // no count shown while nobody likes it
  for (bool liked : {true, false}) {
    SCOPED_TRACE(liked);
    page->likeAction(like);
    waitForRequests();
    EXPECT_EQ(page->detailItem()->isDigg, liked);
    EXPECT_EQ(like->isSelected(), liked);
    EXPECT_TRUE(like->isEnabled());
    EXPECT_EQ(page->detailItem()->diggCount.longLongValue(), liked ? 1 : 0);
    EXPECT_EQ(page->feedItem->diggCount.longLongValue(), liked ? 1 : 0);  // the opener's record follows
    EXPECT_EQ(like->titleLabel()->isHidden(), !liked);
    EXPECT_EQ(number("SELECT COUNT(*) FROM community_feed_diggs WHERE uid = 1002 AND feed_id = 3"), liked ? 1 : 0);
  }

  auto comment = page->comments()[2];
  const bool before = comment->isDigg;
  const long long count = comment->diggCount.longLongValue();
  auto cell = std::dynamic_pointer_cast<TVQGameTweetCommentTableViewCell>(
      page->cellForRowAtIndexPath(*page->tableView(), ui::IndexPath(0, 2)));
  ASSERT_TRUE(cell);
  cell->operationClicked();
  cell->operationClicked();  // while the first is out: nothing more is sent
  waitForRequests();
  EXPECT_EQ(comment->isDigg, !before);
  EXPECT_EQ(comment->diggCount.longLongValue(), before ? count - 1 : count + 1);
  EXPECT_EQ(number("SELECT COUNT(*) FROM community_comment_diggs WHERE uid = 1002 AND comment_id = " +
                   comment->commentID.description()),
            before ? 0 : 1);
}

// The like's answer is held while the player pulls the page down: the reloaded post already
// counts the like, and the late answer does not count it again.
TEST_F(PostDetailTest, ALikeAnsweredAfterAPullDownIsNotCountedTwice) {
  logIn("player2", "seed-token-player2");
  services->context().store().run("DELETE FROM community_feed_diggs WHERE uid = 1002 AND feed_id = 3", json::array());
  services->context().store().run("UPDATE community_feeds SET digg_count = 4 WHERE feed_id = 3", json::array());
  open("3");
  settle(1);
  const auto shown = page->detailItem();
  auto like = page->tweetCommentInputBarView()->likeButton();

  waitForRequests();  // the delay holds the next reply: the like's, not a load still out
  services->injectFault("community", services::Fault{services::Fault::Kind::Delay, 1, "600"});
  ASSERT_TRUE(ui::input::tap(like));
  ASSERT_TRUE(runUntil([&] { return number("SELECT digg_count FROM community_feeds WHERE feed_id = 3") == 5; }));
  pullDown(page->tableView());
  ASSERT_TRUE(pump([&] { return page->detailItem() != shown; }));
  settle(1);
  ASSERT_EQ(page->detailItem()->diggCount.longLongValue(), 5);

  services->releaseDelays();
  waitForRequests();
  EXPECT_EQ(page->detailItem()->diggCount.longLongValue(), 5);
  EXPECT_EQ(page->tweetCommentInputBarView()->diggCount(), 5);
  EXPECT_EQ(page->feedItem->diggCount.longLongValue(), 5);
  EXPECT_TRUE(like->isSelected());
  EXPECT_TRUE(like->isEnabled());
}

// The other way round: the page pulled down first, that read held; the like answered meanwhile.
// The read, asked before the like, undoes nothing when it comes: the like and its count stay.
TEST_F(PostDetailTest, APullDownAnsweredAfterALikeLeavesTheLikeShown) {
  logIn("player2", "seed-token-player2");
  services->context().store().run("DELETE FROM community_feed_diggs WHERE uid = 1002 AND feed_id = 3", json::array());
  services->context().store().run("UPDATE community_feeds SET digg_count = 4 WHERE feed_id = 3", json::array());
  open("3");
  settle(1);
  auto like = page->tweetCommentInputBarView()->likeButton();
  waitForRequests();
  services->injectFault("community", services::Fault{services::Fault::Kind::Delay, 1, "600"});
  pullDown(page->tableView());
  settle(1);
  const auto shown = page->detailItem();
  ASSERT_TRUE(ui::input::tap(like));
  ASSERT_TRUE(pump([&] { return like->isSelected(); }));
  ASSERT_EQ(page->tweetCommentInputBarView()->diggCount(), 5);

  services->releaseDelays();
  ASSERT_TRUE(pump([&] { return page->detailItem() != shown; }));
  waitForRequests();
  EXPECT_TRUE(like->isSelected());
  EXPECT_TRUE(page->detailItem()->isDigg);
  EXPECT_EQ(page->tweetCommentInputBarView()->diggCount(), 5);
  EXPECT_EQ(number("SELECT digg_count FROM community_feeds WHERE feed_id = 3"), 5);
}

// A comment deleted by touch, its answer held while the player pulls the page down: the reloaded
// post already counts one comment less, and the late answer takes nothing more from it, here or
// in the opener's record.
TEST_F(PostDetailTest, ACommentDeleteAnsweredAfterAPullDownIsNotCountedTwice) {
  auto& store = services->context().store();
  const std::string first = "(SELECT comment_id FROM community_comments WHERE feed_id = 3 AND is_del = 0 ORDER BY floor LIMIT 1)";
  store.run("UPDATE community_comments SET uid = 1001 WHERE comment_id = " + first, json::array());
  const auto comments = "SELECT comment_count FROM community_feeds WHERE feed_id = 3";
  const long long before = number(comments);
  logIn("player1", "seed-token-player1");
  open("3");
  settle(1);
  const auto shown = page->detailItem();
  ASSERT_EQ(shown->commentCount.longLongValue(), before);
  auto row = std::dynamic_pointer_cast<TVQGameTweetCommentTableViewCell>(
      page->tableView()->cellForRowAtIndexPath(ui::IndexPath(0, 0)));
  ASSERT_TRUE(row);
  ASSERT_TRUE(ui::input::tap(row->deleteButton()));
  settle(0.5);
  auto panels = ui::AlertPanel::visiblePanels();
  ASSERT_FALSE(panels.empty());
  std::shared_ptr<ui::Button> sure;
  for (long i = 0; i < panels.back()->numberOfButtons(); ++i) {
    if (panels.back()->buttonTitleAtIndex(i) == "确定") sure = panels.back()->buttons()[static_cast<size_t>(i)];
  }
  ASSERT_TRUE(sure);

  waitForRequests();  // the delay holds the next reply: the delete's
  services->injectFault("community", services::Fault{services::Fault::Kind::Delay, 1, "600"});
  ASSERT_TRUE(ui::input::tap(sure));
  ASSERT_TRUE(runUntil([&] { return number(comments) == before - 1; }));
  pullDown(page->tableView());
  ASSERT_TRUE(pump([&] { return page->detailItem() != shown; }));
  settle(1);
  ASSERT_EQ(page->detailItem()->commentCount.longLongValue(), before - 1);

  services->releaseDelays();
  waitForRequests();
  EXPECT_EQ(page->detailItem()->commentCount.longLongValue(), before - 1);
  EXPECT_EQ(page->tweetDetailMultipleView()->commentCountButton()->currentTitle(), std::to_string(before - 1));
  EXPECT_EQ(page->feedItem->commentCount.longLongValue(), before - 1);
}

TEST_F(PostDetailTest, OnlyTheAuthorDeletesAndTheServerRefusesAnyoneElse) {
  // Post 3 and its comments are somebody else's but for the 20th comment, player1's: only that row
  // offers delete.
  auto& store = services->context().store();
  store.run("UPDATE community_feeds SET uid = 1003 WHERE feed_id = 3", json::array());
  store.run("UPDATE community_channels SET uid = 1014 WHERE channel_id = (SELECT channel_id FROM community_feeds "
            "WHERE feed_id = 3)",
            json::array());
  store.run("UPDATE community_comments SET uid = 1003 WHERE feed_id = 3 AND uid = 1001", json::array());
  const std::string twentieth = "(SELECT comment_id FROM community_comments WHERE feed_id = 3 AND is_del = 0 ORDER BY floor "
                               "LIMIT 1 OFFSET 19)";
  store.run("UPDATE community_comments SET uid = 1001 WHERE comment_id = " + twentieth, json::array());
  const long long nextFloor = number("SELECT floor FROM community_comments WHERE feed_id = 3 AND is_del = 0 ORDER BY floor "
                                     "LIMIT 1 OFFSET 20");
  logIn("player1", "seed-token-player1");
  open("3");
  for (long row = 0; row < 20; ++row) {
    auto cell = std::dynamic_pointer_cast<TVQGameTweetCommentTableViewCell>(
        page->cellForRowAtIndexPath(*page->tableView(), ui::IndexPath(0, row)));
    EXPECT_EQ(cell->deleteButton()->isHidden(), row != 19) << row;
  }
  auto mine = page->comments()[19];
  page->deleteCommentActionWithCommentItem(mine);
  confirmAlert();
  waitForRequests();
  EXPECT_EQ(page->comments().size(), 19u);
  EXPECT_EQ(page->detailItem()->commentCount.longLongValue(), 44);
  EXPECT_EQ(number("SELECT is_del FROM community_comments WHERE comment_id = " + mine->commentID.description()), 1);
  // A pull-down shows what the server keeps: the next comment moved up.
  page->startPullDownRefreshing();
  waitForRequests();
  EXPECT_EQ(page->comments().size(), 20u);
  EXPECT_EQ(page->comments()[19]->floorNumber.longLongValue(), nextFloor);

  // Somebody else's comment and post: the server says no and nothing changes.
  auto other = page->comments()[0];
  page->deleteCommentActionWithCommentItem(other);
  confirmAlert();
  waitForRequests();
  EXPECT_EQ(page->comments().size(), 20u);
  EXPECT_EQ(number("SELECT is_del FROM community_comments WHERE comment_id = " + other->commentID.description()), 0);
  page->deleteFeedAction();
  confirmAlert();
  waitForRequests();
  EXPECT_EQ(navigation->topViewController(), page);
  EXPECT_EQ(number("SELECT is_del FROM community_feeds WHERE feed_id = 3"), 0);
}

TEST_F(PostDetailTest, ABookmarkTheServerRefusesIsUndone) {
  logIn("player2", "seed-token-player2");
  open("3");
  auto header = page->tweetDetailMultipleView();
  const bool before = header->isFavorite();
  page->favoriteTweet();
  waitForRequests();
  EXPECT_EQ(header->isFavorite(), !before);
  EXPECT_EQ(page->detailItem()->isMark, !before);

  // The login has expired now: the server refuses, and the star goes back.
  TVQGameUserManager::shareUserManager()->setupToken("expired-token", "player2");
  page->favoriteTweet();
  EXPECT_EQ(header->isFavorite(), before);  // flipped at once
  waitForRequests();
  EXPECT_EQ(header->isFavorite(), !before);
}

// The player taps a like, a comment's like or the bookmark and switches to another account
// before the answer: the answer is the first account's, so nothing of it shows to the second —
// no reward notice or "收藏成功" over the window, no like lit on the post or the comment.
TEST_F(PostDetailTest, AnAnswerForTheAccountSwitchedFromShowsNothing) {
  struct Case {
    const char* name;
    std::function<ui::ViewPtr(PostPage&)> control;
    std::function<bool(PostPage&)> liked;  // what the answer would light, if anything
  };
  const Case cases[] = {
      {"the post's like", [](PostPage& p) -> ui::ViewPtr { return p.tweetCommentInputBarView()->likeButton(); },
       [](PostPage& p) { return p.tweetCommentInputBarView()->likeButton()->isSelected() || p.detailItem()->isDigg; }},
      {"a comment's like",
       [](PostPage& p) -> ui::ViewPtr {
         p.tableView()->scrollToRowAtIndexPath(ui::IndexPath(0, 0), ui::TableViewScrollPosition::Middle, false);
         p.tableView()->layoutIfNeeded();
         auto cell = std::dynamic_pointer_cast<TVQGameTweetCommentTableViewCell>(p.tableView()->cellForRowAtIndexPath(ui::IndexPath(0, 0)));
         return cell ? cell->operationButton() : nullptr;
       },
       [](PostPage& p) { return p.comments()[0]->isDigg; }},
      {"the bookmark",
       [this](PostPage& p) -> ui::ViewPtr {
         // "收藏" in the share sheet of the page's "more" button.
         if (!ui::input::tap(p.navigationItem()->rightBarButtonItem()->view())) return nullptr;
         settle(1.0);
         auto sheet = p.shareViewController();
         std::function<ui::ViewPtr(const ui::ViewPtr&)> find = [&](const ui::ViewPtr& view) -> ui::ViewPtr {
           auto button = std::dynamic_pointer_cast<TVQGameCommunityShareViewButton>(view);
           if (button && button->currentTitle() == "收藏") return button;
           for (const auto& sub : view->subviews()) {
             if (auto found = find(sub)) return found;
           }
           return nullptr;
         };
         return sheet ? find(sheet->view()) : nullptr;
       },
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* sql : {"DELETE FROM community_feed_diggs WHERE feed_id = 3", "DELETE FROM community_comment_diggs",
                            "DELETE FROM community_task_done"}) {
      services->context().store().run(sql, json::array());
    }
    logIn("player2", "seed-token-player2");
    open("3");
    waitForRequests();
    auto control = c.control(*page);
    ASSERT_TRUE(control);
    services->injectFault("community", services::Fault{services::Fault::Kind::Delay, 5, "600"});
    ASSERT_TRUE(ui::input::tap(control));
    settle(0.2);
    logIn("player1", "seed-token-player1");
    const auto before = test::windowViews(*window);
    services->releaseDelays();
    std::vector<std::string> appeared;
    for (int step = 0; step < 40; ++step) {
      advance(0.1);
      runUntil([] { return false; }, 0.05);  // the reply comes in real time
      for (auto& name : test::viewsShownSince(*window, before)) appeared.push_back(std::move(name));
    }
    waitForRequests();
    EXPECT_TRUE(appeared.empty()) << appeared.front();
    if (c.liked) {
      EXPECT_FALSE(c.liked(*page));
    }
    if (std::string(c.name) != "a comment's like") {
      // Where player2 stays, the same answer shows its notice (once the page, shown all along, has
      // read the post again for player2).
      logIn("player2", "seed-token-player2");
      for (const char* sql : {"DELETE FROM community_feed_diggs WHERE feed_id = 3", "DELETE FROM community_task_done"}) {
        services->context().store().run(sql, json::array());
      }
      waitForRequests();
      settle(1);
      std::set<const ui::View*> shownBefore;
      for (const auto& view : window->subviews()) shownBefore.insert(view.get());
      ASSERT_TRUE(ui::input::tap(c.control(*page)));
      bool shown = false;
      for (int step = 0; step < 40 && !shown; ++step) {
        advance(0.1);
        runUntil([] { return false; }, 0.05);
        for (const auto& view : window->subviews()) shown = shown || (!shownBefore.count(view.get()) && !view->isHidden());
      }
      EXPECT_TRUE(shown);
    }
  }
}

TEST_F(PostDetailTest, APostThatIsGoneClosesItsPage) {
  services->context().store().run("UPDATE community_feeds SET is_del = 1 WHERE feed_id = 4", json::array());
  open("4", false);
  waitForRequests();
  EXPECT_EQ(navigation->topViewController(), page);  // it waits a moment, touches blocked
  EXPECT_FALSE(page->view()->isUserInteractionEnabled());
  settle(0.5);
  EXPECT_NE(navigation->topViewController(), page);
  EXPECT_FALSE(page->detailItem());
}

TEST_F(PostDetailTest, PicturesKeepTheirProportionsAndAPictureWithoutSizeIsSquare) {
  struct Case {
    const char* width;
    const char* height;
    double shown;
  } cases[] = {{"800", "600", 225}, {"600", "900", 450}, {"0", "600", 300}, {"", "", 300}, {"abc", "5", 300}};
  for (const auto& c : cases) {
    TVQGameImageItem photo;
    if (*c.width) photo.width = c.width;
    if (*c.height) photo.height = c.height;
    EXPECT_DOUBLE_EQ(TVQGameTweetDetailMultipleView::photoHeightForWidth(photo, 300), c.shown) << c.width << "x" << c.height;
  }
}

// The name's font needs more than 16 points of line: the name is held to 16 and the badge
// beside it is as high, 6 wider than its title.
TEST_F(PostDetailTest, TheAuthorLineIsAtMostSixteenHighAndTheBadgeAsHigh) {
  auto header = TVQGameTweetDetailMultipleView::create(ui::Rect(0, 0, 320, 200));
  auto strip = header->tweetUserInfoView();
  strip->nickNameLabel()->setText("晨星");
  strip->userGropButton()->setTitle("官方", ui::ControlState::Normal);
  header->reloadData();
  const ui::Rect name = strip->nickNameLabel()->frame(), badge = strip->userGropButton()->frame();
  EXPECT_GT(std::ceil(strip->nickNameLabel()->font().lineHeight()), 16);
  EXPECT_EQ(name.height(), 16);
  EXPECT_EQ(badge.height(), 16);
  EXPECT_EQ(badge.x(), name.maxX() + 4);
  EXPECT_EQ(badge.y(), 17) << "the badge keeps its own line";
  EXPECT_GT(badge.width(), 6);
}

}  // namespace

namespace {

TEST_F(PostDetailTest, TheShareSheetSharesThePostAndAnswersEachCode) {
  sdk::ShareSDK::setInstalled(sdk::SocialApp::WeChat, true);
  sdk::ShareSDK::setInstalled(sdk::SocialApp::QQ, false);
  logIn("player2", "seed-token-player2");
  open("3");
  struct Case {
    int code;
    const char* message;
    bool stays;
  } cases[] = {{200, "分享成功", false}, {5016, "请不要重复分享相同内容", true}, {5050, "分享失败", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    page->shareAction();
    auto sheet = page->shareViewController();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(runUntil([&] { return sheet->urlString.has_value(); }));  // the server's address
    settle(0.5);
    // Player2 is not the author: no delete; the messenger is installed, QQ is not.
    EXPECT_EQ(sheet->imageNamesArray(), (std::vector<std::string>{"wechat", "pengyouquan", "sina", "favorite_normal",
                                                                  "copy", "sms", "report"}));
    EXPECT_TRUE(page->tweetCommentInputBarView()->isHidden());
    sdk::ShareSDK::setResponseCode(sdk::kShareToSina, c.code);
    const auto before = sdk::ShareSDK::shares().size();
    sheet->buttonClicked(*sheet->buttonNamed("sina"));
    ASSERT_TRUE(runUntil([&] { return !windowText().empty(); }));
    EXPECT_EQ(windowText(), c.message);
    ASSERT_EQ(sdk::ShareSDK::shares().size(), before + 1);
    const auto shared = sdk::ShareSDK::shares().back();
    EXPECT_EQ(shared.service, "sina");
    EXPECT_NE(shared.content.text->find(*sheet->urlString), std::string::npos);  // the microblog gets the link
    EXPECT_NE(shared.content.text->find("很精彩，快来看看吧"), std::string::npos);
    settle(1.5);
    EXPECT_EQ(page->presentedViewController() == sheet, c.stays);
    EXPECT_EQ(page->tweetCommentInputBarView()->isHidden(), c.stays);
    if (c.stays) sheet->cancelButtonClicked();
    settle(1.0);
  }
}

// Post 5 has a picture: the sheet, opened by the page's "more" button, shares that picture as
// the header loaded it, not a snapshot of the page.
TEST_F(PostDetailTest, APostWithPicturesSharesItsFirstPicture) {
  logIn("player2", "seed-token-player2");
  open("5");
  ASSERT_TRUE(page->detailItem()->attachResourceItem);
  const std::string url = page->detailItem()->attachResourceItem->imageItems->front()->url.description();
  ASSERT_TRUE(runUntil([&] { return net::ImageCache::shared()->diskImageExists(url); }));
  auto stored = ui::Image::withData(*net::ImageCache::shared()->dataFromDisk(url));
  ASSERT_TRUE(stored);

  ASSERT_TRUE(ui::input::tap(page->navigationItem()->rightBarButtonItem()->view()));
  settle(0.5);
  auto sheet = page->shareViewController();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->iconImageUrlString, url);
  ASSERT_TRUE(sheet->imageToShare);
  EXPECT_EQ(sheet->imageToShare->size(), stored->size());
  EXPECT_NE(sheet->imageToShare->size(), page->view()->bounds().size);
}

TEST_F(PostDetailTest, OnlyTheAuthorIsOfferedDeleteInTheSheetAndLargePicturesShrink) {
  logIn("player1", "seed-token-player1");
  open("1");  // player1's post
  page->shareAction();
  auto sheet = page->shareViewController();
  ASSERT_TRUE(sheet);
  settle(0.5);
  EXPECT_TRUE(sheet->buttonNamed("delete"));
  sheet->cancelButtonClicked();
  settle(1.0);

  ui::Bitmap noise(600, 600);
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 600; ++x) {
      const std::uint32_t r = (x * 7 ^ y * 13) & 0xFF, g = (x * y) & 0xFF;
      noise.setPixel(x, y, 0xFF000000u | (r << 16) | (g << 8) | 90u);
    }
  }
  auto big = ui::Image::withBitmap(noise);
  ASSERT_GT(big->jpegData(1.0).size(), TVQGameCommunityShareViewController::kLargestSharedJPEG);
  auto small = TVQGameCommunityShareViewController::compressedImage(big);
  EXPECT_LE(small->jpegData(1.0).size(), TVQGameCommunityShareViewController::kLargestSharedJPEG);
  EXPECT_LT(small->size().width, 600);
  auto tiny = ui::Image::withColor(ui::Color::white(), ui::Size(10, 10), 1);
  EXPECT_EQ(TVQGameCommunityShareViewController::compressedImage(tiny), tiny);
}

// A post opened from a list while the community fails: under its network-failure view the bar
// reads the list's count of likes, 18, not "0"; a bare record (an id alone) reads no count.
TEST_F(PostDetailTest, UnderItsFailureViewTheBarReadsTheLikesTheListShowed) {
  services->injectFault("community", services::Fault{services::Fault::Kind::Status, 100, "500"});
  for (const bool bare : {false, true}) {
    SCOPED_TRACE(bare ? "a bare record" : "a list's record");
    auto record = std::make_shared<TVQGameFeedItem>();
    record->feedID = "3";
    if (!bare) record->diggCount = ModelValue::integer(18);
    page = PostPage::initWithFeedItem(record);
    navigation = showInNavigation(std::make_shared<ui::ViewController>());
    navigation->pushViewController(page, false);
    ASSERT_TRUE(runUntil([&] {
      auto failed = UIViewControllerAdditions::netFailedView(*page);
      return failed && !failed->isHidden();
    }));
    settle(0.5);
    auto like = page->tweetCommentInputBarView()->likeButton();
    if (bare) {
      EXPECT_TRUE(like->titleLabel()->isHidden());
    } else {
      EXPECT_EQ(like->currentTitle().value_or(""), "18");
      EXPECT_FALSE(like->titleLabel()->isHidden());
    }
    navigation->popViewController(false);
    page.reset();
    settle(0.5);
  }
}

}  // namespace
}  // namespace post_detail_e2e
