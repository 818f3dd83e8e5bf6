// A launch whose services answer slowly, on the virtual clock: what the launch asked for comes
// after the welcome page went and the player moved on, and lands where it belongs.
#include <gtest/gtest.h>

#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/shell/login/shell_account_session.h"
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
    registerCoreModels();
    installShellAccountSession();
    test::markFirstRunSeen();
  }
  void TearDown() override {
    app_.reset();
    sdk::PushService::shared()->stop();
    if (services_) services_->stop();
    KestrelTest::TearDown();
  }
  void launch() {
    app_ = AppDelegate::make();
    app_->setRedirectsOutput(false);
    app_->didFinishLaunchingWithOptions(nullptr);
    app_->applicationDidBecomeActive();
  }
  void tapTab(long index) {
    ASSERT_TRUE(ui::input::tap(app_->tabBarController()->tabBar()->buttons()[static_cast<size_t>(index)]));
    advance(0.5);
    runUntilIdle();
  }
  static std::shared_ptr<ui::AlertPanel> alertInFront() {
    auto panels = ui::AlertPanel::visiblePanels();
    return panels.empty() ? nullptr : panels.back();
  }

  std::unique_ptr<services::KestrelServices> services_;
  std::shared_ptr<AppDelegate> app_;
};

// The misc server takes 9 s to answer the version check: by then the welcome page has gone and
// the player is on another tab; the update alert shows over it.
TEST_F(SlowLaunchTest, TheUpdateAlertOfASlowVersionCheckShowsOverThePageInFront) {
  services_->injectFault("misc", {services::Fault::Kind::Delay, 100000, "600"});
  launch();
  advance(TVQWelcomeView::kShowDuration + 1);
  runUntilIdle();
  ASSERT_FALSE(app_->welcomeView());
  tapTab(0);
  advance(4);
  runUntilIdle();
  EXPECT_FALSE(alertInFront());

  services_->releaseDelays();
  ASSERT_TRUE(runUntil([] { return alertInFront() != nullptr; }, 20));
  EXPECT_EQ(alertInFront()->title(), "发现新版本:1.6.1");
}

}  // namespace
