/*
 * Keeps string values on disk, one file per key, mirrored by an in-memory index of sizes and
 * last-use times that is built from the folder on the first call. Every public call takes the
 * mutex, loads the index if needed, and changes files and index together so totalCost_ stays the
 * sum of the indexed sizes. Eviction removes the least recently used entries first until the byte,
 * count and age limits hold. Reads refresh an entry's last use both in memory and in the file's
 * timestamps, so the order survives relaunches.
 */
#include "platform/store/disk_cache.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/codec.h"
#include "platform/base/files.h"
#include "platform/base/log.h"

namespace store {
namespace {

constexpr const char* kCacheLogTag = "cache";

// Lower-case hex SHA-256 of the key: a fixed-length file name whatever the key holds.
std::string fileName(const std::string& key) {
  // A SHA-256 digest is 32 bytes, so the name is always 64 hex characters, the exact shape
  // isValueFile accepts.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(key.data(), key.size(), digest, &length, EVP_sha256(), nullptr);
  return base::codec::hexEncode(std::string_view(reinterpret_cast<const char*>(digest), length));
}

bool isValueFile(const std::string& name) {
  return name.size() == 64 && name.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Sets both access and modification time to `when`; for example 1700.25 becomes 1700 seconds and
// 250000000 nanoseconds.
void touch(const std::string& file, double when) {
  double whole = std::floor(when);
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(whole);
  times[0].tv_nsec = times[1].tv_nsec = static_cast<long>((when - whole) * 1e9);
  ::utimensat(AT_FDCWD, file.c_str(), times, 0);
}

}  // namespace

DiskCache::DiskCache(std::string path) : path_(std::move(path)), dataPath_(base::files::join(path_, "data")) {}

std::string DiskCache::fileFor(const std::string& name) const { return base::files::join(dataPath_, name); }

void DiskCache::loadLocked() {
  // Runs once per instance; removeAllObjects also sets loaded_, so an emptied folder is not
  // rescanned.
  if (loaded_) return;
  loaded_ = true;
  base::files::createDirectories(dataPath_);
  for (const auto& name : base::files::list(dataPath_)) {
    auto file = fileFor(name);
    // Names of any other shape are neither counted nor evicted.
    if (!isValueFile(name)) {
      // Left over from a write that did not finish.
      if (name.find(".tmp.") != std::string::npos) base::files::remove(file);
      continue;
    }
    Entry entry{base::files::size(file), base::files::modificationDate(file)};
    totalCost_ += entry.size;
    entries_[name] = entry;
  }
  // Limits set before the first call also take effect on files left by earlier runs.
  trimLocked(costLimit_, countLimit_, ageLimit_);
}

void DiskCache::eraseLocked(const std::string& name) {
  auto found = entries_.find(name);
  if (found == entries_.end()) return;
  totalCost_ -= found->second.size;
  entries_.erase(found);
  base::files::remove(fileFor(name));
}

void DiskCache::trimLocked(std::uint64_t bytes, std::uint64_t count, double age) {
  double now = base::Clock::now();
  std::vector<std::pair<double, std::string>> byAge;
  for (const auto& [name, entry] : entries_) byAge.emplace_back(entry.lastUse, name);
  // Pairs sort by last use, so the oldest entries come first.
  std::sort(byAge.begin(), byAge.end());
  for (const auto& [lastUse, name] : byAge) {
    bool tooOld = now - lastUse > age;
    // Later entries are newer, so once the oldest remaining one is young enough and both totals
    // are within bounds, nothing after it needs removing. Example: three 100-byte values last used
    // at 10, 20 and 30 with a 150-byte limit lose the first two, leaving 100 bytes.
    if (!tooOld && totalCost_ <= bytes && entries_.size() <= count) break;
    eraseLocked(name);
  }
}

bool DiskCache::containsObjectForKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  loadLocked();
  auto found = entries_.find(fileName(key));
  // Checks the age without removing an expired entry or refreshing its last use.
  return found != entries_.end() && base::Clock::now() - found->second.lastUse <= ageLimit_;
}

std::optional<std::string> DiskCache::objectForKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  loadLocked();
  auto name = fileName(key);
  auto found = entries_.find(name);
  if (found == entries_.end()) return std::nullopt;
  double now = base::Clock::now();
  if (now - found->second.lastUse > ageLimit_) {
    eraseLocked(name);
    return std::nullopt;
  }
  auto value = base::files::read(fileFor(name));
  // A file that is missing or unreadable on disk also drops its index entry.
  if (!value) {
    eraseLocked(name);
    return std::nullopt;
  }
  found->second.lastUse = now;
  touch(fileFor(name), now);
  return value;
}

bool DiskCache::setObject(const std::string& value, const std::string& key) {
  std::lock_guard lock(mutex_);
  loadLocked();
  auto name = fileName(key);
  // Dropping the old entry first keeps totalCost_ right when a key is rewritten, and is why a
  // failed write loses the old value.
  eraseLocked(name);
  auto file = fileFor(name);
  if (!base::files::writeAtomic(file, value, 0600)) {
    base::log::warning(kCacheLogTag, "cannot write a value to " + dataPath_);
    return false;
  }
  double now = base::Clock::now();
  touch(file, now);
  entries_[name] = Entry{value.size(), now};
  totalCost_ += value.size();
  // A value larger than the cost limit is evicted by this same trim after being written.
  trimLocked(costLimit_, countLimit_, ageLimit_);
  return true;
}

void DiskCache::removeObjectForKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  loadLocked();
  eraseLocked(fileName(key));
}

void DiskCache::removeAllObjects() {
  std::lock_guard lock(mutex_);
  base::files::remove(dataPath_);
  base::files::createDirectories(dataPath_);
  entries_.clear();
  totalCost_ = 0;
  loaded_ = true;
}

std::size_t DiskCache::totalCount() {
  std::lock_guard lock(mutex_);
  loadLocked();
  return entries_.size();
}

std::uint64_t DiskCache::totalCost() {
  std::lock_guard lock(mutex_);
  loadLocked();
  return totalCost_;
}

void DiskCache::trim() {
  std::lock_guard lock(mutex_);
  loadLocked();
  trimLocked(costLimit_, countLimit_, ageLimit_);
}

void DiskCache::trimToCost(std::uint64_t bytes) {
  std::lock_guard lock(mutex_);
  loadLocked();
  // With an infinite age no entry counts as too old, so only the byte total decides.
  trimLocked(bytes, kNoLimit, std::numeric_limits<double>::infinity());
}

void DiskCache::trimToCount(std::uint64_t count) {
  std::lock_guard lock(mutex_);
  loadLocked();
  trimLocked(kNoLimit, count, std::numeric_limits<double>::infinity());
}

void DiskCache::trimToAge(double seconds) {
  std::lock_guard lock(mutex_);
  loadLocked();
  trimLocked(kNoLimit, kNoLimit, seconds);
}

}  // namespace store
