/*
 * Drives the view animation API with a test clock: advance moves time forward and runUntilIdle
 * drains pending turns. An animated view takes its model value at once while its layer's
 * presentation values move, and the checks trace those values at exact times for block animations
 * with curves and delays, layer animations with repeat, autoreverse and fill, pausing through
 * layer time, and the spring and keyframe forms. Completion blocks and delegate calls are checked
 * for their order and their finished flag.
 */
#include <gtest/gtest.h>

#include "platform/ui/views/view.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

using namespace ui;

class AnimationTest : public test::UITest {
 protected:
  // Each test gets a fresh 100 by 100 box at the window's origin, so its center starts at (50,
  // 50).
  void SetUp() override {
    UITest::SetUp();
    box = View::make(Rect(0, 0, 100, 100));
    window->addSubview(box);
  }
  ViewPtr box;
};

TEST_F(AnimationTest, ModelAtOncePresentationMovesAndCompletionsRunInTimeOrder) {
  std::vector<std::string> order;
  // Arguments are duration, delay, options, the changes and the completion.
  View::animate(
      1.0, 0, AnimationOption::CurveLinear, [&] { box->setCenter(Point(250, 50)); },
      [&](bool finished) { order.push_back(finished ? "long" : "long cut"); });
  View::animate(0.5, [&] { box->setAlpha(0); }, [&](bool finished) { order.push_back(finished ? "short" : "cut"); });
  EXPECT_EQ(box->center(), Point(250, 50));  // the model value is there at once
  EXPECT_EQ(box->alpha(), 0);
  // The presentation still shows the old center until the clock moves.
  EXPECT_EQ(box->presentationCenter(), Point(50, 50));

  advance(0.5);
  // At 0.5 s of a 1 s linear move from x 50 to 250 the center is at 150, so the frame's origin is
  // 150 − 50 = 100; the 0.5 s fade has ended, so only its completion has run.
  EXPECT_NEAR(box->presentationCenter().x, 150, 1e-9);  // linear: halfway
  EXPECT_NEAR(box->presentationFrame().x(), 100, 1e-9);
  EXPECT_EQ(order, std::vector<std::string>{"short"});
  EXPECT_EQ(box->presentationAlpha(), 0);
  advance(0.5);
  // The long animation ends at 1 s, both completions ran with finished true, and no animation is
  // left on the layer.
  EXPECT_EQ(order, (std::vector<std::string>{"short", "long"}));
  EXPECT_EQ(box->presentationCenter(), Point(250, 50));
  EXPECT_TRUE(box->layer()->animationKeys().empty());
}

TEST_F(AnimationTest, DelayHoldsTheStartAndRemovalCompletesUnfinished) {
  bool done = false, finished = true;
  // Starts 0.2 s late and runs 0.4 s, widening the frame from 100 to 200.
  View::animate(
      0.4, 0.2, AnimationOption::CurveEaseIn, [&] { box->setFrame(Rect(0, 0, 200, 100)); },
      [&](bool f) {
        done = true;
        finished = f;
      });
  advance(0.1);
  EXPECT_EQ(box->presentationFrame(), Rect(0, 0, 100, 100));  // still waiting
  advance(0.2);
  // At 0.3 s a quarter of the 0.4 s has passed; a linear pace would give width 125, and ease-in
  // stays below that, inside the looser bound checked.
  Rect mid = box->presentationFrame();
  EXPECT_GT(mid.width(), 100);
  EXPECT_LT(mid.width(), 150);  // eased in: behind a linear pace
  // Removal jumps the presentation to the model frame and reports the completion with finished
  // false, delivered on a later turn.
  box->layer()->removeAllAnimations();
  EXPECT_FALSE(done);  // told on the next turn
  runUntilIdle();
  EXPECT_TRUE(done);
  EXPECT_FALSE(finished);
  EXPECT_EQ(box->presentationFrame(), Rect(0, 0, 200, 100));

  // A block that changes nothing still completes after its duration; without animation
  // the changes apply and the completion comes on the next turn.
  int completions = 0;
  // Nothing animates in this block, yet the completion waits for the full 0.3 s.
  View::animate(0.3, [] {}, [&](bool) { ++completions; });
  advance(0.29);
  EXPECT_EQ(completions, 0);
  advance(0.01);
  EXPECT_EQ(completions, 1);
  // Changes made inside performWithoutAnimation add no animation to the layer.
  View::performWithoutAnimation([&] { box->setAlpha(0.5); });
  EXPECT_TRUE(box->layer()->animationKeys().empty());
}

TEST_F(AnimationTest, LayerAnimationsRepeatReverseFillAndTellTheirDelegate) {
  struct Delegate : AnimationDelegate {
    std::vector<std::string> log;
    void animationDidStart(const Animation&) override { log.push_back("start"); }
    void animationDidStop(const Animation&, bool finished) override { log.push_back(finished ? "stop" : "stop cut"); }
  };
  auto delegate = std::make_shared<Delegate>();
  // Opacity goes 1 to 0 over 1 s and back over another 1 s, twice, so activeDuration is 1 × 2 × 2
  // = 4.
  auto fade = BasicAnimation::make("opacity");
  fade->fromValue = 1.0;
  fade->toValue = 0.0;
  fade->duration = 1;
  fade->autoreverses = true;
  fade->repeatCount = 2;
  fade->delegate = delegate;
  box->layer()->addAnimation(fade, "fade");
  EXPECT_EQ(box->layer()->animationForKey("fade")->activeDuration(), 4);
  advance(0.25);
  // 0.25 s into the forward pass: 1 − 0.25 = 0.75.
  EXPECT_NEAR(box->presentationAlpha(), 0.75, 1e-9);
  advance(1.25);  // 1.5 s: half-way back
  EXPECT_NEAR(box->presentationAlpha(), 0.5, 1e-9);
  EXPECT_EQ(delegate->log, std::vector<std::string>{"start"});
  // Brings the clock to 4 s, the end of the active duration; the animation is removed and the
  // model alpha of 1 shows again.
  advance(2.5);
  EXPECT_EQ(delegate->log, (std::vector<std::string>{"start", "stop"}));
  EXPECT_EQ(box->layer()->animationForKey("fade"), nullptr);
  EXPECT_EQ(box->presentationAlpha(), 1);  // the model value again

  // Kept after the end with fill-forwards.
  auto slide = BasicAnimation::make("position.x");
  // byValue adds 100 to the starting position, moving the center x from 50 to 150.
  slide->byValue = 100.0;
  slide->duration = 0.5;
  slide->fillMode = FillMode::Forwards;
  slide->removedOnCompletion = false;
  box->layer()->addAnimation(slide, "slide");
  // After 1 s the 0.5 s slide has ended but stays on the layer and keeps showing its end value,
  // while the model center never changed.
  advance(1);
  EXPECT_EQ(box->presentationCenter(), Point(150, 50));
  EXPECT_EQ(box->center(), Point(50, 50));
  EXPECT_NE(box->layer()->animationForKey("slide"), nullptr);

  // The same key replaces a running animation, which stops unfinished.
  delegate->log.clear();
  // The second add under "fade" stops the first unfinished and starts again; the delegate calls
  // are checked once runUntilIdle has delivered them.
  box->layer()->addAnimation(fade, "fade");
  box->layer()->addAnimation(fade, "fade");
  runUntilIdle();
  EXPECT_EQ(delegate->log, (std::vector<std::string>{"start", "stop cut", "start"}));
}

TEST_F(AnimationTest, PausedLayersHoldTheirAnimationsUntilResumed) {
  bool done = false;
  View::animate(
      1.0, 0, AnimationOption::CurveLinear, [&] { box->setCenter(Point(150, 50)); }, [&](bool) { done = true; });
  advance(0.4);
  // Pause: freeze the layer's time where it is.
  auto layer = box->layer();
  // Speed 0 stops the layer's clock and timeOffset holds it at the layer time reached, 0.4 s into
  // the move: x = 50 + 0.4 × 100 = 90.
  double paused = layer->convertTime(Layer::mediaTime(), nullptr);
  layer->setSpeed(0);
  layer->setTimeOffset(paused);
  advance(5);
  EXPECT_FALSE(done);
  EXPECT_NEAR(box->presentationCenter().x, 90, 1e-9);
  // Resume: carry on from the paused time.
  layer->setSpeed(1);
  // Resetting beginTime to 0 before convertTime keeps any earlier shift out of the conversion; the
  // new beginTime then makes layer time carry on from the paused value.
  layer->setTimeOffset(0);
  layer->setBeginTime(0);
  layer->setBeginTime(layer->convertTime(Layer::mediaTime(), nullptr) - paused);
  EXPECT_NEAR(box->presentationCenter().x, 90, 1e-9);
  // 0.6 s of the move remains after resuming: not done at 0.59, done by 0.61.
  advance(0.59);
  EXPECT_FALSE(done);
  advance(0.02);
  EXPECT_TRUE(done);
}

TEST_F(AnimationTest, SpringAndKeyframeFormsKeepTheirParameters) {
  // Arguments are duration, delay, damping ratio, initial velocity and options; the move takes
  // center y from 50 to 250.
  View::animateWithSpring(0.5, 0, 0.7, 2, 0, [&] { box->setCenter(Point(50, 250)); });
  auto keys = box->layer()->animationKeys();
  ASSERT_EQ(keys.size(), 1u);
  auto spring = std::dynamic_pointer_cast<SpringAnimation>(box->layer()->animationForKey(keys[0]));
  ASSERT_TRUE(spring);
  EXPECT_EQ(spring->dampingRatio, 0.7);
  EXPECT_EQ(spring->initialVelocity, 2);
  EXPECT_EQ(spring->duration, 0.5);
  advance(0.2);
  // A linear pace at 0.2 of 0.5 s would give y = 50 + 0.4 × 200 = 130.
  double y = box->presentationCenter().y;
  EXPECT_GT(y, 150);  // a spring with a push is ahead of a linear pace
  advance(0.3);
  EXPECT_EQ(box->presentationCenter(), Point(50, 250));

  // Keyframe starts and durations are fractions of the 1 s total, so the two segments become key
  // times 0, 0.5 and 1.
  View::animateKeyframes(1.0, 0, 0, [&] {
    View::addKeyframe(0, 0.5, [&] { box->setAlpha(0.2); });
    View::addKeyframe(0.5, 0.5, [&] { box->setAlpha(1); });
  });
  auto frames = std::dynamic_pointer_cast<KeyframeAnimation>(box->layer()->animationForKey("opacity"));
  ASSERT_TRUE(frames);
  EXPECT_EQ(frames->keyTimes, (std::vector<double>{0, 0.5, 1}));
  advance(0.25);
  // Halfway through the first segment alpha goes from 1 toward 0.2: 1 − 0.5 × 0.8 = 0.6.
  EXPECT_NEAR(box->presentationAlpha(), 0.6, 1e-9);
  advance(0.25);
  EXPECT_NEAR(box->presentationAlpha(), 0.2, 1e-9);
}

}  // namespace
