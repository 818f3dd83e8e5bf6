/*
 * Makes the model classes known to base::ClassRegistry under JSONModel, each under the class name
 * its own schema was built with. The work runs inside base::runRegistrationOnce with the key
 * kestrel.core.models, so repeated calls do not register anything twice. The registered names are
 * the same strings that modelList entries name their element classes by, such as TVQGameToolItem
 * or TVQHistoryRecordItem.
 */
#include "kestrel/core/models/model_registration.h"

#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/content_models.h"
#include "kestrel/core/models/message_models.h"
#include "kestrel/core/models/td_upload_service_item.h"
#include "kestrel/core/models/tool_models.h"
#include "kestrel/core/models/tvq_game_game_article_item.h"
#include "kestrel/core/models/tvq_tool_item.h"
#include "kestrel/core/models/tvq_history_record_item.h"
#include "platform/base/class_registry.h"

namespace {

// Folds over the parameter pack and registers each T in the order given. Calling modelSchema()
// here also builds that class's schema if it has not been built yet.
template <class... T>
void add() {
  (base::ClassRegistry::add<JSONModel, T>(T::modelSchema().className()), ...);
}

}  // namespace

void registerCoreModels() {
  base::runRegistrationOnce("kestrel.core.models", [] {
    add<TVQGameFeedItem, TVQGameFeedDetailItem, TVQGameCommentItem, TVQGameChannelItem, TVQGameNewCategoryItem,
        TVQGameChannelUserProfileChannelUserInfoUserGroupModel, TVQGameChannelUserProfileChannelUserInfoModel,
        TVQFansModel, TVQGameSquareItem, TVQGameChannelDetailItem, TVQGameSearchResultItem, TVQGameCommunityAppreciationCellModel,
        TVQGameTweetItem, TVQGameAttachResourceItem, TVQGameImageItem, TVQGameSoundItem, TVQGameDanmakuItem,
        TDUploadServiceItem>();
    add<TVQGameVideoItem, TVQGameMorvaneActivityItem, TVQGameMorvaneActivityThumb, TVQGameMorvaneActivityArticleItem,
        TVQGameGameInfoItem, TVQGameGameInfoItemList, TVQGameGameDetailItem, TVQGameGameTabItem, TVQGameGameAdItem,
        TVQGameRecommendActivityItem, TVQGameGameArticleItem, TVQGameGameArticlePlayerMakeItem>();
    add<TVQGameToolItem, TVQGameMenuItem, TVQGameToolGameInfoItem, TVQGameGameGiftBagItem, TVQGameGameGiftBagDetailItem,
        TVQGameGiftBagUserInfoItem, TVQGameShakeLotteryInfoItem, TVQGameServerItem, TVQGameZoneServerItem,
        TVQGameNoticeStatus, TVQGameUserServerItem, TVQGameRoleItem, TVQGameServerListItem, TVQGameFriendItem>();
    // TVQHistoryRecordItem and TVQToolItem come from their own headers but are registered together
    // with the message models.
    add<TVQGameMessageItem, TVQTaskItem, TVQTaskListItem, TVQHistoryInfoItem, TVQGamePersonalInfoItem,
        TVQHistoryRecordItem, TVQToolItem, TVQGamePersonalItem>();
  });
}
