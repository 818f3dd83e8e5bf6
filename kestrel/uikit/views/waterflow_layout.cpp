/*
 * Lays out the items of section 0 in equal-width columns, each item going to the column whose
 * bottom is currently highest. prepareLayout resets the column heights to the top inset and places
 * every item in order, so positions depend on item order. The results are cached and returned
 * whole by the query methods. Margins, column count and insets come from the weak delegate when it
 * supplies them. Otherwise they default to 10, 3 and 10 on every side.
 */
#include "kestrel/uikit/views/waterflow_layout.h"

#include <cmath>

#include "platform/ui/collection/collection_view.h"

double BWaterflowLayout::rowMargin() const {
  auto d = delegate.lock();
  // const_cast is needed because the delegate methods take a non-const layout.
  auto value = d ? d->rowMarginInWaterflowLayout(const_cast<BWaterflowLayout&>(*this)) : std::nullopt;
  return value.value_or(10);
}

double BWaterflowLayout::columnMargin() const {
  auto d = delegate.lock();
  auto value = d ? d->columnMarginInWaterflowLayout(const_cast<BWaterflowLayout&>(*this)) : std::nullopt;
  return value.value_or(10);
}

long BWaterflowLayout::columnCount() const {
  auto d = delegate.lock();
  auto value = d ? d->columnCountInWaterflowLayout(const_cast<BWaterflowLayout&>(*this)) : std::nullopt;
  // At least one column: a count below one would place nothing anywhere.
  return std::max(1L, static_cast<long>(std::trunc(value.value_or(3))));
}

ui::EdgeInsets BWaterflowLayout::edgeInsets() const {
  auto d = delegate.lock();
  auto value = d ? d->edgeInsetsInWaterflowLayout(const_cast<BWaterflowLayout&>(*this)) : std::nullopt;
  return value.value_or(ui::EdgeInsets(10, 10, 10, 10));
}

void BWaterflowLayout::prepareLayout() {
  contentHeight_ = 0;
  auto insets = edgeInsets();
  // Every column starts at the top inset.
  columnHeights_.assign(static_cast<size_t>(columnCount()), insets.top);
  attrsArray_.clear();
  auto view = collectionView();
  // With no view or data source, or no sections, the layout stays empty and the content height
  // stays 0.
  if (!view || !view->dataSource()) return;
  if (view->dataSource()->numberOfSectionsInCollectionView(*view) < 1) return;
  long count = view->dataSource()->numberOfItemsInSection(*view, 0);
  for (long i = 0; i < count; ++i) attrsArray_.push_back(place(i));
}

ui::LayoutAttributes BWaterflowLayout::place(long index) {
  auto view = collectionView();
  auto insets = edgeInsets();
  long columns = columnCount();
  double margin = columnMargin();
  // Column width example: view 320, insets 10 and 10, 3 columns and margin 10 give (320-20-20)/3 ≈
  // 93.33.
  double width = (view->bounds().size.width - insets.left - insets.right - static_cast<double>(columns - 1) * margin) /
                 static_cast<double>(columns);
  auto d = delegate.lock();
  // With no delegate every item gets height 0.
  double height = d ? d->waterflowLayout(*this, index, width) : 0;
  size_t column = 0;
  // The strict comparison keeps the leftmost column on a tie.
  for (size_t c = 1; c < columnHeights_.size(); ++c) {
    if (columnHeights_[c] < columnHeights_[column]) column = c;
  }
  double x = insets.left + static_cast<double>(column) * (width + margin);
  double y = columnHeights_[column];
  // A column whose bottom equals the row margin gets no extra spacing; any other gets the margin
  // added above the item. With the defaults (inset 10, margin 10) the first row starts at y 10,
  // and later items sit 10 below the one above.
  if (y != rowMargin()) y += rowMargin();
  columnHeights_[column] = y + height;
  contentHeight_ = std::max(contentHeight_, y + height);
  return ui::LayoutAttributes::forCell(ui::IndexPath(0, index), ui::Rect(x, y, width, height));
}

std::optional<ui::LayoutAttributes> BWaterflowLayout::layoutAttributesForItemAtIndexPath(
    const ui::IndexPath& indexPath) const {
  if (indexPath.section != 0 || indexPath.item() < 0 || indexPath.item() >= static_cast<long>(attrsArray_.size())) {
    return std::nullopt;
  }
  return attrsArray_[static_cast<size_t>(indexPath.item())];
}

ui::Size BWaterflowLayout::collectionViewContentSize() const {
  // Only the height matters here; the bottom inset is added below the tallest column.
  return ui::Size(0, contentHeight_ + edgeInsets().bottom);
}
