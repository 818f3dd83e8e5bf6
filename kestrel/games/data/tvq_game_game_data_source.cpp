/*
 * Client for the gift-card API. Each call method hands its path, the request and a static reader
 * to giftCall. giftCall sends the GET through giftGET on the card API, then passes either the
 * transfer's error or the reader's Outcome pair unchanged to the completion. Every reader starts
 * with giftEnvelope, which checks the status and finds "tips"; the list readers continue through
 * giftModels, which translates a collection. The card-info call skips giftCall and hands over the
 * raw "tips" JSON through an InfoCompletion. shared() keeps the instance in the app manager's
 * gift-bag slot.
 */
#include "kestrel/games/data/tvq_game_game_data_source.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/managers/tvq_game_app_manager.h"
#include "kestrel/core/models/content_models.h"
#include "kestrel/core/models/tool_models.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/core/network/http_clients.h"
#include "kestrel/core/network/request_serializers.h"
#include "kestrel/core/network/response_results.h"

namespace {

using GiftSource = TVQGameGameDataSource;

// "tips" of a successful reply (null when absent), or the reply's error.
std::optional<base::Error> giftEnvelope(const nlohmann::json& reply, const nlohmann::json*& tips) {
  // tips is reset first, so a failed reply always leaves it null.
  tips = nullptr;
  auto result = TVQGameNEWCMSAPIResponseResult::parseJSONResponseObject(reply);
  if (!result->succeed) {
    auto error = result->errorDescription();
    // When the reply gives no error description, the fallback is code 0 with empty text in the
    // response domain.
    return error ? *error : base::Error(kTVQResponseErrorDomain, 0, "");
  }
  // find is called only on an object; on any other reply, tips stays null.
  if (reply.is_object()) {
    auto it = reply.find("tips");
    // A present but null "tips" counts as absent. tips points into reply, so it is valid only
    // while reply lives.
    if (it != reply.end() && !it->is_null()) tips = &*it;
  }
  return std::nullopt;
}

// Marks a successful reply whose payload is missing, with code kNoPayloadCode (-1) in the response
// domain.
base::Error giftNoPayload() { return base::Error(kTVQResponseErrorDomain, GiftSource::kNoPayloadCode, ""); }

std::shared_ptr<BaseResponseSerialization> giftHolder(std::any value) {
  return BaseResponseSerialization::initStoreWithDataSource(std::move(value), "");
}

// A list of models of the class from the payload (under `key` when given).
template <class Model>
GiftSource::Outcome giftModels(const nlohmann::json& reply, const char* className, const char* key) {
  const nlohmann::json* list = nullptr;
  if (auto error = giftEnvelope(reply, list)) return {nullptr, error};
  // With a key, the list is taken one level deeper. For "tips" {"codes": [...]} and key "codes",
  // list becomes that array. If "tips" is no object, or the key is absent or null, list becomes
  // null and the call ends with the no-payload error.
  if (list && key) {
    auto it = list->is_object() ? list->find(key) : list->end();
    list = list->is_object() && it != list->end() && !it->is_null() ? &*it : nullptr;
  }
  if (!list) return {nullptr, giftNoPayload()};
  // When the translation yields nothing, for example because the payload is no array, the result
  // holds an empty std::any instead of an error.
  auto models = TranslatorHelper::translateCollectionFromJSON<Model>(*list, className);
  return {models ? giftHolder(*models) : giftHolder({}), std::nullopt};
}

void giftGET(const char* path, const std::shared_ptr<BaseRequestSerializer>& request,
             std::function<void(const nlohmann::json* reply, const std::optional<base::Error>& error)> done) {
  nlohmann::json parameters = request && request->parameters ? *request->parameters : nlohmann::json::object();
  // Both outcomes go into one callback: a reply pointer, valid only during the callback, or a null
  // pointer with the transfer's error.
  TVQGameCardAPI::manager()->GET(
      path, parameters,
      [done](const std::shared_ptr<net::HTTPOperation>&, const nlohmann::json& reply) { done(&reply, std::nullopt); },
      [done](const std::shared_ptr<net::HTTPOperation>&, const base::Error& error) { done(nullptr, error); });
}

// GETs the path and hands the caller what `read` makes of the reply, or the transfer's error.
void giftCall(const char* path, const std::shared_ptr<BaseRequestSerializer>& request,
              GiftSource::Outcome (*read)(const nlohmann::json&), GiftSource::Completion completion) {
  // The completion is captured by value, so it stays alive until the GET answers.
  giftGET(path, request, [read, completion](const nlohmann::json* reply, const std::optional<base::Error>& error) {
    if (!completion) return;
    // A null reply means the transfer failed; its error goes to the completion with no result.
    if (!reply) return completion(nullptr, error);
    // The reader decides both halves of the outcome, and they are passed on as they come.
    auto [result, failure] = read(*reply);
    completion(result, failure);
  });
}

}  // namespace

// The first call creates the instance and stores it in the app manager; later calls return the
// stored one.
std::shared_ptr<TVQGameGameDataSource> TVQGameGameDataSource::shared() {
  auto manager = TVQGameAppManager::manager();
  auto source = manager->giftBagSource();
  if (!source) {
    source = std::make_shared<TVQGameGameDataSource>();
    manager->setGiftBagSource(source);
  }
  return source;
}

// ---- Replies -------------------------------------------------------------------------------

GiftSource::Outcome TVQGameGameDataSource::giftBagsOfReply(const nlohmann::json& reply) {
  // With no key, "tips" itself must be the list of gift bags.
  return giftModels<TVQGameGameGiftBagItem>(reply, "TVQGameGameGiftBagItem", nullptr);
}

GiftSource::Outcome TVQGameGameDataSource::userCodesOfReply(const nlohmann::json& reply) {
  // The player's codes sit under "tips"."codes", not in "tips" directly.
  return giftModels<TVQGameGiftBagUserInfoItem>(reply, "TVQGameGiftBagUserInfoItem", "codes");
}

GiftSource::Outcome TVQGameGameDataSource::bannersOfReply(const nlohmann::json& reply) {
  // The banner entries are content items, the model of the app's other banners.
  return giftModels<TVQGameVideoItem>(reply, "TVQGameVideoItem", nullptr);
}

GiftSource::Outcome TVQGameGameDataSource::codeOfReply(const nlohmann::json& reply) {
  const nlohmann::json* tips = nullptr;
  if (auto error = giftEnvelope(reply, tips)) return {nullptr, error};
  // code stays an empty std::any when "tips" is no object, has no "code", or holds a "code" that
  // is neither a string nor a number.
  std::any code;
  if (tips && tips->is_object()) {
    auto it = tips->find("code");
    if (it != tips->end() && it->is_string()) code = it->get<std::string>();
    // A numeric code is stored as its JSON text: 12345 becomes the string "12345". Both checks
    // test the same value, so at most one of them applies.
    if (it != tips->end() && it->is_number()) code = it->dump();
  }
  // Success does not depend on finding a code; unlike the list readers, a missing payload here
  // causes no error.
  return {giftHolder(code), std::nullopt};
}

GiftSource::Outcome TVQGameGameDataSource::detailOfReply(const nlohmann::json& reply) {
  const nlohmann::json* tips = nullptr;
  if (auto error = giftEnvelope(reply, tips)) return {nullptr, error};
  // A missing "tips" is an error; a present "tips" of any shape goes to the translation.
  if (!tips) return {nullptr, giftNoPayload()};
  return {giftHolder(TranslatorHelper::translateModelFromJSON<TVQGameGameGiftBagDetailItem>(
              *tips, "TVQGameGameGiftBagDetailItem")),
          std::nullopt};
}

std::pair<std::optional<nlohmann::json>, std::optional<base::Error>> TVQGameGameDataSource::cardInfoOfReply(
    const nlohmann::json& reply) {
  const nlohmann::json* tips = nullptr;
  if (auto error = giftEnvelope(reply, tips)) return {std::nullopt, error};
  // "tips" is copied into the optional, so the value outlives the reply. An absent "tips" gives
  // nothing and no error.
  return {tips ? std::optional<nlohmann::json>(*tips) : std::nullopt, std::nullopt};
}

// ---- Calls ---------------------------------------------------------------------------------

void TVQGameGameDataSource::getGameGiftBagListDataSourceRequestSerializer(
    const std::shared_ptr<BaseRequestSerializer>& request, Completion completion) {
  giftCall(kListPath, request, &giftBagsOfReply, std::move(completion));
}

void TVQGameGameDataSource::getGameUserActivateCodeDataSourceRequestSerializer(
    const std::shared_ptr<BaseRequestSerializer>& request, Completion completion) {
  // A claim: the result holds the code text read by codeOfReply.
  giftCall(kCodeGetPath, request, &codeOfReply, std::move(completion));
}

void TVQGameGameDataSource::getGameGiftBagDetailDataSourceRequestSerializer(
    const std::shared_ptr<BaseRequestSerializer>& request, Completion completion) {
  // Uses the same kInfoPath as the card-info call; only the reader differs.
  giftCall(kInfoPath, request, &detailOfReply, std::move(completion));
}

void TVQGameGameDataSource::getGameGiftBagUserInfoDataSourceRequestSerializer(
    const std::shared_ptr<BaseRequestSerializer>& request, Completion completion) {
  // Reads the player's own codes from "tips"."codes".
  giftCall(kCodeMinePath, request, &userCodesOfReply, std::move(completion));
}

void TVQGameGameDataSource::getGameBannarDataScourceWithRequestSerializer(
    const std::shared_ptr<BaseRequestSerializer>& request, Completion completion) {
  // The banner entries are translated as content items.
  giftCall(kAdPath, request, &bannersOfReply, std::move(completion));
}

void TVQGameGameDataSource::getGameGiftBagCardInfoDataSourceRequestSerializer(
    const std::shared_ptr<BaseRequestSerializer>& request, InfoCompletion completion) {
  // Bypasses giftCall because the result type is raw JSON, not a response holder.
  giftGET(kInfoPath, request, [completion](const nlohmann::json* reply, const std::optional<base::Error>& error) {
    if (!completion) return;
    // A failed transfer passes its error with no information.
    if (!reply) return completion(std::nullopt, error);
    auto [info, failure] = cardInfoOfReply(*reply);
    completion(info, failure);
  });
}
