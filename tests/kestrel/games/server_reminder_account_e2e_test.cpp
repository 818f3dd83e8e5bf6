// The server-opening reminder follows an account switch: shown again for kestrel02, it shows
// kestrel02's server and bell, not kestrel01's, and its bell then acts from kestrel02's state;
// a bell toggled for kestrel01 and answered after the switch moves neither the device's push
// topic nor kestrel02's bell.
#include <gtest/gtest.h>

#include "kestrel/core/cache/tvq_keychain.h"
#include "kestrel/core/models/tool_models.h"
#include "kestrel/core/push/tvq_push_manager.h"
#include "kestrel/games/controllers/tvq_sever_reminder_view_controller.h"
#include "kestrel/games/data/tvq_game_server_reminder_data_source.h"
#include "platform/net/network_activity.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/testing/input.h"
#include "services/core/faults.h"
#include "tests/kestrel/games/games_screen_test.h"

namespace {

using Source = TVQGameServerReminderDataSource;
using Reminder = TVQSeverReminderViewController;

class ServerReminderAccountTest : public test::GamesScreenTest {
 protected:
  // The current account's notice at the server ("1" on, "0" off).
  std::string noticeAtServer() {
    std::string out = "none";
    bool came = false;
    Source::shared()->requestGetNoticeStatusCompletion([&](const std::shared_ptr<TVQGameNoticeStatus>& status, const auto&) {
      if (status) out = status->status.description();
      came = true;
    });
    EXPECT_TRUE(runUntil([&] { return came; }));
    return out;
  }
  // kestrel01 has chosen 燕云 (zone 201, game 1) and switched its notice on.
  void kestrel01WithServerAndBell() {
    games.logIn("kestrel01");
    bool chosen = false, on = false;
    Source::shared()->requestSetUserServerWithName(std::string("燕云"), [&](bool ok, const auto&) { chosen = ok; });
    ASSERT_TRUE(runUntil([&] { return chosen; }));
    Source::shared()->requestSetNoticeStatus(true, [&](const auto& status, const auto&) { on = status != nullptr; });
    ASSERT_TRUE(runUntil([&] { return on; }));
  }
  bool shows(Reminder& screen, const char* notice) {
    return screen.noticeStatus() && screen.noticeStatus()->status == notice && !screen.userGameServerLoading->isAnimating();
  }
  // Taps the bell and the alert's second button; the alert's message.
  std::string toggleBell(Reminder& screen) {
    auto bell = screen.navigationItem()->rightBarButtonItem();
    if (!bell || !ui::input::tap(bell->view())) return "no bell";
    auto panels = ui::AlertPanel::visiblePanels();
    if (panels.size() != 1) return "no alert";
    const std::string message = panels.back()->message().value_or("");
    EXPECT_TRUE(ui::input::tap(panels.back()->buttons().at(1)));
    return message;
  }
  void settleRequests() {
    for (int round = 0; round < 3; ++round) {  // an answer may start the next request
      ASSERT_TRUE(runUntil([] { return net::NetworkActivityIndicatorManager::shared().activityCount() == 0; }, 5));
      runUntilIdle();
    }
  }
  static std::string subscribedTopic() {
    auto saved = TVQKeychain::load(TVQPushManager::kServerTopicItem);
    return saved && saved->is_string() ? saved->get<std::string>() : "";
  }
};

TEST_F(ServerReminderAccountTest, ShownAgainForAnotherAccountTheScreenShowsThatAccountsServerAndBell) {
  ASSERT_NO_FATAL_FAILURE(kestrel01WithServerAndBell());
  auto screen = std::make_shared<Reminder>();
  auto navigation = showInNavigation(screen);
  ASSERT_TRUE(waitFor([&] { return screen->userServerItem() && shows(*screen, "1"); }));
  EXPECT_EQ(screen->name->text(), "网通一区-燕云");

  // Covered by another page, the player switches to kestrel02 and comes back.
  navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
  settle();
  games.logIn("kestrel02");
  navigation->popViewController(false);
  ASSERT_TRUE(waitFor([&] { return shows(*screen, "0"); }));
  EXPECT_FALSE(screen->userServerItem());
  EXPECT_FALSE(screen->noSelectedLabel->isHidden());
  EXPECT_TRUE(screen->selectedView->isHidden());

  // The bell acts from kestrel02's state: it switches kestrel02's notice on.
  EXPECT_EQ(toggleBell(*screen), "确定开启开服提醒？");
  ASSERT_TRUE(waitFor([&] { return shows(*screen, "1"); }));
  EXPECT_EQ(noticeAtServer(), "1");
  games.logIn("kestrel01");
  EXPECT_EQ(noticeAtServer(), "1");  // kestrel01's stays as it was
}

TEST_F(ServerReminderAccountTest, ABellAnsweredAfterAnAccountSwitchMovesNeitherThePushTopicNorTheNewAccountsBell) {
  ASSERT_NO_FATAL_FAILURE(kestrel01WithServerAndBell());
  bool off = false;
  Source::shared()->requestSetNoticeStatus(false, [&](const auto& status, const auto&) { off = status != nullptr; });
  ASSERT_TRUE(runUntil([&] { return off; }));
  auto screen = std::make_shared<Reminder>();
  auto navigation = showInNavigation(screen);
  ASSERT_TRUE(waitFor([&] { return screen->userServerItem() && shows(*screen, "0"); }));
  settle();
  ASSERT_EQ(subscribedTopic(), "");

  // kestrel01 switches the bell on; the answer comes after the switch to kestrel02.
  games.running->injectFault("community", services::Fault{services::Fault::Kind::Delay, 1, "600"});
  EXPECT_EQ(toggleBell(*screen), "确定开启开服提醒？");
  settle(0.2);
  navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
  games.logIn("kestrel02");
  games.running->releaseDelays();
  ASSERT_NO_FATAL_FAILURE(settleRequests());
  EXPECT_EQ(subscribedTopic(), "");  // not kestrel01's "gameserver_201_1"

  navigation->popViewController(false);
  ASSERT_TRUE(waitFor([&] { return shows(*screen, "0"); }));
  EXPECT_FALSE(screen->userServerItem());
  EXPECT_EQ(subscribedTopic(), "");
  games.logIn("kestrel01");
  EXPECT_EQ(noticeAtServer(), "1");  // the toggle was kestrel01's own
}

}  // namespace
