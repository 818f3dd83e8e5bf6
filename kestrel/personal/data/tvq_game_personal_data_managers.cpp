/*
 * Sends the personal centre's bookmark and comment list requests and the bookmark delete to the
 * community API, and defines the comment row model. Both list requests go through
 * postPersonalList, which signs the caller's parameters for the act and hands the reply to the
 * list response handler with readPersonalList as its parser. readPersonalList fills totalCount and
 * the models, then copies each comment row's fields into its post fields. The delete works out
 * success from the reply's code itself and posts one shared bookmark change per removed id.
 * registerPersonalModels registers the comment row under the same name the comments request passes
 * to the translator.
 */
#include "kestrel/personal/data/tvq_game_personal_data_managers.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "kestrel/core/helpers/shared_change.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/core/network/http_clients.h"
#include "kestrel/core/network/tvq_game_parameters_manager.h"
#include "kestrel/personal/data/tvq_game_message_data_source.h"
#include "platform/base/class_registry.h"

namespace {

using nlohmann::json;

// Each list act is appended here and also passed to the signer, so the path and the signature name
// the same act.
constexpr const char* kPersonalIndexPath = "/index.php?app=api&mod=TvqApp&act=";
constexpr long long kBookmarkRemovedCode = 14;

// "data"."total" and the models of `className` made from "data"."list" of a successful reply.
void readPersonalList(const std::shared_ptr<TVQGameListHttpResponseResult>& result, const std::string& className) {
  // A failed reply, or one without its JSON, is left as the handler made it: totalCount and the
  // models are only written for a succeeded reply that kept its JSON.
  if (!result || !result->succeed || !result->originResponseObject) return;
  const json& reply = *result->originResponseObject;
  auto data = reply.is_object() ? reply.find("data") : reply.end();
  // Reset before reading, so a reply without "data"."total" reports 0 rather than an earlier
  // count.
  result->totalCount = 0;
  std::vector<std::shared_ptr<JSONModel>> models;
  if (data != reply.end() && data->is_object()) {
    if (auto total = data->find("total"); total != data->end()) result->totalCount = ModelValue::fromJSON(*total).longLongValue();
    if (auto list = data->find("list"); list != data->end() && !className.empty()) {
      // An empty class name (an unlisted bookmark type) or a list the translator rejects leaves
      // models empty, so the result still carries an empty vector rather than nothing.
      models = TranslatorHelper::translateCollectionFromJSON(*list, className).value_or(models);
    }
  }
  // Comment rows copy their comment fields into the post fields the cell reads; models of other
  // classes fail the cast and pass through unchanged.
  for (auto& model : models) {
    if (auto comment = std::dynamic_pointer_cast<TVQGamePersonalMyCommentsModel>(model)) comment->syncPostFields();
  }
  result->parseResponseObject = std::move(models);
}

void postPersonalList(const std::string& act, const json& paras, std::string className,
                      TVQGameResponseHandleManager::ListCompletion completion) {
  // Every list act is signed with the same third argument, true. className is copied into the
  // reply closure so it outlives the caller's string.
  TVQGameCommunityAPI::manager()->POST(
      kPersonalIndexPath + act, TVQGameCommunityAPI::signedParametersWithParas(paras, act, true),
      [className, completion](const std::shared_ptr<net::HTTPOperation>&, const json& reply) {
        TVQGameResponseHandleManager::handleListResponseObject(
            reply, std::nullopt, [className](const auto& result) { readPersonalList(result, className); }, completion);
      },
      [completion](const std::shared_ptr<net::HTTPOperation>&, const base::Error&) {
        // Any transfer failure, whatever its error, becomes the handler's no-network list result.
        TVQGameResponseHandleManager::handleNotNetworkWithArrayRequestCompletion(completion);
      });
}

}  // namespace

const ModelSchema& TVQGamePersonalMyCommentsModel::modelSchema() {
  using T = TVQGamePersonalMyCommentsModel;
  // Built on TVQGameFeedItem's schema, so the inherited post keys are read as well as the comment
  // keys below. The static is built once, on the first call.
  static const ModelSchema schema = SchemaBuilder<T>("TVQGamePersonalMyCommentsModel", &TVQGameFeedItem::modelSchema())
                                        .value("comment_id", &T::comment_id, "comment_id", ValueTransformer::IdentifierAsText)
                                        .value("to_comment_id", &T::to_comment_id, "to_comment_id", ValueTransformer::IdentifierAsText)
                                        .value("source_feed_id", &T::source_feed_id, "source_feed_id", ValueTransformer::IdentifierAsText)
                                        .value("floor", &T::floor, "floor", ValueTransformer::IdentifierAsText)
                                        .value("content", &T::content, "content")
                                        .value("ctime", &T::ctime, "ctime")
                                        .value("uname", &T::uname, "uname")
                                        .value("uid", &T::uid, "uid", ValueTransformer::IdentifierAsText)
                                        .value("avatar", &T::avatar, "avatar")
                                        .value("source_uname", &T::source_uname, "source_uname")
                                        .value("source_content", &T::source_content, "source_content")
                                        .value("is_del", &T::is_del, "is_del", ValueTransformer::IdentifierAsText)
                                        .value("source_is_del", &T::source_is_del, "source_is_del", ValueTransformer::IdentifierAsText)
                                        .value("is_blocked", &T::is_blocked, "is_blocked")
                                        .value("is_read", &T::is_read, "is_read", ValueTransformer::IdentifierAsText)
                                        .build();
  return schema;
}

// userItem exists from construction, so code reading the author of a fresh row never meets null.
TVQGamePersonalMyCommentsModel::TVQGamePersonalMyCommentsModel() {
  userItem = std::make_shared<TVQGameChannelUserProfileChannelUserInfoModel>();
}

void TVQGamePersonalMyCommentsModel::syncPostFields() {
  // Each copy runs only for a non-nil source, so a field the reply lacked keeps the post value the
  // inherited schema already parsed.
  if (!content.isNil()) feedContent = content;
  if (!ctime.isNil()) publishTime = ctime;
  // Recreated if a parse left it null, so the author copies below always have a target.
  if (!userItem) userItem = std::make_shared<TVQGameChannelUserProfileChannelUserInfoModel>();
  if (!uname.isNil()) userItem->uname = uname;
  if (!uid.isNil()) {
    userItem->uid = uid;
    userID = uid;
  }
  if (!avatar.isNil()) {
    userItem->avatar = avatar;
    userItem->avatar_middle = avatar;
  }
  // Without an attachment the three flags keep whatever they held. With one, hasImageAttach needs
  // a non-empty image list, so an attachment with only a sound gives true, false, true.
  if (attachResourceItem) {
    hasAttach = true;
    hasImageAttach = attachResourceItem->imageItems && !attachResourceItem->imageItems->empty();
    hasSoundAttach = attachResourceItem->soundItem != nullptr;
  }
}

void TVQGamePersonalMyCollectionsDataManager::requestCollectionsListWithParas(
    const json& paras, TVQGameResponseHandleManager::ListCompletion completion) {
  // A missing "type" or a non-object paras gives 0. Like 3 or any other unlisted value, 0 maps to
  // an empty class name: the request still goes out and totalCount is read, but no models are
  // made.
  long long type = paras.is_object() && paras.contains("type") ? ModelValue::fromJSON(paras["type"]).longLongValue() : 0;
  std::string className = type == 1 ? "TVQGameChannelItem" : (type == 2 || type == 4) ? "TVQGameFeedItem" : "";
  postPersonalList("get_user_bookmark_list", paras, className, std::move(completion));
}

void TVQGamePersonalMyCollectionsDataManager::requestDeleteBookMarksWithType(
    const std::string& type, const std::string& markIds, TVQGameResponseHandleManager::Completion completion) {
  const std::string act = "user_bookmark";
  json parameters = {{"type", type}, {"mark_id", markIds}, {"delete", "1"}};
  TVQGameCommunityAPI::manager()->POST(
      "?app=api&mod=TvqApp&act=" + act,
      TVQGameCommunityAPI::signedParametersWithParas(parameters, act, true, true),
      [completion, type, markIds](const std::shared_ptr<net::HTTPOperation>&, const json& reply) {
        TVQGameResponseHandleManager::handleResponseObject(
            reply, std::nullopt,
            [type, markIds](const std::shared_ptr<TVQGameNormalHttpResponseResult>& result) {
              // Success is decided again from the code alone, overriding what the handler decided:
              // only errorcode 14 counts, so any other code, even one the handler marked as
              // succeeded, gives a failed result.
              if (result) result->succeed = result->errorcode.longLongValue() == kBookmarkRemovedCode;
              if (!result || !result->succeed) return;
              // Each bookmark taken off shows so on every screen, the list that asked there or gone.
              for (size_t from = 0; from <= markIds.size();) {
                const size_t comma = std::min(markIds.find(',', from), markIds.size());
                if (comma > from) SharedChange::post(SharedChange::Kind::Bookmark, type + ":" + markIds.substr(from, comma - from), "0");
                from = comma + 1;
              }
            },
            completion);
      },
      [completion](const std::shared_ptr<net::HTTPOperation>&, const base::Error&) {
        // A failed transfer gives the no-network result and posts no bookmark changes.
        TVQGameResponseHandleManager::handleNotNetworkWithRequestCompletion(completion);
      });
}

void TVQGamePersonalMyCommentsDataManager::requestCommentsListWithParas(
    const json& paras, unsigned long dataType, TVQGameResponseHandleManager::ListCompletion completion) {
  // Only 0 picks the received list; every other dataType picks the written list.
  postPersonalList(dataType == 0 ? "receive_comment_list" : "send_comment_list", paras, "TVQGamePersonalMyCommentsModel",
                   std::move(completion));
}

void registerPersonalModels() {
  // Keyed by name, so later calls add nothing. The comment row is registered under the same string
  // the comments request hands to the translator.
  base::runRegistrationOnce("kestrel.personal.models", [] {
    base::ClassRegistry::add<JSONModel, TVQGamePersonalMyCommentsModel>("TVQGamePersonalMyCommentsModel");
    // The app manager's messageDataSource makes it by this name on first access.
    base::ClassRegistry::add<void, TVQGameMessageDataSource>("TVQGameMessageDataSource");
  });
}
