/*
 * Shows the bookmark list and the watch history with the same code; only store() differs, choosing
 * the app manager's channel store or its watch-history store. Rows live in dataSource_, each video
 * wrapped in std::any. loadDataSource refills it from the store, and it runs again after a
 * bookmark change and when the player closes. Selecting a row keeps the video in playingVideo and
 * opens the player, whose operation button 0 bookmarks that video. Deleting a row removes its disk
 * copy and the row; clearing deletes the whole store asynchronously and empties the rows only on
 * success.
 */
#include "kestrel/media/history/tvq_game_chanels_table_view_controller.h"

#include "kestrel/core/managers/tvq_game_app_manager.h"
#include "kestrel/core/models/content_models.h"
#include "kestrel/core/views/block_alerts.h"
#include "kestrel/media/data/tvq_game_video_list_stores.h"
#include "kestrel/media/views/tvq_game_media_cells.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/navigation/tvq_game_navigation_manager.h"
#include "platform/ui/table/table_view.h"

TVQGameChanelsTableViewController::TVQGameChanelsTableViewController() {
  // These lists show no tab menu and do not load more.
  hasTabItemMenu = false;
  loadMoreRefreshed = false;
}

void TVQGameChanelsTableViewController::viewDidLoad() {
  // The nib is registered before the base viewDidLoad, so the reuse identifier is known before the
  // base setup runs.
  tableView()->registerNib(TVQGameChanelsTableViewCell::kNibName, TVQGameChanelsTableViewCell::kReuseIdentifier);
  TVQBasePullDownRefreshTableViewController::viewDidLoad();
  setEdgesForExtendedLayout(ui::RectEdge::None);
  view()->setBackgroundColor(ui::Color::white());
  tableView()->setBackgroundColor(ui::Color::white());
  TVQBaseTableSettings::configuraNoneSepatorLineOnFooter(*tableView());
}

void TVQGameChanelsTableViewController::viewWillAppear(bool animated) {
  TVQBasePullDownRefreshTableViewController::viewWillAppear(animated);
  // Cleared on each return to the list, so a favourite tap bookmarks nothing until another row is
  // opened.
  playingVideo.reset();
}

void TVQGameChanelsTableViewController::viewDidAppear(bool animated) {
  TVQBasePullDownRefreshTableViewController::viewDidAppear(animated);
  // Only an empty list refreshes on appearance; a filled one keeps its rows until the player
  // closes or a bookmark changes.
  if (dataSource_.empty()) startPullDownRefreshing();
}

std::shared_ptr<TVQGameVideoListStore> TVQGameChanelsTableViewController::store() const {
  return TVQGameAppManager::manager()->myChannelDataSource();
}

std::shared_ptr<TVQGameVideoListStore> TVQGameWatchHistorysTableViewController::store() const {
  return TVQGameAppManager::manager()->watchHistoryDataSource();
}

void TVQGameChanelsTableViewController::loadDataSource() {
  // Each video is wrapped as std::shared_ptr<TVQGameVideoItem>, the exact type videoAt casts back
  // to. A row wrapped as any other type would read as null there.
  readStoredVideosIntoList(std::dynamic_pointer_cast<TVQBasePullDownRefreshTableViewController>(shared_from_this()), store(),
                           [](const std::shared_ptr<TVQGameVideoItem>& video) { return std::any(video); });
}

std::shared_ptr<TVQGameVideoItem> TVQGameChanelsTableViewController::videoAt(long row) const {
  // A negative or past-the-end row gives null; for example, row 3 of a three-row list. Every
  // caller here treats null as "no row".
  if (row < 0 || static_cast<size_t>(row) >= dataSource_.size()) return nullptr;
  // The pointer form of any_cast yields null on a type mismatch instead of throwing.
  auto video = std::any_cast<std::shared_ptr<TVQGameVideoItem>>(&dataSource_[static_cast<size_t>(row)]);
  return video ? *video : nullptr;
}

std::shared_ptr<TVQGameTabItem> TVQGameChanelsTableViewController::tabItem() const {
  // The tab item is kept through the protocol helper rather than in a member of this class.
  return UIViewControllerTVQTabItemProtocol::tabItem(*this);
}

void TVQGameChanelsTableViewController::setTabItem(std::shared_ptr<TVQGameTabItem> item) {
  UIViewControllerTVQTabItemProtocol::setTabItem(*this, std::move(item));
}

ui::TableViewCellPtr TVQGameChanelsTableViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                             const ui::IndexPath& indexPath) {
  auto cell = table.dequeueReusableCell(TVQGameChanelsTableViewCell::kReuseIdentifier, indexPath);
  auto row = std::dynamic_pointer_cast<TVQGameChanelsTableViewCell>(cell);
  // A row without a video, or a cell of another class, is returned as dequeued, with no content
  // set.
  if (auto video = videoAt(indexPath.row); row && video) row->setupItem(video, indexPath);
  return cell;
}

void TVQGameChanelsTableViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  auto video = videoAt(indexPath.row);
  if (!video) return;
  // Kept before navigating, so the player's favourite button acts on this video.
  playingVideo = video;
  TVQGameNavigationManager::navigationToMoviceContainerWithItem(
      video, false, std::dynamic_pointer_cast<ui::ViewController>(shared_from_this()));
}

void TVQGameChanelsTableViewController::commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle style,
                                                           const ui::IndexPath& indexPath) {
  if (style != ui::TableViewCellEditingStyle::Delete) return;
  auto video = videoAt(indexPath.row);
  if (!video) return;
  // The disk copy goes first, then the row. dataSource_ must lose the row before deleteRows, or
  // the table's row count would not match its data.
  if (auto source = store()) source->deleteDiskCacheWithItem(video);
  dataSource_.erase(dataSource_.begin() + indexPath.row);
  table.deleteRows({indexPath}, ui::TableViewRowAnimation::None);
  // Removing the last row shows the blank view.
  if (dataSource_.empty()) UIViewControllerAdditions::showBlankView(*this);
}

void TVQGameChanelsTableViewController::didSelectedOperationButton(long operationType, bool selected) {
  auto video = playingVideo;
  // Only operation 0 bookmarks; any other button, or no video, does nothing.
  if (operationType != 0 || !video) return;
  std::weak_ptr<ui::ViewController> weak = std::dynamic_pointer_cast<ui::ViewController>(shared_from_this());
  // The HUD callback holds the controller weakly, so a pending bookmark does not keep the list
  // alive.
  TVQGameChannelDataSource::bookmarkVideoFromPlayer(video, selected, [weak](const std::string& message) {
    if (auto self = weak.lock()) UIViewControllerAdditions::showHUD(*self, message, true);
  });
  // Read after the change, which the store applies first.
  loadDataSource();
}

void TVQGameChanelsTableViewController::clearAllDataSource() { clearStoredList(); }

void TVQGameChanelsTableViewController::clearStoredList() {
  auto source = store();
  if (!source) return;
  // The loading HUD stays until the store's completion runs; that completion stops it whether or
  // not the deletion succeeded.
  UIViewControllerAdditions::startLoadingHUD(*this, false);
  std::weak_ptr<TVQGameChanelsTableViewController> weak =
      std::dynamic_pointer_cast<TVQGameChanelsTableViewController>(shared_from_this());
  source->deleteDiskCacheDataSourceCompletion([weak](std::shared_ptr<BaseResponseSerialization> reply,
                                                     std::optional<base::Error>) {
    auto self = weak.lock();
    // If the controller is gone, nothing happens, and that includes stopping the HUD.
    if (!self) return;
    // On failure the rows stay as they were; only success clears them, reloads the table and shows
    // the blank view.
    if (TVQGameVideoListStore::succeeded(reply)) {
      self->dataSource_.clear();
      self->tableView()->reloadData();
      UIViewControllerAdditions::showBlankView(*self);
    }
    UIViewControllerAdditions::stopLoadingHUD(*self);
  });
}

void TVQGameWatchHistorysTableViewController::clearAllDataSource() {
  std::weak_ptr<TVQGameWatchHistorysTableViewController> weak =
      std::dynamic_pointer_cast<TVQGameWatchHistorysTableViewController>(shared_from_this());
  // The lambda passed here ignores the button index it receives. If the controller still lives, it
  // clears through the shared clearStoredList; the weak pointer keeps the alert from holding the
  // list alive.
  UIAlertViewAdditions::showAlertViewWithTitle(
      std::string("提示"), std::string(kClearQuestion), std::string("取消"), {"确定"}, nullptr,
      [weak](long) {
        if (auto self = weak.lock()) self->clearStoredList();
      },
      nullptr, nullptr);
}
