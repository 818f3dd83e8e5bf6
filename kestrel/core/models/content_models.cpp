/*
 * Describes how each game, video, activity, article, ad and recommended-activity model is read
 * from JSON. Every modelSchema() pairs a property name with a member pointer; where a third text
 * is given, it is the key the entry is read under. Each schema is a function-local static, so
 * SchemaBuilder builds it on the first call and later calls return that same object; C++ runs that
 * first build once, even with concurrent callers. List entries name their element class as text
 * and use ListTransformer::ByClass to turn each element into a model of that class.
 */
#include "kestrel/core/models/content_models.h"

#include "kestrel/core/models/tvq_game_game_article_item.h"

// Only feedID and channelID are read under differently spelled keys ("feedId", "channelId"). The
// other thirteen fields use their own names, so renaming one of those properties also changes the
// key it is read from.
const ModelSchema& TVQGameVideoItem::modelSchema() {
  using T = TVQGameVideoItem;
  static const ModelSchema schema = SchemaBuilder<T>("TVQGameVideoItem")
                                        .value("title", &T::title)
                                        .value("url", &T::url)
                                        .value("createTime", &T::createTime)
                                        .value("cid", &T::cid)
                                        .value("litPic", &T::litPic)
                                        .value("author", &T::author)
                                        .value("from", &T::from)
                                        .value("weight", &T::weight)
                                        .value("aid", &T::aid)
                                        .value("summary", &T::summary)
                                        .value("urlType", &T::urlType)
                                        .value("feedID", &T::feedID, "feedId")
                                        .value("gameSrc", &T::gameSrc)
                                        .value("channelID", &T::channelID, "channelId")
                                        .value("tabType", &T::tabType)
                                        .build();
  return schema;
}

// The title and description come from "activityName" and "activityInfo". The thumb list is read
// from the singular key "activityThumb" into TVQGameMorvaneActivityThumb models. The article list
// becomes TVQGameGameArticleItem models, which is why the article item header is included above.
const ModelSchema& TVQGameMorvaneActivityItem::modelSchema() {
  using T = TVQGameMorvaneActivityItem;
  static const ModelSchema schema =
      SchemaBuilder<T>("TVQGameMorvaneActivityItem")
          .value("title", &T::title, "activityName")
          .value("desInfo", &T::desInfo, "activityInfo")
          .value("startDate", &T::startDate)
          .value("endDate", &T::endDate)
          .value("addDate", &T::addDate)
          .modelList("activityThumbList", &T::activityThumbList, "activityThumb", "TVQGameMorvaneActivityThumb",
                     ListTransformer::ByClass)
          .modelList("activityArticleList", &T::activityArticleList, "activityArticleList", "TVQGameGameArticleItem",
                     ListTransformer::ByClass)
          .build();
  return schema;
}

// activityID is read from the plain "id" key. The other four fields keep their own names, and url
// with urlType mirrors the pair in the video schema.
const ModelSchema& TVQGameMorvaneActivityThumb::modelSchema() {
  using T = TVQGameMorvaneActivityThumb;
  static const ModelSchema schema = SchemaBuilder<T>("TVQGameMorvaneActivityThumb")
                                        .value("activityID", &T::activityID, "id")
                                        .value("thumb", &T::thumb)
                                        .value("alt", &T::alt)
                                        .value("url", &T::url)
                                        .value("urlType", &T::urlType)
                                        .build();
  return schema;
}

// Three keys are renamed here: "id" fills Id, "typeid" fills typeId and "description" fills
// articleDescription. The remaining seventeen fields are read under their own names.
const ModelSchema& TVQGameMorvaneActivityArticleItem::modelSchema() {
  using T = TVQGameMorvaneActivityArticleItem;
  static const ModelSchema schema = SchemaBuilder<T>("TVQGameMorvaneActivityArticleItem")
                                        .value("Id", &T::Id, "id")
                                        .value("catid", &T::catid)
                                        .value("typeId", &T::typeId, "typeid")
                                        .value("title", &T::title)
                                        .value("style", &T::style)
                                        .value("thumb", &T::thumb)
                                        .value("keywords", &T::keywords)
                                        .value("articleDescription", &T::articleDescription, "description")
                                        .value("posids", &T::posids)
                                        .value("url", &T::url)
                                        .value("listorder", &T::listorder)
                                        .value("status", &T::status)
                                        .value("sysadd", &T::sysadd)
                                        .value("islink", &T::islink)
                                        .value("username", &T::username)
                                        .value("inputtime", &T::inputtime)
                                        .value("updatetime", &T::updatetime)
                                        .value("author", &T::author)
                                        .value("from", &T::from)
                                        .value("attribute", &T::attribute)
                                        .build();
  return schema;
}

// game_name, game_src and game_type are read from the camel-case keys "gameName", "gameSrc" and
// "gameType". img_url comes from "gameIcon" and game_url from "gameInfoUrl". gameArticleList is
// added with value(), not modelList(), so this schema keeps it as one value instead of turning its
// entries into models.
const ModelSchema& TVQGameGameInfoItem::modelSchema() {
  using T = TVQGameGameInfoItem;
  static const ModelSchema schema = SchemaBuilder<T>("TVQGameGameInfoItem")
                                        .value("gameId", &T::gameId)
                                        .value("game_name", &T::game_name, "gameName")
                                        .value("game_src", &T::game_src, "gameSrc")
                                        .value("game_type", &T::game_type, "gameType")
                                        .value("img_url", &T::img_url, "gameIcon")
                                        .value("game_url", &T::game_url, "gameInfoUrl")
                                        .value("gameSize", &T::gameSize)
                                        .value("rewardName", &T::rewardName)
                                        .value("rewardContent", &T::rewardContent)
                                        .value("gameArticleList", &T::gameArticleList)
                                        .value("rewardDesc", &T::rewardDesc)
                                        .value("rewardTabColor", &T::rewardTabColor)
                                        .value("appstoreUrl", &T::appstoreUrl)
                                        .value("schemeUrl", &T::schemeUrl)
                                        .value("activityName", &T::activityName)
                                        .value("gameVersion", &T::gameVersion)
                                        .build();
  return schema;
}

// The wrapper holds only the list. Each element of "gameInfoList" becomes a TVQGameGameInfoItem
// through the schema above, so keys are renamed the same way inside every entry.
const ModelSchema& TVQGameGameInfoItemList::modelSchema() {
  using T = TVQGameGameInfoItemList;
  static const ModelSchema schema = SchemaBuilder<T>("TVQGameGameInfoItemList")
                                        .modelList("gameInfoList", &T::gameInfoList, "gameInfoList",
                                                   "TVQGameGameInfoItem", ListTransformer::ByClass)
                                        .build();
  return schema;
}

// This reads the same server keys as the game info schema into different property names. For
// example, "gameName" fills title, "gameIcon" fills avatarUrl and "gameInfoUrl" fills detailUrl.
// The download, zone and forum addresses come from the "game…Url" keys, and each "gameTab" element
// becomes a TVQGameGameTabItem.
const ModelSchema& TVQGameGameDetailItem::modelSchema() {
  using T = TVQGameGameDetailItem;
  static const ModelSchema schema =
      SchemaBuilder<T>("TVQGameGameDetailItem")
          .value("gameId", &T::gameId)
          .value("title", &T::title, "gameName")
          .value("game_src", &T::game_src, "gameSrc")
          .value("type", &T::type, "gameType")
          .value("size", &T::size, "gameSize")
          .value("avatarUrl", &T::avatarUrl, "gameIcon")
          .value("gameVersion", &T::gameVersion)
          .value("reward_name", &T::reward_name, "rewardName")
          .value("rewardContent", &T::rewardContent)
          .value("appUrl", &T::appUrl, "gameDownloadUrl")
          .value("detailUrl", &T::detailUrl, "gameInfoUrl")
          .value("regionUrl", &T::regionUrl, "gameZoneUrl")
          .value("forumUrl", &T::forumUrl, "gameForumUrl")
          .modelList("gameTab", &T::gameTab, "gameTab", "TVQGameGameTabItem", ListTransformer::ByClass)
          .build();
  return schema;
}

// Tab entries are read under their own names; they reach a detail item through its "gameTab" list
// above.
const ModelSchema& TVQGameGameTabItem::modelSchema() {
  using T = TVQGameGameTabItem;
  static const ModelSchema schema = SchemaBuilder<T>("TVQGameGameTabItem")
                                        .value("tabName", &T::tabName)
                                        .value("tabType", &T::tabType)
                                        .value("tabAttribute", &T::tabAttribute)
                                        .value("url", &T::url)
                                        .value("rewardName", &T::rewardName)
                                        .value("rewardContent", &T::rewardContent)
                                        .build();
  return schema;
}

// Six ad keys are renamed: "id", "name", "imageUrl", "linkUrl", "addTime" and "description" fill
// adId, title, img_url, url, created and addescription. The other nine fields keep their names.
const ModelSchema& TVQGameGameAdItem::modelSchema() {
  using T = TVQGameGameAdItem;
  static const ModelSchema schema = SchemaBuilder<T>("TVQGameGameAdItem")
                                        .value("adId", &T::adId, "id")
                                        .value("title", &T::title, "name")
                                        .value("img_url", &T::img_url, "imageUrl")
                                        .value("url", &T::url, "linkUrl")
                                        .value("order_id", &T::order_id)
                                        .value("status", &T::status)
                                        .value("created", &T::created, "addTime")
                                        .value("modified", &T::modified)
                                        .value("type", &T::type)
                                        .value("startDate", &T::startDate)
                                        .value("endDate", &T::endDate)
                                        .value("weight", &T::weight)
                                        .value("addescription", &T::addescription, "description")
                                        .value("alt", &T::alt)
                                        .value("urlType", &T::urlType)
                                        .build();
  return schema;
}

// showPosition is the only field in this file added with integer() instead of value(), and it is
// read from "show_position". The animation address, identifier and web address come from
// "animation_pic", "id" and "url".
const ModelSchema& TVQGameRecommendActivityItem::modelSchema() {
  using T = TVQGameRecommendActivityItem;
  static const ModelSchema schema = SchemaBuilder<T>("TVQGameRecommendActivityItem")
                                        .value("animationResourceURL", &T::animationResourceURL, "animation_pic")
                                        .value("recommendActivityID", &T::recommendActivityID, "id")
                                        .value("title", &T::title)
                                        .value("webURL", &T::webURL, "url")
                                        .integer("showPosition", &T::showPosition, "show_position")
                                        .build();
  return schema;
}
