/*
 * Measures how long the launch takes as the user sees it. Each shown frame calls frameShown. The
 * first one stamps the first-frame time and remembers the selected tab. Later frames check whether
 * that tab's root screen has its data drawn. Checking stops once content shows or the user
 * switches tabs. Times come from millisecondsSinceProcessStart, which subtracts the process's
 * boot-relative start from the boot-time clock, and line() formats both results.
 */
#include "apps/kestrel/launch_timing.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "apps/kestrel/kestrel_program.h"
#include "kestrel/community/home/tvq_game_community_table_view_controller.h"
#include "kestrel/games/controllers/tvq_game_tool_home_view_controller.h"
#include "kestrel/media/discover/tvq_game_discover_home_view_controller.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "platform/base/log.h"
#include "platform/ui/controllers/navigation_controller.h"

namespace kestrel_program {

namespace {

constexpr const char* kLaunchTimingTag = "launch";

// Rounds to whole milliseconds, so 312.4 reads "312 ms"; a figure never reached reads "none".
std::string shownMilliseconds(const std::optional<double>& ms) {
  if (!ms) return "none";
  char text[32];
  std::snprintf(text, sizeof text, "%.0f ms", *ms);
  return text;
}

}  // namespace

namespace {

// The process's start in seconds since boot, read once.
double processStart() {
  // The 22nd field of /proc/self/stat: the start in clock ticks since boot (the command's
  // name, in parentheses, may hold spaces: read after its closing one).
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // rfind finds the last ')', so a ')' inside the command name cannot end the name early.
  auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  // Skips the ") " that closes the name: the first word read is field 3, which is why the counter
  // starts at 3.
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  unsigned long long startTicks = 0;
  for (int i = 3; i <= 22 && fields >> field; ++i) {
    if (i == 22) startTicks = std::stoull(field);
  }
  // Ticks divided by ticks per second: 250 ticks at 100 per second gives 2.5 s after boot.
  return static_cast<double>(startTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

double millisecondsSinceProcessStart() {
  // A function-local static: the start is read on the first call only and reused afterwards.
  static const double started = processStart();
  timespec now{};
  // CLOCK_BOOTTIME shares /proc's since-boot origin, so the subtraction below is meaningful.
  clock_gettime(CLOCK_BOOTTIME, &now);
  return (static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9 - started) * 1000;
}

void LaunchTiming::frameShown() {
  // Once done() would be true, every later frame returns here at once.
  if (firstContent_ || leftStartTab_) return;
  double now = millisecondsSinceProcessStart();
  if (!firstFrame_) {
    firstFrame_ = now;
    // The tab selected at the first frame is the one whose content is awaited.
    startTab_ = selectedTab();
    base::log::info(kLaunchTimingTag, "first frame " + shownMilliseconds(now) + " after the start");
  }
  if (selectedTab() != startTab_) {
    // The user chose another tab first: the start tab's content has no time to tell.
    leftStartTab_ = true;
    return;
  }
  if (startTabShowsContent()) {
    firstContent_ = now;
    base::log::info(kLaunchTimingTag, "the start tab's content " + shownMilliseconds(now) + " after the start");
  }
}

std::string LaunchTiming::line() const {
  return "timing: first frame " + shownMilliseconds(firstFrame_) + ", start tab's content " +
         shownMilliseconds(firstContent_);
}

long LaunchTiming::selectedTab() const {
  auto tabs = app_ ? app_->tabBarController() : nullptr;
  return tabs ? tabs->selectedIndex() : -1;
}

bool LaunchTiming::startTabShowsContent() const {
  auto tabs = app_ ? app_->tabBarController() : nullptr;
  if (!tabs) return false;
  long index = tabs->selectedIndex();
  const auto& roots = tabs->viewControllers();
  // An out-of-range selection, such as -1, counts as no content.
  if (index < 0 || static_cast<std::size_t>(index) >= roots.size()) return false;
  auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(roots[static_cast<std::size_t>(index)]);
  if (!navigation || navigation->viewControllers().empty()) return false;
  auto root = navigation->viewControllers().front();
  // A root not yet loaded or not in a window is not visible, so it cannot count.
  if (!root->isViewLoaded() || !root->view()->window()) return false;
  if (auto tools = std::dynamic_pointer_cast<TVQGameToolHomeViewController>(root)) return toolsHomeFilled(*tools);
  if (auto community = std::dynamic_pointer_cast<TVQGameCommunityTableViewController>(root))
    return !community->tweetDataSources().empty();
  if (auto discover = std::dynamic_pointer_cast<TVQGameDiscoverHomeViewController>(root)) {
    const auto& pages = discover->pagerTabStripChildViewControllers();
    // Only the discover page at its current index decides.
    return !pages.empty() && discoverPageFilled(pages[static_cast<std::size_t>(discover->currentIndex())]);
  }
  return true;  // the personal page shows what it has at once
}

}  // namespace kestrel_program
