// kestrel [--home DIR] [--services FILE] [--window] [--scale N] [--camera FILE] [--timing]
//         [--screenshots DIR] [--open-url URL] [--push JSON]
//
// The Kestrel app in its own process, on a home folder shared with VESKO: the app's own
// files under <home>/app, the app group under <home>/groups, and kestrel-services (the one
// running on <home>/services, else started here on that folder with its seed data).
//   With a display (or --window) it opens the phone screen in a window until it is closed (or
//   SIGTERM, SIGINT): at --scale window pixels per point, else 2 when that fits the display,
//   else 1, else what fits. The phone's camera is the picture or video --camera names, else
//   the machine's camera; its album shows the desktop's pictures folder beside its own; the
//   SMS the services send show on its banner.
//   Without one (or with --screenshots DIR) it launches, visits each tab and every screen
//   the shell reaches, writes one PNG per screen, prints their paths and exits.
//   --timing launches into the window, prints the milliseconds from the start to the first
//   frame and to the first frame showing the start tab's content (both are in the log on every
//   launch) and quits.
//   --open-url hands a URL to the Kestrel running on the home (starting one if none runs),
//   as the widget does; --push queues a remote notification for it at its kestrel-services.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>

#include "apps/common/program_support.h"
#include "apps/kestrel/kestrel_program.h"
#include "apps/kestrel/launch_timing.h"
#include "kestrel/app/app_classes.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/shell/welcome/tvq_welcome_view.h"
#include "platform/base/codec.h"
#include "platform/base/config.h"
#include "platform/base/files.h"
#include "platform/base/json.h"
#include "platform/base/run_loop.h"
#include "platform/base/sandbox.h"
#include "platform/base/desktop.h"
#include "platform/base/log.h"
#include "platform/extension/url_handlers.h"
#include "platform/media/capture/capture.h"
#include "platform/media/photos/photo_library.h"
#include "platform/media/video/video_decoder.h"
#include "platform/net/transport.h"
#include "platform/net/url.h"
#include "platform/sdk/push.h"
#include "platform/ui/animation/animation_scheduler.h"
#include "platform/ui/render/window_host.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/screen.h"
#include "platform/ui/window/window.h"
#include "services/kestrel_services.h"

namespace {

constexpr const char* kScheme = "vesko";
constexpr const char* kDeviceTokenFile = "push-device-token";

bool stopRequested = false;

struct Options {
  std::string home;
  std::string servicesFile;
  std::string screenshots;
  std::string openURL;
  std::string push;
  std::string scale;
  std::string camera;
  bool window = false;
  bool timing = false;
};

// The services on the home: those given or running there, else (`mayStart`) started here.
bool connectServices(const Options& options, bool mayStart, std::unique_ptr<services::KestrelServices>& embedded) {
  return program_support::connectServices({.program = "kestrel",
                                           .home = options.home,
                                           .servicesFile = options.servicesFile,
                                           .probeService = "push",
                                           .mayStart = mayStart,
                                           .addressesFile = {}},
                                          embedded);
}

// The addresses file of the services the program uses (the admin token lies beside it).
std::string addressesFileOf(const Options& options) {
  return options.servicesFile.empty() ? base::files::join(base::files::join(options.home, "services"), "addresses.json")
                                      : options.servicesFile;
}

int usage() {
  std::fprintf(stderr,
               "usage: kestrel [--home DIR] [--services FILE] [--window] [--scale N] [--camera FILE] [--timing] [--screenshots DIR] "
               "[--open-url URL] [--push JSON]\n");
  return 2;
}

// This install's push device token (32 bytes), made once and kept in the app's Library.
std::string deviceToken() {
  auto path = base::files::join(base::Sandbox::library(), kDeviceTokenFile);
  if (auto stored = base::files::read(path)) {
    auto bytes = base::codec::hexDecode(*stored);
    if (bytes && bytes->size() == 32) return *bytes;
  }
  std::random_device random;
  std::string token;
  for (int i = 0; i < 32; ++i) token += static_cast<char>(random() & 0xFF);
  base::files::writeAtomic(path, base::codec::hexEncode(token), 0600);
  return token;
}

// Queues a remote notification for this install at its kestrel-services (an admin call,
// with the token the services keep beside their addresses file).
int queuePush(const std::string& json, const std::string& addressesFile) {
  auto payload = base::JSON::parse(json);
  if (!payload || !payload->is_object()) {
    std::fprintf(stderr, "kestrel: --push takes a JSON object\n");
    return 2;
  }
  auto token = deviceToken();
  net::Request request;
  request.method = "POST";
  request.url = base::Config::serviceAddress("push") + "_admin/push";
  request.headers.set("Content-Type", "application/json");
  if (!services::readAdminToken(addressesFile)) {
    std::fprintf(stderr, "kestrel: no admin token beside %s\n", addressesFile.c_str());
    return 1;
  }
  request.body = nlohmann::json{{"token", base::codec::hexEncode(token)},
                                {"message", *payload}}
                     .dump();
  auto reply = kestrel_program::sendAdminRequest(std::move(request), addressesFile);
  if (!reply || reply->error || reply->response.statusCode != 200) {
    std::fprintf(stderr, "kestrel: the push was not queued%s%s\n", reply && reply->error ? ": " : "",
                 reply && reply->error ? reply->error->localizedDescription.c_str() : "");
    return 1;
  }
  std::printf("queued\n");
  return 0;
}

// The phone's camera: the picture or video file given, else (in a window) the machine's
// camera, else none, as on a phone without one. What it is, for the log; nothing when the file
// is neither a picture nor a video.
std::optional<std::string> installCamera(const std::string& file, bool interactive) {
  if (!file.empty()) {
    std::string problem;
    auto source = media::FrameSource::file(file, &problem);
    if (!source) {
      std::fprintf(stderr, "kestrel: --camera: %s\n", problem.c_str());
      return std::nullopt;
    }
    media::Camera::install(source);
    return "the camera sees " + file;
  }
  if (interactive) {
    if (auto cameras = media::cameraDevices(); !cameras.empty()) {
      media::Camera::install(media::FrameSource::device("video4linux2", cameras.front()));
      return "the camera is " + cameras.front();
    }
  }
  return std::string("no camera (--camera FILE holds a picture or a video up to one)");
}

// Registers this program as the handler of the scheme for the home's app groups.
void registerURLHandler(const Options& options) {
  char self[4096];
  ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return;
  self[length] = '\0';
  ext::URLHandler handler;
  handler.program = {self, "--home", options.home};
  ext::URLHandlerRegistry registry;
  if (auto registered = registry.registerHandler(kScheme, handler); !registered) {
    std::fprintf(stderr, "kestrel: cannot register the %s scheme: %s\n", kScheme,
                 registered.error->localizedDescription.c_str());
  }
}

// The screens go while every shared manager they use still stands (the program's end destroys
// process-wide state in an order of its own): every window is emptied and hidden, what the
// run loop still holds for them is dropped, and then the delegate with its tab bar goes.
void closeScreens(std::shared_ptr<AppDelegate>& app) {
  // A view that keeps its own window (an alert, a sheet) is held by that window in turn, and a
  // view whose running animation's completion holds it is held by its own layer: taking every
  // view out of its window and every animation off its layer lets them go.
  ui::AnimationScheduler::shared().removeAllAnimations();
  for (const auto& window : ui::Application::shared()->windows()) {
    window->setRootViewController(nullptr);
    for (auto views = window->subviews(); const auto& view : views) view->removeFromSuperview();
    window->setHidden(true);
  }
  base::RunLoop::main().reset();
  app.reset();
  base::RunLoop::main().reset();
}

std::string absolute(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  char cwd[4096];
  if (!::getcwd(cwd, sizeof cwd)) return path;
  return base::files::join(cwd, path);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!program_support::parseOptions(argc, argv,
                                     {{"--home", &options.home},
                                      {"--services", &options.servicesFile},
                                      {"--screenshots", &options.screenshots},
                                      {"--open-url", &options.openURL},
                                      {"--push", &options.push},
                                      {"--scale", &options.scale},
                                      {"--camera", &options.camera}},
                                     {{"--window", &options.window}, {"--timing", &options.timing}})) {
    return usage();
  }
  double scale = 0;  // chosen to fit the display
  if (!options.scale.empty()) {
    char* end = nullptr;
    scale = std::strtod(options.scale.c_str(), &end);
    if (end == options.scale.c_str() || *end != '\0' || !(scale >= 0.25 && scale <= 4)) {
      std::fprintf(stderr, "kestrel: --scale takes a number from 0.25 to 4\n");
      return 2;
    }
  }
  if (options.home.empty()) options.home = program_support::defaultHome();
  options.home = absolute(options.home);

  program_support::stopOnSignals(stopRequested);

  base::Sandbox::configure(program_support::sandboxOnHome(options.home, "app", "com.tvqgame.kestrel", "Kestrel"));

  std::unique_ptr<services::KestrelServices> embedded;
  if (!options.push.empty()) {
    if (!connectServices(options, false, embedded)) return 1;
    return queuePush(options.push, addressesFileOf(options));
  }

  std::string launchURL, launchSource;
  if (!options.openURL.empty()) {
    if (!ext::schemeOfURL(options.openURL)) {
      std::fprintf(stderr, "kestrel: not a URL: %s\n", options.openURL.c_str());
      return 2;
    }
    ext::URLOpener opener;
    if (opener.isReceiverRunning(*ext::schemeOfURL(options.openURL))) {
      auto delivered = opener.deliver(options.openURL, "kestrel");
      if (!delivered) {
        std::fprintf(stderr, "kestrel: %s\n", delivered.error->localizedDescription.c_str());
        return 1;
      }
      return 0;
    }
    launchURL = options.openURL;
  }

  if (!connectServices(options, true, embedded)) return 1;

  bool interactive = options.screenshots.empty() && (options.window || options.timing || program_support::hasDisplay());
  std::string screenshots = options.screenshots.empty() ? base::files::join(options.home, "screenshots") : options.screenshots;
  screenshots = absolute(screenshots);

  auto camera = installCamera(options.camera.empty() ? std::string() : absolute(options.camera), interactive);
  if (!camera) return 2;
  // The desktop's own pictures, as an album beside the app's (not in the tour, whose pictures
  // are the same on every machine).
  std::optional<std::string> desktopPictures = interactive ? base::desktop::userDirectory("PICTURES") : std::nullopt;
  if (desktopPictures) {
    media::PhotoLibrary::addAlbumFolder(base::files::lastComponent(*desktopPictures), *desktopPictures);
  }
  // In a window the SMS the services send arrive on this device's banner (when this program may
  // tell them so); the tour asks for the one it reads itself, none before.
  kestrel_program::setServicesAddressesFile(addressesFileOf(options));
  const bool smsHere =
      kestrel_program::sendSmsTo(interactive ? base::codec::hexEncode(deviceToken()) : std::string()) && interactive;

  registerKestrelClasses();
  ui::Application::shared()->setRemoteNotificationDeviceToken(deviceToken());
  // Web addresses the app does not show itself go to the desktop's browser, when it has one.
  if (interactive) {
    ui::Application::shared()->setExternalURLOpener([](const std::string& url, std::function<void(bool)> done) {
      return ext::openInDesktopBrowser(url, ext::kDesktopOpener, std::move(done));
    });
  }

  // URLs that wait in the inbox when this program was started for them are launch options.
  std::shared_ptr<ext::URLReceiver> receiver;
  std::vector<std::pair<std::string, std::string>> waiting;
  bool launched = false;
  if (interactive) {
    registerURLHandler(options);
    receiver = ext::URLReceiver::claim(kScheme, [&launched, &waiting](const std::string& url, const std::string& source) {
      if (launched) {
        ui::Application::shared()->handleIncomingURL(url, source);
      } else {
        waiting.emplace_back(url, source);
      }
    });
    if (receiver) receiver->receive();
    if (!waiting.empty() && launchURL.empty()) {
      launchURL = waiting.front().first;
      launchSource = waiting.front().second;
      waiting.erase(waiting.begin());
    }
  }

  // Printed paths go to the output the program was started with, even once the app moved
  // its own output into its log file.
  std::FILE* out = ::fdopen(::dup(STDOUT_FILENO), "w");
  auto app = AppDelegate::make();
  auto push = sdk::PushService::shared();
  push->setApplicationState(sdk::ApplicationState::Active);
  app->didFinishLaunchingWithOptions(AppDelegate::launchOptions(launchURL, launchSource));
  app->applicationDidBecomeActive();
  launched = true;
  for (const auto& [url, source] : waiting) ui::Application::shared()->handleIncomingURL(url, source);
  waiting.clear();

  int status = 0;
  if (interactive) {
    auto size = ui::Screen::main().bounds().size;
    kestrel_program::LaunchTiming timing(app);
    auto handlers = ui::WindowHost::applicationHandlers();
    ui::WindowHost* shownWindow = nullptr;
    handlers.frameShown = [&timing, &shownWindow, &options] {
      timing.frameShown();
      if (options.timing && timing.done() && shownWindow) shownWindow->stop();
    };
    ui::WindowHost window("Kestrel", size, scale, handlers);
    shownWindow = &window;
    std::string problem;
    if (!window.open(&problem)) {
      std::fprintf(stderr, "kestrel: cannot open a window: %s\n", problem.c_str());
      status = 1;
    } else {
      // What the desktop gives the phone (the lines go to the launch's log when the output is no
      // terminal).
      char scaleText[32];
      std::snprintf(scaleText, sizeof scaleText, "%g", window.scale());
      base::log::info("kestrel", std::string("the phone's screen at ") + scaleText +
                                     " window pixels a point; Ctrl+Shift+Z shakes the phone");
      base::log::info("kestrel", *camera + "; the services' QR-login page: " +
                                     base::Config::serviceAddress("activity") + "app/qrlogin/");
      const std::string beside = desktopPictures ? *desktopPictures + " beside " : std::string();
      base::log::info("kestrel", "the album shows " + beside + media::PhotoLibrary::rootFolder());
      base::log::info("kestrel", smsHere ? "the SMS the services send show on the phone's banner"
                                         : "the SMS the services send are in their request log only");
      auto* shown = &window;
      program_support::setStopHandler([shown] { shown->stop(); });
      if (!stopRequested) window.run();
      program_support::setStopHandler(nullptr);
      if (options.timing) std::fprintf(out, "%s\n", timing.line().c_str());
    }
    push->setApplicationState(sdk::ApplicationState::Background);
    app->applicationWillTerminate();
  } else {
    // The welcome page stays until the tour has drawn it, however slowly this machine runs.
    if (auto welcome = app->welcomeView()) welcome->holdStay();
    kestrel_program::settle(0.3);
    status = kestrel_program::runScreenshotTour(app, screenshots, out) ? 0 : 1;
  }
  std::fflush(out);
  if (receiver) receiver->release();
  push->stop();
  closeScreens(app);
  if (embedded) embedded->stop();
  std::fclose(out);
  return status;
}
