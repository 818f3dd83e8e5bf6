#include "kestrel/community/views/post_cell_actions.h"

#include <algorithm>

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

namespace TVQGamePostChanges {

void observe(const std::shared_ptr<void>& owner, std::function<void(const SharedChange::Change&)> changed) {
  for (auto kind : {SharedChange::Kind::PostDeleted, SharedChange::Kind::PostLike, SharedChange::Kind::PostComments}) {
    SharedChange::observe(owner, kind, changed);
  }
}

bool apply(TVQGameFeedItem& record, const SharedChange::Change& change) {
  if (record.feedID.description() != change.key) return false;
  if (change.kind == SharedChange::Kind::PostLike) {
    const bool liked = change.value == "1";
    if (record.isDigg == liked) return false;
    record.isDigg = liked;
    record.diggCount = std::to_string(std::max(0LL, record.diggCount.longLongValue() + (liked ? 1 : -1)));
    return true;
  }
  if (change.kind == SharedChange::Kind::PostComments) {
    if (record.commentCount.description() == change.value) return false;
    record.commentCount = change.value;
    return true;
  }
  return false;
}

bool applyToList(std::vector<std::shared_ptr<TVQGameFeedItem>>& records, const SharedChange::Change& change) {
  if (change.kind == SharedChange::Kind::PostDeleted) {
    const auto before = records.size();
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [&](const auto& record) { return record && record->feedID.description() == change.key; }),
                  records.end());
    return records.size() != before;
  }
  bool changed = false;
  for (const auto& record : records) changed = (record && apply(*record, change)) || changed;
  return changed;
}

bool applyToRows(std::vector<std::any>& rows, const SharedChange::Change& change) {
  auto postOf = [](const std::any& row) -> std::shared_ptr<TVQGameFeedItem> {
    const auto* model = std::any_cast<std::shared_ptr<JSONModel>>(&row);
    return model ? std::dynamic_pointer_cast<TVQGameFeedItem>(*model) : nullptr;
  };
  if (change.kind == SharedChange::Kind::PostDeleted) {
    const auto before = rows.size();
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [&](const std::any& row) {
                                auto post = postOf(row);
                                return post && post->feedID.description() == change.key;
                              }),
               rows.end());
    return rows.size() != before;
  }
  bool changed = false;
  for (const auto& row : rows) {
    if (auto post = postOf(row)) changed = apply(*post, change) || changed;
  }
  return changed;
}

}  // namespace TVQGamePostChanges
