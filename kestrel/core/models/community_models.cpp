/*
 * Declares, for each community model, a schema that binds its properties to reply keys and is
 * built once, on first use. The file also adds the few values the screens derive from these
 * models: summary and label texts, count texts, the first user group, a thumbnail URL and upload
 * items. A child schema starts from its parent's schema and then rekeys, remaps or adds
 * properties, so a parent's entries are the starting point for each child built on it.
 */
#include "kestrel/core/models/community_models.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/additions/nsstring_additions.h"
#include "kestrel/core/models/translator_helper.h"
#include "platform/base/clock.h"
#include "platform/base/codec.h"

// Held in a function-local static, so the schema is built on the first call and the same object is
// returned afterwards; C++ makes that first build run once, even with concurrent callers.
const ModelSchema& TVQGameFeedItem::modelSchema() {
  using T = TVQGameFeedItem;
  // Only feedID goes through IdentifierAsText here. hasAttach, isDigg and isMark use
  // BoolTransformer::Boolean, while hasImageAttach and hasSoundAttach use the builder's default
  // reading. The comment list names its model by text rather than calling
  // TVQGameCommentItem::modelSchema(), which itself starts from this schema; building this schema
  // therefore does not build that one.
  static const ModelSchema schema = SchemaBuilder<T>("TVQGameFeedItem")
                                        .value("feedID", &T::feedID, "feed_id", ValueTransformer::IdentifierAsText)
                                        .value("feed_type", &T::feed_type, "feed_type")
                                        .integer("is_follow", &T::is_follow, "is_follow")
                                        .value("userID", &T::userID, "uid")
                                        .value("publishTime", &T::publishTime, "publish_time")
                                        .value("from", &T::from, "from")
                                        .value("commentCount", &T::commentCount, "comment_count")
                                        .value("commentAllCount", &T::commentAllCount, "comment_all_count")
                                        .value("diggCount", &T::diggCount, "digg_count")
                                        .value("feedContent", &T::feedContent, "feed_content")
                                        .model("attachResourceItem", &T::attachResourceItem, "attach_resources",
                                               "TVQGameAttachResourceItem")
                                        .boolean("hasAttach", &T::hasAttach, "has_attach", BoolTransformer::Boolean)
                                        .boolean("hasImageAttach", &T::hasImageAttach, "has_image_attach")
                                        .boolean("hasSoundAttach", &T::hasSoundAttach, "has_sound_attach")
                                        .model("userItem", &T::userItem, "user_info",
                                               "TVQGameChannelUserProfileChannelUserInfoModel")
                                        .model("channelItem", &T::channelItem, "channel_info", "TVQGameChannelItem")
                                        .boolean("isDigg", &T::isDigg, "is_digg", BoolTransformer::Boolean)
                                        .boolean("isMark", &T::isMark, "is_mark", BoolTransformer::Boolean)
                                        .modelList("comments", &T::comments, "comments", "TVQGameCommentItem",
                                                   ListTransformer::ByName)
                                        .build();
  return schema;
}

// Compares feed_type with "0" directly, without the textIntegerValue reading that the two label
// methods below use.
bool TVQGameFeedItem::isFriendsFeedItem() const { return feed_type == "0"; }

std::string TVQGameFeedItem::summaryText() const {
  // A nil content counts as empty text, so the attachment checks below decide the summary.
  std::string text = feedContent.isNil() ? std::string() : feedContent.description();
  if (!text.empty()) return text;
  const auto& files = attachResourceItem;
  // An image is checked before a sound: with empty text, hasSoundAttach true and one image item,
  // the image placeholder is returned. Either the flag or the attachment itself is enough, so
  // has_image_attach false with a non-empty image list still reads as an image.
  if (hasImageAttach || (files && files->imageItems && !files->imageItems->empty())) return "[图片]";
  if (hasSoundAttach || (files && files->soundItem)) return "[语音]";
  // Empty text with no image and no sound gives an empty string, not nullopt.
  return {};
}

std::optional<std::string> TVQGameFeedItem::getFeedTypeDescriptString() const {
  // feed_type is turned into text and then into an integer; each of 0 to 3 has its own label, and
  // any value that does not read as one of them gives nullopt.
  switch (textIntegerValue(feed_type.description())) {
    case 0: return "好友";
    case 1: return "活动";
    case 2: return "推荐";
    case 3: return "广告";
    default: return std::nullopt;
  }
}

std::optional<std::string> TVQGameFeedItem::getFeedTypeIconString() const {
  // Type 0 has a label above but no icon here; only 1 to 3 have an icon.
  switch (textIntegerValue(feed_type.description())) {
    case 1: return "icon_feed_type_activity";
    case 2: return "icon_feed_type_recoment";
    case 3: return "icon_feed_type_ad";
    default: return std::nullopt;
  }
}

const ModelSchema& TVQGameFeedDetailItem::modelSchema() {
  using T = TVQGameFeedDetailItem;
  // Inherits every feed property. feed_type and is_follow are rekeyed to the empty key, and the
  // comment list is read from comment_data instead of comments.
  static const ModelSchema schema =
      SchemaBuilder<T>("TVQGameFeedDetailItem", &TVQGameFeedItem::modelSchema())
          .rekey("feed_type", "")
          .rekey("is_follow", "")
          .rekey("comments", "comment_data")
          .build();
  return schema;
}

const ModelSchema& TVQGameCommentItem::modelSchema() {
  using T = TVQGameCommentItem;
  // Starts from the feed item schema and maps the inherited properties to the comment reply's
  // keys: the time comes from ctime and the text from content, and the other listed properties
  // keep the keys they had. It then adds the comment's own fields; of the two flags, only isReply
  // uses BoolTransformer::Boolean, while isDelete takes the default reading.
  static const ModelSchema schema = SchemaBuilder<T>("TVQGameCommentItem", &TVQGameFeedItem::modelSchema())
                                        .keyMap({{"feedID", "feed_id"},
                                                 {"userID", "uid"},
                                                 {"publishTime", "ctime"},
                                                 {"from", "from"},
                                                 {"commentCount", "comment_count"},
                                                 {"commentAllCount", "comment_all_count"},
                                                 {"diggCount", "digg_count"},
                                                 {"feedContent", "content"},
                                                 {"attachResourceItem", "attach_resources"},
                                                 {"hasAttach", "has_attach"},
                                                 {"hasImageAttach", "has_image_attach"},
                                                 {"hasSoundAttach", "has_sound_attach"},
                                                 {"userItem", "user_info"},
                                                 {"channelItem", "channel_info"},
                                                 {"isDigg", "is_digg"}})
                                        .value("commentID", &T::commentID, "comment_id")
                                        .value("floorNumber", &T::floorNumber, "floor")
                                        .boolean("isDelete", &T::isDelete, "is_del")
                                        .boolean("isReply", &T::isReply, "is_reply", BoolTransformer::Boolean)
                                        .value("sourceFloor", &T::sourceFloor, "source_floor")
                                        .value("sourceUid", &T::sourceUid, "source_uid")
                                        .value("sourceUName", &T::sourceUName, "source_uname")
                                        .boolean("isDiggCommenting", &T::isDiggCommenting)
                                        .build();
  return schema;
}

const ModelSchema& TVQGameChannelItem::modelSchema() {
  using T = TVQGameChannelItem;
  // summary and channelDescription both take the "description" key, so one reply value feeds both.
  // title_color is read as an integer and isMark with the default boolean reading.
  static const ModelSchema schema = SchemaBuilder<T>("TVQGameChannelItem")
                                        .value("channelID", &T::channelID, "channel_id")
                                        .value("title", &T::title)
                                        .value("sort", &T::sort)
                                        .value("ext", &T::ext)
                                        .value("thumb", &T::thumb)
                                        .value("summary", &T::summary, "description")
                                        .value("clicks", &T::clicks)
                                        .value("feed_num", &T::feed_num)
                                        .value("channelDescription", &T::channelDescription, "description")
                                        .integer("title_color", &T::title_color)
                                        .boolean("isMark", &T::isMark, "is_mark")
                                        .build();
  return schema;
}

namespace {

// Only text or number values give a count text; nil and any other kind give nullopt, so a screen
// can tell a missing count apart from zero.
std::optional<std::string> countText(const ModelValue& value) {
  if (!value.isText() && !value.isNumber()) return std::nullopt;
  // Both kinds go through longLongValue before the thousand-count formatting.
  return NSStringAdditions::controlThousandCountWithCount(value.longLongValue());
}

}  // namespace

// Clicks and the post count share countText, so both follow the same nil and kind rules.
std::optional<std::string> TVQGameChannelItem::clickCountString() const { return countText(clicks); }
std::optional<std::string> TVQGameChannelItem::feedCountString() const { return countText(feed_num); }

const ModelSchema& TVQGameNewCategoryItem::modelSchema() {
  using T = TVQGameNewCategoryItem;
  // Starts from the channel schema with isMark rekeyed to the empty key, then adds the three feed
  // strings.
  static const ModelSchema schema = SchemaBuilder<T>("TVQGameNewCategoryItem", &TVQGameChannelItem::modelSchema())
                                        .rekey("isMark", "")
                                        .value("feedImageString", &T::feedImageString, "feed_image")
                                        .value("feedSoundString", &T::feedSoundString, "feed_sound")
                                        .value("feedContentString", &T::feedContentString, "feed_content")
                                        .build();
  return schema;
}

std::optional<std::string> TVQGameNewCategoryItem::loadFeedContent() const {
  // The order is text, then sound, then image. With empty text, sound "s.amr" and image "i.jpg",
  // the result is the prefix followed by "s.amr". The prefix goes only before a non-empty value,
  // and when all three are empty the result is nullopt.
  for (const ModelValue* v : {&feedContentString, &feedSoundString, &feedImageString}) {
    std::string text = v->description();
    if (!text.empty()) return "帖子:" + text;
  }
  return std::nullopt;
}

const ModelSchema& TVQGameChannelUserProfileChannelUserInfoUserGroupModel::modelSchema() {
  using T = TVQGameChannelUserProfileChannelUserInfoUserGroupModel;
  static const ModelSchema schema = SchemaBuilder<T>("TVQGameChannelUserProfileChannelUserInfoUserGroupModel")
                                        .value("app_name", &T::app_name)
                                        .value("is_authenticate", &T::is_authenticate)
                                        .value("user_group_icon", &T::user_group_icon)
                                        .value("user_group_icon_url", &T::user_group_icon_url)
                                        .value("user_group_id", &T::user_group_id)
                                        .value("user_group_name", &T::user_group_name)
                                        .value("user_group_type", &T::user_group_type)
                                        .build();
  return schema;
}

const ModelSchema& TVQGameChannelUserProfileChannelUserInfoModel::modelSchema() {
  using T = TVQGameChannelUserProfileChannelUserInfoModel;
  // Only account and user_group are given explicit keys, and account's key differs from its name.
  // collections_list_total is read as an integer and is_today_check_in with the default boolean
  // reading, while the follow, fan and post totals stay plain values.
  static const ModelSchema schema =
      SchemaBuilder<T>("TVQGameChannelUserProfileChannelUserInfoModel")
          .value("uid", &T::uid)
          .value("uname", &T::uname)
          .value("avatar", &T::avatar)
          .value("avatar_middle", &T::avatar_middle)
          .value("location", &T::location)
          .value("sex", &T::sex)
          .value("intro", &T::intro)
          .value("birth", &T::birth)
          .value("exp", &T::exp)
          .value("current_level", &T::current_level)
          .boolean("is_today_check_in", &T::is_today_check_in)
          .value("account", &T::account, "dunmarsh_passport_id")
          .value("collections_list", &T::collections_list)
          .integer("collections_list_total", &T::collections_list_total)
          .value("follow_num", &T::follow_num)
          .value("fans_num", &T::fans_num)
          .value("feed_list_total", &T::feed_list_total)
          .value("is_follow", &T::is_follow)
          .value("background_url", &T::background_url)
          .modelList("user_group", &T::user_group, "user_group",
                     "TVQGameChannelUserProfileChannelUserInfoUserGroupModel", ListTransformer::ByName)
          .build();
  return schema;
}

void TVQGameChannelUserProfileChannelUserInfoModel::setUser_group(const nlohmann::json& groups) {
  // Replaces the whole group list with what TranslatorHelper builds from the JSON for the group
  // model's class name; the previous list is dropped.
  user_group = TranslatorHelper::translateCollectionFromJSON<TVQGameChannelUserProfileChannelUserInfoUserGroupModel>(
      groups, "TVQGameChannelUserProfileChannelUserInfoUserGroupModel");
}

std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoUserGroupModel>
TVQGameChannelUserProfileChannelUserInfoModel::loadFirstUserGrop() const {
  // Null when the list was never set or is empty; otherwise the first group in reply order, shared
  // with the list rather than copied.
  if (!user_group || user_group->empty()) return nullptr;
  return user_group->front();
}

const ModelSchema& TVQFansModel::modelSchema() {
  using T = TVQFansModel;
  // Maps four fields, none of them renamed.
  static const ModelSchema schema = SchemaBuilder<T>("TVQFansModel")
                                        .value("avatar_middle", &T::avatar_middle)
                                        .value("uid", &T::uid)
                                        .value("uname", &T::uname)
                                        .value("is_follow", &T::is_follow)
                                        .build();
  return schema;
}

const ModelSchema& TVQGameSquareItem::modelSchema() {
  using T = TVQGameSquareItem;
  // Two model lists plus the id list; feed_id_list is read with commaList, unlike the model lists.
  static const ModelSchema schema =
      SchemaBuilder<T>("TVQGameSquareItem")
          .modelList("hotChannelLists", &T::hotChannelLists, "hot_channel_list", "TVQGameChannelItem", ListTransformer::ByName)
          .modelList("feedLists", &T::feedLists, "feed_list", "TVQGameFeedItem", ListTransformer::ByName)
          .commaList("feedIDLists", &T::feedIDLists, "feed_id_list")
          .build();
  return schema;
}

const ModelSchema& TVQGameChannelDetailItem::modelSchema() {
  using T = TVQGameChannelDetailItem;
  // The post, announcement and top lists all hold TVQGameFeedItem. max_id goes through
  // IdentifierAsText as feedID does, and allow_create_feed is read as an integer.
  static const ModelSchema schema =
      SchemaBuilder<T>("TVQGameChannelDetailItem")
          .model("channelItem", &T::channelItem, "channel_info", "TVQGameChannelItem")
          .modelList("feedItems", &T::feedItems, "feed_list", "TVQGameFeedItem", ListTransformer::ByName)
          .modelList("announcementItems", &T::announcementItems, "announcement_list", "TVQGameFeedItem",
                     ListTransformer::ByName)
          .modelList("topItems", &T::topItems, "top_list", "TVQGameFeedItem", ListTransformer::ByName)
          .value("max_id", &T::max_id, "max_id", ValueTransformer::IdentifierAsText)
          .integer("allow_create_feed", &T::allow_create_feed)
          .build();
  return schema;
}

const ModelSchema& TVQGameSearchResultItem::modelSchema() {
  using T = TVQGameSearchResultItem;
  // The only list in this file read with ListTransformer::Checked; every other list here uses
  // ByName.
  static const ModelSchema schema =
      SchemaBuilder<T>("TVQGameSearchResultItem")
          .modelList("searchList", &T::searchList, "list", "TVQGameChannelItem", ListTransformer::Checked)
          .integer("list_total", &T::list_total)
          .value("key_word", &T::key_word)
          .build();
  return schema;
}

const ModelSchema& TVQGameCommunityAppreciationCellModel::modelSchema() {
  using T = TVQGameCommunityAppreciationCellModel;
  // Id is read from the reply's "id", and no other field gets a separate key. All fields stay
  // plain values, flags such as is_read and source_is_del included.
  static const ModelSchema schema = SchemaBuilder<T>("TVQGameCommunityAppreciationCellModel")
                                        .value("Id", &T::Id, "id")
                                        .value("uname", &T::uname)
                                        .value("uid", &T::uid)
                                        .value("avatar", &T::avatar)
                                        .value("comment_id", &T::comment_id)
                                        .value("source_feed_id", &T::source_feed_id)
                                        .value("floor", &T::floor)
                                        .value("ctime", &T::ctime)
                                        .value("source_content", &T::source_content)
                                        .value("source_uname", &T::source_uname)
                                        .value("is_read", &T::is_read)
                                        .value("is_reply", &T::is_reply)
                                        .value("content", &T::content)
                                        .value("source_is_blocked", &T::source_is_blocked)
                                        .value("source_is_del", &T::source_is_del)
                                        .build();
  return schema;
}

const ModelSchema& TVQGameTweetItem::modelSchema() {
  using T = TVQGameTweetItem;
  // The keys are the camelCase property names, not reply keys. assets is marked archivedOnly;
  // images and audioItem hold upload items, and feedItem holds a feed item.
  static const ModelSchema schema =
      SchemaBuilder<T>("TVQGameTweetItem")
          .value("tweetID", &T::tweetID)
          .value("targetID", &T::targetID)
          .value("toCommentID", &T::toCommentID)
          .value("text", &T::text)
          .archivedOnly("assets", &T::assets)
          .modelList("images", &T::images, "images", "TDUploadServiceItem", ListTransformer::ByName)
          .model("audioItem", &T::audioItem, "audioItem", "TDUploadServiceItem")
          .integer("tweetType", &T::tweetType)
          .model("feedItem", &T::feedItem, "feedItem", "TVQGameFeedItem")
          .boolean("isInDraftBox", &T::isInDraftBox)
          .value("account", &T::account)
          .build();
  return schema;
}

const ModelSchema& TVQGameAttachResourceItem::modelSchema() {
  using T = TVQGameAttachResourceItem;
  // Images come as a list from "image"; soundItem is filled from the "sound" key through
  // lastOfList.
  static const ModelSchema schema =
      SchemaBuilder<T>("TVQGameAttachResourceItem")
          .modelList("imageItems", &T::imageItems, "image", "TVQGameImageItem", ListTransformer::ByName)
          .lastOfList("soundItem", &T::soundItem, "sound", "TVQGameSoundItem")
          .build();
  return schema;
}

const ModelSchema& TVQGameImageItem::modelSchema() {
  using T = TVQGameImageItem;
  // The image schema maps both the picture fields and the sound fields soundTime and soundContent,
  // so the sound schema below needs nothing of its own.
  static const ModelSchema schema = SchemaBuilder<T>("TVQGameImageItem")
                                        .value("userID", &T::userID, "uid")
                                        .value("resourceID", &T::resourceID, "id")
                                        .value("height", &T::height)
                                        .value("width", &T::width)
                                        .value("size", &T::size)
                                        .value("name", &T::name)
                                        .value("saveName", &T::saveName, "save_name")
                                        .value("savePath", &T::savePath, "save_path")
                                        .value("url", &T::url)
                                        .value("attachType", &T::attachType, "attach_type")
                                        .value("mimeContentType", &T::mimeContentType, "mime_content_type")
                                        .value("ctime", &T::ctime)
                                        .value("extension", &T::extension)
                                        .value("hashString", &T::hashString, "hash")
                                        .value("soundTime", &T::soundTime, "sound_time")
                                        .value("soundContent", &T::soundContent, "sound_content")
                                        .build();
  return schema;
}

std::optional<std::string> TVQGameImageItem::thubUrl() const {
  // A nil url gives nullopt.
  if (url.isNil()) return std::nullopt;
  // The suffix is appended to the url text whatever its ending, so "a.jpg" gives "a.jpg_tb_w140".
  return url.description() + "_tb_w" + std::to_string(140);
}

const ModelSchema& TVQGameSoundItem::modelSchema() {
  // Adds nothing to the image schema, so a sound item reads exactly the same keys.
  static const ModelSchema schema =
      SchemaBuilder<TVQGameSoundItem>("TVQGameSoundItem", &TVQGameImageItem::modelSchema()).build();
  return schema;
}

const ModelSchema& TVQGameDanmakuItem::modelSchema() {
  using T = TVQGameDanmakuItem;
  // Only resourceID is renamed, from resource_id.
  static const ModelSchema schema = SchemaBuilder<T>("TVQGameDanmakuItem")
                                        .value("uuid", &T::uuid)
                                        .value("account", &T::account)
                                        .value("nickname", &T::nickname)
                                        .value("resourceID", &T::resourceID, "resource_id")
                                        .value("time", &T::time)
                                        .value("content", &T::content)
                                        .build();
  return schema;
}

const ModelSchema& TDUploadServiceItem::modelSchema() {
  using T = TDUploadServiceItem;
  // data is given the empty key and goes through the custom pair: the first function writes the
  // bytes as base64 text under "data", and the second reads such text back into bytes.
  static const ModelSchema schema =
      SchemaBuilder<T>("TDUploadServiceItem")
          .value("identifier", &T::identifier)
          .custom(
              "data", "",
              nullptr,
              [](const JSONModel& m, nlohmann::json& a) { a["data"] = base::codec::base64Encode(static_cast<const T&>(m).data); },
              [](JSONModel& m, const nlohmann::json& e) {
                // A value that is not a string leaves data as it was.
                if (!e.is_string()) return;
                // Text that does not decode sets data to no bytes rather than keeping the old
                // value.
                static_cast<T&>(m).data = base::codec::base64DecodeBytes(e.get<std::string>()).value_or(std::vector<std::uint8_t>{});
              })
          .value("name", &T::name)
          .integer("type", &T::type)
          .value("info", &T::info)
          .build();
  return schema;
}

// The bytes are moved in from the by-value parameter.
std::shared_ptr<TDUploadServiceItem> TDUploadServiceItem::uploadServiceItemWithData(std::vector<std::uint8_t> data,
                                                                                    const std::string& name,
                                                                                    std::uint64_t type) {
  // Only data, name and type are set; identifier and info keep their defaults.
  auto item = std::make_shared<TDUploadServiceItem>();
  item->data = std::move(data);
  item->name = name;
  item->type = type;
  return item;
}

std::shared_ptr<TDUploadServiceItem> TDUploadServiceItem::jpegItemNamedByTime(const std::string& jpeg) {
  // The string's characters are copied byte for byte as the JPEG data. The name holds the clock
  // value cut to an integer: at 123.7 it is "image_123_0.jpeg", so two items made within the same
  // whole unit share a name.
  return uploadServiceItemWithData(std::vector<std::uint8_t>(jpeg.begin(), jpeg.end()),
                                   "image_" + std::to_string(static_cast<long long>(base::Clock::now())) + "_0.jpeg");
}
