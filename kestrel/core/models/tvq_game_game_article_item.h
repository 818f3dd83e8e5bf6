#pragma once
// One article of a game page.
#include "kestrel/core/models/json_model.h"

class TVQGameGameArticleItem : public JSONModel {
  KESTREL_MODEL(TVQGameGameArticleItem)
 public:
  ModelValue title;
  ModelValue url;
  ModelValue createTime;
  ModelValue cid;
  ModelValue aid;
  ModelValue litPic;
  ModelValue author;
  ModelValue from;
  ModelValue weight;
  ModelValue summary;
  ModelValue attribute;
  ModelValue urlType;
};

// A group of articles under one column.
class TVQGameGameArticlePlayerMakeItem : public JSONModel {
  KESTREL_MODEL(TVQGameGameArticlePlayerMakeItem)
 public:
  ModelValue cid;
  ModelValue name;
  ModelList<TVQGameGameArticleItem> articleList;
};
