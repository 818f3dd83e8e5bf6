// The danmaku overlay on the virtual clock: scrolling lanes and where a new item starts,
// bottom and top rows, the fixed and the special modes, the skip-once mark, the own item's
// border, and pausing and resuming every item with the player.
#include <gtest/gtest.h>

#include "kestrel/media/player/movie_player_barrage_view.h"
#include "platform/ui/views/layer.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

constexpr double kW = 667, kH = 375;

BarrageItemPtr item(const std::string& text, int style = 1) {
  auto model = std::make_shared<BarrageItemModel>();
  model->content = text;
  model->style = style;
  return model;
}

class BarrageOverlayTest : public test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    overlay = MoviePlayerBarrageView::make(ui::Rect(0, 0, kW, kH));
    window->addSubview(overlay);
  }
  std::shared_ptr<VRBarrageView> place(const std::string& text, int style = 1) {
    overlay->performBarrageAnimationWithBarragesModelArray({item(text, style)});
    return std::static_pointer_cast<VRBarrageView>(overlay->subviews().back());
  }
  static ui::Rect shown(const std::shared_ptr<VRBarrageView>& view) { return view->layer()->presentationFrame(); }
  std::shared_ptr<MoviePlayerBarrageView> overlay;
};

TEST_F(BarrageOverlayTest, ScrollingItemsTakeTheTenLanesInTurnAndStartBehindTheItemTheyReplace) {
  for (int lane = 0; lane < 10; ++lane) {
    auto view = place("第" + std::to_string(lane) + "条");
    EXPECT_DOUBLE_EQ(view->frame().origin.y, 20 * lane + 5);
    EXPECT_GE(view->position().x, kW);
    EXPECT_LE(view->position().x, kW + 58);
  }
  EXPECT_EQ(MoviePlayerBarrageView::currentLane(), 0);
  ASSERT_EQ(overlay->pathManagerArray().size(), 10u);
  // The eleventh goes to lane 0 behind the first, which has barely moved yet.
  auto first = overlay->pathManagerArray()[0];
  advance(0.5);
  double right = shown(first).maxX();
  auto eleventh = place("第十一条");
  EXPECT_GE(eleventh->position().x, right + 30);
  EXPECT_LE(eleventh->position().x, right + 30 + 58);
  EXPECT_EQ(overlay->pathManagerArray()[0], eleventh);
  // A scrolling item flies off the left edge in 10 s and leaves.
  advance(5);
  EXPECT_LT(shown(first).origin.x, right - first->frame().size.width);
  advance(5);
  runUntilIdle();
  EXPECT_EQ(first->superview(), nullptr);
  // The lane counter goes on in a new overlay.
  auto next = MoviePlayerBarrageView::make(ui::Rect(0, 0, kW, kH));
  window->addSubview(next);
  next->performBarrageAnimationWithBarragesModelArray({item("新的")});
  EXPECT_DOUBLE_EQ(next->subviews().back()->frame().origin.y, 20 * 1 + 5);
}

TEST_F(BarrageOverlayTest, BottomAndTopRowsStandCentredForFourSeconds) {
  struct Step {
    int style;
    double y;  // the item's top edge
  } steps[] = {
      {BarrageItemModel::kBottom, kH - 20}, {BarrageItemModel::kBottom, kH - 40}, {BarrageItemModel::kTop, 0},
      {BarrageItemModel::kTop, 20},         {BarrageItemModel::kTop, 40},
  };
  for (const auto& s : steps) {
    auto view = place("居中", s.style);
    EXPECT_DOUBLE_EQ(view->frame().origin.y, s.y) << s.style;
    EXPECT_DOUBLE_EQ(view->center().x, kW / 2);
  }
  advance(4.1);
  runUntilIdle();
  EXPECT_TRUE(overlay->subviews().empty());
  EXPECT_TRUE(overlay->bottomPathManagerArray().empty());
  // The last bottom row was 2; the list counts 1 again, so the row is 1; with 2 items on
  // screen after a row-2 item the next goes to row 1.
  EXPECT_DOUBLE_EQ(place("再来", BarrageItemModel::kBottom)->frame().origin.y, kH - 20);
  EXPECT_DOUBLE_EQ(place("再来", BarrageItemModel::kBottom)->frame().origin.y, kH - 40);
}

TEST_F(BarrageOverlayTest, FixedSpecialSkippedOnceAndOwnItems) {
  auto fixed = place("不动", BarrageItemModel::kFixed);
  advance(30);
  EXPECT_DOUBLE_EQ(shown(fixed).origin.x, fixed->position().x);

  auto special = place("旋转", BarrageItemModel::kSpecial);
  EXPECT_GE(special->frame().size.width, 200);
  advance(3.1);
  runUntilIdle();
  EXPECT_EQ(special->superview(), nullptr);

  auto shownOnce = item("回声");
  shownOnce->hasShowed = true;
  size_t before = overlay->subviews().size();
  overlay->performBarrageAnimationWithBarragesModelArray({shownOnce});
  EXPECT_EQ(overlay->subviews().size(), before);
  EXPECT_FALSE(shownOnce->hasShowed);
  overlay->performBarrageAnimationWithBarragesModelArray({shownOnce});
  EXPECT_EQ(overlay->subviews().size(), before + 1);

  auto own = item("我的");
  own->isMyOwnDanmaku = true;
  overlay->performBarrageAnimationWithBarragesModelArray({own});
  auto layer = overlay->subviews().back()->layer();
  EXPECT_DOUBLE_EQ(layer->borderWidth(), 1);
  EXPECT_EQ(layer->borderColor(), MoviePlayerBarrageView::ownItemBorderColor());

  overlay->removeAllBarrage();
  advance(0.6);
  runUntilIdle();
  EXPECT_TRUE(overlay->subviews().empty());
}

TEST_F(BarrageOverlayTest, PauseFreezesItemsWhereTheyAreAndResumeRunsThemOn) {
  auto view = place("暂停");
  advance(2);
  double before = shown(view).origin.x;
  overlay->pause();
  advance(5);
  EXPECT_DOUBLE_EQ(shown(view).origin.x, before);
  overlay->resume();
  advance(1);
  double speed = (view->position().x + view->frame().size.width) / VRBarrageView::kScrollDuration;
  EXPECT_NEAR(shown(view).origin.x, before - speed, 0.5);
  // It still leaves 10 s of playing after it started, however long it was paused.
  advance(6.9);
  runUntilIdle();
  EXPECT_NE(view->superview(), nullptr);
  advance(0.2);
  runUntilIdle();
  EXPECT_EQ(view->superview(), nullptr);

  // Hidden, the overlay still places items.
  overlay->stop();
  EXPECT_TRUE(overlay->isHidden());
  place("隐藏中");
  EXPECT_FALSE(overlay->subviews().empty());
  overlay->start();
  EXPECT_FALSE(overlay->isHidden());
}

}  // namespace
