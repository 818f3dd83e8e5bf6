// The screenshot tour: the four tabs, then the screens the shell opens by itself.
#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "apps/kestrel/kestrel_program.h"
#include "kestrel/personal/messages/tvq_game_notification_manager.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/shell/preference/tvq_user_preference_controller.h"
#include "platform/base/config.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "kestrel/shell/welcome/tvq_welcome_view.h"
#include "platform/base/clock.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/missing_resources.h"
#include "platform/base/queue.h"
#include "platform/base/run_loop.h"
#include "platform/base/user_defaults.h"
#include "platform/media/photos/image_manager.h"
#include "platform/net/image_downloader.h"
#include "platform/net/transport.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/render/renderer.h"
#include "platform/ui/image/image.h"
#include "platform/ui/image/image_codec.h"
#include "services/core/context.h"
#include "services/kestrel_services.h"

namespace kestrel_program {

void letNetworkFinish(double realSeconds) {
  auto& loop = base::RunLoop::main();
  auto quiet = [] {
    return net::transfersInFlight() == 0 && net::ImageDownloader::shared()->loadsInFlight() == 0 &&
           media::ImageManager::requestsInFlight() == 0;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
  while (std::chrono::steady_clock::now() < deadline) {
    loop.runUntilIdle();
    if (quiet()) {
      base::Queue::global()->waitIdle();
      if (loop.runUntilIdle() == 0 && quiet()) return;
      continue;
    }
    loop.runUntil(quiet, 0.2);
  }
}

void settle(double seconds) {
  // What is under way answers from other threads in real time; the seconds themselves (the
  // animations and timers they hold) pass at once, on the real clock held; then whatever those
  // started finishes in turn.
  letNetworkFinish(10);
  base::Clock::holdReal();
  base::RunLoop::main().advance(seconds);
  base::Clock::resumeReal();
  letNetworkFinish(10);
}

bool tourWait(const std::string& stop, const std::function<bool()>& done, double seconds) {
  if (base::RunLoop::main().runUntil(done, seconds) || done()) return true;
  char waited[32];
  std::snprintf(waited, sizeof waited, "%g", seconds);
  base::log::error("tour", "the stop " + stop + " waited " + waited + " s for its screen in vain");
  return false;
}

std::shared_ptr<ui::NavigationController> showToolsTab(const std::shared_ptr<AppDelegate>& app, long* previous) {
  auto tabs = app->tabBarController();
  if (!tabs) return nullptr;
  if (previous) *previous = tabs->selectedIndex();
  tabs->setSelectedIndex(2);
  return std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController());
}

std::optional<net::RawReply> sendAdminRequest(net::Request request, const std::string& addressesFile,
                                              double realSeconds) {
  auto adminToken = services::readAdminToken(addressesFile);
  if (!adminToken) return std::nullopt;
  request.headers.set(services::kAdminTokenHeader, *adminToken);
  auto reply = std::make_shared<std::optional<net::RawReply>>();
  net::sendRawRequest(request, [reply](const net::RawReply& r) { base::RunLoop::main().async([reply, r] { *reply = r; }); });
  base::RunLoop::main().runUntil([reply] { return reply->has_value(); }, realSeconds);
  return *reply;
}

namespace {

std::string& servicesAddressesFile() {
  static std::string file;
  return file;
}

}  // namespace

void setServicesAddressesFile(const std::string& addressesFile) { servicesAddressesFile() = addressesFile; }

bool sendSmsTo(const std::string& deviceToken) {
  net::Request request;
  request.method = "POST";
  request.url = base::Config::serviceAddress("account") + "_admin/sms-device";
  request.headers.set("Content-Type", "application/json");
  request.body = nlohmann::json{{"token", deviceToken}}.dump();
  auto reply = sendAdminRequest(std::move(request), servicesAddressesFile());
  return reply && !reply->error && reply->response.statusCode == 200;
}

namespace {

// The pictures written so far, with what each shows.
std::vector<std::pair<std::string, std::string>>& tourPictures() {
  static std::vector<std::pair<std::string, std::string>> pictures;
  return pictures;
}

bool shoot(const std::string& folder, const std::string& name, std::FILE* out) {
  auto caption = tourPictureCaption(name);
  if (!caption) {
    std::fprintf(stderr, "kestrel: the tour's picture %s has no words in apps/kestrel/tour_pictures.cpp\n", name.c_str());
    return false;
  }
  settle(0.2);
  auto path = base::files::join(folder, name + ".png");
  auto image = ui::Renderer::renderScreen();
  if (!image) {
    std::fprintf(stderr, "kestrel: nothing to draw for %s\n", name.c_str());
    return false;
  }
  auto png = ui::encodePNG(image->bitmap());
  if (!png || !base::files::writeAtomic(path, *png.value)) {
    std::fprintf(stderr, "kestrel: cannot write %s\n", path.c_str());
    return false;
  }
  std::fprintf(out, "%s\n", path.c_str());
  std::fflush(out);
  tourPictures().emplace_back(name, *caption);
  return tourScreenHoldsStill(name);
}

// The table of the pictures written, in their order (README.md's list of them).
bool writePictureList(const std::string& folder) {
  std::string table = "| picture | what it shows |\n| --- | --- |\n";
  for (const auto& [name, caption] : tourPictures()) table += "| `" + name + "` | " + caption + " |\n";
  return base::files::writeAtomic(base::files::join(folder, "pictures.md"), table);
}

}  // namespace

bool runScreenshotTour(const std::shared_ptr<AppDelegate>& app, const std::string& folder, std::FILE* out) {
  if (!base::files::createDirectories(folder)) {
    std::fprintf(stderr, "kestrel: cannot create %s\n", folder.c_str());
    return false;
  }
  bool ok = true;
  auto tabs = app->tabBarController();
  if (!tabs) return false;
  // A first launch finds a newer version: its alert comes over the welcome page. A loaded
  // machine may take a while to answer; an alert arriving later would cover the later stops.
  base::RunLoop::main().runUntil([] { return !ui::AlertPanel::visiblePanels().empty(); }, 30);
  if (!ui::AlertPanel::visiblePanels().empty()) {
    ok = shoot(folder, "launch-update-alert", out) && ok;
    for (const auto& panel : ui::AlertPanel::visiblePanels()) panel->tapButtonAtIndex(panel->cancelButtonIndex());
  }
  // The welcome page over the start tab, until it goes by itself.
  if (auto welcome = app->welcomeView(); welcome && welcome->superview()) {
    ok = shoot(folder, "welcome", out) && ok;
    welcome->resumeStay();
    ok = tourWait(
             "welcome",
             [app] {
               auto shown = app->welcomeView();
               return !shown || !shown->superview();
             },
             10) &&
         ok;
  }
  // A first launch's tools tab offers the preference sheet (its pages are drawn with the account
  // stops); the tour closes it as a player who skips it, so that the tabs show.
  base::RunLoop::main().runUntil(
      [tabs] { return std::dynamic_pointer_cast<TVQUserPreferenceController>(tabs->presentedViewController()) != nullptr; },
      5);
  if (auto sheet = std::dynamic_pointer_cast<TVQUserPreferenceController>(tabs->presentedViewController())) {
    base::UserDefaults::standard()->setString(TVQUserPreferenceController::kPreferenceDataKey, "0");
    sheet->dismissViewController(false);
    settle(0.3);
  }
  static const char* const kTabNames[] = {"community", "discover", "tools", "personal"};
  long start = tabs->selectedIndex();
  for (size_t i = 0; i < tabs->viewControllers().size() && i < 4; ++i) {
    tabs->setSelectedIndex(static_cast<long>(i));
    const std::string stop = "tab-" + std::to_string(i) + "-" + kTabNames[i];
    if (i == 0) ok = waitForCommunityHome(app, stop) && ok;
    if (i == 1) ok = waitForDiscoverHome(app, stop) && ok;
    // The start tab of a first launch shows the seeded game once its requests are answered.
    if (auto home = toolsHome(std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController()))) {
      ok = tourWait(stop, [home] { return toolsHomeFilled(*home); }, 15) && ok;
      settle(1.0);
    }
    ok = shoot(folder, stop, out) && ok;
    if (i == 0) dismissCommunityGuide(app);
  }
  tabs->setSelectedIndex(start);
  // The discover tab's news, videos, watch history and a news page.
  ok = tourMediaScreens(app, [&](const std::string& name) { return shoot(folder, name, out); }) && ok;

  // A message that arrives while the app is in front asks first.
  nlohmann::json payload = {{"messageType", 2}, {"tabId", 0}, {"title", "新活动"}, {"aps", {{"alert", "霜庭旧梦新春限定礼包火热领取中"}}}};
  app->didReceiveRemoteNotification(payload, sdk::ApplicationState::Active);
  ok = shoot(folder, "push-alert", out) && ok;
  if (auto alert = app->shownAlert(); alert && alert->isVisible()) alert->tapButtonAtIndex(0);

  // Viewing it opens its target: here the services' activity page in the in-app web page.
  auto page = TVQGameNotificationManager::addMessageWithUserInfo(
      {{"messageType", 1}, {"title", "活动"}, {"url", base::Config::serviceAddress("pages") + "pages/activity.html"}});
  app->handleNotificationWithMessageItem(page);
  settle(1.0);
  ok = shoot(folder, "push-web-page", out) && ok;
  if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController())) {
    navigation->popToRootViewController(false);
  }
  ok = tourShellScreens(app, [&](const std::string& name) { return shoot(folder, name, out); }) && ok;
  // The login screen, then logged in: the account pages and the security pages.
  ok = tourAccountScreens(app, [&](const std::string& name) { return shoot(folder, name, out); }) && ok;
  ok = tourGuides(app, [&](const std::string& name) { return shoot(folder, name, out); }) && ok;
  ok = tourSecurityScreens(app, [&](const std::string& name) { return shoot(folder, name, out); }) && ok;
  ok = tourGamesScreens(app, [&](const std::string& name) { return shoot(folder, name, out); }) && ok;
  ok = tourGiftScreens(app, [&](const std::string& name) { return shoot(folder, name, out); }) && ok;
  ok = tourActivityScreens(app, [&](const std::string& name) { return shoot(folder, name, out); }) && ok;
  ok = tourLotteryScreens(app, [&](const std::string& name) { return shoot(folder, name, out); }) && ok;
  ok = tourPlayerScreens(app, [&](const std::string& name) { return shoot(folder, name, out); }) && ok;
  ok = tourKitScreens(app, [&](const std::string& name) { return shoot(folder, name, out); }) && ok;
  ok = tourCommunityScreens(app, [&](const std::string& name) { return shoot(folder, name, out); }) && ok;
  ok = tourPublishingScreens(app, [&](const std::string& name) { return shoot(folder, name, out); }) && ok;
  ok = tourCommunityTab(app, [&](const std::string& name) { return shoot(folder, name, out); }) && ok;
  ok = tourPostDetailScreens(app, [&](const std::string& name) { return shoot(folder, name, out); }) && ok;
  ok = tourCommunityMoreScreens(app, [&](const std::string& name) { return shoot(folder, name, out); }) && ok;
  ok = tourPersonalScreens(app, [&](const std::string& name) { return shoot(folder, name, out); }) && ok;
  ok = tourPersonalMissions(app, [&](const std::string& name) { return shoot(folder, name, out); }) && ok;
  ok = tourPersonalTab(app, [&](const std::string& name) { return shoot(folder, name, out); }) && ok;
  ok = tourChatScreens(app, [&](const std::string& name) { return shoot(folder, name, out); }) && ok;
  // Every picture the screens asked for exists.
  for (const auto& name : base::missing_resources::names()) {
    base::log::error("tour", "no resource provides the picture \"" + name + "\"");
    ok = false;
  }
  return writePictureList(folder) && ok;
}

}  // namespace kestrel_program
