// vesko [--home DIR] [--services FILE] [--watch] [--screenshot FILE] [--headless]
//
// The Today widget VESKO in its own process: its own home (<home>/vesko) with its settings
// and keychain, the app group shared with a Kestrel of the same home (<home>/groups), and
// the services that Kestrel uses. With a display it shows the widget in a window; headless
// it prints the password and the seconds left in its period, once or (--watch) every
// second; --screenshot writes a picture of the widget and exits.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "apps/common/program_support.h"
#include "platform/base/files.h"
#include "platform/base/run_loop.h"
#include "platform/base/sandbox.h"
#include "platform/extension/extension_host.h"
#include "platform/ui/render/window_host.h"
#include "platform/ui/window/application.h"
#include "services/kestrel_services.h"
#include "vesko/controller/today_view_controller.h"

namespace {

// Set on the main thread when SIGINT or SIGTERM arrived.
bool stopRequested = false;

struct Options {
  std::string home;
  std::string servicesFile;
  std::string screenshot;
  bool watch = false;
  bool headless = false;
};

int usage() {
  std::fprintf(stderr, "usage: vesko [--home DIR] [--services FILE] [--watch] [--screenshot FILE] [--headless]\n");
  return 2;
}

// Waits until the widget settled: no token download and no banner request under way.
void settle(const std::shared_ptr<TodayViewController>& widget) {
  base::RunLoop::main().runUntil([&] { return !widget->downLoading() && !widget->loadingBanners(); }, 30);
  // Let the countdown bar's animation end.
  base::RunLoop::main().advance(0.3);
}

std::string shownDigits(const TodayViewController& widget) {
  std::string text;
  for (const auto& label : widget.secretToolView()->secretButtonView()->labelsArray()) text += label->text();
  return text;
}

// "123456 (17 s left)", or the text the widget shows in place of a password.
bool printState(const TodayViewController& widget) {
  auto digits = shownDigits(widget);
  if (!widget.token()) {
    std::printf("%s (no token)\n", digits.c_str());
    std::fflush(stdout);
    return false;
  }
  std::printf("%s (%lld s left)\n", digits.c_str(),
              static_cast<long long>(widget.secretToolView()->passworldMaxUpdateTime()));
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!program_support::parseOptions(argc, argv,
                                     {{"--home", &options.home},
                                      {"--services", &options.servicesFile},
                                      {"--screenshot", &options.screenshot}},
                                     {{"--watch", &options.watch}, {"--headless", &options.headless}})) {
    return usage();
  }
  if (options.home.empty()) options.home = program_support::defaultHome();

  // SIGINT and SIGTERM end the program; one thread waits for them (blocked before any other
  // thread starts) and stops the run loop.
  program_support::stopOnSignals(stopRequested);

  auto sandbox = program_support::sandboxOnHome(options.home, "vesko", "com.tvqgame.kestrel.vesko", "VESKO");
  // The widget's bundle is its folder among the project's resources.
  base::Sandbox::configure(sandbox);
  sandbox.resourcesDir = base::files::join(base::Sandbox::config().resourcesDir, "vesko");
  base::Sandbox::configure(sandbox);

  std::unique_ptr<services::KestrelServices> embedded;
  // Services started here keep their addresses in the widget's own folder: nothing stale is
  // left for others once this process ends.
  if (!program_support::connectServices(
          {.program = "vesko",
           .home = options.home,
           .servicesFile = options.servicesFile,
           .probeService = "token",
           .mayStart = true,
           .addressesFile = base::files::join(base::Sandbox::tmp(), "services-addresses.json")},
          embedded)) {
    return 1;
  }

  auto host = ext::ExtensionHost::create([] { return std::make_shared<TodayViewController>(); });
  host->show();
  auto widget = std::static_pointer_cast<TodayViewController>(host->controller());
  int status = 0;

  if (!options.screenshot.empty()) {
    settle(widget);
    auto written = host->writePNG(options.screenshot);
    if (!written) {
      std::fprintf(stderr, "vesko: %s\n", written.error->localizedDescription.c_str());
      status = 1;
    }
  } else if (options.watch) {
    settle(widget);
    printState(*widget);
    auto ticker = base::Timer::scheduled(1, true, [widget](base::Timer&) { printState(*widget); }, true);
    base::RunLoop::main().run();
    ticker->invalidate();
  } else {
    std::unique_ptr<ui::WindowHost> window;
    if (!options.headless && program_support::hasDisplay()) {
      // The widget's window is what the window shows (at the screen's top left, no status bar
      // over it), drawn only when and where it changed: its countdown bar and carousel while
      // they move.
      ui::Application::shared()->setStatusBarHidden(true);
      ui::WindowHostHandlers handlers;
      handlers.touch = [](ui::HostTouchPhase phase, const ui::Point& location) {
        auto touch = phase == ui::HostTouchPhase::Began   ? ui::TouchPhase::Began
                     : phase == ui::HostTouchPhase::Moved ? ui::TouchPhase::Moved
                                                          : ui::TouchPhase::Ended;
        ui::Application::shared()->sendTouches({{0, touch, location}});
      };
      window = std::make_unique<ui::WindowHost>("VESKO", host->contentSize(), 2, handlers);
      std::string problem;
      if (!window->open(&problem)) window.reset();
    }
    if (window) {
      auto* shown = window.get();
      program_support::setStopHandler([shown] { shown->stop(); });
      if (!stopRequested) window->run();
      program_support::setStopHandler(nullptr);
    } else {
      settle(widget);
      status = printState(*widget) ? 0 : 1;
    }
  }
  host.reset();
  if (embedded) embedded->stop();
  return status;
}
