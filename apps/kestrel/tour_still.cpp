// Every stop of the tour holds still once drawn: a minute passes at once (the real clock held,
// then going on from where it got), in which the screen, drawn as the window draws it, draws
// nothing but what redraws by design.
#include <chrono>
#include <cstdio>
#include <string>

#include "apps/kestrel/kestrel_program.h"
#include "platform/base/clock.h"
#include "platform/base/queue.h"
#include "platform/base/run_loop.h"
#include "platform/media/photos/image_manager.h"
#include "platform/net/image_downloader.h"
#include "platform/net/transport.h"
#include "platform/ui/render/still_screen.h"

namespace kestrel_program {

namespace {

// Lets requests, picture downloads and the album's picture loads under way finish (at most
// `realSeconds`), as they answer from other threads in real time.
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

}  // namespace

bool tourScreenHoldsStill(const std::string& name) {
  letNetworkFinish(10);
  base::Clock::holdReal();
  auto report = ui::watchStillScreen(60, 10, 30, [] { letNetworkFinish(2); });
  base::Clock::resumeReal();
  if (report.still()) return true;
  std::fprintf(stderr, "kestrel: the tour's screen %s does not hold still: %s\n", name.c_str(), report.describe().c_str());
  return false;
}

}  // namespace kestrel_program
