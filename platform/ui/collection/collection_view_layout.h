#pragma once
// Layouts of collection views. A layout places every item and supplementary view (section
// headers and footers, by kind) and gives the content size. The collection view calls
// prepareLayout when the layout was invalidated (reloads, updates, a size change, or
// invalidateLayout) and before it asks anything else, and then asks for the attributes of
// the elements in the rectangle it shows.
//
// CollectionViewFlowLayout lays items out in lines (rows when scrolling vertically, columns
// when scrolling horizontally): as many as fit with at least the inter-item spacing; the
// spare room of a full line is shared between its items (justified), while a section's last
// line keeps the minimum spacing from the start; items are centred across their line.
// Sizes, insets and spacings may come per section or item from the collection view's
// delegate (CollectionViewDelegateFlowLayout).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/geometry/affine_transform.h"
#include "platform/ui/geometry/geometry.h"
#include "platform/ui/scroll/index_path.h"

namespace ui {

class CollectionView;

inline constexpr const char* kCollectionElementKindSectionHeader = "CollectionElementKindSectionHeader";
inline constexpr const char* kCollectionElementKindSectionFooter = "CollectionElementKindSectionFooter";

enum class CollectionElementCategory { Cell, SupplementaryView };

struct CollectionViewLayoutAttributes {
  IndexPath indexPath;
  CollectionElementCategory category = CollectionElementCategory::Cell;
  std::string kind;  // supplementary views only
  Rect frame;
  double alpha = 1;
  bool hidden = false;
  long zIndex = 0;
  AffineTransform transform;

  static CollectionViewLayoutAttributes forCell(const IndexPath& p, const Rect& frame = Rect()) {
    CollectionViewLayoutAttributes a;
    a.indexPath = p;
    a.frame = frame;
    return a;
  }
  static CollectionViewLayoutAttributes forSupplementaryView(std::string kind, const IndexPath& p,
                                                             const Rect& frame = Rect()) {
    CollectionViewLayoutAttributes a;
    a.indexPath = p;
    a.category = CollectionElementCategory::SupplementaryView;
    a.kind = std::move(kind);
    a.frame = frame;
    return a;
  }
  Point center() const { return frame.center(); }
  Size size() const { return frame.size; }
};

using LayoutAttributes = CollectionViewLayoutAttributes;

class CollectionViewLayout {
 public:
  virtual ~CollectionViewLayout() = default;

  // The collection view this layout serves (null before it is in use).
  std::shared_ptr<CollectionView> collectionView() const { return view_.lock(); }

  virtual void prepareLayout() {}
  virtual Size collectionViewContentSize() const { return Size(); }
  virtual std::vector<LayoutAttributes> layoutAttributesForElementsInRect(const Rect& rect) const = 0;
  virtual std::optional<LayoutAttributes> layoutAttributesForItemAtIndexPath(const IndexPath& indexPath) const = 0;
  virtual std::optional<LayoutAttributes> layoutAttributesForSupplementaryView(const std::string& /*kind*/,
                                                                               const IndexPath& /*indexPath*/) const {
    return std::nullopt;
  }
  // A change of the bounds' origin or size asks this; a size change invalidates anyway.
  virtual bool shouldInvalidateLayoutForBoundsChange(const Rect& /*newBounds*/) const { return false; }
  // Where a drag released with `velocity` should come to rest.
  virtual Point targetContentOffsetForProposedContentOffset(const Point& proposed, const Point& /*velocity*/) const {
    return proposed;
  }

  // The next use prepares the layout again.
  void invalidateLayout();
  bool isPrepared() const { return prepared_; }

 private:
  friend class CollectionView;
  std::weak_ptr<CollectionView> view_;
  bool prepared_ = false;
};

using CollectionViewLayoutPtr = std::shared_ptr<CollectionViewLayout>;

enum class CollectionViewScrollDirection { Vertical, Horizontal };

class CollectionViewFlowLayout : public CollectionViewLayout {
 public:
  static std::shared_ptr<CollectionViewFlowLayout> make() { return std::make_shared<CollectionViewFlowLayout>(); }

  Size itemSize() const { return itemSize_; }
  void setItemSize(const Size& size);
  double minimumLineSpacing() const { return lineSpacing_; }
  void setMinimumLineSpacing(double spacing);
  double minimumInteritemSpacing() const { return interitemSpacing_; }
  void setMinimumInteritemSpacing(double spacing);
  EdgeInsets sectionInset() const { return sectionInset_; }
  void setSectionInset(const EdgeInsets& inset);
  CollectionViewScrollDirection scrollDirection() const { return direction_; }
  void setScrollDirection(CollectionViewScrollDirection direction);
  // Headers and footers: their height when scrolling vertically (full width), their width
  // when scrolling horizontally (full height). Zero: none.
  Size headerReferenceSize() const { return headerSize_; }
  void setHeaderReferenceSize(const Size& size);
  Size footerReferenceSize() const { return footerSize_; }
  void setFooterReferenceSize(const Size& size);

  void prepareLayout() override;
  Size collectionViewContentSize() const override { return contentSize_; }
  std::vector<LayoutAttributes> layoutAttributesForElementsInRect(const Rect& rect) const override;
  std::optional<LayoutAttributes> layoutAttributesForItemAtIndexPath(const IndexPath& indexPath) const override;
  std::optional<LayoutAttributes> layoutAttributesForSupplementaryView(const std::string& kind,
                                                                       const IndexPath& indexPath) const override;

 private:
  struct Line {
    size_t first = 0, count = 0;
    double start = 0, length = 0;  // along the scrolling axis
  };
  struct Section {
    std::optional<Rect> header, footer;
    std::vector<Rect> items;
    std::vector<Line> lines;
    double start = 0, end = 0;  // along the scrolling axis
  };

  Size itemSize_{50, 50};
  double lineSpacing_ = 10, interitemSpacing_ = 10;
  EdgeInsets sectionInset_;
  CollectionViewScrollDirection direction_ = CollectionViewScrollDirection::Vertical;
  Size headerSize_, footerSize_;

  std::vector<Section> sections_;
  Size contentSize_;
};

}  // namespace ui
