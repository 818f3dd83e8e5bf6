#pragma once
// The video grid of the discover tab (also a column's "more" page and the video home's
// grids): a tap opens the player with the video remembered in the watch history, the "more"
// button of a column pushes that column alone, and the player's favourite button bookmarks
// the video that plays.
#include <memory>

#include "kestrel/media/base/tvq_base_grid_item_collection_view_controller.h"

class TVQGameVideoTableViewController : public TVQBaseGridItemCollectionViewController {
 public:
  void viewDidLoad() override;
  // The grid stays upright.
  bool shouldAutorotate() const override { return false; }

  void didSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) override;
  void didSelectedMoreButton(const ui::IndexPath& indexPath) override;
  void didSelectedOperationButton(long operationType, bool selected) override;

  // The video last opened, which the player's favourite button bookmarks (the item itself: a
  // reload of the grid meanwhile may put another video at its place).
  std::shared_ptr<TVQGameVideoItem> playingVideo;

  // The statistics of a tap on an item (sent also when the item is not there).
  void sendTapEvents(const std::shared_ptr<TVQGameVideoItem>& video, long section);
};
