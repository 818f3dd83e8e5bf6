// A finger's second tap lands where the finger saw it. While something comes or goes with its
// animation (an alert, a sheet, a presented page, a push, the keyboard) the windows take no touch:
// a tap there goes nowhere until it has gone. A finger lifted from a view that went away ends
// nowhere, and so does the second tap of a quick double tap whose first tap's view went away at
// it; a tap of its own, after the multi-tap time, goes to what lies there now.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/components/alert_view.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/keyboard.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

using namespace ui;

class TouchHoldsTest : public test::UITest {
 public:
  using test::UITest::advance;
  using test::UITest::window;
  int taps = 0;

 protected:
  // A button filling the window's root page, counting its taps.
  std::shared_ptr<Button> pageButton(const std::shared_ptr<ViewController>& page) {
    auto button = Button::make(ButtonType::Custom, page->view()->bounds());
    button->addTarget([this](Control&, const Event*) { ++taps; }, ControlEvent::TouchUpInside);
    page->view()->addSubview(button);
    return button;
  }
};

struct GoingCase {
  std::string name;
  // Starts something coming or going over the page, at least 0.2 s long; the point to tap.
  std::function<Point(TouchHoldsTest&, const std::shared_ptr<NavigationController>&)> start;
};

void PrintTo(const GoingCase& c, std::ostream* os) { *os << c.name; }

class GoingTest : public TouchHoldsTest, public ::testing::WithParamInterface<GoingCase> {};

TEST_P(GoingTest, NothingTakesATouchUntilItHasGone) {
  auto root = ViewController::make();
  auto navigation = NavigationController::make(root);
  window->setRootViewController(navigation);
  advance(0.1);
  pageButton(root);
  const Point point = GetParam().start(*this, navigation);
  EXPECT_TRUE(Application::shared()->touchesHeld());
  input::secondTapAt(point);
  advance(0.05);
  EXPECT_EQ(taps, 0);
  // A finger that waits taps what is there once it has gone.
  input::tapAt(point);
  EXPECT_FALSE(Application::shared()->touchesHeld());
  EXPECT_EQ(taps, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Touches, GoingTest,
    ::testing::Values(
        GoingCase{"AnAlertAnswered",
                  [](TouchHoldsTest&, const auto&) {
                    auto alert = AlertView::make("删除", "确定要删除吗？", {}, "取消", {"确定"});
                    alert->show();
                    input::waitUntilTouchesTaken();
                    const Point point = input::screenPoint(*alert->buttons()[1]);
                    input::secondTapAt(point);
                    return point;
                  }},
        GoingCase{"ASheetAnswered",
                  [](TouchHoldsTest&, const auto&) {
                    auto sheet = ActionSheet::make(std::nullopt, {}, "取消", std::nullopt, {"收藏"});
                    sheet->show();
                    input::waitUntilTouchesTaken();
                    const Point point = input::screenPoint(*sheet->buttons()[0]);
                    input::secondTapAt(point);
                    return point;
                  }},
        GoingCase{"APresentedPageDismissed",
                  [](TouchHoldsTest&, const auto& navigation) {
                    auto page = ViewController::make();
                    navigation->presentViewController(page, false);
                    input::waitUntilTouchesTaken();
                    page->dismissViewController(true);
                    return Point(300, 300);
                  }},
        GoingCase{"APagePushedWithABarBesideIt",
                  [](TouchHoldsTest& test, const auto& navigation) {
                    // What a page puts over the window beside the navigation (a comment bar).
                    auto bar = Button::make(ButtonType::Custom, Rect(0, 617, 375, 50));
                    bar->addTarget([&test](Control&, const Event*) { ++test.taps; }, ControlEvent::TouchUpInside);
                    test.window->addSubview(bar);
                    navigation->pushViewController(ViewController::make(), true);
                    return Point(300, 640);
                  }},
        GoingCase{"TheKeyboardGoing",
                  [](TouchHoldsTest& test, const auto& navigation) {
                    auto field = TextField::make(Rect(20, 100, 200, 30));
                    navigation->topViewController()->view()->addSubview(field);
                    field->becomeFirstResponder();
                    test.advance(Keyboard::kAnimationDuration);
                    field->resignFirstResponder();
                    return Point(200, 300);
                  }}),
    [](const auto& info) { return info.param.name; });

TEST_F(TouchHoldsTest, AFingerLiftedFromAViewThatWentAwayEndsNowhere) {
  auto page = ViewController::make();
  window->setRootViewController(page);
  auto under = pageButton(page);
  auto top = Button::make(ButtonType::Custom, Rect(20, 100, 100, 44));
  int topTaps = 0;
  top->addTarget([&](Control&, const Event*) { ++topTaps; }, ControlEvent::TouchUpInside);
  page->view()->addSubview(top);
  const Point point = input::screenPoint(*top);
  auto app = Application::shared();
  app->sendTouches({{91, TouchPhase::Began, point}});
  top->removeFromSuperview();
  app->sendTouches({{91, TouchPhase::Ended, point}});
  EXPECT_EQ(topTaps, 0);
  EXPECT_EQ(taps, 0);
}

TEST_F(TouchHoldsTest, ADoubleTapsSecondGoesNowhereWhereTheFirstsViewWentAway) {
  auto page = ViewController::make();
  window->setRootViewController(page);
  pageButton(page);
  // "重发" hides itself at its tap; "点赞" stays.
  int resends = 0, likes = 0;
  auto resend = Button::make(ButtonType::Custom, Rect(20, 100, 100, 44));
  resend->addTarget([&](Control& sender, const Event*) { ++resends, sender.setHidden(true); }, ControlEvent::TouchUpInside);
  auto like = Button::make(ButtonType::Custom, Rect(20, 300, 100, 44));
  like->addTarget([&](Control&, const Event*) { ++likes; }, ControlEvent::TouchUpInside);
  page->view()->addSubview(resend);
  page->view()->addSubview(like);

  const Point there = input::screenPoint(*resend);
  input::tapAt(there);
  advance(0.05);
  input::secondTapAt(there);
  EXPECT_EQ(resends, 1);
  EXPECT_EQ(taps, 0);
  // A tap of its own, once the multi-tap time has passed, goes to what lies there now.
  input::tapAt(there);
  EXPECT_EQ(taps, 1);

  ASSERT_TRUE(input::tap(like, 2));
  EXPECT_EQ(likes, 2);
}

}  // namespace
