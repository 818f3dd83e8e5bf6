// A page in the web view as it grows: loaded, laid out at the phone's width and its first
// screen drawn (ui::WebView, as an activity's page is shown), for shapes of page that cost
// browsers-to-be more than their length, each beside its floor, the same elements laid out the
// plain way:
// - N elements nested N deep (blocks and inline elements in turn, each with a word; N from
//   1,000 to 14,000) beside the same N elements side by side: the web view nests no element
//   deeper than browsers do (platform/ui/web/html_depth.h);
// - N tables nested in one another (a word in the last cell; N from 16 to 256, past the depth
//   cap from 128 on) beside N tables side by side: a cell keeps its size at the widths its table
//   measures it at (platform/ui/web/web_document_view.cpp);
// - N blocks that each leave a <b> of its own attributes open (N from 500 to 3,000) beside the
//   same blocks closing their <b>: the reader reopens no more than the list of active
//   formatting elements holds, and of what it reopens in one place the page keeps the
//   outermost few (html_depth.h);
// - N links to anchors of the page, each followed to its anchor (N from 500 to 7,000),
//   beside the same links to another page's anchors, not followed.
// The largest size of each is the largest page within the web view's budget (html_depth.h): a
// larger one is cut there, and costs what that size costs.
// Each size tells its time (ms) and the process's peak resident memory so far (MB, the sizes
// run in increasing order); each curve ends with its fitted growth.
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

enum class WebShape { Nested, Flat, TablesNested, TablesSideBySide, FormattingReopened, FormattingClosed, FragmentLinks, OtherLinks };

std::string page(WebShape shape, long count) {
  std::string html;
  for (long i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    switch (shape) {
      case WebShape::Nested:
      case WebShape::Flat: {
        const char* tag = i % 2 ? "span" : "div";
        html += std::string("<") + tag + ">w ";
        if (shape == WebShape::Flat) html += std::string("</") + tag + ">";
        break;
      }
      case WebShape::TablesNested: html += "<table><tr><td>"; break;
      case WebShape::TablesSideBySide: html += "<table><tr><td>w</td></tr></table>"; break;
      case WebShape::FormattingReopened: html += "<div><b id=b" + n + ">w</div>"; break;
      case WebShape::FormattingClosed: html += "<div><b id=b" + n + ">w</b></div>"; break;
      case WebShape::FragmentLinks: html += "<a href=\"#a" + n + "\">w</a> <a name=a" + n + ">w</a> "; break;
      case WebShape::OtherLinks: html += "<a href=\"other.html#a" + n + "\">w</a> <a name=a" + n + ">w</a> "; break;
    }
  }
  if (shape == WebShape::TablesNested) html += "w";
  return html;
}

double peakMB() {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes
}

void showPage(benchmark::State& state, WebShape shape) {
  base::RunLoop::main();
  const std::string html = page(shape, state.range(0));
  double seconds = 0, height = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto web = std::make_shared<ui::WebView>(ui::Rect(0, 0, 375, 667));
    web->loadHTMLString(html, "https://activity.test/index.html");
    base::RunLoop::main().runUntilIdle();
    if (shape == WebShape::FragmentLinks) {
      for (const auto& link : web->links()) benchmark::DoNotOptimize(web->documentView()->anchorOffset(link.substr(1)));
    }
    benchmark::DoNotOptimize(ui::Renderer::render(*web, 1));
    height = web->documentView()->pageSize().height;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  if (height <= 0) state.SkipWithError("the page was not laid out");
  if ((shape == WebShape::Nested || shape == WebShape::Flat) && height < state.range(0) / 2 * 10)
    state.SkipWithError("the page was not laid out whole");
  state.counters["ms"] = seconds * 1000 / static_cast<double>(state.iterations());
  state.counters["peak_MB"] = peakMB();
  state.SetComplexityN(state.range(0));
}

void BM_WebPageNested(benchmark::State& state) { showPage(state, WebShape::Nested); }
void BM_WebPageFlat(benchmark::State& state) { showPage(state, WebShape::Flat); }
void BM_WebTablesNested(benchmark::State& state) { showPage(state, WebShape::TablesNested); }
void BM_WebTablesSideBySide(benchmark::State& state) { showPage(state, WebShape::TablesSideBySide); }
void BM_WebFormattingReopened(benchmark::State& state) { showPage(state, WebShape::FormattingReopened); }
void BM_WebFormattingClosed(benchmark::State& state) { showPage(state, WebShape::FormattingClosed); }
void BM_WebFragmentLinks(benchmark::State& state) { showPage(state, WebShape::FragmentLinks); }
void BM_WebOtherLinks(benchmark::State& state) { showPage(state, WebShape::OtherLinks); }
// The costly shapes run first, so that the peak memory after each size is theirs.
BENCHMARK(BM_WebPageNested)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(7000)->Arg(14000)->Unit(benchmark::kMillisecond)->UseRealTime()->Complexity();
BENCHMARK(BM_WebPageFlat)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(7000)->Arg(14000)->Unit(benchmark::kMillisecond)->UseRealTime()->Complexity();
BENCHMARK(BM_WebTablesNested)->Arg(16)->Arg(32)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime()->Complexity();
BENCHMARK(BM_WebTablesSideBySide)->Arg(16)->Arg(32)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime()->Complexity();
BENCHMARK(BM_WebFormattingReopened)->Arg(500)->Arg(1000)->Arg(2000)->Arg(3000)->Unit(benchmark::kMillisecond)->UseRealTime()->Complexity();
BENCHMARK(BM_WebFormattingClosed)->Arg(500)->Arg(1000)->Arg(2000)->Arg(3000)->Unit(benchmark::kMillisecond)->UseRealTime()->Complexity();
BENCHMARK(BM_WebFragmentLinks)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(7000)->Unit(benchmark::kMillisecond)->UseRealTime()->Complexity();
BENCHMARK(BM_WebOtherLinks)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(7000)->Unit(benchmark::kMillisecond)->UseRealTime()->Complexity();

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithGoals(
      argc, argv,
      // Up to the cap each line still looks for floats up to the page's top: the first 512
      // levels cost about 50 ms more than side by side, which weighs on the smaller page.
      {{"page of 2,000 elements nested 2,000 deep", "BM_WebPageNested/2000/real_time", "BM_WebPageFlat/2000/real_time", 4.0},
       {"page of 14,000 elements nested 14,000 deep", "BM_WebPageNested/14000/real_time", "BM_WebPageFlat/14000/real_time", 3.0},
       {"256 tables nested in one another", "BM_WebTablesNested/256/real_time", "BM_WebTablesSideBySide/256/real_time", 0},
       {"3,000 blocks reopening formatting", "BM_WebFormattingReopened/3000/real_time", "BM_WebFormattingClosed/3000/real_time", 0},
       {"7,000 links followed to their anchors", "BM_WebFragmentLinks/7000/real_time", "BM_WebOtherLinks/7000/real_time", 0}},
      {{"Web page of N nested elements, time", "BM_WebPageNested", "ms", "ms"},
       {"Web page of N elements side by side, time", "BM_WebPageFlat", "ms", "ms"},
       {"Web page of N nested elements, peak memory so far", "BM_WebPageNested", "peak_MB", "MB"},
       {"Web page of N tables nested, time", "BM_WebTablesNested", "ms", "ms"},
       {"Web page of N blocks reopening formatting, time", "BM_WebFormattingReopened", "ms", "ms"},
       {"Web page of N blocks reopening formatting, peak memory so far", "BM_WebFormattingReopened", "peak_MB", "MB"},
       {"Web page of N links followed to their anchors, time", "BM_WebFragmentLinks", "ms", "ms"}});
}
