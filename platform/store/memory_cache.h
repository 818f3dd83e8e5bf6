#pragma once
// The memory part of an object cache: values by key, least recently used first out, with
// limits on the total cost, the count and the age since last use. Safe from any thread.
#include <atomic>
#include <cstddef>
#include <limits>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace store {

class MemoryCache {
 public:
  static constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

  MemoryCache() = default;
  MemoryCache(const MemoryCache&) = delete;
  MemoryCache& operator=(const MemoryCache&) = delete;

  bool containsObjectForKey(const std::string& key);
  // The value, which becomes the most recently used; nothing when absent or too old.
  std::optional<std::string> objectForKey(const std::string& key);
  // Stores the value with its cost, then drops the least recently used values until the
  // cost and count limits hold again. A value whose cost alone exceeds the cost limit is
  // not stored (an older value of the key is removed).
  void setObject(std::string value, const std::string& key, std::size_t cost = 0);
  void removeObjectForKey(const std::string& key);
  void removeAllObjects();

  std::size_t totalCount();
  std::size_t totalCost();

  // Limits (none by default). The age counts seconds of base::Clock since last use.
  // Setting a limit applies it at once.
  std::size_t costLimit() const { return costLimit_; }
  void setCostLimit(std::size_t limit) { setLimit(costLimit_, limit); }
  std::size_t countLimit() const { return countLimit_; }
  void setCountLimit(std::size_t limit) { setLimit(countLimit_, limit); }
  double ageLimit() const { return ageLimit_; }
  void setAgeLimit(double seconds) { setLimit(ageLimit_, seconds); }

  void trimToCost(std::size_t cost);
  void trimToCount(std::size_t count);
  void trimToAge(double seconds);

 private:
  struct Entry {
    std::string key;
    std::string value;
    std::size_t cost = 0;
    double lastUse = 0;
  };
  using List = std::list<Entry>;  // most recently used first

  template <class T>
  void setLimit(std::atomic<T>& limit, T value) {
    std::lock_guard lock(mutex_);
    limit = value;
    trimLocked(costLimit_, countLimit_, ageLimit_);
  }
  void eraseLocked(List::iterator it);
  void trimLocked(std::size_t cost, std::size_t count, double age);

  std::mutex mutex_;
  List entries_;
  std::unordered_map<std::string, List::iterator> index_;
  std::size_t totalCost_ = 0;
  std::atomic<std::size_t> costLimit_ = kNoLimit;
  std::atomic<std::size_t> countLimit_ = kNoLimit;
  std::atomic<double> ageLimit_ = std::numeric_limits<double>::infinity();
};

}  // namespace store
