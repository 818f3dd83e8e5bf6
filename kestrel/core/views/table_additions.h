#pragma once
// Separator, footer and background settings of tables and cells (UITableViewAdditions,
// UITableViewCellAdditions), the scroll to a table's last row, the centred scroll of
// scroll views (UIScrollViewAdditions) and nib loading (NibInitHelper). Main thread.
#include <memory>
#include <string>

#include "platform/ui/geometry/color.h"
#include "platform/ui/geometry/geometry.h"
#include "platform/ui/views/view.h"

namespace ui {
class ScrollView;
class TableView;
class TableViewCell;
}  // namespace ui

namespace UITableViewAdditions {

// Whether the table takes these settings (every table here does).
bool validateSeparatorInset(const ui::TableView& table);
bool validateLayoutMargins(const ui::TableView& table);
bool validateSectionIndexBackgroundColor(const ui::TableView& table);
// Separator inset and layout margins zero.
void configuraTableViewNormalSeparatorInset(ui::TableView& table);
// Separator inset and layout margins become the current separator inset with its left
// replaced by `left`; that inset is returned.
ui::EdgeInsets configuraTableViewNormalSeparatorInset(ui::TableView& table, double left);
void configuraTableViewNormalSeparator(ui::TableView& table);
// An empty footer, so no separators show below the last row.
void configuraNoneSepatorLineOnFooter(ui::TableView& table);
// No separators.
void configuraTableViewNoneSeparator(ui::TableView& table);
// A background view over the table's bounds in the colour.
void configuraNormalGroupedWithBackGroundColor(ui::TableView& table, const ui::Color& color);
void configuraClearBackgroundColorForSectionIndex(ui::TableView& table);
// The last row of section 0 scrolled to the bottom; nothing for an empty section.
void scrollToBottomAnimated(ui::TableView& table, bool animated);

}  // namespace UITableViewAdditions

namespace UITableViewCellAdditions {

bool validateSeparatorInset(const ui::TableViewCell& cell);
bool validateLayoutMargins(const ui::TableViewCell& cell);
// Separator inset and layout margins zero.
void configuraTableViewNormalSeparatorInset(ui::TableViewCell& cell);
// The selected background becomes a view in the theme background colour, unless it
// already is one.
void setupSelectStyle(ui::TableViewCell& cell);
bool isEqualFirstColor(const ui::Color& first, const ui::Color& second);

}  // namespace UITableViewCellAdditions

namespace UIScrollViewAdditions {

// Scrolls to the rectangle of the scroll view's own size centred on the rectangle's centre.
void scrollRectToVisibleCenteredOn(ui::ScrollView& scrollView, const ui::Rect& rect, bool animated);

}  // namespace UIScrollViewAdditions

namespace NibInitHelper {

// The first top-level view of the nib (no owner); null when there is no such nib.
ui::ViewPtr loadNibInitWithNibName(const std::string& name);

}  // namespace NibInitHelper
