/*
 * Covers the table, scroll-view and nib helpers: scrolling a table to its end, separator and
 * selection looks, centring a rect in a scroll view, and loading the first view that a registered
 * nib builds. Rows feeds the table a fixed number of default-style cells.
 */
#include <gtest/gtest.h>

#include "kestrel/core/views/table_additions.h"
#include "kestrel/core/skin/configuration.h"
#include "platform/ui/controllers/nib.h"
#include "platform/ui/scroll/scroll_view.h"
#include "platform/ui/table/table_view.h"
#include "platform/ui/table/table_view_cell.h"
#include "tests/support/fixture.h"

namespace {

// Data source with count_ rows in every section, making a new cell for each row asked for.
class Rows : public ui::TableViewDataSource {
 public:
  explicit Rows(long count) : count_(count) {}
  long numberOfRowsInSection(ui::TableView&, long) override { return count_; }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
    return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "cell");
  }

 private:
  long count_;
};

class TableAdditionsTest : public test::KestrelTest {};

TEST_F(TableAdditionsTest, ScrollToTheLastRow) {
  auto table = std::make_shared<ui::TableView>(ui::Rect{0, 0, 320, 440});
  auto empty = std::make_shared<Rows>(0);
  table->setDataSource(empty);
  table->layoutIfNeeded();
  UITableViewAdditions::scrollToBottomAnimated(*table, false);  // nothing to scroll to
  EXPECT_EQ(table->contentOffset(), (ui::Point{0, 0}));

  auto rows = std::make_shared<Rows>(30);  // 30 rows of 44 points
  table->setDataSource(rows);
  table->reloadData();
  table->layoutIfNeeded();
  UITableViewAdditions::scrollToBottomAnimated(*table, false);
  // The content is 30 × 44 = 1320 points tall in a 440-point table, so the last row sits at the
  // bottom when the offset is 1320 − 440 = 880.
  EXPECT_EQ(table->contentOffset().y, 30 * 44 - 440);
}

TEST_F(TableAdditionsTest, SeparatorAndSelectionLooks) {
  ui::TableView table({0, 0, 320, 440});
  // The helper returns the insets it applies, and the same left inset also becomes the table's
  // layout margin.
  EXPECT_EQ(UITableViewAdditions::configuraTableViewNormalSeparatorInset(table, 12), (ui::EdgeInsets{0, 12, 0, 0}));
  EXPECT_EQ(table.layoutMargins(), (ui::EdgeInsets{0, 12, 0, 0}));
  UITableViewAdditions::configuraTableViewNoneSeparator(table);
  EXPECT_EQ(table.separatorStyle(), ui::TableViewCellSeparatorStyle::None);
  UITableViewAdditions::configuraNoneSepatorLineOnFooter(table);
  // The check is only that the helper has installed some footer view.
  EXPECT_TRUE(table.tableFooterView());

  ui::TableViewCell cell(ui::TableViewCellStyle::Default, "cell");
  // The first call creates the selected background in the theme's main background colour.
  UITableViewCellAdditions::setupSelectStyle(cell);
  auto selected = cell.selectedBackgroundView();
  ASSERT_TRUE(selected);
  EXPECT_EQ(selected->backgroundColor(), Configuration::mainBackgroundColor());
  UITableViewCellAdditions::setupSelectStyle(cell);  // already in the theme colour: kept
  EXPECT_EQ(cell.selectedBackgroundView(), selected);
}

TEST_F(TableAdditionsTest, CentredScrollAndNibs) {
  ui::ScrollView scroll({0, 0, 100, 100});
  scroll.setContentSize({1000, 1000});
  UIScrollViewAdditions::scrollRectToVisibleCenteredOn(scroll, {400, 500, 20, 20}, false);
  // The target's centre is (410, 510); taking half the 100×100 view off each axis gives an offset
  // of (360, 460).
  EXPECT_EQ(scroll.contentOffset(), (ui::Point{360, 460}));

  // An unknown nib name yields null.
  EXPECT_EQ(NibInitHelper::loadNibInitWithNibName("NoSuchNib"), nullptr);
  ui::Nib::registerBuilder("TwoViews", [](const std::shared_ptr<ui::Responder>&) {
    auto first = ui::View::make();
    first->setTag(1);
    return std::vector<ui::ViewPtr>{first, ui::View::make()};
  });
  // The builder returns two views; the helper hands back the first, which carries tag 1.
  auto view = NibInitHelper::loadNibInitWithNibName("TwoViews");
  ASSERT_TRUE(view);
  EXPECT_EQ(view->tag(), 1);
}

}  // namespace
