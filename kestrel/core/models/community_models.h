#pragma once
// Models of the community server: posts, comments, channels, users, the home square,
// search results, like and reply notices, attachments, danmaku records, and the post being
// sent.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/core/models/json_model.h"
#include "kestrel/core/models/td_upload_service_item.h"

class TVQGameAttachResourceItem;
class TVQGameChannelItem;
class TVQGameChannelUserProfileChannelUserInfoModel;
class TVQGameCommentItem;

// A post.
class TVQGameFeedItem : public JSONModel {
  KESTREL_MODEL(TVQGameFeedItem)
 public:
  ModelValue feedID;  // an identifier: a number arrives as its decimal text
  ModelValue feed_type;
  long long is_follow = 0;
  ModelValue userID;
  ModelValue publishTime;
  ModelValue from;
  ModelValue commentCount;
  ModelValue commentAllCount;
  ModelValue diggCount;
  ModelValue feedContent;
  std::shared_ptr<TVQGameAttachResourceItem> attachResourceItem;
  bool hasAttach = false;
  bool hasImageAttach = false;
  bool hasSoundAttach = false;
  std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel> userItem;
  std::shared_ptr<TVQGameChannelItem> channelItem;
  bool isDigg = false;
  bool isMark = false;
  // Comments: "comments" of a feed or a comment, "comment_data" of the post detail.
  ModelList<TVQGameCommentItem> comments;

  // What the post views measured of this post, per whole-point width: the height of its text
  // and of its list row (nothing until a list asked). Kept with the post so that a list lays
  // each post out once; an entry holds only while the post's text is still `content`.
  struct Measure {
    std::string content;
    double textHeight = 0;
    std::optional<double> rowHeight;
  };
  mutable std::map<int, Measure> measures;

  // feed_type is the text "0".
  bool isFriendsFeedItem() const;
  // The one-line stand-in of a post or comment where only a line of text fits: its text when
  // it has any, else "[图片]" when it has pictures, else "[语音]" when it has a clip, else "".
  std::string summaryText() const;
  // "好友", "活动", "推荐", "广告" by the integer value of feed_type (a missing one counts as 0).
  std::optional<std::string> getFeedTypeDescriptString() const;
  // The badge image name for feed types 1 to 3.
  std::optional<std::string> getFeedTypeIconString() const;
};

// A post with its first page of comments ("comment_data").
class TVQGameFeedDetailItem : public TVQGameFeedItem {
  KESTREL_MODEL(TVQGameFeedDetailItem)
};

// A comment.
class TVQGameCommentItem : public TVQGameFeedItem {
  KESTREL_MODEL(TVQGameCommentItem)
 public:
  ModelValue commentID;
  ModelValue floorNumber;
  bool isDelete = false;
  bool isReply = false;
  ModelValue sourceFloor;
  ModelValue sourceUid;
  ModelValue sourceUName;
  bool isDiggCommenting = false;  // a like request for this comment is running
  // The comments stacked under this one.
  std::vector<std::shared_ptr<TVQGameCommentItem>> commentStacks;
};

// A channel.
class TVQGameChannelItem : public JSONModel {
  KESTREL_MODEL(TVQGameChannelItem)
 public:
  ModelValue channelID;
  ModelValue title;
  ModelValue sort;
  ModelValue ext;
  ModelValue thumb;
  ModelValue summary;
  ModelValue clicks;    // a text or a number
  ModelValue feed_num;  // a text or a number
  ModelValue channelDescription;
  long long title_color = 0;
  bool isMark = false;

  // The count text of clicks / feed_num, nothing when the value is neither a text nor a number.
  std::optional<std::string> clickCountString() const;
  std::optional<std::string> feedCountString() const;
};

// A channel listed under a category, with its newest post.
class TVQGameNewCategoryItem : public TVQGameChannelItem {
  KESTREL_MODEL(TVQGameNewCategoryItem)
 public:
  ModelValue feedImageString;
  ModelValue feedSoundString;
  ModelValue feedContentString;

  // "帖子:" and the first non-empty of the post's text, sound and image; nothing when all are empty.
  std::optional<std::string> loadFeedContent() const;
};

// A user group (badge) of a user.
class TVQGameChannelUserProfileChannelUserInfoUserGroupModel : public JSONModel {
  KESTREL_MODEL(TVQGameChannelUserProfileChannelUserInfoUserGroupModel)
 public:
  ModelValue app_name;
  ModelValue is_authenticate;
  ModelValue user_group_icon;
  ModelValue user_group_icon_url;
  ModelValue user_group_id;
  ModelValue user_group_name;
  ModelValue user_group_type;
};

// A user: the author of a post, a profile, the current user.
class TVQGameChannelUserProfileChannelUserInfoModel : public JSONModel {
  KESTREL_MODEL(TVQGameChannelUserProfileChannelUserInfoModel)
 public:
  ModelValue uid;
  ModelValue uname;
  ModelValue avatar;
  ModelValue avatar_middle;
  ModelValue location;
  ModelValue sex;
  ModelValue intro;
  ModelValue birth;
  ModelValue exp;
  ModelValue current_level;
  bool is_today_check_in = false;
  ModelValue account;           // "dunmarsh_passport_id"
  ModelValue collections_list;  // raw JSON entries
  std::int32_t collections_list_total = 0;
  ModelValue follow_num;
  ModelValue fans_num;
  ModelValue feed_list_total;
  ModelValue is_follow;
  ModelValue background_url;
  ModelList<TVQGameChannelUserProfileChannelUserInfoUserGroupModel> user_group;

  // The JSON group list translated into group models (anything else gives nil).
  void setUser_group(const nlohmann::json& groups);
  std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoUserGroupModel> loadFirstUserGrop() const;
};

// One entry of a fans or follow list.
class TVQFansModel : public JSONModel {
  KESTREL_MODEL(TVQFansModel)
 public:
  ModelValue avatar_middle;
  ModelValue uid;
  ModelValue uname;
  ModelValue is_follow;
};

// The community home square.
class TVQGameSquareItem : public JSONModel {
  KESTREL_MODEL(TVQGameSquareItem)
 public:
  ModelList<TVQGameChannelItem> hotChannelLists;
  ModelList<TVQGameFeedItem> feedLists;
  TextList feedIDLists;
};

// One page of a channel's latest or hot feed, with the channel as it is now.
class TVQGameChannelDetailItem : public JSONModel {
  KESTREL_MODEL(TVQGameChannelDetailItem)
 public:
  std::shared_ptr<TVQGameChannelItem> channelItem;       // "channel_info"
  ModelList<TVQGameFeedItem> feedItems;                  // "feed_list"
  ModelList<TVQGameFeedItem> announcementItems;          // "announcement_list"
  ModelList<TVQGameFeedItem> topItems;                   // "top_list"
  ModelValue max_id;                                     // the feed's anchor, sent back with later pages
  long long allow_create_feed = 0;                       // non-zero: players may post here
};

// A page of channel search results.
class TVQGameSearchResultItem : public JSONModel {
  KESTREL_MODEL(TVQGameSearchResultItem)
 public:
  ModelList<TVQGameChannelItem> searchList;
  long long list_total = 0;
  ModelValue key_word;
};

// A notice that someone liked or answered the user's post or comment.
class TVQGameCommunityAppreciationCellModel : public JSONModel {
  KESTREL_MODEL(TVQGameCommunityAppreciationCellModel)
 public:
  ModelValue Id;
  ModelValue uname;
  ModelValue uid;
  ModelValue avatar;
  ModelValue comment_id;
  ModelValue source_feed_id;
  ModelValue floor;
  ModelValue ctime;
  ModelValue source_content;
  ModelValue source_uname;
  ModelValue is_read;
  ModelValue is_reply;
  ModelValue content;
  ModelValue source_is_blocked;
  ModelValue source_is_del;
};

// A post or comment being sent (kept in the draft box when it fails).
class TVQGameTweetItem : public JSONModel {
  KESTREL_MODEL(TVQGameTweetItem)
 public:
  ModelValue tweetID;
  ModelValue targetID;
  ModelValue toCommentID;
  ModelValue text;
  TextList assets;
  ModelList<TDUploadServiceItem> images;
  std::shared_ptr<TDUploadServiceItem> audioItem;
  std::uint64_t tweetType = 0;  // 0 post, 1 comment
  std::shared_ptr<TVQGameFeedItem> feedItem;
  bool isInDraftBox = false;
  // The account that wrote it (nothing for drafts kept before accounts were recorded): it is
  // published with that account's token and resent only while that account is logged in.
  ModelValue account;
};

class TVQGameImageItem;
class TVQGameSoundItem;

// The attachments of a post or comment.
class TVQGameAttachResourceItem : public JSONModel {
  KESTREL_MODEL(TVQGameAttachResourceItem)
 public:
  ModelList<TVQGameImageItem> imageItems;
  std::shared_ptr<TVQGameSoundItem> soundItem;  // the last element of "sound"
};

// One attachment file (picture or voice clip).
class TVQGameImageItem : public JSONModel {
  KESTREL_MODEL(TVQGameImageItem)
 public:
  ModelValue userID;
  ModelValue resourceID;
  ModelValue height;
  ModelValue width;
  ModelValue size;
  ModelValue name;
  ModelValue saveName;
  ModelValue savePath;
  ModelValue url;
  ModelValue attachType;
  ModelValue mimeContentType;
  ModelValue ctime;
  ModelValue extension;
  ModelValue hashString;
  ModelValue soundTime;
  ModelValue soundContent;

  // The thumbnail address: url followed by "_tb_w140"; nothing without a url.
  std::optional<std::string> thubUrl() const;
};

// The voice clip of a post.
class TVQGameSoundItem : public TVQGameImageItem {
  KESTREL_MODEL(TVQGameSoundItem)
};

// A danmaku record.
class TVQGameDanmakuItem : public JSONModel {
  KESTREL_MODEL(TVQGameDanmakuItem)
 public:
  ModelValue uuid;
  ModelValue account;
  ModelValue nickname;
  ModelValue resourceID;
  ModelValue time;
  ModelValue content;
};
