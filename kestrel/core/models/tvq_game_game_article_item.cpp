/*
 * Declares the JSON schemas of an article and of a column of articles; each schema is a
 * function-local static, built once on first call, so every caller shares the same reference.
 */
#include "kestrel/core/models/tvq_game_game_article_item.h"

const ModelSchema& TVQGameGameArticleItem::modelSchema() {
  using T = TVQGameGameArticleItem;
  static const ModelSchema schema = SchemaBuilder<T>("TVQGameGameArticleItem")
                                        .value("title", &T::title)
                                        .value("url", &T::url)
                                        .value("createTime", &T::createTime)
                                        .value("cid", &T::cid)
                                        .value("aid", &T::aid)
                                        .value("litPic", &T::litPic)
                                        .value("author", &T::author)
                                        .value("from", &T::from)
                                        .value("weight", &T::weight)
                                        .value("summary", &T::summary)
                                        .value("attribute", &T::attribute)
                                        .value("urlType", &T::urlType)
                                        .build();
  return schema;
}

const ModelSchema& TVQGameGameArticlePlayerMakeItem::modelSchema() {
  using T = TVQGameGameArticlePlayerMakeItem;
  static const ModelSchema schema =
      SchemaBuilder<T>("TVQGameGameArticlePlayerMakeItem")
          .value("cid", &T::cid)
          .value("name", &T::name)
          .modelList("articleList", &T::articleList, "data", "TVQGameGameArticleItem", ListTransformer::ByClass)
          .build();
  return schema;
}
