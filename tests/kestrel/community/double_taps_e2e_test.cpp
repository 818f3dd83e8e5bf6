// Two quick taps on a community control whose request kestrel-services holds back send one
// request, and once the replies are in, the screen shows what the server holds: the channel's
// "+收藏", a profile's "+关注" in its navigation bar, a followings row's "+关注".
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "kestrel/community/channel/tvq_game_channel_detail_table_view_controller.h"
#include "kestrel/community/detail/tvq_fans_list_controller.h"
#include "kestrel/community/detail/tvq_game_channel_user_profile_view_controller.h"
#include "kestrel/community/detail/tvq_game_channel_user_profile_views.h"
#include "platform/ui/testing/input.h"
#include "services/core/faults.h"
#include "tests/kestrel/community/community_screens_support.h"

namespace {

using ChannelPage = community::TVQGameChannelDetailTableViewController;
using ProfilePage = TVQGameChannelUserProfileViewController;

// Declared ahead because the std::function members of DoubleTapCase take a DoubleTapsTest& before
// the class is defined.
class DoubleTapsTest;

// One parameter of the suite: a request name to count, a function that opens a screen and hands
// back the control, and a check that runs after the taps' replies are in.
struct DoubleTapCase {
  std::string name;
  // Passed to test::requestsTaken, and only the difference in its count across the taps is
  // checked, so two cases may share the same act.
  std::string act;  // the changing request, as the services log it
  // Opens the screen (player2 logged in) and answers the control to tap.
  std::function<ui::ViewPtr(DoubleTapsTest&)> open;
  // The screen shows what the server holds.
  std::function<void(DoubleTapsTest&)> agrees;
};

// Lets gtest name a failing case by its name instead of printing the struct's bytes.
void PrintTo(const DoubleTapCase& c, std::ostream* os) { *os << c.name; }

// Re-exports the protected helpers of CommunityScreensTest as public, because each case's lambdas
// sit outside the class and reach them only through a DoubleTapsTest&.
class DoubleTapsTest : public test::CommunityScreensTest, public ::testing::WithParamInterface<DoubleTapCase> {
 public:
  using CommunityScreensTest::number;
  using CommunityScreensTest::pump;
  using CommunityScreensTest::services;
  using CommunityScreensTest::settle;
  using CommunityScreensTest::showInNavigation;
  // Each round waits until the network activity count drops to zero and then runs idle work; three
  // rounds let a request started while a reply is handled be waited for too.
  void waitForReplies() {
    for (int round = 0; round < 3; ++round) {
      EXPECT_TRUE(runUntil([] { return net::NetworkActivityIndicatorManager::shared().activityCount() == 0; }, 10));
      runUntilIdle();
    }
    settle(0.5);
  }
  // True only when the store holds exactly one row of uid 1002 following the given uid; the uid is
  // pasted into the SQL, so it must be plain digits.
  bool follows(const std::string& uid) {
    return number("SELECT COUNT(*) FROM community_follows WHERE uid = 1002 AND follow_uid = " + uid) == 1;
  }
  // Clears the follow in the store, so the case starts unfollowed and the tap must create it.
  void unfollow(const std::string& uid) {
    services->context().store().run("DELETE FROM community_follows WHERE uid = 1002 AND follow_uid = " + uid,
                                    nlohmann::json::array());
  }

  // Only the pointer for the case's own screen is set, by its open function, and its agrees
  // function reads the same one back.
  std::shared_ptr<ChannelPage> channel;
  std::shared_ptr<ProfilePage> profile;
  std::shared_ptr<TVQFansListController> list;
};

TEST_P(DoubleTapsTest, TwoQuickTapsSendOneRequestAndTheScreenEndsAsTheServer) {
  const auto& c = GetParam();
  logIn("player2");
  auto control = c.open(*this);
  ASSERT_TRUE(control);
  waitForReplies();
  tapAwayGuides();
  // Counted after the screen's own loads, so only requests caused by the taps go into the
  // difference.
  const long before = test::requestsTaken(*services, c.act);

  // Community replies are held back, so the second tap lands while the first request is still out.
  services->injectFault("community", services::Fault{services::Fault::Kind::Delay, 2, "1.0"});
  ASSERT_TRUE(ui::input::tap(control, 2));
  waitForReplies();
  // Exactly one: zero means the taps did nothing, two means the held-back first request did not
  // stop the second tap.
  EXPECT_EQ(test::requestsTaken(*services, c.act) - before, 1);
  c.agrees(*this);
}

// Player2 has not bookmarked channel 3 and follows neither 1001 nor 1011 once the case starts.
INSTANTIATE_TEST_SUITE_P(
    Community, DoubleTapsTest,
    ::testing::Values(
        DoubleTapCase{"ChannelBookmark", "act=user_bookmark",
                      [](DoubleTapsTest& t) -> ui::ViewPtr {
                        // A bare item with only the channel id; the page loads the rest, which the
                        // pump below waits for.
                        auto item = std::make_shared<TVQGameChannelItem>();
                        item->channelID = ModelValue("3");
                        t.channel = std::dynamic_pointer_cast<ChannelPage>(ChannelPage::initWithChannelItem(item));
                        t.showInNavigation(t.channel);
                        // A nullptr return fails ASSERT_TRUE(control) in the test body rather than
                        // tapping a missing button.
                        if (!t.pump([&] { return t.channel->normalChannelDetailItem() != nullptr; })) return nullptr;
                        return t.channel->channelHeaderView()->favoriteButton();
                      },
                      [](DoubleTapsTest& t) {
                        // Read from the store first, so the button's selected state is compared
                        // against what the server holds after both taps.
                        const bool marked = t.number("SELECT COUNT(*) FROM community_bookmarks WHERE uid = 1002 "
                                                     "AND type = 1 AND mark_id = '3'") == 1;
                        EXPECT_TRUE(marked);
                        EXPECT_EQ(t.channel->channelHeaderView()->favoriteButton()->isSelected(), marked);
                      }},
        DoubleTapCase{"ProfileFollow", "act=follow_user",
                      [](DoubleTapsTest& t) -> ui::ViewPtr {
                        t.unfollow("1001");
                        t.profile = ProfilePage::initWithUidString("1001");
                        t.showInNavigation(t.profile);
                        // The navigation bar's follow button is read only once the user info has
                        // arrived.
                        if (!t.pump([&] { return t.profile->userInfoModel() != nullptr; })) return nullptr;
                        return t.profile->rightNavItemButton();
                      },
                      [](DoubleTapsTest& t) {
                        EXPECT_TRUE(t.follows("1001"));
                        EXPECT_TRUE(t.profile->rightNavItemButton()->isSelected());
                        // Fans counted in the store, so the header's label must show the server's
                        // number after the follow, for example one more than before it.
                        const auto fans = t.number("SELECT COUNT(*) FROM community_follows WHERE follow_uid = 1001");
                        EXPECT_EQ(t.profile->header()->fansButton()->countLabel()->text(), std::to_string(fans));
                      }},
        DoubleTapCase{"FollowingsRowFollow", "act=follow_user",
                      [](DoubleTapsTest& t) -> ui::ViewPtr {
                        // Player1's followings, 1011 among them.
                        t.unfollow("1011");
                        t.list = TVQFansListController::initWithUid("1001", 1);
                        t.showInNavigation(t.list);
                        // Scrolling to the middle without animation and settling makes the 1011
                        // row's cell exist before it is fetched.
                        if (!t.pump([&] { return !t.list->datas().empty(); })) return nullptr;
                        for (size_t i = 0; i < t.list->datas().size(); ++i) {
                          if (t.list->datas()[i]->uid.description() != "1011") continue;
                          const ui::IndexPath place(0, static_cast<long>(i));
                          t.list->tableView()->scrollToRowAtIndexPath(place, ui::TableViewScrollPosition::Middle, false);
                          t.settle();
                          auto cell = std::dynamic_pointer_cast<TVQFansListControllerCell>(
                              t.list->tableView()->cellForRowAtIndexPath(place));
                          return cell ? cell->likeButton() : nullptr;
                        }
                        // No 1011 row in player1's followings returns nullptr, which fails the
                        // test's ASSERT.
                        return nullptr;
                      },
                      [](DoubleTapsTest& t) {
                        EXPECT_TRUE(t.follows("1011"));
                        for (const auto& row : t.list->datas()) {
                          if (row->uid.description() != "1011") continue;
                          // Any value of 1 or more counts as followed; if the list no longer holds
                          // a 1011 row, nothing is checked here.
                          EXPECT_GE(row->is_follow.longLongValue(), 1);
                        }
                      }}),
    [](const ::testing::TestParamInfo<DoubleTapCase>& info) { return info.param.name; });

}  // namespace
