/*
 * Fetches the game list, one game's detail, a game's articles and the banner articles from the
 * content-management API, all through one helper. Each public method gives getGameReply its path
 * and a reply kind. getGameReply sends the request's object parameters as a GET and parses the
 * status envelope. On success it passes the holder that gameReplyHolder builds for that kind to
 * the completion; on any failure it passes a null result and an error. shared() keeps a single
 * instance in the app manager and creates it on the first call.
 */
#include "kestrel/games/data/tvq_app_game_data_source.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/managers/tvq_game_app_manager.h"
#include "kestrel/core/models/content_models.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/core/models/tvq_game_game_article_item.h"
#include "kestrel/core/network/http_clients.h"
#include "kestrel/core/network/request_serializers.h"
#include "kestrel/core/network/response_results.h"

namespace {

enum class GameReply { List, Detail, Articles };

// The models of a succeeded reply for its kind, in a holder; an empty dataSource when "data"
// is missing or of the wrong shape.
std::shared_ptr<BaseResponseSerialization> gameReplyHolder(GameReply kind, const nlohmann::json& reply) {
  // On a reply that is no object, find returns end(), so isArray is false and every kind falls
  // back to an empty dataSource.
  auto data = reply.find("data");
  bool isArray = data != reply.end() && data->is_array();
  switch (kind) {
    case GameReply::List: {
      // The list needs the derived holder type because only it carries page and hasNextPage.
      auto holder = BaseResponseSerialization::initStoreWithDataSource<TVQGameGameListResponseSerialization>({}, "");
      if (isArray) {
        // When the translation yields nothing, the holder keeps its empty dataSource and no error
        // is raised.
        auto games = TranslatorHelper::translateCollectionFromJSON<TVQGameGameInfoItem>(*data, "TVQGameGameInfoItem");
        if (games) holder->dataSource = TVQAppGameDataSource::Games(std::move(*games));
      }
      if (auto page = reply.find("page"); page != reply.end()) {
        // "page" may be any JSON value; ModelValue turns it into a long long, which is then
        // narrowed to int.
        holder->page = static_cast<int>(ModelValue::fromJSON(*page).longLongValue());
      }
      // Without "isPage", hasNextPage keeps the holder's default.
      if (auto more = reply.find("isPage"); more != reply.end()) holder->hasNextPage = ModelValue::fromJSON(*more).boolValue();
      return holder;
    }
    case GameReply::Detail: {
      auto holder = BaseResponseSerialization::initStoreWithDataSource({}, "");
      // The emptiness check is needed because back() on an empty array has no element to return.
      if (isArray && !data->empty()) {
        // Only the last element is used: for "data" [A, B], the detail is made from B and A is
        // ignored.
        if (auto detail = TranslatorHelper::translateModelFromJSON<TVQGameGameDetailItem>(data->back(),
                                                                                           "TVQGameGameDetailItem")) {
          holder->dataSource = detail;
        }
      }
      return holder;
    }
    case GameReply::Articles: {
      auto holder = BaseResponseSerialization::initStoreWithDataSource({}, "");
      if (isArray) {
        auto articles =
            TranslatorHelper::translateCollectionFromJSON<TVQGameGameArticleItem>(*data, "TVQGameGameArticleItem");
        if (articles) holder->dataSource = TVQAppGameDataSource::Articles(std::move(*articles));
      }
      return holder;
    }
  }
  return nullptr;
}

void getGameReply(const char* path, const std::shared_ptr<BaseRequestSerializer>& request, GameReply kind,
                  TVQAppGameDataSource::Completion completion) {
  // A missing request, missing parameters or parameters that are no object (an array or null) are
  // all replaced by an empty object, so the query is always an object.
  nlohmann::json parameters = request && request->parameters && request->parameters->is_object()
                                  ? *request->parameters
                                  : nlohmann::json::object();
  TVQGameCMSAPI::manager()->GET(
      path, parameters,
      [kind, completion](const std::shared_ptr<net::HTTPOperation>&, const nlohmann::json& reply) {
        // With no completion, the reply is not parsed at all.
        if (!completion) return;
        // The Articles kind, which also serves the banners, is checked by the article-list result
        // type; List and Detail use the general one.
        std::shared_ptr<TVQGameHttpResponseResult> result =
            kind == GameReply::Articles ? TVQGameArticleListResponseResult::parseJSONResponseObject(reply)
                                        : TVQGameHttpResponseResult::parseJSONResponseObject(reply);
        if (!result->succeed) {
          // When the failed reply yields no error description, the fallback is an error in the
          // response domain with code 0 and empty text.
          return completion(nullptr, result->errorDescription().value_or(base::Error(kTVQResponseErrorDomain, 0, "")));
        }
        completion(gameReplyHolder(kind, reply), std::nullopt);
      },
      [completion](const std::shared_ptr<net::HTTPOperation>&, const base::Error& error) {
        // A transfer failure passes the transport's own error through unchanged.
        if (completion) completion(nullptr, error);
      });
}

}  // namespace

// The instance is stored on the app manager: the first call creates and stores it, and later calls
// return the stored one.
std::shared_ptr<TVQAppGameDataSource> TVQAppGameDataSource::shared() {
  auto manager = TVQGameAppManager::manager();
  auto source = manager->gameDataSource();
  if (!source) {
    source = std::make_shared<TVQAppGameDataSource>();
    manager->setGameDataSource(source);
  }
  return source;
}

std::shared_ptr<BaseRequestSerializer> TVQAppGameDataSource::gameListRequestForPage(long long page) {
  // Page numbers start at 0. For page 2, start is 2 * 10 = 20 and count is 10.
  return BaseRequestSerializer::initRequestSerializerWithParameters({{"start", page * kPageSize}, {"count", kPageSize}},
                                                                    1);
}

void TVQAppGameDataSource::getTvqAppGameListDataSourcesWithRequestSerializer(
    const std::shared_ptr<BaseRequestSerializer>& request, Completion completion) {
  getGameReply(kGameListPath, request, GameReply::List, std::move(completion));
}

void TVQAppGameDataSource::getTvqAppGameDetailDataSourcesWithRequestSerializer(
    const std::shared_ptr<BaseRequestSerializer>& request, Completion completion) {
  getGameReply(kGameDetailPath, request, GameReply::Detail, std::move(completion));
}

void TVQAppGameDataSource::getTvqAppArticleListDataSourcesWithRequestSerializer(
    const std::shared_ptr<BaseRequestSerializer>& request, Completion completion) {
  getGameReply(kArticleListPath, request, GameReply::Articles, std::move(completion));
}

void TVQAppGameDataSource::getTvqAppAdListDataSourcesWithRequestSerializer(
    const std::shared_ptr<BaseRequestSerializer>&, Completion completion) {
  // The caller's request is ignored and nullptr becomes empty parameters, so only the query
  // already in kBannerListPath is sent.
  getGameReply(kBannerListPath, nullptr, GameReply::Articles, std::move(completion));
}
