/*
 * Configures and wraps three caches: the URL cache, which it installs as the shared one; a
 * process-wide object cache named SharedObjectCache, made lazily; and the shared image cache.
 * Values go into the object cache as JSON text and are parsed back on reading. Every completion is
 * optional, and a failed lookup or store is reported with a base::Error in CacheHelperErrorDomain
 * with code -13.
 */
#include "kestrel/core/cache/cache_helper.h"

#include <nlohmann/json.hpp>

#include "platform/base/json.h"
#include "platform/base/process_state.h"
#include "platform/base/run_loop.h"
#include "platform/base/sandbox.h"
#include "platform/base/files.h"
#include "platform/net/image_cache.h"
#include "platform/net/url_cache.h"
#include "platform/store/object_cache.h"

namespace {

// The URL cache gets 50 MiB of memory and 200 MiB of disk; kDiskAgeLimit is 7 days, or 604,800
// seconds, and both disk caches share the 200 MiB byte limit.
constexpr std::size_t kURLCacheMemory = 50 * 1024 * 1024;
constexpr std::uint64_t kURLCacheDisk = 200 * 1024 * 1024;
constexpr std::size_t kMemoryCostLimit = 200;
constexpr double kDiskAgeLimit = 7 * 24 * 3600;
constexpr std::uint64_t kDiskByteLimit = 200 * 1024 * 1024;

base::Error cacheError(const char* description) {
  return base::Error(CacheHelper::kErrorDomain, CacheHelper::kErrorCode, description);
}

}  // namespace

std::shared_ptr<store::ObjectCache> CacheHelper::sharedCache() {
  static base::SingletonSlot<store::ObjectCache> slot;
  // The cache is made on the first call only; later calls return the same cache from the slot.
  return slot.get([] { return store::ObjectCache::named("SharedObjectCache"); });
}

void CacheHelper::setupCache() {
  net::URLCache::setShared(std::make_shared<net::URLCache>(
      kURLCacheMemory, kURLCacheDisk, base::files::join(base::Sandbox::caches(), "net/urls")));
  auto cache = sharedCache();
  cache->memoryCache().setCostLimit(kMemoryCostLimit);
  cache->diskCache().setAgeLimit(kDiskAgeLimit);
  cache->diskCache().setCostLimit(kDiskByteLimit);
  auto images = net::ImageCache::shared();
  images->setMaxMemoryCost(kMemoryCostLimit);
  images->setMaxCacheAge(kDiskAgeLimit);
  images->setMaxDiskSize(kDiskByteLimit);
}

std::uint64_t CacheHelper::getDiskCacheSize() {
  return sharedCache()->diskSize() + net::ImageCache::shared()->diskSize();
}

void CacheHelper::clearCacheForDiskMemory() {
  auto cache = sharedCache();
  cache->diskCache().removeAllObjects();
  cache->memoryCache().removeAllObjects();
  auto images = net::ImageCache::shared();
  images->cleanDisk();
  images->clearDisk();
  images->clearMemory();
}

void CacheHelper::getObjectForKey(const std::string& key, ObjectCompletion completion) {
  sharedCache()->objectForKey(key, [completion = std::move(completion)](const std::string&, std::optional<std::string> value) {
    // Without a completion the lookup still runs, but its answer is dropped.
    if (!completion) return;
    std::optional<nlohmann::json> object;
    // A missing key and a value that does not parse as JSON both answer nothing, with the
    // kNotInMemory error.
    if (value) object = base::JSON::parse(*value);
    if (object) {
      completion(std::move(object), std::nullopt);
    } else {
      completion(std::nullopt, cacheError(kNotInMemory));
    }
  });
}

void CacheHelper::storeObject(const nlohmann::json& object, const std::string& key, BoolCompletion completion) {
  sharedCache()->setObject(base::JSON::stringify(object), key, [completion = std::move(completion)](bool stored) {
    if (!completion) return;
    if (stored) {
      completion(true, std::nullopt);
    } else {
      completion(false, cacheError(kNotOnDisk));
    }
  });
}

void CacheHelper::storeObject(const nlohmann::json& object, const std::string& key, std::size_t cost,
                              BoolCompletion completion) {
  auto cache = sharedCache();
  // The object is stringified here on the caller's thread; only the memory write and the read-back
  // run on the cache's queue.
  cache->queue()->async([cache, value = base::JSON::stringify(object), key, cost, completion = std::move(completion)]() mutable {
    cache->memoryCache().setObject(std::move(value), key, cost);
    // A value dearer than the memory part's limit is not kept.
    bool stored = cache->memoryCache().objectForKey(key).has_value();
    if (!completion) return;
    if (stored) {
      completion(true, std::nullopt);
    } else {
      completion(false, cacheError(kNotInMemory));
    }
  });
}

void CacheHelper::removeObjectForKey(const std::string& key, BoolCompletion block) {
  sharedCache()->removeObjectForKey(key, [block = std::move(block)](const std::string&) {
    if (!block) return;
    // The removal is always reported as a success, and the report is moved to the main queue.
    base::RunLoop::main().async([block] { block(true, std::nullopt); });
  });
}
