// Memory as the user's work grows: the process's resident memory (RSS) after scrolling the
// community home through 40, 120 and 240 posts with their pictures, and the video list through
// a third, two thirds and all of its videos, each curve ending with its fitted growth. The
// caches hold what they declare (the image cache's byte limit on its decoded pictures), so past
// those limits the curves stay flat. Before the curves, the first screen's RSS itemised: what
// the libraries, the fonts, kestrel-services (in-process here) and the launch added, and the
// mappings that hold it.
//
// The app runs in-process on a fresh home (bench/app_session.h). Each run is one pass (one
// iteration): the list is reloaded from its first page, then scrolled down a screen at a time
// as a user flicks through it, its pages and pictures loaded at each step before the next; the
// home's posts past its batch of 200 come from a new batch ("换一批"). RSS is read at the end
// (a counter in MB, with the image cache's pictures beside it).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cctype>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/app_session.h"
#include "bench/goals.h"
#include "kestrel/community/home/tvq_game_community_table_view_controller.h"
#include "kestrel/media/discover/tvq_game_discover_home_view_controller.h"
#include "kestrel/uikit/controllers/tvq_base_cms_list_controllers.h"
#include "kestrel/uikit/refresh/refresh_control.h"
#include "platform/net/image_cache.h"
#include "platform/ui/collection/collection_view.h"
#include "platform/ui/render/screen_renderer.h"
#include "platform/ui/table/table_view.h"
#include "platform/ui/text/font.h"
#include "platform/ui/text/text_measure.h"

namespace {

constexpr double kMB = 1024.0 * 1024.0;

double residentMB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / kMB;
}

double picturesMB() { return static_cast<double>(net::ImageCache::shared()->memoryCost()) / kMB; }

// ---- The first screen, itemised ------------------------------------------------------------

struct Step {
  std::string what;
  double rss;
};
std::vector<Step>& steps() {
  static std::vector<Step> all;
  return all;
}
void note(const std::string& what) { steps().push_back({what, residentMB()}); }

// The resident memory of the process's mappings, by kind.
std::map<std::string, double> mappingsMB() {
  std::map<std::string, double> kinds;
  std::ifstream smaps("/proc/self/smaps");
  std::string line, kind;
  while (std::getline(smaps, line)) {
    if (line.empty()) continue;
    std::istringstream fields(line);
    std::string first;
    fields >> first;
    if (first.back() != ':') {
      // A mapping's header: address perms offset dev inode [path]
      std::string perms, offset, dev, inode, path;
      fields >> perms >> offset >> dev >> inode;
      std::getline(fields, path);
      path.erase(0, path.find_first_not_of(' '));
      auto has = [&](const char* part) { return path.find(part) != std::string::npos; };
      if (path.empty()) {
        kind = "anonymous (large allocations, thread stacks)";
      } else if (path == "[heap]") {
        kind = "malloc heap";
      } else if (path[0] == '[') {
        kind = "kernel ([stack], [vdso]...)";
      } else if (has(".ttc") || has(".ttf") || has(".otf")) {
        kind = "fonts (mapped files)";
      } else if (has("libicu")) {
        kind = "ICU (code and data)";
      } else if (has("SYSV")) {
        kind = "shared memory";
      } else if (has("/bench/")) {
        kind = "the program's code";
      } else {
        kind = "other libraries";
      }
    } else if (first == "Rss:") {
      double kb = 0;
      fields >> kb;
      kinds[kind] += kb / 1024.0;
    }
  }
  return kinds;
}

void printFirstScreen() {
  std::printf("\nThe first screen's RSS (MB), step by step:\n");
  double before = 0;
  for (const auto& step : steps()) {
    std::printf("  %-58s %7.1f  %+7.1f\n", step.what.c_str(), step.rss, step.rss - before);
    before = step.rss;
  }
  std::printf("  of which decoded pictures in the image cache                %7.1f\n", picturesMB());
  std::printf("By mapping at the first screen:\n");
  for (const auto& [kind, mb] : mappingsMB()) std::printf("  %-58s %7.1f\n", kind.c_str(), mb);
}

void launchFirstScreen() {
  static bool done = [] {
    note("the process, libraries loaded");
    // The fonts the first frame needs, measured and drawn apart from the rest.
    ui::setFontBackend(nullptr);
    ui::layoutText("字体 Fonts 123", ui::Font::system(15), 300, 0, ui::LineBreakMode::WordWrap);
    note("the fonts opened (and ICU's line breaking)");
    bench::AppSession::observeLaunch([](const std::string& step) { note(step); });
    bench::AppSession::shared();
    ui::ScreenRenderer screen(2);
    screen.update();
    note("the first screen drawn (the tools tab, a 750 x 1334 picture)");
    printFirstScreen();
    return true;
  }();
  (void)done;
}

// ---- Scrolling a list ----------------------------------------------------------------------

// Flicks a scroll view down a screen at a time until `enough` holds, loading what each step
// shows; `more` runs when the end of what is loaded shows (false: nothing more to load).
void flickThrough(const std::shared_ptr<ui::ScrollView>& list, const std::function<bool()>& enough,
                  const std::function<bool()>& more) {
  auto& session = bench::AppSession::shared();
  for (int step = 0; step < 2000 && !enough(); ++step) {
    double height = list->bounds().height();
    double bottom = std::max(0.0, list->contentSize().height - height);
    double to = std::min(bottom, list->contentOffset().y + height);
    list->setContentOffset(ui::Point(0, to), false);
    list->layoutIfNeeded();
    session.waitForRequests(10);
    if (to >= bottom - 1 && !more()) break;
  }
}

void BM_CommunityHomeRSS(benchmark::State& state) {
  launchFirstScreen();
  auto& session = bench::AppSession::shared();
  auto home = std::dynamic_pointer_cast<TVQGameCommunityTableViewController>(session.showTab(0));
  if (!home) {
    state.SkipWithError("no community home");
    return;
  }
  const long posts = state.range(0);
  auto table = home->tableView();
  long passed = 0;  // posts scrolled past in earlier batches
  auto lastShown = [&] {
    long last = -1;
    for (const auto& path : table->indexPathsForVisibleRows()) last = std::max(last, path.row);
    return passed + last + 1;
  };
  for (auto _ : state) {
    home->startPullDownRefreshing();
    session.pump([&] { return home->tweetDataSources().size() == 20 && !home->loadMoreControl()->isLoading(); }, 30);
    table->setContentOffset(ui::Point(0, 0), false);
    session.waitForRequests(10);
    passed = 0;
    flickThrough(
        table, [&] { return lastShown() >= posts; },
        [&] {
          auto control = home->loadMoreControl();
          if (!control->noMoreDataForLoaded()) {
            std::size_t had = home->tweetDataSources().size();
            control->startLoadMoreRefreshing();
            session.pump([&] { return !control->isLoading(); }, 30);
            return home->tweetDataSources().size() > had;
          }
          // The batch is over: a new one, from its top.
          passed += static_cast<long>(home->tweetDataSources().size());
          home->startPullDownRefreshing();
          session.pump([&] { return !home->loadMoreControl()->isLoading() && !home->isPulldownrefresing; }, 30);
          table->setContentOffset(ui::Point(0, 0), false);
          session.waitForRequests(10);
          return true;
        });
  }
  if (lastShown() < posts) state.SkipWithError("the home did not scroll through the posts");
  state.SetComplexityN(posts);
  state.counters["rss_MB"] = residentMB();
  state.counters["pictures_MB"] = picturesMB();
}
BENCHMARK(BM_CommunityHomeRSS)->Arg(40)->Arg(120)->Arg(240)->Iterations(1)->Unit(benchmark::kSecond);

// The discover tab's video list: its first page that is a grid of videos, reloaded, then
// flicked through a share (percent) of the videos it holds.
void BM_VideoListRSS(benchmark::State& state) {
  launchFirstScreen();
  auto& session = bench::AppSession::shared();
  auto home = std::dynamic_pointer_cast<TVQGameDiscoverHomeViewController>(session.showTab(1));
  std::shared_ptr<TVQBaseCMSDataSourceCollectionViewController> grid;
  if (home) {
    const auto& pages = home->pagerTabStripChildViewControllers();
    for (std::size_t i = 0; i < pages.size() && !grid; ++i) {
      grid = std::dynamic_pointer_cast<TVQBaseCMSDataSourceCollectionViewController>(pages[i]);
      if (grid) home->moveToViewControllerAtIndex(i, false);
    }
  }
  if (!grid) {
    state.SkipWithError("no video list");
    return;
  }
  auto list = grid->collectionView();
  auto videos = [&] {
    long count = 0;
    for (long s = 0; s < list->numberOfSections(); ++s) count += list->numberOfItemsInSection(s);
    return count;
  };
  long shown = 0, wanted = 0;
  for (auto _ : state) {
    grid->startPullDownRefreshing();
    session.pump([&] { return videos() > 0; }, 30);
    session.waitForRequests(10);
    list->setContentOffset(ui::Point(0, 0), false);
    wanted = std::max(1L, videos() * state.range(0) / 100);
    // The videos passed: those of the sections above the last one in view and its items up to it.
    auto lastShown = [&] {
      long passed = 0;
      for (const auto& path : list->indexPathsForVisibleItems()) {
        long before = 0;
        for (long s = 0; s < path.section; ++s) before += list->numberOfItemsInSection(s);
        passed = std::max(passed, before + path.row + 1);
      }
      return passed;
    };
    flickThrough(
        list, [&] { return lastShown() >= wanted; },
        [&] {
          auto control = grid->loadMoreControl();
          if (!control || control->noMoreDataForLoaded()) return false;
          long had = videos();
          control->startLoadMoreRefreshing();
          session.pump([&] { return !control->isLoading(); }, 30);
          return videos() > had;
        });
    shown = lastShown();
  }
  if (shown < wanted) state.SkipWithError("the list did not scroll through its videos");
  state.SetComplexityN(shown);
  state.counters["videos"] = static_cast<double>(shown);
  state.counters["rss_MB"] = residentMB();
  state.counters["pictures_MB"] = picturesMB();
}
BENCHMARK(BM_VideoListRSS)->Arg(33)->Arg(67)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  int status = bench::runWithGoals(argc, argv, {},
                                   {{"RSS after scrolling the community home through N posts", "BM_CommunityHomeRSS",
                                     "rss_MB", "MB"},
                                    {"  of which the image cache's decoded pictures", "BM_CommunityHomeRSS",
                                     "pictures_MB", "MB"},
                                    {"RSS after scrolling the video list through N videos", "BM_VideoListRSS", "rss_MB",
                                     "MB"},
                                    {"  of which the image cache's decoded pictures", "BM_VideoListRSS", "pictures_MB",
                                     "MB"}});
  bench::AppSession::end();
  return status;
}
