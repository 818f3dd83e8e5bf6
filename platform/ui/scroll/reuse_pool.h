#pragma once
// Registered makers and queues of reusable views (cells, headers, footers) by reuse
// identifier, shared by the table and collection views.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ui {

template <class T>
class ReusePool {
 public:
  using Factory = std::function<std::shared_ptr<T>(const std::string& identifier)>;

  // A null factory removes the registration.
  void registerFactory(const std::string& identifier, Factory factory) {
    if (factory) {
      factories_[identifier] = std::move(factory);
    } else {
      factories_.erase(identifier);
    }
  }
  bool isRegistered(const std::string& identifier) const { return factories_.count(identifier) > 0; }

  void enqueue(const std::string& identifier, std::shared_ptr<T> view) {
    if (view) queues_[identifier].push_back(std::move(view));
  }
  // A queued view, or null.
  std::shared_ptr<T> dequeue(const std::string& identifier) {
    auto it = queues_.find(identifier);
    if (it == queues_.end() || it->second.empty()) return nullptr;
    auto view = std::move(it->second.back());
    it->second.pop_back();
    return view;
  }
  // A new view from the registration, or null.
  std::shared_ptr<T> make(const std::string& identifier) const {
    auto it = factories_.find(identifier);
    return it == factories_.end() ? nullptr : it->second(identifier);
  }
  void clearQueues() { queues_.clear(); }
  size_t queuedCount() const {
    size_t n = 0;
    for (const auto& [id, q] : queues_) n += q.size();
    return n;
  }

 private:
  std::map<std::string, Factory> factories_;
  std::map<std::string, std::vector<std::shared_ptr<T>>> queues_;
};

}  // namespace ui
