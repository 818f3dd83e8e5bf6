#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/scroll/scroll_view.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/window/keyboard.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

using namespace ui;

// Records the delegate's calls and the offsets it saw.
struct ScrollRecorder : ScrollViewDelegate {
  std::vector<std::string> calls;
  std::vector<double> ys;
  Point proposedTarget;
  std::optional<Point> overrideTarget;
  void scrollViewDidScroll(ScrollView& s) override { ys.push_back(s.contentOffset().y); }
  void scrollViewWillBeginDragging(ScrollView&) override { calls.push_back("willBeginDragging"); }
  void scrollViewWillEndDragging(ScrollView&, const Point&, Point& target) override {
    calls.push_back("willEndDragging");
    proposedTarget = target;
    if (overrideTarget) target = *overrideTarget;
  }
  void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
    calls.push_back(decelerate ? "didEndDragging(decelerate)" : "didEndDragging");
  }
  void scrollViewWillBeginDecelerating(ScrollView&) override { calls.push_back("willBeginDecelerating"); }
  void scrollViewDidEndDecelerating(ScrollView&) override { calls.push_back("didEndDecelerating"); }
  void scrollViewDidEndScrollingAnimation(ScrollView&) override { calls.push_back("didEndScrollingAnimation"); }
};

class ScrollViewTest : public test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    scroll = ScrollView::make(Rect(0, 0, 320, 480));
    scroll->setContentSize(Size(320, 2000));
    window->addSubview(scroll);
    recorder = std::make_shared<ScrollRecorder>();
    scroll->setDelegate(recorder);
  }
  std::shared_ptr<ScrollView> scroll;
  std::shared_ptr<ScrollRecorder> recorder;
};

TEST_F(ScrollViewTest, PullPastTopFollowsAtHalfRateAndSpringsBack) {
  std::vector<std::pair<double, double>> seen;
  scroll->observeContentOffset([&](const Point& o, const Point& n) { seen.emplace_back(o.y, n.y); });
  scroll->simulateDrag(Point(0, 120), 0.5, false);
  EXPECT_TRUE(scroll->isDragging());
  EXPECT_DOUBLE_EQ(scroll->contentOffset().y, -60);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().first, 0);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i].first, seen[i - 1].second);  // old = previous new
  EXPECT_EQ(base::RunLoop::main().mode(), base::RunLoop::Mode::Tracking);

  scroll->endDragging(Point(0, 800));  // a downward fling does not push it further
  EXPECT_DOUBLE_EQ(recorder->proposedTarget.y, 0);
  EXPECT_TRUE(scroll->isDecelerating());
  advance(2);
  EXPECT_FALSE(scroll->isDecelerating());
  EXPECT_EQ(scroll->contentOffset(), Point(0, 0));
  EXPECT_EQ(base::RunLoop::main().mode(), base::RunLoop::Mode::Default);
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"willBeginDragging", "willEndDragging",
                                                       "didEndDragging(decelerate)", "willBeginDecelerating",
                                                       "didEndDecelerating"}));
  // On the way back the offsets rise steadily to the top.
  for (size_t i = 1; i < recorder->ys.size(); ++i) {
    if (recorder->ys[i] > recorder->ys[i - 1]) {
      EXPECT_LE(recorder->ys[i], 0);
    }
  }
}

TEST_F(ScrollViewTest, SpringBackFollowsAnInsetAddedOnTheWay) {
  // What a pull-to-refresh header does: once the released content passes its threshold it
  // adds room at the top, and the content comes to rest exactly there.
  scroll->observeContentOffset([&](const Point&, const Point& n) {
    if (!scroll->isDragging() && n.y >= -40 && scroll->contentInset().top == 0)
      scroll->setContentInset(EdgeInsets(40, 0, 0, 0));
  });
  scroll->simulateDrag(Point(0, 160), 0.4);
  advance(2);
  EXPECT_EQ(scroll->contentInset().top, 40);
  EXPECT_DOUBLE_EQ(scroll->contentOffset().y, -40);
  // Taking the inset away while nothing moves brings the content back within its limits.
  scroll->setContentInset(EdgeInsets());
  EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 0);
}

TEST_F(ScrollViewTest, PullPastBottomAndWithoutBounces) {
  scroll->setContentOffset(Point(0, 1520));  // the bottom: 2000 - 480
  scroll->simulateDrag(Point(0, -100), 0.3, false);
  EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 1570);
  scroll->endDragging();
  advance(2);
  EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 1520);

  scroll->setBounces(false);
  scroll->simulateDrag(Point(0, -100), 0.3, false);
  EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 1520);
  scroll->endDragging();
  scroll->setContentOffset(Point(0, 0));
  scroll->simulateDrag(Point(0, 100), 0.3, false);
  EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 0);
  scroll->endDragging();
}

TEST_F(ScrollViewTest, FlingDeceleratesToTheProjectedRestAndATouchStopsIt) {
  scroll->simulateDrag(Point(0, -100), 0.1, true, Point(0, -1000));
  // Content velocity 1000 pt/s with the normal rate comes to rest about 500 points on.
  EXPECT_NEAR(recorder->proposedTarget.y, 100 + 1000 / (-std::log(0.998) * 1000), 1e-6);
  advance(0.2);
  EXPECT_TRUE(scroll->isDecelerating());
  double mid = scroll->contentOffset().y;
  EXPECT_GT(mid, 100);
  scroll->beginDragging();  // a finger on the moving content
  EXPECT_FALSE(scroll->isDecelerating());
  scroll->endDragging();
  advance(1);
  EXPECT_DOUBLE_EQ(scroll->contentOffset().y, mid);

  // The delegate may choose another resting place.
  recorder->overrideTarget = Point(0, 300);
  scroll->simulateDrag(Point(0, -50), 0.1);
  advance(5);
  EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 300);
}

TEST_F(ScrollViewTest, PagingSettlesOnPagesAtMostOneAway) {
  scroll->setContentSize(Size(320 * 5, 480));
  scroll->setPagingEnabled(true);
  struct Case {
    const char* name;
    double dx;
    double velocity;  // finger, points per second
    double page;
  };
  const Case cases[] = {
      {"short slow drag stays", -100, -100, 0},
      {"past half goes on", -200, -100, 1},
      {"short flick goes on", -60, -2000, 1},
      {"huge flick still one page", -300, -20000, 1},
      {"back from page 0 stays (edge)", 150, 3000, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scroll->setContentOffset(Point());
    scroll->simulateDrag(Point(c.dx, 0), 0.2, true, Point(c.velocity, 0));
    advance(2);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().x, c.page * 320);
  }
}

TEST_F(ScrollViewTest, FingerDragsScrollOnlyAlongScrollableAxes) {
  // Vertical content: a vertical drag moves it, a horizontal one leaves it to others.
  input::drag(scroll, Point(160, 300), Point(160, 100), 0.3);
  EXPECT_NEAR(scroll->contentOffset().y, 200, 1e-6);
  EXPECT_FALSE(scroll->isTracking());
  advance(5);
  double y = scroll->contentOffset().y;
  input::drag(scroll, Point(260, 200), Point(60, 200), 0.3);
  advance(1);
  EXPECT_EQ(scroll->contentOffset(), Point(0, y));
  EXPECT_EQ(base::RunLoop::main().mode(), base::RunLoop::Mode::Default);
}

TEST_F(ScrollViewTest, AnimatedOffsetsAndRectsToVisible) {
  scroll->setContentOffset(Point(0, 5000), true);  // limited to the bottom
  EXPECT_TRUE(scroll->isScrollAnimating());
  advance(0.1);
  EXPECT_GT(scroll->contentOffset().y, 0);
  advance(0.3);
  EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 1520);
  EXPECT_EQ(recorder->calls, std::vector<std::string>{"didEndScrollingAnimation"});

  scroll->setContentOffset(Point(0, 100));
  scroll->setContentInset(EdgeInsets(64, 0, 0, 0));
  scroll->scrollRectToVisible(Rect(0, 120, 10, 10), false);  // under the inset: moves up
  EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 56);
  scroll->scrollRectToVisible(Rect(0, 900, 10, 40), false);  // below: bottom edges meet
  EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 940 - 480);
  scroll->scrollRectToVisible(Rect(0, 600, 10, 10), false);  // visible: no move
  EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 460);
}

TEST_F(ScrollViewTest, ContentSizeObserversAndLimits) {
  std::vector<std::pair<Size, Size>> sizes;
  int id = scroll->observeContentSize([&](const Size& o, const Size& n) { sizes.emplace_back(o, n); });
  scroll->setContentOffset(Point(0, 1500));
  scroll->setContentSize(Size(320, 600));  // shrinking pulls the offset back to the new bottom
  scroll->setContentSize(Size(320, 600));  // unchanged: not reported
  EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 120);
  scroll->removeObserver(id);
  scroll->setContentSize(Size(320, 100));
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(sizes[0], std::make_pair(Size(320, 2000), Size(320, 600)));
  EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 0);
  EXPECT_FALSE(scroll->canScrollVertically());
  scroll->setAlwaysBounceVertical(true);
  EXPECT_TRUE(scroll->canScrollVertically());
}

// A form taller than the room the keyboard leaves: a field the keyboard would cover is scrolled
// just above it, the scroll view taking the keyboard's height as room at its bottom; a tap on a
// control keeps the typing, a tap on the background ends it and the room goes with the keyboard.
TEST_F(ScrollViewTest, AFieldUnderTheKeyboardIsScrolledAboveItAndABackgroundTapEndsTheTyping) {
  scroll->setFrame(Rect(0, 0, 375, 667));
  scroll->setContentSize(Size(375, 700));
  auto field = TextField::make(Rect(20, 600, 200, 40));
  auto button = Button::make(ButtonType::Custom, Rect(240, 600, 100, 40));
  scroll->addSubview(field);
  scroll->addSubview(button);
  ASSERT_TRUE(input::tap(field));
  input::waitUntilTouchesTaken();
  ASSERT_TRUE(field->isFirstResponder());
  const double keyboardTop = Keyboard::shared().frame().minY();
  EXPECT_DOUBLE_EQ(scroll->keyboardInset(), 667 - keyboardTop);
  EXPECT_DOUBLE_EQ(field->convertRectTo(field->bounds(), nullptr).maxY(), keyboardTop);
  EXPECT_EQ(scroll->contentInset(), EdgeInsets());  // the owner's inset stays its own

  ASSERT_TRUE(input::tap(button));
  EXPECT_TRUE(field->isFirstResponder());
  input::tapAt(Point(300, 100));
  input::waitUntilTouchesTaken();
  EXPECT_FALSE(field->isFirstResponder());
  EXPECT_FALSE(Keyboard::shared().isVisible());
  EXPECT_DOUBLE_EQ(scroll->keyboardInset(), 0);
  EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 700 - 667);
}

// A field outside the scrolled page (a bar under a list) ends with a tap on the page's
// background, a label that only takes a long press included; not with a tap on a view that takes
// taps itself, nor on a strip of pages beside the field (an emoticon grid).
TEST_F(ScrollViewTest, AFieldBesideThePageEndsWithATapOnThePageButNotOnAPagedStrip) {
  scroll->setFrame(Rect(0, 0, 375, 300));
  auto field = TextField::make(Rect(0, 400, 375, 40));
  window->addSubview(field);
  auto text = Label::make(Rect(20, 20, 200, 40));
  text->setText("the post");
  text->setUserInteractionEnabled(true);
  text->addGestureRecognizer(LongPressGestureRecognizer::make([](GestureRecognizer&) {}));
  scroll->addSubview(text);
  auto picture = View::make(Rect(20, 100, 100, 100));
  picture->addGestureRecognizer(TapGestureRecognizer::make([](GestureRecognizer&) {}));
  scroll->addSubview(picture);
  auto strip = ScrollView::make(Rect(0, 300, 375, 100));
  strip->setContentSize(Size(750, 100));
  strip->setPagingEnabled(true);
  window->addSubview(strip);

  struct Case {
    Point at;
    bool ends;
    const char* what;
  };
  for (const Case& c : {Case{Point(300, 250), true, "the page's background"},
                        Case{Point(60, 40), true, "a label that takes a long press only"},
                        Case{Point(70, 150), false, "a view that takes taps"},
                        Case{Point(200, 350), false, "a paged strip beside the field"}}) {
    ASSERT_TRUE(field->becomeFirstResponder()) << c.what;
    input::waitUntilTouchesTaken();
    input::tapAt(c.at);
    input::waitUntilTouchesTaken();
    EXPECT_EQ(!field->isFirstResponder(), c.ends) << c.what;
  }
}

// A field its screen moves above the keyboard itself (a bar riding on it) is left where it is.
TEST_F(ScrollViewTest, AFieldItsScreenRaisesAboveTheKeyboardIsLeftWhereItIs) {
  scroll->setFrame(Rect(0, 0, 375, 667));
  auto field = TextField::make(Rect(0, 627, 375, 40));
  scroll->addSubview(field);
  base::NotificationCenter::defaultCenter().addObserver(this, kKeyboardWillShowNotification, nullptr,
                                                        [field](const base::Notification& note) {
                                                          const Rect end = note.value<Rect>(kKeyboardFrameEndUserInfoKey);
                                                          field->setFrame(Rect(0, end.minY() - 40, 375, 40));
                                                        });
  ASSERT_TRUE(input::tap(field));
  input::waitUntilTouchesTaken();
  EXPECT_TRUE(field->isFirstResponder());
  EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 0);
  EXPECT_DOUBLE_EQ(scroll->keyboardInset(), 0);
  base::NotificationCenter::defaultCenter().removeObserver(this);
}

}  // namespace
