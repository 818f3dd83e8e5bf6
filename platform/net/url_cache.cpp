/*
 * Keeps HTTP replies by address in two tiers: an in-memory LRU of shared immutable copies, and one
 * file per address in a DiskStore. A lookup tries memory under the mutex, then reads and decodes
 * the disk file and touches it on a hit. A store replaces the memory entry and writes the encoded
 * file. It also keeps diskUsage_, an estimate that only grows between walks, so the folder is
 * walked and trimmed only when that estimate passes the disk capacity. Disk calls run outside the
 * mutex, which guards only memory, the capacities and diskUsage_.
 */
#include "platform/net/url_cache.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/base/clock.h"
#include "platform/base/files.h"
#include "platform/base/json.h"
#include "platform/base/process_state.h"
#include "platform/base/sandbox.h"

namespace net {

namespace {

// Holds the shared cache: shared() fills it on first use and setShared() replaces it.
base::SingletonSlot<URLCache>& sharedSlot() {
  static base::SingletonSlot<URLCache> slot;
  return slot;
}

// Bytes charged against the memory capacity: key, body, final URL and each header name and value.
// E.g. a 20-byte key, a 1000-byte body, a 20-byte URL and one header "A"/"bc" give 1043. Status
// and timestamp are not counted.
std::size_t sizeOf(const std::string& url, const CachedResponse& response) {
  std::size_t size = url.size() + response.data.size() + response.response.url.size();
  for (const auto& [name, value] : response.response.headers.entries()) size += name.size() + value.size();
  return size;
}

// One file per reply: a line of JSON with the head, then the body as it came.
std::string encode(const std::string& url, const CachedResponse& response) {
  // Headers are kept as [name, value] pairs in an array so repeated names and their order survive;
  // decode reads them back with at(0) and at(1).
  nlohmann::json headers = nlohmann::json::array();
  for (const auto& [name, value] : response.response.headers.entries()) headers.push_back({name, value});
  nlohmann::json head = {{"key", url},
                         {"url", response.response.url},
                         {"status", response.response.statusCode},
                         {"headers", headers},
                         {"storedAt", response.storedAt}};
  // Compact dump with invalid UTF-8 replaced instead of throwing; JSON escapes newlines inside
  // strings, so the first '\n' marks where the raw body begins.
  return head.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n" + response.data;
}

std::optional<CachedResponse> decode(const std::string& url, const std::string& file) {
  // A file with no newline has no complete head and counts as a miss.
  auto newline = file.find('\n');
  if (newline == std::string::npos) return std::nullopt;
  // With exceptions off, malformed text parses to a discarded value, which fails the is_object
  // test below.
  auto head = nlohmann::json::parse(file.substr(0, newline), nullptr, false);
  // A damaged file, or another address with the same digest.
  if (!head.is_object() || !head.contains("key") || head["key"] != url) return std::nullopt;
  CachedResponse response;
  // at() and get<> throw on a missing field or a wrong type; any of these turns the whole entry
  // into a miss.
  try {
    response.response.url = head.at("url").get<std::string>();
    // A status that is no integer (a fraction's conversion could be undefined) is damage.
    const auto& status = head.at("status");
    if (!status.is_number_integer()) return std::nullopt;
    response.response.statusCode = static_cast<long>(base::JSON::asInteger(status));
    for (const auto& pair : head.at("headers")) {
      response.response.headers.add(pair.at(0).get<std::string>(), pair.at(1).get<std::string>());
    }
    response.storedAt = head.at("storedAt").get<double>();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
  // Everything after the head's newline is the body byte for byte, newlines included.
  response.data = file.substr(newline + 1);
  return response;
}

}  // namespace

// Built with the default capacities in the sandbox caches folder, unless setShared ran first.
std::shared_ptr<URLCache> URLCache::shared() {
  return sharedSlot().get([] {
    return std::make_shared<URLCache>(kDefaultMemoryCapacity, kDefaultDiskCapacity,
                                      base::files::join(base::Sandbox::caches(), "net/urls"));
  });
}

void URLCache::setShared(std::shared_ptr<URLCache> cache) { sharedSlot().set(std::move(cache)); }

URLCache::URLCache(std::size_t memoryCapacity, std::uint64_t diskCapacity, std::string diskFolder)
    : disk_(std::move(diskFolder)), memoryCapacity_(memoryCapacity), diskCapacity_(diskCapacity) {}

// Memory is tried first under the lock; returning **found copies the reply out of the shared
// entry.
std::optional<CachedResponse> URLCache::cachedResponse(const std::string& url) {
  {
    std::lock_guard lock(mutex_);
    if (auto found = memory_.get(url)) return **found;
  }
  // Disk is read without the lock. A disk hit is not put back into memory; touch records the use
  // for the disk's least-recently-used order.
  std::string path = disk_.pathFor(url);
  auto file = disk_.read(path);
  if (!file) return std::nullopt;
  auto response = decode(url, *file);
  if (!response) return std::nullopt;
  disk_.touch(path);
  return response;
}

void URLCache::storeCachedResponse(const std::string& url, const CachedResponse& given) {
  CachedResponse response = given;
  // A zero storedAt counts as unset, so the current time is stamped.
  if (response.storedAt == 0) response.storedAt = base::Clock::now();
  std::size_t size = sizeOf(url, response);
  std::uint64_t diskCapacity;
  {
    std::lock_guard lock(mutex_);
    // The old entry is removed first, so a reply too large for memory leaves no stale one behind;
    // trim then evicts until the cost fits.
    memory_.remove(url);
    if (size <= memoryCapacity_) {
      memory_.put(url, std::make_shared<const CachedResponse>(response), size);
      memory_.trim(memoryCapacity_);
    }
    // The capacity is copied under the lock so the disk steps below use one value even if
    // setDiskCapacity runs meanwhile.
    diskCapacity = diskCapacity_;
  }
  std::string path = disk_.pathFor(url);
  std::string file = encode(url, response);
  // A file larger than the whole disk capacity is not written, and any older file for the address
  // is removed so it is not served.
  if (file.size() > diskCapacity) {
    disk_.remove(path);
    return;
  }
  if (!disk_.write(path, file)) return;
  std::optional<std::uint64_t> usage;
  {
    std::lock_guard lock(mutex_);
    // With a known estimate, this file's size is added; an overwrite still adds, so the estimate
    // can only overshoot.
    if (diskUsage_) usage = *diskUsage_ += file.size();
  }
  // Unknown estimate: the folder is walked outside the lock, and the larger of the walk and any
  // value set meanwhile is kept.
  if (!usage) {
    usage = disk_.size();
    std::lock_guard lock(mutex_);
    diskUsage_ = std::max(diskUsage_.value_or(0), *usage);
  }
  // Only an estimate over capacity costs a trim; the estimate is then dropped so the next store
  // measures again.
  if (*usage <= diskCapacity) return;
  disk_.trim(0, diskCapacity);
  forgetDiskUsage();
}

void URLCache::forgetDiskUsage() {
  std::lock_guard lock(mutex_);
  diskUsage_.reset();
}

void URLCache::removeCachedResponse(const std::string& url) {
  {
    std::lock_guard lock(mutex_);
    memory_.remove(url);
  }
  disk_.remove(disk_.pathFor(url));
}

void URLCache::removeAllCachedResponses() {
  {
    std::lock_guard lock(mutex_);
    memory_.clear();
  }
  disk_.removeAll();
  forgetDiskUsage();
}

std::size_t URLCache::memoryCapacity() const {
  std::lock_guard lock(mutex_);
  return memoryCapacity_;
}

std::uint64_t URLCache::diskCapacity() const {
  std::lock_guard lock(mutex_);
  return diskCapacity_;
}

void URLCache::setMemoryCapacity(std::size_t bytes) {
  std::lock_guard lock(mutex_);
  memoryCapacity_ = bytes;
  memory_.trim(bytes);
}

// Zero removes every file rather than trimming; either way the next store measures usage again.
void URLCache::setDiskCapacity(std::uint64_t bytes) {
  {
    std::lock_guard lock(mutex_);
    diskCapacity_ = bytes;
  }
  if (bytes == 0) {
    disk_.removeAll();
  } else {
    disk_.trim(0, bytes);
  }
  forgetDiskUsage();
}

std::size_t URLCache::currentMemoryUsage() const {
  std::lock_guard lock(mutex_);
  return memory_.cost();
}

// Walks the folder on each call rather than reading the estimate.
std::uint64_t URLCache::currentDiskUsage() const { return disk_.size(); }


}  // namespace net
