// One scroll step of a 100,000-row table (the offset moves 10 points, the cells that came
// into view are made or reused, the rest are queued, and everything is laid out), beside
// laying out the same screenful of cells without a table: the step's floor, in the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/run_loop.h"
#include "platform/ui/table/table_view.h"

namespace {

constexpr long kRows = 100000;
constexpr double kStep = 10;

struct Rows : ui::TableViewDataSource {
  long numberOfRowsInSection(ui::TableView&, long) override { return kRows; }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& p) override {
    auto cell = table.dequeueReusableCell("row", p);
    cell->textLabel()->setText("Row " + std::to_string(p.row));
    return cell;
  }
};

void BM_TableScrollStep(benchmark::State& state) {
  base::RunLoop::main();
  auto rows = std::make_shared<Rows>();
  auto table = ui::TableView::make(ui::Rect(0, 0, 375, 667));
  table->registerCellBuilder("row", [] { return ui::TableViewCell::make(); });
  table->setDataSource(rows);
  table->layoutIfNeeded();
  double limit = table->maximumContentOffset().y;
  double y = 0;
  for (auto _ : state) {
    y += kStep;
    if (y > limit) y = 0;
    table->setContentOffset(ui::Point(0, y));
    table->layoutIfNeeded();
    benchmark::DoNotOptimize(table->visibleCells().size());
  }
  state.counters["cells"] = static_cast<double>(table->visibleCells().size() + table->queuedCellCount());
}
BENCHMARK(BM_TableScrollStep)->Unit(benchmark::kMicrosecond);

void BM_ScreenfulOfCellsLayoutFloor(benchmark::State& state) {
  base::RunLoop::main();
  auto parent = ui::View::make(ui::Rect(0, 0, 375, 667));
  std::vector<ui::TableViewCellPtr> cells;
  for (int i = 0; i < 16; ++i) {
    auto cell = ui::TableViewCell::make(ui::TableViewCellStyle::Default, "row");
    cell->textLabel()->setText("Row " + std::to_string(i));
    parent->addSubview(cell);
    cells.push_back(cell);
  }
  double y = 0;
  for (auto _ : state) {
    y += kStep;
    if (y >= 44) y = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
      cells[i]->setFrame(ui::Rect(0, static_cast<double>(i) * 44 - y, 375, 44));
      cells[i]->setNeedsLayout();
    }
    parent->layoutIfNeeded();
    benchmark::DoNotOptimize(cells.front()->contentView()->frame());
  }
}
BENCHMARK(BM_ScreenfulOfCellsLayoutFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
