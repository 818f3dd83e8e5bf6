/*
 * Builds the ordered first-launch login road and the probes the crawl tests use to walk it and
 * judge where it ends. Each step pairs a lambda that finds the control to tap on the current
 * screen (null until that screen shows it) with an optional action done before the tap. reachStep
 * polls a step under virtual time until its control stands in a window with a tappable point and
 * pending touches are taken, runs the step's action, then looks the control up again. Helpers in
 * the anonymous namespace find the first-run sheet, the login screen and an overlay alert by
 * walking the presentation chain or the key window's subviews. firstLaunchLoginEnded tells the end
 * of the road, and toolsTabSecurity reads the games tab's password strip and lock icon, which
 * ToolsTabSecurity::read accepts only when both show a known state.
 */
#include "tests/kestrel/crawl/first_launch_road.h"

#include <algorithm>

#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "kestrel/core/common/account_session.h"
#include "kestrel/core/models/tool_models.h"
#include "kestrel/games/controllers/tvq_game_tool_home_view_controller.h"
#include "kestrel/games/views/tvq_game_tool_menu_view.h"
#include "kestrel/security/views/tvq_game_secret_tool_view.h"
#include "kestrel/shell/login/tvq_login_view_controller.h"
#include "kestrel/shell/preference/tvq_user_preference_controller.h"
#include "kestrel/uikit/views/alert_views.h"
#include "platform/ui/collection/collection_view.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/window.h"
#include "tests/kestrel/crawl/crawl_app.h"

namespace crawl {

namespace {

constexpr const char* kRoadAccount = "kestrel01";
constexpr const char* kRoadPassword = "kestrel-pass-01";

// The first-run sheet over the games tab, on the page titled `title` once it lists something.
std::shared_ptr<TVQUserPreferenceController> sheetShowing(DeadControlsTest& test, const char* title) {
  auto tabs = test.app()->tabBarController();
  // Only a sheet presented straight from the tab bar counts; a sheet presented deeper is not
  // found.
  auto sheet = tabs ? std::dynamic_pointer_cast<TVQUserPreferenceController>(tabs->presentedViewController()) : nullptr;
  // A sheet with something presented over it, another title or no items yet is treated as not
  // showing, so no step taps a covered or still-loading page.
  if (!sheet || sheet->presentedViewController() || sheet->titleLabel()->text() != title || sheet->itemCount() == 0) {
    return nullptr;
  }
  return sheet;
}

// The login screen, wherever it was presented, once it stands in its window.
std::shared_ptr<TVQLoginViewController> loginScreen(DeadControlsTest& test) {
  // Follows the chain of presented pages from the tab bar; at each one, only a navigation stack
  // with the login page on top qualifies.
  for (ui::ViewControllerPtr shown = test.app()->tabBarController(); shown; shown = shown->presentedViewController()) {
    auto stack = std::dynamic_pointer_cast<ui::NavigationController>(shown);
    auto login = stack ? std::dynamic_pointer_cast<TVQLoginViewController>(stack->topViewController()) : nullptr;
    // isViewLoaded is checked first so that view() does not load the page's view just to test it.
    if (login && login->isViewLoaded() && login->view()->window()) return login;
  }
  return nullptr;
}

// The alert over the key window that says `message`, with its buttons.
std::shared_ptr<TVQAlertView> overlayAlert(const std::string& message) {
  auto window = ui::Application::shared()->keyWindow();
  if (!window) return nullptr;
  // Only the key window's direct subviews are searched, so an alert nested deeper is not found.
  for (const auto& view : window->subviews()) {
    auto alert = std::dynamic_pointer_cast<TVQAlertView>(view);
    if (alert && alert->messageLabel() && alert->messageLabel()->text() == message) return alert;
  }
  return nullptr;
}

// What the field holds is taken away first (a login tried again).
bool typeInto(const std::shared_ptr<ui::TextField>& field, const std::string& text) {
  if (!field || !ui::input::tap(field)) return false;
  // Sends one backward delete for each character of the text; an empty field skips the deletion.
  if (!field->text().empty() && !ui::input::deleteBackward(static_cast<int>(field->text().size()))) return false;
  return ui::input::typeText(text);
}

std::shared_ptr<TVQGameToolHomeViewController> toolsHome(DeadControlsTest& test) {
  // Takes tab 2's stack and the page at its root.
  auto stack = test.navigation(2);
  return stack && !stack->viewControllers().empty()
             ? std::dynamic_pointer_cast<TVQGameToolHomeViewController>(stack->viewControllers().front())
             : nullptr;
}

}  // namespace

std::vector<FirstLaunchStep> firstLaunchLoginSteps() {
  return {
      {"取消 on the new-version alert",
       [](DeadControlsTest&) -> ui::ViewPtr {
         for (const auto& panel : ui::AlertPanel::visiblePanels()) {
           const long cancel = panel->cancelButtonIndex();
           if (panel->buttonTitleAtIndex(cancel) == "取消" && cancel < static_cast<long>(panel->buttons().size())) {
             return panel->buttons()[static_cast<size_t>(cancel)];
           }
         }
         return nullptr;
       }},
      {"a game on 选择最喜欢的游戏",
       [](DeadControlsTest& test) -> ui::ViewPtr {
         auto sheet = sheetShowing(test, "选择最喜欢的游戏");
         // The first item of the first section is the game chosen.
         return sheet ? sheet->collectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0)) : nullptr;
       }},
      {"关注 on 可能感兴趣的人",
       [](DeadControlsTest& test) -> ui::ViewPtr {
         auto sheet = sheetShowing(test, "可能感兴趣的人");
         // The follow button is offered only after the sheet has users to follow.
         return sheet && !sheet->users().empty() ? sheet->followButton() : nullptr;
       }},
      {"登录 on 关注成功！是否马上登录？",
       [](DeadControlsTest&) -> ui::ViewPtr {
         auto alert = overlayAlert("关注成功！是否马上登录？");
         return alert ? alert->sureButton() : nullptr;
       }},
      {"登录 on the login screen",
       [](DeadControlsTest& test) -> ui::ViewPtr {
         auto login = loginScreen(test);
         return login ? login->loginButton() : nullptr;
       },
       [](DeadControlsTest& test) {
         auto login = loginScreen(test);
         return login && typeInto(login->userNameTf(), kRoadAccount) && typeInto(login->passwordTf(), kRoadPassword);
       }},
  };
}

ui::ViewPtr reachStep(DeadControlsTest& test, const FirstLaunchStep& step, double seconds) {
  ui::ViewPtr control;
  auto shown = [&] {
    control = step.control(test);
    // A control counts as shown only when it is in a window and tapPoint finds a point where a tap
    // reaches it.
    return control && control->window() && tapPoint(*control).has_value();
  };
  // A false result from waitFor, after `seconds` of virtual time, means the step never showed.
  if (!test.waitFor(shown, seconds)) return nullptr;
  // A finger waits for what is coming (the sheet, the alert) to stand still.
  ui::input::waitUntilTouchesTaken();
  if (step.before && !step.before(test)) return nullptr;
  // The control is looked up once more because the `before` action may have changed the screen;
  // the control from the wait is not returned.
  return step.control(test);
}

bool firstLaunchLoginEnded(DeadControlsTest& test) {
  auto tabs = test.app()->tabBarController();
  // Requires both the road's account to be current and nothing presented over the tabs, so a login
  // that succeeded under an open sheet does not count.
  return AccountSession::currentAccountName() == kRoadAccount && tabs && !tabs->presentedViewController();
}

bool ToolsTabSecurity::read() const {
  // A lock still at "icon_tool_lock_unknown", or with no picture ("") at all, fails the check.
  return (strip == TVQGameToolHomeViewController::kBoundText || strip == TVQGameToolHomeViewController::kUnboundText) &&
         (lock == "icon_tool_lock" || lock == "icon_tool_unlock");
}

ToolsTabSecurity toolsTabSecurity(DeadControlsTest& test) {
  ToolsTabSecurity shown;
  auto home = toolsHome(test);
  if (!home) return shown;
  shown.strip = home->secretToolView()->serialNumberLabel()->text();
  const auto& tools = home->menuView()->dataSource();
  auto lock = std::find_if(tools.begin(), tools.end(), [](const auto& tool) {
    return tool && tool->targetIndex.longLongValue() == TVQGameToolHomeViewController::Lock;
  });
  if (lock == tools.end()) return shown;
  // The tool's position in dataSource is used as its item index in section 0.
  auto cell = std::dynamic_pointer_cast<TVQGameToolMenuViewCell>(home->menuView()->collectionView()->cellForItemAtIndexPath(
      ui::IndexPath::forItem(static_cast<long>(lock - tools.begin()), 0)));
  auto image = cell ? cell->imageView()->image() : nullptr;
  for (const char* name : {"icon_tool_lock_unknown", "icon_tool_lock", "icon_tool_unlock"}) {
    // The picture is compared with each named image; when none of the names matches, lock stays
    // "".
    if (image && image == ui::Image::named(name)) shown.lock = name;
  }
  return shown;
}

}  // namespace crawl
