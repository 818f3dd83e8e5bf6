// The lottery overlays: the prompt's states and layout, its delayed close, the shown-once
// flags of the cards with when each runs its block, and the winners' list.
#include <gtest/gtest.h>

#include "kestrel/games/lottery/lottery_award_alerts.h"
#include "kestrel/games/lottery/lottery_prompt_view.h"
#include "kestrel/games/lottery/lottery_result_alerts.h"
#include "kestrel/games/lottery/reward_list_view.h"
#include "kestrel/uikit/views/alert_views.h"
#include "platform/ui/window/application.h"
#include "tests/kestrel/uikit/uikit_test_support.h"

namespace {

class LotteryAlertsTest : public test::UIKitTest {
 protected:
  void SetUp() override {
    UIKitTest::SetUp();
    // The nibs must be registered before card() can instantiate them, so every test in this
    // fixture can load the lottery cards by name.
    registerLotteryAlertNibs();
  }
  template <class Card>
  std::shared_ptr<Card> card(const char* nib) {
    auto views = ui::Nib::instantiate(nib);
    return views.empty() ? nullptr : std::dynamic_pointer_cast<Card>(views.back());
  }
};

TEST_F(LotteryAlertsTest, ThePromptHidesPartsByStateSizesItsButtonsAndClosesASecondLater) {
  auto prompt = VRAlertView::make();
  prompt->leftButton->setTitle("好的", ui::ControlState::Normal);
  // After state 6 the right button and the bottom label are hidden, and the left button is laid
  // out alone.
  prompt->setState(6);
  prompt->setAwardCount(12);
  int dismissed = 0;
  prompt->onDissMissBlock = [&] { ++dismissed; };
  prompt->show();
  window->layoutIfNeeded();
  EXPECT_TRUE(prompt->rightButton->isHidden());
  EXPECT_TRUE(prompt->bottomLabel->isHidden());
  double cw = prompt->containerView->frame().size.width;
  // The lone button is 0.4 of the card wide and centred on it; for example, a 300-point card gives
  // a button 120 wide with its midX at 150.
  EXPECT_DOUBLE_EQ(prompt->leftButton->frame().size.width, cw * 0.4);
  EXPECT_DOUBLE_EQ(prompt->leftButton->frame().midX(), cw / 2);
  // A later state shows nothing again.
  prompt->setState(2);
  window->layoutIfNeeded();
  EXPECT_TRUE(prompt->rightButton->isHidden());

  // The line comes from setAwardCount(12), and setting state 2 afterwards leaves it in place.
  auto line = prompt->bottomLabel->attributedText();
  ASSERT_TRUE(line);
  EXPECT_EQ(line->string(), "您今天还有 12 次抽奖机会");
  // "您今天还有 " is six characters, so indices 6 and 7 hold the two digits of 12 and are orange, while
  // index 8, the space after them, is not.
  EXPECT_EQ(line->attributesAt(6).color, ui::Color::orange());
  EXPECT_EQ(line->attributesAt(7).color, ui::Color::orange());
  EXPECT_NE(line->attributesAt(8).color, ui::Color::orange());

  // A title wider than 0.4 of the card: its text width plus 10.
  auto wide = VRAlertView::make();
  wide->leftButton->setTitle("这是一个很长很长的按钮标题文字", ui::ControlState::Normal);
  wide->show();
  window->layoutIfNeeded();
  double cardWidth = wide->containerView->frame().size.width;
  EXPECT_GT(wide->leftButton->frame().size.width, cardWidth * 0.4);
  // The upper bound is half the card plus 10, so a long title widens the button without the test
  // fixing its exact width.
  EXPECT_LE(wide->leftButton->frame().size.width, cardWidth * 0.5 + 10);
  // The wide card is removed so that only the first prompt stays in the window for the dismissal
  // checks.
  wide->removeFromSuperview();

  prompt->dissMiss();
  // Timing: at 0.9 s the prompt is still in place and its block has not run; by 1.1 s the block
  // has run once and the prompt has left its superview.
  advance(0.9);
  runUntilIdle();
  EXPECT_EQ(dismissed, 0);
  EXPECT_TRUE(prompt->superview());
  advance(0.2);
  runUntilIdle();
  EXPECT_EQ(dismissed, 1);
  EXPECT_FALSE(prompt->superview());
}

TEST_F(LotteryAlertsTest, EachCardShowsOnceAndRunsItsBlockAtItsOwnMoment) {
  // The win alert keeps the first block of two shows and runs it once on its close.
  auto win = TVQWinAlertView::make(window->bounds());
  int first = 0, second = 0;
  win->showWinAlertViewCompletion([&] { ++first; });
  win->showWinAlertViewCompletion([&] { ++second; });
  EXPECT_EQ(win->superview(), window);
  // The close tap runs only the kept block, clears winAlertShowed and takes the card out of the
  // window.
  win->closeBtn()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_FALSE(win->winAlertShowed());
  EXPECT_FALSE(win->superview());

  // The no-win card: the owner's close runs nothing; a button runs the block while the
  // backdrop is still up.
  auto noWin = card<TVQWinFailAlertView>(TVQWinFailAlertView::kNibName);
  ASSERT_TRUE(noWin);
  EXPECT_EQ(noWin->operationBtn->layer()->cornerRadius(), 4);
  int ran = 0;
  bool backdropUp = false;
  noWin->showWinFailAlertViewCompletion([&] {
    ++ran;
    // Records at the moment the block runs whether the card still sits in its backdrop and the
    // backdrop still has a superview.
    backdropUp = noWin->superview() && noWin->superview()->superview();
  });
  // A close by the owner removes the card without running the block, and the card can then be
  // shown again.
  noWin->closeAlertView();
  EXPECT_EQ(ran, 0);
  EXPECT_FALSE(noWin->superview());
  noWin->showWinFailAlertViewCompletion([&] {
    ++ran;
    backdropUp = noWin->superview() && noWin->superview()->superview();
  });
  noWin->closeClicked();
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(backdropUp);
  // The flag is cleared on close, which is what lets the card be shown a further time.
  EXPECT_FALSE(noWin->failShowed());

  // The draw-recorded card runs its block after the backdrop went, whichever way it closes.
  auto recorded = card<SignUpView>(SignUpView::kNibName);
  ASSERT_TRUE(recorded);
  // The same card is reused for both close paths, so each round of the loop also checks that it
  // can be shown again after closing.
  for (auto close : {&SignUpView::closeClicked, &SignUpView::tryAgainClicked}) {
    bool goneFirst = false;
    recorded->showAlertViewCompletion([&] { goneFirst = !recorded->superview(); });
    // While shown, the card's backdrop is the window's topmost subview.
    EXPECT_EQ(window->subviews().back(), recorded->superview());
    ((*recorded).*close)();
    EXPECT_TRUE(goneFirst);
  }
}

TEST_F(LotteryAlertsTest, TheAwardCardsRunTheirBlocksAndTheCardStays) {
  int later = 0, dismissed = 0;
  auto notYet = DailyActivityNoAwardAlertView::alertViewWithAwardCount(3, [&] { ++dismissed; });
  notYet->bottomButtonClickedOperationBlock = [&] { ++later; };
  EXPECT_EQ(notYet->title(), DailyActivityNoAwardAlertView::kTitle);
  EXPECT_EQ(notYet->detailLabel->attributedText()->string(), "您今天还有 3 次抽奖机会");
  // The bottom button runs its own block and leaves the card up; only the close button runs the
  // dismiss block given to the factory.
  notYet->bottomButton->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_EQ(later, 1);
  EXPECT_TRUE(notYet->superview());
  notYet->closeButton->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_EQ(dismissed, 1);
  // After the close tap, removal waits one fade duration.
  advance(OverlayFade::kDuration);  // it fades away
  EXPECT_FALSE(notYet->superview());
}

TEST_F(LotteryAlertsTest, TheWinnersListScrollsByItselfUntilARowIsTapped) {
  auto list = RewardListView::loadView();
  ASSERT_TRUE(list);
  window->addSubview(list);
  // Layout must run first, otherwise no cell exists for row 0.
  list->rewardListView->layoutIfNeeded();
  auto cell = list->rewardListView->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->textLabel()->text(), RewardListView::kPlaceholderRow);
  ASSERT_TRUE(list->timer());
  // Ten intervals plus a millisecond let the tenth tick fire, so the offset should be ten steps.
  advance(RewardListView::kScrollInterval * 10 + 0.001);
  EXPECT_NEAR(list->rewardListView->contentOffset().y, RewardListView::kScrollStep * 10, 1e-6);
  // Selecting any row invalidates the timer; after another second the offset has not moved.
  list->didSelectRowAtIndexPath(*list->rewardListView, ui::IndexPath::forRow(1, 0));
  EXPECT_FALSE(list->timer());
  double stopped = list->rewardListView->contentOffset().y;
  advance(1);
  EXPECT_EQ(list->rewardListView->contentOffset().y, stopped);
}

}  // namespace
