/*
 * Lays out the content grid from the content list: each section answers from its column item. The
 * flow-layout callbacks derive sizes and insets from the virtual per-section answers (columns,
 * item height, header, footer, spacing), so subclasses can change a section's shape by overriding
 * those alone. Cells and supplementary views are dequeued by identifiers whose nibs are registered
 * in viewDidLoad.
 */
#include "kestrel/media/base/tvq_base_grid_item_collection_view_controller.h"

#include "kestrel/media/views/tvq_game_media_cells.h"
#include "platform/ui/collection/collection_view.h"
#include "platform/ui/collection/collection_view_layout.h"
#include "platform/ui/window/screen.h"

namespace {

// A null column never matches; otherwise the column's cid text must equal the id exactly.
bool gridColumnIs(const std::shared_ptr<TVQGameVideoColumnItem>& column, const char* cid) {
  return column && column->cid.description() == cid;
}

}  // namespace

// Delegates to the private constructor so that one layout instance is both handed to the base
// class and kept as simpleLayout_.
TVQBaseGridItemCollectionViewController::TVQBaseGridItemCollectionViewController()
    : TVQBaseGridItemCollectionViewController(ui::CollectionViewFlowLayout::make()) {}

TVQBaseGridItemCollectionViewController::TVQBaseGridItemCollectionViewController(
    std::shared_ptr<ui::CollectionViewFlowLayout> layout)
    : TVQBaseCMSDataSourceCollectionViewController(layout), simpleLayout_(std::move(layout)) {
  simpleLayout_->setMinimumInteritemSpacing(kItemSpacing);
  simpleLayout_->setMinimumLineSpacing(kItemSpacing);
  hasTabItemMenu = true;
  loadMoreRefreshed = true;
}

void TVQBaseGridItemCollectionViewController::viewDidLoad() {
  auto tab = tabItem();
  // Only a tab whose event id is "94" clears hasFetchLimit; a tab without an event id keeps it.
  if (tab && tab->eventId && *tab->eventId == "94") hasFetchLimit = false;
  auto grid = collectionView();
  // The cell and header nibs are registered before the base class's viewDidLoad runs.
  grid->registerNib(TVQGameVideoCollectionViewCell::kNibName, TVQGameVideoCollectionViewCell::kReuseIdentifier);
  grid->registerNib(TVQGameMorvaneVideoCollectionViewCell::kNibName,
                    TVQGameMorvaneVideoCollectionViewCell::kReuseIdentifier);
  grid->registerSupplementaryNib(TVQBaseCollectionHeaderView::kNibName, ui::kCollectionElementKindSectionHeader,
                                 kSectionHeaderIdentifier);
  grid->registerSupplementaryNib(TVQBaseCollectionFooterView::kNibName, ui::kCollectionElementKindSectionFooter,
                                 kSectionFooterIdentifier);
  TVQBaseCMSDataSourceCollectionViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::white());
}

void TVQBaseGridItemCollectionViewController::viewDidAppear(bool animated) {
  TVQBaseCMSDataSourceCollectionViewController::viewDidAppear(animated);
  // Starts a refresh only when the grid has no rows and firstPageOut reports false for this
  // controller.
  if (dataSource_.empty() && !firstPageOut(*this)) startPullDownRefreshing();
}

bool TVQBaseGridItemCollectionViewController::validateCIDWithVideoColumnItem(
    const std::shared_ptr<TVQGameVideoColumnItem>& column) {
  return gridColumnIs(column, "103") || gridColumnIs(column, "94") || gridColumnIs(column, "107");
}

std::shared_ptr<TVQGameVideoManagerItem> TVQBaseGridItemCollectionViewController::sectionItem(long section) const {
  // A negative section is rejected here, because casting it to size_t would otherwise turn it into
  // a huge index.
  if (section < 0) return nullptr;
  return TVQCMSListing::section(dataSource_, static_cast<size_t>(section));
}

std::shared_ptr<TVQGameVideoItem> TVQBaseGridItemCollectionViewController::videoItemAt(
    const ui::IndexPath& indexPath) const {
  auto section = sectionItem(indexPath.section);
  // Returns null for a missing section and for a row outside that section's videoItems.
  if (!section || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= section->videoItems.size()) return nullptr;
  return section->videoItems[static_cast<size_t>(indexPath.row)];
}

long TVQBaseGridItemCollectionViewController::numberOfColumnsInSection(long section) const {
  auto item = sectionItem(section);
  // A section with no item (out of range) also gets two columns.
  return item && validateCIDWithVideoColumnItem(item->videoColumnItem) ? 1 : 2;
}

double TVQBaseGridItemCollectionViewController::itemHeightInSection(long section) const {
  if (numberOfColumnsInSection(section) == 1) return kSingleColumnItemHeight;
  // Example: on a 375-point-wide screen, (375 - 24) / 2 = 175.5, and 175.5 × 145 / 148 ≈ 171.9
  // points high.
  return (ui::Screen::main().bounds().width() - 24) / 2 * 145 / 148;
}

double TVQBaseGridItemCollectionViewController::headerHeightInSection(long section) const {
  auto item = sectionItem(section);
  // A missing column, or any status other than 2, gives height 0 and so no visible header.
  return item && item->videoColumnItem && item->videoColumnItem->status.longLongValue() == 2 ? kHeaderHeight : 0;
}

ui::CollectionViewCellPtr TVQBaseGridItemCollectionViewController::cellForItemAtIndexPath(
    ui::CollectionView& view, const ui::IndexPath& indexPath) {
  auto section = sectionItem(indexPath.section);
  auto video = videoItemAt(indexPath);
  // Single-column sections use the other cell class; if the dequeued cell isn't of that class,
  // null is returned.
  if (section && validateCIDWithVideoColumnItem(section->videoColumnItem)) {
    auto cell = std::dynamic_pointer_cast<TVQGameMorvaneVideoCollectionViewCell>(
        view.dequeueReusableCell(TVQGameMorvaneVideoCollectionViewCell::kReuseIdentifier, indexPath));
    if (!cell) return nullptr;
    // Of the three single-column ids, only "107" hides the play icon.
    cell->setShouldHidePlayIcon(gridColumnIs(section->videoColumnItem, "107"));
    // With no video at this index path, the dequeued cell is returned without being set up.
    if (video) cell->setupItem(video, indexPath);
    return cell;
  }
  auto cell = view.dequeueReusableCell(TVQGameVideoCollectionViewCell::kReuseIdentifier, indexPath);
  // A cell of an unexpected class is still returned, just not set up.
  if (auto videoCell = std::dynamic_pointer_cast<TVQGameVideoCollectionViewCell>(cell); videoCell && video) {
    videoCell->setupItem(video, indexPath);
  }
  return cell;
}

ui::CollectionReusableViewPtr TVQBaseGridItemCollectionViewController::viewForSupplementaryElementOfKind(
    ui::CollectionView& view, const std::string& kind, const ui::IndexPath& indexPath) {
  // Footers are dequeued and returned as they are, with no content set.
  if (kind == ui::kCollectionElementKindSectionFooter) {
    return view.dequeueReusableSupplementaryView(kind, kSectionFooterIdentifier, indexPath);
  }
  auto header = std::dynamic_pointer_cast<TVQBaseCollectionHeaderView>(
      view.dequeueReusableSupplementaryView(kind, kSectionHeaderIdentifier, indexPath));
  if (!header) return nullptr;
  auto section = sectionItem(indexPath.section);
  if (auto label = header->columnLabel.lock()) {
    // A missing section or column leaves the label empty, so a reused header doesn't keep its old
    // name.
    label->setText(section && section->videoColumnItem ? section->videoColumnItem->name.description() : std::string());
  }
  if (auto arrow = header->arrowButton.lock()) {
    // The arrow is hidden for single-column sections and shown when the section is missing.
    arrow->setHidden(section && validateCIDWithVideoColumnItem(section->videoColumnItem));
  }
  header->indexPath = indexPath;
  // shared_from_this requires the controller to be owned by a shared_ptr; the header's delegate
  // becomes this controller.
  header->delegate = std::dynamic_pointer_cast<TVQBaseCollectionHeaderViewDelegate>(shared_from_this());
  return header;
}

std::optional<ui::Size> TVQBaseGridItemCollectionViewController::sizeForItemAtIndexPath(ui::CollectionView& view,
                                                                                       ui::CollectionViewLayout&,
                                                                                       const ui::IndexPath& indexPath) {
  // The lower bound of 1 keeps a subclass that returns 0 or less from dividing by zero. Example: a
  // 375-point-wide view gives 375 − 16 = 359; with two columns, (359 − 8) / 2 = 175.5 wide; with
  // one column, 359 wide and 210 high.
  long columns = std::max(1L, numberOfColumnsInSection(indexPath.section));
  double width = view.bounds().size.width - 2 * kSideInset;
  double itemWidth = (width - kItemSpacing * static_cast<double>(columns - 1)) / static_cast<double>(columns);
  // A negative width (a view narrower than the insets and spacing) is clamped to 0.
  return ui::Size(std::max(0.0, itemWidth), itemHeightInSection(indexPath.section));
}

std::optional<ui::EdgeInsets> TVQBaseGridItemCollectionViewController::insetForSectionAtIndex(ui::CollectionView&,
                                                                                             ui::CollectionViewLayout&,
                                                                                             long section) {
  // Only left, right and bottom are set; top keeps ui::EdgeInsets' default.
  ui::EdgeInsets inset;
  inset.left = kSideInset;
  inset.right = kSideInset;
  inset.bottom = spacingOfSection(section);
  return inset;
}

std::optional<ui::Size> TVQBaseGridItemCollectionViewController::referenceSizeForHeaderInSection(
    ui::CollectionView& view, ui::CollectionViewLayout&, long section) {
  return ui::Size(view.bounds().size.width, headerHeightInSection(section));
}

std::optional<ui::Size> TVQBaseGridItemCollectionViewController::referenceSizeForFooterInSection(
    ui::CollectionView& view, ui::CollectionViewLayout&, long section) {
  return ui::Size(view.bounds().size.width, footerHeightInSection(section));
}
