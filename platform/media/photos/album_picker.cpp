/*
 * Builds a photo picker as a container view controller. AlbumPicker reads the library's albums,
 * puts either an album list or one album's grid under a navigation controller, and keeps the
 * ordered selection. The grid asks the picker whether an asset may be enabled, selected,
 * deselected or highlighted, and passes taps on to it. It redraws its title, done button and marks
 * whenever the picker posts its selection-changed notification, which follows every change.
 * Thumbnails come from the picker's image manager, and late answers are dropped once a cell shows
 * something else. Finishing and cancelling share one flag, so only the first of them acts, and it
 * tells the delegate on a later main-loop turn.
 */
#include "platform/media/photos/album_picker.h"

#include <algorithm>
#include <cmath>

#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controllers/list_view_controllers.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/table/table_view_cell.h"
#include "platform/ui/window/screen.h"

namespace media {

namespace {

const ui::Color kTint = ui::Color::rgb255(0, 122, 255);
constexpr double kGap = 2;
constexpr double kFooterHeight = 44;
constexpr double kBottomBarHeight = 44;
constexpr double kAlbumRowHeight = 70;

// Rounds to whole seconds, with negatives clamped to zero, then prints minutes:seconds. For
// example, 125.6 s becomes 126 and "2:06". Minutes never wrap into hours, so 3725 s gives "62:05".
std::string durationText(double seconds) {
  long total = std::lround(std::max(0.0, seconds));
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
  return text;
}

// The album row's key photo as the row shows it: `side` points square, the photo's middle
// filling it at its own aspect (the row's image slot takes the picture's size as it is).
ui::ImagePtr albumKeyPhotoThumbnail(const ui::Image& photo, double side) {
  // The crop is taken on the upright copy, so it is measured in the orientation the photo is shown
  // in. For example, 4000×3000 pixels gives a 3000 square at (500, 0). The result is scaled to
  // `side` points at the screen's scale, or is null when the crop yields nothing.
  auto upright = photo.upright();
  const ui::Size pixels(upright->bitmap().width(), upright->bitmap().height());
  const double square = std::min(pixels.width, pixels.height);
  auto middle = upright->cropped(
      ui::Rect(std::floor((pixels.width - square) / 2), std::floor((pixels.height - square) / 2), square, square));
  return middle ? middle->scaledTo(ui::Size(side, side), ui::Screen::main().scale()) : nullptr;
}

// The album list: one row per album with its key photo, title and count.
class AlbumListViewController : public ui::TableViewController, public AlbumGridDelegate {
 public:
  // The picker is held weakly because the picker holds this list through its navigation
  // controller.
  explicit AlbumListViewController(std::weak_ptr<AlbumPicker> picker) : picker_(std::move(picker)) { setTitle("照片"); }

  // Counts and key photos as the library holds them now.
  void albumGridDidChangeAlbum(const AssetCollection&) override {
    // Before the view loads there is nothing to reload; the first load reads fresh counts anyway.
    if (isViewLoaded()) tableView()->reloadData();
  }

  void viewDidLoad() override {
    ui::TableViewController::viewDidLoad();
    tableView()->setRowHeight(kAlbumRowHeight);
    std::weak_ptr<AlbumPicker> weak = picker_;
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withTitle("取消", ui::BarButtonItemStyle::Plain,
                                                                         [weak](ui::BarButtonItem&) {
                                                                           if (auto p = weak.lock()) p->userCancel();
                                                                         }));
  }
  long numberOfRowsInSection(ui::TableView&, long) override {
    auto p = picker_.lock();
    // Once the picker is gone, the list shows no rows.
    return p ? static_cast<long>(p->albums().size()) : 0;
  }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override {
    auto p = picker_.lock();
    auto cell = table.dequeueReusableCell("AlbumCell");
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, "AlbumCell");
    // A gone picker or a row past the album list gets the dequeued cell back unfilled.
    if (!p || path.row >= static_cast<long>(p->albums().size())) return cell;
    const AssetCollection& album = p->albums()[static_cast<size_t>(path.row)];
    // Each cell request fetches the album anew with the picker's fetch options (images only by
    // default), so the count always reflects the current library.
    FetchResult assets = PhotoLibrary::sharedPhotoLibrary()->fetchAssetsInCollection(album, p->assetsFetchOptions());
    cell->textLabel()->setText(album.localizedTitle);
    cell->detailTextLabel()->setText(std::to_string(assets.count()));
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    auto imageView = cell->imageView();
    // Cleared so that a reused cell does not show another album's photo while the new one loads.
    imageView->setImage(nullptr);
    if (auto key = assets.lastObject()) {
      double side = kAlbumRowHeight - 10;
      std::weak_ptr<ui::ImageView> weakView = imageView;
      std::string id = key->localIdentifier;
      // The cell records which asset it is waiting for. The callback compares against this because
      // the cell may be reused for another row before the image arrives.
      cell->setAssociatedValue("asset", id);
      std::weak_ptr<ui::TableViewCell> weakCell = cell;
      // Requests the 60-point square in pixels, for example 120×120 at scale 2.
      p->imageManager()->requestImageForAsset(
          key, p->imageSizeForContainerSize(ui::Size(side, side)), ImageContentMode::AspectFill,
          p->thumbnailRequestOptions(), [weakView, weakCell, id](ui::ImagePtr image, const ImageResultInfo&) {
            auto view = weakView.lock();
            auto c = weakCell.lock();
            const std::string* now = c ? c->associated<std::string>("asset") : nullptr;
            if (!view || !image || !now || *now != id) return;
            // Recropped because the row's image slot takes the picture at its own size. Layout is
            // redone so the slot follows the new picture.
            view->setImage(albumKeyPhotoThumbnail(*image, kAlbumRowHeight - 10));
            c->setNeedsLayout();
          });
    }
    return cell;
  }
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override {
    // showAlbum pops back to this list before pushing, so only one grid sits above it.
    table.deselectRowAtIndexPath(path, true);
    if (auto p = picker_.lock(); p && path.row < static_cast<long>(p->albums().size()))
      p->showAlbum(p->albums()[static_cast<size_t>(path.row)], true);
  }

 private:
  std::weak_ptr<AlbumPicker> picker_;
};

// The picker's own grid of one album.
class AlbumGridViewController : public ui::ViewController,
                                public ui::CollectionViewDataSource,
                                public ui::CollectionViewDelegateFlowLayout {
 public:
  AlbumGridViewController(std::weak_ptr<AlbumPicker> picker, AssetCollection album)
      : picker_(std::move(picker)), album_(std::move(album)) {
    // Keeps the grid out from under the navigation bar.
    setEdgesForExtendedLayout(ui::RectEdge::None);
  }
  // Undoes what viewDidLoad registered. changes_ exists only once the view has loaded, hence the
  // check.
  ~AlbumGridViewController() override {
    for (auto& token : observers_) base::NotificationCenter::defaultCenter().removeObserver(token);
    if (changes_) PhotoLibrary::sharedPhotoLibrary()->unregisterChangeObserver(changes_);
  }

  const AssetCollection& album() const { return album_; }
  const FetchResult& fetchResult() const { return result_; }
  // Calling view() first forces loadView and viewDidLoad, so grid_ is set and result_ is fetched
  // before anyone uses them.
  std::shared_ptr<ui::CollectionView> collectionView() {
    view();
    return grid_;
  }

  void loadView() override {
    auto v = ui::View::make(ui::Screen::main().bounds());
    v->setBackgroundColor(ui::Color::white());
    grid_ = ui::CollectionView::make(v->bounds(), std::make_shared<ui::CollectionViewFlowLayout>());
    grid_->setAutoresizingMask(ui::Autoresizing::FlexibleSize);
    // The controller must already be owned by a shared_ptr when its view loads, since sharedAs
    // hands out shared references.
    grid_->setDataSource(sharedAs<ui::CollectionViewDataSource>());
    grid_->setDelegate(sharedAs<ui::CollectionViewDelegate>());
    v->addSubview(grid_);
    setView(v);
  }

  void viewDidLoad() override {
    ui::ViewController::viewDidLoad();
    auto grid = grid_;
    grid->setBackgroundColor(ui::Color::clear());
    grid->setBackgroundView(std::make_shared<AssetsGridBackgroundView>(grid->bounds()));
    grid->setAllowsMultipleSelection(true);
    grid->setAlwaysBounceVertical(true);
    grid->registerClass<AssetGridCell>(AssetGridCell::kReuseIdentifier);
    grid->registerSupplementaryClass<AssetsFooterView>(ui::kCollectionElementKindSectionFooter,
                                                       AssetsFooterView::kReuseIdentifier);
    const bool single = picker_.lock() && picker_.lock()->picksSingleAsset();
    // The bottom inset lets the last row scroll clear of the done bar; single-pick mode has no
    // bar, so it gets no inset.
    grid->setContentInset(ui::EdgeInsets(0, 0, single ? 0 : kBottomBarHeight, 0));
    std::weak_ptr<AlbumPicker> weak = picker_;
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withTitle("取消", ui::BarButtonItemStyle::Plain,
                                                                         [weak](ui::BarButtonItem&) {
                                                                           if (auto picker = weak.lock()) picker->userCancel();
                                                                         }));
    // The bottom bar with the done button.
    auto v = view();
    // Pinned to the bottom edge by its flexible top margin.
    bar_ = ui::View::make(ui::Rect(0, v->bounds().height() - kBottomBarHeight, v->bounds().width(), kBottomBarHeight));
    bar_->setBackgroundColor(ui::Color::white(0.97));
    bar_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
    auto hairline = ui::View::make(ui::Rect(0, 0, v->bounds().width(), 0.5));
    hairline->setBackgroundColor(ui::Color::white(0.8));
    hairline->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    bar_->addSubview(hairline);
    // An 80-point button placed 10 points from the right edge, which stays put through its
    // flexible left margin.
    done_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(v->bounds().width() - 90, 6, 80, 32));
    done_->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin);
    done_->setBackgroundColor(kTint);
    done_->layer()->setCornerRadius(4);
    done_->titleLabel()->setFont(ui::Font::system(14));
    done_->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    done_->setTitleColor(ui::Color::white(1, 0.6), ui::ControlState::Disabled);
    done_->addTarget([weak](ui::Control&, const ui::Event*) {
      if (auto picker = weak.lock()) picker->finishPickingAssets();
    }, ui::ControlEvent::TouchUpInside);
    bar_->addSubview(done_);
    bar_->setHidden(single);  // a tap picks: nothing to finish
    v->addSubview(bar_);

    auto self = std::static_pointer_cast<AlbumGridViewController>(sharedAs<ui::ViewController>());
    // The observer and the change handler hold the grid weakly, so neither keeps it alive after
    // the navigation stack lets go.
    std::weak_ptr<AlbumGridViewController> me = self;
    auto& center = base::NotificationCenter::defaultCenter();
    observers_.push_back(center.addObserver(kAlbumPickerSelectedAssetsDidChangeNotification, nullptr,
                                            [me](const base::Notification&) {
                                              if (auto g = me.lock()) g->selectionChanged();
                                            }));
    changes_ = std::make_shared<Changes>(me);
    PhotoLibrary::sharedPhotoLibrary()->registerChangeObserver(changes_);
    // Fetched here so that counts and the empty view are right on first layout; viewWillAppear
    // fetches again.
    refetch();
  }

  void viewWillAppear(bool animated) override {
    ui::ViewController::viewWillAppear(animated);
    // Each appearance refetches, reloads and reapplies the selection marks, picking up changes
    // made while another screen was on top.
    refetch();
    collectionView()->reloadData();
    selectionChanged();
  }

  void viewDidLayoutSubviews() override {
    ui::ViewController::viewDidLayoutSubviews();
    auto p = picker_.lock();
    auto grid = collectionView();
    ui::Size size = grid->bounds().size;
    // A new layout is built only when the grid's size changes and has width, not on every layout
    // pass. For example, a width of 375 gives items floor((375 − 6) / 4) = 92 points wide.
    if (p && size != laidOutSize_ && size.width > 0) {
      laidOutSize_ = size;
      grid->setCollectionViewLayout(p->layoutForContentSize(size), false);
    }
    // The grid scrolls to the bottom once, the first time it has items and height, unless the
    // delegate declines. layoutIfNeeded runs first so that maximumContentOffset reflects the
    // content.
    if (p && !scrolled_ && result_.count() > 0 && size.height > 0) {
      scrolled_ = true;
      if (!p->delegate() || p->delegate()->albumPickerShouldScrollToBottomForAlbum(*p, album_)) {
        grid->layoutIfNeeded();
        grid->setContentOffset(ui::Point(0, grid->maximumContentOffset().y));
      }
    }
  }

  // ---- Data --------------------------------------------------------------------------------
  long numberOfItemsInSection(ui::CollectionView&, long) override { return static_cast<long>(result_.count()); }

  ui::CollectionViewCellPtr cellForItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& path) override {
    auto cell = std::dynamic_pointer_cast<AssetGridCell>(view.dequeueReusableCell(AssetGridCell::kReuseIdentifier, path));
    auto p = picker_.lock();
    AssetPtr asset = result_.objectAtIndex(static_cast<size_t>(path.item()));
    // A missing cell, picker or asset returns the dequeued cell unbound.
    if (!cell || !p || !asset) return cell;
    cell->bind(asset);
    cell->setEnabled(p->isEnabled(*asset));
    cell->setShowsSelectionIndex(p->showsNumberOfSelectedAssets());
    cell->setShowsSelectionMark(!p->picksSingleAsset());
    // selectionIndexOf is 1-based, with 0 meaning not selected.
    size_t index = p->selectionIndexOf(*asset);
    cell->setSelectionIndex(index);
    // The collection view's own selection is kept equal to the picker's, so tap() routes the next
    // tap to select or deselect correctly.
    if (index > 0) view.selectItemAtIndexPath(path, false, ui::CollectionViewScrollPosition::None);
    else view.deselectItemAtIndexPath(path, false);
    cell->setSelected(index > 0);
    // The thumbnail; a reused cell ignores answers meant for its earlier photo.
    long tag = cell->tag() + 1;
    cell->setTag(tag);
    std::weak_ptr<AssetGridCell> weak = cell;
    // The thumbnail is requested at the cell's size in pixels.
    ui::Size size = cell->bounds().size;
    p->imageManager()->requestImageForAsset(asset, p->imageSizeForContainerSize(size), ImageContentMode::AspectFill,
                                            p->thumbnailRequestOptions(),
                                            [weak, tag, asset](ui::ImagePtr image, const ImageResultInfo&) {
                                              auto c = weak.lock();
                                              if (c && c->tag() == tag && image) c->thumbnailView()->bind(image, asset);
                                            });
    return cell;
  }

  ui::CollectionReusableViewPtr viewForSupplementaryElementOfKind(ui::CollectionView& view, const std::string& kind,
                                                                  const ui::IndexPath& path) override {
    auto footer = view.dequeueReusableSupplementaryView(kind, AssetsFooterView::kReuseIdentifier, path);
    // The footer sums photos and videos over the whole current fetch result.
    if (auto f = std::dynamic_pointer_cast<AssetsFooterView>(footer)) f->bind(result_);
    return footer;
  }

  // ---- Selection ---------------------------------------------------------------------------
  bool shouldSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& path) override {
    auto p = picker_.lock();
    AssetPtr asset = result_.objectAtIndex(static_cast<size_t>(path.item()));
    // canSelect also enforces the maximum and tells the delegate when that maximum is hit.
    return p && asset && p->canSelect(*asset);
  }
  void didSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& path) override {
    auto p = picker_.lock();
    AssetPtr asset = result_.objectAtIndex(static_cast<size_t>(path.item()));
    if (!p || !asset) return;
    // In single-pick mode the tap picks the asset at once. The grid's selection is cleared so
    // nothing stays marked, and the picker's selection is left untouched.
    if (p->picksSingleAsset()) {
      view.deselectItemAtIndexPath(path, false);
      if (auto d = p->delegate()) d->albumPickerDidPickAsset(*p, asset);
      return;
    }
    p->selectAsset(asset);
    if (auto d = p->delegate()) d->albumPickerDidSelectAsset(*p, *asset);
  }
  bool shouldDeselectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& path) override {
    auto p = picker_.lock();
    AssetPtr asset = result_.objectAtIndex(static_cast<size_t>(path.item()));
    if (!p || !asset) return false;
    auto d = p->delegate();
    // Deselecting is allowed when there is no delegate; the same holds for highlighting below.
    return !d || d->albumPickerShouldDeselectAsset(*p, *asset);
  }
  void didDeselectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& path) override {
    auto p = picker_.lock();
    AssetPtr asset = result_.objectAtIndex(static_cast<size_t>(path.item()));
    if (!p || !asset) return;
    p->deselectAsset(asset);
    if (auto d = p->delegate()) d->albumPickerDidDeselectAsset(*p, *asset);
  }
  bool shouldHighlightItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& path) override {
    auto p = picker_.lock();
    AssetPtr asset = result_.objectAtIndex(static_cast<size_t>(path.item()));
    if (!p || !asset) return false;
    auto d = p->delegate();
    return !d || d->albumPickerShouldHighlightAsset(*p, *asset);
  }
  void didHighlightItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& path) override {
    auto p = picker_.lock();
    AssetPtr asset = result_.objectAtIndex(static_cast<size_t>(path.item()));
    if (p && asset)
      if (auto d = p->delegate()) d->albumPickerDidHighlightAsset(*p, *asset);
  }
  void didUnhighlightItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& path) override {
    auto p = picker_.lock();
    AssetPtr asset = result_.objectAtIndex(static_cast<size_t>(path.item()));
    if (p && asset)
      if (auto d = p->delegate()) d->albumPickerDidUnhighlightAsset(*p, *asset);
  }

  // A tap on an item, as the collection view handles it.
  bool tap(size_t index) {
    // collectionView() runs before the range check so that the first call loads the view and
    // fetches result_. The method then follows the collection view's own order: ask should, change
    // the grid's selection, then call did. It returns false when the index is out of range or the
    // change is vetoed.
    auto grid = collectionView();
    if (index >= result_.count()) return false;
    ui::IndexPath path = ui::IndexPath::forItem(static_cast<long>(index), 0);
    const auto selected = grid->indexPathsForSelectedItems();
    // Selected or not is read from the grid, which cellForItem and selectionChanged keep equal to
    // the picker.
    bool isSelected = std::find(selected.begin(), selected.end(), path) != selected.end();
    if (isSelected) {
      if (!shouldDeselectItemAtIndexPath(*grid, path)) return false;
      grid->deselectItemAtIndexPath(path, false);
      didDeselectItemAtIndexPath(*grid, path);
    } else {
      if (!shouldSelectItemAtIndexPath(*grid, path)) return false;
      grid->selectItemAtIndexPath(path, false, ui::CollectionViewScrollPosition::None);
      didSelectItemAtIndexPath(*grid, path);
    }
    return true;
  }

  // The title, the done button and the marks follow the picker's selection.
  void selectionChanged() {
    auto p = picker_.lock();
    // Before the view loads, done_ does not exist yet, so the method returns.
    if (!p || !isViewLoaded()) return;
    std::string text = p->selectionText();
    setTitle(text.empty() ? album_.localizedTitle : text);
    size_t n = p->selectedAssets().size();
    // For example, three selected assets with no custom title give "完成(3)".
    std::string title = p->doneButtonTitle().value_or("完成");
    if (n > 0) title += "(" + std::to_string(n) + ")";
    done_->setTitle(title, ui::ControlState::Normal);
    // With nothing selected the button is disabled, unless alwaysEnableDoneButton is set.
    done_->setEnabled(p->alwaysEnableDoneButton() || n > 0);
    done_->setAlpha(done_->isEnabled() ? 1 : 0.5);
    auto grid = collectionView();
    // Every visible cell is renumbered because deselecting shifts the later indexes: with A, B, C
    // selected, removing A makes B 1 and C 2. Offscreen cells get their numbers when cellForItem
    // binds them.
    for (const auto& c : grid->visibleCells()) {
      auto cell = std::dynamic_pointer_cast<AssetGridCell>(c);
      if (!cell || !cell->asset()) continue;
      size_t index = p->selectionIndexOf(*cell->asset());
      cell->setSelectionIndex(index);
      cell->setSelected(index > 0);
      if (auto path = grid->indexPathForCell(*cell)) {
        if (index > 0) grid->selectItemAtIndexPath(*path, false, ui::CollectionViewScrollPosition::None);
        else grid->deselectItemAtIndexPath(*path, false);
      }
    }
  }

  const std::shared_ptr<ui::Button>& doneButton() const { return done_; }

 private:
  // Holds the grid weakly. It ignores library changes that do not touch this grid's fetch result.
  // Otherwise it swaps in the new result, reloads, updates the empty view, and tells the
  // album-list delegate so the list's counts and key photos reload.
  struct Changes : PhotoLibraryChangeObserver {
    explicit Changes(std::weak_ptr<AlbumGridViewController> grid) : grid(std::move(grid)) {}
    void photoLibraryDidChange(const PhotoChange& change) override {
      auto g = grid.lock();
      if (!g) return;
      auto details = change.changeDetailsForFetchResult(g->result_);
      if (!details) return;
      g->result_ = details->fetchResultAfterChanges;
      g->collectionView()->reloadData();
      g->updateEmptyView();
      if (auto p = g->picker_.lock())
        if (auto list = p->albumListDelegate()) list->albumGridDidChangeAlbum(g->album_);
    }
    std::weak_ptr<AlbumGridViewController> grid;
  };

  void refetch() {
    auto p = picker_.lock();
    // With the picker gone, the last result is kept.
    if (!p) return;
    result_ = PhotoLibrary::sharedPhotoLibrary()->fetchAssetsInCollection(album_, p->assetsFetchOptions());
    updateEmptyView();
  }

  // The empty view is made on first need and placed below the done bar so the bar stays on top.
  // Its frame follows the grid. It is removed but kept once items appear.
  void updateEmptyView() {
    if (result_.count() == 0) {
      if (!empty_) {
        empty_ = std::make_shared<NoAssetsView>(grid_->bounds());
        empty_->setAutoresizingMask(ui::Autoresizing::FlexibleSize);
      }
      if (!empty_->superview()) view()->insertSubviewBelow(empty_, bar_);
      empty_->setFrame(grid_->frame());
    } else if (empty_) {
      empty_->removeFromSuperview();
    }
  }

  std::weak_ptr<AlbumPicker> picker_;
  AssetCollection album_;
  FetchResult result_;
  std::shared_ptr<ui::CollectionView> grid_;
  ui::ViewPtr bar_;
  std::shared_ptr<ui::Button> done_;
  std::shared_ptr<NoAssetsView> empty_;
  std::vector<base::NotificationCenter::Token> observers_;
  std::shared_ptr<Changes> changes_;
  // The grid size the current layout was made for.
  ui::Size laidOutSize_;
  // Makes the scroll to the bottom happen once per controller.
  bool scrolled_ = false;
};

}  // namespace

// The default cancel dismisses the picker; cancelPicking dismisses the same way when there is no
// delegate.
void AlbumPickerDelegate::albumPickerDidCancel(AlbumPicker& picker) { picker.dismissViewController(true); }

// ---- Components ------------------------------------------------------------------------------

AssetThumbnailView::AssetThumbnailView(const ui::Rect& frame) : ui::ImageView(frame) {
  // Aspect fill with clipping crops the image to the cell, and the grey background shows until an
  // image arrives.
  setContentMode(ui::ContentMode::ScaleAspectFill);
  setClipsToBounds(true);
  setBackgroundColor(ui::Color::white(0.9));
  duration_ = ui::Label::make();
  duration_->setFont(ui::Font::system(11));
  duration_->setTextColor(ui::Color::white());
  duration_->setTextAlignment(ui::TextAlignment::Right);
  duration_->setBackgroundColor(ui::Color(0, 0, 0, 0.45));
  duration_->setHidden(true);
  addSubview(duration_);
}

void AssetThumbnailView::bind(const ui::ImagePtr& image, const AssetPtr& asset) {
  setImage(image);
  asset_ = asset;
  // Only a video shows its duration. The trailing space pads the right-aligned text away from the
  // edge.
  bool video = asset && asset->mediaType == AssetMediaType::Video;
  duration_->setHidden(!video);
  if (video) duration_->setText(durationText(asset->duration) + " ");
  setNeedsLayout();
}

void AssetThumbnailView::layoutSubviews() {
  ui::Rect b = bounds();
  // An 18-point strip along the bottom edge.
  duration_->setFrame(ui::Rect(0, b.height() - 18, b.width(), 18));
}

AssetGridCell::AssetGridCell(const ui::Rect& frame) : ui::CollectionViewCell(frame) {
  thumbnail_ = std::make_shared<AssetThumbnailView>(contentView()->bounds());
  thumbnail_->setAutoresizingMask(ui::Autoresizing::FlexibleSize);
  contentView()->addSubview(thumbnail_);
  veil_ = ui::View::make(contentView()->bounds());
  veil_->setAutoresizingMask(ui::Autoresizing::FlexibleSize);
  veil_->setBackgroundColor(ui::Color(1, 1, 1, 0.6));
  veil_->setHidden(true);
  // The veil is added after the thumbnail and the mark after both, so a disabled cell is whitened
  // but its mark stays visible.
  contentView()->addSubview(veil_);
  mark_ = ui::Label::make(ui::Rect(0, 0, 22, 22));
  mark_->setFont(ui::Font::boldSystem(12));
  mark_->setTextAlignment(ui::TextAlignment::Center);
  mark_->setTextColor(ui::Color::white());
  mark_->layer()->setCornerRadius(11);
  mark_->layer()->setBorderWidth(1.5);
  mark_->layer()->setBorderColor(ui::Color::white());
  mark_->setClipsToBounds(true);
  contentView()->addSubview(mark_);
  updateMark();
}

void AssetGridCell::bind(const AssetPtr& asset) {
  asset_ = asset;
  // Drops the previous image while the new thumbnail loads; the asset is bound now so the duration
  // strip appears at once.
  thumbnail_->bind(nullptr, asset);
}

void AssetGridCell::setEnabled(bool enabled) {
  enabled_ = enabled;
  veil_->setHidden(enabled);
}

void AssetGridCell::setSelectionIndex(size_t index) {
  selectionIndex_ = index;
  updateMark();
}

void AssetGridCell::setShowsSelectionIndex(bool shows) {
  showsIndex_ = shows;
  updateMark();
}

void AssetGridCell::setSelected(bool selected) {
  ui::CollectionViewCell::setSelected(selected);
  updateMark();
}

void AssetGridCell::prepareForReuse() {
  ui::CollectionViewCell::prepareForReuse();
  asset_.reset();
  thumbnail_->bind(nullptr, nullptr);
  // Reuse starts from an enabled, unnumbered cell; the next bind sets the real values.
  setEnabled(true);
  selectionIndex_ = 0;
  updateMark();
}

void AssetGridCell::updateMark() {
  bool on = isSelected();
  mark_->setBackgroundColor(on ? kTint : ui::Color(0, 0, 0, 0.15));
  // A selected cell shows its 1-based number when numbering is on and the index is known, and
  // otherwise a fixed mark. An unselected cell shows an empty translucent circle.
  mark_->setText(on ? (showsIndex_ && selectionIndex_ > 0 ? std::to_string(selectionIndex_) : "\u2713") : "");
}

void AssetGridCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  ui::Rect b = contentView()->bounds();
  // A 22-point circle 4 points in from the top and right edges.
  mark_->setFrame(ui::Rect(b.width() - 26, 4, 22, 22));
}

AssetsFooterView::AssetsFooterView(const ui::Rect& frame) : ui::CollectionReusableView(frame) {
  label_ = ui::Label::make();
  label_->setFont(ui::Font::system(15));
  label_->setTextColor(ui::Color::white(0.3));
  label_->setTextAlignment(ui::TextAlignment::Center);
  addSubview(label_);
}

void AssetsFooterView::bind(const FetchResult& result) {
  // Anything that is not a video counts as a photo. For example, 5 images and 2 videos give "5
  // 张照片、2 个视频". Videos alone get no leading separator, and an empty result gives empty text.
  size_t photos = 0, videos = 0;
  for (const auto& a : result.assets()) {
    if (a->mediaType == AssetMediaType::Video) ++videos;
    else ++photos;
  }
  std::string text;
  if (photos > 0) text = std::to_string(photos) + " 张照片";
  if (videos > 0) text += (text.empty() ? "" : "、") + std::to_string(videos) + " 个视频";
  label_->setText(text);
}

void AssetsFooterView::layoutSubviews() { label_->setFrame(bounds()); }

NoAssetsView::NoAssetsView(const ui::Rect& frame) : ui::View(frame) {
  setBackgroundColor(ui::Color::white());
  title_ = ui::Label::make();
  title_->setFont(ui::Font::system(26));
  title_->setTextColor(ui::Color::white(0.6));
  title_->setTextAlignment(ui::TextAlignment::Center);
  title_->setText("没有照片");
  message_ = ui::Label::make();
  message_->setFont(ui::Font::system(15));
  message_->setTextColor(ui::Color::white(0.6));
  message_->setTextAlignment(ui::TextAlignment::Center);
  message_->setNumberOfLines(0);
  message_->setText("拍摄或存入的照片会出现在这里");
  addSubview(title_);
  addSubview(message_);
}

void NoAssetsView::layoutSubviews() {
  ui::Rect b = bounds();
  // Title and message sit just above and just below the vertical middle.
  title_->setFrame(ui::Rect(10, b.height() / 2 - 50, b.width() - 20, 34));
  message_->setFrame(ui::Rect(20, b.height() / 2 - 8, b.width() - 40, 40));
}

// ---- The picker --------------------------------------------------------------------------------

AlbumPicker::AlbumPicker() : imageManager_(std::make_shared<CachingImageManager>()) {
  // By default only images are fetched. Thumbnails come fast and opportunistically and may be
  // loaded over the network.
  fetchOptions_.mediaType = AssetMediaType::Image;
  thumbnailOptions_.deliveryMode = ImageDeliveryMode::Opportunistic;
  thumbnailOptions_.resizeMode = ImageResizeMode::Fast;
  thumbnailOptions_.networkAccessAllowed = true;
}

std::shared_ptr<AlbumPicker> AlbumPicker::pickerOf(const ui::ViewController& controller) {
  // The walk starts at the controller itself and goes up through its parents, returning the first
  // AlbumPicker found, or null.
  for (auto c = std::const_pointer_cast<ui::ViewController>(controller.sharedAs<ui::ViewController>()); c;
       c = c->parentViewController())
    if (auto picker = std::dynamic_pointer_cast<AlbumPicker>(c)) return picker;
  return nullptr;
}

void AlbumPicker::setSelectedAssets(std::vector<AssetPtr> assets) {
  selected_.clear();
  // Null entries and repeats (same localIdentifier) are dropped and the order is kept, so [A, B,
  // A] becomes [A, B]. Listeners are sent a copy of the selection.
  for (auto& a : assets)
    if (a && !isSelected(*a)) selected_.push_back(std::move(a));
  base::NotificationCenter::defaultCenter().post(kAlbumPickerSelectedAssetsDidChangeNotification,
                                                 std::make_shared<std::vector<AssetPtr>>(selected_));
}

size_t AlbumPicker::selectionIndexOf(const Asset& asset) const {
  for (size_t i = 0; i < selected_.size(); ++i)
    if (selected_[i]->localIdentifier == asset.localIdentifier) return i + 1;
  return 0;
}

bool AlbumPicker::isSelected(const Asset& asset) const { return selectionIndexOf(asset) > 0; }

void AlbumPicker::post(const char* name, const AssetPtr& asset) {
  auto& center = base::NotificationCenter::defaultCenter();
  center.post(name, std::const_pointer_cast<Asset>(asset));
  // The specific notification goes first, then the general selection-changed one that the grids
  // listen for.
  center.post(kAlbumPickerSelectedAssetsDidChangeNotification, std::make_shared<std::vector<AssetPtr>>(selected_));
}

void AlbumPicker::selectAsset(const AssetPtr& asset) {
  // A repeat selection changes nothing and posts nothing.
  if (!asset || isSelected(*asset)) return;
  selected_.push_back(asset);
  post(kAlbumPickerDidSelectAssetNotification, asset);
}

void AlbumPicker::deselectAsset(const AssetPtr& asset) {
  if (!asset) return;
  size_t index = selectionIndexOf(*asset);
  if (index == 0) return;
  // Copied before the erase so the notification carries the removed asset. For example, with A, B,
  // C selected, deselecting B finds index 2 and erases position 1.
  AssetPtr removed = selected_[index - 1];
  selected_.erase(selected_.begin() + static_cast<long>(index - 1));
  post(kAlbumPickerDidDeselectAssetNotification, removed);
}

bool AlbumPicker::isEnabled(const Asset& asset) {
  auto d = delegate();
  return !d || d->albumPickerShouldEnableAsset(*this, asset);
}

bool AlbumPicker::canSelect(const Asset& asset) {
  if (isSelected(asset) || !isEnabled(asset)) return false;
  auto d = delegate();
  // A maximum of 0 means no limit. Once the limit is reached, every further attempt to select
  // tells the delegate again.
  if (maximum_ > 0 && selected_.size() >= maximum_) {
    if (d) d->albumPickerDidReachMaximum(*this);
    return false;
  }
  return !d || d->albumPickerShouldSelectAsset(*this, asset);
}

void AlbumPicker::finishPickingAssets() {
  // finished_ is shared with cancelPicking, so only the first of the two acts; the user* entry
  // points check it too.
  if (finished_) return;
  finished_ = true;
  auto self = sharedAs<AlbumPicker>();
  // The selection is copied now, so changes before the queued turn do not alter what is reported.
  // `self` keeps the picker alive until then.
  std::vector<AssetPtr> picked = selected_;
  base::RunLoop::main().async([self, picked] {
    if (auto d = self->delegate()) d->albumPickerDidFinishPicking(*self, picked);
    if (self->dismissesOnFinish_) self->dismissViewController(true);
  });
}

void AlbumPicker::cancelPicking() {
  if (finished_) return;
  finished_ = true;
  auto self = sharedAs<AlbumPicker>();
  base::RunLoop::main().async([self] {
    if (auto d = self->delegate()) d->albumPickerDidCancel(*self);
    else self->dismissViewController(true);
  });
}

ui::Size AlbumPicker::imageSizeForContainerSize(ui::Size size) const {
  double scale = ui::Screen::main().scale();
  // Points to pixels, rounded. For example, 93.5 × 3 = 280.5 becomes 281.
  return ui::Size(std::round(size.width * scale), std::round(size.height * scale));
}

std::string AlbumPicker::selectionText() const {
  if (selected_.empty()) return {};
  return "已选择 " + std::to_string(selected_.size()) + " 张照片";
}

ui::CollectionViewLayoutPtr AlbumPicker::gridLayoutForContentSize(ui::Size size) const {
  auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
  constexpr int kColumns = 4;
  // Four columns with 2-point gaps and floored widths; any leftover width stays unused at the
  // edge.
  double side = std::floor((size.width - kGap * (kColumns - 1)) / kColumns);
  layout->setItemSize(ui::Size(side, side));
  layout->setMinimumLineSpacing(kGap);
  layout->setMinimumInteritemSpacing(kGap);
  layout->setSectionInset(ui::EdgeInsets(kGap, 0, 0, 0));
  layout->setFooterReferenceSize(ui::Size(size.width, kFooterHeight));
  return layout;
}

ui::CollectionViewLayoutPtr AlbumPicker::layoutForContentSize(ui::Size size) {
  // A non-null layout from the delegate replaces the built-in grid.
  if (auto d = delegate())
    if (auto layout = d->albumPickerLayoutForContentSize(*this, size)) return layout;
  return gridLayoutForContentSize(size);
}

ui::ViewControllerPtr AlbumPicker::makeGrid(const AssetCollection& album) {
  if (gridFactory_) {
    // A null from the factory falls back to the built-in grid.
    if (auto grid = gridFactory_(*this, album)) {
      // A screen's own grid tells which album it shows through this value (shownAlbum).
      grid->setAssociatedValue("album", album);
      return grid;
    }
  }
  return std::make_shared<AlbumGridViewController>(sharedAs<AlbumPicker>(), album);
}

void AlbumPicker::loadView() {
  auto v = ui::View::make(ui::Screen::main().bounds());
  v->setBackgroundColor(ui::Color::white());
  setView(v);
}

void AlbumPicker::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // What the folders hold now: photos added since the library was last read show.
  PhotoLibrary::sharedPhotoLibrary()->rescan();
  albums_ = PhotoLibrary::sharedPhotoLibrary()->fetchAssetCollections();
  // With onlyAlbum_ set, the grid is the root and there is no list; otherwise the list is the root
  // and the first album's grid is pushed on top of it.
  if (onlyAlbum_) {
    navigation_ = ui::NavigationController::make(makeGrid(*onlyAlbum_));
  } else {
    auto list = std::make_shared<AlbumListViewController>(sharedAs<AlbumPicker>());
    albumList_ = list;
    navigation_ = ui::NavigationController::make(list);
  }
  // Follows the containment order: add the child, add its view, then
  // didMoveToParentViewController.
  addChildViewController(navigation_);
  auto nv = navigation_->view();
  nv->setFrame(view()->bounds());
  nv->setAutoresizingMask(ui::Autoresizing::FlexibleSize);
  view()->addSubview(nv);
  navigation_->didMoveToParentViewController(sharedAs<ui::ViewController>());
  // The default album ("All Photos") opens at once.
  if (!onlyAlbum_ && !albums_.empty()) navigation_->pushViewController(makeGrid(albums_.front()), false);
}

std::shared_ptr<ui::CollectionView> AlbumPicker::shownGridView() const {
  // Only the built-in grid has a collection view to report; a custom grid gives null.
  auto grid = navigation_ ? std::dynamic_pointer_cast<AlbumGridViewController>(navigation_->topViewController()) : nullptr;
  return grid ? grid->collectionView() : nullptr;
}

std::optional<AssetCollection> AlbumPicker::shownAlbum() const {
  if (!navigation_) return std::nullopt;
  if (auto grid = std::dynamic_pointer_cast<AlbumGridViewController>(navigation_->topViewController()))
    return grid->album();
  // A custom grid is recognised by its "album" value. The root is never reported this way, so a
  // custom grid at the root gives none.
  if (auto top = navigation_->topViewController(); top && top != navigation_->viewControllers().front()) {
    if (const auto* album = top->associated<AssetCollection>("album")) return *album;
  }
  return std::nullopt;
}

void AlbumPicker::showAlbum(const AssetCollection& album, bool animated) {
  // Forces the view to load so that navigation_ exists.
  view();
  auto grid = makeGrid(album);
  grid->setAssociatedValue("album", album);
  // Pops back to the root without animation before pushing, so at most one album screen sits above
  // it.
  navigation_->popToRootViewController(false);
  navigation_->pushViewController(grid, animated);
}

bool AlbumPicker::userOpenAlbum(size_t index) {
  view();
  if (index >= albums_.size()) return false;
  showAlbum(albums_[index], false);
  return true;
}

bool AlbumPicker::userTapAsset(size_t index) {
  // Taps are refused once picking has finished or been cancelled.
  if (!navigation_ || finished_) return false;
  auto grid = std::dynamic_pointer_cast<AlbumGridViewController>(navigation_->topViewController());
  return grid && grid->tap(index);
}

bool AlbumPicker::userFinish() {
  // Mirrors the done button: nothing selected refuses, unless the button is always enabled.
  if (!navigation_ || finished_ || (!alwaysEnableDone_ && selected_.empty())) return false;
  finishPickingAssets();
  return true;
}

void AlbumPicker::userCancel() { cancelPicking(); }

}  // namespace media
