/*
 * Turns the content server's list replies into pages of columns with their items, and reads such
 * pages back from the content database. On the network path the request's parameters are copied
 * and sent by GET, and pageOfReply parses the reply into sections, writing each column and its
 * items to the store through storeColumn unless "shouldCanNotCached" is set. On the database path
 * the columns whose pid equals the request's eventId are fetched first, then each column's items.
 * The item results are gathered by column position, and the completion runs once, after the last
 * item fetch answers. The constructor calls registerMediaModels so the column entity and mapping
 * exist before anything is translated or stored.
 */
#include "kestrel/core/database/tvq_game_cms_data_source.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/database/content_database.h"
#include "kestrel/core/database/database_helper.h"
#include "kestrel/core/helpers/collection_helpers.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/core/network/http_clients.h"
#include "kestrel/core/network/response_results.h"
#include "platform/base/class_registry.h"
#include "platform/base/json.h"

const ModelSchema& TVQGameVideoColumnItem::modelSchema() {
  using T = TVQGameVideoColumnItem;
  // Built once, on first use; initialising a function-local static is thread-safe in C++. Only cid
  // and name are plain values; status and pid are set by pageOfReply from the reply and the
  // request, not from the column's JSON.
  static const ModelSchema schema =
      SchemaBuilder<T>("TVQGameVideoColumnItem")
          .value("cid", &T::cid)
          .value("name", &T::name)
          .archivedOnly("status", &T::status)
          .archivedOnly("pid", &T::pid)
          .build();
  return schema;
}

namespace {
constexpr const char* kColumnEntity = "TVQGameVideoColumnObject";
constexpr const char* kItemEntity = "TVQGameVideoObject";

// Reads a request flag leniently. It is true for boolean true, any nonzero number or the strings
// "1" and "true", so "0" and 0 give false and 2.5 gives true. A missing key or any other type
// gives false.
bool flag(const nlohmann::json& parameters, const char* key) {
  auto it = parameters.find(key);
  if (it == parameters.end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number()) return it->get<double>() != 0;
  if (it->is_string()) return *it == "1" || *it == "true";
  return false;
}

std::shared_ptr<TVQGameResponseSerialization> makeResult(std::optional<TVQGameVideoManagerItems> items, bool hasNext,
                                                         long status) {
  // Without items, data stays an empty std::any, so the result's data source holds nothing.
  std::any data;
  if (items) data = std::move(*items);
  auto result = BaseResponseSerialization::initStoreWithDataSource<TVQGameResponseSerialization>(std::move(data), "");
  result->hasNextPage = hasNext;
  result->videoColumnStatus = status;
  return result;
}

// Keeps only the models that are really T, so nulls and models of other classes are dropped. A
// nullopt input gives an empty vector.
template <class T>
std::vector<std::shared_ptr<T>> typed(const std::optional<std::vector<std::shared_ptr<JSONModel>>>& models) {
  std::vector<std::shared_ptr<T>> out;
  if (!models) return out;
  for (const auto& model : *models) {
    if (auto item = std::dynamic_pointer_cast<T>(model)) out.push_back(item);
  }
  return out;
}

long readLong(const nlohmann::json& value) {
  // A fraction is cut; a number beyond the integers counts as their end.
  if (value.is_number()) return static_cast<long>(base::JSON::asInteger(value));
  // Uses atol, so "12abc" reads as 12 and "abc" as 0. Null, arrays and objects read as 0.
  if (value.is_string()) return std::atol(value.get<std::string>().c_str());
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  return 0;
}

void storeColumn(const std::shared_ptr<TVQGameVideoColumnItem>& column,
                 const std::vector<std::shared_ptr<TVQGameVideoItem>>& items) {
  // Nothing is written when no store is open. Otherwise each call makes one save holding the
  // column and all its items.
  if (!ContentDatabase::store()) return;
  // The block captures the shared pointers by value, so it does not depend on the caller's objects
  // once this returns.
  ContentDatabase::saveWithBlock([column, items](ManagedObjectContext& context) {
    if (column) DatabaseHelper::addStoreModel(column, context);
    for (const auto& item : items) DatabaseHelper::addStoreModel(item, context);
  });
}

}  // namespace

void registerMediaModels() {
  // Core models are registered first. The once-only block then makes repeat calls from every data
  // source constructor harmless.
  registerCoreModels();
  base::runRegistrationOnce("kestrel.media.models", [] {
    base::ClassRegistry::add<JSONModel, TVQGameVideoColumnItem>("TVQGameVideoColumnItem");
    // cid is the unique attribute, so storing a column whose cid is already stored updates that
    // row instead of adding another. status is stored as a number; the other attributes are stored
    // as text.
    ManagedObjectModel::addEntity(EntityDescription{
        kColumnEntity,
        {{"cid", AttributeType::Text}, {"name", AttributeType::Text}, {"status", AttributeType::Number},
         {"pid", AttributeType::Text}},
        {"cid"}});
    ManagedObjectMapping mapping;
    mapping.entityName = kColumnEntity;
    // Model properties map to attributes of the same names.
    mapping.attributesByProperty = {{"cid", "cid"}, {"name", "name"}, {"status", "status"}, {"pid", "pid"}};
    mapping.uniquePropertyKeys = {"cid"};
    DatabaseHelper::registerMapping("TVQGameVideoColumnItem", mapping);
  });
}

TVQGameCMSDataSource::TVQGameCMSDataSource() { registerMediaModels(); }

std::shared_ptr<TVQGameResponseSerialization> TVQGameCMSDataSource::pageOfReply(
    const nlohmann::json& reply, const std::optional<std::string>& eventId, const std::optional<std::string>& gameSrc,
    bool store) {
  auto envelope = TVQGameHttpResponseResult::parseJSONResponseObject(reply);
  if (!envelope || !envelope->succeed) return makeResult(std::nullopt, false, 0);
  // A nonzero "isPage" means another page follows; for example "1" or true gives hasNext true.
  bool hasNext = reply.contains("isPage") && readLong(reply["isPage"]) != 0;
  long status = reply.contains("status") ? readLong(reply["status"]) : 0;
  nlohmann::json data = reply.value("data", nlohmann::json());
  // With status 1 and an id, the flat item list is wrapped into one column. Its cid is gameSrc,
  // else eventId, so with gameSrc "g" and eventId "e" the cid is "g". Without either id, the data
  // is parsed as column objects unchanged.
  if (status == 1 && reply.contains("data")) {
    if (gameSrc || eventId) data = nlohmann::json::array({{{"cid", gameSrc ? *gameSrc : *eventId}, {"data", data}}});
  }
  TVQGameVideoManagerItems sections;
  // Data that is not an array yields a page with no sections.
  if (data.is_array()) {
    for (const auto& element : data) {
      // A section is pushed even when the column fails to translate; it then has a null column and
      // no items.
      auto manager = std::make_shared<TVQGameVideoManagerItem>();
      auto column = TranslatorHelper::translateModelFromJSON<TVQGameVideoColumnItem>(element, "TVQGameVideoColumnItem");
      if (column) {
        // These overwrite whatever the column's JSON held. pid is what the database path fetches
        // by, and it is nil when there is no eventId.
        column->status = ModelValue::integer(status);
        column->pid = eventId ? ModelValue(*eventId) : ModelValue();
        manager->videoColumnItem = column;
        if (element.is_object() && element.contains("data")) {
          // Items come only from the element's "data"; anything that is not a TVQGameVideoItem is
          // dropped.
          manager->videoItems = typed<TVQGameVideoItem>(
              TranslatorHelper::translateCollectionFromJSON(element["data"], "TVQGameVideoItem"));
        }
        if (store) storeColumn(column, manager->videoItems);
      }
      sections.push_back(manager);
    }
  }
  return makeResult(std::move(sections), hasNext, status);
}


void TVQGameCMSDataSource::getNetworkDataSourcesWithRequestSerializer(std::shared_ptr<BaseRequestSerializer> request,
                                                                     DataSourceCompletion completion) {
  requestSerializer = request;
  // The parameters are a copy, so the flag conversion below does not touch the request. Parameters
  // that are missing or not an object become an empty object.
  nlohmann::json parameters = request && request->parameters && request->parameters->is_object()
                                  ? *request->parameters
                                  : nlohmann::json::object();
  // These are read before the booleans are rewritten as numbers; flag accepts either form.
  bool noCache = flag(parameters, "shouldCanNotCached");
  auto eventId = NSDictionaryTVQUtilities::parseTextForKey(parameters, "eventId");
  auto gameSrc = NSDictionaryTVQUtilities::parseTextForKey(parameters, "gameSrc");
  // Flags go in the query as 1 or 0.
  for (auto& [key, value] : parameters.items()) {
    if (value.is_boolean()) value = value.get<bool>() ? 1 : 0;
  }
  std::string path = gameSrc ? kGameArticleListPath : kArticleListPath;
  // The completion is shared by the success and failure callbacks, and an empty completion is
  // never called.
  auto done = std::make_shared<DataSourceCompletion>(std::move(completion));
  // The reply needs nothing of this object: it may be gone when the reply comes.
  TVQGameCMSAPI::manager()->GET(
      path, parameters,
      [done, noCache, eventId, gameSrc](const std::shared_ptr<net::HTTPOperation>&, const nlohmann::json& reply) {
        // The page is stored unless the request set "shouldCanNotCached".
        if (*done) (*done)(pageOfReply(reply, eventId, gameSrc, !noCache), std::nullopt);
      },
      [done](const std::shared_ptr<net::HTTPOperation>&, const base::Error& error) {
        if (*done) (*done)(nullptr, error);
      });
}

// Builds a request with a single sort key and an equality predicate. fetchLimit stays 0, meaning
// no limit.
FetchRequest TVQGameCMSDataSource::backgroundFetchRequestForEntityName(
    const std::string& entityName, const std::string& sortKey, bool ascending,
    std::vector<std::pair<std::string, nlohmann::json>> predicate) {
  auto request = FetchRequest::fetchRequestWithEntityName(entityName);
  request.sortDescriptors = {SortDescriptor{sortKey, ascending}};
  request.predicate = std::move(predicate);
  return request;
}

void TVQGameCMSDataSource::getDatabaseDataSourceWithRequestSerializer(std::shared_ptr<BaseRequestSerializer> request,
                                                                     DataSourceCompletion completion) {
  nlohmann::json parameters = request && request->parameters && request->parameters->is_object()
                                  ? *request->parameters
                                  : nlohmann::json::object();
  auto context = ContentDatabase::contextForCurrentThread();
  // With no context for this thread, the completion gets a not-open error at once.
  if (!context) {
    if (completion) completion(nullptr, base::Error(kContentDatabaseErrorDomain, kContentDatabaseNotOpen, "no store"));
    return;
  }
  auto eventId = NSDictionaryTVQUtilities::parseTextForKey(parameters, "eventId");
  // With "hasFetchLimit", each column brings at most 4 items; otherwise 0 means no limit.
  std::size_t limit = flag(parameters, "hasFetchLimit") ? 4 : 0;
  auto columnsRequest = backgroundFetchRequestForEntityName(
      kColumnEntity, "cid", true, {{"pid", eventId ? nlohmann::json(*eventId) : nlohmann::json()}});
  auto done = std::make_shared<DataSourceCompletion>(std::move(completion));
  // The callback holds the context only weakly; if the context is gone, the completion gets a null
  // page and the fetch's error.
  std::weak_ptr<ManagedObjectContext> weakContext = context;
  context->executeFetchRequest(columnsRequest, [done, limit, weakContext](
                                                   std::optional<std::vector<ManagedObjectPtr>> objects,
                                                   std::optional<base::Error> error) {
    auto context = weakContext.lock();
    // When nothing is stored, the completion gets a null page with a null error.
    if (!context || !objects || objects->empty()) {
      if (*done) (*done)(nullptr, error);
      return;
    }
    auto columns = typed<TVQGameVideoColumnItem>(
        TranslatorHelper::translateCollectionfromManagedObjects(objects, "TVQGameVideoColumnItem"));
    if (columns.empty()) {
      if (*done) (*done)(nullptr, std::nullopt);
      return;
    }
    // The first column in cid order supplies the status for the whole page.
    long status = columns.front()->status.longLongValue();
    // slots keeps one place per column, so sections come out in column order whatever order the
    // item fetches answer in; pending counts the fetches still outstanding.
    struct Gather {
      std::vector<std::shared_ptr<TVQGameVideoManagerItem>> slots;
      std::size_t pending = 0;
    };
    auto gather = std::make_shared<Gather>();
    gather->slots.resize(columns.size());
    gather->pending = columns.size();
    for (std::size_t i = 0; i < columns.size(); ++i) {
      auto column = columns[i];
      // A column's items are matched by its cid and sorted newest first by createTime.
      auto itemsRequest = backgroundFetchRequestForEntityName(kItemEntity, "createTime", false,
                                                              {{"cid", column->cid.toJSON()}});
      itemsRequest.fetchLimit = limit;
      context->executeFetchRequest(itemsRequest, [gather, i, column, done, status](
                                                     std::optional<std::vector<ManagedObjectPtr>> found,
                                                     std::optional<base::Error>) {
        auto items = typed<TVQGameVideoItem>(TranslatorHelper::translateCollectionfromManagedObjects(found, "TVQGameVideoItem"));
        // A column with no items is left out of the page.
        if (!items.empty()) {
          auto section = std::make_shared<TVQGameVideoManagerItem>();
          section->videoColumnItem = column;
          section->videoItems = std::move(items);
          gather->slots[i] = section;
        }
        // Completions run on this context's queue, so pending is changed on one queue only. The
        // answer that brings it to zero builds the page.
        if (--gather->pending > 0) return;
        TVQGameVideoManagerItems sections;
        for (auto& slot : gather->slots) {
          if (slot) sections.push_back(slot);
        }
        // Pages read from the store never report a next page.
        if (*done) (*done)(makeResult(std::move(sections), false, status), std::nullopt);
      });
    }
  });
}

void TVQGameCMSDataSource::storeVideoColumnItem(const std::shared_ptr<TVQGameVideoColumnItem>& column,
                                                const std::vector<std::shared_ptr<TVQGameVideoItem>>& items) {
  storeColumn(column, items);
}
