// Every modal page the app presents can be left through what it shows on screen: a tap on its
// visible button (found by its title, as a user finds it) closes it and returns to the page
// beneath. The registration page is served by kestrel-services.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "kestrel/shell/login/tvq_login_view_controller.h"
#include "kestrel/shell/settings/tvq_setting_view_controller.h"
#include "kestrel/uikit/web/activity_web_view_controller.h"
#include "platform/media/capture/camera_picker.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/web/web_view.h"
#include "tests/kestrel/shell/login/login_support.h"

namespace {

namespace input = ui::input;

class ModalExitsTest : public test::LoginPagesTest {
 protected:
  // The shown button titled `title` anywhere in the key window, or null.
  ui::ViewPtr buttonTitled(const std::string& title) const { return find(window, title); }

  std::shared_ptr<TVQLoginViewController> openLogin() {
    auto login = TVQLoginViewController::showLogin(container, nullptr);
    settle();
    return login;
  }

 private:
  static ui::ViewPtr find(const ui::ViewPtr& view, const std::string& title) {
    if (!view || view->isHidden() || view->alpha() <= 0) return nullptr;
    if (auto button = std::dynamic_pointer_cast<ui::Button>(view);
        button && button->title(ui::ControlState::Normal) == title) {
      return view;
    }
    for (const auto& sub : view->subviews()) {
      if (auto found = find(sub, title)) return found;
    }
    return nullptr;
  }
};

TEST_F(ModalExitsTest, EachModalPageClosesThroughItsVisibleButton) {
  struct Case {
    const char* name;
    // Presents the page; gives what presented it.
    std::function<ui::ViewControllerPtr()> open;
    // The view a user taps to leave.
    std::function<ui::ViewPtr()> exit;
    // Where on it (its centre when not given).
    std::optional<ui::Point> at = std::nullopt;
  };
  std::shared_ptr<TVQLoginViewController> login;
  std::shared_ptr<media::CameraPicker> picker;
  std::shared_ptr<TVQSettingViewController> settings;
  Case cases[] = {
      {"login", [&] { return (login = openLogin()) ? container : nullptr; }, [&] { return login->closeButton(); }},
      {"registration",
       [&] {
         login = openLogin();
         login->registerAccount();
         settle();
         return login;
       },
       [&] { return buttonTitled("完成"); }},
      {"share sheet",
       [&] {
         settings = std::make_shared<TVQSettingViewController>();
         window->setRootViewController(ui::NavigationController::make(settings));
         settle();
         settings->shareApp();
         settle();
         return settings;
       },
       [&] { return settings->presentedViewController()->view(); },
       ui::Point(20, 100)},  // the dimmed area above the sheet's panel
      {"camera picker",
       [&] {
         picker = media::CameraPicker::create();
         container->presentViewController(picker, true);
         settle();
         return container;
       },
       [&] { return buttonTitled("取消"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window->setRootViewController(container);
    settle();
    auto presenter = c.open();
    ASSERT_TRUE(presenter);
    ASSERT_TRUE(presenter->presentedViewController());
    auto exit = c.exit();
    ASSERT_TRUE(exit);
    if (c.at) {
      input::tapAt(input::screenPoint(*exit, *c.at));
    } else {
      ASSERT_TRUE(input::tap(exit));
    }
    settle(1);
    EXPECT_FALSE(presenter->presentedViewController());
    if (container->presentedViewController()) {
      container->dismissViewController(false);
      settle();
    }
  }
}

TEST_F(ModalExitsTest, RegistrationShowsTheServedPageAndItsDoneButtonReplacesThePagesOwn) {
  auto login = openLogin();
  ASSERT_TRUE(login);
  ASSERT_TRUE(input::tap(login->registerButton()));
  auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(login->presentedViewController());
  ASSERT_TRUE(navigation);
  auto page = std::dynamic_pointer_cast<ActivityWebViewController>(navigation->topViewController());
  ASSERT_TRUE(page);
  ASSERT_TRUE(waitFor([&] { return !page->webView()->isLoading() && !page->webView()->title().empty(); }));
  EXPECT_EQ(page->webView()->title(), "注册云栖坊通行证");
  EXPECT_FALSE(buttonTitled("返回"));
  auto done = buttonTitled("完成");
  ASSERT_TRUE(done);
  ASSERT_TRUE(input::tap(done));
  settle(1);
  EXPECT_FALSE(login->presentedViewController());
  // The login screen stays, and registering logged nobody in.
  EXPECT_TRUE(container->presentedViewController());
}

TEST_F(ModalExitsTest, TheWebPagesBackButtonClosesAModalItOpens) {
  auto page = std::make_shared<ActivityWebViewController>(base::Config::serviceAddress("pages") + "pages/activity.html");
  container->presentViewController(ui::NavigationController::make(page), true);
  settle();
  auto back = buttonTitled("返回");
  ASSERT_TRUE(back);
  ASSERT_TRUE(input::tap(back));
  settle(1);
  EXPECT_FALSE(container->presentedViewController());
}

}  // namespace
