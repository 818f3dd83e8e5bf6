// vesko [--home DIR] [--services FILE] [--watch] [--screenshot FILE] [--headless]
//
// The Today widget VESKO in its own process: its own home (<home>/vesko) with its settings
// and keychain, the app group shared with a Kestrel of the same home (<home>/groups), and
// the services that Kestrel uses. With a display it shows the widget in a window; headless
// it prints the password and the seconds left in its period, once or (--watch) every
// second; --screenshot writes a picture of the widget and exits.
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/base/config.h"
#include "platform/base/files.h"
#include "platform/base/run_loop.h"
#include "platform/base/sandbox.h"
#include "platform/extension/extension_host.h"
#include "platform/net/url.h"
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

std::string defaultHome() {
  if (const char* home = std::getenv("KESTREL_HOME"); home && *home) return home;
  const char* user = std::getenv("HOME");
  return base::files::join(user && *user ? user : ".", ".kestrel");
}

// Whether something accepts connections at the address's host and port (within half a second).
bool isListening(const std::string& address) {
  auto url = net::URL::parse(address);
  if (!url || url->host.empty()) return false;
  std::string host = url->host;
  if (host.size() > 2 && host.front() == '[') host = host.substr(1, host.size() - 2);
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(url->effectivePort()).c_str(), &hints, &found) != 0) return false;
  bool listening = false;
  for (auto* at = found; at && !listening; at = at->ai_next) {
    int fd = ::socket(at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, at->ai_protocol);
    if (fd < 0) continue;
    if (::connect(fd, at->ai_addr, at->ai_addrlen) == 0) {
      listening = true;
    } else if (errno == EINPROGRESS) {
      pollfd waiting{fd, POLLOUT, 0};
      int error = 0;
      socklen_t length = sizeof error;
      listening = ::poll(&waiting, 1, 500) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 &&
                  error == 0;
    }
    ::close(fd);
  }
  ::freeaddrinfo(found);
  return listening;
}

// Reads an addresses file and trusts the CA that kestrel-services keeps beside it.
bool useAddressesFile(const std::string& path) {
  if (!base::Config::loadServicesFile(path)) return false;
  auto ca = base::files::join(base::files::join(base::files::deletingLastComponent(path), "tls"), "ca.pem");
  if (base::Config::caFile().empty() && base::files::exists(ca)) base::Config::set("tls.ca_file", ca);
  return true;
}

// The services: an addresses file given, else those of a Kestrel (or kestrel-services) that
// runs on the same home, else kestrel-services started in this process on the home's data.
bool connectServices(const Options& options, std::unique_ptr<services::KestrelServices>& embedded) {
  if (!options.servicesFile.empty()) {
    if (useAddressesFile(options.servicesFile)) return true;
    std::fprintf(stderr, "vesko: cannot read the addresses file %s\n", options.servicesFile.c_str());
    return false;
  }
  auto dataDir = base::files::join(options.home, "services");
  auto shared = base::files::join(dataDir, "addresses.json");
  if (base::files::exists(shared) && useAddressesFile(shared) && isListening(base::Config::serviceAddress("token"))) {
    return true;
  }
  services::Options start;
  start.dataDir = dataDir;
  // Kept in the widget's own folder: nothing stale is left for others once this process ends.
  start.addressesFile = base::files::join(base::Sandbox::tmp(), "services-addresses.json");
  base::Error error;
  embedded = services::KestrelServices::start(start, &error);
  if (!embedded) {
    std::fprintf(stderr, "vesko: cannot start kestrel-services: %s\n", error.localizedDescription.c_str());
    return false;
  }
  base::Config::loadServicesFile(embedded->addressesFile());
  base::Config::set("tls.ca_file", embedded->caCertificatePath());
  return true;
}

// Whether a display server is named: without one the program prints instead of showing a window.
bool hasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    if (const char* value = std::getenv(name); value && *value) return true;
  }
  return false;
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
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    if (arg == "--home") {
      if (!value(options.home)) return usage();
    } else if (arg == "--services") {
      if (!value(options.servicesFile)) return usage();
    } else if (arg == "--screenshot") {
      if (!value(options.screenshot)) return usage();
    } else if (arg == "--watch") {
      options.watch = true;
    } else if (arg == "--headless") {
      options.headless = true;
    } else {
      return usage();
    }
  }
  if (options.home.empty()) options.home = defaultHome();

  // SIGINT and SIGTERM end the program; one thread waits for them (blocked before any other
  // thread starts) and stops the run loop.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread([signals] {
    int received = 0;
    sigwait(&signals, &received);
    base::RunLoop::main().async([] {
      stopRequested = true;
      base::RunLoop::main().stop();
    });
  }).detach();
  base::RunLoop::main();

  base::SandboxConfig sandbox;
  sandbox.home = base::files::join(options.home, "vesko");
  sandbox.appGroupsRoot = base::files::join(options.home, "groups");
  sandbox.bundle.identifier = "com.tvqgame.kestrel.vesko";
  sandbox.bundle.bundleName = "VESKO";
  sandbox.bundle.displayName = "VESKO";
  // The widget's bundle is its folder among the project's resources.
  base::Sandbox::configure(sandbox);
  sandbox.resourcesDir = base::files::join(base::Sandbox::config().resourcesDir, "vesko");
  base::Sandbox::configure(sandbox);

  std::unique_ptr<services::KestrelServices> embedded;
  if (!connectServices(options, embedded)) return 1;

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
    if (!options.headless && hasDisplay()) {
      ui::WindowHostHandlers handlers;
      handlers.frame = [host] { return host->render(); };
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
      auto watcher = base::Timer::scheduled(0.1, true, [shown](base::Timer&) {
        if (stopRequested) shown->stop();
      });
      window->run();
      watcher->invalidate();
    } else {
      settle(widget);
      status = printState(*widget) ? 0 : 1;
    }
  }
  host.reset();
  if (embedded) embedded->stop();
  return status;
}
