#pragma once
// The personal centre's community lists: the player's bookmarked channels and posts
// ("get_user_bookmark_list"), the comments the player received and wrote ("receive_comment_list",
// "send_comment_list") with their row model, and the delete of several bookmarks at once.
// Class methods only; each completion runs once, on the main queue: the handled result and no
// error for any reply, the no-network result ("网络不给力") and its error for a failed transfer.
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "kestrel/core/models/community_models.h"
#include "kestrel/core/network/tvq_game_response_handle_manager.h"

// One comment of the received or the written list: a post model (its text, time, author and
// attachments are what the post cell shows) with the comment's own fields.
class TVQGamePersonalMyCommentsModel : public TVQGameFeedItem {
  KESTREL_MODEL(TVQGamePersonalMyCommentsModel)
 public:
  TVQGamePersonalMyCommentsModel();
  ModelValue comment_id;
  ModelValue to_comment_id;
  ModelValue source_feed_id;
  ModelValue floor;
  ModelValue content;
  ModelValue ctime;
  ModelValue uname;
  ModelValue uid;
  ModelValue avatar;
  ModelValue source_uname;
  ModelValue source_content;
  ModelValue is_del;
  ModelValue source_is_del;
  ModelValue is_blocked;
  ModelValue is_read;  // "0" unread, "1" read; nil in lists without a read state

  // Carries the comment's fields into the post fields the cell reads: `content` to
  // `feedContent`, `ctime` to `publishTime`, the author to `userItem` (`avatar` also as
  // `avatar_middle`), and the attachment flags from `attachResourceItem`. The translation
  // calls it; a caller that changes those fields calls it again.
  void syncPostFields();
};

class TVQGamePersonalMyCollectionsDataManager {
 public:
  // The caller's "type" ("1" channels, "2" posts, "4" videos), "page" and "count" with the
  // common parameters, signed plainly. On success `totalCount` is "data"."total" and the models
  // are TVQGameChannelItem (type 1) or TVQGameFeedItem (2 and 4) of "data"."list".
  static void requestCollectionsListWithParas(const nlohmann::json& paras,
                                              TVQGameResponseHandleManager::ListCompletion completion);
  // Takes the bookmarks of `type` ("1" or "2") with the ids `markIds` (joined by ",") off the
  // player's list: "user_bookmark" with "delete" "1", so that the server only ever removes
  // (code 14) and refuses, changing nothing, when one of the ids is not the player's bookmark.
  // Only code 14 succeeds.
  static void requestDeleteBookMarksWithType(const std::string& type, const std::string& markIds,
                                             TVQGameResponseHandleManager::Completion completion);
};

class TVQGamePersonalMyCommentsDataManager {
 public:
  // The caller's "page" and "count"; dataType 0 the comments received, any other the comments
  // written. Signed plainly. On success `totalCount` is "data"."total" and the models are
  // TVQGamePersonalMyCommentsModel of "data"."list".
  static void requestCommentsListWithParas(const nlohmann::json& paras, unsigned long dataType,
                                           TVQGameResponseHandleManager::ListCompletion completion);
};

// Registers the personal centre's models for translation by name (once per process).
void registerPersonalModels();
