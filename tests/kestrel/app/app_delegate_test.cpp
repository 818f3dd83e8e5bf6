// The app's launch, its tab root, remote notifications and the "vesko" links of the widget.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <nlohmann/json.hpp>

#include "kestrel/core/common/orientations.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/core/skin/current_skin.h"
#include "kestrel/security/manager/tvq_auth_token_manager.h"
#include "kestrel/security/token/shared_token_store.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "kestrel/shell/login/shell_account_session.h"
#include "kestrel/shell/login/tvq_login_view_controller.h"
#include "kestrel/uikit/emoticon/wb_emoticon_input_view.h"
#include "platform/base/files.h"
#include "platform/base/notification_center.h"
#include "platform/base/sandbox.h"
#include "platform/base/user_defaults.h"
#include "platform/extension/url_handlers.h"
#include "platform/media/audio/sound_output.h"
#include "platform/sdk/analytics.h"
#include "platform/sdk/crash_reporter.h"
#include "platform/sdk/push.h"
#include "platform/sdk/share.h"
#include "platform/sdk/speech_recognizer.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/text_view.h"
#include "platform/ui/web/web_view.h"
#include "platform/ui/window/keyboard.h"
#include "platform/ui/window/screen.h"
#include "tests/support/fixture.h"

namespace {

// Each test starts with core models registered and the shell's account session installed; launch()
// builds a fresh delegate into app_, which tabs(), selectedTab() and welcomed() read, so those
// helpers only work after launch() or after a test has set app_ itself.
class AppDelegateTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    registerCoreModels();
    installShellAccountSession();
  }
  // Null options mean a plain launch, not one for a notification or link. Redirection is switched
  // off before didFinishLaunchingWithOptions so output stays where it is, and runUntilIdle lets
  // queued launch work finish before the test looks.
  std::shared_ptr<AppDelegate> launch(const nlohmann::json& options = nullptr) {
    app_ = AppDelegate::make();
    app_->setRedirectsOutput(false);
    app_->didFinishLaunchingWithOptions(options);
    runUntilIdle();
    return app_;
  }
  std::shared_ptr<TVQBaseTabBarController> tabs() { return app_->tabBarController(); }
  long selectedTab() { return tabs()->selectedIndex(); }
  // True only when "showWelcomePage" is among the recorded launch steps; the notification and link
  // tests use it to tell a launch for a target from a plain one.
  bool welcomed() {
    const auto& steps = app_->launchSteps();
    return std::find(steps.begin(), steps.end(), "showWelcomePage") != steps.end();
  }
  // What the widget does: leaves its banner in the app group, then opens the link.
  void openFromWidget(const nlohmann::json& banner) {
    SharedTokenStore::groupDefaults()->setObject(AppDelegate::kWidgetBannerKey, banner);
    ui::Application::shared()->handleIncomingURL("vesko://banner", "com.tvqgame.kestrel.vesko");
  }

  // Replaced by every launch(); tests that call AppDelegate::make directly assign it themselves so
  // the helpers see the delegate that is running.
  std::shared_ptr<AppDelegate> app_;
};

TEST_F(AppDelegateTest, LaunchRunsItsStepsInOrderAndStandsTheShellUp) {
  // Stored before the launch so that setupSkin, the first step, finds it.
  base::UserDefaults::standard()->setString("ChangeSkinNotifacationKey", "spring_skin");
  launch();
  EXPECT_EQ(app_->launchSteps(),
            (std::vector<std::string>{"setupSkin", "setupPush", "requestServerGetAppreviewingStatus", "requestUUID", "sharedManagers", "setupPushService",
                                      "downLoadToken", "inputClickSound", "speech", "barStyles", "setupWindow", "setupDatabase",
                                      "setupRootViewController", "showWelcomePage", "registWebViewUserAgent",
                                      "setupNetworkingManager", "appManager", "checkNewVersion", "reportVersion", "staticsAppCommonInfo",
                                      "crashReporter", "redirectNSLogToDocumentFolder", "handlePreferencedata"}));
  // What the steps left behind.
  EXPECT_EQ(currentSkinName(), "spring_skin");
  EXPECT_TRUE(ui::Application::shared()->isRegisteredForRemoteNotifications());
  EXPECT_TRUE(sdk::PushService::shared()->isStarted());
  EXPECT_EQ(sdk::SpeechRecognizer::appId(), "appid=3e71b0d4");
  EXPECT_TRUE(sdk::CrashReporter::isStarted());
  EXPECT_NE(ui::WebView::userAgent().find(" TvqAppWebView "), std::string::npos);
  // No account is logged in here, so the last analytics event the launch records is LOGOFF.
  EXPECT_EQ(sdk::Analytics::eventNames().back(), "LOGOFF");
  EXPECT_EQ(ui::Application::shared()->keyWindow(), app_->window());
  {
    // A key hit on the emoticon keyboard clicks through the loudspeaker.
    auto field = ui::TextView::make(ui::Rect(0, 0, 200, 40));
    field->setInputView(WBEmoticonInputView::sharedView());
    app_->window()->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    // Cleared first, so a single played sound proves that the one key hit caused exactly one
    // click.
    media::SoundOutput::clear();
    ui::Keyboard::shared().playInputClick();
    auto played = media::SoundOutput::played();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].source, media::kInputClickSource);
    field->resignFirstResponder();
    field->removeFromSuperview();
  }

  // Four navigation controllers around the roots made by class name, each showing its tab.
  ASSERT_EQ(tabs()->viewControllers().size(), 4u);
  std::vector<std::string> titles;
  for (const auto& child : tabs()->viewControllers()) {
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(child);
    ASSERT_TRUE(navigation);
    titles.push_back(navigation->tabBarItem()->title().value_or(""));
    // Comparing the root's title with the tab item's title catches a root that was built for a
    // different tab.
    EXPECT_EQ(navigation->viewControllers().front()->title(), navigation->tabBarItem()->title());
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"社区", "发现", "游戏", "我"}));
}

// The launch leaves it out (above); put in place, the crash handlers report a fatal signal.
using AppDelegateDeathTest = AppDelegateTest;
TEST_F(AppDelegateDeathTest, TheUncaughtExceptionHandlerReportsAFatalSignal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        AppDelegate::make()->installUncaughtExceptionHandler();
        ::raise(SIGSEGV);
      },
      ::testing::KilledBySignal(SIGSEGV), "Signal " + std::to_string(SIGSEGV) + " was raised.");
}

TEST_F(AppDelegateTest, OnASimulatorLaunchLeavesTheOutputWhereItIs) {
  // Set before make() so the launch already sees a simulator. Redirection is left on here, so an
  // empty log path and no Library/Log directory show that the simulator check alone kept the
  // output in place.
  ui::Device::current().model = "iPhone Simulator";
  app_ = AppDelegate::make();
  app_->didFinishLaunchingWithOptions(nullptr);  // output may move, but not on a simulator
  runUntilIdle();
  EXPECT_TRUE(app_->logFilePath().empty());
  EXPECT_FALSE(base::files::exists(base::files::join(base::Sandbox::library(), "Log")));
}

TEST_F(AppDelegateTest, TheStartTabIsTheStoredOneElseTheTools) {
  struct Case {
    std::optional<long long> stored;
    long expected;
  };
  // No stored value gives tab 2; 1 and 3 are used as stored; 7 and -1 lie outside the four tabs
  // and fall back to 0. Each case ends with a relaunch and re-registration, so the next launch
  // reads the key afresh.
  for (const auto& c : {Case{std::nullopt, 2}, Case{1, 1}, Case{3, 3}, Case{7, 0}, Case{-1, 0}}) {
    auto defaults = base::UserDefaults::standard();
    if (c.stored) {
      defaults->setInteger(TVQBaseTabBarController::kTabNumKey, *c.stored);
    } else {
      defaults->remove(TVQBaseTabBarController::kTabNumKey);
    }
    launch();
    EXPECT_EQ(selectedTab(), c.expected) << (c.stored ? std::to_string(*c.stored) : "none");
    relaunch();
    registerCoreModels();
    installShellAccountSession();
  }
}

TEST_F(AppDelegateTest, ATappedTabIsRememberedAndPostedButASelectionInCodeIsNot) {
  launch();
  std::vector<long> posted;
  auto token = base::NotificationCenter::defaultCenter().addObserver(
      TVQBaseTabBarController::kSelectItemNotification, nullptr,
      [&](const base::Notification& n) { posted.push_back(*std::static_pointer_cast<long>(n.object)); });
  // Both taps post, the second as well although tab 3 is already selected; setSelectedIndex(1)
  // neither posts nor overwrites the stored 3.
  tabs()->tapTab(3);
  tabs()->tapTab(3);
  tabs()->setSelectedIndex(1);
  EXPECT_EQ(posted, (std::vector<long>{3, 3}));
  EXPECT_EQ(base::UserDefaults::standard()->integerForKey(TVQBaseTabBarController::kTabNumKey), 3);
  // Each tap on a tab's own root is counted under its event.
  auto events = sdk::Analytics::eventNames();
  EXPECT_EQ(std::count(events.begin(), events.end(), "PROFILE_PV"), 2);
  // Removed before the test returns, because the observer's lambda captures posted by reference.
  base::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(AppDelegateTest, APushOpensItsTargetWhenTappedAsksInFrontAndWaitsInTheBackground) {
  launch();
  auto push = sdk::PushService::shared();
  // messageType arrives here as the string "2" and tabId as a number; the later payloads use a
  // number and a string, and both forms are expected to work.
  nlohmann::json toTab1 = {{"messageType", "2"}, {"tabId", 1}, {"aps", {{"alert", "新版本"}}}};

  // In front: an alert asks first; "忽略" leaves the tab, "查看" opens it.
  push->setApplicationState(sdk::ApplicationState::Active);
  push->deliver(toTab1);
  ASSERT_TRUE(app_->shownAlert() && app_->shownAlert()->isVisible());
  EXPECT_EQ(app_->shownAlert()->title(), "新消息通知");
  EXPECT_EQ(app_->shownAlert()->message(), "新版本");
  // Tab 2 is the start tab when nothing is stored, so index 0 leaving it at 2 shows nothing was
  // opened; index 1 then selects tab 1.
  app_->shownAlert()->tapButtonAtIndex(0);
  EXPECT_EQ(selectedTab(), 2);
  push->deliver(toTab1);
  app_->shownAlert()->tapButtonAtIndex(1);
  EXPECT_EQ(selectedTab(), 1);

  // In the background nothing opens until the player taps the shown notification.
  tabs()->setSelectedIndex(2);
  push->setApplicationState(sdk::ApplicationState::Background);
  push->deliver(toTab1);
  EXPECT_EQ(selectedTab(), 2);
  ASSERT_EQ(push->shownNotifications().size(), 1u);
  ASSERT_TRUE(push->openNotification(0));
  EXPECT_EQ(selectedTab(), 1);

  // A tab that the app does not have selects nothing.
  push->deliver({{"messageType", 2}, {"tabId", 9}});
  push->openNotification(0);
  EXPECT_EQ(selectedTab(), 1);
}

TEST_F(AppDelegateTest, ANotificationOpenedWhileNotRunningIsTheLaunchsTargetWithoutWelcome) {
  auto push = sdk::PushService::shared();
  // Opening a notification while the app is not running records it for
  // AppDelegate::launchOptions(); after the relaunch those options carry it, so the string tabId
  // "3" selects tab 3 and the welcome page is skipped. The next launchOptions() call carries
  // nothing, so that launch is welcomed.
  push->setApplicationState(sdk::ApplicationState::NotRunning);
  push->deliver({{"messageType", 2}, {"tabId", "3"}, {"title", "活动"}});
  ASSERT_TRUE(push->openNotification(0));
  relaunch();
  registerCoreModels();
  installShellAccountSession();

  launch(AppDelegate::launchOptions());
  EXPECT_EQ(selectedTab(), 3);
  EXPECT_FALSE(welcomed());
  // A later launch has no options again and is welcomed.
  relaunch();
  registerCoreModels();
  installShellAccountSession();
  launch(AppDelegate::launchOptions());
  EXPECT_TRUE(welcomed());
}

TEST_F(AppDelegateTest, ALaunchWithoutOptionsWelcomesAndTheDaysActivityOpensItsTarget) {
  launch();
  auto welcome = app_->welcomeView();
  ASSERT_TRUE(welcome);
  EXPECT_EQ(welcome->superview(), app_->window());
  // The day's activity uses the same messageType "2" and tabId fields as a push, and choosing it
  // selects tab 1.
  auto activity = std::make_shared<TVQGameLaunchActivityItem>();
  activity->messageType = "2";
  activity->tabId = ModelValue::integer(1);
  activity->subTapId = ModelValue::integer(0);
  app_->welcomeViewDidClicked(activity);
  EXPECT_EQ(selectedTab(), 1);
}

TEST_F(AppDelegateTest, TheWidgetsBannerSelectsItsTabOnlyWhenItsIndexesAreTheAppsOwn) {
  launch();
  struct Case {
    nlohmann::json tabType;
    long expected;
  };
  // Traced: "3_2" selects 3, "1" selects 1, then "" leaves 1, the number 3 (not a string) leaves
  // 1, "9" leaves 1, and "0_7" selects 0. advance(0.3) gives each selection time to land before it
  // is checked.
  for (const auto& c : {Case{"3_2", 3}, Case{"1", 1}, Case{"", 1}, Case{3, 1}, Case{"9", 1}, Case{"0_7", 0}}) {
    openFromWidget({{"urlType", 7}, {"tabType", c.tabType}});
    advance(0.3);
    EXPECT_EQ(selectedTab(), c.expected) << c.tabType.dump();
  }
  // A banner that is not an object, or of an unknown type, opens nothing; every link still
  // reaches the share SDK.
  openFromWidget("garbage");
  openFromWidget({{"urlType", 99}});
  EXPECT_EQ(selectedTab(), 0);
  // Six cases plus two bad banners make eight links, and each one is offered to the share SDK even
  // when it opens nothing.
  EXPECT_EQ(sdk::ShareSDK::offeredURLs().size(), 8u);
}

TEST_F(AppDelegateTest, TheToolLinkSelectsToolsAndOffersTheLegacyResetOnce) {
  launch();
  tabs()->setSelectedIndex(0);
  ui::Application::shared()->handleIncomingURL("vesko://tool");
  EXPECT_EQ(selectedTab(), 2);
  EXPECT_FALSE(app_->shownAlert());

  // A token kept by version 1.5: the alert comes with the tab; "取消" keeps the reference.
  auto defaults = base::UserDefaults::standard();
  // With data under the legacy key and the V1_5 flag set, the tool link comes with an alert:
  // button 0 keeps the data, button 1 clears the key and the flag and shows a follow-up alert.
  defaults->setData(TVQAuthTokenManager::kLegacyTokenRefKey, {1, 2, 3});
  SharedTokenStore::setCompatibleWithV1_5(true);
  ui::Application::shared()->handleIncomingURL("vesko://tool");
  ASSERT_TRUE(app_->shownAlert());
  EXPECT_EQ(app_->shownAlert()->title(), "是否继续开启密保锁插件");
  app_->shownAlert()->tapButtonAtIndex(0);
  EXPECT_TRUE(defaults->contains(TVQAuthTokenManager::kLegacyTokenRefKey));

  // "确定" clears it and tells the widget, which shows its password again.
  ui::Application::shared()->handleIncomingURL("vesko://tool");
  app_->shownAlert()->tapButtonAtIndex(1);
  EXPECT_FALSE(defaults->contains(TVQAuthTokenManager::kLegacyTokenRefKey));
  EXPECT_FALSE(SharedTokenStore::isCompatibleWithV1_5());
  ASSERT_TRUE(app_->shownAlert());
  EXPECT_EQ(app_->shownAlert()->title(), "数据已清除，请继续请执行以下操作");
}

TEST_F(AppDelegateTest, TheScannerLinkAsksForALoginFirst) {
  launch();
  // This link has no "//" after the scheme. With nobody logged in, it presents a navigation
  // controller whose root is the login screen.
  ui::Application::shared()->handleIncomingURL("vesko:scanning");
  runUntilIdle();
  auto loginNavigation = std::dynamic_pointer_cast<ui::NavigationController>(tabs()->presentedViewController());
  ASSERT_TRUE(loginNavigation);
  EXPECT_TRUE(std::dynamic_pointer_cast<TVQLoginViewController>(loginNavigation->viewControllers().front()));
}

TEST_F(AppDelegateTest, ALinkFromTheWidgetReachesTheAppThroughTheHandlerRegistry) {
  // Launched for a link: no welcome page, and the link is handled once the shell stands.
  launch(AppDelegate::launchOptions("vesko://tool", "com.tvqgame.kestrel.vesko"));
  EXPECT_FALSE(welcomed());
  EXPECT_EQ(selectedTab(), 2);

  // Running (registered as the program does at start): the widget's opener drops the link
  // in the inbox the app claimed.
  tabs()->setSelectedIndex(0);
  ext::URLHandler handler;
  // The handler's program is /bin/true, so registering it runs nothing of the app. The link only
  // reaches the app through the receiver claimed under "vesko", and receive() reports the one
  // delivered link.
  handler.program = {"/bin/true"};
  ASSERT_TRUE(ext::URLHandlerRegistry().registerHandler("vesko", handler));
  auto receiver = ext::URLReceiver::claim("vesko", [](const std::string& url, const std::string& source) {
    ui::Application::shared()->handleIncomingURL(url, source);
  });
  ASSERT_TRUE(receiver);
  ext::URLOpener opener;
  ASSERT_TRUE(opener.deliver("vesko://tool", "com.tvqgame.kestrel.vesko"));
  EXPECT_EQ(receiver->receive(), 1);
  EXPECT_EQ(selectedTab(), 2);
}

TEST_F(AppDelegateTest, BecomingActiveClearsTheBadgeAndOrientationsFollowThePlayerFlag) {
  launch();
  auto application = ui::Application::shared();
  // Becoming active resets the badge to 0 and tells the share SDK once.
  application->setApplicationIconBadgeNumber(4);
  app_->applicationDidBecomeActive();
  EXPECT_EQ(application->applicationIconBadgeNumber(), 0);
  EXPECT_EQ(sdk::ShareSDK::becameActiveCount(), 1);

  EXPECT_EQ(application->supportedInterfaceOrientations(app_->window().get()), ui::OrientationMask::Portrait);
  setAllowAllOrientations(true);
  EXPECT_EQ(application->supportedInterfaceOrientations(app_->window().get()), ui::OrientationMask::All);
  // Reset so that later tests start with the portrait-only mask.
  setAllowAllOrientations(false);
}

}  // namespace
