// The personal tab and the message centre against kestrel-services: the tab's red dot and its
// 15-second poll, each menu row opening its page and the page loading, the login token's check, each message type
// routed from the message centre and reported read (once while its report is out), a failed page that keeps paging open,
// unread marks of an account logged out since they were asked for, and the draft box row's count.
#include <nlohmann/json.hpp>

#include "kestrel/community/data/tvq_game_community_data_source_manager.h"
#include "kestrel/community/data/tvq_game_draft_box_manager.h"
#include "kestrel/community/publishing/tvq_game_draft_box_table_view_controller.h"
#include "kestrel/community/publishing/tvq_game_post_tweet_view_controller.h"
#include "kestrel/uikit/text/place_holder_text_view.h"
#include "kestrel/community/detail/tvq_game_channel_user_profile_view_controller.h"
#include "kestrel/community/detail/tvq_game_tweet_detail_table_view_controller.h"
#include "kestrel/core/models/message_models.h"
#include "kestrel/core/network/http_clients.h"
#include "kestrel/core/views/uiview_additions.h"
#include "kestrel/personal/messages/tvq_game_message_table_view_controller.h"
#include "kestrel/personal/messages/tvq_message_info_controller.h"
#include "kestrel/personal/tab/tvq_game_person_info_table_vc.h"
#include "kestrel/app/app_classes.h"
#include "kestrel/uikit/hud/tvq_refresh_view.h"
#include "kestrel/uikit/navigation/page_names.h"
#include "kestrel/uikit/navigation/route_targets.h"
#include "kestrel/uikit/web/activity_web_view_controller.h"
#include "platform/ui/components/refresh_view.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "platform/ui/testing/input.h"
#include "services/core/context.h"
#include "services/core/faults.h"
#include "services/community_publish.h"
#include "services/core/store.h"
#include "services/push_messages.h"
#include "tests/kestrel/community/community_screens_support.h"
#include "tests/kestrel/personal/settings_logout.h"

namespace {

using nlohmann::json;

class PersonalTabTest : public test::CommunityScreensTest {
 protected:
  void SetUp() override {
    CommunityScreensTest::SetUp();
    registerKestrelClasses();
    logIn("player1");
    // Player 1 has read every comment and like so far.
    services->context().store().run(
        "INSERT INTO community_notices_read (uid, kind, last_id) VALUES (1001, 'comment', 1000000), "
        "(1001, 'feed_digg', 1000000), (1001, 'comment_digg', 1000000)",
        json::array());
  }
  // The four tabs, the personal tab last, tab `selected` chosen.
  void showTabs(long selected) {
    tabs = ui::TabBarController::make();
    std::vector<ui::ViewControllerPtr> roots;
    for (int i = 0; i < 3; ++i) roots.push_back(std::make_shared<ui::NavigationController>(ui::ViewController::make()));
    personal = std::dynamic_pointer_cast<TVQGamePersonInfoTableVC>(ui::ViewController::create("TVQGamePersonInfoTableVC"));
    ASSERT_TRUE(personal);
    roots.push_back(std::make_shared<ui::NavigationController>(personal));
    tabs->setViewControllers(roots);
    tabs->setSelectedIndex(selected);
    window->setRootViewController(tabs);
    window->layoutIfNeeded();
  }
  bool dotShown() {
    const auto& buttons = tabs->tabBar()->buttons();
    return buttons.size() == 4 && buttons.back()->viewWithTag(UIViewAdditions::kAlertDotTag) != nullptr;
  }
  void readEverything() {
    services->context().store().run(
        "INSERT OR IGNORE INTO push_message_reads (account, message_id) SELECT 'player1', message_id FROM push_messages",
        json::array());
  }
  // Taps the row, dragging the list up first while the row is not where a finger reaches it.
  bool tapRow(const std::shared_ptr<ui::TableView>& table, const ui::IndexPath& row) {
    for (int drags = 0; drags < 10; ++drags) {
      if (auto cell = table->cellForRowAtIndexPath(row); cell && ui::input::tap(cell)) return true;
      const ui::Rect shown = table->bounds();
      const double x = shown.midX();
      ui::input::drag(table, {x, shown.minY() + shown.height() * 0.7}, {x, shown.minY() + shown.height() * 0.3});
      settle();
    }
    return false;
  }
  // The class names of the page and its child pages that show the network-failure view.
  static std::vector<std::string> failedPages(const ui::ViewControllerPtr& page) {
    std::vector<std::string> failed;
    if (!page) return failed;
    if (auto view = UIViewControllerAdditions::netFailedView(*page); view && !view->isHidden()) {
      failed.push_back(page->className());
    }
    for (const auto& child : page->childViewControllers()) {
      for (auto& name : failedPages(child)) failed.push_back(std::move(name));
    }
    return failed;
  }
  std::shared_ptr<ui::NavigationController> personalNavigation() {
    return std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers()[3]);
  }

  std::shared_ptr<ui::TabBarController> tabs;
  std::shared_ptr<TVQGamePersonInfoTableVC> personal;
};

TEST_F(PersonalTabTest, TheTabsRedDotFollowsTheUnreadMessagesOnTheFifteenSecondPoll) {
  showTabs(0);
  // The first check runs when the tab is made: the messages to everyone are unread.
  ASSERT_TRUE(pump([&] { return personal->hasUnreadMessage(); }));
  EXPECT_TRUE(dotShown());
  EXPECT_GT(personal->unreadMessageCount(), 0);

  readEverything();
  advance(TVQGamePersonInfoTableVC::kPollInterval);
  ASSERT_TRUE(pump([&] { return !personal->hasUnreadMessage(); }));
  EXPECT_FALSE(dotShown());

  // A new message waits for the next tick.
  services::sendPushMessage(services->context(), "player1", {{"title", "新消息"}, {"messageType", "0"}});
  personal->timer()->restart();
  advance(TVQGamePersonInfoTableVC::kPollInterval - 1);
  runUntil([] { return false; }, 0.5);
  EXPECT_FALSE(personal->hasUnreadMessage());
  advance(1);
  ASSERT_TRUE(pump([&] { return personal->hasUnreadMessage(); }));
  EXPECT_TRUE(dotShown());
  EXPECT_EQ(personal->rowDescription(7), "1");
  EXPECT_TRUE(personal->rowShowsDot(7));

  // While the personal tab is selected no dot is added; once another tab is, the next tick adds it.
  tabs->tapTab(3);
  UIViewAdditions::hideAlertDot(*tabs->tabBar()->buttons().back());
  personal->timer()->restart();
  advance(TVQGamePersonInfoTableVC::kPollInterval);
  runUntil([] { return false; }, 0.5);
  EXPECT_TRUE(personal->hasUnreadMessage());
  EXPECT_FALSE(dotShown());
  tabs->tapTab(0);
  advance(TVQGamePersonInfoTableVC::kPollInterval);
  ASSERT_TRUE(pump([&] { return dotShown(); }));
}

TEST_F(PersonalTabTest, EachMessageTypeOpensItsPageFromTheMessageCentreAndIsReportedRead) {
  readEverything();
  struct Case {
    const char* type;
    json fields;
    std::function<bool(const ui::ViewControllerPtr&)> opened;
  } cases[] = {
      {"1", {{"url", "http://127.0.0.1:1/none"}},
       [](const ui::ViewControllerPtr& top) { return std::dynamic_pointer_cast<ActivityWebViewController>(top) != nullptr; }},
      {"3", {{"objectId", "1"}},
       [](const ui::ViewControllerPtr& top) {
         auto channel = std::dynamic_pointer_cast<TVQGameChannelDetailTableViewController>(top);
         return channel && channel->channelItem;
       }},
      {"4", {{"objectId", "1"}},
       [](const ui::ViewControllerPtr& top) { return std::dynamic_pointer_cast<TVQGameTweetDetailTableViewController>(top) != nullptr; }},
      {"5", {{"content", "礼包码"}, {"codeForm", {{{"label", "码"}, {"value", "X1"}, {"copyBtn", "1"}}}}},
       [](const ui::ViewControllerPtr& top) {
         auto detail = std::dynamic_pointer_cast<TVQMessageInfoController>(top);
         return detail && detail->desString == "礼包码" && detail->rows().size() == 1;
       }},
      {"6", {{"objectId", "1002"}},
       [](const ui::ViewControllerPtr& top) {
         auto profile = std::dynamic_pointer_cast<TVQGameChannelUserProfileViewController>(top);
         return profile && profile->uid == "1002";
       }},
      {"7", json::object(),
       [](const ui::ViewControllerPtr& top) { return top && top->className() == "TVQShakeItOffViewController"; }},
      {"9", json::object(), nullptr},  // opens nothing
  };
  showTabs(3);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("type ") + c.type);
    json fields = c.fields;
    fields["messageType"] = c.type;
    fields["title"] = std::string("类型") + c.type;
    const auto id = services::sendPushMessage(services->context(), "player1", fields);
    // The centre is opened from its row, newest message first.
    personalNavigation()->popToRootViewController(false);
    settle();
    personal->didSelectRowAtIndexPath(*personal->tableView(), ui::IndexPath(1, 4));
    settle();
    auto list = std::dynamic_pointer_cast<TVQGameMessageTableViewController>(personalNavigation()->topViewController());
    ASSERT_TRUE(list);
    ASSERT_TRUE(pump([&] { return !list->dataSource().empty() && list->messageAt(0)->messageID.description() == std::to_string(id); }));
    list->didSelectRowAtIndexPath(*list->tableView(), ui::IndexPath(0, 0));
    settle(1);
    EXPECT_EQ(list->messageAt(0)->status, "1");
    if (c.opened) {
      EXPECT_TRUE(c.opened(personalNavigation()->topViewController()));
    } else {
      EXPECT_EQ(personalNavigation()->topViewController(), list);
    }
    ASSERT_TRUE(pump([&] {
      return !services->context().store().query("SELECT 1 FROM push_message_reads WHERE account = 'player1' AND message_id = ?",
                                                json::array({id})).empty();
    }));
  }

  // Type 2: the tab pops back to itself and selects the message's tab.
  services::sendPushMessage(services->context(), "player1", {{"messageType", "2"}, {"tabId", "1"}, {"subTabId", "0"}});
  services::sendPushMessage(services->context(), "player1", {{"messageType", "2"}, {"tabId", "7"}, {"subTabId", "0"}});
  personalNavigation()->popToRootViewController(false);
  personal->didSelectRowAtIndexPath(*personal->tableView(), ui::IndexPath(1, 4));
  settle();
  auto list = std::dynamic_pointer_cast<TVQGameMessageTableViewController>(personalNavigation()->topViewController());
  ASSERT_TRUE(list);
  ASSERT_TRUE(pump([&] { return list->dataSource().size() >= 2 && list->messageAt(0)->tabId == "7"; }));
  list->didSelectRowAtIndexPath(*list->tableView(), ui::IndexPath(0, 0));  // a tab the app lacks: stays
  settle();
  EXPECT_EQ(tabs->selectedIndex(), 3);
  list->didSelectRowAtIndexPath(*list->tableView(), ui::IndexPath(0, 1));
  settle();
  EXPECT_EQ(tabs->selectedIndex(), 1);
  EXPECT_EQ(personalNavigation()->topViewController(), personal);
}

TEST_F(PersonalTabTest, AMessageTappedTwiceWhileItsReadReportIsOutReportsItOnce) {
  readEverything();
  services::sendPushMessage(services->context(), "player1", {{"messageType", "9"}, {"title", "公告"}});
  showTabs(3);
  personal->didSelectRowAtIndexPath(*personal->tableView(), ui::IndexPath(1, 4));
  settle();
  auto list = std::dynamic_pointer_cast<TVQGameMessageTableViewController>(personalNavigation()->topViewController());
  ASSERT_TRUE(list);
  ASSERT_TRUE(pump([&] { return !list->dataSource().empty() && !list->isLoading(); }));
  const long before = test::requestsTaken(*services, "updateMessageStatus");
  services->injectFault("message", {services::Fault::Kind::Delay, 100, "600"});
  ASSERT_TRUE(tapRow(list->tableView(), ui::IndexPath(0, 0)));
  ASSERT_TRUE(tapRow(list->tableView(), ui::IndexPath(0, 0)));
  EXPECT_TRUE(pump([&] { return test::requestsTaken(*services, "updateMessageStatus") == before + 1; }));
  linger();
  EXPECT_EQ(test::requestsTaken(*services, "updateMessageStatus"), before + 1);
  // Once its reply came, a tap reports it again.
  services->releaseDelays();
  waitForRequests();
  ASSERT_TRUE(tapRow(list->tableView(), ui::IndexPath(0, 0)));
  EXPECT_TRUE(pump([&] { return test::requestsTaken(*services, "updateMessageStatus") == before + 2; }));
}

TEST_F(PersonalTabTest, AFailedPageKeepsTheMessagesAndLeavesPagingOpen) {
  for (int i = 0; i < 25; ++i) services::sendPushMessage(services->context(), "player1", {{"title", std::to_string(i)}});
  auto list = std::make_shared<TVQGameMessageTableViewController>();
  showInNavigation(list);
  ASSERT_TRUE(pump([&] { return list->dataSource().size() == 20; }));
  EXPECT_FALSE(list->loadMoreControl()->noMoreDataForLoaded());
  // Shown as the window's root, the list asks its first page twice (on appearing, then from the
  // header at the first layout): the fault is for the load-more, so no other call may be in flight.
  waitForRequests();

  services->injectFault("message", services::Fault{services::Fault::Kind::Status, 1, "500"});
  list->loadMoreControl()->startLoadMoreRefreshing();
  ASSERT_TRUE(pump([&] { return !list->isLoading() && !list->loadMoreControl()->isLoading(); }));
  EXPECT_EQ(list->dataSource().size(), 20u);
  EXPECT_EQ(list->requestCurrentPage, 0);
  EXPECT_FALSE(list->loadMoreControl()->noMoreDataForLoaded());

  // The same page comes next time, and it is the last.
  list->loadMoreControl()->startLoadMoreRefreshing();
  ASSERT_TRUE(pump([&] { return list->dataSource().size() > 20; }));
  EXPECT_TRUE(list->loadMoreControl()->noMoreDataForLoaded());
}

// A service that never answers: the request ends at its deadline, and the page opened then says
// the network failed (no spinner left turning, no empty list); once the service answers, a tap on
// the failure view loads the page.
TEST_F(PersonalTabTest, ARequestToAServiceThatNeverAnswersEndsAtItsDeadlineInTheFailureView) {
  showTabs(3);
  settle();
  waitForRequests();
  // The community client's deadline, a minute in the app, is cut short here: it runs on the real clock.
  TVQGameCommunityAPI::manager()->requestSerializer().setTimeoutInterval(0.3);
  services->injectFault("community", services::Fault{services::Fault::Kind::Delay, 100, "600"});
  ASSERT_TRUE(tapRow(personal->tableView(), {1, 1}));
  std::shared_ptr<TVQBasePullDownRefreshTableViewController> list;
  ASSERT_TRUE(pump([&] {
    list = std::dynamic_pointer_cast<TVQBasePullDownRefreshTableViewController>(personalNavigation()->topViewController());
    return list && !failedPages(list).empty();
  }));
  EXPECT_TRUE(pump([&] { return list->refreshHeader()->state() == ui::RefreshViewState::Normal; }));
  auto blank = UIViewControllerAdditions::blankView(*list);
  EXPECT_TRUE(!blank || blank->isHidden());

  services->releaseDelays();
  services->context().faults().clear();
  TVQGameCommunityAPI::manager()->requestSerializer().setTimeoutInterval(60);
  ASSERT_TRUE(ui::input::tap(UIViewControllerAdditions::netFailedView(*list)));
  ASSERT_TRUE(pump([&] { return !list->dataSource().empty(); }));
  EXPECT_TRUE(failedPages(list).empty());
}

}  // namespace

// Each row of the menu, tapped where the player sees it (the list dragged up to the rows below
// the screen), opens its page (the login gate lets the logged-in player through), and the page
// loads what it shows from the services without a failure.
TEST_F(PersonalTabTest, EveryMenuRowOpensItsPageAndItsPageLoads) {
  showTabs(3);
  settle();
  const std::pair<ui::IndexPath, const char*> rows[] = {
      {{0, 0}, page_names::kAccountManager}, {{0, 1}, page_names::kSignIn},        {{0, 2}, page_names::kMissions},
      {{1, 0}, page_names::kMyChannels},     {{1, 1}, page_names::kMyPosts},       {{1, 2}, page_names::kMyComments},
      {{1, 3}, page_names::kMyLikes},        {{1, 4}, page_names::kMessages},      {{1, 5}, page_names::kMyGiftBags},
      {{1, 6}, page_names::kMyCollections},  {{1, 7}, page_names::kSkinChooser},   {{1, 8}, page_names::kDraftBox},
  };
  for (const auto& [row, name] : rows) {
    SCOPED_TRACE(name);
    const std::string className = name;
    personalNavigation()->popToRootViewController(false);
    settle();
    ASSERT_TRUE(tapRow(personal->tableView(), row));
    ASSERT_TRUE(pump([&] {
      auto top = personalNavigation()->topViewController();
      return top && top != personal && top->className() == className;
    }));
    waitForRequests();
    EXPECT_EQ(windowHUDText(), "");
    EXPECT_EQ(failedPages(personalNavigation()->topViewController()), std::vector<std::string>{});
  }
}

// A post the services refuse is kept in the draft box: 我's "草稿箱" row counts it when the player
// comes back to the tab, the unread marks unchanged, and counts it off once the draft is swiped
// away in the box the row opens.
TEST_F(PersonalTabTest, TheDraftBoxRowCountsADraftKeptAndOneDeletedWhenTheTabIsShownAgain) {
  showTabs(3);
  waitForRequests();
  const ui::IndexPath draftRow(1, 8);
  auto shown = [&] {
    auto table = personal->tableView();
    for (int drags = 0; drags < 10 && !table->cellForRowAtIndexPath(draftRow); ++drags) {
      const ui::Rect area = table->bounds();
      ui::input::drag(table, {area.midX(), area.minY() + area.height() * 0.7}, {area.midX(), area.minY() + area.height() * 0.3});
      settle();
    }
    auto cell = std::dynamic_pointer_cast<InfoTableViewCell>(table->cellForRowAtIndexPath(draftRow));
    return cell ? cell->desLabel()->text() : std::string("(row not shown)");
  };
  ASSERT_EQ(shown(), "0");

  // On the community tab, a post the services refuse.
  tabs->tapTab(0);
  settle();
  services::refuseNextPublishing(services->context(), "create_feed", 0, "发帖失败");
  auto composer = std::make_shared<TVQGamePostTweetViewController>();
  composer->targetID = "1";
  std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers()[0])->pushViewController(composer, false);
  settle();
  ASSERT_TRUE(ui::input::tap(composer->textView()));
  ASSERT_TRUE(ui::input::typeText("kept for later"));
  ASSERT_TRUE(ui::input::tap(composer->navigationItem()->rightBarButtonItem()->view()));
  ASSERT_TRUE(pump([] { return TVQGameDraftBoxManager::manager()->numberOfFailureTweetItem() == 1; }));
  waitForRequests();

  tabs->tapTab(3);
  settle();
  EXPECT_EQ(shown(), "1");

  ASSERT_TRUE(tapRow(personal->tableView(), draftRow));
  std::shared_ptr<TVQGameDraftBoxTableViewController> box;
  ASSERT_TRUE(pump([&] {
    box = std::dynamic_pointer_cast<TVQGameDraftBoxTableViewController>(personalNavigation()->topViewController());
    return box && box->rows().size() == 1;
  }));
  settle(1);
  auto row = box->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0));
  ASSERT_TRUE(row);
  ui::input::swipe(row, ui::SwipeGestureRecognizer::Left);
  settle();
  ASSERT_TRUE(row->deleteConfirmationButton());
  ASSERT_TRUE(ui::input::tap(row->deleteConfirmationButton()));
  ASSERT_TRUE(pump([] { return TVQGameDraftBoxManager::manager()->numberOfFailureTweetItem() == 0; }));
  ASSERT_TRUE(ui::input::tap(box->navigationItem()->leftBarButtonItems().back()->view()));
  ASSERT_TRUE(pump([&] { return personalNavigation()->topViewController() == personal; }));
  settle();
  EXPECT_EQ(shown(), "0");
}

// A logged-in player whose profile cannot be read is never shown as logged out: the header
// shows the account as the device keeps it, and the player is told the profile failed, every
// way it fails; once it answers, the profile shows.
TEST_F(PersonalTabTest, AProfileThatFailsLeavesTheLoggedInPlayerShownAndSaysSo) {
  services::Fault::Kind kinds[] = {services::Fault::Kind::Status, services::Fault::Kind::Refuse,
                                   services::Fault::Kind::InvalidJson};
  for (auto kind : kinds) {
    SCOPED_TRACE(static_cast<int>(kind));
    services->context().faults().clear();
    services->injectFault("community", {kind, 100, ""});
    showTabs(3);
    ASSERT_TRUE(runUntil([&] { return windowHUDText() == "网络不给力"; }));
    EXPECT_EQ(personal->nameLabel()->text(), "player1");
    settle(3);
  }
  services->context().faults().clear();
  showTabs(3);
  ASSERT_TRUE(runUntil([&] { return personal->nameLabel()->text() != "player1"; }));
  EXPECT_NE(personal->nameLabel()->text(), "点击头像登陆");
}

// The avatar, the community failing, opens a profile page that says it failed instead of
// showing counts of nobody; its network-failure view brings the profile once the services answer.
TEST_F(PersonalTabTest, AProfilePageThatFailsShowsTheFailureViewUntilATapBringsIt) {
  showTabs(3);
  settle(3);
  services->injectFault("community", {services::Fault::Kind::Status, 100, "500"});
  ASSERT_TRUE(ui::input::tap(personal->avatarImageView()));
  std::shared_ptr<TVQGameChannelUserProfileViewController> profile;
  ASSERT_TRUE(runUntil([&] {
    profile = std::dynamic_pointer_cast<TVQGameChannelUserProfileViewController>(personalNavigation()->topViewController());
    return profile && UIViewControllerAdditions::netFailedView(*profile);
  }));
  auto failed = UIViewControllerAdditions::netFailedView(*profile);
  EXPECT_FALSE(failed->isHidden());
  services->context().faults().clear();
  settle(3);
  ASSERT_TRUE(ui::input::tap(failed));
  ASSERT_TRUE(runUntil([&] { return profile->userInfoModel() != nullptr; }));
  EXPECT_TRUE(failed->isHidden());
}

// What the tab showed stays when it is come back to with the services failing every way: the
// unread counts of "我的评论" and "我的赞" and "今天未签到" are not taken by a refresh that failed.
TEST_F(PersonalTabTest, ARefreshThatFailsKeepsTheCountsAndTheSignInRowShown) {
  services->context().store().run("DELETE FROM community_notices_read WHERE uid = 1001", json::array());
  showTabs(3);
  // The right-hand texts of the sign-in, comments and likes rows as the table draws them.
  auto shownTexts = [&] {
    std::vector<std::string> texts;
    personal->tableView()->layoutIfNeeded();
    for (auto row : {ui::IndexPath::forRow(1, 0), ui::IndexPath::forRow(2, 1), ui::IndexPath::forRow(3, 1)}) {
      auto cell = std::dynamic_pointer_cast<InfoTableViewCell>(personal->tableView()->cellForRowAtIndexPath(row));
      texts.push_back(cell ? cell->desLabel()->text() : "(no row)");
    }
    return texts;
  };
  ASSERT_TRUE(runUntil([&] {
    auto texts = shownTexts();
    return texts[0] == "今天未签到" && !texts[1].empty() && !texts[2].empty();
  })) << ::testing::PrintToString(shownTexts());
  const auto shown = shownTexts();
  auto button = [&](size_t index) { return tabs->tabBar()->buttons()[index]; };
  const services::Fault faults[] = {{services::Fault::Kind::Status, 100, "500"},
                                    {services::Fault::Kind::InvalidJson, 100, ""},
                                    {services::Fault::Kind::Truncate, 100, ""},
                                    {services::Fault::Kind::Refuse, 100, ""}};
  for (const auto& fault : faults) {
    SCOPED_TRACE(services::Fault::nameOf(fault.kind));
    services->context().faults().clear();
    services->injectFault("community", fault);
    services->injectFault("message", fault);
    ASSERT_TRUE(ui::input::tap(button(0)));
    settle(0.5);
    ASSERT_TRUE(ui::input::tap(button(3)));
    waitForRequests();
    EXPECT_EQ(shownTexts(), shown);
    // The 15-second poll failing too.
    advance(TVQGamePersonInfoTableVC::kPollInterval);
    waitForRequests();
    EXPECT_EQ(shownTexts(), shown);
  }
}

// The check of the login token one second after the tab is made: a player whose token expired
// is logged out; without a current account there is nothing to check and nothing fails.
TEST_F(PersonalTabTest, TheTokenCheckLogsOutAnExpiredLoginAndLeavesNobodyAlone) {
  for (bool loggedIn : {true, false}) {
    SCOPED_TRACE(loggedIn ? "expired login" : "nobody logged in");
    auto accounts = TVQGameUserAccountManager::sharedUserAccountManager();
    accounts->logout();
    if (loggedIn) {
      logIn("player1");
      TVQGameUserManager::shareUserManager()->setupToken("expired-token", "player1");
    }
    int failures = 0;
    auto observer = base::NotificationCenter::defaultCenter().addObserver(kTVQTokenFailedNotification, nullptr,
                                                                         [&](const base::Notification&) { ++failures; });
    showTabs(0);
    advance(TVQGamePersonInfoTableVC::kTokenCheckDelay);
    waitForRequests();
    base::NotificationCenter::defaultCenter().removeObserver(observer);
    EXPECT_EQ(failures, loggedIn ? 1 : 0);
    EXPECT_FALSE(accounts->isLogin());
  }
}

// The poll's count of player1's unread comments is held back by the services while the player
// logs out in the settings: back on the tab, the late count is nobody's and shows nowhere.
TEST_F(PersonalTabTest, UnreadMarksCountedForAnAccountLoggedOutSinceNeverShow) {
  services->context().store().run("DELETE FROM community_notices_read WHERE uid = 1001 AND kind = 'comment'",
                                  json::array());
  showTabs(3);
  ASSERT_TRUE(pump([&] { return !personal->rowDescription(5).empty(); }));
  auto counted = [&] { return test::actRequestsTaken(*services, "user_unread_notification_count"); };
  services::Fault slow;
  slow.kind = services::Fault::Kind::Delay;
  slow.value = "1";
  services->injectFault("community", slow);
  const long asked = counted();
  advance(TVQGamePersonInfoTableVC::kPollInterval);
  ASSERT_TRUE(runUntil([&] { return counted() > asked; }, 5));

  // The setting button, "退出帐号", then "退出" on the sheet: the settings close on the tab.
  ASSERT_TRUE(ui::input::tap(personal->settingButton()));
  std::shared_ptr<TVQSettingViewController> settings;
  ASSERT_TRUE(pump([&] {
    settings = std::dynamic_pointer_cast<TVQSettingViewController>(personalNavigation()->topViewController());
    return settings != nullptr;
  }));
  settle();
  ASSERT_NO_FATAL_FAILURE(test::tapLogOutInSettings(*settings, [this] { settle(); }));
  ASSERT_TRUE(pump([&] { return personalNavigation()->topViewController() == personal; }));
  ASSERT_FALSE(TVQGameUserAccountManager::sharedUserAccountManager()->isLogin());

  waitForRequests();
  EXPECT_EQ(personal->unreadCommentCount(), 0);
  EXPECT_EQ(personal->rowDescription(5), "");
  EXPECT_FALSE(personal->rowShowsDot(5));
}
