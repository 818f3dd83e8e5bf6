// The first launch's road to a login, walked by touch against kestrel-services on a fresh home:
// the new-version alert, the first-run sheet's game and people, the prompt to log in, the login
// screen. The login over the sheet gives the games tab under it no appearance of its own; it
// ends in the reads every login ends in all the same, the tab staying where it is. Its controls,
// double-tapped, act once.
#include <gtest/gtest.h>

#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "kestrel/core/views/uiview_additions.h"
#include "kestrel/games/controllers/tvq_game_tool_home_view_controller.h"
#include "platform/ui/testing/input.h"
#include "tests/kestrel/crawl/crawl_app.h"
#include "tests/kestrel/crawl/first_launch_road.h"

namespace {

class FirstLaunchLoginTest : public crawl::DeadControlsTest {
 protected:
  FirstLaunchLoginTest() { freshHome_ = true; }
  // The red dot on the personal tab's button (its unread marks, seen from another tab).
  bool personalDotShown() {
    const auto& buttons = app()->tabBarController()->tabBar()->buttons();
    return buttons.size() == 4 && buttons.back()->viewWithTag(UIViewAdditions::kAlertDotTag) != nullptr;
  }
};

TEST_F(FirstLaunchLoginTest, TheTabsReadTheAccountLoggedInThroughTheFirstRunPromptAtOnce) {
  for (const auto& step : crawl::firstLaunchLoginSteps()) {
    auto control = crawl::reachStep(*this, step);
    ASSERT_TRUE(control) << step.name << " did not show";
    ASSERT_TRUE(ui::input::tap(control)) << step.name;
  }
  ASSERT_TRUE(waitFor([this] { return crawl::firstLaunchLoginEnded(*this); }, 30));
  ASSERT_EQ(app()->tabBarController()->selectedIndex(), 2);

  // The player stays on 游戏: the strip tells kestrel01's binding (this phone's new token is bound
  // to no passport) and 安全锁 its open game account, read by the tab itself.
  EXPECT_TRUE(waitFor([this] { return crawl::toolsTabSecurity(*this).read(); }, 3));
  const auto shown = crawl::toolsTabSecurity(*this);
  EXPECT_EQ(shown.strip, TVQGameToolHomeViewController::kUnboundText);
  EXPECT_EQ(shown.lock, "icon_tool_unlock");
  // kestrel01's unread messages mark 我 at once, not at the tab's next 15-second check.
  EXPECT_TRUE(waitFor([this] { return personalDotShown(); }, 3));
}

// "关注", "登录" on the prompt and the login screen's "登录" double-tapped as a quick finger does,
// replies held (tests/kestrel/crawl/double_tap_check.cpp): each sends once and opens one thing.
TEST_F(FirstLaunchLoginTest, TheRoadsControlsDoubleTappedActOnce) { crawl::doubleTapFirstLaunchLogin(*this); }

}  // namespace
