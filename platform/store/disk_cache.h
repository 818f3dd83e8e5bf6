#pragma once
// The disk part of an object cache: one file per value in a folder, named by the SHA-256 of
// its key, with limits on the total bytes, the count and the age since last use (kept as
// the file's modification time, in base::Clock seconds). Values survive relaunches. Safe
// from any thread; each call works on the disk synchronously.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace store {

class DiskCache {
 public:
  static constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

  // Values live in `path`/data (created when missing).
  explicit DiskCache(std::string path);
  DiskCache(const DiskCache&) = delete;
  DiskCache& operator=(const DiskCache&) = delete;

  const std::string& path() const { return path_; }

  bool containsObjectForKey(const std::string& key);
  // The value, which becomes the most recently used; nothing when absent, too old or
  // unreadable.
  std::optional<std::string> objectForKey(const std::string& key);
  // Writes the value (atomically), then trims to the limits. False when it could not be
  // written; an older value of the key is then gone too.
  bool setObject(const std::string& value, const std::string& key);
  void removeObjectForKey(const std::string& key);
  void removeAllObjects();

  std::size_t totalCount();
  // Bytes of every value on disk.
  std::uint64_t totalCost();

  // Limits (none by default), applied when the folder is first read, after every write
  // and by trim().
  std::uint64_t costLimit() const { return costLimit_; }  // bytes
  void setCostLimit(std::uint64_t bytes) { costLimit_ = bytes; }
  std::uint64_t countLimit() const { return countLimit_; }
  void setCountLimit(std::uint64_t count) { countLimit_ = count; }
  double ageLimit() const { return ageLimit_; }  // seconds since last use
  void setAgeLimit(double seconds) { ageLimit_ = seconds; }

  void trim();  // to the limits
  void trimToCost(std::uint64_t bytes);
  void trimToCount(std::uint64_t count);
  void trimToAge(double seconds);

 private:
  struct Entry {
    std::uint64_t size = 0;
    double lastUse = 0;
  };
  void loadLocked();
  std::string fileFor(const std::string& name) const;
  void eraseLocked(const std::string& name);
  void trimLocked(std::uint64_t bytes, std::uint64_t count, double age);

  std::string path_;
  std::string dataPath_;
  std::mutex mutex_;
  bool loaded_ = false;
  std::map<std::string, Entry> entries_;  // by file name
  std::uint64_t totalCost_ = 0;
  std::atomic<std::uint64_t> costLimit_ = kNoLimit;
  std::atomic<std::uint64_t> countLimit_ = kNoLimit;
  std::atomic<double> ageLimit_ = std::numeric_limits<double>::infinity();
};

}  // namespace store
