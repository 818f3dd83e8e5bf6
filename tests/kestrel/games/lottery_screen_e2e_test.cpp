// The lottery screen (the video player's base) against kestrel-services: its state follows the
// server one request at a time, pauses while the screen is away and resumes when it is back; a
// shake in an open round draws once per round, and the ended round tells the winner.
#include <gtest/gtest.h>

#include "kestrel/core/models/model_registration.h"
#include "kestrel/core/models/tool_models.h"
#include "kestrel/games/base/tvq_lottery_view_controller.h"
#include "platform/ui/testing/input.h"
#include "tests/kestrel/games/lottery_test_support.h"
#include "tests/kestrel/uikit/uikit_test_support.h"

namespace {

class LotteryScreenTest : public test::UIKitTest {
 protected:
  void SetUp() override {
    UIKitTest::SetUp();
    registerCoreModels();
    lottery.start(root());
    ASSERT_TRUE(lottery.running);
    lottery.logIn("kestrel01");
    screen = std::make_shared<TVQLotteryViewController>();
    screen->didLotteryStatusChangedBlock = [this](const std::shared_ptr<TVQGameShakeLotteryInfoItem>& item, long flag) {
      EXPECT_EQ(flag, 1);
      reported.push_back(TVQShakeItOffDataSource::lotteryStatusOf(item));
      wins.push_back(item && item->is_win);
    };
    screen->didLotteryCloseBlock = [this] { ++closed; };
  }
  void TearDown() override {
    lottery.stop();
    UIKitTest::TearDown();
  }
  test::LotteryServices lottery;
  std::shared_ptr<TVQLotteryViewController> screen;
  std::vector<std::uint64_t> reported;
  std::vector<bool> wins;
  int closed = 0;
};

TEST_F(LotteryScreenTest, TheStateFollowsTheServerInOrderPausesWhileAwayAndResumesOnReturn) {
  lottery.setRound(test::LotteryServices::Round::NotOpen);
  auto navigation = showInNavigation(screen);
  ASSERT_TRUE(runUntil([&] { return reported.size() == 1; }));
  EXPECT_EQ(reported, (std::vector<std::uint64_t>{0}));  // the first reply is told whatever its state
  EXPECT_EQ(screen->requstStatus, 0);

  // Replies of the same state tell nothing; a change is told once.
  advance(1);
  ASSERT_TRUE(runUntil([&] { return lottery.stateRequests() >= 2; }));
  lottery.setRound(test::LotteryServices::Round::Open);
  ASSERT_TRUE(runUntil([&] {
    advance(1);
    return reported.size() == 2;
  }));
  EXPECT_EQ(reported.back(), 1u);
  EXPECT_EQ(screen->lotteryStatus(), 1u);

  // A slow reply: the ticks while it is out send nothing, so no older state can follow a newer.
  lottery.setRound(test::LotteryServices::Round::Ended);
  lottery.delayNextReply(0.5);
  long before = lottery.stateRequests();
  advance(1);  // the slow request goes out
  advance(1);
  advance(1);  // two ticks while it is unanswered
  ASSERT_TRUE(runUntil([&] { return reported.size() == 3; }));
  EXPECT_EQ(lottery.stateRequests(), before + 1);
  EXPECT_EQ(reported, (std::vector<std::uint64_t>{0, 1, 2}));

  // Away: nothing is asked. Back: the poll resumes.
  auto cover = std::make_shared<ui::ViewController>();
  navigation->pushViewController(cover, false);
  settle(0.1);
  EXPECT_TRUE(screen->shouldCancelRunLoop);
  EXPECT_FALSE(screen->lotteryTimer());
  long away = lottery.stateRequests();
  advance(5);
  runUntilIdle();
  EXPECT_EQ(lottery.stateRequests(), away);
  navigation->popViewController(false);
  settle(0.1);
  EXPECT_FALSE(screen->shouldCancelRunLoop);
  advance(1);
  ASSERT_TRUE(runUntil([&] { return lottery.stateRequests() > away; }));
}

TEST_F(LotteryScreenTest, AShakeInAnOpenRoundDrawsOnceAndTheEndedRoundTellsTheWinner) {
  lottery.setRound(test::LotteryServices::Round::Open);
  showInNavigation(screen);
  ASSERT_TRUE(runUntil([&] { return reported.size() == 1; }));
  screen->shakeEnable();
  ui::input::shake();
  ASSERT_TRUE(runUntil([&] { return test::showsNotice(screen->view(), TVQLotteryViewController::kDrawRecordedText); }));
  EXPECT_EQ(lottery.entries(), 1);
  EXPECT_TRUE(screen->isShakeEnabled());  // the begin block enabled it again on this screen

  // A second draw in the round is on record already (-4): the same notice, no second entry.
  settle(4);
  ASSERT_FALSE(test::showsNotice(screen->view(), TVQLotteryViewController::kDrawRecordedText));
  ui::input::shake();
  ASSERT_TRUE(runUntil([&] { return test::showsNotice(screen->view(), TVQLotteryViewController::kDrawRecordedText); }));
  EXPECT_EQ(lottery.entries(), 1);

  lottery.setRound(test::LotteryServices::Round::Ended);
  ASSERT_TRUE(runUntil([&] {
    advance(1);
    return reported.size() == 2;
  }));
  EXPECT_EQ(reported.back(), 2u);
  EXPECT_TRUE(wins.back());  // the only entrant of a one-prize round
}

TEST_F(LotteryScreenTest, AShakeBeforeTheRoundOpensTellsThePlayerAndRunsTheCloseBlock) {
  lottery.setRound(test::LotteryServices::Round::NotOpen);
  showInNavigation(screen);
  ASSERT_TRUE(runUntil([&] { return reported.size() == 1; }));
  screen->shakeEnable();
  ui::input::shake();
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(test::showsNotice(screen->view(), TVQLotteryViewController::kNotOpenText));
  EXPECT_EQ(lottery.entries(), 0);
}

TEST_F(LotteryScreenTest, WithoutALoginNothingIsAskedAndAFailedPollEnablesShaking) {
  lottery.logOut();
  lottery.setRound(test::LotteryServices::Round::Open);
  showInNavigation(screen);
  advance(3);
  runUntilIdle();
  EXPECT_EQ(lottery.stateRequests(), 0);
  EXPECT_TRUE(reported.empty());

  // A token the account service never issued: the server refuses, the screen may be shaken.
  lottery.logIn("kestrel01", std::string("forged-token"));
  EXPECT_FALSE(screen->isShakeEnabled());
  advance(1);
  ASSERT_TRUE(runUntil([&] { return screen->isShakeEnabled(); }));
  EXPECT_TRUE(reported.empty());
}

}  // namespace
