#pragma once
// A collection view: items in sections placed by a layout, fed by a data source and
// steered by a delegate. As with the table, only the elements in view have views: cells
// and supplementary views (headers and footers by kind) come from the data source, which
// dequeues them by reuse identifier from registered classes, builders or nibs, and go back
// to the queues when they leave the view.
//
// Reloads and updates take effect at the next layout (or when a query needs them); batch
// updates keep the cells of items that stay, and a data source whose new counts disagree
// with the updates makes the view log an error and reload everything instead.
//
// Touches select items: a touch highlights its item (should-highlight), lifting it inside
// selects it (should-select, deselecting the others with did-deselect unless multiple
// selection is on; with multiple selection a selected item is deselected instead).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/collection/collection_view_cell.h"
#include "platform/ui/collection/collection_view_layout.h"
#include "platform/ui/scroll/batch_updates.h"
#include "platform/ui/scroll/reuse_pool.h"
#include "platform/ui/scroll/scroll_view.h"

namespace ui {

class CollectionView;

class CollectionViewDataSource {
 public:
  virtual ~CollectionViewDataSource() = default;
  virtual long numberOfSectionsInCollectionView(CollectionView&) { return 1; }
  virtual long numberOfItemsInSection(CollectionView&, long section) = 0;
  // A null cell is replaced by an empty one (and logged).
  virtual CollectionViewCellPtr cellForItemAtIndexPath(CollectionView&, const IndexPath&) = 0;
  virtual CollectionReusableViewPtr viewForSupplementaryElementOfKind(CollectionView&, const std::string& /*kind*/,
                                                                      const IndexPath&) {
    return nullptr;
  }
};

class CollectionViewDelegate : public virtual ScrollViewDelegate {
 public:
  virtual bool shouldHighlightItemAtIndexPath(CollectionView&, const IndexPath&) { return true; }
  virtual void didHighlightItemAtIndexPath(CollectionView&, const IndexPath&) {}
  virtual void didUnhighlightItemAtIndexPath(CollectionView&, const IndexPath&) {}
  virtual bool shouldSelectItemAtIndexPath(CollectionView&, const IndexPath&) { return true; }
  virtual void didSelectItemAtIndexPath(CollectionView&, const IndexPath&) {}
  virtual bool shouldDeselectItemAtIndexPath(CollectionView&, const IndexPath&) { return true; }
  virtual void didDeselectItemAtIndexPath(CollectionView&, const IndexPath&) {}
  virtual void willDisplayCell(CollectionView&, CollectionViewCell&, const IndexPath&) {}
  virtual void didEndDisplayingCell(CollectionView&, CollectionViewCell&, const IndexPath&) {}
  virtual void willDisplaySupplementaryView(CollectionView&, CollectionReusableView&, const std::string& /*kind*/,
                                            const IndexPath&) {}
};

// The flow layout's questions; nullopt leaves the layout's own value.
class CollectionViewDelegateFlowLayout : public CollectionViewDelegate {
 public:
  virtual std::optional<Size> sizeForItemAtIndexPath(CollectionView&, CollectionViewLayout&, const IndexPath&) {
    return std::nullopt;
  }
  virtual std::optional<EdgeInsets> insetForSectionAtIndex(CollectionView&, CollectionViewLayout&, long) {
    return std::nullopt;
  }
  virtual std::optional<double> minimumLineSpacingForSectionAtIndex(CollectionView&, CollectionViewLayout&, long) {
    return std::nullopt;
  }
  virtual std::optional<double> minimumInteritemSpacingForSectionAtIndex(CollectionView&, CollectionViewLayout&, long) {
    return std::nullopt;
  }
  virtual std::optional<Size> referenceSizeForHeaderInSection(CollectionView&, CollectionViewLayout&, long) {
    return std::nullopt;
  }
  virtual std::optional<Size> referenceSizeForFooterInSection(CollectionView&, CollectionViewLayout&, long) {
    return std::nullopt;
  }
};

// Where scrollToItemAtIndexPath puts the item; combine one vertical and one horizontal
// position with |.
namespace CollectionViewScrollPosition {
inline constexpr unsigned None = 0;
inline constexpr unsigned Top = 1u << 0;
inline constexpr unsigned CenteredVertically = 1u << 1;
inline constexpr unsigned Bottom = 1u << 2;
inline constexpr unsigned Left = 1u << 3;
inline constexpr unsigned CenteredHorizontally = 1u << 4;
inline constexpr unsigned Right = 1u << 5;
}  // namespace CollectionViewScrollPosition

class CollectionView : public ScrollView {
 public:
  CollectionView(const Rect& frame, CollectionViewLayoutPtr layout);
  ~CollectionView() override;
  static std::shared_ptr<CollectionView> make(const Rect& frame, CollectionViewLayoutPtr layout) {
    return std::make_shared<CollectionView>(frame, std::move(layout));
  }

  const CollectionViewLayoutPtr& collectionViewLayout() const { return layout_; }
  void setCollectionViewLayout(CollectionViewLayoutPtr layout, bool animated = false);
  std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource);
  std::shared_ptr<CollectionViewDelegate> collectionDelegate() const { return delegate_.lock(); }
  // Also the scroll view's delegate.
  void setDelegate(std::weak_ptr<CollectionViewDelegate> delegate);

  // ---- Registration and reuse ------------------------------------------------------------
  // Classes are made with the frame of the element they are first made for.
  template <class T>
  void registerClass(const std::string& identifier) {
    cells_.registerFactory(identifier, [this](const std::string& id) -> CollectionViewCellPtr {
      auto cell = std::make_shared<T>(makingFrame_);
      cell->setReuseIdentifier(id);
      return cell;
    });
  }
  void registerCellBuilder(const std::string& identifier, std::function<CollectionViewCellPtr()> builder);
  void registerNib(const std::string& nibName, const std::string& identifier);
  void registerClassName(const std::string& className, const std::string& identifier);
  template <class T>
  void registerSupplementaryClass(const std::string& kind, const std::string& identifier) {
    supplementary_.registerFactory(supplementaryKey(kind, identifier),
                                   [this, identifier](const std::string&) -> CollectionReusableViewPtr {
                                     auto view = std::make_shared<T>(makingFrame_);
                                     view->setReuseIdentifier(identifier);
                                     return view;
                                   });
  }
  void registerSupplementaryBuilder(const std::string& kind, const std::string& identifier,
                                    std::function<CollectionReusableViewPtr()> builder);
  void registerSupplementaryNib(const std::string& nibName, const std::string& kind, const std::string& identifier);
  // Never null: without a registration an error is logged and a plain one is made.
  CollectionViewCellPtr dequeueReusableCell(const std::string& identifier, const IndexPath& indexPath);
  CollectionReusableViewPtr dequeueReusableSupplementaryView(const std::string& kind, const std::string& identifier,
                                                             const IndexPath& indexPath);

  // ---- Data ------------------------------------------------------------------------------
  void reloadData();
  void reloadItems(const std::vector<IndexPath>& items);
  void reloadSections(const IndexSet& sections);
  void insertItems(const std::vector<IndexPath>& items);
  void deleteItems(const std::vector<IndexPath>& items);
  void moveItem(const IndexPath& from, const IndexPath& to);
  void insertSections(const IndexSet& sections);
  void deleteSections(const IndexSet& sections);
  void moveSection(long from, long to);
  // Runs `updates` (the calls above) as one batch; the completion runs on the next turn of
  // the main queue with whether the batch applied (false when the view had to reload).
  void performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion = nullptr);
  long numberOfSections();
  long numberOfItemsInSection(long section);

  // ---- Queries ---------------------------------------------------------------------------
  std::optional<IndexPath> indexPathForItemAtPoint(const Point& point);
  std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell);
  // The cell of an item in view, else null.
  CollectionViewCellPtr cellForItemAtIndexPath(const IndexPath& indexPath);
  std::vector<CollectionViewCellPtr> visibleCells();
  std::vector<IndexPath> indexPathsForVisibleItems();
  CollectionReusableViewPtr supplementaryViewForElementKind(const std::string& kind, const IndexPath& indexPath);
  std::optional<LayoutAttributes> layoutAttributesForItemAtIndexPath(const IndexPath& indexPath);
  void scrollToItemAtIndexPath(const IndexPath& indexPath, unsigned position, bool animated);

  // ---- Selection -------------------------------------------------------------------------
  std::vector<IndexPath> indexPathsForSelectedItems() const { return {selected_.begin(), selected_.end()}; }
  // Without telling the delegate.
  void selectItemAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated, unsigned position);
  void deselectItemAtIndexPath(const IndexPath& indexPath, bool animated);
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
  bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
  void setAllowsMultipleSelection(bool allows) { allowsMultipleSelection_ = allows; }

  const ViewPtr& backgroundView() const { return backgroundView_; }
  void setBackgroundView(ViewPtr view);

  void layoutSubviews() override;
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void touchesCancelled(const TouchSet& touches, const Event& event) override;

 protected:
  Point targetContentOffset(const Point& proposed, const Point& velocity) const override {
    return layout_->targetContentOffsetForProposedContentOffset(proposed, velocity);
  }

 private:
  struct Key {
    CollectionElementCategory category;
    std::string kind;
    IndexPath indexPath;
    auto operator<=>(const Key&) const = default;
  };
  static std::string supplementaryKey(const std::string& kind, const std::string& identifier) {
    return kind + '\x1f' + identifier;
  }

  void ensureLoaded();
  void loadCounts();
  void prepareLayoutIfNeeded();
  void applyUpdates();
  void queueUpdate(const std::function<void(BatchUpdates&)>& add);
  void tile();
  void recycle(const Key& key, const CollectionReusableViewPtr& view);
  void recycleAll();
  std::optional<IndexPath> itemForTouch(const Touch& touch);
  void setHighlightedItem(std::optional<IndexPath> p);
  void selectByUser(const IndexPath& p);
  bool deselectByUser(const IndexPath& p);
  bool isValid(const IndexPath& p) const;

  CollectionViewLayoutPtr layout_;
  std::weak_ptr<CollectionViewDataSource> dataSource_;
  std::weak_ptr<CollectionViewDelegate> delegate_;
  ReusePool<CollectionViewCell> cells_;
  // The cell each item showed before the last reload (compared, never followed): a reload gives
  // each item its own cell back, so that a finger on it stays on it.
  std::map<IndexPath, const CollectionViewCell*> formerItems_;
  ReusePool<CollectionReusableView> supplementary_;
  Rect makingFrame_;

  bool needsReload_ = true;
  bool tiling_ = false;
  int updateDepth_ = 0;
  bool batchFailed_ = false;
  BatchUpdates pending_;
  std::vector<long> counts_;
  std::map<Key, CollectionReusableViewPtr> visible_;
  std::set<IndexPath> selected_;
  std::optional<IndexPath> highlighted_;
  bool allowsSelection_ = true, allowsMultipleSelection_ = false;
  ViewPtr backgroundView_;
  Size preparedSize_{-1, -1};
};

using CollectionViewPtr = std::shared_ptr<CollectionView>;

}  // namespace ui
