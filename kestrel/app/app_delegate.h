#pragma once
// The application delegate: owns the window and the four-tab root, runs the launch sequence
// that starts every service, answers the life-cycle callbacks, remote notifications and the
// "vesko" URL scheme, and sends the start statistics and the version report.
//
//   auto delegate = AppDelegate::make();
//   delegate->didFinishLaunchingWithOptions(nullptr);   // options: a JSON object, or null
//   delegate->applicationDidBecomeActive();
//
// Launch options are a JSON object with the payload under kLaunchOptionsRemoteNotificationKey
// and an opened URL under kLaunchOptionsURLKey. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "kestrel/shell/welcome/tvq_welcome_view.h"
#include "kestrel/uikit/navigation/tvq_root_controller_host.h"
#include "platform/sdk/push.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "platform/ui/window/application.h"

class TVQGameMessageItem;
class TVQBaseNavigationController;
class TVQBaseTabBarController;
namespace ui {
class AlertView;
}

class AppDelegate : public ui::ApplicationDelegate,
                    public ui::TabBarControllerDelegate,
                    public sdk::RemoteNotificationHandler,
                    public WelcomeViewDelegate,
                    public TVQRootControllerHost,
                    public std::enable_shared_from_this<AppDelegate> {
 public:
  static constexpr const char* kLaunchOptionsRemoteNotificationKey = "UIApplicationLaunchOptionsRemoteNotificationKey";
  static constexpr const char* kLaunchOptionsURLKey = "UIApplicationLaunchOptionsURLKey";
  static constexpr const char* kLaunchOptionsSourceApplicationKey = "UIApplicationLaunchOptionsSourceApplicationKey";
  static constexpr const char* kSpeechAppId = "3e71b0d4";
  static constexpr const char* kCrashReportAppKey = "c58f16b3";
  static constexpr const char* kVersionReportPath = "/index.php?app=api&mod=VersionReport&act=report";
  static constexpr const char* kUserAgentKey = "UserAgent";
  static constexpr const char* kLogFolder = "Log";
  // The app group shared with the widget and its banner item.
  static constexpr const char* kAppGroup = "group.vesko";
  static constexpr const char* kWidgetBannerKey = "vesko_data";
  static constexpr const char* kDefaultAlertTitle = "新消息通知";

  static std::shared_ptr<AppDelegate> make();
  // The options of a launch: the notification the player opened while the app was not
  // running (taken from the push SDK) and the URL the app is started for; null when neither.
  static nlohmann::json launchOptions(const std::string& url = {}, const std::string& sourceApplication = {});
  AppDelegate() = default;

  // ---- Launch --------------------------------------------------------------------------------
  // Runs the launch sequence once; always true.
  bool didFinishLaunchingWithOptions(const nlohmann::json& launchOptions);
  // The launch steps in the order they ran (named after their methods).
  const std::vector<std::string>& launchSteps() const { return steps_; }
  // Whether launch may move standard output and error into the log file (not when they are
  // a terminal); tests that share the process's output turn it off.
  void setRedirectsOutput(bool redirects) { redirectsOutput_ = redirects; }
  // The log file of this launch, once output went there.
  const std::string& logFilePath() const { return logFilePath_; }

  const ui::WindowPtr& window() const { return window_; }
  std::shared_ptr<TVQBaseTabBarController> tabBarController() const;

  void setupSkin();
  // Registers for remote notifications with the types badge, sound and alert: before system 8
  // through registerPush, from 8 on through registerPushForIOS8.
  static void setupPush();
  static void registerPush();
  static void registerPushForIOS8();
  void setupWindow();
  void setupRootViewController(const nlohmann::json& launchOptions);
  void setupNewRootViewController() override;
  std::shared_ptr<TVQBaseNavigationController> navigationControllerWithRootViewController(
      const ui::ViewControllerPtr& controller);
  void registWebViewUserAgent();
  void redirectNSLogToDocumentFolder();
  // Puts the crash signal handlers in place (InstallCrashSignalHandlers). The launch does not
  // call it: the crash-report SDK started at launch keeps the process's signals.
  void installUncaughtExceptionHandler();
  void showWelcomePage();
  // The day's activity tapped on the welcome page: routed as a message item.
  void welcomeViewDidClicked(const std::shared_ptr<TVQGameLaunchActivityItem>& item) override;
  // The welcome page of this launch (it removes itself after 3 seconds).
  std::shared_ptr<TVQWelcomeView> welcomeView() const { return welcomeView_.lock(); }
  void reportVersion();
  void staticsAppCommonInfo();
  void handleRemoteNotificationWithLaunchOptions(const nlohmann::json& launchOptions);
  void handleNotificationWithMessageItem(const std::shared_ptr<TVQGameMessageItem>& item);

  // ---- Life cycle ----------------------------------------------------------------------------
  void applicationWillResignActive() {}
  void applicationDidEnterBackground() {}
  void applicationWillEnterForeground() {}
  void applicationDidBecomeActive();
  void applicationWillTerminate();
  void applicationDidReceiveMemoryWarning();

  // ---- Remote notifications, URLs, orientations (ui::ApplicationDelegate) ----------------------
  void didRegisterForRemoteNotifications(ui::Application&, const std::string& deviceToken) override;
  void didFailToRegisterForRemoteNotifications(ui::Application&, const base::Error&) override {}
  void didReceiveMemoryWarning(ui::Application&) override { applicationDidReceiveMemoryWarning(); }
  void didReceiveRemoteNotification(const nlohmann::json& payload, sdk::ApplicationState state) override;
  // The newer entry: routes "vesko:scanning", "vesko://banner" and "vesko://tool", then
  // answers what the share SDK answers for the URL.
  bool openURL(ui::Application&, const std::string& url, const std::string& sourceApplication) override;
  // The older entry: any "vesko" URL opens the scanner.
  bool handleOpenURL(const std::string& url);
  std::optional<unsigned> supportedInterfaceOrientations(ui::Application&, ui::Window*) override;
  // Back in portrait after the movie player: when the selected tab shows an in-app web page,
  // its navigation bar ends at 64 points again and the page's content starts below it.
  void repairLayoutAfterLandscapePlayer(ui::Window* window);

  void navigationToScanning();
  void showMessage();
  void showToolHome();
  // The version-1.5 reset alert's buttons (0 cancels).
  void alertViewClickedButtonAtIndex(long buttonIndex);

  // ---- Tabs ------------------------------------------------------------------------------------
  void didSelectViewController(ui::TabBarController&, ui::ViewController& controller) override;

  // The alert shown for a message while the app is in front, or the v1.5 notice (tests).
  const std::shared_ptr<ui::AlertView>& shownAlert() const { return alert_; }

 private:
  void step(const char* name) { steps_.emplace_back(name); }
  // The top screen of the selected tab's navigation controller.
  ui::ViewControllerPtr selectedTopController() const;
  std::shared_ptr<ui::NavigationController> selectedNavigationController() const;

  ui::WindowPtr window_;
  std::vector<std::string> steps_;
  bool launched_ = false;
  bool redirectsOutput_ = true;
  std::string logFilePath_;
  std::shared_ptr<ui::AlertView> alert_;
  std::weak_ptr<TVQWelcomeView> welcomeView_;
};
