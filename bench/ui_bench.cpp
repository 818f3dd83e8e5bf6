// One scroll step of a table of posts, beside its floor in the same run.
//
// The table holds 100,000 rows (1,000 to 1,000,000 for the growth curve) of post cells: a
// rich-text label showing a post laid out once at the real font, the row's height taken from
// that layout and kept. A step moves the offset 10 points; the table finds the rows in view,
// takes the cells of the rows that came into view from its reuse queue, fills them and lays
// them out, and queues the cells that left.
//
// The floor does only what a step needs, on the same cells and kept heights, without a table:
// it moves the screen's bounds, and for each row that came into view (or left it) takes (or
// gives back) a cell, fills it, places it and lays it out. Neither loop probes the views;
// the cells shown are checked after it.
#include <benchmark/benchmark.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "bench/goals.h"
#include "platform/base/run_loop.h"
#include "platform/ui/table/table_view.h"
#include "platform/ui/text/rich_text_label.h"

namespace {

constexpr double kStep = 10;
constexpr double kWidth = 375, kHeight = 667;
constexpr double kPadding = 12;  // above and below the text
constexpr int kPosts = 1000;     // distinct posts; row r shows post r % kPosts

// The posts laid out once at the real font, and their rows' heights.
struct Feed {
  std::vector<std::shared_ptr<const ui::RichTextLayout>> layouts;
  std::vector<double> heights;

  static const Feed& shared() {
    static const Feed feed = [] {
      Feed f;
      ui::TextContainer container = ui::TextContainer::withWidth(kWidth - 2 * 16);
      ui::TextAttributes plain;
      plain.font = ui::Font::system(16);
      const std::string phrases[] = {"今天的活动奖励已经发放，", "大家快去领取吧！", "这个版本的新英雄太强了，",
                                     "有没有一起组队的朋友？", "Great game, ", "周末一起上分！"};
      for (int i = 0; i < kPosts; ++i) {
        ui::AttributedString post;
        for (int p = 0; p <= i % 9; ++p) post.append(ui::AttributedString(phrases[(i + p) % 6], plain));
        f.layouts.push_back(ui::RichTextLayout::layout(container, post));
        f.heights.push_back(f.layouts.back()->textBoundingSize().height + 2 * kPadding);
      }
      return f;
    }();
    return feed;
  }
  const std::shared_ptr<const ui::RichTextLayout>& layout(long row) const { return layouts[row % kPosts]; }
  double height(long row) const { return heights[row % kPosts]; }
};

class PostCell : public ui::TableViewCell {
 public:
  PostCell() : TableViewCell(ui::TableViewCellStyle::Default, "post") {
    label_->setIgnoreCommonProperties(true);
    contentView()->addSubview(label_);
  }
  void show(const std::shared_ptr<const ui::RichTextLayout>& layout) {
    label_->setTextLayout(layout);
    setNeedsLayout();
  }
  std::shared_ptr<const ui::RichTextLayout> shown() const { return label_->textLayout(); }
  void layoutSubviews() override {
    TableViewCell::layoutSubviews();
    label_->setFrame(contentView()->bounds().inset(ui::EdgeInsets(kPadding, 16, kPadding, 16)));
  }

 private:
  std::shared_ptr<ui::RichTextLabel> label_ = ui::RichTextLabel::make();
};

struct Posts : ui::TableViewDataSource, ui::TableViewDelegate {
  explicit Posts(long rows) : rows(rows) {}
  long rows;
  long numberOfRowsInSection(ui::TableView&, long) override { return rows; }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& p) override {
    auto cell = std::static_pointer_cast<PostCell>(table.dequeueReusableCell("post", p));
    cell->show(Feed::shared().layout(p.row));
    return cell;
  }
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override {
    return Feed::shared().height(p.row);
  }
};

// Whether every cell on screen shows its row's post (`rowOf` tells a cell's row).
template <typename Cells, typename RowOf>
bool showsTheirRows(const Cells& cells, RowOf rowOf) {
  for (const auto& cell : cells) {
    auto post = std::static_pointer_cast<PostCell>(cell);
    if (post->shown() != Feed::shared().layout(rowOf(cell))) return false;
  }
  return !cells.empty();
}

void BM_TableScrollStep(benchmark::State& state) {
  base::RunLoop::main();
  auto posts = std::make_shared<Posts>(state.range(0));
  auto table = ui::TableView::make(ui::Rect(0, 0, kWidth, kHeight));
  table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  table->registerCellBuilder("post", [] { return std::make_shared<PostCell>(); });
  table->setDataSource(posts);
  table->setDelegate(posts);
  table->layoutIfNeeded();
  const double limit = table->maximumContentOffset().y;
  double y = 0;
  for (auto _ : state) {
    y += kStep;
    if (y > limit) y = 0;
    table->setContentOffset(ui::Point(0, y));
    table->layoutIfNeeded();
  }
  auto rows = table->indexPathsForVisibleRows();
  auto cells = table->visibleCells();
  if (!showsTheirRows(cells, [&](const ui::TableViewCellPtr& c) { return table->indexPathForCell(*c)->row; }))
    state.SkipWithError("the table does not show its rows' posts");
  state.counters["cells"] = static_cast<double>(cells.size() + table->queuedCellCount());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TableScrollStep)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::o1);

// The floor: the rows in view kept in order, with their cells; a step moves the bounds,
// gives back the cells of rows that left, and fills, places and lays out the cells of rows
// that came into view.
void BM_TableScrollStepFloor(benchmark::State& state) {
  base::RunLoop::main();
  const Feed& feed = Feed::shared();
  const long rowCount = state.range(0);
  auto screen = ui::View::make(ui::Rect(0, 0, kWidth, kHeight));
  struct Shown {
    long row;
    double top;
    std::shared_ptr<PostCell> cell;
  };
  std::deque<Shown> shown;
  std::vector<std::shared_ptr<PostCell>> spare;
  double total = 0;
  for (long r = 0; r < rowCount; ++r) total += feed.height(r);
  const double limit = std::max(0.0, total - kHeight);

  auto take = [&](long row, double top) {
    std::shared_ptr<PostCell> cell;
    if (spare.empty()) {
      cell = std::make_shared<PostCell>();
    } else {
      cell = std::move(spare.back());
      spare.pop_back();
    }
    cell->show(feed.layout(row));
    cell->setFrame(ui::Rect(0, top, kWidth, feed.height(row)));
    screen->addSubview(cell);
    return Shown{row, top, cell};
  };
  auto giveBack = [&](Shown& s) {
    s.cell->removeFromSuperview();
    spare.push_back(std::move(s.cell));
  };
  // Fills the screen from its top edge down.
  auto fill = [&](double y) {
    while (!shown.empty()) {
      giveBack(shown.back());
      shown.pop_back();
    }
    long row = 0;
    double top = 0;
    while (row < rowCount && top + feed.height(row) <= y) top += feed.height(row++);
    for (; row < rowCount && top < y + kHeight; top += feed.height(row++)) shown.push_back(take(row, top));
  };

  double y = 0;
  fill(y);
  screen->layoutIfNeeded();
  for (auto _ : state) {
    y += kStep;
    if (y > limit) {
      y = 0;
      fill(y);
    }
    screen->setBounds(ui::Rect(0, y, kWidth, kHeight));
    while (!shown.empty() && shown.front().top + feed.height(shown.front().row) <= y) {
      giveBack(shown.front());
      shown.pop_front();
    }
    while (!shown.empty() && shown.back().row + 1 < rowCount) {
      double top = shown.back().top + feed.height(shown.back().row);
      if (top >= y + kHeight) break;
      shown.push_back(take(shown.back().row + 1, top));
    }
    screen->layoutIfNeeded();
  }
  std::vector<std::shared_ptr<PostCell>> cells;
  for (auto& s : shown) cells.push_back(s.cell);
  size_t at = 0;
  if (!showsTheirRows(cells, [&](const std::shared_ptr<PostCell>&) { return shown[at++].row; }))
    state.SkipWithError("the floor does not show its rows' posts");
  state.counters["cells"] = static_cast<double>(shown.size() + spare.size());
}
BENCHMARK(BM_TableScrollStepFloor)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithGoals(argc, argv,
                             {{"table scroll step, 100,000 rows", "BM_TableScrollStep/100000",
                               "BM_TableScrollStepFloor/100000", 2.0}});
}
