// The server-opening reminder against kestrel-services: the GameServer acts through the data
// source (lists open to anybody, a choice and a notice only for the logged-in user, the server
// name signed URL-encoded), and the screen: choosing a server, the bell with the push topic of
// the chosen server, a late server list of a zone left behind, a late notice that does not undo
// the bell, a late chosen server that does not undo a newer choice, a double-tapped row or bell
// that sends once, and the 5-second refresh that asks
// again in the background while a state reads "0" and ends with the screen.
#include <gtest/gtest.h>

#include <mutex>
#include <set>

#include <nlohmann/json.hpp>

#include "kestrel/core/models/model_registration.h"
#include "kestrel/core/models/tool_models.h"
#include "kestrel/core/push/tvq_push_manager.h"
#include "kestrel/games/controllers/tvq_sever_reminder_view_controller.h"
#include "kestrel/games/data/tvq_game_server_reminder_data_source.h"
#include "kestrel/games/games_registration.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/hud/tvq_refresh_view.h"
#include "platform/base/config.h"
#include "kestrel/core/cache/tvq_keychain.h"
#include "platform/net/network_activity.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/testing/input.h"
#include "services/core/context.h"
#include "services/core/faults.h"
#include "services/core/request.h"
#include "tests/kestrel/games/games_screen_test.h"
#include "tests/kestrel/uikit/uikit_test_support.h"

namespace {

using Source = TVQGameServerReminderDataSource;
using Reminder = TVQSeverReminderViewController;

class ServerReminderTest : public test::GamesScreenTest {
 protected:
  std::optional<Source::Zones> zones(Source::Message* message = nullptr, bool* failed = nullptr) {
    bool came = false;
    std::optional<Source::Zones> out;
    Source::shared()->requestGetZoneListCompletion([&](const auto& z, const auto& m, bool f) {
      came = true;
      out = z;
      if (message) *message = m;
      if (failed) *failed = f;
    });
    EXPECT_TRUE(runUntil([&] { return came; }));
    return out;
  }
  std::pair<bool, Source::Message> choose(const std::optional<std::string>& server) {
    std::optional<std::pair<bool, Source::Message>> got;
    Source::shared()->requestSetUserServerWithName(server, [&](bool ok, const auto& m) { got = {{ok, m}}; });
    EXPECT_TRUE(runUntil([&] { return got.has_value(); }));
    return got.value_or(std::pair<bool, Source::Message>{false, "none"});
  }
  std::pair<std::shared_ptr<TVQGameUserServerItem>, Source::Message> chosen() {
    bool came = false;
    std::pair<std::shared_ptr<TVQGameUserServerItem>, Source::Message> out;
    Source::shared()->requestGetUserServerCompletion([&](const auto& s, const auto& m) {
      came = true;
      out = {s, m};
    });
    EXPECT_TRUE(runUntil([&] { return came; }));
    return out;
  }
  std::pair<std::shared_ptr<TVQGameNoticeStatus>, Source::Message> notice(std::optional<bool> set) {
    bool came = false;
    std::pair<std::shared_ptr<TVQGameNoticeStatus>, Source::Message> out;
    auto done = [&](const std::shared_ptr<TVQGameNoticeStatus>& s, const Source::Message& m) {
      came = true;
      out = {s, m};
    };
    if (set) {
      Source::shared()->requestSetNoticeStatus(*set, done);
    } else {
      Source::shared()->requestGetNoticeStatusCompletion(done);
    }
    EXPECT_TRUE(runUntil([&] { return came; }));
    return out;
  }
  // Whether the server list's loading HUD is up over the screen.
  static bool loadingHUDUp(Reminder& screen) {
    auto hud = ui::ProgressHUD::HUDForView(screen.view());
    return hud && hud->isShowing();
  }
  long actRequests(const std::string& act) { return test::actRequestsTaken(*games.running, act); }
  long serverListRequests() { return actRequests("get_server_list"); }
  static std::string subscribedTopic() {
    auto saved = TVQKeychain::load(TVQPushManager::kServerTopicItem);
    return saved && saved->is_string() ? saved->get<std::string>() : "";
  }

};

TEST_F(ServerReminderTest, TheListsAreOpenAndAChoiceAndANoticeBelongToTheLoggedInUser) {
  // Logged out: the zones and servers, but no choice.
  auto list = zones();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 4u);
  EXPECT_EQ((*list)[0]->zone, "电信一区");
  std::optional<Source::Servers> servers;
  Source::shared()->requestGetServerListWithZoneID(std::string("201"), [&](const auto& s, const auto&, bool) {
    servers = s.value_or(Source::Servers{});
  });
  ASSERT_TRUE(runUntil([&] { return servers.has_value(); }));
  ASSERT_EQ(servers->size(), 3u);
  EXPECT_EQ((*servers)[2]->server, "塞北");
  EXPECT_EQ((*servers)[2]->status, "0");
  auto refused = choose(std::string("燕云"));
  EXPECT_FALSE(refused.first);
  EXPECT_EQ(refused.second, "登录已过期，请重新登录");

  // Logged in: nothing chosen yet, then a server with a Chinese name.
  games.logIn("kestrel01");
  auto none = chosen();
  EXPECT_FALSE(none.first);
  EXPECT_FALSE(none.second);
  EXPECT_EQ(choose(std::string("燕云")), std::make_pair(true, Source::Message("设置区服成功")));
  auto mine = chosen().first;
  ASSERT_TRUE(mine);
  EXPECT_EQ(mine->server, "燕云");
  EXPECT_EQ(mine->zone, "网通一区");
  EXPECT_EQ(mine->zone_id, "201");
  EXPECT_EQ(mine->game_id, "1");
  EXPECT_FALSE(mine->userServerItemID.isNil());
  // Another user has chosen nothing.
  games.logIn("kestrel02");
  EXPECT_FALSE(chosen().first);

  // The notice: off until switched on, each answer with its text.
  auto off = notice(std::nullopt);
  ASSERT_TRUE(off.first);
  EXPECT_EQ(off.first->status, "0");
  auto on = notice(true);
  ASSERT_TRUE(on.first);
  EXPECT_EQ(on.first->status, "1");
  EXPECT_EQ(on.second, "开启通知成功");
  EXPECT_EQ(notice(std::nullopt).first->status, "1");
  EXPECT_EQ(notice(false).second, "关闭通知成功");

  // Refusals reach the caller with the server's text; a failed transfer with "网络不给力".
  EXPECT_EQ(choose(std::string("不存在的服")), std::make_pair(false, Source::Message("服务器不存在")));
  EXPECT_EQ(choose(std::nullopt), std::make_pair(false, Source::Message("参数错误")));
  services::Fault down;
  down.kind = services::Fault::Kind::Status;
  down.value = "503";
  games.running->injectFault("community", down);
  Source::Message message;
  bool failed = false;
  EXPECT_FALSE(zones(&message, &failed));
  EXPECT_TRUE(failed);
  EXPECT_EQ(message, "网络不给力");
}

TEST_F(ServerReminderTest, TheScreenChoosesAServerAndTheBellFollowsTheChosenServersTopic) {
  games.logIn("kestrel01");
  auto screen = std::make_shared<Reminder>();
  auto navigation = showInNavigation(screen);
  ASSERT_TRUE(waitFor([&] { return screen->gameServerArray().size() == 4 && screen->noticeStatus(); }));
  EXPECT_EQ(screen->title(), "开服提醒设置");
  EXPECT_FALSE(screen->noSelectedLabel->isHidden());
  EXPECT_TRUE(screen->selectedView->isHidden());

  // The rows: a full server reads "爆满" in red in the list.
  auto row = std::dynamic_pointer_cast<TVQGameServerTableViewCell>(
      screen->serverTableView->cellForRowAtIndexPath(ui::IndexPath::forRow(2, 0)));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->name->text(), "寒江");
  EXPECT_EQ(row->status->text(), "爆满");
  EXPECT_EQ(row->status->textColor(), ui::Color::rgb255(0xd5, 0x21, 0x14));

  // Switching the notice on before a server is chosen subscribes to nothing.
  screen->rightButtonClick();
  ASSERT_TRUE(ui::AlertPanel::visiblePanels().size() == 1);
  EXPECT_EQ(ui::AlertPanel::visiblePanels().back()->message(), "确定开启开服提醒？");
  ui::AlertPanel::visiblePanels().back()->tapButtonAtIndex(1);
  ASSERT_TRUE(waitFor([&] { return screen->noticeStatus()->status == "1"; }));
  EXPECT_EQ(subscribedTopic(), "");

  // The full server chosen: the header says "繁忙" in grey, and the topic is its zone's.
  screen->didSelectRowAtIndexPath(*screen->serverTableView, ui::IndexPath::forRow(2, 0));
  ASSERT_TRUE(waitFor([&] { return screen->userServerItem() && !screen->userGameServerLoading->isAnimating(); }));
  EXPECT_EQ(screen->name->text(), "电信一区-寒江");
  EXPECT_EQ(screen->status->text(), "繁忙");
  EXPECT_EQ(screen->status->textColor(), ui::Color::rgb255(0x99, 0x99, 0x99));
  ASSERT_TRUE(waitFor([&] { return screen->noticeStatus() && subscribedTopic() == "gameserver_101_1"; }));

  // Off again: the subscription goes.
  screen->rightButtonClick();
  EXPECT_EQ(ui::AlertPanel::visiblePanels().back()->message(), "确定关闭开服提醒？");
  ui::AlertPanel::visiblePanels().back()->tapButtonAtIndex(1);
  ASSERT_TRUE(waitFor([&] { return screen->noticeStatus()->status == "0"; }));
  EXPECT_EQ(subscribedTopic(), "");
}

// The refresh of the first zone is under way when the player taps the fourth: the loading HUD
// waits for the fourth zone's servers, and the late list of the first zone is not shown.
TEST_F(ServerReminderTest, ALateServerListOfAZoneLeftBehindNeitherShowsNorEndsTheNewerLoading) {
  games.logIn("kestrel01");
  auto screen = std::make_shared<Reminder>();
  showInNavigation(screen);
  ASSERT_TRUE(waitFor([&] { return screen->gameServerArray().size() == 4 && !loadingHUDUp(*screen); }));
  settle();
  auto delayNextList = [&](const char* seconds) {
    services::Fault slow;
    slow.kind = services::Fault::Kind::Delay;
    slow.value = seconds;
    games.running->injectFault("community", slow);
  };
  // The refresh's list comes after 0.3 s, the tapped zone's after 1 s.
  delayNextList("0.3");
  const long asked = serverListRequests();
  advance(Reminder::kRefreshInterval);
  ASSERT_TRUE(waitFor([&] { return serverListRequests() == asked + 1; }));
  delayNextList("1");
  ASSERT_TRUE(ui::input::tap(screen->zoneTableView->cellForRowAtIndexPath(ui::IndexPath::forRow(3, 0))));
  EXPECT_TRUE(loadingHUDUp(*screen));
  bool loadingEndedEarly = false;
  ASSERT_TRUE(runUntil([&] {
    const bool shown = screen->gameServerArray().size() == 1;
    if (!shown && !loadingHUDUp(*screen)) loadingEndedEarly = true;
    return shown;
  }));
  EXPECT_FALSE(loadingEndedEarly);
  EXPECT_FALSE(loadingHUDUp(*screen));
  for (int i = 0; i < 10; ++i) runUntil([] { return false; }, 0.05);
  runUntilIdle();
  ASSERT_EQ(screen->gameServerArray().size(), 1u);
  EXPECT_EQ(screen->gameServerArray()[0]->server, "天涯");
  EXPECT_EQ(screen->selectedIndex(), 3);
}

TEST_F(ServerReminderTest, TheRefreshAsksAgainWhileAStateReadsZeroAndEndsWithTheScreen) {
  games.logIn("kestrel01");
  // The chosen server and one of the first zone's read "0".
  ASSERT_TRUE(choose(std::string("雪原")).first);
  auto screen = std::make_shared<Reminder>();
  auto navigation = showInNavigation(std::make_shared<ui::ViewController>());
  navigation->pushViewController(screen, false);
  ASSERT_TRUE(waitFor([&] { return screen->gameServerArray().size() == 4 && screen->userServerItem(); }));
  EXPECT_EQ(screen->userServerItem()->status, "0");
  games.running->context().store().run("UPDATE game_server_servers SET status = '1' WHERE server = '雪原'",
                                       nlohmann::json::array());
  // The refresh goes on in the background: no HUD takes the screen's touches.
  const long asked = serverListRequests();
  advance(Reminder::kRefreshInterval);
  EXPECT_FALSE(loadingHUDUp(*screen));
  ASSERT_TRUE(waitFor([&] {
    EXPECT_FALSE(loadingHUDUp(*screen));
    return screen->userServerItem()->status == "1" && screen->gameServerArray()[1]->status == "1";
  }));
  EXPECT_EQ(serverListRequests(), asked + 1);
  EXPECT_EQ(screen->status->text(), "畅通");

  // Gone from the navigation stack: the timer ends and the screen is let go.
  std::weak_ptr<Reminder> weak = screen;
  navigation->popViewController(false);
  runUntilIdle();
  EXPECT_FALSE(screen->timer());
  screen.reset();
  for (int i = 0; i < 3; ++i) advance(Reminder::kRefreshInterval);
  runUntilIdle();
  EXPECT_TRUE(weak.expired());
}

// The refresh's notice fetch is on its way when the player switches the bell on: its late
// answer (off) neither turns the bell back nor drops the push subscription.
TEST_F(ServerReminderTest, ANoticeFetchedBeforeTheBellsToggleDoesNotTurnItBack) {
  games.logIn("kestrel01");
  ASSERT_TRUE(choose(std::string("雪原")).first);  // state "0": the refresh asks for it again
  auto screen = std::make_shared<Reminder>();
  showInNavigation(screen);
  ASSERT_TRUE(waitFor([&] { return screen->gameServerArray().size() == 4 && screen->noticeStatus(); }));
  ASSERT_EQ(screen->noticeStatus()->status, "0");
  // The fourth zone, whose servers read no "0": a tick asks only for the chosen server.
  ASSERT_TRUE(ui::input::tap(screen->zoneTableView->cellForRowAtIndexPath(ui::IndexPath::forRow(3, 0))));
  ASSERT_TRUE(waitFor([&] { return screen->gameServerArray().size() == 1 && !loadingHUDUp(*screen); }));
  settle();

  services::Fault slow;
  slow.kind = services::Fault::Kind::Delay;
  slow.count = 2;  // the chosen server, then the notice
  slow.value = "1";
  games.running->injectFault("community", slow);
  const long fetched = actRequests("get_notice_status");
  advance(Reminder::kRefreshInterval);
  ASSERT_TRUE(runUntil([&] { return actRequests("get_notice_status") > fetched; }, 5));

  // The bell, then "开启": on, and subscribed to the chosen server's topic.
  ASSERT_TRUE(ui::input::tap(screen->navigationItem()->rightBarButtonItem()->view()));
  auto panels = ui::AlertPanel::visiblePanels();
  ASSERT_FALSE(panels.empty());
  ASSERT_EQ(panels.back()->message(), "确定开启开服提醒？");
  ASSERT_TRUE(ui::input::tap(panels.back()->buttons().at(1)));
  ASSERT_TRUE(runUntil([&] { return screen->noticeStatus() && screen->noticeStatus()->status == "1"; }, 5));
  const std::string topic = subscribedTopic();
  ASSERT_FALSE(topic.empty());

  // The fetch's answer, from before the toggle, lands now.
  ASSERT_TRUE(runUntil([] { return net::NetworkActivityIndicatorManager::shared().activityCount() == 0; }, 5));
  runUntilIdle();
  ASSERT_TRUE(screen->noticeStatus());
  EXPECT_EQ(screen->noticeStatus()->status, "1");
  EXPECT_EQ(subscribedTopic(), topic);
}

// The refresh's request for the chosen server is held while the player chooses another: the
// late answer (the previous server) neither shows nor moves the push subscription back.
TEST_F(ServerReminderTest, AnOlderChosenServerAnswerNeitherShowsNorMovesTheSubscription) {
  games.logIn("kestrel01");
  ASSERT_TRUE(choose(std::string("雪原")).first);  // state "0": the refresh asks for it again
  ASSERT_TRUE(notice(true).first);
  auto screen = std::make_shared<Reminder>();
  showInNavigation(screen);
  ASSERT_TRUE(waitFor([&] { return screen->gameServerArray().size() == 4 && screen->noticeStatus() && !subscribedTopic().empty(); }));
  const std::string before = subscribedTopic();
  // The fourth zone, whose servers read no "0": a tick asks only for the chosen server.
  ASSERT_TRUE(ui::input::tap(screen->zoneTableView->cellForRowAtIndexPath(ui::IndexPath::forRow(3, 0))));
  ASSERT_TRUE(waitFor([&] { return screen->gameServerArray().size() == 1 && !loadingHUDUp(*screen); }));
  settle();

  games.running->injectFault("community", services::Fault{services::Fault::Kind::Delay, 1, "600"});
  const long asked = actRequests("get_user_server");
  advance(Reminder::kRefreshInterval);
  ASSERT_TRUE(runUntil([&] { return actRequests("get_user_server") > asked; }, 5));

  ASSERT_TRUE(ui::input::tap(screen->serverTableView->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0))));
  ASSERT_TRUE(waitFor([&] { return screen->name->text() == "双线区-天涯" && subscribedTopic() != before; }));
  const std::string after = subscribedTopic();

  games.running->releaseDelays();
  for (int round = 0; round < 3; ++round) {  // an answer may start the next request
    ASSERT_TRUE(runUntil([] { return net::NetworkActivityIndicatorManager::shared().activityCount() == 0; }, 5));
    runUntilIdle();
  }
  EXPECT_EQ(screen->name->text(), "双线区-天涯");
  EXPECT_EQ(screen->userServerItem()->server, "天涯");
  EXPECT_EQ(subscribedTopic(), after);
}

// With replies held back, a server row tapped twice chooses once, and the bell tapped again
// while its toggle is out opens no second alert: one toggle, and the bell ends as the server.
TEST_F(ServerReminderTest, ADoubleTappedServerRowChoosesOnceAndTheBellTakesNoTapWhileItsToggleIsOut) {
  games.logIn("kestrel01");
  auto screen = std::make_shared<Reminder>();
  showInNavigation(screen);
  ASSERT_TRUE(waitFor([&] { return screen->gameServerArray().size() == 4 && screen->noticeStatus(); }));
  settle();
  services::Fault slow;
  slow.kind = services::Fault::Kind::Delay;
  slow.count = 2;
  slow.value = "1";

  const long chosenBefore = actRequests("set_user_server");
  games.running->injectFault("community", slow);
  ASSERT_TRUE(ui::input::tap(screen->serverTableView->cellForRowAtIndexPath(ui::IndexPath::forRow(2, 0)), 2));
  ASSERT_TRUE(waitFor([&] { return screen->userServerItem() && !screen->userGameServerLoading->isAnimating(); }));
  EXPECT_EQ(actRequests("set_user_server") - chosenBefore, 1);

  const long togglesBefore = actRequests("set_notice_status");
  games.running->injectFault("community", slow);
  ASSERT_TRUE(ui::input::tap(screen->navigationItem()->rightBarButtonItem()->view()));
  ASSERT_EQ(ui::AlertPanel::visiblePanels().size(), 1u);
  ASSERT_TRUE(ui::input::tap(ui::AlertPanel::visiblePanels().back()->buttons().at(1)));
  settle();
  ASSERT_TRUE(ui::input::tap(screen->navigationItem()->rightBarButtonItem()->view()));
  EXPECT_TRUE(ui::AlertPanel::visiblePanels().empty());
  ASSERT_TRUE(runUntil([] { return net::NetworkActivityIndicatorManager::shared().activityCount() == 0; }, 5));
  runUntilIdle();
  EXPECT_EQ(actRequests("set_notice_status") - togglesBefore, 1);
  ASSERT_TRUE(screen->noticeStatus());
  EXPECT_EQ(screen->noticeStatus()->status, "1");
  EXPECT_EQ(notice(std::nullopt).first->status, "1");
}

// A server row tapped again while its choice is still coming to the header (the choice answered,
// the chosen server's read on its way) sends nothing; once chosen, the server tapped again sends
// nothing at all: no choice, no reload, no push tags.
TEST_F(ServerReminderTest, TheServerChosenOrBeingChosenTappedAgainSendsNothing) {
  games.logIn("kestrel01");
  ASSERT_TRUE(notice(true).first);  // the bell on: a choice moves the push topic
  auto screen = std::make_shared<Reminder>();
  showInNavigation(screen);
  ASSERT_TRUE(waitFor([&] { return screen->gameServerArray().size() == 4 && screen->noticeStatus(); }));
  settle();
  auto row = [&] { return screen->serverTableView->cellForRowAtIndexPath(ui::IndexPath::forRow(2, 0)); };

  // The choice and the chosen server's read each come 0.3 s late.
  games.running->injectFault("community", services::Fault{services::Fault::Kind::Delay, 2, "0.3"});
  const long chosen = actRequests("set_user_server"), read = actRequests("get_user_server");
  ASSERT_TRUE(ui::input::tap(row()));
  ASSERT_TRUE(runUntil([&] { return actRequests("get_user_server") > read; }, 5));
  ASSERT_TRUE(screen->userGameServerLoading->isAnimating());
  ASSERT_TRUE(ui::input::tap(row()));
  ASSERT_TRUE(waitFor([&] { return screen->name->text() == "电信一区-寒江" && subscribedTopic() == "gameserver_101_1"; }));
  ASSERT_TRUE(runUntil([] { return net::NetworkActivityIndicatorManager::shared().activityCount() == 0; }, 5));
  runUntilIdle();
  EXPECT_EQ(actRequests("set_user_server") - chosen, 1);

  // The chosen server tapped again: not a request of any kind.
  settle();
  const long requests = test::requestsTaken(*games.running, " ");
  ASSERT_TRUE(ui::input::tap(row()));
  for (int i = 0; i < 10; ++i) {
    runUntil([] { return false; }, 0.05);  // a request would go in real time
    settle(0.2);
  }
  EXPECT_EQ(test::requestsTaken(*games.running, " "), requests);
  EXPECT_EQ(screen->name->text(), "电信一区-寒江");
  EXPECT_FALSE(loadingHUDUp(*screen));
}

// The servers of a zone that fail to come, with none of that zone's shown, are no blank column:
// the network-failure view stands over it (not the former zone's servers), and its tap brings them.
// The zone whose servers show, tapped again, asks nothing.
TEST_F(ServerReminderTest, AZonesServersThatFailShowTheFailureViewInTheirColumn) {
  games.logIn("kestrel01");
  auto screen = std::make_shared<Reminder>();
  showInNavigation(screen);
  ASSERT_TRUE(waitFor([&] { return screen->gameServerArray().size() == 4 && screen->noticeStatus(); }));
  settle();
  const long lists = serverListRequests();
  ASSERT_TRUE(ui::input::tap(screen->zoneTableView->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0))));
  for (int i = 0; i < 5; ++i) {
    runUntil([] { return false; }, 0.05);  // a request would go in real time
    settle(0.2);
  }
  EXPECT_EQ(serverListRequests(), lists);

  games.running->injectFault("community", services::Fault{services::Fault::Kind::Status, 1, "500"});
  ASSERT_TRUE(ui::input::tap(screen->zoneTableView->cellForRowAtIndexPath(ui::IndexPath::forRow(3, 0))));
  std::shared_ptr<TVQRefreshView> failed;
  ASSERT_TRUE(waitFor([&] {
    failed = UIViewControllerAdditions::partFailedView(*screen->serverTableView);
    return failed && !failed->isHidden() && !loadingHUDUp(*screen);
  }));
  EXPECT_TRUE(screen->gameServerArray().empty());
  EXPECT_EQ(failed->convertRectTo(failed->bounds(), nullptr),
            screen->serverTableView->convertRectTo(screen->serverTableView->bounds(), nullptr));
  auto whole = UIViewControllerAdditions::netFailedView(*screen);
  EXPECT_TRUE(!whole || whole->isHidden());
  settle(2);
  ASSERT_TRUE(ui::input::tap(failed));
  ASSERT_TRUE(waitFor([&] { return screen->gameServerArray().size() == 1 && failed->isHidden(); }));
  EXPECT_EQ(screen->gameServerArray()[0]->server, "天涯");
}

}  // namespace

namespace {

// The bell switched on, and the player goes back before its reply: the push topic follows what
// the server now holds all the same.
TEST_F(ServerReminderTest, TheBellsPushTopicFollowsItsReplyAfterThePlayerLeft) {
  games.logIn("kestrel01");
  auto screen = std::make_shared<Reminder>();
  auto navigation = showInNavigation(screen);
  ASSERT_TRUE(waitFor([&] { return screen->gameServerArray().size() == 4 && screen->noticeStatus(); }));
  ASSERT_TRUE(ui::input::tap(screen->serverTableView->cellForRowAtIndexPath(ui::IndexPath::forRow(2, 0))));
  ASSERT_TRUE(waitFor([&] { return screen->userServerItem() && !screen->userGameServerLoading->isAnimating(); }));
  settle();
  ASSERT_EQ(subscribedTopic(), "");

  services::Fault slow;
  slow.kind = services::Fault::Kind::Delay;
  slow.count = 1;
  slow.value = "1";
  games.running->injectFault("community", slow);
  ASSERT_TRUE(ui::input::tap(screen->navigationItem()->rightBarButtonItem()->view()));
  ASSERT_EQ(ui::AlertPanel::visiblePanels().size(), 1u);
  ASSERT_TRUE(ui::input::tap(ui::AlertPanel::visiblePanels().back()->buttons().at(1)));
  // Gone before the reply.
  navigation->setViewControllers({std::make_shared<ui::ViewController>()}, false);
  std::weak_ptr<Reminder> gone = screen;
  screen.reset();
  ASSERT_TRUE(runUntil([] { return net::NetworkActivityIndicatorManager::shared().activityCount() == 0; }, 5));
  runUntilIdle();
  EXPECT_TRUE(gone.expired());
  EXPECT_EQ(notice(std::nullopt).first->status, "1");
  EXPECT_TRUE(waitFor([&] { return subscribedTopic() == "gameserver_101_1"; }));
}

}  // namespace

namespace {

// kestrel01 chooses a server and switches to kestrel02 before the answer: what the answer asks
// next (the chosen server, then its notice and push topic) is kestrel01's, asked with kestrel01's
// token, and kestrel02's page shows nothing of it.
TEST_F(ServerReminderTest, AChoiceAnsweredAfterAnAccountSwitchAsksOnForTheAccountThatChose) {
  games.logIn("kestrel01");
  auto screen = std::make_shared<Reminder>();
  showInNavigation(screen);
  ASSERT_TRUE(waitFor([&] { return screen->gameServerArray().size() == 4 && screen->noticeStatus(); }));
  settle();
  struct Asked {
    std::mutex mutex;
    std::multiset<std::string> tokens;  // of the choice's follow-ups
  };
  auto asked = std::make_shared<Asked>();
  games.running->context().setRequestWatcher([asked](const services::Request& request) {
    const auto act = request.parameter("act", "");
    if (act != "get_user_server" && act != "get_notice_status") return;
    std::lock_guard lock(asked->mutex);
    asked->tokens.insert(request.parameter("_token", ""));
  });
  games.running->injectFault("community", services::Fault{services::Fault::Kind::Delay, 1, "600"});
  ASSERT_TRUE(ui::input::tap(screen->serverTableView->cellForRowAtIndexPath(ui::IndexPath::forRow(2, 0))));
  settle(0.2);
  games.logIn("kestrel02");
  games.running->releaseDelays();
  for (int round = 0; round < 3; ++round) {  // an answer may start the next request
    ASSERT_TRUE(runUntil([] { return net::NetworkActivityIndicatorManager::shared().activityCount() == 0; }, 5));
    runUntilIdle();
  }
  games.running->context().setRequestWatcher(nullptr);
  {
    std::lock_guard lock(asked->mutex);
    EXPECT_FALSE(asked->tokens.empty());
    EXPECT_EQ(asked->tokens.count(games.tokenOf("kestrel02")), 0u);
  }
  EXPECT_FALSE(screen->userServerItem());
  EXPECT_FALSE(screen->noSelectedLabel->isHidden());
  EXPECT_FALSE(screen->userGameServerLoading->isAnimating());
  EXPECT_FALSE(chosen().first);  // kestrel02 chose nothing
  games.logIn("kestrel01");
  ASSERT_TRUE(chosen().first);
  EXPECT_EQ(chosen().first->server, "寒江");
}

// The zone list refused, with the server's words and without: the screen says it failed in
// place, over no empty columns, and a tap on its network-failure view brings the zones once the
// community answers again.
TEST_F(ServerReminderTest, ARefusedZoneListShowsTheFailureViewWhoseTapBringsTheZones) {
  for (const char* words : {"服务器维护中", ""}) {
    SCOPED_TRACE(words);
    games.running->context().faults().clear();
    games.running->injectFault("community", {services::Fault::Kind::Refuse, 100, words});
    auto screen = std::make_shared<Reminder>();
    showInNavigation(screen);
    std::shared_ptr<TVQRefreshView> failed;
    ASSERT_TRUE(waitFor([&] {
      failed = UIViewControllerAdditions::netFailedView(*screen);
      return failed && !failed->isHidden();
    }));
    EXPECT_TRUE(screen->gameZoneArray().empty());
    games.running->context().faults().clear();
    ASSERT_TRUE(ui::input::tap(failed));
    ASSERT_TRUE(waitFor([&] { return screen->gameZoneArray().size() == 4 && screen->gameServerArray().size() == 4; }));
    EXPECT_TRUE(failed->isHidden());
  }
}

}  // namespace
