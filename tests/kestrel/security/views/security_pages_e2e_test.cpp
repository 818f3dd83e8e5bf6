// The token settings page and the game protection page against kestrel-services: the clock
// corrected against a skewed service (by a tap, and by itself when the passport service
// calls the phone's time wrong), the token bound behind the SMS dialog, a game, the trade
// password and the account lock switched, and a failed change putting its switch back.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>

#include <nlohmann/json.hpp>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/accounts/tvq_game_user_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/core/models/tool_models.h"
#include "kestrel/security/controllers/tvq_game_protect_view_controller.h"
#include "kestrel/security/controllers/tvq_secret_view_controller.h"
#include "kestrel/security/manager/tvq_auth_token_manager.h"
#include "kestrel/security/views/tvq_login_verify_alert_view.h"
#include "kestrel/shell/login/shell_account_session.h"
#include "platform/base/clock.h"
#include "platform/base/config.h"
#include "platform/base/text.h"
#include "platform/net/network_activity.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/text/rich_text_layout.h"
#include "services/core/context.h"
#include "services/core/faults.h"
#include "services/core/request.h"
#include "services/core/store.h"
#include "tests/kestrel/security/views/security_pages_test.h"
#include "tests/kestrel/security/views/security_test_support.h"
#include "tests/kestrel/uikit/uikit_test_support.h"
#include "tests/support/services.h"

namespace {

using nlohmann::json;
using SecurityPagesTest = test::SecurityPagesTest;

TEST_F(SecurityPagesTest, TheSettingsPageBindsBehindTheSmsCheckWarnsOfTheRestartThenLocksTrading) {
  auto page = std::make_shared<TVQSecretViewController>();
  showInNavigation(page);
  ASSERT_TRUE(waitFor([&] { return !page->isBinding() && !page->isTrading(); }));
  auto switchAt = [&](long row) {
    auto cell = std::dynamic_pointer_cast<TVQBindCell>(
        page->tableView()->cellForRowAtIndexPath(ui::IndexPath{TVQSecretViewController::kSwitchSection, row}));
    return cell ? cell->mySwitch() : nullptr;
  };

  // Trading cannot be locked before the token is bound: the page says so and asks nothing.
  ASSERT_TRUE(ui::input::tap(switchAt(1)));
  EXPECT_TRUE(hasNotice(page->view(), "请先绑定琉光密保"));
  EXPECT_FALSE(page->isTrading());
  EXPECT_EQ(passport().value("trade", 0), 0);
  advance(3);

  // The bind goes through the SMS check (no passport session yet), then warns that the game
  // takes the new token after a restart, and reports the mission.
  EXPECT_TRUE(tokens()->shouldDownloadSessionIDed());
  ASSERT_TRUE(ui::input::tap(switchAt(0)));
  EXPECT_TRUE(page->isBinding());
  answerSmsDialog();
  ASSERT_TRUE(waitFor([&] { return alertTitled("注意") != nullptr; }));
  auto warning = alertTitled("注意");
  EXPECT_EQ(warning->message(), "大侠，您绑定的新的琉光密保锁要在重启游戏后才能生效喔");
  ASSERT_EQ(warning->numberOfButtons(), 1);
  EXPECT_EQ(warning->buttonTitleAtIndex(0), "朕知道了");
  warning->tapButtonAtIndex(0);
  EXPECT_TRUE(page->bindStatus());
  EXPECT_FALSE(page->isBinding());
  EXPECT_EQ(passport().value("bound_sn", std::string()), *tokens()->token()->SN);
  ASSERT_TRUE(waitFor([&] { return missionReported("custom_bind_liuguang_lock"); }));
  EXPECT_TRUE(switchAt(0)->isOn());

  // The session is held now: the trade lock asks no second SMS code.
  nextPeriod();
  ASSERT_TRUE(ui::input::tap(switchAt(1)));
  ASSERT_TRUE(waitFor([&] { return page->tradeStatus() && !page->isTrading(); }));
  EXPECT_FALSE(smsDialogIn(window));
  EXPECT_EQ(passport().value("trade", 0), 1);
  EXPECT_TRUE(switchAt(1)->isOn());
}

// The player closes the SMS dialog while its code is being checked: the check that passes
// afterwards binds nothing and warns of nothing.
TEST_F(SecurityPagesTest, ACodeCheckedAfterTheDialogWasClosedBindsNothing) {
  auto page = std::make_shared<TVQSecretViewController>();
  showInNavigation(page);
  ASSERT_TRUE(waitFor([&] { return !page->isBinding() && !page->isTrading(); }));
  auto bindSwitch = std::dynamic_pointer_cast<TVQBindCell>(
      page->tableView()->cellForRowAtIndexPath(ui::IndexPath{TVQSecretViewController::kSwitchSection, 0}))->mySwitch();
  ASSERT_TRUE(ui::input::tap(bindSwitch));
  ASSERT_TRUE(waitFor([this] { return smsDialogIn(window) != nullptr; }));
  services->injectFault("token", services::Fault{services::Fault::Kind::Delay, 1, "0.5"});
  ASSERT_TRUE(ui::input::typeText(services->lastSmsCode("13800000001").value_or("")));
  runUntilIdle();
  auto dialog = smsDialogIn(window);
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(ui::input::tap(dialog->closeButton()));
  runUntilIdle();
  EXPECT_FALSE(smsDialogIn(window));
  // Long enough for the check's answer, and a bind it would start, to have come.
  for (int i = 0; i < 20; ++i) {
    advance(0.1);
    runUntil([] { return false; }, 0.05);
  }
  EXPECT_TRUE(boundSN().empty());
  EXPECT_FALSE(alertTitled("注意"));
  EXPECT_FALSE(page->bindStatus());
  EXPECT_FALSE(bindSwitch->isOn());
}

TEST_F(SecurityPagesTest, TheSettingsPageCorrectsTheClockAgainstTheService) {
  // Two minutes off: the passport service still accepts it, the time row corrects it.
  services->setClockSkew(120);
  auto page = std::make_shared<TVQSecretViewController>();
  showInNavigation(page);
  ASSERT_TRUE(waitFor([&] { return !page->isBinding(); }));
  EXPECT_EQ(page->snLabel()->text(), "序列号：" + *tokens()->token()->SN);
  EXPECT_FALSE(page->bindStatus());
  page->didSelectRowAtIndexPath(*page->tableView(), ui::IndexPath{TVQSecretViewController::kTokenSection, 0});
  ASSERT_TRUE(waitFor([&] { return std::abs(AuthToken::timeFix() - 120) < 2; })) << AuthToken::timeFix();
  auto time = std::dynamic_pointer_cast<TVQTimeCell>(
      page->tableView()->cellForRowAtIndexPath(ui::IndexPath{TVQSecretViewController::kTokenSection, 0}));
  ASSERT_TRUE(time);
  EXPECT_EQ(time->dateLabel()->text(), TVQTimeCell::timeString(tokens()->token()->fixedTime()));
  ASSERT_TRUE(time->selectedBackgroundView());  // a touched row lights up grey 226
  EXPECT_EQ(time->selectedBackgroundView()->backgroundColor(), ui::Color::rgb255(226, 226, 226));

  // The calendar year, also in the last days of December that belong to next year's first week.
  EXPECT_EQ(TVQTimeCell::timeString(1735538400), "2024-12-30 14:00");
}

TEST_F(SecurityPagesTest, TheUnbindAddressWrapsWholeOntoItsOwnLine) {
  auto page = std::make_shared<TVQSecretViewController>();
  showInNavigation(page);
  ASSERT_TRUE(waitFor([&] { return !page->isBinding(); }));
  auto cell = std::dynamic_pointer_cast<TVQBindCell>(
      page->tableView()->cellForRowAtIndexPath(ui::IndexPath{TVQSecretViewController::kSwitchSection, 0}));
  ASSERT_TRUE(cell);
  cell->layoutIfNeeded();
  auto layout = cell->detailTitleLabel()->attributedLayout();
  ASSERT_TRUE(layout);
  const std::string shown = layout->text().string();
  const std::string location = TVQSecretViewController::unbindLocation();
  ASSERT_EQ(layout->lines().size(), 2u) << shown;
  // The first line ends with "请登录", the second is the whole address.
  EXPECT_EQ(base::text::substring(shown, layout->lines()[1].range), location);
  EXPECT_NE(base::text::substring(shown, layout->lines()[0].range).find("请登录"), std::string::npos);
}

TEST_F(SecurityPagesTest, AClockTheServiceRefusesIsCorrectedAndTheStatusAskedAgain) {
  services->setClockSkew(3600);
  auto page = std::make_shared<TVQSecretViewController>();
  showInNavigation(page);
  ASSERT_TRUE(waitFor([&] { return std::abs(AuthToken::timeFix() - 3600) < 2 && !page->isBinding(); }));
  // The second status request succeeded on the corrected clock.
  EXPECT_EQ(page->isTrading(), false);
}

TEST_F(SecurityPagesTest, ProtectionPageSwitchesGamesTradeAndLockAndAFailurePutsTheSwitchBack) {
  auto page = std::make_shared<TVQGameProtectViewController>();
  showInNavigation(page);
  ASSERT_TRUE(waitFor([&] { return page->dataSource().size() == 3; }));
  EXPECT_EQ(page->dataSource()[0]->gamecode().description(), "rk7gc");
  EXPECT_FALSE(page->switchBtn()->isSelected());
  EXPECT_DOUBLE_EQ(page->bindAcountGuideView()->frame().origin.y, TVQGameProtectViewController::kHeaderHeight);

  // Binding the token: the header switch, the SMS dialog, then the bound look.
  ASSERT_TRUE(ui::input::tap(page->switchBtn()));
  answerSmsDialog();
  ASSERT_TRUE(waitFor([&] { return page->bindStatus(); }));
  settle();
  EXPECT_TRUE(page->switchBtn()->isSelected());
  EXPECT_GE(page->bindAcountGuideView()->frame().origin.y, page->view()->bounds().maxY());
  EXPECT_EQ(passport().value("bound_sn", std::string()), *tokens()->token()->SN);
  // A bind from this page reports no mission (the token settings page's bind does).
  runUntil([] { return false; }, 0.3);
  EXPECT_TRUE(services->context()
                  .store()
                  .query("SELECT 1 FROM community_task_done WHERE action = 'custom_bind_liuguang_lock'", json::array())
                  .empty());

  auto table = page->tableView();
  auto gameSwitch = [&](long section, long row) {
    auto cell = std::dynamic_pointer_cast<GameProtectTitleCell>(table->cellForRowAtIndexPath(ui::IndexPath{section, row}));
    return cell ? cell->switchView() : nullptr;
  };
  auto rowSwitch = [&](long row) {
    auto cell = std::dynamic_pointer_cast<GameDynamicSubTitleCell>(table->cellForRowAtIndexPath(ui::IndexPath{0, row}));
    return cell ? cell->switchView() : nullptr;
  };
  // Whether the row's switch takes a tap (its row does): a switch shows a tapped value while its
  // change is out, before the page has the answer that makes the locks available.
  auto rowEnabled = [&](long row) {
    auto cell = table->cellForRowAtIndexPath(ui::IndexPath{0, row});
    return cell && cell->isUserInteractionEnabled();
  };

  // The first game, then the trade password and the account lock it makes available. The link's
  // replies come slowly, up to the status it asks last, which answers after the trade lock's own
  // answer: it tells of the trade lock still off and changes nothing now.
  nextPeriod();
  services->injectFault("token", services::Fault{services::Fault::Kind::Delay, 4, "0.4"});
  ASSERT_TRUE(ui::input::tap(gameSwitch(0, 0)));
  ASSERT_TRUE(waitFor([&] { return protectedGames() == std::vector<std::string>{"rk7gc"}; }));
  ASSERT_TRUE(waitFor([&] { return gameSwitch(0, 0)->isOn() && rowEnabled(1); }));
  nextPeriod();
  ASSERT_TRUE(ui::input::tap(rowSwitch(1)));
  ASSERT_TRUE(waitFor([&] { return page->tradeStatus(); }));
  EXPECT_EQ(passport().value("trade", 0), 1);
  runUntil([] { return false; }, 0.6);
  settle();
  EXPECT_TRUE(page->tradeStatus());
  EXPECT_TRUE(rowSwitch(1)->isOn());
  ASSERT_TRUE(waitFor([&] { return rowEnabled(2); }));
  nextPeriod();
  ASSERT_TRUE(ui::input::tap(rowSwitch(2)));
  ASSERT_TRUE(waitFor([&] { return page->lockStatus(); }));
  EXPECT_EQ(passport().value("locked", 0), 1);
  EXPECT_TRUE(rowSwitch(2)->isOn());

  // The service fails the next game link: the switch goes back to what the server holds.
  services::Fault fault;
  fault.kind = services::Fault::Kind::Status;
  fault.value = "500";
  services->injectFault("token", fault);
  nextPeriod();
  auto other = gameSwitch(1, 0);
  ASSERT_TRUE(ui::input::tap(other));
  settle(0.05);
  ASSERT_TRUE(waitFor([&] { return !gameSwitch(1, 0)->isOn(); }));
  EXPECT_EQ(protectedGames(), std::vector<std::string>{"rk7gc"});
  EXPECT_FALSE(page->dataSource()[1]->binded);
  advance(3);  // the notice goes
  EXPECT_TRUE(test::shootWindow(*window, "game_protection_bound"));
}

// Opened while the device holds no token, the page's status ask downloads one; the page then asks
// its status and its games once, not again for the token's coming: a second answer, come while the
// player switches a game, would draw the switches from an older state.
TEST_F(SecurityPagesTest, APageOpenedWithoutATokenAsksItsStatusAndGamesOnce) {
  tokens()->setToken(nullptr);
  auto taken = [&] {
    return std::pair{test::requestsTaken(*services, "/getstpgamesstatus/"), test::requestsTaken(*services, "/gamelist/time/")};
  };
  const auto before = taken();
  auto page = std::make_shared<TVQGameProtectViewController>();
  showInNavigation(page);
  ASSERT_TRUE(waitFor([&] { return page->dataSource().size() == 3 && tokens()->token(); }));
  runUntil([] { return false; }, 1);
  settle();
  const auto after = taken();
  EXPECT_EQ(after.first - before.first, 1);
  EXPECT_EQ(after.second - before.second, 1);
}

TEST_F(SecurityPagesTest, ProtectionPageKeepsTheSmsDialogOnAWrongCodeReleasesAGameAndUnbindsFromTheHeader) {
  auto page = std::make_shared<TVQGameProtectViewController>();
  showInNavigation(page);
  ASSERT_TRUE(waitFor([&] { return page->dataSource().size() == 3; }));
  auto dialog = [&] { return smsDialogIn(window); };

  // A wrong code is refused: the dialog stays for another try and the token stays unbound.
  ASSERT_TRUE(ui::input::tap(page->switchBtn()));
  ASSERT_TRUE(waitFor([&] { return dialog() != nullptr; }));
  const std::string right = services->lastSmsCode("13800000001").value_or("");
  ASSERT_EQ(right.size(), 6u);
  const std::string wrong = right.substr(0, 5) + (right[5] == '0' ? "1" : "0");
  ASSERT_TRUE(ui::input::typeText(wrong));
  auto reason = [&] {
    for (const auto& text : notices(page->view()))
      if (!text.empty() && text != "验证中...") return text;
    return std::string();
  };
  ASSERT_TRUE(waitFor([&] { return !reason().empty(); })) << "the service's reason is shown";
  EXPECT_TRUE(dialog());
  EXPECT_FALSE(page->bindStatus());
  EXPECT_TRUE(boundSN().empty());
  // The player corrects the last digit: the right code binds.
  dialog()->numberView()->beginEditing();
  ASSERT_TRUE(ui::input::deleteBackward());
  ASSERT_TRUE(ui::input::typeText(right.substr(5)));
  ASSERT_TRUE(waitFor([&] { return page->bindStatus(); }));
  EXPECT_FALSE(dialog());

  auto gameSwitch = [&] {
    auto cell = std::dynamic_pointer_cast<GameProtectTitleCell>(page->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, 0}));
    return cell ? cell->switchView() : nullptr;
  };
  // A game protected, then released again.
  nextPeriod();
  ASSERT_TRUE(ui::input::tap(gameSwitch()));
  ASSERT_TRUE(waitFor([&] { return protectedGames() == std::vector<std::string>{"rk7gc"}; }));
  ASSERT_TRUE(waitFor([&] { return gameSwitch()->isOn(); }));
  // The release's replies come slowly, up to the status it asks last: that status answers for the
  // token still bound, and comes after the unbind below has answered.
  nextPeriod();
  services->injectFault("token", services::Fault{services::Fault::Kind::Delay, 4, "0.4"});
  ASSERT_TRUE(ui::input::tap(gameSwitch()));
  ASSERT_TRUE(waitFor([&] { return protectedGames().empty(); }));
  ASSERT_TRUE(waitFor([&] { return !gameSwitch()->isOn() && !page->dataSource()[0]->binded; }));

  // The header switch of a bound token asks first; "马上解绑" unbinds.
  nextPeriod();
  ASSERT_TRUE(ui::input::tap(page->switchBtn()));
  auto sheets = ui::AlertPanel::visiblePanels();
  ASSERT_FALSE(sheets.empty());
  auto sheet = sheets.back();
  EXPECT_EQ(sheet->title(), "大侠是否确认要解绑密保？");
  EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->destructiveButtonIndex()), "马上解绑");
  sheet->tapButtonAtIndex(sheet->destructiveButtonIndex());
  ASSERT_TRUE(waitFor([&] { return !page->bindStatus(); }));
  EXPECT_TRUE(boundSN().empty());
  EXPECT_FALSE(page->switchBtn()->isSelected());
  // The older status, come now, changes nothing of what the unbind set.
  runUntil([] { return false; }, 0.6);
  settle();
  EXPECT_FALSE(page->bindStatus());
  EXPECT_FALSE(page->switchBtn()->isSelected());
}

// The token settings page and the game protection page ask the token's status for kestrel01, whose
// token is bound, and the player switches to kestrel02 before the answer: the answer is
// kestrel01's, so neither page shows kestrel02 a bound token (whose switch would then act as if
// kestrel02 had one).
TEST_F(SecurityPagesTest, AStatusAnsweredAfterAnAccountSwitchShowsNothingOfTheFormerAccount) {
  services->context().store().run("UPDATE token_passports SET bound_sn = ? WHERE passport = 'kestrel01'",
                                  json::array({*tokens()->token()->SN}));
  struct Case {
    const char* name;
    std::function<ui::ViewControllerPtr()> open;
    std::function<bool(ui::ViewController&)> showsBound;
  };
  const Case cases[] = {
      {"token settings", [] { return std::make_shared<TVQSecretViewController>(); },
       [](ui::ViewController& page) {
         auto& settings = static_cast<TVQSecretViewController&>(page);
         auto cell = std::dynamic_pointer_cast<TVQBindCell>(
             settings.tableView()->cellForRowAtIndexPath(ui::IndexPath{TVQSecretViewController::kSwitchSection, 0}));
         return settings.bindStatus() || (cell && cell->mySwitch()->isOn());
       }},
      {"game protection", [] { return std::make_shared<TVQGameProtectViewController>(); },
       [](ui::ViewController& page) {
         auto& protection = static_cast<TVQGameProtectViewController&>(page);
         return protection.bindStatus() || protection.switchBtn()->isSelected();
       }},
  };
  auto statusAsked = std::make_shared<std::atomic<bool>>(false);
  services->context().setRequestWatcher([statusAsked](const services::Request& request) {
    for (const char* op : {"/getstpgamesstatus", "/querybinded"}) {
      if (request.path.find(op) != std::string::npos) *statusAsked = true;
    }
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto first = std::make_shared<TVQGameChannelUserProfileChannelUserInfoModel>();
    first->account = "kestrel01";
    TVQGameUserAccountManager::sharedUserAccountManager()->setCurrentUser(first);
    {
      // Where kestrel01 stays, the page shows the bound token.
      auto page = c.open();
      showInNavigation(page);
      ASSERT_TRUE(waitFor([&] { return c.showsBound(*page); }));
    }
    services::Fault slow;
    slow.kind = services::Fault::Kind::Delay;
    slow.count = 10;
    slow.value = "600";
    services->injectFault("token", slow);
    *statusAsked = false;
    auto page = c.open();
    showInNavigation(page);
    // The token's replies go one round at a time until the status is asked; its answer is held.
    for (int round = 0; round < 20 && !*statusAsked; ++round) {
      advance(0.3);
      if (runUntil([&] { return statusAsked->load(); }, 0.5)) break;
      services->releaseDelays();
      services->injectFault("token", slow);
    }
    ASSERT_TRUE(*statusAsked);
    auto second = std::make_shared<TVQGameChannelUserProfileChannelUserInfoModel>();
    second->account = "kestrel02";
    TVQGameUserAccountManager::sharedUserAccountManager()->setCurrentUser(second);
    services->releaseDelays();
    for (int step = 0; step < 30; ++step) {
      advance(0.1);
      runUntil([] { return false; }, 0.05);  // the reply comes in real time
      ASSERT_FALSE(c.showsBound(*page)) << "at step " << step;
    }
  }
  services->context().setRequestWatcher(nullptr);
}

// kestrel01, whose token is bound and guards a game, switches the trade lock on and switches to
// kestrel02 before the answer: the lock is kestrel01's (the server holds it), so the page shows
// kestrel02 no trade lock; and once the page is shown again, its switches act on kestrel02's own
// state — a token bound to nothing: the settings' trade lock asks for the bind first, the
// protection's has no guarded game to take a tap.
TEST_F(SecurityPagesTest, ATradeLockAnsweredAfterAnAccountSwitchShowsNothingAndTheSwitchesActForTheNewAccount) {
  services->context().store().run("UPDATE token_passports SET bound_sn = ? WHERE passport = 'kestrel01'",
                                  json::array({*tokens()->token()->SN}));
  services->context().store().run("INSERT INTO token_bound_games (passport, gamecode) VALUES ('kestrel01', 'rk7gc')",
                                  json::array());
  auto account = [](const char* name) {
    auto user = std::make_shared<TVQGameChannelUserProfileChannelUserInfoModel>();
    user->account = name;
    TVQGameUserAccountManager::sharedUserAccountManager()->setCurrentUser(user);
  };
  struct Case {
    const char* name;
    std::function<ui::ViewControllerPtr()> open;
    std::function<bool(ui::ViewController&)> ready;
    std::function<std::shared_ptr<ui::Switch>(ui::ViewController&)> tradeSwitch;
    std::function<bool(ui::ViewController&)> showsTrade;
  };
  const Case cases[] = {
      {"token settings", [] { return std::make_shared<TVQSecretViewController>(); },
       [](ui::ViewController& page) {
         auto& settings = static_cast<TVQSecretViewController&>(page);
         return !settings.isBinding() && !settings.isTrading();
       },
       [](ui::ViewController& page) -> std::shared_ptr<ui::Switch> {
         auto cell = std::dynamic_pointer_cast<TVQBindCell>(static_cast<TVQSecretViewController&>(page).tableView()->cellForRowAtIndexPath(
             ui::IndexPath{TVQSecretViewController::kSwitchSection, 1}));
         return cell ? cell->mySwitch() : nullptr;
       },
       [](ui::ViewController& page) { return static_cast<TVQSecretViewController&>(page).tradeStatus(); }},
      {"game protection", [] { return std::make_shared<TVQGameProtectViewController>(); },
       [](ui::ViewController& page) { return static_cast<TVQGameProtectViewController&>(page).dataSource().size() == 3; },
       [](ui::ViewController& page) -> std::shared_ptr<ui::Switch> {
         auto cell = std::dynamic_pointer_cast<GameDynamicSubTitleCell>(
             static_cast<TVQGameProtectViewController&>(page).tableView()->cellForRowAtIndexPath(ui::IndexPath{0, 1}));
         return cell && cell->isUserInteractionEnabled() ? cell->switchView() : nullptr;
       },
       [](ui::ViewController& page) { return static_cast<TVQGameProtectViewController&>(page).tradeStatus(); }},
  };
  auto tradeAsked = std::make_shared<std::atomic<bool>>(false);
  services->context().setRequestWatcher([tradeAsked](const services::Request& request) {
    if (request.path.find("/tradestpgames") != std::string::npos) *tradeAsked = true;
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    services->context().store().run("UPDATE token_passports SET trade = 0", json::array());
    account("kestrel01");
    auto page = c.open();
    auto navigation = showInNavigation(page);
    ASSERT_TRUE(waitFor([&] { return c.ready(*page) && c.tradeSwitch(*page); }));
    ASSERT_FALSE(c.showsTrade(*page));
    nextPeriod();
    *tradeAsked = false;
    // The token's answers are held and let go one round at a time until the trade lock is asked
    // (after the passport's SMS check, when its session is not held); its answer stays held.
    const services::Fault held{services::Fault::Kind::Delay, 10, "600"};
    services->injectFault("token", held);
    ASSERT_TRUE(ui::input::tap(c.tradeSwitch(*page)));
    bool typed = false;
    for (int round = 0; round < 40 && !*tradeAsked; ++round) {
      advance(0.2);
      if (runUntil([&] { return tradeAsked->load(); }, 0.3)) break;
      if (!typed && smsDialogIn(window)) typed = ui::input::typeText(services->lastSmsCode("13800000001").value_or(""));
      services->releaseDelays();
      services->injectFault("token", held);
    }
    ASSERT_TRUE(*tradeAsked);
    account("kestrel02");
    services->releaseDelays();
    services->context().faults().clear();
    for (int step = 0; step < 30; ++step) {
      advance(0.1);
      runUntil([] { return false; }, 0.05);  // the answer comes in real time
      ASSERT_FALSE(c.showsTrade(*page)) << "at step " << step;
    }
    EXPECT_EQ(passport().value("trade", 0), 1);  // kestrel01's lock went through

    // Shown again, the page is kestrel02's: unbound, so the trade lock asks for the bind first.
    navigation->pushViewController(ui::ViewController::make(), false);
    settle();
    navigation->popViewController(false);
    if (auto protection = std::dynamic_pointer_cast<TVQGameProtectViewController>(page)) {
      // No game guarded, so no trade lock to switch: at once, and once kestrel02's state came.
      auto guards = [&] {
        bool any = protection->bindStatus() || c.tradeSwitch(*page) != nullptr;
        for (const auto& game : protection->dataSource()) any = any || game->binded;
        return any;
      };
      EXPECT_FALSE(guards());
      for (int round = 0; round < 3; ++round) {  // the status, then the games
        runUntil([] { return net::NetworkActivityIndicatorManager::shared().activityCount() == 0; }, 5);
        settle();
      }
      EXPECT_FALSE(guards());
    } else {
      ASSERT_TRUE(waitFor([&] { return c.ready(*page); }));
      EXPECT_FALSE(c.showsTrade(*page));
      auto control = c.tradeSwitch(*page);
      ASSERT_TRUE(control);
      ASSERT_TRUE(ui::input::tap(control));
      settle();
      EXPECT_TRUE(hasNotice(page->view(), "请先绑定琉光密保"));
    }
    EXPECT_TRUE(services->context()
                    .store()
                    .query("SELECT 1 FROM token_passports WHERE passport = 'kestrel02' AND trade = 1", json::array())
                    .empty());
  }
  services->context().setRequestWatcher(nullptr);
}

}  // namespace
