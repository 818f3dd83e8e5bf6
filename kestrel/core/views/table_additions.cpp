/*
 * Free helper functions that set separators, margins, backgrounds and scrolling on tables, cells
 * and scroll views, each acting directly on the object passed in and keeping no state of its own.
 */
#include "kestrel/core/views/table_additions.h"

#include "kestrel/core/skin/configuration.h"
#include "platform/ui/controllers/nib.h"
#include "platform/ui/scroll/scroll_view.h"
#include "platform/ui/table/table_view.h"
#include "platform/ui/table/table_view_cell.h"

namespace UITableViewAdditions {

// These answer true for any table, without looking at it.
bool validateSeparatorInset(const ui::TableView&) { return true; }
bool validateLayoutMargins(const ui::TableView&) { return true; }
bool validateSectionIndexBackgroundColor(const ui::TableView&) { return true; }

void configuraTableViewNormalSeparatorInset(ui::TableView& table) {
  table.setSeparatorInset(ui::EdgeInsets::zero());
  table.setLayoutMargins(ui::EdgeInsets::zero());
}

// Only the left edge changes; the top, bottom and right keep the table's current separator inset,
// and the layout margins take the same whole inset.
ui::EdgeInsets configuraTableViewNormalSeparatorInset(ui::TableView& table, double left) {
  ui::EdgeInsets inset = table.separatorInset();
  inset.left = left;
  table.setSeparatorInset(inset);
  table.setLayoutMargins(inset);
  return inset;
}

// Unlike the one-argument overload, this keeps the current top, bottom and right of the separator
// inset.
void configuraTableViewNormalSeparator(ui::TableView& table) { configuraTableViewNormalSeparatorInset(table, 0); }

// A new empty view becomes the footer each call, replacing any footer already set.
void configuraNoneSepatorLineOnFooter(ui::TableView& table) { table.setTableFooterView(ui::View::make()); }

void configuraTableViewNoneSeparator(ui::TableView& table) {
  table.setSeparatorColor(ui::Color::clear());
  table.setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
}

void configuraNormalGroupedWithBackGroundColor(ui::TableView& table, const ui::Color& color) {
  // The background takes the table's bounds at the time of the call.
  auto background = ui::View::make(table.bounds());
  background->setBackgroundColor(color);
  table.setBackgroundView(background);
}

void configuraClearBackgroundColorForSectionIndex(ui::TableView& table) {
  table.setSectionIndexBackgroundColor(ui::Color::clear());
}

void scrollToBottomAnimated(ui::TableView& table, bool animated) {
  // Only section 0 is counted; with no sections, or an empty section 0, nothing scrolls. With 5
  // rows, row 4 is brought to the bottom.
  long rows = table.numberOfSections() > 0 ? table.numberOfRowsInSection(0) : 0;
  if (rows <= 0) return;
  table.scrollToRowAtIndexPath(ui::IndexPath::forRow(rows - 1, 0), ui::TableViewScrollPosition::Bottom, animated);
}

}  // namespace UITableViewAdditions

namespace UITableViewCellAdditions {

bool validateSeparatorInset(const ui::TableViewCell&) { return true; }
bool validateLayoutMargins(const ui::TableViewCell&) { return true; }

void configuraTableViewNormalSeparatorInset(ui::TableViewCell& cell) {
  cell.setSeparatorInset(ui::EdgeInsets::zero());
  cell.setLayoutMargins(ui::EdgeInsets::zero());
}

void setupSelectStyle(ui::TableViewCell& cell) {
  ui::Color theme = Configuration::mainBackgroundColor();
  const auto& current = cell.selectedBackgroundView();
  // When the selected background already has a colour equal to the theme colour, it is kept, so
  // repeated calls do not replace it.
  if (current && current->backgroundColor() && isEqualFirstColor(*current->backgroundColor(), theme)) return;
  auto selected = ui::View::make(cell.bounds());
  selected->setBackgroundColor(theme);
  cell.setSelectedBackgroundView(selected);
}

bool isEqualFirstColor(const ui::Color& first, const ui::Color& second) { return first == second; }

}  // namespace UITableViewCellAdditions

namespace UIScrollViewAdditions {

void scrollRectToVisibleCenteredOn(ui::ScrollView& scrollView, const ui::Rect& rect, bool animated) {
  ui::Size size = scrollView.frame().size;
  // For a scroll view 320×480 and a rect at (100, 1000) sized 40×40, the centre is (120, 1020) and
  // the rect asked for is (-40, 780, 320, 480).
  ui::Point centre{rect.x() + rect.width() / 2, rect.y() + rect.height() / 2};
  scrollView.scrollRectToVisible({centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height},
                                 animated);
}

}  // namespace UIScrollViewAdditions

namespace NibInitHelper {

ui::ViewPtr loadNibInitWithNibName(const std::string& name) {
  auto views = ui::Nib::instantiate(name);
  // An empty result gives null; otherwise only the first top-level view is kept.
  return views.empty() ? nullptr : views.front();
}

}  // namespace NibInitHelper
