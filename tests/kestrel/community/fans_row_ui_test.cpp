// The followings and fans row: laid out at the width the list gives it, whatever width the row
// had when its user was set.
#include <gtest/gtest.h>

#include "kestrel/community/detail/tvq_fans_list_controller.h"
#include "kestrel/core/models/community_models.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

using FansRowTest = test::UITest;

TEST_F(FansRowTest, ButtonKeepsToTheRightEdgeAndTheNameShowsWhole) {
  // Three widths with a short name, and two widths with a name long enough to reach under the
  // button.
  const struct {
    double width;
    const char* name;
  } cases[] = {{320, "青鸟"}, {375, "青鸟"}, {414, "青鸟"}, {320, "一个名字长得足以伸到关注按钮底下的玩家"},
               {375, "一个名字长得足以伸到关注按钮底下的玩家"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " " << c.name);
    auto user = std::make_shared<TVQFansModel>();
    user->uid = ModelValue("1001");
    user->uname = ModelValue(c.name);
    user->is_follow = ModelValue::integer(0);
    // The model is set before the row gets its frame, so layoutIfNeeded must place things at the
    // width set afterwards.
    auto row = std::make_shared<TVQFansListControllerCell>();
    row->setModel(user);
    row->setFrame(ui::Rect(0, 0, c.width, TVQFansListControllerCell::kRowHeight));
    row->layoutIfNeeded();

    const ui::Rect button = row->likeButton()->frame();
    // The button's right edge is 10 in from the row's edge at every width, for example 310 at
    // width 320.
    EXPECT_DOUBLE_EQ(button.maxX(), c.width - 10);
    EXPECT_DOUBLE_EQ(button.midY(), row->iconView()->frame().midY());
    const ui::Rect name = row->nameLabel()->frame();
    EXPECT_GE(name.height(), row->nameLabel()->font().lineHeight());
    EXPECT_DOUBLE_EQ(name.midY(), row->iconView()->frame().midY());
    EXPECT_GT(name.width(), 0);
    // The long name must end 10 points left of the button instead of running under it.
    EXPECT_LE(name.maxX(), button.minX() - 10);
  }
}

}  // namespace
