#pragma once
// Models of the content-management server and of the game configuration: content entries,
// game activities, games, game details and tabs, advertisements, recommended activities.
#include <memory>
#include <string>
#include <utility>

#include "kestrel/core/models/json_model.h"
#include "kestrel/core/models/news_banner_protocol.h"

class TVQGameGameArticleItem;

// One entry of a content list (article, photo news or video) and the target of a banner.
class TVQGameVideoItem : public JSONModel {
  KESTREL_MODEL(TVQGameVideoItem)
 public:
  ModelValue title;
  ModelValue url;
  ModelValue createTime;
  ModelValue cid;
  ModelValue litPic;
  ModelValue author;
  ModelValue from;
  ModelValue weight;
  ModelValue aid;
  ModelValue summary;
  ModelValue urlType;
  ModelValue feedID;
  ModelValue gameSrc;
  ModelValue channelID;
  ModelValue tabType;
};

class TVQGameMorvaneActivityThumb;

// An activity of a game page.
class TVQGameMorvaneActivityItem : public JSONModel {
  KESTREL_MODEL(TVQGameMorvaneActivityItem)
 public:
  ModelValue title;
  ModelValue desInfo;
  ModelValue startDate;
  ModelValue endDate;
  ModelValue addDate;
  ModelList<TVQGameMorvaneActivityThumb> activityThumbList;
  ModelList<TVQGameGameArticleItem> activityArticleList;
};

// A picture of an activity, with its target.
class TVQGameMorvaneActivityThumb : public JSONModel {
  KESTREL_MODEL(TVQGameMorvaneActivityThumb)
 public:
  ModelValue activityID;
  ModelValue thumb;
  ModelValue alt;
  ModelValue url;
  ModelValue urlType;
};

// A content-management article record of a game page.
class TVQGameMorvaneActivityArticleItem : public JSONModel {
  KESTREL_MODEL(TVQGameMorvaneActivityArticleItem)
 public:
  ModelValue Id, catid, typeId, title, style, thumb, keywords, articleDescription, posids, url;
  ModelValue listorder, status, sysadd, islink, username, inputtime, updatetime, author, from, attribute;
};

// A game of the game list.
class TVQGameGameInfoItem : public JSONModel {
  KESTREL_MODEL(TVQGameGameInfoItem)
 public:
  ModelValue gameId, game_name, game_src, game_type, img_url, game_url, gameSize, rewardName;
  ModelValue rewardContent, gameArticleList, rewardDesc, rewardTabColor, appstoreUrl, schemeUrl, activityName,
      gameVersion;
};

// A game list.
class TVQGameGameInfoItemList : public JSONModel {
  KESTREL_MODEL(TVQGameGameInfoItemList)
 public:
  ModelList<TVQGameGameInfoItem> gameInfoList;
};

class TVQGameGameTabItem;

// The detail of one game.
class TVQGameGameDetailItem : public JSONModel {
  KESTREL_MODEL(TVQGameGameDetailItem)
 public:
  ModelValue gameId, title, game_src, type, size, avatarUrl, gameVersion, reward_name, rewardContent, appUrl,
      detailUrl, regionUrl, forumUrl;
  ModelList<TVQGameGameTabItem> gameTab;
};

// One tab of a game's detail page.
class TVQGameGameTabItem : public JSONModel {
  KESTREL_MODEL(TVQGameGameTabItem)
 public:
  ModelValue tabName, tabType, tabAttribute, url, rewardName, rewardContent;
};

// An advertisement of a game page.
class TVQGameGameAdItem : public JSONModel {
  KESTREL_MODEL(TVQGameGameAdItem)
 public:
  ModelValue adId, title, img_url, url, order_id, status, created, modified, type, startDate, endDate, weight,
      addescription, alt, urlType;
};

// The recommended activity of the games tab.
class TVQGameRecommendActivityItem : public JSONModel {
  KESTREL_MODEL(TVQGameRecommendActivityItem)
 public:
  ModelValue animationResourceURL;
  ModelValue recommendActivityID;
  ModelValue title;
  ModelValue webURL;
  long long showPosition = 0;
};

// A banner picture with a title for the banner carousel (not read from JSON).
class TVQGameBannerItem : public NewsBannerProtocol {
 public:
  std::string thumbnail() const override { return thumbnail_; }
  void setThumbnail(std::string thumbnail) { thumbnail_ = std::move(thumbnail); }
  std::string title() const override { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }

 private:
  std::string thumbnail_;
  std::string title_;
};
