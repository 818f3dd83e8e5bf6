/*
 * Supplies the two storing defaults: a network answer goes to the memory cache and then the
 * database, which queues the answer's items for a background save.
 */
#include "kestrel/core/database/base_data_source.h"

#include "kestrel/core/database/content_database.h"
#include "kestrel/core/database/database_helper.h"

void BaseDataSource::storeDatabaseDataSource(std::shared_ptr<BaseResponseSerialization> response) {
  responseSerialization = response;
  if (!response) return;
  std::optional<DataSourceItems> items;
  // The dataSource may hold the list directly or inside an optional; an empty optional, or a value
  // of any other type, stores nothing.
  if (const auto* list = std::any_cast<DataSourceItems>(&response->dataSource)) {
    items = *list;
  } else if (const auto* optional = std::any_cast<std::optional<DataSourceItems>>(&response->dataSource)) {
    items = *optional;
  }
  if (!items) return;
  ContentDatabase::saveWithBlock([items = std::move(*items)](ManagedObjectContext& localContext) {
    for (const auto& item : items) DatabaseHelper::addStoreModel(item, localContext);
  });
}

void BaseDataSource::storeNetworkDataSource(std::shared_ptr<BaseResponseSerialization> response) {
  storeMemoryCacheDataSource(response);
  storeDatabaseDataSource(response);
}
