/*
 * Keeps string values by key in a list ordered from most to least recently used, with a hash index
 * from each key to its list node, all guarded by one mutex. Reads move an entry to the front and
 * refresh its time. Writes push to the front, then trim from the back until the cost, count and
 * age limits hold. eraseLocked and trimLocked expect the caller to hold the mutex.
 */
#include "platform/store/memory_cache.h"

#include "platform/base/clock.h"

namespace store {

// Keeps totalCost_ and index_ in step with the list; the key is read from the entry before the
// entry is erased.
void MemoryCache::eraseLocked(List::iterator it) {
  totalCost_ -= it->cost;
  index_.erase(it->key);
  entries_.erase(it);
}

// Drops entries from the least recently used end. A back entry unused for 90 seconds is dropped
// under an age limit of 60 even when cost and count are within limits. The loop stops at the first
// back entry that is young enough once cost and count hold, so entries nearer the front are not
// checked here.
void MemoryCache::trimLocked(std::size_t cost, std::size_t count, double age) {
  double now = base::Clock::now();
  while (!entries_.empty()) {
    auto last = std::prev(entries_.end());
    bool tooOld = now - last->lastUse > age;
    if (!tooOld && totalCost_ <= cost && entries_.size() <= count) break;
    eraseLocked(last);
  }
}

bool MemoryCache::containsObjectForKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto found = index_.find(key);
  // A stale entry reads as absent here but stays stored until a read or a trim drops it.
  return found != index_.end() && base::Clock::now() - found->second->lastUse <= ageLimit_;
}

std::optional<std::string> MemoryCache::objectForKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto found = index_.find(key);
  if (found == index_.end()) return std::nullopt;
  double now = base::Clock::now();
  auto it = found->second;
  if (now - it->lastUse > ageLimit_) {
    eraseLocked(it);
    return std::nullopt;
  }
  it->lastUse = now;
  // splice relinks the node without copying it, so the iterator held in index_ stays valid.
  entries_.splice(entries_.begin(), entries_, it);
  return it->value;
}

void MemoryCache::setObject(std::string value, const std::string& key, std::size_t cost) {
  std::lock_guard lock(mutex_);
  auto found = index_.find(key);
  // The old value is erased first, so its cost leaves the total before the new cost is added.
  if (found != index_.end()) eraseLocked(found->second);
  // A value that alone exceeds the limit is not kept, and does not push the others out.
  if (cost > costLimit_) return;
  entries_.push_front(Entry{key, std::move(value), cost, base::Clock::now()});
  index_[key] = entries_.begin();
  totalCost_ += cost;
  trimLocked(costLimit_, countLimit_, ageLimit_);
}

void MemoryCache::removeObjectForKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto found = index_.find(key);
  if (found != index_.end()) eraseLocked(found->second);
}

void MemoryCache::removeAllObjects() {
  std::lock_guard lock(mutex_);
  entries_.clear();
  index_.clear();
  totalCost_ = 0;
}

std::size_t MemoryCache::totalCount() {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

std::size_t MemoryCache::totalCost() {
  std::lock_guard lock(mutex_);
  return totalCost_;
}

void MemoryCache::trimToCost(std::size_t cost) {
  std::lock_guard lock(mutex_);
  trimLocked(cost, kNoLimit, std::numeric_limits<double>::infinity());
}

void MemoryCache::trimToCount(std::size_t count) {
  std::lock_guard lock(mutex_);
  trimLocked(kNoLimit, count, std::numeric_limits<double>::infinity());
}

void MemoryCache::trimToAge(double seconds) {
  std::lock_guard lock(mutex_);
  trimLocked(kNoLimit, kNoLimit, seconds);
}

}  // namespace store
