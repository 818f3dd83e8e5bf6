/*
 * Shows one album's photos as a grid inside the album picker, with a bottom finish bar, and keeps
 * the grid in step with the picker's selection and with changes to the photo library. Data comes
 * from fetchResult_, which fetch() fills on every appearance and libraryChanged() replaces. The
 * picker is looked up on each call, and every callback quietly does nothing while it is absent.
 * Notification and library observers hold the grid only weakly and hop to its methods; the
 * destructor unregisters them. Thumbnails come through a grid-owned caching manager, which is
 * warmed for a band around the visible rows as the user scrolls.
 */
#include "kestrel/uikit/pictures/tvq_assets_grid_view_controller.h"

#include <algorithm>
#include <cmath>

#include "kestrel/uikit/pictures/bh_picture_controls.h"
#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/window/screen.h"

// Receives photo-library changes and passes them to the grid on the main thread. It holds the grid
// weakly, so a change that arrives after the grid is gone is dropped.
class TVQAssetsGridViewController::Changes : public media::PhotoLibraryChangeObserver {
 public:
  explicit Changes(std::weak_ptr<TVQAssetsGridViewController> grid) : grid_(std::move(grid)) {}
  void photoLibraryDidChange(const media::PhotoChange& change) override {
    // The change is copied because the handler may run later on the main queue, after this call
    // has returned.
    auto copy = change;
    std::weak_ptr<TVQAssetsGridViewController> weak = grid_;
    auto handle = [weak, copy] {
      if (auto grid = weak.lock()) grid->libraryChanged(copy);
    };
    // A change on the main thread is handled at once; one from any other thread is queued to the
    // main run loop.
    if (base::RunLoop::isMainThread()) {
      handle();
    } else {
      base::RunLoop::main().async(handle);
    }
  }

 private:
  std::weak_ptr<TVQAssetsGridViewController> grid_;
};

// Built with new because the constructor is private. The grid must be owned by a shared_ptr,
// because viewDidLoad and other methods take weak pointers from sharedAs.
std::shared_ptr<TVQAssetsGridViewController> TVQAssetsGridViewController::create() {
  return std::shared_ptr<TVQAssetsGridViewController>(new TVQAssetsGridViewController());
}

// Each grid owns its own caching image manager, so resetting its cache does not touch other grids.
TVQAssetsGridViewController::TVQAssetsGridViewController()
    : imageManager_(std::make_shared<media::CachingImageManager>()) {
  setExtendedLayoutIncludesOpaqueBars(true);
}

// Unregisters every notification token and the library observer taken in viewDidLoad; changes_ is
// null if the view never loaded.
TVQAssetsGridViewController::~TVQAssetsGridViewController() {
  for (const auto& token : observers_) base::NotificationCenter::defaultCenter().removeObserver(token);
  if (changes_) media::PhotoLibrary::sharedPhotoLibrary()->unregisterChangeObserver(changes_);
}

std::shared_ptr<media::AlbumPicker> TVQAssetsGridViewController::picker() const {
  return media::AlbumPicker::pickerOf(*this);
}

// view() is called first, so a caller never gets the member before loadView has had the chance to
// build it.
const std::shared_ptr<ui::CollectionView>& TVQAssetsGridViewController::collectionView() {
  view();
  return collectionView_;
}

// The root is as large as the main screen, and the collection view fills it and resizes with it.
void TVQAssetsGridViewController::loadView() {
  auto root = ui::View::make(ui::Screen::main().bounds());
  root->setBackgroundColor(ui::Color::white());
  collectionView_ = ui::CollectionView::make(root->bounds(), std::make_shared<ui::CollectionViewFlowLayout>());
  collectionView_->setAutoresizingMask(ui::Autoresizing::FlexibleSize);
  root->addSubview(collectionView_);
  setView(root);
}

// Runs once per view load, so the observers and the library registration are each added once.
void TVQAssetsGridViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  auto self = std::static_pointer_cast<TVQAssetsGridViewController>(sharedAs<ui::ViewController>());
  collectionView_->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
  collectionView_->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self));
  collectionView_->setBackgroundColor(ui::Color::clear());
  collectionView_->setBackgroundView(std::make_shared<media::AssetsGridBackgroundView>(collectionView_->bounds()));
  collectionView_->setAllowsMultipleSelection(true);
  collectionView_->setAlwaysBounceVertical(true);
  collectionView_->registerClass<media::AssetGridCell>(media::AssetGridCell::kReuseIdentifier);
  collectionView_->registerSupplementaryClass<media::AssetsFooterView>(ui::kCollectionElementKindSectionFooter,
                                                                       media::AssetsFooterView::kReuseIdentifier);
  // The bottom inset equals the bar height, so the last row can scroll clear of the bottom bar
  // added in viewWillAppear.
  collectionView_->setContentInset(ui::EdgeInsets(0, 0, kBottomBarHeight, 0));

  std::weak_ptr<TVQAssetsGridViewController> weak = self;
  auto& center = base::NotificationCenter::defaultCenter();
  // Any change to the picker's selected list refreshes the title and the finish button.
  observers_.push_back(center.addObserver(media::kAlbumPickerSelectedAssetsDidChangeNotification, nullptr,
                                          [weak](const base::Notification&) {
                                            if (auto grid = weak.lock()) grid->updateSelectionInfo();
                                          }));
  // A single loop registers two observers, select and deselect, each capturing which one it is.
  for (bool selected : {true, false}) {
    observers_.push_back(center.addObserver(
        selected ? media::kAlbumPickerDidSelectAssetNotification : media::kAlbumPickerDidDeselectAssetNotification, nullptr,
        [weak, selected](const base::Notification& n) {
          auto grid = weak.lock();
          // A notification whose object is null is ignored.
          auto asset = std::static_pointer_cast<const media::Asset>(n.object);
          if (grid && asset) grid->assetSelectionChanged(asset, selected);
        }));
  }
  // Library changes are observed from here on; the cache is reset so the first updateCachedAssets
  // warms the whole band.
  changes_ = std::make_shared<Changes>(weak);
  media::PhotoLibrary::sharedPhotoLibrary()->registerChangeObserver(changes_);
  resetCachedAssets();
}

// Built lazily, once. The title set here is overwritten by the counted title in
// updateSelectionInfo.
const std::shared_ptr<ui::Button>& TVQAssetsGridViewController::finishButton() {
  if (!finishButton_) {
    finishButton_ = BHPictureControls::finishButton(view()->bounds().width());
    auto p = picker();
    finishButton_->setTitle(p && p->doneButtonTitle() ? *p->doneButtonTitle() : "完成", ui::ControlState::Normal);
    // The action holds the grid weakly, so the button, which the grid owns, does not keep the grid
    // alive.
    std::weak_ptr<TVQAssetsGridViewController> weak =
        std::static_pointer_cast<TVQAssetsGridViewController>(sharedAs<ui::ViewController>());
    finishButton_->addTarget(
        [weak](ui::Control&, const ui::Event*) {
          auto grid = weak.lock();
          if (auto p = grid ? grid->picker() : nullptr) p->finishPickingAssets();
        },
        ui::ControlEvent::TouchUpInside);
  }
  return finishButton_;
}

// The bottom bar is built on the first appearance only. It sits at the screen's bottom edge and
// keeps that margin when resized.
void TVQAssetsGridViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (!bottomBar_) {
    const ui::Rect bounds = view()->bounds();
    bottomBar_ = ui::View::make(ui::Rect(0, ui::Screen::main().bounds().height() - kBottomBarHeight, bounds.width(),
                                         kBottomBarHeight));
    bottomBar_->setBackgroundColor(ui::Color::white());
    bottomBar_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
    bottomBar_->addSubview(finishButton());
  }
  view()->addSubview(bottomBar_);  // on top of everything
  // The album is fetched again before reloadData, so the cell count and the empty view use the
  // current contents.
  fetch();
  collectionView()->reloadData();
  updateNoAssetsView();
  updateSelectionInfo();
  updateCachedAssets();
}

void TVQAssetsGridViewController::fetch() {
  auto p = picker();
  // Without a picker, default fetch options are used.
  media::FetchOptions options = p ? p->assetsFetchOptions() : media::FetchOptions{};
  fetchResult_ = media::PhotoLibrary::sharedPhotoLibrary()->fetchAssetsInCollection(assetCollection_, options);
}

// Does nothing before the view loads or without a picker.
void TVQAssetsGridViewController::updateSelectionInfo() {
  auto p = picker();
  if (!p || !isViewLoaded()) return;
  const size_t selected = p->selectedAssets().size();
  const std::string text = p->selectionText();
  // The picker's selection text is the title only while something is selected and that text is not
  // empty; otherwise the album's name is.
  setTitle(selected > 0 && !text.empty() ? text : assetCollection_.localizedTitle);
  // Enabled when the picker always allows finishing or at least one asset is chosen.
  finishButton()->setEnabled(p->alwaysEnableDoneButton() || selected > 0);
  // For example, 3 selected gives "完成(3/9)", whatever the picker's title was.
  finishButton()->setTitle("完成(" + std::to_string(selected) + "/" + std::to_string(kMaximumSelection) + ")",
                           ui::ControlState::Normal);
}

// An empty album shows the no-assets view, created once and placed just above the collection view.
// Once the album has photos again, that view is taken off the screen but kept for later.
void TVQAssetsGridViewController::updateNoAssetsView() {
  if (fetchResult_.count() == 0) {
    if (!noAssetsView_) {
      noAssetsView_ = std::make_shared<media::NoAssetsView>(collectionView_->bounds());
      noAssetsView_->setAutoresizingMask(ui::Autoresizing::FlexibleSize);
    }
    if (!noAssetsView_->superview()) view()->insertSubviewAbove(noAssetsView_, collectionView_);
  } else if (noAssetsView_) {
    noAssetsView_->removeFromSuperview();
  }
}

bool TVQAssetsGridViewController::isShowingNoAssetsView() const { return noAssetsView_ && noAssetsView_->superview(); }

// Handles two things: a new layout when the size changes, and a single scroll to the end.
void TVQAssetsGridViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  auto p = picker();
  const ui::Size size = collectionView_->bounds().size;
  // previousBounds_ makes this run once per distinct size; a zero width is skipped. Visible cells
  // reload so they ask for thumbnails at the new size.
  if (p && size != previousBounds_ && size.width > 0) {
    previousBounds_ = size;
    collectionView_->setCollectionViewLayout(p->layoutForContentSize(size), false);
    collectionView_->reloadItems(collectionView_->indexPathsForVisibleItems());
  }
  // The one-time scroll waits for a nonzero height and at least one photo. Without a delegate it
  // always happens.
  if (p && !didLayoutSubviews_ && fetchResult_.count() > 0 && size.height > 0) {
    didLayoutSubviews_ = true;
    auto delegate = p->delegate();
    if (!delegate || delegate->albumPickerShouldScrollToBottomForAlbum(*p, assetCollection_)) {
      // For 120 photos this scrolls to item 119; the count check above keeps the index from being
      // -1.
      collectionView_->scrollToItemAtIndexPath(ui::IndexPath::forItem(static_cast<long>(fetchResult_.count()) - 1, 0),
                                               ui::CollectionViewScrollPosition::Bottom, false);
    }
  }
}

// ---- Cells ------------------------------------------------------------------------------------

long TVQAssetsGridViewController::numberOfItemsInSection(ui::CollectionView&, long) {
  // The grid has a single section, one item per fetched asset.
  return static_cast<long>(fetchResult_.count());
}

// Uses the item's frame from the layout, or 80×80 points when the layout has none, converted by
// the picker when there is one.
ui::Size TVQAssetsGridViewController::thumbnailSizeAt(long item) {
  auto p = picker();
  auto attributes = collectionView_->layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(item, 0));
  ui::Size points = attributes ? attributes->frame.size : ui::Size(80, 80);
  return p ? p->imageSizeForContainerSize(points) : points;
}

// Sets up a cell from the picker's state and starts an asynchronous thumbnail request.
ui::CollectionViewCellPtr TVQAssetsGridViewController::cellForItemAtIndexPath(ui::CollectionView& view,
                                                                             const ui::IndexPath& path) {
  auto cell = std::dynamic_pointer_cast<media::AssetGridCell>(
      view.dequeueReusableCell(media::AssetGridCell::kReuseIdentifier, path));
  auto p = picker();
  media::AssetPtr asset = fetchResult_.objectAtIndex(static_cast<size_t>(path.item()));
  // A cell that can't be set up (no picker, no asset) is returned as dequeued.
  if (!cell || !p || !asset) return cell;
  cell->bind(asset);
  cell->setEnabled(p->isEnabled(*asset));
  cell->setShowsSelectionIndex(p->showsNumberOfSelectedAssets());
  // A selection index of 0 means not selected, and any value above 0 means selected. The
  // collection view's own selection is made to match, so the next tap selects or deselects
  // correctly.
  const size_t index = p->selectionIndexOf(*asset);
  cell->setSelectionIndex(index);
  if (index > 0) {
    view.selectItemAtIndexPath(path, false, ui::CollectionViewScrollPosition::None);
  } else {
    view.deselectItemAtIndexPath(path, false);
  }
  cell->setSelected(index > 0);
  // A reused cell ignores an answer meant for the photo it showed before.
  const long tag = cell->tag() + 1;
  cell->setTag(tag);
  std::weak_ptr<media::AssetGridCell> weak = cell;
  imageManager_->requestImageForAsset(asset, thumbnailSizeAt(path.item()), media::ImageContentMode::AspectFill,
                                      p->thumbnailRequestOptions(),
                                      [weak, tag, asset](ui::ImagePtr image, const media::ImageResultInfo&) {
                                        auto c = weak.lock();
                                        // A null image is ignored, and the cell is held only
                                        // weakly by the request.
                                        if (c && c->tag() == tag && image) c->thumbnailView()->bind(image, asset);
                                      });
  return cell;
}

ui::CollectionReusableViewPtr TVQAssetsGridViewController::viewForSupplementaryElementOfKind(ui::CollectionView& view,
                                                                                            const std::string& kind,
                                                                                            const ui::IndexPath& path) {
  // The footer is bound to the current fetch result; a view of another type is returned unbound.
  auto footer = view.dequeueReusableSupplementaryView(kind, media::AssetsFooterView::kReuseIdentifier, path);
  if (auto bound = std::dynamic_pointer_cast<media::AssetsFooterView>(footer)) bound->bind(fetchResult_);
  return footer;
}

// ---- Selection --------------------------------------------------------------------------------

bool TVQAssetsGridViewController::shouldSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& path) {
  // Refused without a picker or asset.
  auto p = picker();
  media::AssetPtr asset = fetchResult_.objectAtIndex(static_cast<size_t>(path.item()));
  if (!p || !asset) return false;
  auto cell = std::dynamic_pointer_cast<media::AssetGridCell>(view.cellForItemAtIndexPath(path));
  // A cell that is off-screen comes back null, and then only the delegate decides.
  if (cell && !cell->isEnabled()) return false;
  auto delegate = p->delegate();
  // With no delegate, selection is allowed.
  return !delegate || delegate->albumPickerShouldSelectAsset(*p, *asset);
}

// The picker records the selection first, and the delegate is told after.
void TVQAssetsGridViewController::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& path) {
  auto p = picker();
  media::AssetPtr asset = fetchResult_.objectAtIndex(static_cast<size_t>(path.item()));
  if (!p || !asset) return;
  p->selectAsset(asset);
  if (auto delegate = p->delegate()) delegate->albumPickerDidSelectAsset(*p, *asset);
}

// Without a delegate, deselection is allowed, so tapping a marked photo unmarks it.
bool TVQAssetsGridViewController::shouldDeselectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& path) {
  auto p = picker();
  media::AssetPtr asset = fetchResult_.objectAtIndex(static_cast<size_t>(path.item()));
  if (!p || !asset) return false;
  auto delegate = p->delegate();
  return !delegate || delegate->albumPickerShouldDeselectAsset(*p, *asset);
}

void TVQAssetsGridViewController::didDeselectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& path) {
  auto p = picker();
  media::AssetPtr asset = fetchResult_.objectAtIndex(static_cast<size_t>(path.item()));
  if (!p || !asset) return;
  p->deselectAsset(asset);
  if (auto delegate = p->delegate()) delegate->albumPickerDidDeselectAsset(*p, *asset);
}

// Highlighting follows the same rule: refused without picker or asset, allowed without a delegate.
bool TVQAssetsGridViewController::shouldHighlightItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& path) {
  auto p = picker();
  media::AssetPtr asset = fetchResult_.objectAtIndex(static_cast<size_t>(path.item()));
  if (!p || !asset) return false;
  auto delegate = p->delegate();
  return !delegate || delegate->albumPickerShouldHighlightAsset(*p, *asset);
}

void TVQAssetsGridViewController::didHighlightItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& path) {
  auto p = picker();
  media::AssetPtr asset = fetchResult_.objectAtIndex(static_cast<size_t>(path.item()));
  if (p && asset)
    if (auto delegate = p->delegate()) delegate->albumPickerDidHighlightAsset(*p, *asset);
}

void TVQAssetsGridViewController::didUnhighlightItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& path) {
  auto p = picker();
  media::AssetPtr asset = fetchResult_.objectAtIndex(static_cast<size_t>(path.item()));
  if (p && asset)
    if (auto delegate = p->delegate()) delegate->albumPickerDidUnhighlightAsset(*p, *asset);
}

// Keeps the grid in step when the picker's selection changes from anywhere, as reported by
// notification.
void TVQAssetsGridViewController::assetSelectionChanged(const media::AssetPtr& asset, bool selected) {
  auto p = picker();
  if (!p || !isViewLoaded()) return;
  // The asset is matched by local identifier. -1 means it is not in this album, and then only the
  // marks are renumbered.
  const long index = fetchResult_.indexOf(asset->localIdentifier);
  if (index >= 0) {
    const auto path = ui::IndexPath::forItem(index, 0);
    if (selected) {
      collectionView_->selectItemAtIndexPath(path, false, ui::CollectionViewScrollPosition::None);
    } else {
      collectionView_->deselectItemAtIndexPath(path, false);
    }
  }
  // Renumber the selection marks from the picker's list.
  for (const auto& visible : collectionView_->visibleCells()) {
    auto cell = std::dynamic_pointer_cast<media::AssetGridCell>(visible);
    if (!cell || !cell->asset()) continue;
    const size_t order = p->selectionIndexOf(*cell->asset());
    cell->setSelectionIndex(order);
    cell->setSelected(order > 0);
  }
}

// ---- Library changes ----------------------------------------------------------------------------

void TVQAssetsGridViewController::libraryChanged(const media::PhotoChange& change) {
  // details is null when the change does not touch this album; the delegate below is told in any
  // case.
  auto details = change.changeDetailsForFetchResult(fetchResult_);
  if (details && isViewLoaded()) {
    // The new fetch result is stored before the batch update, so the item counts the collection
    // view reads match the deletions and insertions.
    fetchResult_ = details->fetchResultAfterChanges;
    // Moves, and changes that can't be applied item by item, fall back to a full reload and a
    // fresh cache.
    if (!details->hasIncrementalChanges || details->hasMoves()) {
      collectionView_->reloadData();
      resetCachedAssets();
    } else {
      auto paths = [](const std::vector<size_t>& indexes) {
        std::vector<ui::IndexPath> out;
        for (size_t i : indexes) out.push_back(ui::IndexPath::forItem(static_cast<long>(i), 0));
        return out;
      };
      std::weak_ptr<TVQAssetsGridViewController> weak =
          std::static_pointer_cast<TVQAssetsGridViewController>(sharedAs<ui::ViewController>());
      auto removed = paths(details->removedIndexes), inserted = paths(details->insertedIndexes),
           changed = paths(details->changedIndexes);
      // Items are deleted, inserted and then reloaded, using the indexes from the change details.
      // The cache is reset once the batch finishes, if the grid still exists.
      collectionView_->performBatchUpdates(
          [&] {
            if (!removed.empty()) collectionView_->deleteItems(removed);
            if (!inserted.empty()) collectionView_->insertItems(inserted);
            if (!changed.empty()) collectionView_->reloadItems(changed);
          },
          [weak](bool) {
            if (auto grid = weak.lock()) grid->resetCachedAssets();
          });
    }
    // The footer at section 0 is bound again to the new result; if none is showing, nothing
    // happens.
    if (auto footer = std::dynamic_pointer_cast<media::AssetsFooterView>(collectionView_->supplementaryViewForElementKind(
            ui::kCollectionElementKindSectionFooter, ui::IndexPath::forItem(0, 0))))
      footer->bind(fetchResult_);
    updateNoAssetsView();
  }
  // Runs for every change delivered, whether or not this album or the loaded view was affected.
  if (auto delegate = delegate_.lock()) delegate->albumGridDidChangeAlbum(assetCollection_);
}

// ---- Thumbnail caching --------------------------------------------------------------------------

void TVQAssetsGridViewController::scrollViewDidScroll(ui::ScrollView&) { updateCachedAssets(); }

// With no previous rect, the next updateCachedAssets warms its whole band and skips the distance
// check.
void TVQAssetsGridViewController::resetCachedAssets() {
  imageManager_->stopCachingImagesForAllAssets();
  previousPreheatRect_ = ui::Rect();
}

// Collects the assets whose cells the layout places inside rect; an empty rect gives none.
std::vector<media::AssetPtr> TVQAssetsGridViewController::assetsIn(const ui::Rect& rect) {
  std::vector<media::AssetPtr> assets;
  if (rect.isEmpty()) return assets;
  for (const auto& attributes : collectionView_->collectionViewLayout()->layoutAttributesForElementsInRect(rect)) {
    if (attributes.category != ui::CollectionElementCategory::Cell) continue;
    auto asset = fetchResult_.objectAtIndex(static_cast<size_t>(attributes.indexPath.item()));
    if (!asset) break;  // an index without a photo ends the pass
    assets.push_back(asset);
  }
  return assets;
}

// Warms thumbnails for a band twice the visible height, centred on the visible area, and stops
// caching what left it. It works only while the view is in a window and a picker exists.
void TVQAssetsGridViewController::updateCachedAssets() {
  if (!isViewLoaded() || !view()->window()) return;
  auto p = picker();
  if (!p) return;
  const ui::Rect visible = collectionView_->bounds();
  // For example, visible y=1000 h=600 gives a band from 700 to 1900, whose middle is 1300.
  const ui::Rect preheat(visible.x(), visible.y() - visible.height() / 2, visible.width(), visible.height() * 2);
  // Nothing changes until the band's middle moves more than a third of the visible height, 200
  // points in that example.
  if (!previousPreheatRect_.isEmpty() &&
      std::fabs(preheat.midY() - previousPreheatRect_.midY()) <= visible.height() / 3)
    return;
  std::vector<ui::Rect> added, removed;
  const ui::Rect& old = previousPreheatRect_;
  // When the bands overlap, only the strips that differ change. If the band moves from 700–1900 to
  // 1000–2200, 1900–2200 is added and 700–1000 removed. Bands that don't overlap swap entirely.
  if (!old.isEmpty() && old.intersects(preheat)) {
    if (preheat.maxY() > old.maxY()) added.emplace_back(preheat.x(), old.maxY(), preheat.width(), preheat.maxY() - old.maxY());
    if (old.minY() > preheat.minY()) added.emplace_back(preheat.x(), preheat.minY(), preheat.width(), old.minY() - preheat.minY());
    if (preheat.maxY() < old.maxY()) removed.emplace_back(old.x(), preheat.maxY(), old.width(), old.maxY() - preheat.maxY());
    if (old.minY() < preheat.minY()) removed.emplace_back(old.x(), old.minY(), old.width(), preheat.minY() - old.minY());
  } else {
    added.push_back(preheat);
    if (!old.isEmpty()) removed.push_back(old);
  }
  // The first item's size is used for every asset, and start and stop pass the same size and mode.
  const ui::Size size = thumbnailSizeAt(0);
  for (const auto& rect : added)
    imageManager_->startCachingImagesForAssets(assetsIn(rect), size, media::ImageContentMode::AspectFill,
                                               p->thumbnailRequestOptions());
  for (const auto& rect : removed)
    imageManager_->stopCachingImagesForAssets(assetsIn(rect), size, media::ImageContentMode::AspectFill);
  previousPreheatRect_ = preheat;
}
