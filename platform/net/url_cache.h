#pragma once
// A store of HTTP replies by address, in memory and on disk, each within its capacity
// (least recently used out first). Thread-safe. The shared one answers and keeps the replies
// of requests as their cache policy says (net::RequestCachePolicy); clients may also look
// replies up and store them themselves.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/net/internal/disk_store.h"
#include "platform/net/internal/lru_memory.h"
#include "platform/net/request.h"

namespace net {

struct CachedResponse {
  Response response;
  std::string data;
  double storedAt = 0;  // platform clock, seconds since 1970
};

class URLCache {
 public:
  // Defaults of the shared cache: 512 KiB in memory, 10 MiB under Library/Caches/net/urls.
  static constexpr std::size_t kDefaultMemoryCapacity = 512 * 1024;
  static constexpr std::uint64_t kDefaultDiskCapacity = 10 * 1024 * 1024;

  static std::shared_ptr<URLCache> shared();
  // Replaces the shared cache (the app's set-up makes its own the shared one).
  static void setShared(std::shared_ptr<URLCache> cache);
  URLCache(std::size_t memoryCapacity, std::uint64_t diskCapacity, std::string diskFolder);

  std::optional<CachedResponse> cachedResponse(const std::string& url);
  // Keeps a reply; one larger than a capacity is not kept in that part.
  void storeCachedResponse(const std::string& url, const CachedResponse& response);
  void removeCachedResponse(const std::string& url);
  void removeAllCachedResponses();

  std::size_t memoryCapacity() const;
  std::uint64_t diskCapacity() const;
  void setMemoryCapacity(std::size_t bytes);
  void setDiskCapacity(std::uint64_t bytes);
  std::size_t currentMemoryUsage() const;
  std::uint64_t currentDiskUsage() const;
  const std::string& diskPath() const { return disk_.folder(); }

 private:
  void forgetDiskUsage();

  internal::DiskStore disk_;
  mutable std::mutex mutex_;
  std::size_t memoryCapacity_;
  std::uint64_t diskCapacity_;
  // No less than what the files on disk take: learned by a walk when a store first needs it, then
  // grown by each file written. The folder is walked and trimmed only once it could be over.
  std::optional<std::uint64_t> diskUsage_;
  internal::LRUMemory<std::shared_ptr<const CachedResponse>> memory_;
};

}  // namespace net
