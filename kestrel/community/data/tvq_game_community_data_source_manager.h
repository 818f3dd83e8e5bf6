#pragma once
// The data manager of the community home, channel feeds and posts, and of the small account
// and channel calls several screens share. Class methods only; each completion runs once, on
// the main queue: with the handled result and no error for any reply, with the no-network
// result ("网络不给力") and its error when the transfer failed.
//
// Pages count from 0 and go out as "page" = page + 1. Identifiers go out as their text; a nil
// one leaves its key out (never "(null)" or an empty text). A list act that succeeds carries
// its total in `totalCount` (0 when the reply has none) and its models in
// `parseResponseObject`: one model as std::shared_ptr<JSONModel>, or a list as
// std::vector<std::shared_ptr<JSONModel>>.
#include <optional>
#include <string>

#include "kestrel/core/models/model_value.h"
#include "kestrel/core/network/tvq_game_response_handle_manager.h"

class TVQGameFeedItem;

inline constexpr const char* kTVQTokenFailedNotification = "com.tvqgame.tokenFaild";
// The user-defaults key of the community home's random token.
inline constexpr const char* kTVQRandomTokenKey = "com.tvqgame.randomToken";

// Where a post counts: in its channel's posts and its author's (and works, when it has
// pictures). A delete that names it moves those counts on every screen; parts left empty move
// nothing.
struct TVQGamePostPlace {
  std::string channelID, authorUID;
  bool withPictures = false;
  static TVQGamePostPlace of(const TVQGameFeedItem& post);
};

class TVQGameCommunityDataSourceManager {
 public:
  using ListCompletion = TVQGameResponseHandleManager::ListCompletion;
  using Completion = TVQGameResponseHandleManager::Completion;

  // The home's hot posts ("show_square_index_by_follow", URL-encoded signature): the random
  // token (renewed first when `changeRandomToked`), the ids of the batch to page through
  // (left out when nothing) and "feed_num" 200. One TVQGameSquareItem; total "feed_list_total".
  static void requestHotChannelsWithPage(long page, bool changeRandomToked, const std::optional<std::string>& feedIdList,
                                         ListCompletion completion);
  // A page of a channel's latest ("show_channel") or hot ("recommend_feed_list") posts, unsigned;
  // "max_id" goes out only from page 1 on. One TVQGameChannelDetailItem; total "feed_list_total".
  static void requestChannelDetailWithChannelID(const ModelValue& channelID, long page, const ModelValue& maxID,
                                                ListCompletion completion);
  static void requestRecommendChannelWithChannelID(const ModelValue& channelID, long page, const ModelValue& maxID,
                                                   ListCompletion completion);
  // A post with a page of its comments ("show_feed", unsigned). One TVQGameFeedDetailItem; total
  // "comment_data_total".
  static void requestTweetDetailWithFeedID(const ModelValue& feedID, long page, ListCompletion completion);

  using PostPlace = TVQGamePostPlace;

  // Likes and deletions, signed plainly; the codes 11 and 12 succeed as well as 1. A confirmed
  // delete says the post gone, and the counts of its place one less; a comment's, the comment
  // count of its post (`postID`, when given) one less.
  static void requestLiekWithFeedID(const ModelValue& feedID, Completion requestCompletion);
  static void requestDeleteFeedWithFeedID(const ModelValue& feedID, Completion requestCompletion,
                                          const PostPlace& place = {});
  static void requestDeleteCommentWithCommentID(const ModelValue& commentID, Completion requestCompletion,
                                                const std::string& postID = "");
  static void requestDiggCommentWithCommentID(const ModelValue& commentID, Completion completion);
  // Bookmarks: type "1" a channel, "2" a post, "4" a news article or video; the mark id may hold
  // several ids joined by ",". URL-encoded signature; the codes 13 and 14 succeed as well as 1.
  static void requestUserBookMarkWithType(const std::optional<std::string>& type, const ModelValue& markID,
                                          Completion completion);

  // Posts "user_info" with the login token stored for `account` as "_token", signed. The
  // caller reads the user under "data" of the raw reply. With `clearAccounted`, a reply
  // saying the login expired (-90001) unbinds `account` and, while it is still the current
  // account, renews the device uuid and logs every account out; then "com.tvqgame.tokenFaild"
  // is posted. A late reply for an account the player switched from leaves the new one alone.
  static void requestUserInfoWithAccount(const std::string& account, Completion requestCompletion,
                                         bool clearAccounted);
  // The same for the current user's account, with clearing.
  static void requestUserInfoRequestCompletion(Completion requestCompletion);
  // Posts "update_user_info" with the given values only ("uname", "sex", "birth", "avatar_url",
  // "background_url") and the account's token, signed. On success, before the completion, the
  // account takes the given nickname, gender and birthday and the reply's avatars, and is
  // saved, while it is still the current user (a reply after a switch or a logout changes no
  // account).
  static void modifyUserInfoWithAccountName(const std::string& account, const std::optional<std::string>& nickName,
                                            const std::optional<long long>& gender,
                                            const std::optional<std::string>& birth,
                                            const std::optional<std::string>& portraitPath,
                                            const std::optional<std::string>& backgroundImagePath,
                                            Completion requestCompletion);

  // A user's joined ("my_join_channel_list") or created ("my_create_channel_list") channels;
  // a nil uid means the current user's. URL-encoded signature. TVQGameChannelItem list from
  // "data"."list"; total "list_total".
  static void requestChannelsWithUserID(const ModelValue& uid, bool joined, long page, ListCompletion completion);
  // A category's channels by heat or newest first, without "_token", signed plainly. Lists of
  // TVQGameChannelItem / TVQGameNewCategoryItem from "data"."list"; total "total".
  static void requestCategoryHotChannelsWithCategoryID(const ModelValue& categoryID, long page,
                                                       ListCompletion completion);
  static void requestCategoryNewChannelsWithCategoryID(const ModelValue& categoryID, long page,
                                                       ListCompletion completion);

  // The community home's random token (a UUID text in the user defaults, made on first use);
  // with `changed` a new one replaces it first.
  static std::string getRandomtokenWithChanged(bool changed);
};
