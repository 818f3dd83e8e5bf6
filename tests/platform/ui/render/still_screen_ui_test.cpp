// The check of a still screen: a minute of the clock in which only what redraws by design may
// draw, and a never-ending animation anywhere else caught with what moves.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/base/run_loop.h"
#include "platform/ui/animation/animation.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/render/still_screen.h"
#include "platform/ui/views/view.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

using namespace ui;

class StillScreenTest : public test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    window->setBackgroundColor(Color::white());
    auto label = Label::make(Rect(20, 80, 200, 30));
    label->setText("nothing moves here");
    window->addSubview(label);
  }

  // A square turning for ever, as a spinner left running does.
  std::shared_ptr<View> turningSquare(const Rect& frame) {
    auto square = View::make(frame);
    square->setBackgroundColor(Color(1, 0, 0, 1));
    auto turn = BasicAnimation::make("transform.rotation.z");
    turn->fromValue = 0.0;
    turn->toValue = 6.28;
    turn->duration = 1;
    turn->repeatCount = HUGE_VAL;
    square->layer()->addAnimation(turn, "turn");
    window->addSubview(square);
    return square;
  }
};

TEST_F(StillScreenTest, AStillScreenAndACaretsBlinkPass) {
  auto report = watchStillScreen();
  EXPECT_TRUE(report.still()) << report.describe();
  EXPECT_LE(report.frames, 1u);  // the status bar's clock, at its minute

  // The caret blinks twice a second in its own part of the field.
  auto field = TextField::make(Rect(20, 200, 200, 30));
  field->setText("abc");
  window->addSubview(field);
  ASSERT_TRUE(field->becomeFirstResponder());
  report = watchStillScreen();
  EXPECT_TRUE(report.still()) << report.describe();
  EXPECT_GE(report.frames, 100u);
}

TEST_F(StillScreenTest, ANeverEndingAnimationFailsUnlessItRedrawsByDesign) {
  auto square = turningSquare(Rect(100, 300, 40, 40));
  auto report = watchStillScreen();
  EXPECT_FALSE(report.still());
  EXPECT_GE(report.strayFrames, 60u * 59);  // every frame of the minute
  ASSERT_FALSE(report.strayParts.empty());
  EXPECT_TRUE(Rect(90, 290, 60, 60).contains(report.strayParts.front()));
  EXPECT_NE(report.describe().find("moving: View"), std::string::npos) << report.describe();

  // Named as redrawing by design, it may go on; anything else that changes still fails.
  square->layer()->setRedrawsByDesign(true);
  EXPECT_TRUE(watchStillScreen().still());
  auto other = Label::make(Rect(20, 500, 200, 30));
  window->addSubview(other);
  auto ticks = std::make_shared<int>(0);
  auto timer = base::Timer::scheduled(20, true, [other, ticks](base::Timer&) {
    other->setText("tick " + std::to_string(++*ticks));
  });
  report = watchStillScreen();
  timer->invalidate();
  EXPECT_FALSE(report.still());
  EXPECT_EQ(report.strayFrames, 3u) << report.describe();
  ASSERT_FALSE(report.strayParts.empty());
  EXPECT_TRUE(Rect(19, 499, 202, 32).contains(report.strayParts.front())) << report.describe();
}

TEST_F(StillScreenTest, AnAnimationThatShowsNowhereWakesTheWindowAtFrameRateAndFails) {
  // Turning inside a view that clips it away entirely: nothing to draw, yet frames are due. The
  // window is woken once a frame interval for them (it never spins), and the check names it.
  auto clip = View::make(Rect(0, 400, 100, 100));
  clip->setClipsToBounds(true);
  window->addSubview(clip);
  auto square = turningSquare(Rect(0, 0, 40, 40));
  clip->addSubview(square);
  square->setCenter(Point(50, -200));
  auto report = watchStillScreen();
  EXPECT_TRUE(report.waited) << report.describe();
  EXPECT_EQ(report.strayFrames, 0u);
  EXPECT_GE(report.emptyFrames, 59u * 60);
  EXPECT_FALSE(report.still());
  EXPECT_NE(report.describe().find("drew nothing; moving: View in View"), std::string::npos) << report.describe();

  square->layer()->removeAllAnimations();
  report = watchStillScreen();
  EXPECT_TRUE(report.still()) << report.describe();
}

}  // namespace
