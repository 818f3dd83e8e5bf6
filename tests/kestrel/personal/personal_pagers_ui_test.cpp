// The personal centre's segmented pagers: only the control changes the page, the page shown
// before the video player comes back, and the bar button tint while shown and after.
#include <gtest/gtest.h>

#include "kestrel/personal/centre/tvq_game_personal_segment_pagers.h"
#include "platform/base/notification_center.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/scroll/scroll_view.h"
#include "tests/kestrel/uikit/uikit_test_support.h"

namespace {

class SegmentTestPager : public TVQGamePersonalBasicSegmentController {
 public:
  SegmentTestPager() {
    childControllersConfigDictionaryArray = {{{"title", "左页"}, {"className", "PersonalSegmentTestPage"}},
                                             {{"title", "右页"}, {"className", "PersonalSegmentTestPage"}}};
  }
};

class PersonalPagersTest : public test::UIKitTest {
 protected:
  void SetUp() override {
    UIKitTest::SetUp();
    ui::ViewController::registerClass<ui::ViewController>("PersonalSegmentTestPage");
  }
};

TEST_F(PersonalPagersTest, OnlyTheControlChangesThePageAndThePlayersPageComesBack) {
  auto pager = std::make_shared<SegmentTestPager>();
  auto root = std::make_shared<ui::ViewController>();
  auto navigation = showInNavigation(root);
  navigation->pushViewController(pager, false);
  settle();
  auto control = pager->segmentedControl();
  ASSERT_TRUE(control);
  EXPECT_EQ(control->numberOfSegments(), 2u);
  EXPECT_EQ(*control->titleForSegment(1), "右页");
  EXPECT_EQ(pager->navigationItem()->titleView(), control);
  EXPECT_FALSE(pager->containerView()->isScrollEnabled());
  EXPECT_EQ(ui::BarButtonItem::appearance().tintColor, ui::Color::white(0.603));

  control->setSelectedSegmentIndex(1);
  control->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
  settle();
  EXPECT_EQ(pager->currentIndex(), 1u);

  // The video player opens from the second page; the pager moves meanwhile; it comes back.
  base::NotificationCenter::defaultCenter().post(kRecordPageIndexNotificationName);
  navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
  settle();
  EXPECT_EQ(ui::BarButtonItem::appearance().tintColor, ui::Color::black());
  pager->moveToViewControllerAtIndex(0, false);
  navigation->popViewController(false);
  settle();
  EXPECT_EQ(pager->currentIndex(), 1u);
  EXPECT_EQ(control->selectedSegmentIndex(), 1);
  EXPECT_FALSE(pager->shouldResetContentOffset);
  EXPECT_EQ(pager->containerView()->contentOffset().x, pager->view()->bounds().width());
}

}  // namespace
