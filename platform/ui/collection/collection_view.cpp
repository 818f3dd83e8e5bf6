/*
 * Shows a data source's items as reusable cells and supplementary views, placed where the layout
 * object puts them. reloadData only sets a flag; ensureLoaded, called from queries, layout and
 * updates, then recycles everything and reads the counts again. Insert, delete, move and reload
 * calls are queued into pending_ and applied at once, or at the end of performBatchUpdates, after
 * a plan checks them against the new counts. tile, run from layoutSubviews, prepares the layout if
 * needed, recycles views that left the bounds and asks the data source for new ones. visible_
 * holds the on-screen views keyed by category, kind and index path, and selection follows items
 * across updates.
 */
#include "platform/ui/collection/collection_view.h"

#include <algorithm>

#include "platform/base/class_registry.h"
#include "platform/base/log.h"
#include "platform/base/run_loop.h"

namespace ui {

CollectionView::CollectionView(const Rect& frame, CollectionViewLayoutPtr layout)
    : ScrollView(frame), layout_(std::move(layout)) {
  // Without a layout object a flow layout is used, so layout_ is never null afterwards.
  if (!layout_) layout_ = CollectionViewFlowLayout::make();
  setBackgroundColor(Color::black());
}

CollectionView::~CollectionView() = default;

// The animated flag is ignored. A null layout or the current one changes nothing; otherwise the
// new layout is prepared at the next layout pass.
void CollectionView::setCollectionViewLayout(CollectionViewLayoutPtr layout, bool) {
  if (!layout || layout == layout_) return;
  layout_ = std::move(layout);
  layout_->prepared_ = false;
  setNeedsLayout();
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource) {
  dataSource_ = std::move(dataSource);
  reloadData();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> delegate) {
  delegate_ = delegate;
  // The same object also becomes the scroll view's delegate, and the layout is prepared again at
  // the next pass.
  ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
  layout_->prepared_ = false;
  setNeedsLayout();
}

// ---- Registration ------------------------------------------------------------------------

void CollectionView::registerCellBuilder(const std::string& identifier, std::function<CollectionViewCellPtr()> builder) {
  cells_.registerBuilder(identifier, std::move(builder));
}

void CollectionView::registerNib(const std::string& nibName, const std::string& identifier) {
  cells_.registerNib(identifier, nibName);
}

void CollectionView::registerClassName(const std::string& className, const std::string& identifier) {
  cells_.registerClassName(identifier, className);
}

void CollectionView::registerSupplementaryBuilder(const std::string& kind, const std::string& identifier,
                                                  std::function<CollectionReusableViewPtr()> builder) {
  // Supplementary views are keyed by kind and identifier together, so one identifier can serve
  // several kinds.
  supplementary_.registerBuilder(supplementaryKey(kind, identifier), std::move(builder), identifier);
}

void CollectionView::registerSupplementaryNib(const std::string& nibName, const std::string& kind,
                                              const std::string& identifier) {
  supplementary_.registerNib(supplementaryKey(kind, identifier), nibName, identifier);
}

CollectionViewCellPtr CollectionView::dequeueReusableCell(const std::string& identifier, const IndexPath& p) {
  // formerItems_ maps index paths to the cells recycleAll last took off screen. The cell that
  // showed p, if any, goes to dequeue together with the identifier.
  auto former = formerItems_.find(p);
  if (auto cell = cells_.dequeue(identifier, former == formerItems_.end() ? nullptr : former->second)) {
    cell->prepareForReuse();
    return cell;
  }
  // A new view gets the layout's frame for this item if the layout is prepared, else an empty
  // rect. makingFrame_ is set before make runs the registered builder, nib or class.
  auto attributes = layout_->isPrepared() ? layout_->layoutAttributesForItemAtIndexPath(p) : std::nullopt;
  makingFrame_ = attributes ? attributes->frame : Rect();
  if (auto cell = cells_.make(identifier)) return cell;
  // With nothing registered, a plain cell is returned so the caller still gets a view; the problem
  // is only logged.
  base::log::error("ui", "no collection cell registered for reuse identifier \"" + identifier + "\"; using a plain cell");
  auto cell = std::make_shared<CollectionViewCell>(makingFrame_);
  cell->setReuseIdentifier(identifier);
  return cell;
}

CollectionReusableViewPtr CollectionView::dequeueReusableSupplementaryView(const std::string& kind,
                                                                           const std::string& identifier,
                                                                           const IndexPath& p) {
  std::string key = supplementaryKey(kind, identifier);
  if (auto view = supplementary_.dequeue(key)) {
    view->prepareForReuse();
    return view;
  }
  auto attributes = layout_->isPrepared() ? layout_->layoutAttributesForSupplementaryView(kind, p) : std::nullopt;
  makingFrame_ = attributes ? attributes->frame : Rect();
  if (auto view = supplementary_.make(key)) return view;
  base::log::error("ui", "no supplementary view registered for kind \"" + kind + "\" and identifier \"" + identifier +
                             "\"; using a plain one");
  auto view = std::make_shared<CollectionReusableView>(makingFrame_);
  view->setReuseIdentifier(identifier);
  return view;
}

// ---- Data --------------------------------------------------------------------------------

void CollectionView::reloadData() {
  // Only marks the data stale and drops queued updates; the counts are read again at the next
  // ensureLoaded.
  needsReload_ = true;
  pending_.clear();
  setNeedsLayout();
}

void CollectionView::loadCounts() {
  auto ds = dataSource();
  counts_.clear();
  // Negative counts from the data source are treated as zero. With no data source there are no
  // sections.
  long n = ds ? std::max(0L, ds->numberOfSectionsInCollectionView(*this)) : 0;
  for (long s = 0; s < n; ++s) counts_.push_back(std::max(0L, ds->numberOfItemsInSection(*this, s)));
}

void CollectionView::ensureLoaded() {
  // A pending reload wins over queued updates. Everything visible is recycled, and selection and
  // highlight are cleared because their index paths may no longer exist.
  if (needsReload_) {
    needsReload_ = false;
    pending_.clear();
    recycleAll();
    selected_.clear();
    highlighted_.reset();
    loadCounts();
    layout_->prepared_ = false;
  } else if (updateDepth_ == 0 && !pending_.empty()) {
    applyUpdates();
  }
}

void CollectionView::prepareLayoutIfNeeded() {
  ensureLoaded();
  // The layout is prepared again when the size changed since the last preparation, or when the
  // layout asks for it on the new bounds.
  if (bounds().size != preparedSize_ || (layout_->prepared_ && layout_->shouldInvalidateLayoutForBoundsChange(bounds())))
    layout_->prepared_ = false;
  if (layout_->prepared_) return;
  if (layout_->view_.expired()) layout_->view_ = sharedAs<CollectionView>();
  // Flagged prepared before prepareLayout runs, with preparedSize_ already updated. A layout that
  // queries the collection view during preparation then finds it prepared rather than starting
  // over.
  layout_->prepared_ = true;
  preparedSize_ = bounds().size;
  layout_->prepareLayout();
  setContentSize(layout_->collectionViewContentSize());
}

long CollectionView::numberOfSections() {
  ensureLoaded();
  return static_cast<long>(counts_.size());
}

long CollectionView::numberOfItemsInSection(long section) {
  ensureLoaded();
  if (section < 0 || section >= static_cast<long>(counts_.size())) return 0;
  return counts_[static_cast<size_t>(section)];
}

// Checks p against counts_ as last loaded, without loading; both section and row must be in range.
bool CollectionView::isValid(const IndexPath& p) const {
  return p.section >= 0 && p.section < static_cast<long>(counts_.size()) && p.row >= 0 &&
         p.row < counts_[static_cast<size_t>(p.section)];
}

void CollectionView::queueUpdate(const std::function<void(BatchUpdates&)>& add) {
  // While a full reload is pending, the update is dropped because the reload reads everything
  // anyway. Outside a batch it is applied immediately.
  if (needsReload_) return setNeedsLayout();
  add(pending_);
  if (updateDepth_ == 0) applyUpdates();
}

void CollectionView::reloadItems(const std::vector<IndexPath>& items) {
  queueUpdate([&](BatchUpdates& u) { u.reloadedRows.insert(u.reloadedRows.end(), items.begin(), items.end()); });
}
void CollectionView::reloadSections(const IndexSet& sections) {
  queueUpdate([&](BatchUpdates& u) { u.reloadedSections.insert(sections.begin(), sections.end()); });
}
void CollectionView::insertItems(const std::vector<IndexPath>& items) {
  queueUpdate([&](BatchUpdates& u) { u.insertedRows.insert(u.insertedRows.end(), items.begin(), items.end()); });
}
void CollectionView::deleteItems(const std::vector<IndexPath>& items) {
  queueUpdate([&](BatchUpdates& u) { u.deletedRows.insert(u.deletedRows.end(), items.begin(), items.end()); });
}
void CollectionView::moveItem(const IndexPath& from, const IndexPath& to) {
  queueUpdate([&](BatchUpdates& u) { u.movedRows.emplace_back(from, to); });
}
void CollectionView::insertSections(const IndexSet& sections) {
  queueUpdate([&](BatchUpdates& u) { u.insertedSections.insert(sections.begin(), sections.end()); });
}
void CollectionView::deleteSections(const IndexSet& sections) {
  queueUpdate([&](BatchUpdates& u) { u.deletedSections.insert(sections.begin(), sections.end()); });
}
void CollectionView::moveSection(long from, long to) {
  queueUpdate([&](BatchUpdates& u) { u.movedSections.emplace_back(from, to); });
}

void CollectionView::performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion) {
  // Counts are loaded before the block runs, so the plan compares against the state before these
  // updates. Nested calls apply only when the outermost one returns. The completion runs later on
  // the main run loop, with false if the plan failed and everything was reloaded.
  ensureLoaded();
  ++updateDepth_;
  batchFailed_ = false;
  if (updates) updates();
  --updateDepth_;
  if (updateDepth_ == 0) applyUpdates();
  bool applied = !batchFailed_;
  if (completion) base::RunLoop::main().async([completion = std::move(completion), applied] { completion(applied); });
}

void CollectionView::applyUpdates() {
  // pending_ is moved out and cleared first, so updates queued by callbacks during this pass go
  // into a fresh batch.
  BatchUpdates u = std::move(pending_);
  pending_.clear();
  if (u.empty() || needsReload_) return;
  std::vector<long> oldCounts = counts_;
  loadCounts();
  // The plan is built from the old counts, the new counts and the queued changes. If it does not
  // check out, everything is reloaded at once and the batch reports failure.
  BatchUpdatePlan plan(oldCounts, counts_, u);
  if (!plan.check()) {
    base::log::error("ui", "collection updates do not match the data source's counts; reloading everything");
    batchFailed_ = true;
    reloadData();
    ensureLoaded();
    return;
  }
  auto d = collectionDelegate();
  std::map<Key, CollectionReusableViewPtr> kept;
  // A visible cell whose item survives without being reloaded moves to its new index path.
  // Reloaded or deleted cells and all supplementary views are recycled, so the next tile asks the
  // data source for them again.
  for (auto& [key, view] : visible_) {
    bool reloaded = false;
    auto to = key.category == CollectionElementCategory::Cell ? plan.map(key.indexPath, &reloaded) : std::nullopt;
    if (to && !reloaded) {
      kept[Key{key.category, key.kind, *to}] = view;
    } else {
      recycle(key, view);
    }
  }
  visible_ = std::move(kept);
  std::set<IndexPath> selection;
  // Selected index paths follow their items; items that were deleted drop out of the selection.
  for (const auto& p : selected_)
    if (auto to = plan.map(p)) selection.insert(*to);
  selected_ = std::move(selection);
  highlighted_.reset();
  layout_->prepared_ = false;
  setNeedsLayout();
}

// ---- Tiling ------------------------------------------------------------------------------

void CollectionView::recycle(const Key& key, const CollectionReusableViewPtr& view) {
  // Takes the view off screen and into the pool for its reuse identifier. For cells, the delegate
  // is told the cell is no longer displayed.
  auto d = collectionDelegate();
  view->removeFromSuperview();
  if (key.category == CollectionElementCategory::Cell) {
    auto cell = std::static_pointer_cast<CollectionViewCell>(view);
    if (d) d->didEndDisplayingCell(*this, *cell, key.indexPath);
    cells_.enqueue(cell->reuseIdentifier(), cell);
  } else {
    supplementary_.enqueue(supplementaryKey(key.kind, view->reuseIdentifier()), view);
  }
}

void CollectionView::recycleAll() {
  // Each cell's index path is remembered in formerItems_, so dequeueReusableCell can find the cell
  // last shown there.
  auto all = std::move(visible_);
  visible_.clear();
  formerItems_.clear();
  for (auto& [key, view] : all) {
    if (key.category == CollectionElementCategory::Cell)
      formerItems_[key.indexPath] = static_cast<const CollectionViewCell*>(view.get());
    recycle(key, view);
  }
}

void CollectionView::layoutSubviews() {
  ScrollView::layoutSubviews();
  tile();
}

void CollectionView::tile() {
  // A nested tile returns at once, and the queries below skip layoutIfNeeded while tiling_ is set.
  ReentryGuard guard(tiling_);
  if (!guard.entered()) return;
  // Holds a shared reference to this view for the whole pass, so a data source or delegate call
  // that drops the last outside reference does not free it mid-pass.
  auto keep = sharedAs<CollectionView>();
  prepareLayoutIfNeeded();
  auto ds = dataSource();
  auto d = collectionDelegate();

  std::map<Key, LayoutAttributes> wanted;
  for (auto& a : layout_->layoutAttributesForElementsInRect(bounds())) {
    // Attributes for items outside the loaded counts are ignored.
    if (a.category == CollectionElementCategory::Cell && !isValid(a.indexPath)) continue;
    wanted.emplace(Key{a.category, a.kind, a.indexPath}, a);
  }
  // Views no longer in the layout's rect leave visible_ before they are recycled.
  for (auto it = visible_.begin(); it != visible_.end();) {
    if (wanted.count(it->first)) {
      ++it;
      continue;
    }
    auto key = it->first;
    auto view = it->second;
    it = visible_.erase(it);
    recycle(key, view);
  }
  for (auto& [key, a] : wanted) {
    auto found = visible_.find(key);
    CollectionReusableViewPtr view;
    bool fresh = found == visible_.end();
    if (!fresh) {
      view = found->second;
    } else if (key.category == CollectionElementCategory::Cell) {
      // A missing cell is logged and replaced by a blank one so the item still has a view. A
      // missing supplementary view is simply skipped.
      CollectionViewCellPtr cell = ds ? ds->cellForItemAtIndexPath(*this, key.indexPath) : nullptr;
      if (!cell) {
        base::log::error("ui", "the collection's data source gave no cell for item " + key.indexPath.description());
        cell = std::make_shared<CollectionViewCell>(a.frame);
      }
      view = cell;
    } else {
      view = ds ? ds->viewForSupplementaryElementOfKind(*this, key.kind, key.indexPath) : nullptr;
      if (!view) continue;
    }
    // Frame, alpha and hidden are refreshed on every pass, even for views already on screen. The
    // steps after this apply only to views added now.
    view->setFrame(a.frame);
    view->setAlpha(a.alpha);
    view->setHidden(a.hidden);
    view->applyLayoutAttributes(a);
    if (!fresh) continue;
    if (key.category == CollectionElementCategory::Cell) {
      auto cell = std::static_pointer_cast<CollectionViewCell>(view);
      bool selected = selected_.count(key.indexPath) > 0;
      if (cell->isSelected() != selected) cell->setSelected(selected);
      // Cells go below the supplementary views.
      const auto& subs = subviews();
      // The new cell is inserted just below the first visible supplementary view. Example: with
      // subviews [background, cellA, header], the new cell goes at index 2.
      auto firstSupplementary = std::find_if(subs.begin(), subs.end(), [&](const ViewPtr& v) {
        for (auto& [k, sv] : visible_)
          if (k.category != CollectionElementCategory::Cell && sv == v) return true;
        return false;
      });
      insertSubview(cell, static_cast<size_t>(firstSupplementary - subs.begin()));
      visible_[key] = view;
      if (d) d->willDisplayCell(*this, *cell, key.indexPath);
    } else {
      addSubview(view);
      visible_[key] = view;
      if (d) d->willDisplaySupplementaryView(*this, *view, key.kind, key.indexPath);
    }
  }
  // The background view is kept as the first subview, below all cells, and sized to the visible
  // bounds.
  if (backgroundView_) {
    if (subviews().empty() || subviews().front() != backgroundView_) insertSubview(backgroundView_, 0);
    backgroundView_->setFrame(bounds());
  }
}

// ---- Queries -----------------------------------------------------------------------------

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(const Point& point) {
  prepareLayoutIfNeeded();
  // A tiny rect at the point asks the layout only for elements there, and the frame must still
  // contain the point.
  for (const auto& a : layout_->layoutAttributesForElementsInRect(Rect(point, Size(1e-9, 1e-9))))
    if (a.category == CollectionElementCategory::Cell && a.frame.contains(point) && isValid(a.indexPath))
      return a.indexPath;
  return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) {
  // Lays out first so visible_ reflects pending changes. This is skipped during tiling, where it
  // would re-enter layout.
  if (!tiling_) layoutIfNeeded();
  for (const auto& [key, view] : visible_)
    if (view.get() == &cell) return key.indexPath;
  return std::nullopt;
}

CollectionViewCellPtr CollectionView::cellForItemAtIndexPath(const IndexPath& p) {
  if (!tiling_) layoutIfNeeded();
  // Cells are stored with an empty kind, so the lookup key uses one.
  auto it = visible_.find(Key{CollectionElementCategory::Cell, "", p});
  return it == visible_.end() ? nullptr : std::static_pointer_cast<CollectionViewCell>(it->second);
}

std::vector<CollectionViewCellPtr> CollectionView::visibleCells() {
  if (!tiling_) layoutIfNeeded();
  std::vector<CollectionViewCellPtr> out;
  for (const auto& [key, view] : visible_)
    if (key.category == CollectionElementCategory::Cell) out.push_back(std::static_pointer_cast<CollectionViewCell>(view));
  return out;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() {
  if (!tiling_) layoutIfNeeded();
  std::vector<IndexPath> out;
  for (const auto& [key, view] : visible_)
    if (key.category == CollectionElementCategory::Cell) out.push_back(key.indexPath);
  return out;
}

CollectionReusableViewPtr CollectionView::supplementaryViewForElementKind(const std::string& kind, const IndexPath& p) {
  if (!tiling_) layoutIfNeeded();
  auto it = visible_.find(Key{CollectionElementCategory::SupplementaryView, kind, p});
  return it == visible_.end() ? nullptr : it->second;
}

std::optional<LayoutAttributes> CollectionView::layoutAttributesForItemAtIndexPath(const IndexPath& p) {
  prepareLayoutIfNeeded();
  return layout_->layoutAttributesForItemAtIndexPath(p);
}

void CollectionView::scrollToItemAtIndexPath(const IndexPath& p, unsigned position, bool animated) {
  namespace P = CollectionViewScrollPosition;
  auto a = layoutAttributesForItemAtIndexPath(p);
  if (!a) {
    base::log::error("ui", "scroll to an item outside the collection: " + p.description());
    return;
  }
  Rect f = a->frame, b = bounds();
  EdgeInsets in = contentInset();
  Point o = contentOffset();
  // Top puts the item's top edge at the top inset: an item at y 400 with a top inset of 20 gives
  // offset y 380. Flags for both axes combine; within one axis, the later flag wins.
  if (position & P::Top) o.y = f.minY() - in.top;
  if (position & P::CenteredVertically) o.y = f.midY() - b.height() / 2;
  if (position & P::Bottom) o.y = f.maxY() - b.height() + in.bottom;
  if (position & P::Left) o.x = f.minX() - in.left;
  if (position & P::CenteredHorizontally) o.x = f.midX() - b.width() / 2;
  if (position & P::Right) o.x = f.maxX() - b.width() + in.right;
  // With None, only the minimal scroll needed to show the item is made.
  if (position == P::None) {
    scrollRectToVisible(f, animated);
    return;
  }
  // The offset is clamped to the scrollable range. Without animation the view lays out at once, so
  // the item's cell exists when the call returns.
  setContentOffset(clampedOffset(o), animated);
  if (!animated) layoutIfNeeded();
}

// ---- Selection ---------------------------------------------------------------------------

void CollectionView::selectItemAtIndexPath(const std::optional<IndexPath>& p, bool animated, unsigned position) {
  ensureLoaded();
  if (!p || !allowsMultipleSelection_) {
    // Without multiple selection, or when p is empty, every current selection is cleared first.
    // The loop iterates over a copy because deselecting erases from selected_.
    for (const auto& s : std::set<IndexPath>(selected_)) deselectItemAtIndexPath(s, animated);
  }
  // Invalid index paths are ignored, after that clearing. Selecting in code never calls the
  // delegate.
  if (!p || !isValid(*p)) return;
  selected_.insert(*p);
  if (auto cell = cellForItemAtIndexPath(*p)) cell->setSelected(true);
  if (position != CollectionViewScrollPosition::None) scrollToItemAtIndexPath(*p, position, animated);
}

void CollectionView::deselectItemAtIndexPath(const IndexPath& p, bool) {
  // Returns at once when p was not selected. The visible cell, if any, is unmarked without forcing
  // layout.
  if (!selected_.erase(p)) return;
  auto it = visible_.find(Key{CollectionElementCategory::Cell, "", p});
  if (it != visible_.end()) std::static_pointer_cast<CollectionViewCell>(it->second)->setSelected(false);
}

bool CollectionView::deselectByUser(const IndexPath& p) {
  auto d = collectionDelegate();
  // Returns false, changing nothing, when the delegate refuses the deselection.
  if (d && !d->shouldDeselectItemAtIndexPath(*this, p)) return false;
  deselectItemAtIndexPath(p, false);
  if (d) d->didDeselectItemAtIndexPath(*this, p);
  return true;
}

void CollectionView::selectByUser(const IndexPath& p) {
  auto d = collectionDelegate();
  // With multiple selection, tapping a selected item deselects it, subject to the delegate.
  if (allowsMultipleSelection_ && selected_.count(p)) {
    deselectByUser(p);
    return;
  }
  if (d && !d->shouldSelectItemAtIndexPath(*this, p)) return;
  // With single selection, every other selected item is deselected through the delegate, one call
  // each.
  if (!allowsMultipleSelection_)
    for (const auto& other : std::set<IndexPath>(selected_))
      if (other != p) deselectByUser(other);
  selected_.insert(p);
  if (auto it = visible_.find(Key{CollectionElementCategory::Cell, "", p}); it != visible_.end())
    std::static_pointer_cast<CollectionViewCell>(it->second)->setSelected(true);
  if (d) d->didSelectItemAtIndexPath(*this, p);
}

void CollectionView::setHighlightedItem(std::optional<IndexPath> p) {
  if (p == highlighted_) return;
  auto d = collectionDelegate();
  // The old item is always unhighlighted. The delegate can only refuse the new one, which then
  // leaves nothing highlighted.
  if (highlighted_) {
    IndexPath old = *highlighted_;
    highlighted_.reset();
    if (auto cell = cellForItemAtIndexPath(old)) cell->setHighlighted(false);
    if (d) d->didUnhighlightItemAtIndexPath(*this, old);
  }
  if (p) {
    if (d && !d->shouldHighlightItemAtIndexPath(*this, *p)) return;
    highlighted_ = p;
    if (auto cell = cellForItemAtIndexPath(*p)) cell->setHighlighted(true);
    if (d) d->didHighlightItemAtIndexPath(*this, *p);
  }
}

std::optional<IndexPath> CollectionView::itemForTouch(const Touch& touch) {
  // The view hit by the touch must itself be a cell, otherwise the touch belongs to no item.
  auto* cell = dynamic_cast<CollectionViewCell*>(subviewUnderTouch(touch));
  return cell ? indexPathForCell(*cell) : std::nullopt;
}

void CollectionView::touchesBegan(const TouchSet& touches, const Event&) {
  if (!allowsSelection_ || touches.empty()) return;
  setHighlightedItem(itemForTouch(*touches.front()));
}

void CollectionView::touchesEnded(const TouchSet& touches, const Event&) {
  if (!highlighted_ || touches.empty()) return;
  IndexPath p = *highlighted_;
  setHighlightedItem(std::nullopt);
  auto cell = cellForItemAtIndexPath(p);
  // An item is selected only if the touch ends inside the cell that was highlighted; ending
  // elsewhere just unhighlights it.
  if (cell && cell->bounds().contains(touches.front()->locationInView(cell))) selectByUser(p);
}

void CollectionView::touchesCancelled(const TouchSet&, const Event&) { setHighlightedItem(std::nullopt); }

void CollectionView::setBackgroundView(ViewPtr view) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(view);
  // The background view takes no touches. tile inserts it at index 0 at the next layout.
  if (backgroundView_) backgroundView_->setUserInteractionEnabled(false);
  setNeedsLayout();
}

}  // namespace ui
