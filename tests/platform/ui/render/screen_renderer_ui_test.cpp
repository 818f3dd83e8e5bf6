// The screen as the window shows it: a frame only when something changed, drawing only the
// part that changed, and every such frame showing what a whole new picture would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/run_loop.h"
#include "platform/ui/animation/view_animation.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/render/renderer.h"
#include "platform/ui/render/screen_renderer.h"
#include "platform/ui/scroll/scroll_view.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/keyboard.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

using namespace ui;

class ScreenRendererTest : public test::UITest {
 protected:
  // Runs the window's loop on the virtual clock for `seconds`, sleeping as the window does
  // until the next frame or timer is due; answers the parts each frame drew.
  std::vector<std::vector<Rect>> runWindow(ScreenRenderer& screen, double seconds) {
    std::vector<std::vector<Rect>> frames;
    const double end = base::Clock::monotonic() + seconds;
    for (int turn = 0; turn < 100000; ++turn) {
      runUntilIdle();
      bool drew = false;
      double wait = screen.drawIfDue(&drew);
      if (drew) frames.push_back(screen.lastDamage());
      ++turns;
      double now = base::Clock::monotonic();
      if (wait < 0 || now + wait > end) break;
      base::Clock::advanceVirtual(wait);
    }
    base::Clock::advanceVirtual(std::max(0.0, end - base::Clock::monotonic()));
    runUntilIdle();
    return frames;
  }

  // A blue view at `frame` on a white window without a status bar.
  std::shared_ptr<View> blueViewOnWhite(const Rect& frame) {
    window->setBackgroundColor(Color::white());
    Application::shared()->setStatusBarHidden(true);
    auto view = View::make(frame);
    view->setBackgroundColor(Color(0, 0, 1, 1));
    window->addSubview(view);
    return view;
  }

  // The frames of the next frame interval (a frame follows the last one no sooner).
  std::vector<std::vector<Rect>> nextFrame(ScreenRenderer& screen) {
    return runWindow(screen, ScreenRenderer::kFrameInterval);
  }

  // Pixels where the kept picture differs from the whole screen drawn afresh.
  static int differingPixels(ScreenRenderer& screen) {
    ImagePtr whole = Renderer::renderScreen(screen.scale());
    const Bitmap& a = screen.pixels();
    const Bitmap& b = whole->bitmap();
    int differ = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) differ += a.rgba(x, y) != b.rgba(x, y) ? 1 : 0;
    return differ;
  }

  static std::vector<Rect> sorted(std::vector<Rect> rects) {
    std::sort(rects.begin(), rects.end(),
              [](const Rect& a, const Rect& b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); });
    return rects;
  }

  int turns = 0;
};

TEST_F(ScreenRendererTest, AStillWindowDrawsNoFrameOverAMinuteAndTheClockOnlyItsStatusBar) {
  window->setBackgroundColor(Color::white());
  auto label = Label::make(Rect(20, 60, 200, 30));
  label->setText("nothing moves here");
  window->addSubview(label);
  auto picture = ImageView::make(Rect(20, 120, 100, 100));
  picture->setImage(Image::withColor(Color(1, 0, 0, 1), Size(50, 50)));
  window->addSubview(picture);
  auto app = Application::shared();
  app->setStatusBarHidden(true);

  ScreenRenderer screen(2);
  ASSERT_EQ(runWindow(screen, 0).size(), 1u);  // the first frame, all of it
  turns = 0;
  EXPECT_TRUE(runWindow(screen, 60).empty());
  EXPECT_EQ(turns, 1);  // nothing was due: the window slept the whole minute
  EXPECT_EQ(screen.framesDrawn(), 1u);

  // With the status bar, its clock's minute is the one change: only the bar is drawn.
  app->setStatusBarHidden(false);
  ASSERT_EQ(runWindow(screen, 0).size(), 1u);
  auto frames = runWindow(screen, 60);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0], std::vector<Rect>{app->statusBarFrame()});
  EXPECT_EQ(differingPixels(screen), 0);
}

TEST_F(ScreenRendererTest, TheCaretsBlinkRedrawsOnlyItsRectangle) {
  window->setBackgroundColor(Color::white());
  auto field = TextField::make(Rect(20, 100, 200, 30));
  field->setText("abc");
  window->addSubview(field);
  Application::shared()->setStatusBarHidden(true);
  ScreenRenderer screen(2);
  ASSERT_TRUE(field->becomeFirstResponder());
  runWindow(screen, 0.3);  // the editing begins (and whatever comes with it) settles

  Rect caret = field->convertRectTo(field->caretRect(), nullptr);
  auto frames = runWindow(screen, 2);
  ASSERT_EQ(frames.size(), 4u);  // hidden, shown, hidden, shown
  for (const auto& frame : frames) {
    ASSERT_EQ(frame.size(), 1u);
    // The caret's rectangle, rounded out to whole pixels, and nothing else.
    EXPECT_TRUE(frame[0].contains(caret)) << frame[0].x() << "," << frame[0].y();
    EXPECT_LE(frame[0].width(), caret.width() + 1);
    EXPECT_LE(frame[0].height(), caret.height() + 1);
  }
  EXPECT_EQ(differingPixels(screen), 0);
  // Ending the edit stops the blink (the keyboard slides away first).
  field->resignFirstResponder();
  runWindow(screen, Keyboard::kAnimationDuration);
  nextFrame(screen);
  EXPECT_TRUE(runWindow(screen, 5).empty());
}

TEST_F(ScreenRendererTest, EachChangeDrawsWhereItWasAndIsAndTheFrameMatchesAWholePicture) {
  window->setBackgroundColor(Color::white());
  Application::shared()->setStatusBarHidden(true);
  auto box = View::make(Rect(10, 40, 50, 50));
  box->setBackgroundColor(Color(0, 0, 1, 1));
  auto label = Label::make(Rect(10, 200, 200, 30));
  label->setText("before");
  auto hidden = View::make(Rect(200, 40, 100, 100));
  hidden->setHidden(true);
  auto inside = View::make(Rect(10, 10, 20, 20));
  hidden->addSubview(inside);
  auto scroll = ScrollView::make(Rect(0, 300, 375, 200));
  scroll->setContentSize(Size(375, 1000));
  auto row = View::make(Rect(0, 150, 375, 100));  // half of it below the scroll view's edge
  row->setBackgroundColor(Color(0, 1, 0, 1));
  scroll->addSubview(row);
  for (const auto& v : std::vector<ViewPtr>{box, label, hidden, scroll}) window->addSubview(v);
  ScreenRenderer screen(2);
  runWindow(screen, 0);

  const struct {
    const char* change;
    std::function<void()> apply;
    std::vector<Rect> drawn;
  } cases[] = {
      {"a view moves: its old and new places",
       [&] { box->setFrame(Rect(100, 40, 50, 50)); },
       {Rect(10, 40, 50, 50), Rect(100, 40, 50, 50)}},
      {"a label's text", [&] { label->setText("after"); }, {Rect(10, 200, 200, 30)}},
      {"a change under a hidden view: no frame",
       [&] { inside->setBackgroundColor(Color(1, 0, 0, 1)); }, {}},
      {"the hidden view shows", [&] { hidden->setHidden(false); }, {Rect(200, 40, 100, 100)}},
      {"a view taken away: where it was", [&] { box->removeFromSuperview(); }, {Rect(100, 40, 50, 50)}},
      {"a row in a scroll view: only what the scroll view shows of it",
       [&] { row->setBackgroundColor(Color(1, 1, 0, 1)); }, {Rect(0, 450, 375, 50)}},
      {"the scroll view scrolls: what it shows", [&] { scroll->setContentOffset(Point(0, 100)); },
       {Rect(0, 300, 375, 200)}},
      {"a view turned: the box around it",
       [&] {
         window->addSubview(box);
         box->setTransform(AffineTransform::rotation(0.25));
       },
       // 50 × 50 about its centre (125, 65): the box reaches 25 (cos + sin) each way
       {Rect(125 - 25 * (std::cos(0.25) + std::sin(0.25)), 65 - 25 * (std::cos(0.25) + std::sin(0.25)),
             50 * (std::cos(0.25) + std::sin(0.25)), 50 * (std::cos(0.25) + std::sin(0.25)))}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    c.apply();
    auto frames = nextFrame(screen);
    if (c.drawn.empty()) {
      EXPECT_TRUE(frames.empty());
      continue;
    }
    ASSERT_EQ(frames.size(), 1u);
    std::vector<Rect> expected;
    for (const auto& r : c.drawn) {
      Rect whole = r.integral();  // the cases' rectangles lie on whole points, or are rounded out
      expected.push_back(r == whole ? r : Rect(std::floor(r.x() * 2) / 2, std::floor(r.y() * 2) / 2,
                                               (std::ceil(r.maxX() * 2) - std::floor(r.x() * 2)) / 2,
                                               (std::ceil(r.maxY() * 2) - std::floor(r.y() * 2)) / 2));
    }
    EXPECT_EQ(sorted(frames[0]), sorted(expected));
    EXPECT_EQ(differingPixels(screen), 0);
  }
}

TEST_F(ScreenRendererTest, AnAnimationDrawsFramesOnlyWhileItRuns) {
  auto box = blueViewOnWhite(Rect(10, 40, 50, 50));
  ScreenRenderer screen(2);
  runWindow(screen, 0);

  View::animate(0.5, [&] { box->setFrame(Rect(200, 40, 50, 50)); });
  auto frames = runWindow(screen, 2);
  // About 60 frames a second while it runs, then the last one, then none.
  EXPECT_GE(frames.size(), 28u);
  EXPECT_LE(frames.size(), 32u);
  for (const auto& frame : frames) {
    Rect box = Rect::null();
    for (const auto& part : frame) box = box.unionWith(part);
    EXPECT_TRUE(Rect(10, 40, 240, 50).contains(box)) << box.x() << "," << box.width();
  }
  EXPECT_EQ(differingPixels(screen), 0);
}

TEST_F(ScreenRendererTest, ASlowMoveDrawsOncePerHalfPixelAndEndsWhereItStops) {
  // A countdown bar losing 3 points of width in a second, at 2 pixels a point: 6 pixels, so
  // about 12 frames, not 60; its last frame shows it exactly where it stops.
  auto bar = blueViewOnWhite(Rect(10, 40, 60, 20));
  ScreenRenderer screen(2);
  runWindow(screen, 0);
  View::animate(1, [&] { bar->setFrame(Rect(10, 40, 57, 20)); });
  auto frames = runWindow(screen, 1.5);
  EXPECT_GE(frames.size(), 8u);
  EXPECT_LE(frames.size(), 16u);
  EXPECT_EQ(differingPixels(screen), 0);

  // A fade changes every pixel of it a little on each frame: each frame draws.
  View::animate(0.5, [&] { bar->setAlpha(0.2); });
  frames = runWindow(screen, 1);
  EXPECT_GE(frames.size(), 28u);
  EXPECT_EQ(differingPixels(screen), 0);
}

TEST_F(ScreenRendererTest, DrawingThatChangesWithTheClockDrawsOnlyWhileItChanges) {
  window->setBackgroundColor(Color::white());
  Application::shared()->setStatusBarHidden(true);
  // A layer whose place follows the clock (an overlay of flying items): every frame while it
  // moves, its own part only, none once it stops.
  auto flying = View::make(Rect(10, 40, 100, 50));
  flying->setBackgroundColor(Color(0, 0, 1, 1));
  window->addSubview(flying);
  // An image view playing three pictures a tenth of a second each, once.
  auto pictures = ImageView::make(Rect(10, 200, 40, 40));
  pictures->setAnimationImages({Image::withColor(Color(1, 0, 0, 1), Size(40, 40)),
                                Image::withColor(Color(0, 1, 0, 1), Size(40, 40)),
                                Image::withColor(Color(0, 0, 1, 1), Size(40, 40))});
  pictures->setAnimationDuration(0.3);
  pictures->setAnimationRepeatCount(1);
  window->addSubview(pictures);
  ScreenRenderer screen(2);
  runWindow(screen, 0);

  flying->layer()->setMovesWithClock(true);
  auto frames = runWindow(screen, 0.5);
  EXPECT_GE(frames.size(), 28u);  // 60 a second
  for (const auto& frame : frames) EXPECT_EQ(frame, std::vector<Rect>{Rect(10, 40, 100, 50)});
  flying->layer()->setMovesWithClock(false);
  runWindow(screen, 0.1);
  EXPECT_TRUE(runWindow(screen, 5).empty());

  pictures->startAnimating();
  frames = runWindow(screen, 2);
  ASSERT_EQ(frames.size(), 4u);  // the first picture, the two after it, the still picture (none)
  for (const auto& frame : frames) EXPECT_EQ(frame, std::vector<Rect>{Rect(10, 200, 40, 40)});
  EXPECT_EQ(differingPixels(screen), 0);
}

}  // namespace
