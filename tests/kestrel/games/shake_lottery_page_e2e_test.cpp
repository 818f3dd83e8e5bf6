// The shake lottery page against kestrel-services: the state label and shaking follow the
// replies, a shake in an open round draws after the phone halves met again (also the shake of
// the window's Ctrl+Shift+Z), the result alerts pause the poll while shown, and leaving the page
// closes them; a failing service is said as such; a card answered once the player is on another
// tab shows nothing there.
#include <SDL.h>
#include <gtest/gtest.h>

#include <set>
#include <typeinfo>

#include "kestrel/core/models/model_registration.h"
#include "kestrel/games/games_registration.h"
#include "kestrel/games/lottery/tvq_shake_it_off_view_controller.h"
#include "platform/media/audio/sound_output.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "platform/ui/render/window_host.h"
#include "platform/ui/testing/input.h"
#include "tests/kestrel/games/lottery_test_support.h"
#include "tests/kestrel/uikit/uikit_test_support.h"

namespace {

using ShakePage = TVQShakeItOffViewController;
using Round = test::LotteryServices::Round;

class ShakeLotteryPageTest : public test::UIKitTest {
 protected:
  void SetUp() override {
    UIKitTest::SetUp();
    registerCoreModels();
    registerGames();
    lottery.start(root());
    ASSERT_TRUE(lottery.running);
    lottery.logIn("kestrel01");
  }
  void TearDown() override {
    lottery.stop();
    UIKitTest::TearDown();
  }
  std::shared_ptr<ui::NavigationController> open() {
    auto navigation = showInNavigation(page);
    EXPECT_TRUE(runUntil([&] { return page->requstStatus == 0 && lottery.stateRequests() >= 1; }));
    return navigation;
  }
  // Ticks until the page acted on a reply with the state.
  void pollUntil(std::uint64_t state) {
    ASSERT_TRUE(runUntil([&] {
      advance(1);
      return page->lotteryStatus() == state;
    }));
  }
  test::LotteryServices lottery;
  std::shared_ptr<ShakePage> page = std::make_shared<ShakePage>();
};

TEST_F(ShakeLotteryPageTest, AShakeInAnOpenRoundDrawsWhenTheHalvesMeetAndTheRecordedCardEnablesShakingAgain) {
  lottery.setRound(Round::Open);
  open();
  EXPECT_EQ(page->subLabel->text(), ShakePage::kStateTexts[1]);
  EXPECT_TRUE(page->subLabelBackGroundView->isHidden());
  ASSERT_TRUE(page->isShakeEnabled());

  media::SoundOutput::clear();
  ui::input::shake();
  EXPECT_EQ(media::SoundOutput::played().size(), 1u);
  EXPECT_FALSE(page->isShakeEnabled());
  EXPECT_TRUE(page->upImageView->layer()->animationForKey("up_animation"));
  advance(0.5);
  runUntilIdle();
  EXPECT_EQ(lottery.entries(), 0);  // the halves are still apart
  advance(0.5);
  ASSERT_TRUE(runUntil([&] { return page->signUpAlertView() && page->signUpAlertView()->viewShowed(); }));
  EXPECT_EQ(lottery.entries(), 1);
  EXPECT_EQ(page->currentShowingAlertView(), page->signUpAlertView());

  page->signUpAlertView()->tryAgainClicked();
  EXPECT_TRUE(page->isShakeEnabled());
  EXPECT_FALSE(page->signUpAlertView()->superview());

  // The same round again: the server has the draw already (-4), which counts as recorded.
  ui::input::shake();
  advance(1);
  ASSERT_TRUE(runUntil([&] { return page->signUpAlertView()->viewShowed(); }));
  EXPECT_EQ(lottery.entries(), 1);
}

// A draw that does not go through says so, however it failed: lost on the way, or refused
// without a word; the page stays open to the next shake.
TEST_F(ShakeLotteryPageTest, ADrawThatDoesNotGoThroughSaysSo) {
  lottery.setRound(Round::Open);
  open();
  const std::pair<services::Fault::Kind, const char*> failures[] = {
      {services::Fault::Kind::Status, "抽奖失败，网络不给力"},
      {services::Fault::Kind::InvalidJson, "抽奖失败，网络不给力"},
      {services::Fault::Kind::Refuse, "抽奖失败"},
  };
  for (const auto& failure : failures) {
    const auto kind = failure.first;
    const char* said = failure.second;
    SCOPED_TRACE(said);
    settle(3.5);
    ASSERT_TRUE(page->isShakeEnabled());
    ui::input::shake();
    // Every reply fails while the halves meet and the draw is asked (the polls' too).
    lottery.running->context().faults().inject("lottery", {kind, 6, ""});
    ASSERT_TRUE(runUntil([&] {
      advance(0.25);
      return test::showsNotice(page->view(), said);
    }));
    EXPECT_FALSE(page->signUpAlertView() && page->signUpAlertView()->viewShowed());
    lottery.running->context().faults().clear();
    page->shakeEnable();
  }
}

// Keys pressed in the program's window (on SDL's display-less driver), through its event loop.
void pressInWindow(const std::vector<std::pair<SDL_Keycode, Uint16>>& keys) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ui::WindowHost host("Kestrel", ui::Size(375, 667), 1, ui::WindowHost::applicationHandlers());
  std::string problem;
  ASSERT_TRUE(host.open(&problem)) << problem;
  for (const auto& [key, modifiers] : keys) {
    SDL_Event press{};
    press.type = SDL_KEYDOWN;
    press.key.state = SDL_PRESSED;
    press.key.keysym.sym = key;
    press.key.keysym.mod = modifiers;
    SDL_PushEvent(&press);
  }
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  host.run();
}

TEST_F(ShakeLotteryPageTest, TheWindowsShakeKeyShakesThePhone) {
  lottery.setRound(Round::Open);
  open();
  media::SoundOutput::clear();
  // Ctrl+Z alone is no shake; Ctrl+Shift+Z is, and it draws once the halves met again.
  pressInWindow({{SDLK_z, KMOD_LCTRL}, {SDLK_z, KMOD_LCTRL | KMOD_LSHIFT}});
  EXPECT_EQ(media::SoundOutput::played().size(), 1u);
  EXPECT_FALSE(page->isShakeEnabled());
  advance(1);
  ASSERT_TRUE(runUntil([&] { return page->signUpAlertView() && page->signUpAlertView()->viewShowed(); }));
  EXPECT_EQ(lottery.entries(), 1);
}

TEST_F(ShakeLotteryPageTest, AnEndWithoutAWinShowsTheNoWinCardAndPausesThePollUntilItCloses) {
  lottery.setRound(Round::Open, 0);
  auto navigation = open();
  lottery.setRound(Round::Ended, 0);
  pollUntil(2);
  EXPECT_EQ(page->subLabel->text(), ShakePage::kNotWonText);
  EXPECT_FALSE(page->subLabelBackGroundView->isHidden());
  EXPECT_FALSE(page->isShakeEnabled());
  ASSERT_TRUE(page->winFailAlertView()->failShowed());
  EXPECT_TRUE(page->shouldCancelRunLoop);

  long paused = lottery.stateRequests();
  advance(3);
  runUntilIdle();
  EXPECT_EQ(lottery.stateRequests(), paused);
  page->winFailAlertView()->operationBtnClicked();
  EXPECT_FALSE(page->shouldCancelRunLoop);
  advance(1);
  ASSERT_TRUE(runUntil([&] { return lottery.stateRequests() > paused; }));

  // Leaving with the card up closes it; the poll stops, and starts again on the way back.
  lottery.setRound(Round::Open, 0);
  pollUntil(1);
  lottery.setRound(Round::Ended, 0);
  pollUntil(2);
  ASSERT_TRUE(page->winFailAlertView()->failShowed());
  navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
  settle(0.1);
  EXPECT_FALSE(page->winFailAlertView()->failShowed());
  EXPECT_FALSE(page->lotteryTimer());
  long away = lottery.stateRequests();
  advance(3);
  runUntilIdle();
  EXPECT_EQ(lottery.stateRequests(), away);
  navigation->popViewController(false);
  settle(0.1);
  advance(1);
  ASSERT_TRUE(runUntil([&] { return lottery.stateRequests() > away; }));
}

TEST_F(ShakeLotteryPageTest, TheFirstReplyOfAWonRoundShowsTheResultWithoutAnAlert) {
  lottery.setRound(Round::Open);
  lottery.running->context().store().run("INSERT INTO lottery_entries (round, account, created) VALUES (1, 'kestrel01', 0)",
                                         nlohmann::json::array());
  lottery.setRound(Round::Ended);
  open();
  EXPECT_EQ(page->lotteryStatus(), 2u);
  EXPECT_EQ(page->subLabel->text(), ShakePage::kWonText);
  EXPECT_FALSE(page->subLabelBackGroundView->isHidden());
  EXPECT_FALSE(page->isShakeEnabled());
  EXPECT_FALSE(page->currentShowingAlertView());
}

TEST_F(ShakeLotteryPageTest, AShakeBeforeTheRoundOpensShowsTheNotOpenCardWhoseCloseEnablesShaking) {
  lottery.setRound(Round::NotOpen);
  open();
  EXPECT_EQ(page->subLabel->text(), ShakePage::kStateTexts[0]);
  ui::input::shake();
  ASSERT_TRUE(page->lotteryCloseAlertView()->viewShowed());
  EXPECT_FALSE(page->isShakeEnabled());
  page->lotteryCloseAlertView()->closeBtnClicked();
  EXPECT_TRUE(page->isShakeEnabled());
  advance(1);
  runUntilIdle();
  EXPECT_EQ(lottery.entries(), 0);
}

// With the lottery's service failing, the page says it cannot reach it — not that the round has
// not opened — and so does a shake; once the service answers, the state shows.
TEST_F(ShakeLotteryPageTest, AFailingServiceIsSaidAsSuchUntilTheStateComes) {
  lottery.setRound(Round::NotOpen);
  services::Fault failing;
  failing.kind = services::Fault::Kind::Status;
  failing.count = 2;
  lottery.running->context().faults().inject("lottery", failing);
  showInNavigation(page);
  ASSERT_TRUE(runUntil([&] { return page->subLabel->text() == LotteryScreens::kUnreachableText; }));
  ui::input::shake();
  settle();
  EXPECT_TRUE(test::showsNotice(page->view(), LotteryScreens::kUnreachableText));
  EXPECT_FALSE(page->lotteryCloseAlertView()->viewShowed());
  ASSERT_TRUE(runUntil([&] {
    advance(1);
    return page->subLabel->text() == ShakePage::kStateTexts[0];
  }));
  EXPECT_EQ(lottery.entries(), 0);
}

// The player goes to another tab while the page's answer is on its way: the draw's "摇奖成功"
// card and the poll's win and no-win cards are the shake page's, so nothing shows over the tab
// the player is on.
TEST_F(ShakeLotteryPageTest, ACardAnsweredWhileThePlayerIsOnAnotherTabShowsNothingThere) {
  enum class Answer { Drawn, Won, NotWon };
  for (const auto answer : {Answer::Drawn, Answer::Won, Answer::NotWon}) {
    SCOPED_TRACE(answer == Answer::Drawn ? "drawn" : answer == Answer::Won ? "won" : "not won");
    lottery.running->context().store().run("DELETE FROM lottery_entries", nlohmann::json::array());
    const int prizes = answer == Answer::NotWon ? 0 : 1;
    lottery.setRound(Round::Open, prizes);
    page = std::make_shared<ShakePage>();
    auto tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({std::make_shared<ui::NavigationController>(page),
                              std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>())});
    window->setRootViewController(tabs);
    ASSERT_TRUE(runUntil([&] { return page->requstStatus == 0 && lottery.stateRequests() >= 1; }));
    settle();
    const long answered = lottery.stateRequests();
    // Every answer of the lottery held from here.
    lottery.running->context().faults().inject("lottery", {services::Fault::Kind::Delay, 20, "600"});
    if (answer == Answer::Drawn) {
      ASSERT_TRUE(page->isShakeEnabled());
      ui::input::shake();
    } else {
      if (answer == Answer::Won) {
        lottery.running->context().store().run(
            "INSERT INTO lottery_entries (round, account, created) VALUES (1, 'kestrel01', 0)", nlohmann::json::array());
      }
      lottery.setRound(Round::Ended, prizes);
    }
    advance(1);  // the halves meet and the draw goes; the poll asks
    runUntil([] { return false; }, 0.2);
    ASSERT_TRUE(ui::input::tap(tabs->tabBar()->buttons()[1]));
    settle();
    ASSERT_EQ(tabs->selectedIndex(), 1);
    const auto before = test::windowViews(*window);
    lottery.running->releaseDelays();
    lottery.running->context().faults().clear();
    for (int step = 0; step < 30; ++step) {
      advance(0.1);
      runUntil([] { return false; }, 0.05);  // the answer comes in real time
      ASSERT_EQ(test::viewsShownSince(*window, before), std::vector<std::string>{});
    }
    // The answer came: the draw was made, the poll answered.
    if (answer == Answer::Drawn) {
      EXPECT_EQ(lottery.entries(), 1);
    } else {
      EXPECT_GT(lottery.stateRequests(), answered);
    }
  }
}

}  // namespace
