#pragma once
// Values by key with a cost each, ordered from the most to the least recently used.
// Not thread-safe: its owner locks.
#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>

namespace net::internal {

template <class Value>
class LRUMemory {
 public:
  // The value of a key (now the most recent), or null.
  const Value* get(const std::string& key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    order_.splice(order_.begin(), order_, it->second.position);
    return &it->second.value;
  }
  void put(const std::string& key, Value value, std::size_t cost) {
    remove(key);
    order_.push_front(key);
    entries_.emplace(key, Entry{std::move(value), cost, order_.begin()});
    cost_ += cost;
  }
  void remove(const std::string& key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return;
    cost_ -= it->second.cost;
    order_.erase(it->second.position);
    entries_.erase(it);
  }
  void clear() {
    entries_.clear();
    order_.clear();
    cost_ = 0;
  }
  // Drops the least recently used until the total cost is at most `limit`, keeping at
  // least `keep` entries.
  void trim(std::size_t limit, std::size_t keep = 0) {
    while (cost_ > limit && order_.size() > keep) remove(std::string(order_.back()));
  }
  std::size_t cost() const { return cost_; }

 private:
  struct Entry {
    Value value;
    std::size_t cost;
    std::list<std::string>::iterator position;
  };
  std::list<std::string> order_;  // most recently used first
  std::unordered_map<std::string, Entry> entries_;
  std::size_t cost_ = 0;
};

}  // namespace net::internal
