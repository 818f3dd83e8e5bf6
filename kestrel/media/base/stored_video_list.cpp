/*
 * Fills a pull-down list from a video store's disk cache. The store's read calls back later, and
 * the callback rebuilds every row through `row`, reloads the table and ends the refresh.
 */
#include "kestrel/media/base/stored_video_list.h"

#include "kestrel/media/data/tvq_game_video_list_stores.h"
#include "kestrel/uikit/controllers/tvq_pull_down_refresh_controllers.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "platform/ui/table/table_view.h"

void readStoredVideosIntoList(const std::shared_ptr<TVQBasePullDownRefreshTableViewController>& list,
                              const std::shared_ptr<TVQGameVideoListStore>& store,
                              std::function<std::any(const std::shared_ptr<TVQGameVideoItem>&)> row) {
  if (!list) return;
  // Without a store, nothing can be read, so the pull-down is ended here rather than left
  // spinning.
  if (!store) {
    list->endPullDownRefreshing();
    return;
  }
  // The pending read holds only a weak reference, so it doesn't keep the list alive; if the list
  // is gone by the time the read returns, the callback does nothing.
  std::weak_ptr<TVQBasePullDownRefreshTableViewController> weak = list;
  store->getDiskCacheDataSourceWithRequestSerializer(
      nullptr, [weak, row = std::move(row)](std::shared_ptr<BaseResponseSerialization> reply, std::optional<base::Error>) {
        auto self = weak.lock();
        if (!self) return;
        UIViewControllerAdditions::hideBlankView(*self);
        self->dataSource().clear();
        // The error argument is ignored: a failed read gives no videos and ends in the blank view.
        for (const auto& video : TVQGameVideoListStore::videosOf(reply)) self->dataSource().push_back(row(video));
        self->tableView()->reloadData();
        self->endPullDownRefreshing();
        // Shown after the refresh ends, and only when no video produced a row.
        if (self->dataSource().empty()) UIViewControllerAdditions::showBlankView(*self);
      });
}
