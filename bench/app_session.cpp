/*
 * Runs one Kestrel app inside the bench process, on a fresh home folder under /tmp with its
 * services started in the same process, launched as a returning player. shared() builds the
 * session on first use and keeps it for the rest of the process. end() stops the services and
 * deletes the home but leaves the app's objects alive. After launch, pump, settle and
 * waitForRequests drive the main run loop, and tabNavigation and showTab reach a tab's pages.
 * launchStep reports each launch stage to the observer set by observeLaunch, if there is one.
 */
#include "bench/app_session.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "apps/common/program_support.h"
#include "kestrel/app/app_classes.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "kestrel/uikit/guide/tvq_game_guide_page_manager.h"
#include "kestrel/shell/preference/tvq_user_preference_controller.h"
#include "platform/base/files.h"
#include "platform/base/run_loop.h"
#include "platform/base/sandbox.h"
#include "platform/base/user_defaults.h"
#include "platform/net/network_activity.h"
#include "platform/sdk/push.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/window/application.h"
#include "services/kestrel_services.h"

namespace bench {

// Holds the temporary home path and the services the constructor started; end() uses both.
struct AppSession::Impl {
  std::string home;
  std::unique_ptr<services::KestrelServices> services;
};

namespace {
// A function-local static, so an observer can be set before any session exists; it stays empty
// until observeLaunch is called.
std::function<void(const std::string&)>& launchObserver() {
  static std::function<void(const std::string&)> observer;
  return observer;
}
void launchStep(const std::string& step) {
  if (launchObserver()) launchObserver()(step);
}
}  // namespace

void AppSession::observeLaunch(std::function<void(const std::string& step)> observer) {
  launchObserver() = std::move(observer);
}

// Returns a reference to the pointer so shared() can fill it in; shared() allocates with new, and
// end() never deletes it.
AppSession*& AppSession::instance() {
  static AppSession* session = nullptr;
  return session;
}

AppSession& AppSession::shared() {
  if (!instance()) instance() = new AppSession();
  return *instance();
}

void AppSession::end() {
  // The app's objects stay (they may be held anywhere until the process ends); the services
  // stop and the home goes.
  if (AppSession* session = instance()) {
    if (session->impl_->services) session->impl_->services->stop();
    // Runs after the services are stopped; it removes the whole temporary folder, including its
    // sandbox contents.
    base::files::remove(session->impl_->home);
  }
}

AppSession::AppSession() : impl_(std::make_unique<Impl>()) {
  // mkdtemp replaces the XXXXXX in this buffer with a unique suffix; if it fails, the whole
  // process exits with status 1.
  char folder[] = "/tmp/kestrel-bench-XXXXXX";
  if (!::mkdtemp(folder)) {
    std::perror("kestrel bench: no temporary home");
    std::exit(1);
  }
  impl_->home = folder;
  base::Sandbox::configure(program_support::sandboxOnHome(impl_->home, "app", "com.tvqgame.kestrel", "Kestrel"));
  // May start the services itself, with no services file and no addresses file; if this fails, the
  // process exits.
  if (!program_support::connectServices({.program = "bench",
                                         .home = impl_->home,
                                         .servicesFile = {},
                                         .probeService = "push",
                                         .mayStart = true,
                                         .addressesFile = {}},
                                        impl_->services)) {
    std::exit(1);
  }
  launchStep("kestrel-services started in-process");
  registerKestrelClasses();
  // A returning player: the first-run guides and the preference sheet were seen.
  auto defaults = base::UserDefaults::standard();
  for (const char* key : {TVQGameGuidePageManager::kChannelListKey, TVQGameGuidePageManager::kMoreCategoryKey,
                          TVQGameGuidePageManager::kToolTapKey, TVQGameGuidePageManager::kAllToolKey,
                          TVQGameGuidePageManager::kGameSwitchKey, TVQGameGuidePageManager::kCategoryKey,
                          TVQGameGuidePageManager::kPostTweetKey, TVQGameGuidePageManager::kChangeChannelKey}) {
    defaults->setBool(key, true);
  }
  defaults->setString(TVQUserPreferenceController::kPreferenceDataKey, "0");
  // Sets a fixed 32-byte device token before launch.
  ui::Application::shared()->setRemoteNotificationDeviceToken(std::string(32, '\x5a'));

  // The launch moves standard output and error into the app's log: the program keeps its own.
  std::fflush(stdout);
  std::fflush(stderr);
  // The launch redirects standard output and error, so both are duplicated first and restored with
  // dup2 afterwards; flushing before each step keeps buffered text on the right stream.
  int out = ::dup(STDOUT_FILENO), err = ::dup(STDERR_FILENO);
  app_ = AppDelegate::make();
  sdk::PushService::shared()->setApplicationState(sdk::ApplicationState::Active);
  app_->didFinishLaunchingWithOptions(AppDelegate::launchOptions());
  app_->applicationDidBecomeActive();
  std::fflush(stdout);
  std::fflush(stderr);
  ::dup2(out, STDOUT_FILENO);
  ::dup2(err, STDERR_FILENO);
  ::close(out);
  ::close(err);

  // The update offer a first launch finds, declined; the welcome page gone by itself.
  pump([] { return !ui::AlertPanel::visiblePanels().empty(); }, 15);
  // Taps cancel on every alert shown; if none appeared within 15 seconds, nothing is tapped.
  for (const auto& panel : ui::AlertPanel::visiblePanels()) panel->tapButtonAtIndex(panel->cancelButtonIndex());
  // Waits up to 10 seconds until there is no welcome view or it has left its superview.
  pump(
      [this] {
        auto welcome = app_->welcomeView();
        return !welcome || !welcome->superview();
      },
      10);
  settle(0.3);
  launchStep("the app launched and settled (its first screen laid out)");
}

AppSession::~AppSession() = default;

bool AppSession::pump(const std::function<bool()>& done, double seconds) {
  return base::RunLoop::main().runUntil(done, seconds);
}

// The condition is never true, so the middle runUntil always spends the full time; the idle runs
// before and after drain work that was already queued and work queued during the wait.
void AppSession::settle(double seconds) {
  auto& loop = base::RunLoop::main();
  loop.runUntilIdle();
  loop.runUntil([] { return false; }, seconds);
  loop.runUntilIdle();
}

void AppSession::waitForRequests(double seconds) {
  // Three rounds, because finished requests can start new ones; each round waits up to `seconds`
  // for no activity, then settles 0.2 s, so seconds = 5 costs at most about 15.6 s.
  for (int round = 0; round < 3; ++round) {
    pump([] { return net::NetworkActivityIndicatorManager::shared().activityCount() == 0; }, seconds);
    settle(0.2);
  }
}

std::shared_ptr<ui::NavigationController> AppSession::tabNavigation(long index) {
  auto tabs = app_->tabBarController();
  // Returns nullptr for a negative or out-of-range index, and also when that tab is not a
  // navigation controller.
  if (!tabs || index < 0 || static_cast<std::size_t>(index) >= tabs->viewControllers().size()) return nullptr;
  return std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers()[static_cast<std::size_t>(index)]);
}

std::shared_ptr<ui::ViewController> AppSession::showTab(long index) {
  auto tabs = app_->tabBarController();
  if (!tabs) return nullptr;
  // Returns the root page of the selected tab's stack, or nullptr if the tab has no navigation
  // controller or its stack is empty.
  tabs->setSelectedIndex(index);
  settle(0.1);
  auto navigation = tabNavigation(index);
  return navigation && !navigation->viewControllers().empty() ? navigation->viewControllers().front() : nullptr;
}

}  // namespace bench
