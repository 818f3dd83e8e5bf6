#pragma once
// The lists of videos kept on the device. TVQGameChanelsTableViewController shows the
// bookmarked videos: one video row each (newest first), swipe to delete (on the device only),
// a tap opens the player without remembering the video, whose favourite button bookmarks or
// un-bookmarks it; clear-all empties the list. TVQGameWatchHistorysTableViewController shows
// the watch history the same way, and asks before it clears.
#include <any>
#include <functional>
#include <memory>

#include "kestrel/media/base/stored_video_list.h"
#include "kestrel/media/views/movie_player_delegates.h"
#include "kestrel/uikit/controllers/tvq_pull_down_refresh_controllers.h"
#include "kestrel/uikit/navigation/route_targets.h"

class TVQGameVideoItem;

class TVQGameChanelsTableViewController : public TVQBasePullDownRefreshTableViewController,
                                          public BasePagerProtocol,
                                          public MovieContainerViewerDelegate,
                                          public TVQGameClearableListTarget {
 public:
  static constexpr double kRowHeight = 100;
  TVQGameChanelsTableViewController();
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void loadDataSource() override;
  // Removes the whole list (the loading indicator shows meanwhile).
  void clearAllDataSource() override;

  std::shared_ptr<TVQGameTabItem> tabItem() const override;
  void setTabItem(std::shared_ptr<TVQGameTabItem> item) override;

  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  bool canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return true; }
  void commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle style,
                          const ui::IndexPath& indexPath) override;

  void didSelectedOperationButton(long operationType, bool selected) override;
  void didDismissMovieContainerViewer(MovieContainerViewer&) override { loadDataSource(); }

  std::shared_ptr<TVQGameVideoItem> videoAt(long row) const;
  // The video that plays, which the player's favourite button bookmarks (none once the list is
  // shown again). The item itself: the list reads its rows again after each bookmark.
  std::shared_ptr<TVQGameVideoItem> playingVideo;

 protected:
  // The list shown: the bookmarked videos here.
  virtual std::shared_ptr<TVQGameVideoListStore> store() const;
  // Empties the stored list and then the rows (both lists' clear-all after any question).
  void clearStoredList();
};

class TVQGameWatchHistorysTableViewController : public TVQGameChanelsTableViewController {
 public:
  static constexpr const char* kClearQuestion = "确定清空观看历史吗？";
  // Asks "确定清空观看历史吗？" first.
  void clearAllDataSource() override;

 protected:
  std::shared_ptr<TVQGameVideoListStore> store() const override;
};
