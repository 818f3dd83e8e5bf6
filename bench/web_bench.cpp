// A page in the web view as it grows: loaded, laid out at the phone's width and its first
// screen drawn (ui::WebView, as an activity's page is shown), for N elements nested N deep
// (blocks and inline elements in turn, each with a word; N from 1,000 to 20,000), beside the
// floor: the same N elements side by side, one deep. The web view nests no element deeper
// than browsers do (platform/ui/web/html_depth.h), so the nested page costs the flat one's
// time times a constant, whatever N. Each size tells its time (ms) and the process's peak
// resident memory so far (MB, the sizes run in increasing order); both curves end with their
// fitted growth.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/goals.h"
#include "platform/base/run_loop.h"
#include "platform/ui/render/renderer.h"
#include "platform/ui/web/web_document_view.h"
#include "platform/ui/web/web_view.h"

namespace {

std::string page(long count, bool nested) {
  std::string html;
  for (long i = 0; i < count; ++i) {
    const char* tag = i % 2 ? "span" : "div";
    html += std::string("<") + tag + ">w ";
    if (!nested) html += std::string("</") + tag + ">";
  }
  return html;
}

double peakMB() {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes
}

void showPage(benchmark::State& state, bool nested) {
  base::RunLoop::main();
  const std::string html = page(state.range(0), nested);
  double seconds = 0, height = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto web = std::make_shared<ui::WebView>(ui::Rect(0, 0, 375, 667));
    web->loadHTMLString(html, "https://activity.test/index.html");
    base::RunLoop::main().runUntilIdle();
    benchmark::DoNotOptimize(ui::Renderer::render(*web, 1));
    height = web->documentView()->pageSize().height;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  if (height < state.range(0) / 2 * 10) state.SkipWithError("the page was not laid out whole");
  state.counters["ms"] = seconds * 1000 / static_cast<double>(state.iterations());
  state.counters["peak_MB"] = peakMB();
  state.SetComplexityN(state.range(0));
}

void BM_WebPageNested(benchmark::State& state) { showPage(state, true); }
void BM_WebPageFlat(benchmark::State& state) { showPage(state, false); }
// The nested pages run first, so that the peak memory after each size is theirs.
BENCHMARK(BM_WebPageNested)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WebPageFlat)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithGoals(
      argc, argv,
      // Up to the cap each line still looks for floats up to the page's top: the first 512
      // levels cost about 50 ms more than side by side, which weighs on the smaller page.
      {{"page of 2,000 elements nested 2,000 deep", "BM_WebPageNested/2000/real_time", "BM_WebPageFlat/2000/real_time", 4.0},
       {"page of 20,000 elements nested 20,000 deep", "BM_WebPageNested/20000/real_time", "BM_WebPageFlat/20000/real_time", 3.0}},
      {{"Web page of N nested elements, time", "BM_WebPageNested", "ms", "ms"},
       {"Web page of N elements side by side, time", "BM_WebPageFlat", "ms", "ms"},
       {"Web page of N nested elements, peak memory so far", "BM_WebPageNested", "peak_MB", "MB"}});
}
