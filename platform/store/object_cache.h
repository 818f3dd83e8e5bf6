#pragma once
// A named object cache: a memory part in front of a disk part. Values are bytes — the
// archived form of an object — with JSON helpers for values kept as JSON.
//
// Synchronous calls work on the caller's thread. Asynchronous calls queue their work on
// the cache's own serial queue and call their completion there (not on the main queue);
// a caller that touches the screen hops to the main queue itself.
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/queue.h"
#include "platform/store/disk_cache.h"
#include "platform/store/memory_cache.h"

namespace store {

class ObjectCache : public std::enable_shared_from_this<ObjectCache> {
 public:
  using ObjectCompletion = std::function<void(const std::string& key, std::optional<std::string> value)>;
  using ContainsCompletion = std::function<void(const std::string& key, bool contains)>;
  using SetCompletion = std::function<void(bool stored)>;  // false: the disk write failed
  using KeyCompletion = std::function<void(const std::string& key)>;

  // A cache whose disk part is the sandbox's Library/Caches/<name>. Nothing when the name
  // is not one plain folder name.
  static std::shared_ptr<ObjectCache> named(const std::string& name);
  // A cache whose disk part is the folder `path`; its name is the folder's name.
  static std::shared_ptr<ObjectCache> withPath(const std::string& path);
  ~ObjectCache();
  ObjectCache(const ObjectCache&) = delete;
  ObjectCache& operator=(const ObjectCache&) = delete;

  const std::string& name() const { return name_; }
  MemoryCache& memoryCache() { return *memory_; }
  DiskCache& diskCache() { return *disk_; }
  // The queue on which asynchronous completions run.
  const std::shared_ptr<base::Queue>& queue() const { return queue_; }

  bool containsObjectForKey(const std::string& key);
  // From memory, else from disk (and then kept in memory).
  std::optional<std::string> objectForKey(const std::string& key);
  // Into memory (with the cost) and onto disk; false when the disk write failed.
  bool setObject(std::string value, const std::string& key, std::size_t cost = 0);
  void removeObjectForKey(const std::string& key);
  void removeAllObjects();
  // Bytes of the disk part.
  std::uint64_t diskSize();

  // JSON values, stored as their compact text. Nothing when absent or not JSON.
  std::optional<nlohmann::json> jsonForKey(const std::string& key);
  bool setJSON(const nlohmann::json& value, const std::string& key, std::size_t cost = 0);

  void containsObjectForKey(const std::string& key, ContainsCompletion completion);
  void objectForKey(const std::string& key, ObjectCompletion completion);
  void setObject(std::string value, const std::string& key, SetCompletion completion);
  void setObject(std::string value, const std::string& key, std::size_t cost, SetCompletion completion);
  void removeObjectForKey(const std::string& key, KeyCompletion completion);
  void removeAllObjects(std::function<void()> completion);

 private:
  ObjectCache(std::string name, const std::string& path);

  std::string name_;
  std::shared_ptr<MemoryCache> memory_;
  std::shared_ptr<DiskCache> disk_;
  std::shared_ptr<base::Queue> queue_;
};

}  // namespace store
