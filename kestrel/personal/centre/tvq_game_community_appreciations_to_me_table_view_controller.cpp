/*
 * Lists the likes the current player received, asking for 10 per request, and routes taps.
 * loadDataSource asks for the 1-based page derived from listPageRequest and hands the reply to
 * applyPersonalListReply, which handles merging, paging and empty states. A row tap marks an
 * unread like as read on the client before opening its post. Any audio playing stops when the page
 * disappears.
 */
#include "kestrel/personal/centre/tvq_game_community_appreciations_to_me_table_view_controller.h"

#include <nlohmann/json.hpp>

#include "kestrel/community/data/tvq_game_community_appreciation_data_manager.h"
#include "kestrel/community/views/tvq_game_community_appreciation_cell.h"
#include "kestrel/core/audio/bh_audio_player_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/personal/centre/personal_list_reply.h"
#include "kestrel/uikit/navigation/route_targets.h"
#include "platform/ui/table/table_view.h"

namespace {
using LikesPage = TVQGameCommunityAppreciationsToMeTableViewController;
}  // namespace

LikesPage::TVQGameCommunityAppreciationsToMeTableViewController() { loadMoreRefreshed = true; }

std::shared_ptr<TVQGameCommunityAppreciationCellModel> LikesPage::likeAt(long row) const {
  return personalRowModel<TVQGameCommunityAppreciationCellModel>(dataSource_, row);
}

void LikesPage::viewDidLoad() {
  TVQBasePullDownRefreshTableViewController::viewDidLoad();
  auto table = tableView();
  table->setRowHeight(TVQGameCommunityAppreciationCell::cellHeight());
  table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  table->registerClass<TVQGameCommunityAppreciationCell>(TVQGameCommunityAppreciationCell::kReuseIdentifier);
}

void LikesPage::viewWillDisappear(bool animated) {
  TVQBasePullDownRefreshTableViewController::viewWillDisappear(animated);
  // Stops whatever the shared audio player is playing, so sound does not outlast the page.
  BHAudioPlayerManager::sharedAudioPlayerManager()->stop();
}

void LikesPage::loadDataSource() {
  std::weak_ptr<LikesPage> weak = std::static_pointer_cast<LikesPage>(shared_from_this());
  const auto asked = listPageRequest(*this);
  TVQGameCommunityAppreciationDataManager::requestAppreciationsListWithParas(
      {{"page", std::to_string(asked.page + 1)}, {"count", "10"}}, 0, [weak, asked](const auto& result, const auto& error) {
        if (auto self = weak.lock()) applyPersonalListReply(*self, asked, result, error);
      });
}

ui::TableViewCellPtr LikesPage::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<TVQGameCommunityAppreciationCell>(table.dequeueReusableCell(kCellIdentifier, indexPath));
  if (!cell) cell = std::make_shared<TVQGameCommunityAppreciationCell>();
  auto like = likeAt(indexPath.row);
  cell->setItem(like);
  std::weak_ptr<LikesPage> weak = std::static_pointer_cast<LikesPage>(shared_from_this());
  // The block captures the row's model when the cell is configured; a reused cell gets a new block
  // with its new like.
  cell->iconViewTapedOperationBlock = [weak, like] {
    auto self = weak.lock();
    // A like without an author id opens nothing.
    if (!self || !like || like->uid.isNil()) return;
    self->pushNewController(makeUserProfilePage(like->uid.description()));
  };
  return cell;
}

void LikesPage::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, false);
  auto like = likeAt(indexPath.row);
  if (!like) return;
  // Only a like explicitly marked 0 is changed, and only on the client. A nil is_read is left
  // alone, and the row reloads without animation.
  if (!like->is_read.isNil() && like->is_read.longLongValue() == 0) {
    like->is_read = ModelValue("1");
    table.reloadRows({indexPath}, ui::TableViewRowAnimation::None);
  }
  // The post page is given a new item carrying only the like's source_feed_id.
  auto post = std::make_shared<TVQGameFeedItem>();
  post->feedID = like->source_feed_id;
  pushNewController(makePostPage(post));
}
