// The widget's views: the countdown and its bar, and the digit boxes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/sandbox.h"
#include "platform/ui/window/screen.h"
#include "tests/support/fixture.h"
#include "vesko/today_widget_globals.h"
#include "vesko/views/qztvq_game_secret_tool_view.h"

namespace {

// Each test gets a 375×104 tool view, and `restarts` counts how often its restart callback runs.
class SecretToolViewTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    // The widget's bundle is its folder among the project's resources.
    auto sandbox = base::Sandbox::config();
    // Because this stays under the app's resources, TearDown still checks the widget's pictures
    // for missing ones.
    sandbox.resourcesDir = base::files::join(sandbox.resourcesDir, "vesko");
    base::Sandbox::configure(sandbox);
    view = QZTVQGameSecretToolView::make(ui::Rect(0, 0, 375, 104));
    view->layoutIfNeeded();
    view->setRestarTimingCompletion([this] { ++restarts; });
  }
  // The coloured share of the bar.
  double share() const {
    auto bar = view->timingProgressBar();
    // The coloured width divided by the track width, so 0.5 means half the track is coloured.
    return bar->progressView()->frame().size.width / bar->bounds().size.width;
  }
  std::string digits() const {
    std::string text;
    // Joins the texts of the digit labels in labelsArray order, one place per label.
    for (const auto& label : view->secretButtonView()->labelsArray()) text += label->text();
    return text;
  }

  std::shared_ptr<QZTVQGameSecretToolView> view;
  int restarts = 0;
};

TEST_F(SecretToolViewTest, TheBarShowsThePartOfThePeriodLeftAtEachTick) {
  struct Case {
    std::int64_t start;
    std::vector<double> shares;  // after 0, 1, 2... ticks
    int endTick;                 // the tick that ends the countdown
  };
  const Case cases[] = {
      {30, {30 / 30.0, 29 / 30.0, 28 / 30.0}, 31},
      {17, {17 / 30.0, 16 / 30.0}, 18},
      {1, {1 / 30.0, 0}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    restarts = 0;
    view->startTimingWithMaxUpdateTime(c.start);
    for (size_t tick = 0; tick < c.shares.size(); ++tick) {
      if (tick > 0) advance(1);
      EXPECT_NEAR(share(), c.shares[tick], 1e-9) << "tick " << tick;
      // lastProgress is the elapsed part, so it is always 1 minus the share.
      EXPECT_NEAR(view->lastProgress(), 1 - c.shares[tick], 1e-9);
    }
    advance(c.endTick - static_cast<double>(c.shares.size()));
    EXPECT_TRUE(view->isTiming());
    EXPECT_EQ(restarts, 0);
    advance(1);
    EXPECT_FALSE(view->isTiming());
    EXPECT_EQ(restarts, 1);
    // A restart that gives no password starts nothing: the bar stays empty.
    advance(5);
    EXPECT_EQ(restarts, 1);
    EXPECT_NEAR(share(), 0, 1e-9);
  }
}

TEST_F(SecretToolViewTest, StartingWhileACountdownRunsChangesNothing) {
  view->startTimingWithMaxUpdateTime(20);
  advance(3);
  view->startTimingWithMaxUpdateTime(30);
  // The second start is ignored, and the first countdown keeps its 20 − 3 = 17 seconds left.
  EXPECT_EQ(view->passworldMaxUpdateTime(), 17);
  EXPECT_NEAR(share(), 17 / 30.0, 1e-9);
}

TEST_F(SecretToolViewTest, WhileLockedEveryTickRunsTheRestartStep) {
  // While locked, each of the four ticks runs the restart step instead of counting down.
  TodayWidgetGlobals::shared().kIsLocked = true;
  view->startTimingWithMaxUpdateTime(10);
  advance(4);
  EXPECT_EQ(restarts, 4);
}

TEST_F(SecretToolViewTest, AnAppearanceRenewsAPasswordOlderThanAPeriod) {
  // The first appearance always renews.
  view->updateProgressView();
  EXPECT_EQ(restarts, 1);
  view->startTimingWithMaxUpdateTime(30);
  // The countdown ends at 31 s and its restart counts as a renewal, so the age is measured from
  // there.
  advance(31);
  EXPECT_EQ(restarts, 2);
  view->updateProgressView();
  EXPECT_EQ(restarts, 2);
  advance(30);
  view->updateProgressView();
  EXPECT_EQ(restarts, 2);
  advance(1);
  view->updateProgressView();
  EXPECT_EQ(restarts, 3);
}

TEST_F(SecretToolViewTest, BarFractionsOutsideZeroToOneAreClamped) {
  auto bar = view->timingProgressBar();
  double width = bar->bounds().size.width;
  // −0.5 clamps to 0 elapsed, so the bar is full; 1.7 clamps to 1, so it is empty.
  bar->updateProgress(-0.5, false);
  EXPECT_EQ(bar->progressView()->frame().size.width, width);
  bar->updateProgress(1.7);
  EXPECT_EQ(bar->progressView()->frame().size.width, 0);
  // A resized track keeps showing the last fraction.
  bar->updateProgress(0.25, false);
  bar->setFrame(ui::Rect(50, 63, 100, 2));
  bar->layoutIfNeeded();
  // The 0.25 fraction on the new 100-point track leaves 75 points coloured.
  EXPECT_EQ(bar->progressView()->frame().size.width, 75);
}

TEST_F(SecretToolViewTest, DigitBoxesShowPasswordsAndTextsPlaceByPlace) {
  auto digitsView = view->secretButtonView();
  view->updateDynamicPassword("12345678");
  EXPECT_EQ(digits(), "123456");
  // Only the first six places are shown. A shorter password overwrites just the leading places,
  // and an empty one changes nothing.
  view->updateDynamicPassword("98");
  EXPECT_EQ(digits(), "983456");
  view->updateDynamicPassword("");
  EXPECT_EQ(digits(), "983456");
  view->showUnlockText();
  EXPECT_EQ(digits(), "获取最新密保");
  view->showCompatibleWithV_1_5();
  EXPECT_EQ(digits(), "*点击开启*");
  digitsView->showPWD();
  // With no global password set, showPWD shows the initialising text; once one is set, it shows
  // that password.
  EXPECT_EQ(digits(), "初始化中。。");
  TodayWidgetGlobals::shared().global_dynamicPwd = "246802";
  digitsView->showPWD();
  EXPECT_EQ(digits(), "246802");
}

TEST_F(SecretToolViewTest, PartsAreLaidOutWithTheirMarginsAndBoxGaps) {
  EXPECT_EQ(view->scanButton()->frame(), ui::Rect(292, 18, 33, 33));
  EXPECT_EQ(view->secretButtonView()->frame(), ui::Rect(50, 12.5, 232, 44));
  EXPECT_EQ(view->timingProgressBar()->frame(), ui::Rect(50, 63, 275, 2));
  EXPECT_EQ(view->linkIcon()->frame(), ui::Rect(50, 77, 14, 14));
  EXPECT_EQ(view->titleDisplayView()->frame(), ui::Rect(69, 73, 256, 22));
  struct Case {
    ui::Size screen;
    double gap;
  };
  for (const auto& c : {Case{{375, 667}, 10}, Case{{320, 568}, 6}}) {
    ui::Screen::setMain(c.screen, 2);
    auto digitsView = view->secretButtonView();
    // The box gap depends on the main screen, so the layout must be forced again after each
    // change.
    digitsView->setNeedsLayout();
    digitsView->layoutIfNeeded();
    const auto& labels = digitsView->labelsArray();
    // Six boxes and five gaps share 232 points; a 10-point gap gives boxes (232 − 50) / 6 ≈ 30.33
    // points wide.
    double width = (232 - 5 * c.gap) / 6;
    EXPECT_NEAR(labels[1]->frame().origin.x - labels[0]->frame().maxX(), c.gap, 1e-9);
    EXPECT_NEAR(labels[5]->frame().size.width, width, 1e-9);
    EXPECT_EQ(labels[5]->frame().size.height, 44);
  }
}

}  // namespace
