#include "kestrel/community/views/post_cell_actions.h"

#include "kestrel/core/models/community_models.h"
#include "kestrel/media/views/vr_photo_browser_controller.h"
#include "kestrel/uikit/navigation/route_targets.h"
#include "kestrel/uikit/navigation/tvq_game_navigation_manager.h"
#include "platform/ui/controllers/navigation_controller.h"

namespace TVQGamePostCellActions {

void openAuthor(ui::ViewController& list, TVQGameChannelTweetTableViewCell& cell) {
  auto post = cell.feedItem();
  auto navigation = list.navigationController();
  if (!post || !navigation) return;
  auto page = makeUserProfilePage(post->userID.description());
  if (!page) return;
  page->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(page, true);
}

void openChannel(ui::ViewController& list, TVQGameChannelTweetTableViewCell& cell) {
  auto post = cell.feedItem();
  if (post && post->channelItem) {
    TVQGameNavigationManager::navigationToChannelWithChannelItem(
        post->channelItem, std::static_pointer_cast<ui::ViewController>(list.shared_from_this()));
  }
}

void openPhotos(ui::ViewController& list, TVQGameChannelTweetTableViewCell& cell, long photoIndex) {
  if (auto post = cell.feedItem()) {
    VRPhotoBrowserController::showPhotoBrowserWithFeedItem(post, photoIndex,
                                                           std::static_pointer_cast<ui::ViewController>(list.shared_from_this()));
  }
}

}  // namespace TVQGamePostCellActions
