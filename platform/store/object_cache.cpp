/*
 * Joins a MemoryCache and a DiskCache under one name: reads try memory first and then disk, and
 * writes go to both. A serial queue carries asynchronous versions of each call. Each asynchronous
 * call captures shared_from_this(), so the cache lives until its queued work finishes; the call
 * then runs the synchronous method on the queue and calls the completion there. Instances are made
 * only through named() or withPath(), because shared_from_this() needs the object to be owned by a
 * shared_ptr.
 */
#include "platform/store/object_cache.h"

#include <nlohmann/json.hpp>

#include "platform/base/files.h"
#include "platform/base/sandbox.h"

namespace store {

std::shared_ptr<ObjectCache> ObjectCache::named(const std::string& name) {
  // Refuses any name that would not be exactly one folder below the caches directory: empty, ".",
  // "..", or a name holding a slash or a NUL byte.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos) {
    return nullptr;
  }
  // The constructor is private, so make_shared cannot reach it and the shared_ptr is built from
  // new.
  return std::shared_ptr<ObjectCache>(new ObjectCache(name, base::files::join(base::Sandbox::caches(), name)));
}

std::shared_ptr<ObjectCache> ObjectCache::withPath(const std::string& path) {
  if (path.empty()) return nullptr;
  // The cache's name is the last path component, so two paths ending in the same folder name share
  // a queue label.
  return std::shared_ptr<ObjectCache>(new ObjectCache(base::files::lastComponent(path), path));
}

ObjectCache::ObjectCache(std::string name, const std::string& path)
    : name_(std::move(name)),
      memory_(std::make_shared<MemoryCache>()),
      disk_(std::make_shared<DiskCache>(path)),
      queue_(base::Queue::serial("store.cache." + name_)) {}

// The last reference can go in a completion running on the cache's own queue: the queue is then
// let go by its own worker, which it leaves to finish its loop (base::Queue). Handing it to
// another queue instead raced the process's exit, where that queue is being destroyed.
ObjectCache::~ObjectCache() = default;

bool ObjectCache::containsObjectForKey(const std::string& key) {
  // Memory is asked first so a hit skips the disk; a stale memory entry reads as absent and falls
  // through to disk.
  return memory_->containsObjectForKey(key) || disk_->containsObjectForKey(key);
}

std::optional<std::string> ObjectCache::objectForKey(const std::string& key) {
  if (auto value = memory_->objectForKey(key)) return value;
  auto value = disk_->objectForKey(key);
  // A disk hit is copied into memory with cost 0, so it counts toward the memory count limit but
  // not toward its cost limit.
  if (value) memory_->setObject(*value, key);
  return value;
}

bool ObjectCache::setObject(std::string value, const std::string& key, std::size_t cost) {
  // The disk write goes first because value is moved into memory afterwards. The returned flag
  // reflects only the disk write.
  bool stored = disk_->setObject(value, key);
  memory_->setObject(std::move(value), key, cost);
  return stored;
}

void ObjectCache::removeObjectForKey(const std::string& key) {
  memory_->removeObjectForKey(key);
  disk_->removeObjectForKey(key);
}

void ObjectCache::removeAllObjects() {
  memory_->removeAllObjects();
  disk_->removeAllObjects();
}

std::uint64_t ObjectCache::diskSize() { return disk_->totalCost(); }

std::optional<nlohmann::json> ObjectCache::jsonForKey(const std::string& key) {
  auto text = objectForKey(key);
  if (!text) return std::nullopt;
  // With exceptions off (the third argument false), bad text yields a discarded value instead of
  // throwing, and that maps to nothing.
  auto value = nlohmann::json::parse(*text, nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

bool ObjectCache::setJSON(const nlohmann::json& value, const std::string& key, std::size_t cost) {
  // An indent of -1 writes compact text, and the replace handler substitutes invalid UTF-8 instead
  // of throwing, so storing such a string does not throw.
  return setObject(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), key, cost);
}

void ObjectCache::containsObjectForKey(const std::string& key, ContainsCompletion completion) {
  queue_->async([self = shared_from_this(), key, completion = std::move(completion)] {
    bool contains = self->containsObjectForKey(key);
    if (completion) completion(key, contains);
  });
}

void ObjectCache::objectForKey(const std::string& key, ObjectCompletion completion) {
  queue_->async([self = shared_from_this(), key, completion = std::move(completion)] {
    auto value = self->objectForKey(key);
    if (completion) completion(key, std::move(value));
  });
}

void ObjectCache::setObject(std::string value, const std::string& key, SetCompletion completion) {
  // The overload without a cost stores with cost 0.
  setObject(std::move(value), key, 0, std::move(completion));
}

void ObjectCache::setObject(std::string value, const std::string& key, std::size_t cost, SetCompletion completion) {
  queue_->async([self = shared_from_this(), value = std::move(value), key, cost,
                 completion = std::move(completion)]() mutable {
    bool stored = self->setObject(std::move(value), key, cost);
    if (completion) completion(stored);
  });
}

void ObjectCache::removeObjectForKey(const std::string& key, KeyCompletion completion) {
  queue_->async([self = shared_from_this(), key, completion = std::move(completion)] {
    self->removeObjectForKey(key);
    if (completion) completion(key);
  });
}

void ObjectCache::removeAllObjects(std::function<void()> completion) {
  queue_->async([self = shared_from_this(), completion = std::move(completion)] {
    self->removeAllObjects();
    if (completion) completion();
  });
}

}  // namespace store
