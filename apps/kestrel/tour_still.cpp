// Every stop of the tour holds still once drawn: a minute passes at once (the real clock held,
// then going on from where it got), in which the screen, drawn as the window draws it, draws
// nothing but what redraws by design.
#include <cstdio>
#include <string>

#include "apps/kestrel/kestrel_program.h"
#include "platform/base/clock.h"
#include "platform/ui/render/still_screen.h"

namespace kestrel_program {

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
