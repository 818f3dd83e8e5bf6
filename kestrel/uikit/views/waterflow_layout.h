#pragma once
// A waterfall layout: equally wide items of different heights in columns, each new item
// going to the shortest column (on a tie the leftmost). Only section 0 is laid out; the
// delegate gives each item's height for the column width.
#include <memory>
#include <vector>

#include "platform/ui/collection/collection_view_layout.h"

class BWaterflowLayout;

class BWaterflowLayoutDelegate {
 public:
  virtual ~BWaterflowLayoutDelegate() = default;
  virtual double waterflowLayout(BWaterflowLayout& layout, long heightForItemAtIndex, double itemWidth) = 0;
  // Truncated to a whole number; 3 by default.
  virtual std::optional<double> columnCountInWaterflowLayout(BWaterflowLayout&) { return std::nullopt; }
  virtual std::optional<double> columnMarginInWaterflowLayout(BWaterflowLayout&) { return std::nullopt; }
  virtual std::optional<double> rowMarginInWaterflowLayout(BWaterflowLayout&) { return std::nullopt; }
  virtual std::optional<ui::EdgeInsets> edgeInsetsInWaterflowLayout(BWaterflowLayout&) { return std::nullopt; }
};

class BWaterflowLayout : public ui::CollectionViewLayout {
 public:
  std::weak_ptr<BWaterflowLayoutDelegate> delegate;

  void prepareLayout() override;
  std::vector<ui::LayoutAttributes> layoutAttributesForElementsInRect(const ui::Rect&) const override {
    return attrsArray_;
  }
  std::optional<ui::LayoutAttributes> layoutAttributesForItemAtIndexPath(const ui::IndexPath& indexPath) const override;
  ui::Size collectionViewContentSize() const override;

  double rowMargin() const;
  double columnMargin() const;
  long columnCount() const;
  ui::EdgeInsets edgeInsets() const;
  double contentHeight() const { return contentHeight_; }
  const std::vector<double>& columnHeights() const { return columnHeights_; }

 private:
  ui::LayoutAttributes place(long index);
  std::vector<ui::LayoutAttributes> attrsArray_;
  std::vector<double> columnHeights_;
  double contentHeight_ = 0;
};
