// The shake page's extras that the page does not show by itself: the activity switcher (paging
// with its arrows while its title and arrows stay put, an item tap pushing a page of type 1),
// the winners' list that page adds, and the winners' marquee with its caption.
#include <gtest/gtest.h>

#include <algorithm>

#include "kestrel/core/models/model_registration.h"
#include "kestrel/games/games_registration.h"
#include "kestrel/games/lottery/tvq_shake_it_off_view_controller.h"
#include "platform/ui/components/marquee_label.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/window/screen.h"
#include "tests/kestrel/uikit/uikit_test_support.h"

namespace {

using ShakePage = TVQShakeItOffViewController;

// Each test gets a fresh page, and SetUp registers the core models and the games after the base
// setup and before any test body runs.
class ShakePageExtrasTest : public test::UIKitTest {
 protected:
  void SetUp() override {
    UIKitTest::SetUp();
    registerCoreModels();
    registerGames();
  }
  // Where a view is in the window.
  ui::Rect inWindow(const ui::ViewPtr& view) { return view->convertRectTo(view->bounds(), window.get()); }

  // Made when the fixture is constructed, before SetUp registers anything; the tests build the
  // page's views only after SetUp has run.
  std::shared_ptr<ShakePage> page = std::make_shared<ShakePage>();
};

TEST_F(ShakePageExtrasTest, TheActivitySwitcherPagesWithItsArrowsAndATappedActivityOpensAPageOfTheSecondType) {
  auto navigation = showInNavigation(page);
  page->initPageByType();
  auto switcher = page->activityContainerView();
  ASSERT_TRUE(switcher);
  ASSERT_EQ(switcher->superview(), page->view());
  auto screen = ui::Screen::main().bounds();
  // The switcher sits 164 points above the screen's bottom and is 100 high, so its bottom edge is
  // 64 above it; on a 667-high screen it spans y 503 to 603.
  EXPECT_EQ(switcher->frame(), ui::Rect(0, screen.height() - 164, screen.width(), 100));
  window->layoutIfNeeded();
  EXPECT_EQ(switcher->numberOfItems(), 3);
  ASSERT_TRUE(std::dynamic_pointer_cast<GiftView>(switcher->viewForItemAtIndex(0)));
  EXPECT_EQ(switcher->titleLabel->text(), "更多摇一摇活动");
  {
    // The line behind the title runs either side of its words, never across them.
    auto line = switcher->lineImageView->image();
    ASSERT_TRUE(line);
    // The rect the image really fills inside the image view under aspect fit, since the view's
    // bounds and the drawn image can differ in size.
    const ui::Rect drawn = ui::contentRect(ui::ContentMode::ScaleAspectFit, line->size(), switcher->lineImageView->bounds());
    const auto layout = switcher->titleLabel->textLayout();
    ASSERT_EQ(layout.lines.size(), 1u);
    const double words = layout.lines[0].width, middle = switcher->titleLabel->bounds().midX();
    // Bitmap pixels per drawn point; a 2x image 150 points wide drawn 300 points wide gives 2 *
    // 150 / 300 = 1.
    const double pixelsPerPoint = line->scale() * line->size().width / drawn.width();
    // The words' left edge, measured from the drawn rect's left, becomes a bitmap column; the loop
    // clamps it to 0, and the right edge is clamped to the last column.
    const int from = static_cast<int>((middle - words / 2 - drawn.minX()) * pixelsPerPoint);
    const int to = std::min(static_cast<int>((middle + words / 2 - drawn.minX()) * pixelsPerPoint),
                            static_cast<int>(line->size().width * line->scale()) - 1);
    // Every row between those two columns must be fully transparent.
    for (int y = 0; y < static_cast<int>(line->size().height * line->scale()); ++y) {
      for (int x = std::max(from, 0); x <= to; ++x) {
        ASSERT_EQ(line->pixel(x, y).a, 0) << "the line crosses the title at pixel " << x << "," << y;
      }
    }
  }

  const auto title = inWindow(switcher->titleLabel), right = inWindow(switcher->rightButton);
  // The left arrow on the first item does nothing: the index stays 0 rather than wrapping to the
  // last item.
  EXPECT_TRUE(ui::input::tap(switcher->leftButton));  // on the first page: stays
  settle();
  EXPECT_EQ(switcher->currentItemIndex(), 0);
  // Three right taps over three items go 0 to 1 to 2, and the third tap stays at 2, the last
  // index.
  for (long expected : {1L, 2L, 2L}) {
    EXPECT_TRUE(ui::input::tap(switcher->rightButton));
    settle();
    EXPECT_EQ(switcher->currentItemIndex(), expected);
  }
  EXPECT_TRUE(ui::input::tap(switcher->leftButton));
  settle();
  EXPECT_EQ(switcher->currentItemIndex(), 1);
  // Window positions taken before paging must be unchanged after it.
  EXPECT_EQ(inWindow(switcher->titleLabel), title) << "the title stays over the scrolling items";
  EXPECT_EQ(inWindow(switcher->rightButton), right);

  // The second strip nothing calls for shows the same three items.
  switcher->createSwipeView();
  ASSERT_TRUE(switcher->swipeView);
  // Built on demand with a fixed frame: y 20, 75 high, the screen's full width.
  EXPECT_EQ(switcher->swipeView->frame(), ui::Rect(0, 20, screen.width(), 75));
  EXPECT_EQ(switcher->swipeView->numberOfItems(), 3);
  switcher->swipeView->removeFromSuperview();

  // A tapped activity pushes a page of the second type, which shows the winners' list.
  auto item = switcher->viewForItemAtIndex(1);
  ASSERT_TRUE(item);
  EXPECT_TRUE(ui::input::tap(item));
  // A second of settling lets the push finish before the top controller is read.
  settle(1);
  auto pushed = std::dynamic_pointer_cast<ShakePage>(navigation->topViewController());
  ASSERT_TRUE(pushed);
  ASSERT_NE(pushed, page);
  EXPECT_EQ(pushed->pageType, 1u);
  EXPECT_TRUE(pushed->hidesBottomBarWhenPushed());
  // Built by hand, as the first page was, so the views of type 1 exist.
  pushed->initPageByType();
  auto list = pushed->rewardListView();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->superview(), pushed->view());
  EXPECT_DOUBLE_EQ(list->center().x, pushed->view()->bounds().width() / 2);
  // Centred across the page, with its bottom 64 points above the screen's bottom, the same line
  // the switcher's bottom takes on the first page.
  EXPECT_DOUBLE_EQ(list->center().y, screen.height() - 64 - list->frame().height() / 2);
  EXPECT_TRUE(list->autoScroll());
  EXPECT_TRUE(list->timer());
  // The getter still hands back a view, but a page of this type never adds it.
  EXPECT_FALSE(pushed->activityContainerView()->superview()) << "a page of the second type has no switcher";
}

TEST_F(ShakePageExtrasTest, TheWinnersMarqueeScrollsItsNamesUnderItsCaption) {
  showInNavigation(page);
  auto marquee = page->rollLabel();
  ASSERT_TRUE(marquee);
  // A second call returns the same label, so the getter creates it only once.
  EXPECT_EQ(page->rollLabel(), marquee) << "made once";
  auto screen = ui::Screen::main().bounds();
  EXPECT_EQ(marquee->frame(), ui::Rect(0, screen.height() - 240, screen.width(), 15));
  EXPECT_EQ(marquee->marqueeType(), ui::MarqueeType::Continuous);
  EXPECT_DOUBLE_EQ(marquee->scrollDuration(), 15);
  EXPECT_DOUBLE_EQ(marquee->leadingBuffer(), 30);
  EXPECT_DOUBLE_EQ(marquee->trailingBuffer(), 20);
  std::shared_ptr<ui::Label> caption;
  // The caption is found by its text among the page's direct subviews; if several match, the last
  // one is kept.
  for (const auto& sub : page->view()->subviews()) {
    auto label = std::dynamic_pointer_cast<ui::Label>(sub);
    if (label && label->text() == ShakePage::kRollCaption) caption = label;
  }
  ASSERT_TRUE(caption);
  // The caption sits 20 points above the marquee's top, 10 in from the left, 200 by 15.
  EXPECT_EQ(caption->frame(), ui::Rect(10, marquee->frame().minY() - 20, 200, 15));

  marquee->setText("kestrel01 获得 限定坐骑    星野 获得 礼包码    霜庭 获得 500 金币    ql2 玩家 获得 头像框");
  settle(2);
  // After two seconds of settling, text wider than the marquee's frame must be scrolling.
  EXPECT_TRUE(marquee->isScrolling()) << "names wider than the screen scroll";
}

}  // namespace
