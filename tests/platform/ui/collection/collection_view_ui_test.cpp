/*
 * Exercises CollectionView with the built-in flow layout and with a custom waterfall layout, using
 * one Items object as both data source and delegate. Items answers the count of each section, tags
 * each cell with section × 1000 + row, can override item sizes per section, can refuse selection,
 * and logs select and deselect calls so their order can be checked. The fixture's make registers
 * the cell builder and header class, attaches Items, adds the view to the window and runs one idle
 * pass so cells exist before any check. Tests cover frame placement, virtualised scrolling with
 * cell reuse, selection, batch updates and a reload during a touch.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/base/run_loop.h"
#include "platform/ui/collection/collection_view.h"
#include "platform/ui/controls/switch.h"
#include "platform/ui/testing/input.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

using namespace ui;

// Defaults to one section of 7 items.
struct Items : CollectionViewDataSource, CollectionViewDelegateFlowLayout {
  std::vector<long> counts{7};
  std::map<long, Size> sectionItemSize;
  std::vector<std::string> calls;
  std::function<bool(const IndexPath&)> shouldSelect;
  int cellsMade = 0;

  long numberOfSectionsInCollectionView(CollectionView&) override { return static_cast<long>(counts.size()); }
  long numberOfItemsInSection(CollectionView&, long s) override { return counts[s]; }
  // The tag maps a cell back to its index path; in section 0 it equals the row.
  CollectionViewCellPtr cellForItemAtIndexPath(CollectionView& c, const IndexPath& p) override {
    auto cell = c.dequeueReusableCell("cell", p);
    cell->setTag(p.section * 1000 + p.row);
    return cell;
  }
  CollectionReusableViewPtr viewForSupplementaryElementOfKind(CollectionView& c, const std::string& kind,
                                                              const IndexPath& p) override {
    return c.dequeueReusableSupplementaryView(kind, "header", p);
  }
  // Returning nullopt leaves the item at the layout's own item size.
  std::optional<Size> sizeForItemAtIndexPath(CollectionView&, CollectionViewLayout&, const IndexPath& p) override {
    auto it = sectionItemSize.find(p.section);
    return it == sectionItemSize.end() ? std::nullopt : std::optional<Size>(it->second);
  }
  bool shouldSelectItemAtIndexPath(CollectionView&, const IndexPath& p) override {
    // With no predicate set, every item may be selected.
    return shouldSelect ? shouldSelect(p) : true;
  }
  void didSelectItemAtIndexPath(CollectionView&, const IndexPath& p) override { calls.push_back("select " + p.description()); }
  void didDeselectItemAtIndexPath(CollectionView&, const IndexPath& p) override {
    calls.push_back("deselect " + p.description());
  }
};

// Two columns of 170-point-wide items whose heights vary; each item goes under the shorter
// column (a waterfall).
class TwoColumns : public CollectionViewLayout {
 public:
  std::vector<Rect> frames;
  double height = 0;
  int prepared = 0;
  // Counts each preparation so tests can see when the layout is rebuilt. Heights cycle 100, 150,
  // 200 and each item goes to the shorter column, column 0 on a tie: item 0 at (10, 0, 170, 100),
  // item 1 at (190, 0, 170, 150), item 2 back at (10, 110, 170, 200) since 110 < 160.
  void prepareLayout() override {
    ++prepared;
    frames.clear();
    double col[2] = {0, 0};
    auto view = collectionView();
    long n = view->numberOfItemsInSection(0);
    for (long i = 0; i < n; ++i) {
      int c = col[1] < col[0] ? 1 : 0;
      double h = 100 + (i % 3) * 50;
      frames.emplace_back(10 + c * 180, col[c], 170, h);
      col[c] += h + 10;
    }
    // Content height is the taller column, including its trailing 10-point gap.
    height = std::max(col[0], col[1]);
  }
  Size collectionViewContentSize() const override { return Size(collectionView()->bounds().width(), height); }
  // Only frames meeting the rectangle are returned, which lets the view build cells for visible
  // items alone.
  std::vector<LayoutAttributes> layoutAttributesForElementsInRect(const Rect& r) const override {
    std::vector<LayoutAttributes> out;
    for (size_t i = 0; i < frames.size(); ++i)
      if (frames[i].intersects(r)) out.push_back(LayoutAttributes::forCell(IndexPath(0, static_cast<long>(i)), frames[i]));
    return out;
  }
  std::optional<LayoutAttributes> layoutAttributesForItemAtIndexPath(const IndexPath& p) const override {
    // Anything outside section 0 or the prepared frames has no attributes.
    if (p.section != 0 || p.row < 0 || p.row >= static_cast<long>(frames.size())) return std::nullopt;
    return LayoutAttributes::forCell(p, frames[static_cast<size_t>(p.row)]);
  }
};

class CollectionViewTest : public test::UITest {
 protected:
  std::shared_ptr<CollectionView> make(CollectionViewLayoutPtr layout, Rect frame = Rect(0, 0, 320, 480)) {
    auto view = CollectionView::make(frame, std::move(layout));
    // Counts builds, so tests can tell new cells from reused ones.
    view->registerCellBuilder("cell", [this] {
      ++items->cellsMade;
      return std::make_shared<CollectionViewCell>();
    });
    view->registerSupplementaryClass<CollectionReusableView>(kCollectionElementKindSectionHeader, "header");
    view->setDataSource(items);
    view->setDelegate(items);
    window->addSubview(view);
    runUntilIdle();
    return view;
  }
  std::shared_ptr<Items> items = std::make_shared<Items>();
};

TEST_F(CollectionViewTest, FlowLayoutPlacesLinesSectionsAndHeaders) {
  auto flow = CollectionViewFlowLayout::make();
  flow->setItemSize(Size(90, 50));
  flow->setSectionInset(EdgeInsets(5, 10, 15, 10));
  flow->setHeaderReferenceSize(Size(0, 30));
  items->counts = {8, 2};
  // Section 0 keeps the layout's 90 by 50 size; section 1's items are sized by Items.
  items->sectionItemSize[1] = Size(300, 40);  // the delegate's answer for section 1
  auto view = make(flow);
  auto frameOf = [&](long s, long i) { return view->layoutAttributesForItemAtIndexPath(IndexPath(s, i))->frame; };
  // 300 points across: three items a line, the spare 30 points shared (gaps of 15 + 10).
  EXPECT_EQ(frameOf(0, 0), Rect(10, 35, 90, 50));
  // Items at x 10, 115 and 220 leave 15 points between them; the line's y is header 30 + top inset
  // 5 = 35.
  EXPECT_EQ(frameOf(0, 1), Rect(115, 35, 90, 50));
  EXPECT_EQ(frameOf(0, 2), Rect(220, 35, 90, 50));
  // Next line: 35 + 50 + 10 line spacing = 95.
  EXPECT_EQ(frameOf(0, 3), Rect(10, 95, 90, 50));
  // The last line keeps the columns of the line above.
  EXPECT_EQ(frameOf(0, 6), Rect(10, 155, 90, 50));
  EXPECT_EQ(frameOf(0, 7), Rect(115, 155, 90, 50));
  // Section 1 starts after the bottom inset, with its header.
  auto header = view->supplementaryViewForElementKind(kCollectionElementKindSectionHeader, IndexPath(1, 0));
  ASSERT_TRUE(header);
  EXPECT_EQ(header->frame(), Rect(0, 220, 320, 30));
  EXPECT_EQ(frameOf(1, 0), Rect(10, 255, 300, 40));
  EXPECT_EQ(frameOf(1, 1), Rect(10, 305, 300, 40));
  // Content height: 305 + 40 + 15 bottom inset = 360.
  EXPECT_EQ(view->contentSize(), Size(320, 360));
  // (150, 100) lies in the second line (95 to 145) and the second column (115 to 205), which is
  // item 4.
  EXPECT_EQ(view->indexPathForItemAtPoint(Point(150, 100)), IndexPath(0, 4));
  EXPECT_FALSE(view->indexPathForItemAtPoint(Point(107, 100)));  // in a gap

  // Scrolling horizontally the lines are columns.
  flow->setScrollDirection(CollectionViewScrollDirection::Horizontal);
  flow->setHeaderReferenceSize(Size());
  flow->setSectionInset(EdgeInsets());
  flow->setMinimumLineSpacing(0);
  items->sectionItemSize[1] = Size(320, 480);
  // Layout changes take effect on the next layout pass.
  view->layoutIfNeeded();
  // In 480 points of height the 8 items of section 0 fit one column 60 points apart (6 × 60 =
  // 360), so section 1 starts at x 90, each 320-wide item in its own column with no line spacing.
  EXPECT_EQ(frameOf(0, 6), Rect(0, 360, 90, 50));  // section 0 is one column
  EXPECT_EQ(frameOf(1, 0), Rect(90, 0, 320, 480));
  EXPECT_EQ(frameOf(1, 1), Rect(410, 0, 320, 480));
}

TEST_F(CollectionViewTest, CustomTwoColumnLayoutIsVirtualised) {
  // 1000 items, far more than fit, so that only visible ones should get cells.
  auto layout = std::make_shared<TwoColumns>();
  items->counts = {1000};
  auto view = make(layout);
  // The first display prepares the layout once.
  EXPECT_EQ(layout->prepared, 1);
  EXPECT_EQ(view->layoutAttributesForItemAtIndexPath(IndexPath(0, 1))->frame, Rect(190, 0, 170, 150));
  EXPECT_EQ(view->layoutAttributesForItemAtIndexPath(IndexPath(0, 2))->frame, Rect(10, 110, 170, 200));
  auto first = view->visibleCells().size();
  EXPECT_LT(first, 12u);
  // Drags 2000 points upward over 0.5 s; advance lets the scroll settle.
  view->simulateDrag(Point(0, -2000), 0.5);
  advance(5);
  // Scrolling reuses cells: at most 4 builds beyond the first screen.
  EXPECT_LE(items->cellsMade, static_cast<int>(first) + 4);
  for (const auto& p : view->indexPathsForVisibleItems()) {
    auto cell = view->cellForItemAtIndexPath(p);
    EXPECT_EQ(cell->tag(), p.row);
    // Each visible cell sits at the layout's frame for its row and inside the visible bounds.
    EXPECT_EQ(cell->frame(), layout->frames[static_cast<size_t>(p.row)]);
    EXPECT_TRUE(cell->frame().intersects(view->bounds()));
  }
  EXPECT_EQ(layout->prepared, 1);  // scrolling does not prepare again
  // Only an invalidation makes the next layout pass prepare again.
  layout->invalidateLayout();
  view->layoutIfNeeded();
  EXPECT_EQ(layout->prepared, 2);
}

TEST_F(CollectionViewTest, SelectionSingleMultipleAndRefused) {
  auto flow = CollectionViewFlowLayout::make();
  flow->setItemSize(Size(100, 100));
  auto view = make(flow);
  auto cell = [&](long i) { return view->cellForItemAtIndexPath(IndexPath(0, i)); };
  input::tap(cell(0));
  input::tap(cell(1));
  // With single selection, tapping item 1 first deselects item 0.
  EXPECT_EQ(items->calls, (std::vector<std::string>{"select {0, 0}", "deselect {0, 0}", "select {0, 1}"}));
  EXPECT_TRUE(cell(1)->isSelected());
  EXPECT_FALSE(cell(0)->isSelected());

  items->calls.clear();
  // Refuses item 2; in multiple mode a tap on an item already selected deselects it.
  items->shouldSelect = [](const IndexPath& p) { return p.row != 2; };
  view->setAllowsMultipleSelection(true);
  input::tap(cell(2));
  input::tap(cell(3));
  input::tap(cell(1));
  // The tap on item 2 gave no call, item 3 joined the selection and item 1 left it.
  EXPECT_EQ(items->calls, (std::vector<std::string>{"select {0, 3}", "deselect {0, 1}"}));
  EXPECT_EQ(view->indexPathsForSelectedItems(), std::vector<IndexPath>{IndexPath(0, 3)});
}

TEST_F(CollectionViewTest, BatchUpdatesKeepCellsAndReportMismatches) {
  auto flow = CollectionViewFlowLayout::make();
  flow->setItemSize(Size(100, 100));
  items->counts = {4};
  auto view = make(flow);
  auto kept = view->cellForItemAtIndexPath(IndexPath(0, 2));
  view->selectItemAtIndexPath(IndexPath(0, 2), false, CollectionViewScrollPosition::None);
  std::vector<bool> done;
  items->counts = {5};
  // Inserting at row 0 moves every existing item down one; the count goes 4 to 5, matching the one
  // insertion.
  view->performBatchUpdates([&] { view->insertItems({IndexPath(0, 0)}); }, [&](bool ok) { done.push_back(ok); });
  runUntilIdle();
  // The cell and selection that were at row 2 move to row 3 instead of being rebuilt.
  EXPECT_EQ(view->cellForItemAtIndexPath(IndexPath(0, 3)), kept);
  EXPECT_EQ(view->indexPathsForSelectedItems(), std::vector<IndexPath>{IndexPath(0, 3)});
  EXPECT_EQ(view->visibleCells().size(), 5u);

  // 5 items minus one deletion would be 4, not 9.
  items->counts = {9};  // does not match one deletion
  view->performBatchUpdates([&] { view->deleteItems({IndexPath(0, 1)}); }, [&](bool ok) { done.push_back(ok); });
  runUntilIdle();
  // The mismatched batch reports false; the view then takes the data source's 9 items and drops
  // the selection.
  EXPECT_EQ(done, (std::vector<bool>{true, false}));
  EXPECT_EQ(view->numberOfItemsInSection(0), 9);
  EXPECT_TRUE(view->indexPathsForSelectedItems().empty());
}

}  // namespace

namespace {

// A reload that comes while a finger is on an item's switch gives each item its own cell back:
// the switch touched takes the tap.
TEST_F(CollectionViewTest, AReloadUnderAFingerLeavesEachItemItsCellAndItsSwitchTheTap) {
  items->counts = {4};
  // Built directly instead of through make, to register a builder whose cells each hold a switch.
  auto view = CollectionView::make(Rect(0, 0, 320, 480), std::make_shared<CollectionViewFlowLayout>());
  view->registerCellBuilder("cell", [] {
    auto cell = std::make_shared<CollectionViewCell>();
    cell->contentView()->addSubview(Switch::make(Rect(0, 0, 51, 31)));
    return cell;
  });
  view->setDataSource(items);
  view->setDelegate(items);
  window->addSubview(view);
  runUntilIdle();
  auto switchAt = [&](long item) {
    auto cell = view->cellForItemAtIndexPath(IndexPath(0, item));
    // The switch is the content view's first subview; an item without a cell gives nullptr.
    return cell ? std::dynamic_pointer_cast<Switch>(cell->contentView()->subviews().front()) : nullptr;
  };
  for (long item = 0; item < 4; ++item) {
    SCOPED_TRACE(item);
    auto touched = switchAt(item);
    ASSERT_TRUE(touched);
    // Scheduled 0.02 s ahead so the reload can land while the tap is still in progress.
    base::RunLoop::main().after(0.02, [view] { view->reloadData(); });
    ASSERT_TRUE(input::tap(touched));
    EXPECT_EQ(switchAt(item).get(), touched.get());
    // Only the touched item's switch is on; no other switch took the tap.
    for (long other = 0; other < 4; ++other) EXPECT_EQ(switchAt(other)->isOn(), other == item) << other;
    // Turned back off so the next round starts with every switch off.
    touched->setOn(false);
  }
}

}  // namespace
