#pragma once
// Registered makers and queues of reusable views (cells, headers, footers) by reuse
// identifier, shared by the table and collection views.
#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/class_registry.h"
#include "platform/ui/controllers/nib.h"

namespace ui {

// Sets a flag for a scope so that the work it guards is not entered again from inside
// (a list laying out its cells while a delegate asks for them).
class ReentryGuard {
 public:
  explicit ReentryGuard(bool& flag) : flag_(flag), entered_(!flag) { flag_ = true; }
  ~ReentryGuard() {
    if (entered_) flag_ = false;
  }
  ReentryGuard(const ReentryGuard&) = delete;
  ReentryGuard& operator=(const ReentryGuard&) = delete;
  // False when the flag was already set (the caller is inside the guarded work).
  bool entered() const { return entered_; }

 private:
  bool& flag_;
  bool entered_;
};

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
  // Views from a builder, given `reuseIdentifier` (the key when empty); null removes it.
  void registerBuilder(const std::string& key, std::function<std::shared_ptr<T>()> builder,
                       const std::string& reuseIdentifier = {}) {
    if (!builder) return registerFactory(key, nullptr);
    std::string id = reuseIdentifier.empty() ? key : reuseIdentifier;
    registerFactory(key, [builder = std::move(builder), id](const std::string&) {
      auto view = builder();
      if (view) view->setReuseIdentifier(id);
      return view;
    });
  }
  // Views from the first top-level view of a kind in a nib.
  void registerNib(const std::string& key, const std::string& nibName, const std::string& reuseIdentifier = {}) {
    registerBuilder(key, [nibName] { return Nib::instantiateFirst<T>(nibName); }, reuseIdentifier);
  }
  // Views of a class registered by name (as a T) in the class registry.
  void registerClassName(const std::string& key, const std::string& className, const std::string& reuseIdentifier = {}) {
    registerBuilder(key, [className] { return base::ClassRegistry::create<T>(className); }, reuseIdentifier);
  }

  void enqueue(const std::string& identifier, std::shared_ptr<T> view) {
    if (!view) return;
    if (auto* queue = queueFor(identifier)) {
      queue->push_back(std::move(view));
    } else {
      queues_.emplace_back(identifier, std::vector<std::shared_ptr<T>>{std::move(view)});
    }
  }
  // A queued view, or null. `preferred` is taken when it is queued under the identifier: a list
  // gives each place back the view it had before a reload, so that a finger on a row's control
  // when the reload comes is still on that control when it lifts.
  std::shared_ptr<T> dequeue(const std::string& identifier, const T* preferred = nullptr) {
    auto* queue = queueFor(identifier);
    if (!queue || queue->empty()) return nullptr;
    auto at = std::prev(queue->end());
    if (preferred) {
      auto found = std::find_if(queue->begin(), queue->end(), [&](const auto& view) { return view.get() == preferred; });
      if (found != queue->end()) at = found;
    }
    auto view = std::move(*at);
    queue->erase(at);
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
  // A list uses a few identifiers and takes views from their queues at every scroll step, so
  // the queues are a short list searched in order.
  std::vector<std::shared_ptr<T>>* queueFor(const std::string& identifier) {
    for (auto& [id, queue] : queues_)
      if (id == identifier) return &queue;
    return nullptr;
  }

  std::map<std::string, Factory> factories_;
  std::vector<std::pair<std::string, std::vector<std::shared_ptr<T>>>> queues_;
};

}  // namespace ui
