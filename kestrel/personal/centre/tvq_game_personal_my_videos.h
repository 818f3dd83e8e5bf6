#pragma once
// The bookmarked videos kept on the device, in the personal centre: the "视频" page of "我的收藏"
// (edit mode and delete as the other bookmark pages, but the delete takes the videos off the
// device list only) and "我的收藏"/"观看历史", the two-page screen of the bookmarked-video list
// and the watch history. Main thread.
#include <memory>
#include <optional>

#include "kestrel/media/views/movie_player_delegates.h"
#include "kestrel/personal/centre/tvq_game_personal_my_collections.h"
#include "kestrel/personal/centre/tvq_game_personal_segment_pagers.h"
#include "kestrel/uikit/cells/base_cells.h"

class TVQGameVideoItem;

// A bookmarked video: picture, title (up to 45 points high) and "来源: <from>".
class TVQGamePersonalMyVideosCollectionsTableViewCell : public TVQGamePersonalSelectableCell<BaseTableViewCell> {
 public:
  static constexpr double kRowHeight = 85;
  explicit TVQGamePersonalMyVideosCollectionsTableViewCell(std::string reuseIdentifier = {});
  void setupModel(const std::shared_ptr<JSONModel>& model) override;
  void layoutSubviews() override;
  const std::shared_ptr<ui::ImageView>& pictureView() const { return picture_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return title_; }
  const std::shared_ptr<ui::Label>& sourceLabel() const { return source_; }

 private:
  std::shared_ptr<ui::ImageView> picture_;
  std::shared_ptr<ui::Label> title_;
  std::shared_ptr<ui::Label> source_;
};

class TVQGamePersonalMyVideosCollectionsTableViewController : public TVQGamePersonalMyCollectionsTableViewController,
                                                              public MovieContainerViewerDelegate {
 public:
  // The delay before the list is read again after a delete.
  static constexpr double kReloadAfterDelete = 0.2;
  TVQGamePersonalMyVideosCollectionsTableViewController();
  void viewDidLoad() override;
  // The list is read again each time the page shows, so bookmarks made elsewhere appear.
  void viewDidAppear(bool animated) override;
  void loadDataSource() override;
  // Takes the selected videos off the device list; nothing is sent to the server.
  void deleteOperation() override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void didSelectedOperationButton(long operationType, bool selected) override;
  void didDismissMovieContainerViewer(MovieContainerViewer&) override {}
  // The video that plays, which the player's favourite button bookmarks (the item itself, not
  // its row: the list may be read again meanwhile).
  std::shared_ptr<TVQGameVideoItem> playingVideo;

 protected:
  ui::TableViewCellPtr makeCell() const override;
};

// "我的收藏" (the bookmarked-video list) and "观看历史"; the clear-all button shows on the history.
class TVQGamePersonalMyChannelTableViewController : public TVQGamePersonalBasicSegmentController {
 public:
  TVQGamePersonalMyChannelTableViewController();
  // Shows the navigation bar the personal tab hides.
  void viewWillAppear(bool animated) override;
  void segmentedControlChange() override;
  void updateSelectedIndex(size_t index) override;
  void clearAllDataSource() override;
};
