/*
 * Three content lists share TVQGameContentTableList, which maps an index path to a video item of a
 * section of the CMS data source and opens that item's article on selection. Each subclass
 * registers its own cell nib before the base load, dequeues its cell class through contentRowCell
 * and sets its separators. When the main news list is a game-zone page, it sends a statistics
 * event on each appearance and sets its table to the screen height less kGameZoneCrop. The photo
 * list makes itself each cell's delegate and builds the photo address from the item's litPic for
 * the picture browser.
 */
#include "kestrel/media/lists/tvq_game_news_lists.h"

#include "kestrel/core/models/content_models.h"
#include "kestrel/core/network/http_clients.h"
#include "kestrel/core/statistics/tvq_game_statics_manager.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "platform/ui/table/table_view.h"
#include "platform/ui/window/screen.h"

namespace {

// Dequeues by the cell class's own identifier and casts. A cell of another class comes back null,
// and a null video leaves the cell unfilled.
template <class Cell>
std::shared_ptr<Cell> contentRowCell(ui::TableView& table, const ui::IndexPath& indexPath,
                                     const std::shared_ptr<TVQGameVideoItem>& video) {
  auto cell = std::dynamic_pointer_cast<Cell>(table.dequeueReusableCell(Cell::kReuseIdentifier, indexPath));
  if (cell && video) cell->setupItem(video, indexPath);
  return cell;
}

}  // namespace

std::shared_ptr<TVQGameVideoItem> TVQGameContentTableList::videoItemAt(const ui::IndexPath& indexPath) const {
  // Negative indices are rejected before the size_t casts, which would otherwise turn them into
  // huge values.
  if (indexPath.section < 0 || indexPath.row < 0) return nullptr;
  auto section = TVQCMSListing::section(dataSource_, static_cast<size_t>(indexPath.section));
  // A missing section comes back null, and a row past its videoItems also gives null.
  if (!section || static_cast<size_t>(indexPath.row) >= section->videoItems.size()) return nullptr;
  return section->videoItems[static_cast<size_t>(indexPath.row)];
}

void TVQGameContentTableList::openArticleAt(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  // The row is always deselected; navigation happens only when an item is there.
  if (auto video = videoItemAt(indexPath)) navigationToNewsDetailViewControllerWithItem(video);
}

// ---- News ---------------------------------------------------------------------------------

void TVQGameMainNewsTableViewController::viewDidLoad() {
  // The nib is registered before the base viewDidLoad, so the identifier exists before the base
  // setup.
  tableView()->registerNib(TVQGameTextNewsTableViewCell::kNibName, TVQGameTextNewsTableViewCell::kReuseIdentifier);
  TVQGameContentTableList::viewDidLoad();
  TVQBaseTableSettings::configuraNoneSepatorLineOnFooter(*tableView());
  TVQBaseTableSettings::configuraTableViewNormalSeparatorInset(*tableView());
}

void TVQGameMainNewsTableViewController::viewDidAppear(bool animated) {
  TVQGameContentTableList::viewDidAppear(animated);
  if (gameDetailItem) {
    // Sent on every appearance in a game zone, with the game's game_src as its value.
    TVQGameStaticsManager::sharedManager()->event("GAME_zone", gameDetailItem->game_src.description());
  }
}

void TVQGameMainNewsTableViewController::viewDidLayoutSubviews() {
  TVQGameContentTableList::viewDidLayoutSubviews();
  // Only game-zone pages are resized.
  if (!shouldCropBottomInset) return;
  auto table = tableView();
  // For example, an 812-point screen gives 812 − 144 = 668.
  double height = ui::Screen::main().bounds().height() - kGameZoneCrop;
  // A table already at that height is left alone, so later layout passes do not set the inset and
  // frame again.
  if (table->frame().size.height == height) return;
  auto inset = table->contentInset();
  // The bottom inset is zeroed together with the height change.
  inset.bottom = 0;
  table->setContentInset(inset);
  auto frame = table->frame();
  frame.size.height = height;
  table->setFrame(frame);
}

ui::TableViewCellPtr TVQGameMainNewsTableViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                              const ui::IndexPath& indexPath) {
  return contentRowCell<TVQGameTextNewsTableViewCell>(table, indexPath, videoItemAt(indexPath));
}

void TVQGameMainNewsTableViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  openArticleAt(table, indexPath);
}

// ---- Video news ---------------------------------------------------------------------------

void TVQGameVideoNewsTableViewController::viewDidLoad() {
  tableView()->registerNib(TVQGameVideoNewsTableViewCell::kNibName, TVQGameVideoNewsTableViewCell::kReuseIdentifier);
  TVQGameContentTableList::viewDidLoad();
  TVQBaseTableSettings::configuraNoneSepatorLineOnFooter(*tableView());
  TVQBaseTableSettings::configuraTableViewNormalSeparatorInset(*tableView());
}

ui::TableViewCellPtr TVQGameVideoNewsTableViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                               const ui::IndexPath& indexPath) {
  return contentRowCell<TVQGameVideoNewsTableViewCell>(table, indexPath, videoItemAt(indexPath));
}

void TVQGameVideoNewsTableViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  openArticleAt(table, indexPath);
}

// ---- Photo news ---------------------------------------------------------------------------

void TVQGamePhotoNewsTableVIewController::viewDidLoad() {
  tableView()->registerNib(TVQGamePhotoNewsTableViewCell::kNibName, TVQGamePhotoNewsTableViewCell::kReuseIdentifier);
  TVQGameContentTableList::viewDidLoad();
  TVQBaseTableSettings::configuraTableViewNoneSeparator(*tableView());
}

ui::TableViewCellPtr TVQGamePhotoNewsTableVIewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                               const ui::IndexPath& indexPath) {
  auto cell = contentRowCell<TVQGamePhotoNewsTableViewCell>(table, indexPath, videoItemAt(indexPath));
  // Set on every dequeue, so a reused cell reports photo taps to this list.
  if (cell) cell->delegate = std::dynamic_pointer_cast<TVQGamePhotoNewsTableViewCellDelegate>(shared_from_this());
  return cell;
}

std::string TVQGamePhotoNewsTableVIewController::photoAddress(const TVQGameVideoItem& item) {
  // A litPic that is not text becomes empty, which yields the base address alone.
  std::string picture = item.litPic.isText() ? item.litPic.string() : std::string();
  if (picture.rfind("http://", 0) == 0 || picture.rfind("https://", 0) == 0) return picture;
  return TVQGameCMSAPI::manager()->baseURL() + picture;
}

void TVQGamePhotoNewsTableVIewController::didSelectedPhoto(const ui::IndexPath& indexPath) {
  auto video = videoItemAt(indexPath);
  if (!video) return;
  std::string address = photoAddress(*video);
  // Opens a one-photo browser with the same address in both lists and the item's summary as the
  // caption.
  UIViewControllerAdditions::showPhotoBrowserWithPhotoURLs(*this, {address}, {address},
                                                           {video->summary.description()});
}
