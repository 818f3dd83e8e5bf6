// A launch whose misc server answers slowly, on the virtual clock: the version check's reply comes
// after the welcome page went, with another page in front than when it was asked, and its update
// alert shows over that page.
#include <gtest/gtest.h>

#include "kestrel/app/app_classes.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "platform/sdk/push.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/controllers/bars.h"
#include "platform/ui/testing/input.h"
#include "services/core/faults.h"
#include "tests/support/first_run.h"
#include "tests/support/fixture.h"
#include "tests/support/services.h"

namespace {

class SlowLaunchTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    services_ = test::startServices(root());
    ASSERT_TRUE(services_);
    registerKestrelClasses();
  }
  void TearDown() override {
    app_.reset();
    sdk::PushService::shared()->stop();
    if (services_) services_->stop();
    KestrelTest::TearDown();
  }
  // Launches with the misc server's replies held; `meanwhile` runs once the welcome page went.
  // Whether the update alert shows once the replies come, 9 s after the launch.
  bool updateAlertAfterSlowLaunch(const std::function<void()>& meanwhile) {
    services_->injectFault("misc", {services::Fault::Kind::Delay, 100000, "600"});
    app_ = AppDelegate::make();
    app_->setRedirectsOutput(false);
    app_->didFinishLaunchingWithOptions(nullptr);
    app_->applicationDidBecomeActive();
    advance(TVQWelcomeView::kShowDuration + 1);
    runUntilIdle();
    EXPECT_FALSE(app_->welcomeView());
    meanwhile();
    advance(5);
    runUntilIdle();
    EXPECT_FALSE(updateAlert());
    services_->releaseDelays();
    return runUntil([] { return updateAlert() != nullptr; }, 10);
  }
  static std::shared_ptr<ui::AlertPanel> updateAlert() {
    for (const auto& panel : ui::AlertPanel::visiblePanels()) {
      if (panel->title() == "发现新版本:1.6.1") return panel;
    }
    return nullptr;
  }

  std::unique_ptr<services::KestrelServices> services_;
  std::shared_ptr<AppDelegate> app_;
};

// A first launch: the preference sheet came over the games tab meanwhile.
TEST_F(SlowLaunchTest, OnAFirstLaunchTheUpdateAlertShowsOverThePreferenceSheet) {
  EXPECT_TRUE(updateAlertAfterSlowLaunch([this] { EXPECT_TRUE(app_->tabBarController()->presentedViewController()); }));
}

// A later launch: the player went to the community tab meanwhile.
TEST_F(SlowLaunchTest, TheUpdateAlertShowsOverTheTabThePlayerWentTo) {
  test::markFirstRunSeen();
  EXPECT_TRUE(updateAlertAfterSlowLaunch([this] {
    ASSERT_TRUE(ui::input::tap(app_->tabBarController()->tabBar()->buttons().front()));
    advance(0.5);
    runUntilIdle();
    EXPECT_EQ(app_->tabBarController()->selectedIndex(), 0);
  }));
}

}  // namespace
