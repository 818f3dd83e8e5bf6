// The profile, follow, like-notice and report requests and the report page against
// kestrel-services: what reaches the server's store, the models the lists give, and what the
// page shows and does for each answer.
#include <nlohmann/json.hpp>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/accounts/tvq_game_user_manager.h"
#include "kestrel/community/data/tvq_game_channel_user_profile_view_data_source.h"
#include "kestrel/community/data/tvq_game_community_appreciation_data_manager.h"
#include "kestrel/community/detail/tvq_fans_list_controller.h"
#include "kestrel/community/detail/tvq_game_channel_user_profile_view_controller.h"
#include "kestrel/community/detail/tvq_game_community_complain_view_controller.h"
#include "platform/base/text.h"
#include "platform/net/network_activity.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/shell/login/shell_account_session.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/testing/input.h"
#include "services/core/faults.h"
#include "services/core/store.h"
#include "services/kestrel_services.h"
#include "tests/kestrel/uikit/uikit_test_support.h"
#include "tests/support/services.h"

namespace {

using nlohmann::json;
using ListResult = std::shared_ptr<TVQGameListHttpResponseResult>;

// Fixture for the end-to-end tests. Each test starts its own services under the test root and
// drives the real data sources and controllers against them. Checks then read the server's store
// directly to see what arrived.
class ProfilesAndReportsTest : public test::UIKitTest {
 protected:
  // Models are registered and the shell account session is installed before the services start, so
  // every answer can be parsed into models. A failed start stops the test at the assertion.
  void SetUp() override {
    UIKitTest::SetUp();
    registerCoreModels();
    installShellAccountSession();
    services = test::startServices(root());
    ASSERT_TRUE(services);
  }
  // Only the account is filled in on the user model. Tests that compare against the current user's
  // uid set it themselves, as with "1002" below.
  void logIn(const std::string& account, const std::string& token) {
    auto user = std::make_shared<TVQGameChannelUserProfileChannelUserInfoModel>();
    user->account = account;
    TVQGameUserAccountManager::sharedUserAccountManager()->setCurrentUser(user);
    TVQGameUserManager::shareUserManager()->setupToken(token, account);
  }
  // Runs a query with no bound parameters and returns the first row's first value as an integer,
  // so callers select one column. Returns -1 when no row comes back. A COUNT(*) always yields one
  // row, so an empty table gives 0.
  long long number(const std::string& sql) {
    auto rows = services->context().store().query(sql, json::array());
    return rows.empty() ? -1 : rows[0].begin()->get<long long>();
  }
  // Hands a completion to the request the caller starts, waits for it, and returns its result. The
  // error argument is dropped, so a failure shows up as a null or unsucceeded result. On a timeout
  // the EXPECT fails but whatever was set is still returned, so callers assert on it.
  ListResult list(const std::function<void(TVQGameResponseHandleManager::ListCompletion)>& act) {
    ListResult out;
    bool done = false;
    act([&](const ListResult& result, const std::optional<base::Error>&) { out = result, done = true; });
    EXPECT_TRUE(runUntil([&] { return done; }));
    return out;
  }
  // Works only when the parsed object holds a vector of JSONModel pointers; anything else gives an
  // empty vector. Elements of another type become null entries, which callers must skip.
  template <class T>
  static std::vector<std::shared_ptr<T>> models(const ListResult& result) {
    std::vector<std::shared_ptr<T>> out;
    if (auto* all = std::any_cast<std::vector<std::shared_ptr<JSONModel>>>(&result->parseResponseObject)) {
      for (auto& m : *all) out.push_back(std::dynamic_pointer_cast<T>(m));
    }
    return out;
  }
  // Prefers the HUD's main label and falls back to its details label. Returns "" when the view has
  // no HUD, which is what the polling loops below wait to change.
  std::string hudText(const ui::ViewPtr& view) {
    auto hud = ui::ProgressHUD::HUDForView(view);
    if (!hud) return "";
    return hud->labelText().value_or(hud->detailsLabelText().value_or(""));
  }

  // Running services for this test; its context's store is what the SQL checks read.
  std::unique_ptr<services::KestrelServices> services;
};

TEST_F(ProfilesAndReportsTest, FollowingAUserShowsInTheirFansAndTheProfile) {
  logIn("player2", "seed-token-player2");
  using Source = TVQGameChannelUserProfileViewDataSource;
  // Reads the first page of up to 20 fans of 1005. Only totalCount is compared, so the seeded
  // number of fans does not matter.
  auto fansOf1005 = [&] {
    return list([](auto done) {
      Source::fansOrFollowedUsersListWithParameters({{"uid", "1005"}, {"page", "1"}, {"count", 20}}, 0, done);
    });
  };
  const auto before = fansOf1005()->totalCount;

  std::shared_ptr<TVQGameNormalHttpResponseResult> followed;
  Source::followOrUnfollowUserWithWithParameters({{"follow_uid", "1005"}}, true,
                                                 [&](const auto& result, const auto&) { followed = result; });
  ASSERT_TRUE(runUntil([&] { return followed != nullptr; }));
  EXPECT_TRUE(followed->succeed);
  // Any is_follow of at least 1 is taken as followed.
  EXPECT_GE((*followed->originResponseObject)["data"]["is_follow"].get<int>(), 1);

  auto fans = fansOf1005();
  EXPECT_EQ(fans->totalCount, before + 1);
  bool found = false;
  // player2 must appear among the fans as uid 1002. The fan && test skips null entries that
  // models() gives for other types.
  for (const auto& fan : models<TVQFansModel>(fans)) found |= fan && fan->uid.description() == "1002";
  EXPECT_TRUE(found);
  auto profile = list([](auto done) { Source::requestUserInfoWithParameters({{"uid", "1005"}}, done); });
  ASSERT_TRUE(profile && profile->succeed);
  // The profile's fans_num comes from the same store, so it must agree with the list's new total.
  EXPECT_EQ((*profile->originResponseObject)["data"]["fans_num"], before + 1);

  std::shared_ptr<TVQGameNormalHttpResponseResult> unfollowed;
  Source::followOrUnfollowUserWithWithParameters({{"follow_uid", "1005"}}, false,
                                                 [&](const auto& result, const auto&) { unfollowed = result; });
  ASSERT_TRUE(runUntil([&] { return unfollowed != nullptr; }));
  // Unfollowing brings the total back to the count read before the follow.
  EXPECT_EQ(fansOf1005()->totalCount, before);
}

TEST_F(ProfilesAndReportsTest, LikesGivenAndReceivedBecomeNotices) {
  logIn("player1", "seed-token-player1");
  // Runs the same checks with the flag set to 1 and then to 0. SCOPED_TRACE tags each failure with
  // the flag.
  for (unsigned long given : {1ul, 0ul}) {
    SCOPED_TRACE(given);
    auto result = list([given](auto done) {
      TVQGameCommunityAppreciationDataManager::requestAppreciationsListWithParas({{"page", "1"}, {"count", "20"}}, given,
                                                                                 done);
    });
    ASSERT_TRUE(result && result->succeed);
    auto notices = models<TVQGameCommunityAppreciationCellModel>(result);
    ASSERT_FALSE(notices.empty());
    EXPECT_GT(result->totalCount, 0);
    // Each notice must name the post it refers to.
    EXPECT_FALSE(notices[0]->source_feed_id.description().empty());
  }
}

TEST_F(ProfilesAndReportsTest, TheReportPageSendsItsTypeAndClosesOnlyWhenAccepted) {
  // Each case gives the type and object id handed to the page, and the text typed. It also gives
  // the type string the server should store (empty when nothing may be stored), the expected HUD
  // notice, and whether the page closes.
  struct Case {
    unsigned long type;
    std::string objectId, text, sentType, notice;
    bool pops;
  } cases[] = {
      {1, "3", "广告帖", "feed", TVQGameCommunityComplainViewController::kSentMessage, true},
      {2, "9", "   ", "comment", TVQGameCommunityComplainViewController::kSentMessage, true},
      {0, "0", "建议", "default", TVQGameCommunityComplainViewController::kSentMessage, true},
      {1, "3", std::string(501, 'a'), "", "文字描述内容不合法或者太长", false},
      {1, "", "没有对象", "", "创建失败", false},
      {1, "3", "", "", "提交内容不能为空", false},
  };
  for (const auto& c : cases) {
    // Traces by the first ten characters, so the 501-character case does not flood the output.
    SCOPED_TRACE(c.text.substr(0, 10));
    // Counted per case, so no case depends on the seed data or on the cases before it.
    auto reports = number("SELECT COUNT(*) FROM community_reports");
    auto page = TVQGameCommunityComplainViewController::initWithType(c.type, c.objectId);
    // A plain root controller under the page lets it be popped and the top controller compared.
    auto navigation = showInNavigation(std::make_shared<ui::ViewController>());
    navigation->pushViewController(page, false);
    runUntilIdle();
    page->textView()->setText(c.text);
    // didChange is called by hand after setText so the placeholder updates. It is hidden exactly
    // when the text is non-empty, including the whitespace-only "   ".
    page->didChange(*page->textView());
    EXPECT_EQ(page->placeholderView()->isHidden(), !c.text.empty());
    // The return key sends instead of breaking the line.
    EXPECT_FALSE(page->shouldChangeText(*page->textView(), {c.text.size(), 0}, "\n"));
    // Nothing else in the loop starts a request, so the notice awaited here comes from the
    // return-key call above.
    ASSERT_TRUE(runUntil([&] { return !hudText(page->view()).empty(); }));
    EXPECT_EQ(hudText(page->view()), c.notice);
    runUntilIdle();
    // Only cases with a sentType add a row. The too-long text (501 'a' characters), the missing
    // object id and the empty text add none.
    EXPECT_EQ(number("SELECT COUNT(*) FROM community_reports"), reports + (c.sentType.empty() ? 0 : 1));
    if (!c.sentType.empty()) {
      auto last = services->context().store().query(
          "SELECT type, object_id, content FROM community_reports ORDER BY report_id DESC LIMIT 1", json::array());
      // The numeric type is stored as a word: 1 as "feed", 2 as "comment", 0 as "default".
      EXPECT_EQ(last[0]["type"], c.sentType);
      EXPECT_EQ(last[0]["content"], c.text);
    }
    settle(0.5);
    EXPECT_EQ(navigation->topViewController() == page, true) << "closes only 0.8 s after the notice";
    // "发送" tapped again while an accepted report's page closes sends nothing.
    ui::input::tap(page->navigationItem()->rightBarButtonItem()->view());
    // Waits until no request is in flight before recounting, so a send from the second tap would
    // show in the count.
    EXPECT_TRUE(runUntil([] { return net::NetworkActivityIndicatorManager::shared().activityCount() == 0; }));
    runUntilIdle();
    EXPECT_EQ(number("SELECT COUNT(*) FROM community_reports"), reports + (c.sentType.empty() ? 0 : 1));
    settle(0.5);
    // After two 0.5 s settles, 1 s in all and past 0.8 s, the accepted cases have popped and the
    // refused ones stay on top.
    EXPECT_EQ(navigation->topViewController() != page, c.pops);
    // The typed text is left in the view whether or not the report was accepted.
    EXPECT_EQ(page->textView()->text(), c.text);
  }
}

TEST_F(ProfilesAndReportsTest, AProfileFollowsAndItsCountsOpenTheLists) {
  logIn("player2", "seed-token-player2");
  auto user = TVQGameUserAccountManager::sharedUserAccountManager()->currentUser();
  // logIn fills in only the account, so player2's server uid 1002 is set by hand.
  user->uid = "1002";
  // Three rounds of waiting for the network to go idle also catch requests started by earlier
  // answers. The short settle then lets the views finish updating.
  auto wait = [&] {
    for (int round = 0; round < 3; ++round) {
      EXPECT_TRUE(runUntil([] { return net::NetworkActivityIndicatorManager::shared().activityCount() == 0; }));
      runUntilIdle();
    }
    settle(0.2);
  };
  // Clears any seeded follow, so the button starts unselected and following adds exactly one row.
  services->context().store().run("DELETE FROM community_follows WHERE uid = 1002 AND follow_uid = 1001", json::array());
  auto profile = TVQGameChannelUserProfileViewController::initWithUidString("1001");
  auto navigation = showInNavigation(profile);
  wait();
  ASSERT_TRUE(profile->userInfoModel());
  EXPECT_EQ(profile->header()->nameLabel()->text(), "青鸟");
  // The starting count is read from the loaded model, so the later +1 checks do not depend on the
  // seed data.
  const long long fans = profile->userInfoModel()->fans_num.longLongValue();
  EXPECT_EQ(profile->header()->fansButton()->countLabel()->text(), std::to_string(fans));
  // Channels, photo works, at most three post titles.
  EXPECT_EQ(profile->numberOfSections(*profile->tableView()), profile->collections().empty() ? 2 : 3);
  // The last section holds at most three rows: five titles give 3 rows, two give 2.
  EXPECT_EQ(profile->numberOfRowsInSection(*profile->tableView(), profile->numberOfSections(*profile->tableView()) - 1),
            std::min<long>(3, static_cast<long>(profile->discussionTitlesArray().size())));
  // The posts' header: "发表的帖子 " and their number, the number in RGB 191, 82, 85.
  const long posts = profile->numberOfSections(*profile->tableView()) - 1;
  auto postsHeader = std::dynamic_pointer_cast<TVQGameChannelUserProfileSectionHeaderView>(
      profile->viewForHeaderInSection(*profile->tableView(), posts));
  ASSERT_TRUE(postsHeader && postsHeader->leftLabel()->attributedText());
  const auto& postsTitle = *postsHeader->leftLabel()->attributedText();
  const std::string prefix = "发表的帖子 ";
  EXPECT_EQ(postsTitle.string(), prefix + std::to_string(profile->totalDiscussionsCount()));
  EXPECT_EQ(postsTitle.attributesAt(0).color, ui::Color::rgb255(51, 51, 51));
  // Attributed-text offsets count UTF-16 units. "发表的帖子 " is five one-unit characters plus a space,
  // so the count's colour is read at offset 6.
  EXPECT_EQ(postsTitle.attributesAt(base::text::utf16Length(prefix)).color, ui::Color::rgb255(191, 82, 85));
  ASSERT_TRUE(profile->rightNavItemButton());
  EXPECT_FALSE(profile->rightNavItemButton()->isSelected());

  // Each call toggles the follow. The first selects the button, raises the fans label by one and
  // adds the row; the second undoes all three.
  profile->followButtonCliked();
  wait();
  EXPECT_TRUE(profile->rightNavItemButton()->isSelected());
  EXPECT_EQ(profile->header()->fansButton()->countLabel()->text(), std::to_string(fans + 1));
  EXPECT_EQ(number("SELECT COUNT(*) FROM community_follows WHERE uid = 1002 AND follow_uid = 1001"), 1);
  profile->followButtonCliked();
  wait();
  EXPECT_FALSE(profile->rightNavItemButton()->isSelected());
  EXPECT_EQ(number("SELECT COUNT(*) FROM community_follows WHERE uid = 1002 AND follow_uid = 1001"), 0);

  // Titles name the owner by the user the page shows: the current account's own profile,
  // asked for without uid, is "我的"; hers is "她的".
  EXPECT_EQ(profile->controllerTitleWithText("粉丝"), "她的粉丝");
  auto mine = TVQGameChannelUserProfileViewController::initWithUidString("");
  // Pushed and popped without animation; the 0.5 s settle lets the pop finish before the first
  // profile is used again.
  navigation->pushViewController(mine, false);
  wait();
  ASSERT_TRUE(mine->userInfoModel());
  EXPECT_EQ(mine->controllerTitleWithText("帖子"), "我的帖子");
  navigation->popViewController(false);
  settle(0.5);

  // The fans count opens her fans, titled for her.
  profile->header()->fansButton()->didClickBlock();
  settle(0.5);
  auto list = std::dynamic_pointer_cast<TVQFansListController>(navigation->topViewController());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->title(), profile->controllerTitleWithText("粉丝"));
  wait();
  // The list holds only its first page, so it shows the store's fan count capped at 20.
  EXPECT_EQ(static_cast<long long>(list->datas().size()),
            std::min(20LL, number("SELECT COUNT(*) FROM community_follows WHERE follow_uid = 1001")));
  // Following a fan from the list changes the row and the server.
  auto first = list->datas().front();
  const std::string fanUid = first->uid.description();
  // The first row's follow is cleared in both the store and the model, so the click must follow
  // rather than unfollow.
  services->context().store().run("DELETE FROM community_follows WHERE uid = 1002 AND follow_uid = ?", json::array({fanUid}));
  first->is_follow = ModelValue::integer(0);
  // Skipped when the first fan is the viewer, uid 1002, who cannot follow themselves.
  if (fanUid != "1002") {
    list->clickFollowButtonOfCellAtIndexPath(ui::IndexPath(0, 0));
    wait();
    EXPECT_GE(list->datas().front()->is_follow.longLongValue(), 1);
    EXPECT_EQ(number("SELECT COUNT(*) FROM community_follows WHERE uid = 1002 AND follow_uid = " + fanUid), 1);
  }
}

// Follows answered late, after the count they change was read again with them in: the follow
// button's answer after a pull-down of the profile, and a follow made on one's followings list
// answered after one's own profile was opened. Each count moves once.
class LateFollowTest : public ProfilesAndReportsTest {
 protected:
  // Each test starts as player2 with uid 1002, with no follow of 1001, above a plain root
  // controller.
  void SetUp() override {
    ProfilesAndReportsTest::SetUp();
    logIn("player2", "seed-token-player2");
    TVQGameUserAccountManager::sharedUserAccountManager()->currentUser()->uid = "1002";
    services->context().store().run("DELETE FROM community_follows WHERE uid = 1002 AND follow_uid = 1001", json::array());
    navigation = showInNavigation(std::make_shared<ui::ViewController>());
  }
  void waitForRequests() {
    for (int round = 0; round < 3; ++round) {
      EXPECT_TRUE(runUntil([] { return net::NetworkActivityIndicatorManager::shared().activityCount() == 0; }));
      runUntilIdle();
    }
    settle(0.2);
  }
  // Pushes a profile, waits for its user info to load, then lets the push animation settle.
  std::shared_ptr<TVQGameChannelUserProfileViewController> push(const std::string& uid) {
    auto profile = TVQGameChannelUserProfileViewController::initWithUidString(uid);
    navigation->pushViewController(profile, false);
    EXPECT_TRUE(pump([&] { return profile->userInfoModel() != nullptr; }));
    settle(0.5);
    return profile;
  }
  // A single-column count, as number() expects.
  const char* follows = "SELECT COUNT(*) FROM community_follows WHERE uid = 1002 AND follow_uid = 1001";
  std::shared_ptr<ui::NavigationController> navigation;
};

TEST_F(LateFollowTest, TheFollowButtonsAnswerAfterAPullDownCountsTheFanOnce) {
  auto profile = push("1001");
  const long long fans = profile->userInfoModel()->fans_num.longLongValue();
  const auto shown = profile->userInfoModel();
  // With one community request delayed, the tap's follow is written to the store while its answer
  // is held. The pull-down's read that follows is answered at once with the fan already counted.
  services->injectFault("community", services::Fault{services::Fault::Kind::Delay, 1, "600"});
  ASSERT_TRUE(ui::input::tap(profile->rightNavItemButton()));
  ASSERT_TRUE(runUntil([&] { return number(follows) == 1; }));
  pullDown(profile->tableView());
  ASSERT_TRUE(pump([&] { return profile->userInfoModel() != shown; }));
  settle(1);
  // The re-read already shows fans + 1. The held follow answer, released below, must leave it at
  // fans + 1, not fans + 2.
  ASSERT_EQ(profile->userInfoModel()->fans_num.longLongValue(), fans + 1);

  services->releaseDelays();
  waitForRequests();
  EXPECT_TRUE(profile->rightNavItemButton()->isSelected());
  EXPECT_EQ(profile->userInfoModel()->fans_num.longLongValue(), fans + 1);
  EXPECT_EQ(profile->header()->fansButton()->countLabel()->text(), std::to_string(fans + 1));
}

// The other way round: the profile read again (pulled down) before the follow, that read answered
// after the follow's answer. The older read undoes nothing: "已关注" and the fan stay.
TEST_F(LateFollowTest, APullDownAnsweredAfterTheFollowLeavesTheFollowShown) {
  auto profile = push("1001");
  const long long fans = profile->userInfoModel()->fans_num.longLongValue();
  // Here the held request is the pull-down's read, which started before the follow.
  services->injectFault("community", services::Fault{services::Fault::Kind::Delay, 1, "600"});
  pullDown(profile->tableView());
  settle(1);
  ASSERT_TRUE(ui::input::tap(profile->rightNavItemButton()));
  ASSERT_TRUE(pump([&] { return profile->rightNavItemButton()->isSelected(); }));
  ASSERT_EQ(number(follows), 1);
  // The follow is answered at once and the fan is added to the shown model.
  ASSERT_EQ(profile->userInfoModel()->fans_num.longLongValue(), fans + 1);
  const auto shown = profile->userInfoModel();

  services->releaseDelays();
  // The stale read replaces the model, yet the selected button and the fans + 1 count must remain.
  ASSERT_TRUE(pump([&] { return profile->userInfoModel() != shown; }));
  waitForRequests();
  EXPECT_TRUE(profile->rightNavItemButton()->isSelected());
  EXPECT_EQ(profile->userInfoModel()->fans_num.longLongValue(), fans + 1);
  EXPECT_EQ(profile->header()->fansButton()->countLabel()->text(), std::to_string(fans + 1));
}

TEST_F(LateFollowTest, AFollowOnOnesListAnsweredAfterOnesProfileWasReadCountsOnce) {
  // One's followings, 1001 first among them: unfollowed from the list.
  services->context().store().run("INSERT INTO community_follows (uid, follow_uid) VALUES (1002, 1001)", json::array());
  auto list = TVQFansListController::initWithUid("1002", 1);
  navigation->pushViewController(list, false);
  waitForRequests();
  auto row = std::find_if(list->datas().begin(), list->datas().end(),
                          [](const auto& user) { return user && user->uid.description() == "1001"; });
  ASSERT_NE(row, list->datas().end());
  ASSERT_GE((*row)->is_follow.longLongValue(), 1);
  // Section 0, with the row taken from 1001's position in datas.
  const ui::IndexPath place(0, row - list->datas().begin());
  // Scrolled into the middle so a cell is on screen for that row.
  list->tableView()->scrollToRowAtIndexPath(place, ui::TableViewScrollPosition::Middle, false);
  settle();
  auto cell = std::dynamic_pointer_cast<TVQFansListControllerCell>(list->tableView()->cellForRowAtIndexPath(place));
  ASSERT_TRUE(cell);

  services->injectFault("community", services::Fault{services::Fault::Kind::Delay, 1, "600"});
  // Tapping the button on a followed row unfollows. The store count drops to 0 while the answer is
  // held.
  ASSERT_TRUE(ui::input::tap(cell->likeButton()));
  ASSERT_TRUE(runUntil([&] { return number(follows) == 0; }));
  // The player leaves the list and opens their own profile, read without the follow.
  navigation->popViewController(false);
  settle(0.3);
  auto own = push("1002");
  // Read from the store after the unfollow and matched by the freshly loaded profile. The late
  // answer must not lower it a second time.
  const long long followings = number("SELECT COUNT(*) FROM community_follows WHERE uid = 1002");
  ASSERT_EQ(own->userInfoModel()->follow_num.longLongValue(), followings);

  services->releaseDelays();
  waitForRequests();
  EXPECT_EQ(own->userInfoModel()->follow_num.longLongValue(), followings);
  EXPECT_EQ(own->header()->followButton()->countLabel()->text(), std::to_string(followings));
}

}  // namespace
