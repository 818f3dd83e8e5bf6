// One frame of the danmaku overlay with 5,000 live items, beside its floor in the same run.
//
// The overlay holds 5,000 scrolling items, each placed once (its text measured then) and
// flying across as one of the overlay's flights. A frame moves the clock on by 1/60 s and takes
// the on-screen rectangle of every item from the overlay (arithmetic on each flight's start and
// speed); nothing is measured or allocated again.
// The floor moves 5,000 precomputed rectangles one step at their own speeds. Every 8 seconds
// of clock the items are placed again (outside the timing), before they would leave.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/goals.h"
#include "kestrel/media/player/movie_player_barrage_view.h"
#include "platform/base/clock.h"
#include "platform/base/run_loop.h"

namespace {

constexpr int kItems = 5000;
constexpr double kFrame = 1.0 / 60;
constexpr int kFramesPerRound = 480;
constexpr double kWidth = 667, kHeight = 375;

std::vector<BarrageItemPtr> danmakuItems() {
  const std::string texts[] = {"前方高能！", "哈哈哈哈哈", "这操作太秀了", "666666", "名场面来了", "求背景音乐"};
  std::vector<BarrageItemPtr> items;
  for (int i = 0; i < kItems; ++i) {
    auto item = std::make_shared<BarrageItemModel>();
    item->content = texts[i % 6];
    item->style = 1;
    items.push_back(std::move(item));
  }
  return items;
}

void place(MoviePlayerBarrageView& overlay, const std::vector<BarrageItemPtr>& items) {
  for (auto& view : std::vector<ui::ViewPtr>(overlay.subviews())) view->removeFromSuperview();
  overlay.performBarrageAnimationWithBarragesModelArray(items);
}

void BM_DanmakuOverlayFrame(benchmark::State& state) {
  base::RunLoop::main();
  base::Clock::useVirtual();
  auto overlay = MoviePlayerBarrageView::make(ui::Rect(0, 0, kWidth, kHeight));
  const auto items = danmakuItems();
  place(*overlay, items);
  int frame = 0;
  double sink = 0;
  for (auto _ : state) {
    if (++frame == kFramesPerRound) {
      state.PauseTiming();
      place(*overlay, items);
      frame = 0;
      state.ResumeTiming();
    }
    base::Clock::advanceVirtual(kFrame);
    for (const auto& rect : overlay->flightFrames()) sink += rect.origin.x;
  }
  benchmark::DoNotOptimize(sink);
  if (overlay->flights().size() != static_cast<size_t>(kItems)) state.SkipWithError("the overlay lost items");
  state.counters["items"] = static_cast<double>(overlay->subviews().size());
  base::Clock::useReal();
}
BENCHMARK(BM_DanmakuOverlayFrame)->Unit(benchmark::kMicrosecond);

// The floor: the same number of rectangles, each moved one step at its own speed.
void BM_DanmakuOverlayFrameFloor(benchmark::State& state) {
  struct Flight {
    ui::Rect rect;
    double speed;
  };
  std::vector<Flight> flights;
  for (int i = 0; i < kItems; ++i) {
    double width = 60 + (i % 6) * 15;
    flights.push_back({ui::Rect(kWidth + (i % 30) * 2, 20.0 * (i % 10) + 5, width, 17), (kWidth + width) / 10});
  }
  double sink = 0;
  int frame = 0;
  for (auto _ : state) {
    if (++frame == kFramesPerRound) {
      for (auto& f : flights) f.rect.origin.x = kWidth;
      frame = 0;
    }
    for (auto& f : flights) {
      f.rect.origin.x -= f.speed * kFrame;
      sink += f.rect.origin.x;
    }
  }
  benchmark::DoNotOptimize(sink);
  state.counters["items"] = static_cast<double>(flights.size());
}
BENCHMARK(BM_DanmakuOverlayFrameFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithGoals(argc, argv,
                             {{"danmaku overlay frame, 5,000 items", "BM_DanmakuOverlayFrame",
                               "BM_DanmakuOverlayFrameFloor", 3.0}});
}
