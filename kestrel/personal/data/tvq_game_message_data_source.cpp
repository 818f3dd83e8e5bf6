/*
 * Reads the stored message records of the current thread's content database into message items
 * inside a response holder, and posts the message-list request to the account API. Both reads
 * store the given request serializer on the data source before starting.
 */
#include "kestrel/personal/data/tvq_game_message_data_source.h"

#include <nlohmann/json.hpp>

#include "kestrel/accounts/tvq_game_user_manager.h"
#include "kestrel/core/database/content_database.h"
#include "kestrel/core/database/managed_object.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/core/network/http_clients.h"
#include "kestrel/core/network/request_serializers.h"
#include "kestrel/core/network/response_results.h"

namespace {
constexpr const char* kMessagesListMethod = "getMessagesList";
constexpr const char* kMessagesErrorDomain = "TVQGameMessageDataSource";
}

void TVQGameMessageDataSource::getDatabaseDataSourceWithRequestSerializer(std::shared_ptr<BaseRequestSerializer> request,
                                                                         DataSourceCompletion completion) {
  requestSerializer = std::move(request);
  auto context = ContentDatabase::contextForCurrentThread();
  // Without a context for this thread nothing is fetched, and the completion gets the not-open
  // error at once.
  if (!context) {
    if (completion) completion(nullptr, databaseError(kContentDatabaseNotOpen, "no store"));
    return;
  }
  FetchRequest fetch = FetchRequest::fetchRequestWithEntityName(kEntityName);
  fetch.sortDescriptors = {{"time", false}};
  // The completion moves into shared storage so that the asynchronous fetch callback calls that
  // one function; an empty completion is checked inside the callback.
  auto done = std::make_shared<DataSourceCompletion>(std::move(completion));
  context->executeFetchRequest(fetch, [done](std::optional<std::vector<ManagedObjectPtr>> objects,
                                            std::optional<base::Error> error) {
    if (!*done) return;
    auto items = objects && !objects->empty()
                     ? TranslatorHelper::translateCollectionfromManagedObjects(objects, "TVQGameMessageItem")
                     : std::nullopt;
    // Zero records and a translation that yields nothing both end here. The fetch's own error is
    // passed on when there is one; otherwise a 404 in this file's domain is sent.
    if (!items || items->empty()) {
      (*done)(nullptr, error ? error : std::optional<base::Error>(base::Error(kMessagesErrorDomain, 404, "no stored messages")));
      return;
    }
    (*done)(BaseResponseSerialization::initStoreWithDataSource<BaseResponseSerialization>(std::move(*items), ""), std::nullopt);
  });
}

void TVQGameMessageDataSource::getNetworkDataSourcesWithRequestSerializer(std::shared_ptr<BaseRequestSerializer> request,
                                                                         DataSourceCompletion completion) {
  requestSerializer = std::move(request);
  const nlohmann::json parameters = {{"account", "test"}, {"messageId", 1}, {"status", 0}};
  auto done = std::make_shared<DataSourceCompletion>(std::move(completion));
  DunMarshAccountAPI::manager()->POST(
      std::string(kMessagesListMethod) + "?" + TVQGameUserManager::prepareParams(parameters, kMessagesListMethod),
      nlohmann::json::object(),
      // The records of a reply are not kept.
      [](const std::shared_ptr<net::HTTPOperation>&, const nlohmann::json&) {},
      [done](const std::shared_ptr<net::HTTPOperation>&, const base::Error& error) {
        if (*done) (*done)(nullptr, error);
      });
}
