// One frame of the danmaku overlay with 5,000 live items, beside its floor in the same run.
//
// The overlay holds 5,000 scrolling items, each placed once (its text measured then) and
// flying across as one of the overlay's flights. A frame moves the clock on by 1/60 s and takes
// the on-screen rectangle of every item from the overlay (arithmetic on each flight's start and
// speed); nothing is measured or allocated again.
// The floor computes the same 5,000 rectangles from a plain copy of the same flights at the
// same clock (see below). Every 8 seconds of clock the items are placed again (outside the
// timing), before they would leave. Both loops hand the rectangles on as kept memory
// (DoNotOptimize and a memory clobber) and read nothing back: a running sum over them was a
// serial chain of 5,000 additions that cost the figure's loop twice its own work (the floor's
// compiler could overlap it with the arithmetic), and the rectangles are checked after the loop.
#include <benchmark/benchmark.h>

#include <algorithm>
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
  for (auto _ : state) {
    if (++frame == kFramesPerRound) {
      state.PauseTiming();
      place(*overlay, items);
      frame = 0;
      state.ResumeTiming();
    }
    base::Clock::advanceVirtual(kFrame);
    benchmark::DoNotOptimize(overlay->flightFrames().data());
    benchmark::ClobberMemory();
  }
  if (overlay->flights().size() != static_cast<size_t>(kItems)) state.SkipWithError("the overlay lost items");
  state.counters["items"] = static_cast<double>(overlay->subviews().size());
  base::Clock::useReal();
}
BENCHMARK(BM_DanmakuOverlayFrame)->Unit(benchmark::kMicrosecond);

// The floor: the necessary part of the same frame on the same flights. It copies the
// overlay's flights (start, speed, start time, duration) into one plain array, and a frame
// moves the same clock on and computes every item's rectangle at that time into a kept
// array, which the loop reads as the figure's does. It knows no item is paused and
// clamps only the time, as the overlay must. After the loop its rectangles must be the
// overlay's at the same time.
void BM_DanmakuOverlayFrameFloor(benchmark::State& state) {
  base::RunLoop::main();
  base::Clock::useVirtual();
  auto overlay = MoviePlayerBarrageView::make(ui::Rect(0, 0, kWidth, kHeight));
  const auto items = danmakuItems();
  struct Flight {
    ui::Rect start;
    double speed, startTime, duration;
  };
  std::vector<Flight> flights;
  auto copyFlights = [&] {
    flights.clear();
    for (const auto& f : overlay->flights()) flights.push_back({f.start, f.speed, f.startTime, f.duration});
  };
  place(*overlay, items);
  copyFlights();
  std::vector<ui::Rect> frames(flights.size());
  int frame = 0;
  for (auto _ : state) {
    if (++frame == kFramesPerRound) {
      state.PauseTiming();
      place(*overlay, items);
      copyFlights();
      frame = 0;
      state.ResumeTiming();
    }
    base::Clock::advanceVirtual(kFrame);
    const double now = ui::Layer::mediaTime();
    for (std::size_t i = 0; i < flights.size(); ++i) {
      const Flight& f = flights[i];
      const double t = std::clamp(now - f.startTime, 0.0, f.duration);
      frames[i] = ui::Rect(f.start.origin.x - f.speed * t, f.start.origin.y, f.start.size.width, f.start.size.height);
    }
    benchmark::DoNotOptimize(frames.data());
    benchmark::ClobberMemory();
  }
  if (frames.size() != static_cast<size_t>(kItems) || frames != overlay->flightFrames())
    state.SkipWithError("the floor's rectangles are not the overlay's");
  state.counters["items"] = static_cast<double>(frames.size());
  base::Clock::useReal();
}
BENCHMARK(BM_DanmakuOverlayFrameFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithGoals(argc, argv,
                             {{"danmaku overlay frame, 5,000 items", "BM_DanmakuOverlayFrame",
                               "BM_DanmakuOverlayFrameFloor", 3.0}});
}
