/*
 * Acts as application and push-service delegate. A single guarded launch sequence sets up the
 * skin, push, shared managers, window, database, the tab-bar root and either a notification's page
 * or the welcome view, followed by networking, version checks, crash reporting and log
 * redirection. Later callbacks for activation, termination, memory warnings, tab selection,
 * orientation, remote notifications and URLs reach pages through one chain: window root cast to
 * the tab bar, its selected navigation controller, then that controller's top page, each step
 * giving null when missing. alert_ keeps the latest alert, and showing another replaces it.
 */
#include "kestrel/app/app_delegate.h"

#include "kestrel/media/data/tvq_game_video_list_stores.h"

#include <unistd.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/accounts/tvq_game_user_manager.h"
#include "kestrel/core/additions/nsstring_additions.h"
#include "kestrel/core/common/account_session.h"
#include "kestrel/core/common/orientations.h"
#include "kestrel/core/common/tvq_game_common.h"
#include "kestrel/core/database/database_helper.h"
#include "kestrel/core/device/uncaught_exception_handler.h"
#include "kestrel/core/managers/tvq_game_app_manager.h"
#include "kestrel/core/models/content_models.h"
#include "kestrel/core/models/message_models.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/core/network/http_clients.h"
#include "kestrel/core/network/tvq_game_parameters_manager.h"
#include "kestrel/core/push/tvq_push_manager.h"
#include "kestrel/core/skin/current_skin.h"
#include "kestrel/core/statistics/service_settings.h"
#include "kestrel/core/statistics/tvq_game_statics_manager.h"
#include "kestrel/core/statistics/tvq_share_manager.h"
#include "kestrel/games/controllers/tvq_game_tool_home_view_controller.h"
#include "kestrel/personal/messages/tvq_game_notification_manager.h"
#include "kestrel/security/manager/tvq_auth_token_manager.h"
#include "kestrel/security/token/shared_token_store.h"
#include "kestrel/app/bar_style_helper.h"
#include "kestrel/app/tab_roots.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "kestrel/shell/preference/tvq_user_preference_controller.h"
#include "kestrel/shell/settings/log_archive.h"
#include "kestrel/shell/skin/skins.h"
#include "kestrel/shell/version/check_helper.h"
#include "kestrel/shell/version/misc_config_api.h"
#include "kestrel/shell/version/tvq_game_appreview_manager.h"
#include "kestrel/uikit/controllers/tvq_base_pager_tab_controllers.h"
#include "kestrel/uikit/navigation/tvq_base_navigation_controller.h"
#include "kestrel/uikit/navigation/tvq_game_navigation_manager.h"
#include "kestrel/uikit/web/activity_web_view_controller.h"
#include "kestrel/uikit/navigation/page_names.h"
#include "platform/base/clock.h"
#include "platform/base/date_format.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/reply_scope.h"
#include "platform/base/run_loop.h"
#include "platform/base/sandbox.h"
#include "platform/base/user_defaults.h"
#include "platform/media/audio/sound_output.h"
#include "platform/net/url_cache.h"
#include "platform/sdk/crash_reporter.h"
#include "platform/sdk/share.h"
#include "platform/sdk/speech_recognizer.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/controllers/bars.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "platform/ui/web/web_view.h"
#include "platform/ui/window/screen.h"

namespace {

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

// The delegate must be owned by a shared_ptr, as here, since launch and the callbacks use
// weak_from_this(), which is empty for an object not owned that way.
std::shared_ptr<AppDelegate> AppDelegate::make() { return std::make_shared<AppDelegate>(); }

// Starts as JSON null and becomes an object only when something is added. With no pending push and
// an empty url it returns null, which launch treats as no options. A source application is
// recorded only alongside a url.
nlohmann::json AppDelegate::launchOptions(const std::string& url, const std::string& sourceApplication) {
  nlohmann::json options;
  if (auto payload = sdk::PushService::shared()->takeLaunchNotification()) {
    options[kLaunchOptionsRemoteNotificationKey] = *payload;
  }
  if (!url.empty()) {
    options[kLaunchOptionsURLKey] = url;
    if (!sourceApplication.empty()) options[kLaunchOptionsSourceApplicationKey] = sourceApplication;
  }
  return options;
}

// Null before setupWindow, or when the root is not a TVQBaseTabBarController.
std::shared_ptr<TVQBaseTabBarController> AppDelegate::tabBarController() const {
  return window_ ? std::dynamic_pointer_cast<TVQBaseTabBarController>(window_->rootViewController()) : nullptr;
}

std::shared_ptr<ui::NavigationController> AppDelegate::selectedNavigationController() const {
  auto tabs = tabBarController();
  return tabs ? std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController()) : nullptr;
}

ui::ViewControllerPtr AppDelegate::selectedTopController() const {
  auto navigation = selectedNavigationController();
  return navigation ? navigation->topViewController() : nullptr;
}

// ---- Launch ------------------------------------------------------------------------------------

bool AppDelegate::didFinishLaunchingWithOptions(const nlohmann::json& launchOptions) {
  // A second launch call returns true without running any step again.
  if (launched_) return true;
  launched_ = true;
  // What the launch asks for is the app's own, not the page that happens to be in front when it
  // asks: each reply lands once it comes (the update alert over whatever page is in front then,
  // the token, the uuid, the store-review flag), however slowly the services answer. The pages the
  // launch makes run their own code in their own scopes.
  base::ReplyScope::Detached appOwned;
  auto application = ui::Application::shared();
  application->setDelegate(weak_from_this());
  sdk::PushService::shared()->setNotificationHandler(weak_from_this());

  setupSkin();
  step("setupPush");
  setupPush();
  step("requestServerGetAppreviewingStatus");
  TVQGameAppreviewManager::sharedAppreviewManager()->need();
  step("requestUUID");
  // Asked for at launch with no callback; reportVersion asks again later with one.
  TVQGameUserManager::shareUserManager()->requestUUID(nullptr);
  step("sharedManagers");
  // Called for construction only; the returned managers are dropped.
  TVQGameUserAccountManager::sharedUserAccountManager();
  TVQShareManager::sharedManager();
  // A missing-settings notice, when there is one, is only logged.
  if (auto unset = service_settings::unsetNotice()) base::log::warning("settings", *unset);
  step("setupPushService");
  TVQPushManager::setupPushServiceWithLaunchOptions(launchOptions);
  step("downLoadToken");
  TVQAuthTokenManager::sharedManager()->downLoadToken(nullptr);
  step("inputClickSound");
  media::installInputClickSound();
  step("speech");
  sdk::SpeechRecognizer::createUtility(std::string("appid=") + kSpeechAppId);
  step("barStyles");
  BarStyleHelper::setupTabBarStyle();
  BarStyleHelper::setupNavigationBarStyle();
  // The window must exist before the database and root steps, since setupNewRootViewController and
  // showWelcomePage use window_ without checking it.
  setupWindow();
  step("setupDatabase");
  // A database setup error is printed to stderr and launch carries on.
  if (auto error = DatabaseHelper::setupDatabase()) {
    std::fprintf(stderr, "kestrel: content database: %s\n", error->localizedDescription.c_str());
  }
  setupRootViewController(launchOptions);
  // Any non-empty options object takes this branch and skips the welcome page. E.g. options
  // holding only a URL reach handleRemoteNotificationWithLaunchOptions, which finds no
  // notification and returns, so no welcome view is shown.
  if (launchOptions.is_object() && !launchOptions.empty()) {
    handleRemoteNotificationWithLaunchOptions(launchOptions);
  } else {
    showWelcomePage();
  }
  registWebViewUserAgent();
  step("setupNetworkingManager");
  NetworkingHelper::setupNetworkingManager();
  step("appManager");
  TVQGameAppManager::manager()->setReachabilityStatusChangeBlock([](auto) {});
  step("checkNewVersion");
  // The version-check URL is the misc API's base URL with appversion.php appended as it stands.
  CheckHelper::checkNewVersionOnLaunchingWithURLString(TVQGameMiscAPI::manager()->baseURL() + "appversion.php");
  reportVersion();
  staticsAppCommonInfo();
  step("crashReporter");
  sdk::CrashReporter::start(kCrashReportAppKey);
  // Redirection runs late in launch, so earlier output went to the original stdout and stderr.
  redirectNSLogToDocumentFolder();
  step("handlePreferencedata");
  TVQUserPreferenceController::handlePreferencedata();

  // A URL the app was launched with is handled once the shell stands.
  if (launchOptions.is_object()) {
    if (auto url = launchOptions.find(kLaunchOptionsURLKey); url != launchOptions.end() && url->is_string()) {
      // A missing source application becomes an empty string.
      auto source = launchOptions.value(kLaunchOptionsSourceApplicationKey, std::string());
      openURL(*application, url->get<std::string>(), source);
    }
  }
  return true;
}

void AppDelegate::setupSkin() {
  step("setupSkin");
  TVQSkins::setupSkin();
}

void AppDelegate::setupPush() {
  // Both branches end in registerPush, because registerPushForIOS8 forwards to it.
  if (ui::Device::current().systemVersionNumber() < 8.0) {
    registerPush();
  } else {
    registerPushForIOS8();
  }
}

void AppDelegate::registerPush() {
  auto application = ui::Application::shared();
  application->registerUserNotificationSettings(ui::UserNotificationType::Badge | ui::UserNotificationType::Sound |
                                                ui::UserNotificationType::Alert);
  application->registerForRemoteNotifications();
}

void AppDelegate::registerPushForIOS8() {
  // The platform's notification settings take the types only: the invitation category with its
  // accept action has no place to go.
  registerPush();
}

void AppDelegate::setupWindow() {
  step("setupWindow");
  // The window takes the main screen's bounds and a grey of 233/255 (about 0.91) before it is made
  // key.
  window_ = ui::Window::make(ui::Screen::main().bounds());
  window_->setBackgroundColor(ui::Color::white(233.0 / 255));
  window_->makeKeyAndVisible();
}

void AppDelegate::setupRootViewController(const nlohmann::json& /*launchOptions*/) { setupNewRootViewController(); }

std::shared_ptr<TVQBaseNavigationController> AppDelegate::navigationControllerWithRootViewController(
    const ui::ViewControllerPtr& controller) {
  auto navigation = std::make_shared<TVQBaseNavigationController>(controller);
  // The tab shows its root's item.
  navigation->setTabBarItem(controller->tabBarItem());
  return navigation;
}

void AppDelegate::setupNewRootViewController() {
  step("setupRootViewController");
  // Tab roots are registered first, since each tab's root is then created by class name.
  registerShellTabRoots();
  std::vector<ui::ViewControllerPtr> controllers;
  for (const auto& tab : kShellTabs) {
    auto root = ui::ViewController::create(tab.className);
    // A class name that creates nothing is skipped, so there can be fewer tabs than kShellTabs
    // entries; the stored index below is checked against the tabs actually built.
    if (!root) continue;
    controllers.push_back(navigationControllerWithRootViewController(root));
  }
  auto tabs = std::make_shared<TVQBaseTabBarController>();
  tabs->setDelegate(weak_from_this());
  tabs->setViewControllers(controllers);
  auto defaults = base::UserDefaults::standard();
  if (defaults->contains(TVQBaseTabBarController::kTabNumKey)) {
    // A stale or out-of-range index leaves the first tab selected.
    auto stored = defaults->integerForKey(TVQBaseTabBarController::kTabNumKey);
    // E.g. a stored 5 with four tabs is ignored, while a stored 1 selects the second tab.
    if (stored >= 0 && stored < static_cast<long long>(controllers.size())) tabs->setSelectedIndex(static_cast<long>(stored));
  } else {
    // With no stored choice, the tab at index 2 opens. showToolHome selects this same index, and
    // applicationDidBecomeActive reads it as the tools tab.
    tabs->setSelectedIndex(2);
  }
  // The tab bar becomes the root only after its controllers and selection are set.
  window_->setRootViewController(tabs);
}

void AppDelegate::handleRemoteNotificationWithLaunchOptions(const nlohmann::json& launchOptions) {
  step("handleRemoteNotificationWithLaunchOptions");
  // Needs an options object that holds a notification object under the remote-notification key;
  // anything else does nothing.
  if (!launchOptions.is_object()) return;
  auto payload = launchOptions.find(kLaunchOptionsRemoteNotificationKey);
  if (payload == launchOptions.end() || !payload->is_object()) return;
  handleNotificationWithMessageItem(TVQGameNotificationManager::addMessageWithUserInfo(*payload));
}

void AppDelegate::handleNotificationWithMessageItem(const std::shared_ptr<TVQGameMessageItem>& item) {
  // The tab bar and top page are read at call time and may be null.
  TVQGameNotificationManager::handleNotificationWithMessageItem(item, tabBarController(), selectedTopController());
}

void AppDelegate::showWelcomePage() {
  step("showWelcomePage");
  // The welcome view spans the whole window above the tab bar, and welcomeView_ keeps it.
  auto welcome = TVQWelcomeView::initWithFrame(window_->bounds());
  welcome->delegate = weak_from_this();
  window_->addSubview(welcome);
  welcomeView_ = welcome;
}

void AppDelegate::welcomeViewDidClicked(const std::shared_ptr<TVQGameLaunchActivityItem>& item) {
  // A null item does nothing. Otherwise the launch item is copied into a message item field by
  // field (its subTapId goes to subTabId) and routed like a notification, but only once a tab bar
  // is in place.
  if (!item) return;
  auto message = std::make_shared<TVQGameMessageItem>();
  message->objectId = item->objectId;
  message->messageType = item->messageType;
  message->title = item->title;
  message->url = item->url;
  message->tabId = item->tabId;
  message->subTabId = item->subTapId;
  if (tabBarController()) handleNotificationWithMessageItem(message);
}

void AppDelegate::registWebViewUserAgent() {
  step("registWebViewUserAgent");
  auto defaults = base::UserDefaults::standard();
  // The web view's own agent, before the app's default is registered.
  defaults->registerDefaults({{kUserAgentKey, nullptr}});
  // The agent is the web view's own, followed by " TvqAppWebView " and the app's current version.
  auto agent = ui::WebView::userAgent() + " TvqAppWebView " + NSStringAdditions::appCurrentVersion();
  defaults->registerDefaults({{kUserAgentKey, agent}});
}

void AppDelegate::reportVersion() {
  step("reportVersion");
  // Runs inside the uuid callback, so the report waits for the uuid; a missing uuid is sent as an
  // empty string.
  TVQGameUserManager::shareUserManager()->requestUUID([](const std::optional<std::string>& uuid) {
    auto parameters = TVQGameParametersManager::initializerVersionParameters();
    parameters["uuid"] = uuid.value_or("");
    parameters["app_version"] = NSStringAdditions::appCurrentVersion();
    parameters["app_version_code"] = NSStringAdditions::appBulidVersion();
    parameters["os_version"] = ui::Device::current().systemVersion;
    parameters["os"] = 2;
    // The signature is computed before _sign is added and is left out when empty. The POST has no
    // handlers, so its result is never looked at.
    auto sign = TVQGameParametersManager::signCommunityParameters(parameters, "report");
    if (!sign.empty()) parameters["_sign"] = sign;
    TVQGameCommunityAPI::manager()->POST(kVersionReportPath, parameters, nullptr, nullptr);
  });
}

void AppDelegate::staticsAppCommonInfo() {
  step("staticsAppCommonInfo");
  // Without a channel data source the bookmark event is skipped, but the login event below still
  // goes out.
  if (auto bookmarks = TVQGameAppManager::manager()->myChannelDataSource()) {
    bookmarks->getDiskCacheDataSourceWithRequestSerializer(
        nullptr, [](std::shared_ptr<BaseResponseSerialization> reply, std::optional<base::Error>) {
          // The pointer form of any_cast gives nullptr when dataSource holds another type, so a
          // null reply and a mismatched one both count 0.
          const auto* items = reply ? std::any_cast<DataSourceItems>(&reply->dataSource) : nullptr;
          std::string count = std::to_string(items ? items->size() : 0);
          // The count goes out both as a string attribute and as the event's number.
          TVQGameStaticsManager::sharedManager()->event("VIDEO_BOOKMARK_COUNT", {{"视频本地收藏个数", count}},
                                                        static_cast<long long>(items ? items->size() : 0));
        });
  }
  TVQGameStaticsManager::sharedManager()->event(AccountSession::currentIsLogin() ? "LOGIN" : "LOGOFF");
}

void AppDelegate::redirectNSLogToDocumentFolder() {
  step("redirectNSLogToDocumentFolder");
  // Output is redirected only when redirection is switched on and stdout is not a terminal, so a
  // run attached to a console keeps its output there.
  if (!redirectsOutput_ || ::isatty(STDOUT_FILENO)) return;
  // A simulator's output is read where it runs.
  if (ui::Device::current().model.ends_with("Simulator")) return;
  auto folder = base::files::join(base::Sandbox::library(), kLogFolder);
  if (!base::files::createDirectories(folder)) return;
  base::DateFormatter formatter("yyyy-MM-dd HH:mm:ss", "zh_CN");
  // One file per launch, named by local time to the second. Two launches within the same second
  // append to one file, since both streams open with a+.
  auto path = base::files::join(folder, formatter.format(base::Clock::now()) + ".log");
  // Flushing first sends anything still buffered to the old destination rather than into the new
  // file.
  std::fflush(stdout);
  std::fflush(stderr);
  // If stdout cannot be reopened, nothing else changes: stderr, buffering and the stored path stay
  // as they were.
  if (!std::freopen(path.c_str(), "a+", stdout)) return;
  std::freopen(path.c_str(), "a+", stderr);
  // A file gets whole buffers by default: each line goes as it is written, so the log holds
  // what happened while the app runs (and up to a crash).
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::setvbuf(stderr, nullptr, _IOLBF, 0);
  logFilePath_ = path;
  // The settings page's log mail keeps this file, which stays open for the whole run.
  TVQLogArchive::setCurrentLogFile(path);
}

void AppDelegate::installUncaughtExceptionHandler() { InstallCrashSignalHandlers(); }

// ---- Life cycle ------------------------------------------------------------------------------

void AppDelegate::applicationDidBecomeActive() {
  // The tools tab's password strip renews a password that went stale while the app was away.
  if (auto tabs = tabBarController(); tabs && tabs->viewControllers().size() > 2) {
    // The refresh runs only when tab 2 holds a navigation controller whose first page is the tool
    // home.
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers()[2]);
    auto root = navigation && !navigation->viewControllers().empty() ? navigation->viewControllers().front() : nullptr;
    if (auto home = std::dynamic_pointer_cast<TVQGameToolHomeViewController>(root)) home->refreshPasswordIfShown();
  }
  // Each activation clears the icon badge.
  ui::Application::shared()->setApplicationIconBadgeNumber(0);
  sdk::ShareSDK::applicationDidBecomeActive();
}

// The database is torn down on termination.
void AppDelegate::applicationWillTerminate() { DatabaseHelper::destroyDatabase(); }

// A memory warning empties the shared URL cache.
void AppDelegate::applicationDidReceiveMemoryWarning() { net::URLCache::shared()->removeAllCachedResponses(); }

void AppDelegate::didSelectViewController(ui::TabBarController&, ui::ViewController&) {
  // The top page of the newly selected tab is matched by class name against every shell tab, and
  // each match logs that tab's statistics event; a pushed page of another class logs nothing.
  auto top = selectedTopController();
  if (!top) return;
  auto name = top->className();
  for (const auto& tab : kShellTabs) {
    if (name == tab.className) TVQGameStaticsManager::sharedManager()->event(tab.statisticsEvent);
  }
}

std::optional<unsigned> AppDelegate::supportedInterfaceOrientations(ui::Application&, ui::Window* window) {
  // The layout repair runs only on the portrait path, each time the orientations are asked for.
  if (allowAllOrientations()) return ui::OrientationMask::All;
  repairLayoutAfterLandscapePlayer(window);
  return ui::OrientationMask::Portrait;
}

void AppDelegate::repairLayoutAfterLandscapePlayer(ui::Window* window) {
  // A web page under the selected tab may keep the bars a landscape player left behind.
  constexpr double kBarsBottom = 64;
  auto tabs = window ? std::dynamic_pointer_cast<ui::TabBarController>(window->rootViewController()) : nullptr;
  auto navigation = tabs ? std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController()) : nullptr;
  if (!navigation || navigation->viewControllers().empty()) return;
  auto page = std::dynamic_pointer_cast<ActivityWebViewController>(navigation->viewControllers().back());
  if (!page) return;
  auto bar = navigation->navigationBar();
  auto barFrame = bar->frame();
  // E.g. a bar at y 20 with height 30 ends at 50, not 64, so its height becomes 64 - 20 = 44.
  if (barFrame.maxY() != kBarsBottom) {
    bar->setFrame(ui::Rect(barFrame.origin.x, barFrame.origin.y, barFrame.size.width, kBarsBottom - barFrame.origin.y));
  }
  if (!page->isViewLoaded()) return;
  auto web = page->webView();
  double pageTop = page->view()->frame().origin.y;
  // E.g. a web view at y 0 on a page at y 0 gives 0 < 64, so the scroll view moves to y 64 - 0 =
  // 64 and keeps its height.
  if (web->frame().origin.y + pageTop < kBarsBottom) {
    auto scroll = web->scrollView();
    auto f = scroll->frame();
    scroll->setFrame(ui::Rect(f.origin.x, kBarsBottom - pageTop, f.size.width, f.size.height));
  }
}

// ---- Remote notifications --------------------------------------------------------------------

void AppDelegate::didRegisterForRemoteNotifications(ui::Application&, const std::string& deviceToken) {
  TVQPushManager::didRegisterForRemoteNotificationsWithDeviceToken(deviceToken);
}

void AppDelegate::didReceiveRemoteNotification(const nlohmann::json& payload, sdk::ApplicationState state) {
  // Every notification is passed to the push manager and stored first. Then the state decides:
  // inactive opens it at once, active asks with an alert, and any other state stops here.
  TVQPushManager::didReceiveRemoteNotification(payload);
  auto item = TVQGameNotificationManager::addMessageWithUserInfo(payload);
  if (!item) return;
  if (state == sdk::ApplicationState::Inactive) {
    handleNotificationWithMessageItem(item);
  } else if (state == sdk::ApplicationState::Active) {
    auto title = item->title.text().value_or("");
    // An empty title falls back to kDefaultAlertTitle.
    if (title.empty()) title = kDefaultAlertTitle;
    alert_ = ui::AlertView::make(title, item->content.text(), {}, std::string("忽略"), {"查看"});
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    alert_->show([weak, item](ui::AlertPanel&, long index) {
      auto self = weak.lock();
      if (!self) return;
      // Any button other than index 0 opens the item.
      if (index != 0) self->handleNotificationWithMessageItem(item);
    });
  }
}

// ---- URLs ------------------------------------------------------------------------------------

bool AppDelegate::openURL(ui::Application&, const std::string& url, const std::string& /*sourceApplication*/) {
  // Prefixes are checked in this order and at most one page opens. Every URL, matched or not, is
  // then handed to ShareSDK, whose answer is returned.
  if (startsWith(url, "vesko:scanning")) {
    navigationToScanning();
  } else if (startsWith(url, "vesko://banner")) {
    showMessage();
  } else if (startsWith(url, "vesko://tool")) {
    showToolHome();
  }
  return sdk::ShareSDK::handleOpenURL(url);
}

bool AppDelegate::handleOpenURL(const std::string& url) {
  if (startsWith(url, "vesko")) navigationToScanning();
  return sdk::ShareSDK::handleOpenURL(url);
}

void AppDelegate::navigationToScanning() {
  auto root = window_ ? std::dynamic_pointer_cast<ui::ViewController>(window_->rootViewController()) : nullptr;
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  // The login gate is shown over the window's root. The scanner is pushed only after a successful
  // login, while the delegate still exists, and when both a navigation controller and the scanner
  // page are available.
  TVQGameCommon::checkLoginStatusCompletion(
      [weak](bool success) {
        auto self = weak.lock();
        if (!success || !self) return;
        TVQGameStaticsManager::sharedManager()->event("QR_LOGIN_COUNT");
        // The scanner page comes with the QR-code login; until then the gate is all.
        auto navigation = self->selectedNavigationController();
        auto scanner = ui::ViewController::create(page_names::kScanner);
        if (navigation && scanner) {
          scanner->setHidesBottomBarWhenPushed(true);
          navigation->pushViewController(scanner, true);
        }
      },
      root);
}

void AppDelegate::showMessage() {
  // The item stays in the app group; nothing deletes it.
  auto data = SharedTokenStore::groupDefaults()->objectForKey(kWidgetBannerKey);
  // Anything but an object under the banner key does nothing.
  if (!data.is_object()) return;
  TVQGameNavigationManager::navigationWithBannerItem(
      TranslatorHelper::translateModelFromJSON<TVQGameVideoItem>(data, "TVQGameVideoItem"));
}

void AppDelegate::showToolHome() {
  // The alert does not hold back the switch below: the tab at index 2 is selected at once, whether
  // or not the alert is shown.
  if (base::UserDefaults::standard()->contains(TVQAuthTokenManager::kLegacyTokenRefKey)) {
    alert_ = ui::AlertView::make("是否继续开启密保锁插件",
                                 "从v1.5升级到v1.6后，如果需要开启密保锁插件，您需要重新启动 App 并重新绑定游戏锁", {},
                                 std::string("取消"), {"确定"});
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    alert_->show([weak](ui::AlertPanel&, long index) {
      if (auto self = weak.lock()) self->alertViewClickedButtonAtIndex(index);
    });
  }
  auto tabs = tabBarController();
  if (tabs && tabs->viewControllers().size() > 2) tabs->setSelectedIndex(2);
}

void AppDelegate::alertViewClickedButtonAtIndex(long buttonIndex) {
  // Index 0 leaves everything as it was.
  if (buttonIndex == 0) return;
  // Otherwise the legacy key, every session id and the compatibility flag are cleared before the
  // follow-up alert replaces alert_.
  base::UserDefaults::standard()->remove(TVQAuthTokenManager::kLegacyTokenRefKey);
  TVQAuthTokenManager::sharedManager()->removeAllSestionID();
  SharedTokenStore::setCompatibleWithV1_5(false);
  alert_ = ui::AlertView::make("数据已清除，请继续请执行以下操作", "1. 双击Home，杀掉 App进程并重启；\n2. 解绑和重新绑定游戏锁",
                               {}, std::string("我知道了"));
  alert_->show();
}
