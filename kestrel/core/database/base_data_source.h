#pragma once
// The base of the shared data sources: for four stores (disk cache, memory cache, database,
// network) the operations add, update, get, store and delete. Every default does nothing
// and calls no block, except storing: an answer stored from the network goes to the memory
// cache and the database, and the database keeps the answer's items.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "kestrel/core/network/request_serializers.h"
#include "platform/base/error.h"

class JSONModel;

using DataSourceItem = std::shared_ptr<JSONModel>;
using DataSourceItems = std::vector<std::shared_ptr<JSONModel>>;
using DataSourceCompletion =
    std::function<void(std::shared_ptr<BaseResponseSerialization> response, std::optional<base::Error> error)>;

class BaseDataSourceProtocol {
 public:
  virtual ~BaseDataSourceProtocol() = default;

  // Disk cache.
  virtual void addItemToDiskCache(const DataSourceItem& item) = 0;
  virtual void updateDiskCacheDataSourceWithItems(const DataSourceItems& items, DataSourceCompletion completion) = 0;
  virtual void getDiskCacheDataSourceWithRequestSerializer(std::shared_ptr<BaseRequestSerializer> request,
                                                           DataSourceCompletion completion) = 0;
  virtual void storeDiskCacheDataSource(std::shared_ptr<BaseResponseSerialization> response) = 0;
  virtual void deleteDiskCacheDataSourceCompletion(DataSourceCompletion completion) = 0;
  virtual void deleteDiskCacheWithItem(const DataSourceItem& item) = 0;
  // Only a source that keeps a disk-cached list implements it.
  virtual void deleteDiskCacheWithItemsArray(const DataSourceItems& /*items*/) {}

  // Memory cache.
  virtual void addItemToMemoryCache(const DataSourceItem& item) = 0;
  virtual void updateMemoryCacheDataSourceWithItems(const DataSourceItems& items, DataSourceCompletion completion) = 0;
  virtual void getMemoryCacheDataSourceWithRequestSerializer(std::shared_ptr<BaseRequestSerializer> request,
                                                             DataSourceCompletion completion) = 0;
  virtual void storeMemoryCacheDataSource(std::shared_ptr<BaseResponseSerialization> response) = 0;
  virtual void deleteMemoryCacheDataSourceWithItems(const DataSourceItems& items, DataSourceCompletion completion) = 0;

  // Database.
  virtual void addItemToDatabase(const DataSourceItem& item) = 0;
  virtual void updateDatabaseDataSourceWithItems(const DataSourceItems& items, DataSourceCompletion completion) = 0;
  virtual void getDatabaseDataSourceWithRequestSerializer(std::shared_ptr<BaseRequestSerializer> request,
                                                          DataSourceCompletion completion) = 0;
  virtual void storeDatabaseDataSource(std::shared_ptr<BaseResponseSerialization> response) = 0;
  virtual void deleteDatabaseDataSourceWithItems(const DataSourceItems& items, DataSourceCompletion completion) = 0;

  // Network.
  virtual void addItemToNetwork(const DataSourceItem& item, DataSourceCompletion completion) = 0;
  virtual void updateNetworkDataSourceWithItems(const DataSourceItems& items, DataSourceCompletion completion) = 0;
  virtual void getNetworkDataSourcesWithRequestSerializer(std::shared_ptr<BaseRequestSerializer> request,
                                                          DataSourceCompletion completion) = 0;
  virtual void storeNetworkDataSource(std::shared_ptr<BaseResponseSerialization> response) = 0;
  virtual void deleteNetworkDataSourceWithItems(const DataSourceItems& items, DataSourceCompletion completion) = 0;
};

class BaseDataSource : public BaseDataSourceProtocol {
 public:
  // The request being served and the last answer stored.
  std::shared_ptr<BaseRequestSerializer> requestSerializer;
  std::shared_ptr<BaseResponseSerialization> responseSerialization;

  void addItemToDiskCache(const DataSourceItem&) override {}
  void updateDiskCacheDataSourceWithItems(const DataSourceItems&, DataSourceCompletion) override {}
  void getDiskCacheDataSourceWithRequestSerializer(std::shared_ptr<BaseRequestSerializer>, DataSourceCompletion) override {}
  void storeDiskCacheDataSource(std::shared_ptr<BaseResponseSerialization>) override {}
  void deleteDiskCacheDataSourceCompletion(DataSourceCompletion) override {}
  void deleteDiskCacheWithItem(const DataSourceItem&) override {}

  void addItemToMemoryCache(const DataSourceItem&) override {}
  void updateMemoryCacheDataSourceWithItems(const DataSourceItems&, DataSourceCompletion) override {}
  void getMemoryCacheDataSourceWithRequestSerializer(std::shared_ptr<BaseRequestSerializer>, DataSourceCompletion) override {}
  void storeMemoryCacheDataSource(std::shared_ptr<BaseResponseSerialization>) override {}
  void deleteMemoryCacheDataSourceWithItems(const DataSourceItems&, DataSourceCompletion) override {}

  void addItemToDatabase(const DataSourceItem&) override {}
  void updateDatabaseDataSourceWithItems(const DataSourceItems&, DataSourceCompletion) override {}
  void getDatabaseDataSourceWithRequestSerializer(std::shared_ptr<BaseRequestSerializer>, DataSourceCompletion) override {}
  // Keeps the answer; when its dataSource holds a list of models (a DataSourceItems, or
  // one in a std::optional), saves every item into the content database in the background,
  // in order (items of classes that are not stored are skipped).
  void storeDatabaseDataSource(std::shared_ptr<BaseResponseSerialization> response) override;
  void deleteDatabaseDataSourceWithItems(const DataSourceItems&, DataSourceCompletion) override {}

  void addItemToNetwork(const DataSourceItem&, DataSourceCompletion) override {}
  void updateNetworkDataSourceWithItems(const DataSourceItems&, DataSourceCompletion) override {}
  void getNetworkDataSourcesWithRequestSerializer(std::shared_ptr<BaseRequestSerializer>, DataSourceCompletion) override {}
  // storeMemoryCacheDataSource, then storeDatabaseDataSource.
  void storeNetworkDataSource(std::shared_ptr<BaseResponseSerialization> response) override;
  void deleteNetworkDataSourceWithItems(const DataSourceItems&, DataSourceCompletion) override {}
};
