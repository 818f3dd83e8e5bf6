#pragma once
// Block-based access to the shared object cache, the image downloader's cache and the URL
// cache: get, store and remove by key, the combined disk size and clearing for the
// settings page.
//
// Values are JSON: a model's archived form (JSONModel::archive()) or any plain JSON value.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/error.h"

namespace store {
class ObjectCache;
}

class CacheHelper {
 public:
  static constexpr const char* kErrorDomain = "CacheHelperErrorDomain";
  static constexpr long kErrorCode = -13;
  static constexpr const char* kNotInMemory = "Object not available in memory";
  static constexpr const char* kNotOnDisk = "Object not available in disk";

  using ObjectCompletion = std::function<void(std::optional<nlohmann::json> object, std::optional<base::Error> error)>;
  using BoolCompletion = std::function<void(bool succeeded, std::optional<base::Error> error)>;

  // The process-wide object cache (Library/Caches/SharedObjectCache).
  static std::shared_ptr<store::ObjectCache> sharedCache();

  // Applies the app's limits to the URL cache (made the shared one), the shared object cache
  // and the image cache.
  static void setupCache();
  // Bytes on disk of the shared object cache and the image cache.
  static std::uint64_t getDiskCacheSize();
  // Empties the shared object cache (disk, then memory), then the image cache (expired
  // files, disk, memory).
  static void clearCacheForDiskMemory();

  // The completions of get and both stores run on the shared cache's own queue, not on the
  // main queue; the remove block runs on the main queue.
  static void getObjectForKey(const std::string& key, ObjectCompletion completion);
  // Into memory and onto disk.
  static void storeObject(const nlohmann::json& object, const std::string& key, BoolCompletion completion);
  // Into memory only, with a cost.
  static void storeObject(const nlohmann::json& object, const std::string& key, std::size_t cost,
                          BoolCompletion completion);
  static void removeObjectForKey(const std::string& key, BoolCompletion block);
};
