/*
 * Drives gesture recognisers on a view in the fixture's window with simulated touches and a test
 * clock: tap against double tap with a failure requirement, long-press timing and movement limit,
 * pan translation and velocity under a view transform, swipe directions, pinch scale, and
 * delegates that filter touches or let two recognisers succeed together. Time only moves when a
 * test calls `advance`, so each timing threshold is checked from both sides.
 */
#include <gtest/gtest.h>

#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/testing/input.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

using namespace ui;

class GesturesTest : public test::UITest {
 protected:
  // Every test starts with `pad`, a 200 × 200 view at (50, 100) in the window, to attach
  // recognisers to.
  void SetUp() override {
    UITest::SetUp();
    pad = View::make(Rect(50, 100, 200, 200));
    window->addSubview(pad);
  }
  ViewPtr pad;
};

TEST_F(GesturesTest, SingleTapWaitsForTheDoubleTapToFailAndLongPressFollowsTheClock) {
  std::vector<std::string> log;
  auto single = TapGestureRecognizer::make([&](GestureRecognizer&) { log.push_back("single"); });
  auto twice = TapGestureRecognizer::make([&](GestureRecognizer&) { log.push_back("double"); });
  twice->setNumberOfTapsRequired(2);
  // The single tap cannot finish until the double tap has failed, which only its timeout decides
  // after one tap.
  single->requireToFail(twice);
  auto press = LongPressGestureRecognizer::make([&](GestureRecognizer& g) {
    log.push_back(g.state() == GestureState::Began ? "press began" : g.state() == GestureState::Ended ? "press ended"
                                                                                                      : "press other");
  });
  for (const auto& g : std::vector<GestureRecognizerPtr>{single, twice, press}) pad->addGestureRecognizer(g);

  input::tap(pad);
  EXPECT_TRUE(log.empty());  // the double tap may still come
  advance(0.2);
  EXPECT_TRUE(log.empty());
  advance(0.2);  // 0.35 s without a second tap: the double tap failed
  EXPECT_EQ(log, std::vector<std::string>{"single"});

  log.clear();
  // Two taps satisfy the double tap, so the single tap, waiting for it to fail, never fires, even
  // a second later.
  input::tap(pad, 2);
  EXPECT_EQ(log, std::vector<std::string>{"double"});
  advance(1);
  EXPECT_EQ(log, std::vector<std::string>{"double"});

  log.clear();
  Point p = input::screenPoint(*pad);
  // Raw touches with id 1 let the test hold the finger down while the clock moves.
  Application::shared()->sendTouches({{1, TouchPhase::Began, p}});
  advance(0.49);
  EXPECT_TRUE(log.empty());
  // The press begins between 0.49 and 0.51 s after touch-down.
  advance(0.02);
  EXPECT_EQ(log, std::vector<std::string>{"press began"});
  Application::shared()->sendTouches({{1, TouchPhase::Ended, p}});
  advance(1);
  EXPECT_EQ(log, (std::vector<std::string>{"press began", "press ended"}));  // the taps failed

  // Moving more than 10 points before the time is up fails the press.
  log.clear();
  // A new touch id starts a fresh sequence; the 15-point move comes 0.2 s in, before the press
  // could begin.
  Application::shared()->sendTouches({{2, TouchPhase::Began, p}});
  advance(0.2);
  Application::shared()->sendTouches({{2, TouchPhase::Moved, p + Point(15, 0)}});
  advance(1);
  Application::shared()->sendTouches({{2, TouchPhase::Ended, p + Point(15, 0)}});
  advance(1);
  EXPECT_TRUE(log.empty());
  // No recogniser is left taking part once the touch has ended.
  EXPECT_EQ(GestureArena::shared().activeCount(), 0u);
}

TEST_F(GesturesTest, PanReportsTranslationAndVelocityInTheViewsCoordinates) {
  std::vector<GestureState> states;
  Point translation, velocity;
  auto pan = PanGestureRecognizer::make();
  pan->addTarget([&](GestureRecognizer& g) {
    auto& p = static_cast<PanGestureRecognizer&>(g);
    states.push_back(g.state());
    translation = p.translationInView(pad);
    velocity = p.velocityInView(pad);
  });
  pad->addGestureRecognizer(pan);
  pad->setTransform(AffineTransform::scale(2, 2));  // view points are half the window's
  Point start = input::screenPoint(*pad);
  input::drag({start, start + Point(60, 0)}, 0.1);  // 6 moves of 10 points in 1/60 s each
  // At least Began, one state between, and Ended; the last translation is 60 window points halved
  // to 30 view points.
  ASSERT_GE(states.size(), 3u);
  EXPECT_EQ(states.front(), GestureState::Began);
  EXPECT_EQ(states.back(), GestureState::Ended);
  EXPECT_NEAR(translation.x, 30, 1e-9);
  EXPECT_NEAR(translation.y, 0, 1e-9);
  EXPECT_NEAR(velocity.x, 300, 1e-6);  // 10 window points per 1/60 s, halved
}

TEST_F(GesturesTest, SwipeRecognisesOnlyItsDirectionsAndPinchScales) {
  int right = 0, up = 0;
  auto swipeRight = SwipeGestureRecognizer::make([&](GestureRecognizer&) { ++right; });
  auto swipeUp = SwipeGestureRecognizer::make([&](GestureRecognizer&) { ++up; });
  swipeUp->setDirection(SwipeGestureRecognizer::Up);
  pad->addGestureRecognizer(swipeRight);
  pad->addGestureRecognizer(swipeUp);
  // Each recogniser counts only swipes in its own direction, so the left swipe adds to neither and
  // each count ends at one.
  input::swipe(pad, SwipeGestureRecognizer::Right);
  input::swipe(pad, SwipeGestureRecognizer::Left);
  input::swipe(pad, SwipeGestureRecognizer::Up);
  input::swipe(pad, SwipeGestureRecognizer::Right, 100, 2.0);  // too slow
  EXPECT_EQ(right, 1);
  EXPECT_EQ(up, 1);

  double scale = 0;
  auto pinch = PinchGestureRecognizer::make([&](GestureRecognizer& g) {
    scale = static_cast<PinchGestureRecognizer&>(g).scale();
  });
  auto box = View::make(Rect(0, 350, 300, 200));
  // Multiple touch is turned on so both fingers of the pinch reach the box, which sits at y 350,
  // below pad's 100 to 300.
  box->setMultipleTouchEnabled(true);
  window->addSubview(box);
  box->addGestureRecognizer(pinch);
  input::pinch(box, 1.5);
  EXPECT_NEAR(scale, 1.5, 1e-9);
}

// A view that logs which touch callbacks it gets, to show when a recogniser cancels its touches.
struct TouchLog : View {
  using View::View;
  std::vector<std::string> log;
  void touchesBegan(const TouchSet&, const Event&) override { log.push_back("began"); }
  void touchesEnded(const TouchSet&, const Event&) override { log.push_back("ended"); }
  void touchesCancelled(const TouchSet&, const Event&) override { log.push_back("cancelled"); }
};

TEST_F(GesturesTest, DelegatesFilterTouchesAndAllowSimultaneousRecognition) {
  // Only innerTap uses this delegate; the test flips its two flags between taps.
  struct Delegate : GestureRecognizerDelegate {
    bool receive = true, together = false;
    bool shouldReceiveTouch(GestureRecognizer&, const Touch&) override { return receive; }
    bool shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) override { return together; }
  };
  auto view = std::make_shared<TouchLog>(Rect(0, 0, 100, 100));
  pad->addSubview(view);
  auto delegate = std::make_shared<Delegate>();
  int inner = 0, outer = 0;
  auto innerTap = TapGestureRecognizer::make([&](GestureRecognizer&) { ++inner; });
  auto outerTap = TapGestureRecognizer::make([&](GestureRecognizer&) { ++outer; });
  innerTap->setDelegate(delegate);
  view->addGestureRecognizer(innerTap);
  pad->addGestureRecognizer(outerTap);

  input::tap(view);
  EXPECT_EQ(inner + outer, 1);  // one wins, the other fails
  // The recogniser cancelled the touch in the view.
  EXPECT_EQ(view->log, (std::vector<std::string>{"began", "cancelled"}));

  // Allowed to recognise together, both taps fire on one touch.
  delegate->together = true;
  inner = outer = 0;
  input::tap(view);
  EXPECT_EQ(inner, 1);
  EXPECT_EQ(outer, 1);

  // innerTap no longer receives the touch, so only outerTap fires, and with cancelling off the
  // view sees its touch end normally.
  delegate->receive = false;
  innerTap->setCancelsTouchesInView(false);
  outerTap->setCancelsTouchesInView(false);
  inner = outer = 0;
  view->log.clear();
  input::tap(view);
  EXPECT_EQ(inner, 0);
  EXPECT_EQ(outer, 1);
  EXPECT_EQ(view->log, (std::vector<std::string>{"began", "ended"}));
}

}  // namespace
