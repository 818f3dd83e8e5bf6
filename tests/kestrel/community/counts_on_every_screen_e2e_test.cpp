// The whole app's counts against kestrel-services: the player walks the changes that move a
// count shown on more than one screen (a post published, refused and kept as a draft, resent
// from the draft box; liked and unliked; a comment written and deleted; a player followed and
// unfollowed; the post deleted), by taps and typing, with the screens that show those counts
// alive under the one acted on (the player's own profile, the channel, the post, the personal
// tab). After each change every shown count is what the services hold (the drafts, what the
// device keeps).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kestrel/community/channel/tvq_game_channel_detail_table_view_controller.h"
#include "kestrel/community/data/tvq_game_draft_box_manager.h"
#include "kestrel/community/detail/tvq_game_channel_user_profile_view_controller.h"
#include "kestrel/community/detail/tvq_game_channel_user_profile_views.h"
#include "kestrel/community/detail/tvq_game_tweet_comment_table_view_cell.h"
#include "kestrel/community/detail/tvq_game_tweet_detail_multiple_view.h"
#include "kestrel/community/detail/tvq_game_tweet_detail_table_view_controller.h"
#include "kestrel/community/publishing/tvq_game_draft_box_table_view_cell.h"
#include "kestrel/community/publishing/tvq_game_draft_box_table_view_controller.h"
#include "kestrel/community/publishing/tvq_game_post_tweet_view_controller.h"
#include "kestrel/community/views/tvq_game_channel_tweet_table_view_cell.h"
#include "kestrel/community/views/tvq_game_tweet_comment_input_bar_view.h"
#include "kestrel/app/app_classes.h"
#include "kestrel/personal/tab/tvq_game_person_info_table_vc.h"
#include "kestrel/uikit/share/tvq_game_community_share_view_controller.h"
#include "kestrel/uikit/text/place_holder_text_view.h"
#include "platform/ui/components/particle_burst_button.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "platform/ui/testing/input.h"
#include "services/community_publish.h"
#include "services/core/store.h"
#include "tests/kestrel/community/community_screens_support.h"

namespace {

using nlohmann::json;
using ChannelPage = community::TVQGameChannelDetailTableViewController;
using PostPage = TVQGameTweetDetailTableViewController;
using ProfilePage = TVQGameChannelUserProfileViewController;

// Drives the whole app against the running services and, after each change, compares every count
// the live screens show with what the services' store holds. SetUp logs the player in. The test
// builds a four-tab bar: the community navigation holds the player's own profile with the channel
// pushed above it, and the last tab holds the personal page. The helpers community,
// personalNavigation, top, push and tapBack walk that stack, while publish and draftsRow act only
// through taps, typing and drags. expectCountsAsHeld reads the store by SQL and the draft manager,
// so callers first wait until requests and the draft queue are idle.
class CountsOnEveryScreenTest : public test::CommunityScreensTest {
 protected:
  // The base fixture's setup must run before anything here uses its services or window. The SQL
  // below treats uid 1001 as the player who logs in here.
  void SetUp() override {
    CommunityScreensTest::SetUp();
    registerKestrelClasses();
    TVQGameDraftBoxTableViewCell::registerNib();
    logIn("player1");
  }

  // Tab 0 is the community navigation the test installs. The cast yields null if that tab holds
  // some other controller type.
  std::shared_ptr<ui::NavigationController> community() {
    return std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers()[0]);
  }
  // Tab 3 is the navigation whose root is the personal page.
  std::shared_ptr<ui::NavigationController> personalNavigation() {
    return std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers()[3]);
  }
  template <class Page>
  std::shared_ptr<Page> top(const std::shared_ptr<ui::NavigationController>& navigation) {
    // Returns null when the top page is not a Page, so a caller can test for a page type and use
    // it in one call.
    return std::dynamic_pointer_cast<Page>(navigation->topViewController());
  }
  void push(const ui::ViewControllerPtr& page) {
    // The page is pushed without animation, and its first requests are awaited so its counts are
    // loaded before anything reads them.
    community()->pushViewController(page, false);
    waitForRequests();
  }
  void tapBack() {
    // The page is captured first so the wait below can tell that it has left. A failed ASSERT here
    // returns only from this helper, which is why the change loop checks HasFatalFailure.
    auto page = community()->topViewController();
    const auto& items = page->navigationItem()->leftBarButtonItems();
    ASSERT_FALSE(items.empty());
    ASSERT_TRUE(ui::input::tap(items.back()->view()));
    // The pump waits for any different top page rather than a particular one, because going back
    // may land on either the post page or the channel.
    ASSERT_TRUE(pump([&] { return community()->topViewController() != page; }));
    waitForRequests();
  }
  // The channel's post button, the composer it presents, the text typed and "发布".
  void publish(const std::string& text) {
    auto channel = top<ChannelPage>(community());
    ASSERT_TRUE(channel);
    const auto& items = channel->navigationItem()->rightBarButtonItems();
    // The channel must show exactly two right items, and the second one is taken to be the post
    // button.
    ASSERT_EQ(items.size(), 2u);
    ASSERT_TRUE(ui::input::tap(items[1]->view()));
    settle();
    auto presented = std::dynamic_pointer_cast<ui::NavigationController>(channel->presentedViewController());
    ASSERT_TRUE(presented);
    auto composer = std::dynamic_pointer_cast<TVQGamePostTweetViewController>(presented->topViewController());
    ASSERT_TRUE(composer);
    ASSERT_TRUE(ui::input::tap(composer->textView()));
    ASSERT_TRUE(ui::input::typeText(text));
    ASSERT_TRUE(ui::input::tap(composer->navigationItem()->rightBarButtonItem()->view()));
    // The composer's dismissal marks the end of publishing. Requests are awaited on both sides of
    // the draft queue's idle wait, so whatever either one leaves pending has finished before
    // counts are read.
    ASSERT_TRUE(pump([&] { return !channel->presentedViewController(); }));
    waitForRequests();
    TVQGameDraftBoxManager::manager()->queue()->waitIdle();
    waitForRequests();
  }

  // The personal tab's "草稿箱" row, the menu dragged up until it shows.
  std::shared_ptr<InfoTableViewCell> draftsRow() {
    auto table = personal->tableView();
    // Section 1, row 8 is the drafts row, as the comment above names it.
    const ui::IndexPath drafts(1, 8);
    table->layoutIfNeeded();
    // The loop makes at most ten drags and stops as soon as the row has a cell. If it never gets
    // one, the cast below returns null and the caller's ASSERT fails.
    for (int drags = 0; drags < 10 && !table->cellForRowAtIndexPath(drafts); ++drags) {
      const ui::Rect area = table->bounds();
      // Dragging from 70% to 30% of the visible height scrolls the menu up by about 40% of the
      // screen each time.
      ui::input::drag(table, {area.midX(), area.minY() + area.height() * 0.7}, {area.midX(), area.minY() + area.height() * 0.3});
      settle();
    }
    return std::dynamic_pointer_cast<InfoTableViewCell>(table->cellForRowAtIndexPath(drafts));
  }
  long long stored(const std::string& sql) { return number(sql); }
  // A count of 100 or more shows as "99+", so 100 gives "99+" and 99 gives "99". This cap is
  // applied to likes and to the channel rows' comment counts. The post page's comment count and
  // the profile counts are compared uncapped.
  static std::string capped(long long count) { return count >= 100 ? "99+" : std::to_string(count); }

  // Every count the screens alive show, against the services; the personal tab's, shown again.
  void expectCountsAsHeld() {
    // The profile checks run only while the community root is a ProfilePage, which is the player's
    // own profile installed by the test.
    if (auto me = std::dynamic_pointer_cast<ProfilePage>(community()->viewControllers().front())) {
      auto header = me->header();
      EXPECT_EQ(header->followButton()->countLabel()->text(),
                std::to_string(stored("SELECT COUNT(*) FROM community_follows WHERE uid = 1001")))
          << "my profile's followings";
      EXPECT_EQ(header->fansButton()->countLabel()->text(),
                std::to_string(stored("SELECT COUNT(*) FROM community_follows WHERE follow_uid = 1001")))
          << "my profile's fans";
      // Deleted posts (is_del = 1) are left out. The header label and the profile's posts section
      // must both equal this number.
      const auto posts = stored("SELECT COUNT(*) FROM community_feeds WHERE uid = 1001 AND is_del = 0");
      EXPECT_EQ(header->tweetButton()->countLabel()->text(), std::to_string(posts)) << "my profile's posts";
      EXPECT_EQ(me->totalDiscussionsCount(), posts) << "my profile's posts section";
    }
    // Every page in the stack is checked, not only the top one, because the screens underneath
    // must also follow each change.
    for (const auto& page : community()->viewControllers()) {
      if (auto channel = std::dynamic_pointer_cast<ChannelPage>(page)) {
        EXPECT_EQ(channel->channelHeaderView()->tweetCountLabel()->text(),
                  std::to_string(stored("SELECT feed_num FROM community_channels WHERE channel_id = 1")))
            << "the channel's header";
        // Layout comes first so that visibleCells reflects the data the channel currently holds.
        channel->tableView()->layoutIfNeeded();
        for (const auto& cell : channel->tableView()->visibleCells()) {
          auto row = std::dynamic_pointer_cast<TVQGameChannelTweetTableViewCell>(cell);
          // Cells that are not post rows, or rows without a feed item, have no counts to compare.
          if (!row || !row->feedItem()) continue;
          const std::string post = row->feedItem()->feedID.description();
          EXPECT_EQ(row->tweetOperationView()->likeCountButton()->currentTitle(),
                    capped(stored("SELECT digg_count FROM community_feeds WHERE feed_id = " + post)))
              << "the channel's row of post " << post;
          EXPECT_EQ(row->tweetOperationView()->commentCountButton()->currentTitle(),
                    capped(stored("SELECT comment_count FROM community_feeds WHERE feed_id = " + post)))
              << "the channel's row of post " << post;
        }
      }
      // A post page is checked only once its detail has loaded. Before that, its buttons show no
      // counts from the services.
      if (auto post = std::dynamic_pointer_cast<PostPage>(page); post && post->detailItem()) {
        const std::string id = post->feedItem->feedID.description();
        EXPECT_EQ(post->tweetDetailMultipleView()->commentCountButton()->currentTitle(),
                  std::to_string(stored("SELECT comment_count FROM community_feeds WHERE feed_id = " + id)))
            << "the post page's comments";
        EXPECT_EQ(post->tweetCommentInputBarView()->likeButton()->currentTitle(),
                  capped(stored("SELECT digg_count FROM community_feeds WHERE feed_id = " + id)))
            << "the post page's likes";
      }
      // The player's own profile was checked above as the root, so only other players' profiles
      // are taken here, by their fan count.
      if (auto other = std::dynamic_pointer_cast<ProfilePage>(page); other && other->uid != "1001") {
        EXPECT_EQ(other->header()->fansButton()->countLabel()->text(),
                  std::to_string(stored("SELECT COUNT(*) FROM community_follows WHERE follow_uid = " + other->uid)))
            << "the fans of " << other->uid;
      }
    }
    // The drafts count can only be read with the personal tab shown. Tab 0 is selected again
    // afterwards, so the next change starts from the community stack.
    tabs->tapTab(3);
    settle();
    auto row = draftsRow();
    ASSERT_TRUE(row);
    // The drafts row must show the draft manager's count of failed posts.
    EXPECT_EQ(row->desLabel()->text(), std::to_string(TVQGameDraftBoxManager::manager()->numberOfFailureTweetItem()))
        << "the personal tab's drafts";
    tabs->tapTab(0);
    settle();
  }

  std::shared_ptr<ui::TabBarController> tabs;
  std::shared_ptr<TVQGamePersonInfoTableVC> personal;
};

TEST_F(CountsOnEveryScreenTest, EveryCountShownFollowsEveryChangeThatMovesIt) {
  // The player does not follow player2 yet.
  services->context().store().run("DELETE FROM community_follows WHERE uid = 1001 AND follow_uid = 1002", json::array());
  // Four tabs: the player's own profile on the community's, the personal tab last.
  tabs = ui::TabBarController::make();
  // The personal page is created by class name. The ASSERT stops the test if that name yields no
  // controller of this type.
  personal = std::dynamic_pointer_cast<TVQGamePersonInfoTableVC>(ui::ViewController::create("TVQGamePersonInfoTableVC"));
  ASSERT_TRUE(personal);
  // Tabs 1 and 2 are empty placeholders that only fill the positions between the community tab and
  // the personal tab.
  tabs->setViewControllers({std::make_shared<ui::NavigationController>(ProfilePage::initWithUidString("1001")),
                            std::make_shared<ui::NavigationController>(ui::ViewController::make()),
                            std::make_shared<ui::NavigationController>(ui::ViewController::make()),
                            std::make_shared<ui::NavigationController>(personal)});
  tabs->setSelectedIndex(0);
  window->setRootViewController(tabs);
  window->layoutIfNeeded();
  waitForRequests();
  tapAwayGuides();
  // Only the channel id is set. It is 1, the channel whose feed_num the checks read.
  auto channel = std::make_shared<TVQGameChannelItem>();
  channel->channelID = ModelValue("1");
  push(TVQGameChannelDetailTableViewController::initWithChannelItem(channel));
  tapAwayGuides();
  ASSERT_TRUE(top<ChannelPage>(community()));
  // The counts are checked once before any change, as a baseline.
  expectCountsAsHeld();

  // The first change fills this with the new post's id, and the third change reads it, so the
  // order of the vector matters.
  std::string own;  // the post published below
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"a post published in the channel",
       [&] {
         publish("counted everywhere");
         // The largest of the player's feed ids is taken as the post just published.
         own = std::to_string(stored("SELECT MAX(feed_id) FROM community_feeds WHERE uid = 1001"));
       }},
      {"a post refused and kept in the draft box",
       [&] {
         // The next create_feed request is refused with the given message, so this publish ends up
         // as a draft instead of a post. The drafts count then rises by one.
         services::refuseNextPublishing(services->context(), "create_feed", 0, "发帖失败");
         publish("kept for later");
       }},
      {"the published post opened from the channel and liked",
       [&] {
         auto list = top<ChannelPage>(community());
         const auto& posts = list->normalDataSource();
         auto it = std::find_if(posts.begin(), posts.end(), [&](const auto& post) { return post->feedID.description() == own; });
         ASSERT_NE(it, posts.end());
         // The channel's post rows start two rows down in section 0. For example, a post at index
         // 0 of the data source is in row 2.
         auto row = list->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(static_cast<long>(it - posts.begin()) + 2, 0));
         ASSERT_TRUE(row);
         ASSERT_TRUE(ui::input::tap(row));
         // The wait lasts until a post page is on top and its detail has loaded.
         ASSERT_TRUE(pump([&] { return top<PostPage>(community()) && top<PostPage>(community())->detailItem(); }));
         waitForRequests();
         // The like is tapped only after the post page's requests finish, so it acts on the state
         // the services hold.
         ASSERT_TRUE(ui::input::tap(top<PostPage>(community())->tweetCommentInputBarView()->likeButton()));
       }},
      {"the like withdrawn",
       [&] { ASSERT_TRUE(ui::input::tap(top<PostPage>(community())->tweetCommentInputBarView()->likeButton())); }},
      {"a comment written in the bar",
       [&] {
         auto bar = top<PostPage>(community())->tweetCommentInputBarView();
         ASSERT_TRUE(ui::input::tap(bar->textView()));
         settle();
         // The trailing newline sends the comment. The pump then waits until the post page lists
         // exactly one comment.
         ASSERT_TRUE(ui::input::typeText("a comment\n"));
         ASSERT_TRUE(pump([&] { return top<PostPage>(community())->comments().size() == 1; }));
       }},
      {"the comment deleted",
       [&] {
         auto post = top<PostPage>(community());
         // Row 0 of section 0 holds the only comment, which was written just before.
         auto row = std::dynamic_pointer_cast<TVQGameTweetCommentTableViewCell>(
             post->tableView()->cellForRowAtIndexPath(ui::IndexPath(0, 0)));
         ASSERT_TRUE(row);
         ASSERT_TRUE(ui::input::tap(row->deleteButton()));
         settle();
         // Deleting asks for confirmation, and the comment is removed only after "确定" is tapped.
         ASSERT_TRUE(tapAlertButton("确定"));
       }},
      {"a player followed on their profile, left at once",
       [&] {
         // The follow happens on player 1002's profile, which is left straight away. The checks
         // then see only the player's own following count change, from the root profile.
         push(ProfilePage::initWithUidString("1002"));
         ASSERT_TRUE(ui::input::tap(community()->topViewController()->navigationItem()->rightBarButtonItem()->view()));
         tapBack();
       }},
      {"the player unfollowed on their profile",
       [&] {
         push(ProfilePage::initWithUidString("1002"));
         // The same bar item now unfollows. The profile stays on top, so this time its fan count
         // is checked too.
         ASSERT_TRUE(ui::input::tap(community()->topViewController()->navigationItem()->rightBarButtonItem()->view()));
       }},
      {"back from the profile, the post deleted on its page",
       [&] {
         // Going back returns to the post page opened earlier, where the post is deleted.
         tapBack();
         auto post = top<PostPage>(community());
         ASSERT_TRUE(post);
         ASSERT_TRUE(deleteOnItsPage(*post));
         // Deleting a post returns to the channel, and the wait lasts until the channel is on top.
         ASSERT_TRUE(pump([&] { return top<ChannelPage>(community()) != nullptr; }));
       }},
      {"the draft resent from the draft box",
       [&] {
         tabs->tapTab(3);
         settle();
         // Tapped where the finger reaches it (above the tab bar).
         bool tapped = false;
         // The tap fails while the row lies under the tab bar. Each failure drags the menu up and
         // tries again, up to five times.
         for (int drags = 0; drags < 5 && !tapped; ++drags) {
           tapped = ui::input::tap(draftsRow());
           auto table = personal->tableView();
           const ui::Rect area = table->bounds();
           if (!tapped) ui::input::drag(table, {area.midX(), area.minY() + area.height() * 0.7}, {area.midX(), area.minY() + area.height() * 0.3});
           settle();
         }
         ASSERT_TRUE(tapped);
         std::shared_ptr<TVQGameDraftBoxTableViewController> box;
         // The wait lasts until the draft box is on top and holds exactly one row, which is the
         // refused post.
         ASSERT_TRUE(pump([&] { return (box = top<TVQGameDraftBoxTableViewController>(personalNavigation())) && box->rows().size() == 1; }));
         settle();
         auto row = std::dynamic_pointer_cast<TVQGameDraftBoxTableViewCell>(box->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
         ASSERT_TRUE(row);
         ASSERT_TRUE(ui::input::tap(row->reuploadBtn()));
         // A resent draft leaves the box. Popping to the root brings the personal page back, so
         // draftsRow can find its row in the checks.
         ASSERT_TRUE(pump([&] { return box->rows().empty(); }));
         personalNavigation()->popToRootViewController(false);
         tabs->tapTab(0);
       }},
  };
  for (const auto& [change, walk] : changes) {
    SCOPED_TRACE(change);
    walk();
    // An ASSERT inside a change returns only from its lambda, so a fatal failure is checked here
    // to stop the remaining changes.
    if (HasFatalFailure()) return;
    waitForRequests();
    TVQGameDraftBoxManager::manager()->queue()->waitIdle();
    // Requests and the draft queue are idle by this point. The extra settle lets notices disappear
    // before the screens are read.
    settle(2.5);  // notices gone
    expectCountsAsHeld();
    advance(6);  // past the five seconds between two comments or posts
  }
}

}  // namespace
