#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/base/run_loop.h"
#include "platform/ui/controllers/nib.h"
#include "platform/ui/controls/switch.h"
#include "platform/ui/table/table_view.h"
#include "platform/ui/testing/input.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

using namespace ui;

// A table of text rows in sections, counting the cells it had to make.
struct TableRows : TableViewDataSource, TableViewDelegate {
  std::vector<std::vector<std::string>> sections;
  std::vector<std::string> calls;
  std::set<IndexPath> displayed;
  int cellsMade = 0;
  bool editable = false;
  std::optional<double> fixedHeight;
  std::function<double(const IndexPath&)> heightOf;  // before fixedHeight
  std::function<std::optional<IndexPath>(const IndexPath&)> redirect;

  long numberOfSections(TableView&) override { return static_cast<long>(sections.size()); }
  long numberOfRowsInSection(TableView&, long s) override { return static_cast<long>(sections[s].size()); }
  TableViewCellPtr cellForRowAtIndexPath(TableView& t, const IndexPath& p) override {
    auto cell = t.dequeueReusableCell("row", p);
    cell->textLabel()->setText(sections[p.section][p.row]);
    return cell;
  }
  std::optional<std::string> titleForHeaderInSection(TableView&, long s) override {
    return sections.size() > 1 ? std::optional<std::string>("S" + std::to_string(s)) : std::nullopt;
  }
  bool canEditRowAtIndexPath(TableView&, const IndexPath&) override { return editable; }
  void commitEditingStyle(TableView& t, TableViewCellEditingStyle, const IndexPath& p) override {
    calls.push_back("commit " + p.description());
    sections[p.section].erase(sections[p.section].begin() + p.row);
    t.deleteRows({p});
  }
  std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath& p) override {
    return heightOf ? std::optional<double>(heightOf(p)) : fixedHeight;
  }
  void willDisplayCell(TableView&, TableViewCell&, const IndexPath& p) override { displayed.insert(p); }
  void didEndDisplayingCell(TableView&, TableViewCell&, const IndexPath& p) override { displayed.erase(p); }
  std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, const IndexPath& p) override {
    calls.push_back("willSelect " + p.description());
    return redirect ? redirect(p) : p;
  }
  void didSelectRowAtIndexPath(TableView&, const IndexPath& p) override { calls.push_back("didSelect " + p.description()); }
  void didDeselectRowAtIndexPath(TableView&, const IndexPath& p) override {
    calls.push_back("didDeselect " + p.description());
  }
};

class TableViewTest : public test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    table = TableView::make(Rect(0, 0, 375, 667));
    rows = std::make_shared<TableRows>();
    table->registerCellBuilder("row", [this] {
      ++rows->cellsMade;
      return TableViewCell::make();
    });
    window->addSubview(table);
  }
  void fill(std::vector<size_t> counts) {
    rows->sections.clear();
    for (size_t s = 0; s < counts.size(); ++s) {
      rows->sections.emplace_back();
      for (size_t r = 0; r < counts[s]; ++r)
        rows->sections.back().push_back(std::to_string(s) + "." + std::to_string(r));
    }
    table->setDataSource(rows);
    table->setDelegate(rows);
    runUntilIdle();
  }
  // The cells shown are exactly the rows in view, each once, in place, with its own text, and
  // the delegate was told of every row that came or went.
  void expectShowsTheRowsInView(const std::string& where) {
    SCOPED_TRACE(where);
    auto wanted = table->indexPathsForRowsInRect(table->bounds());
    ASSERT_EQ(table->indexPathsForVisibleRows(), wanted);
    EXPECT_EQ(rows->displayed, std::set<IndexPath>(wanted.begin(), wanted.end()));
    size_t cellsInTable = 0;
    for (const auto& v : table->subviews()) cellsInTable += std::dynamic_pointer_cast<TableViewCell>(v) ? 1 : 0;
    EXPECT_EQ(cellsInTable, wanted.size());
    for (const auto& p : wanted) {
      auto cell = table->cellForRowAtIndexPath(p);
      ASSERT_TRUE(cell);
      EXPECT_EQ(cell->textLabel()->text(), rows->sections[p.section][p.row]);
      EXPECT_EQ(cell->frame(), table->rectForRowAtIndexPath(p));
    }
  }
  void scrollTo(double y) {
    table->setContentOffset(Point(0, y));
    table->layoutIfNeeded();
  }
  std::vector<std::string> visibleTexts() {
    std::vector<std::string> out;
    for (const auto& p : table->indexPathsForVisibleRows())
      out.push_back(table->cellForRowAtIndexPath(p)->textLabel()->text());
    return out;
  }
  std::shared_ptr<TableView> table;
  std::shared_ptr<TableRows> rows;
};

TEST_F(TableViewTest, HundredThousandRowsKeepAScreenfulOfCellsWhileDragged) {
  fill({100000});
  EXPECT_DOUBLE_EQ(table->contentSize().height, 100000 * 44.0);
  size_t screenful = table->visibleCells().size();
  EXPECT_EQ(screenful, 16u);  // ceil(667 / 44)
  EXPECT_EQ(rows->cellsMade, 16);

  // Several long flings down the list: cells are reused, never many more are made.
  for (int i = 0; i < 5; ++i) {
    table->simulateDrag(Point(0, -300), 0.1);
    advance(4);
  }
  double y = table->contentOffset().y;
  EXPECT_GT(y, 5000);
  EXPECT_LE(rows->cellsMade, 18);
  auto shown = table->indexPathsForVisibleRows();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front().row, static_cast<long>(y / 44));
  EXPECT_EQ(rows->displayed, std::set<IndexPath>(shown.begin(), shown.end()));
  for (const auto& p : shown) {
    auto cell = table->cellForRowAtIndexPath(p);
    EXPECT_EQ(cell->textLabel()->text(), "0." + std::to_string(p.row));
    EXPECT_EQ(cell->frame(), table->rectForRowAtIndexPath(p));
    EXPECT_EQ(cell->superview(), table);
  }
  // A jump to the very end shows the last rows with the same cells.
  table->scrollToRowAtIndexPath(IndexPath(0, 99999), TableViewScrollPosition::Bottom, false);
  EXPECT_EQ(table->indexPathsForVisibleRows().back(), IndexPath(0, 99999));
  EXPECT_LE(rows->cellsMade, 18);
  EXPECT_EQ(table->indexPathForRowAtPoint(Point(10, 44 * 5000 + 1)), IndexPath(0, 5000));
}

// Cells that stay in view while scrolling are left where they are; whatever moves them (the
// separators, the width, rows above) places them again.
TEST_F(TableViewTest, CellsThatStayInViewFollowWhatPlacesThem) {
  fill({200});
  // Whether every visible cell has its row's frame and a separator with these insets.
  auto placed = [&](double left, double right) {
    for (const auto& p : table->indexPathsForVisibleRows()) {
      auto cell = table->cellForRowAtIndexPath(p);
      if (cell->frame() != table->rectForRowAtIndexPath(p)) return false;
      double l = cell->separatorInset() ? cell->separatorInset()->left : left;
      double r = cell->separatorInset() ? cell->separatorInset()->right : right;
      Rect line = cell->separatorView()->frame();
      if (line.x() != l || line.width() != cell->bounds().width() - l - r) return false;
    }
    return true;
  };
  table->setContentOffset(Point(0, 30));
  table->layoutIfNeeded();
  EXPECT_TRUE(placed(15, 0));

  table->setSeparatorInset(EdgeInsets(0, 40, 0, 8));
  table->layoutIfNeeded();
  EXPECT_TRUE(placed(40, 8));

  auto kept = table->cellForRowAtIndexPath(IndexPath(0, 3));
  kept->setSeparatorInset(EdgeInsets(0, 2, 0, 2));
  table->setContentOffset(Point(0, 40));
  table->layoutIfNeeded();
  EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath(0, 3)), kept);
  EXPECT_TRUE(placed(40, 8));
  kept->setSeparatorInset(std::nullopt);

  table->setFrame(Rect(0, 0, 320, 667));
  table->layoutIfNeeded();
  EXPECT_TRUE(placed(40, 8));

  rows->sections[0].insert(rows->sections[0].begin(), "new");
  table->insertRows({IndexPath(0, 0)});
  table->layoutIfNeeded();
  EXPECT_TRUE(placed(40, 8));
  EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath(0, 1))->textLabel()->text(), "0.0");
}

// Small scroll steps and jumps across sections of every size (empty ones too): after each
// step the cells shown are exactly the rows in view, each once, in place, with its own text,
// and the delegate was told of every row that came or went.
TEST_F(TableViewTest, ScrollStepsAcrossSectionsShowExactlyTheRowsInView) {
  fill({3, 0, 5, 40, 1, 0, 30});
  rows->fixedHeight = 31;
  table->reloadData();
  table->layoutIfNeeded();
  const double end = table->maximumContentOffset().y;
  for (double y = 0; y <= end; y += 13) {
    scrollTo(y);
    expectShowsTheRowsInView("offset " + std::to_string(y));
  }
  for (double y : {end, 0.0, end / 2, end / 2 - 400, end / 2 + 250, 40.0}) {
    scrollTo(y);
    expectShowsTheRowsInView("offset " + std::to_string(y));
  }
}

// A step follows the rows in view from where they were: over rows of mixed heights (some of
// none) in sections with headers and footers (one empty), down and back up in steps of every
// size, with an edge exactly on a row's top or bottom, rows inserted between steps, the
// table's height changed, and a cell's own inset changed by a step that brings no row in.
TEST_F(TableViewTest, StepsFollowTheRowsInViewBothWays) {
  rows->heightOf = [](const IndexPath& p) { return p.row % 7 == 3 ? 0.0 : 20 + (p.row * 13 + p.section * 7) % 50; };
  table->setSectionFooterHeight(10);
  fill({12, 0, 60, 5, 40});
  double y = 0;
  for (double step : {7.0, 1.0, 30.0, 120.0, 3.0, -5.0, -44.0, -1.0, -200.0, 61.0, 500.0, -350.0, 9.0}) {
    for (int i = 0; i < 12; ++i) {
      y = std::clamp(y + step, 0.0, table->maximumContentOffset().y);
      scrollTo(y);
      expectShowsTheRowsInView("step " + std::to_string(step) + " to " + std::to_string(y));
    }
  }
  // Edges on a row's top and bottom, reached from either side.
  const double h = table->bounds().height();
  for (IndexPath p : {IndexPath(2, 40), IndexPath(2, 41), IndexPath(3, 0), IndexPath(4, 2), IndexPath(0, 11)}) {
    Rect row = table->rectForRowAtIndexPath(p);
    for (double at : {row.minY() - h - 2, row.minY() - h, row.minY() - h + 0.5, row.minY() - h, row.maxY() - 0.5,
                      row.maxY(), row.maxY() + 3, row.maxY(), row.minY() - h}) {
      scrollTo(std::max(0.0, at));
      expectShowsTheRowsInView("edge of " + p.description() + " at " + std::to_string(at));
    }
  }
  // Rows inserted above and inside the view between two steps.
  scrollTo(900);
  auto& s2 = rows->sections[2];
  s2.insert(s2.begin() + 5, "above");
  s2.insert(s2.begin() + 40, "inside");
  table->insertRows({IndexPath(2, 5), IndexPath(2, 40)});
  for (double at : {900.0, 904.0, 880.0}) {
    scrollTo(at);
    expectShowsTheRowsInView("after the insertion at " + std::to_string(at));
  }
  // A shorter table, then a cell's own inset changed by a step that brings no row in.
  table->setFrame(Rect(0, 0, 375, 300));
  scrollTo(883);
  expectShowsTheRowsInView("shorter");
  auto shown = table->indexPathsForVisibleRows();
  auto cell = table->cellForRowAtIndexPath(shown[1]);
  cell->setSeparatorInset(EdgeInsets(0, 30, 0, 30));
  scrollTo(884);
  ASSERT_EQ(table->indexPathsForVisibleRows(), shown);
  EXPECT_EQ(cell->separatorView()->frame().x(), 30);
  EXPECT_EQ(cell->separatorView()->frame().width(), 375 - 60);
}

TEST_F(TableViewTest, EstimatedAndAutomaticHeightsAreMeasuredOnScreen) {
  struct Tall : TableRows {
    int heightAsked = 0;
    std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath& p) override {
      ++heightAsked;
      return p.row % 2 ? 100.0 : kTableViewAutomaticDimension;
    }
    TableViewCellPtr cellForRowAtIndexPath(TableView& t, const IndexPath& p) override {
      auto cell = TableRows::cellForRowAtIndexPath(t, p);
      if (!cell->contentView()->viewWithTag(7)) {  // content 60 points high
        auto block = View::make(Rect(0, 0, 100, 60));
        block->setTag(7);
        cell->contentView()->addSubview(block);
      }
      return cell;
    }
  };
  auto tall = std::make_shared<Tall>();
  rows = tall;
  table->setEstimatedRowHeight(50);
  fill({1000});
  EXPECT_LT(tall->heightAsked, 40);  // only the rows that came on screen
  EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath(0, 0)).height(), 60);
  EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath(0, 1)), Rect(0, 60, 375, 100));
  EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath(0, 900)).height(), 50);  // still an estimate
}

TEST_F(TableViewTest, PlainHeadersPinToTheTopOfTheirSection) {
  fill({10, 10});
  ASSERT_EQ(table->rectForHeaderInSection(1), Rect(0, 22 + 440, 375, 22));
  table->setContentOffset(Point(0, 100));
  table->layoutIfNeeded();
  EXPECT_EQ(table->headerViewForSection(0)->frame().y(), 100);  // pinned
  table->setContentOffset(Point(0, 450));                        // section 1's header pushes it up
  table->layoutIfNeeded();
  EXPECT_EQ(table->headerViewForSection(0)->frame().y(), 462 - 22);
  EXPECT_EQ(table->headerViewForSection(1)->frame().y(), 462);
  auto header = std::dynamic_pointer_cast<TableViewHeaderFooterView>(table->headerViewForSection(1));
  ASSERT_TRUE(header);
  EXPECT_EQ(header->textLabel()->text(), "S1");

  // A view laid over the list (a failure view) stays over the headers, which stay over the rows.
  auto over = View::make(table->bounds());
  table->addSubview(over);
  table->setContentOffset(Point(0, 120));
  table->layoutIfNeeded();
  const auto& subs = table->subviews();
  auto at = [&subs](const ViewPtr& view) { return std::find(subs.begin(), subs.end(), view) - subs.begin(); };
  EXPECT_EQ(subs.back(), over);
  EXPECT_GT(at(table->headerViewForSection(0)), at(table->cellForRowAtIndexPath(IndexPath(0, 9))));
}

TEST_F(TableViewTest, BatchUpdatesKeepCellsOfRowsThatStay) {
  fill({5, 3});
  auto cellB = table->cellForRowAtIndexPath(IndexPath(0, 2));
  table->selectRowAtIndexPath(IndexPath(0, 3), false);

  // Delete 0.0, insert a row at 0.1, move 1.0 to the end of section 0.
  auto& s0 = rows->sections[0];
  auto& s1 = rows->sections[1];
  s0.erase(s0.begin());
  s0.insert(s0.begin() + 1, "new");
  s0.push_back(s1.front());
  s1.erase(s1.begin());
  table->beginUpdates();
  table->deleteRows({IndexPath(0, 0)});
  table->insertRows({IndexPath(0, 1)});
  table->moveRow(IndexPath(1, 0), IndexPath(0, 5));
  table->endUpdates();
  runUntilIdle();

  EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"0.1", "new", "0.2", "0.3", "0.4", "1.0", "1.1", "1.2"}));
  EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath(0, 2)), cellB);  // the same cell followed its row
  EXPECT_EQ(table->indexPathForSelectedRow(), IndexPath(0, 3));    // so did the selection
  EXPECT_EQ(table->numberOfRowsInSection(1), 2);

  // Counts that do not match the updates: the table reloads instead of failing.
  rows->sections[1].push_back("extra");
  table->deleteRows({IndexPath(1, 0)});
  runUntilIdle();
  EXPECT_EQ(table->numberOfRowsInSection(1), 3);
  EXPECT_EQ(visibleTexts().back(), "extra");
  EXPECT_FALSE(table->indexPathForSelectedRow());
}

TEST_F(TableViewTest, TapsSelectRowsAndScrollingCancelsTheTouch) {
  fill({30});
  auto cell = table->cellForRowAtIndexPath(IndexPath(0, 2));
  ASSERT_TRUE(input::tap(cell));
  EXPECT_EQ(table->indexPathForSelectedRow(), IndexPath(0, 2));
  EXPECT_TRUE(cell->isSelected());
  ASSERT_TRUE(input::tap(table->cellForRowAtIndexPath(IndexPath(0, 4))));
  EXPECT_EQ(rows->calls, (std::vector<std::string>{"willSelect {0, 2}", "didSelect {0, 2}", "willSelect {0, 4}",
                                                   "didDeselect {0, 2}", "didSelect {0, 4}"}));
  EXPECT_FALSE(cell->isSelected());

  // The delegate may redirect or refuse.
  rows->calls.clear();
  rows->redirect = [](const IndexPath& p) { return p.row == 5 ? std::optional<IndexPath>(IndexPath(0, 6)) : std::nullopt; };
  input::tap(table->cellForRowAtIndexPath(IndexPath(0, 5)));
  input::tap(table->cellForRowAtIndexPath(IndexPath(0, 7)));
  EXPECT_EQ(table->indexPathsForSelectedRows(), std::vector<IndexPath>{IndexPath(0, 6)});

  // A drag that scrolls selects nothing.
  rows->calls.clear();
  rows->redirect = nullptr;
  input::drag(table, Point(100, 400), Point(100, 200), 0.3);
  EXPECT_TRUE(rows->calls.empty());
  advance(5);

  // Multiple selection: a second tap on a row deselects it.
  table->setAllowsMultipleSelection(true);
  table->selectRowAtIndexPath(std::nullopt, false);
  auto first = table->indexPathsForVisibleRows().front();
  input::tap(table->cellForRowAtIndexPath(first));
  input::tap(table->cellForRowAtIndexPath(IndexPath(first.section, first.row + 1)));
  EXPECT_EQ(table->indexPathsForSelectedRows().size(), 2u);
  input::tap(table->cellForRowAtIndexPath(first));
  EXPECT_EQ(table->indexPathsForSelectedRows(), std::vector<IndexPath>{IndexPath(first.section, first.row + 1)});
}

// A reply reloads the table while a finger is on a row's switch: each row gets its own cell
// back, so the switch the finger touched takes the tap, and no other row's.
TEST_F(TableViewTest, AReloadUnderAFingerLeavesEachRowItsCellAndItsSwitchTheTap) {
  table->registerCellBuilder("row", [] {
    auto cell = TableViewCell::make();
    cell->setAccessoryView(Switch::make(Rect(0, 0, 51, 31)));
    return cell;
  });
  fill({3});
  auto switchAt = [&](long row) {
    return std::dynamic_pointer_cast<Switch>(table->cellForRowAtIndexPath(IndexPath(0, row))->accessoryView());
  };
  for (long row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    auto touched = switchAt(row);
    base::RunLoop::main().after(0.02, [this] { table->reloadData(); });
    ASSERT_TRUE(input::tap(touched));
    EXPECT_EQ(switchAt(row).get(), touched.get());
    for (long other = 0; other < 3; ++other) EXPECT_EQ(switchAt(other)->isOn(), other == row) << other;
    touched->setOn(false);
  }
  expectShowsTheRowsInView("after the reloads");
}

TEST_F(TableViewTest, SwipeToDeleteCommitsTheRow) {
  fill({5});
  auto cell = table->cellForRowAtIndexPath(IndexPath(0, 1));
  input::swipe(cell, SwipeGestureRecognizer::Left);
  EXPECT_FALSE(cell->showingDeleteConfirmation());  // rows are not editable by default
  rows->editable = true;
  input::swipe(cell, SwipeGestureRecognizer::Left);
  ASSERT_TRUE(cell->showingDeleteConfirmation());
  EXPECT_EQ(table->rowShowingDeleteConfirmation(), IndexPath(0, 1));
  ASSERT_TRUE(input::tap(cell->deleteConfirmationButton()));
  EXPECT_EQ(rows->calls, std::vector<std::string>{"commit {0, 1}"});
  runUntilIdle();
  EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"0.0", "0.2", "0.3", "0.4"}));
  // A tap elsewhere only takes a shown button away.
  input::swipe(table->cellForRowAtIndexPath(IndexPath(0, 0)), SwipeGestureRecognizer::Left);
  input::tap(table->cellForRowAtIndexPath(IndexPath(0, 2)));
  EXPECT_FALSE(table->rowShowingDeleteConfirmation());
  EXPECT_FALSE(table->indexPathForSelectedRow());
}

TEST_F(TableViewTest, RegistrationsHeaderFooterAndQueries) {
  struct NibCell : TableViewCell {
    using TableViewCell::TableViewCell;
    bool awake = false;
    void awakeFromNib() override { awake = true; }
  };
  Nib::registerBuilder("NibCell", [](const std::shared_ptr<Responder>&) {
    return std::vector<ViewPtr>{std::make_shared<NibCell>()};
  });
  table->registerNib("NibCell", "nib");
  auto made = std::dynamic_pointer_cast<NibCell>(table->dequeueReusableCell("nib"));
  ASSERT_TRUE(made);
  EXPECT_TRUE(made->awake);
  EXPECT_EQ(made->reuseIdentifier(), "nib");
  EXPECT_FALSE(table->dequeueReusableCell("unknown"));
  EXPECT_TRUE(table->dequeueReusableCell("unknown", IndexPath()));  // a default cell, logged

  auto header = View::make(Rect(0, 0, 10, 100));
  auto footer = View::make(Rect(0, 0, 10, 30));
  table->setTableHeaderView(header);
  table->setTableFooterView(footer);
  fill({3});
  EXPECT_EQ(header->frame(), Rect(0, 0, 375, 100));
  EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath(0, 0)).y(), 100);
  EXPECT_EQ(footer->frame(), Rect(0, 100 + 3 * 44, 375, 30));
  EXPECT_DOUBLE_EQ(table->contentSize().height, 100 + 3 * 44 + 30);
  EXPECT_EQ(table->numberOfSections(), 1);
  EXPECT_FALSE(table->indexPathForRowAtPoint(Point(10, 50)));  // on the header
  auto cell = table->cellForRowAtIndexPath(IndexPath(0, 1));
  EXPECT_EQ(table->indexPathForCell(*cell), IndexPath(0, 1));
  cell->setSeparatorInset(EdgeInsets());
  table->setNeedsLayout();
  table->layoutIfNeeded();
  EXPECT_EQ(cell->separatorView()->frame(), Rect(0, 43.5, 375, 0.5));
  EXPECT_EQ(cell->contentView()->frame().height(), 43.5);
}

}  // namespace
