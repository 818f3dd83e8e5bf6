/*
 * Keeps one process-wide table of object factories keyed by base type and class name, guarded by
 * one mutex, plus the set of registration keys already run. Factories are copied out under the
 * lock and called after it is released.
 */
#include "platform/base/class_registry.h"

#include <set>
#include <string_view>

namespace base {
namespace {

// Factories by base type, then name: found by a name the caller holds, without copying it.
struct FactoryKey {
  std::type_index base;
  std::string name;
};
struct FactoryLookup {
  std::type_index base;
  std::string_view name;
};
// Transparent, so find and lower_bound accept a FactoryLookup with a string_view; ordering by base
// first keeps each base's names together and sorted.
struct FactoryOrder {
  using is_transparent = void;
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    if (a.base != b.base) return a.base < b.base;
    return std::string_view(a.name) < std::string_view(b.name);
  }
};

struct Registry {
  std::mutex mutex;
  std::map<FactoryKey, std::function<std::shared_ptr<void>()>, FactoryOrder> factories;
  std::set<std::string> ran;
};

Registry& registry() {
  // Never deleted, so no destructor runs for the registry at process exit.
  static Registry* r = new Registry();
  return *r;
}

}  // namespace

void ClassRegistry::addFactory(const std::string& name, std::type_index base,
                               std::function<std::shared_ptr<void>()> make) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.factories.insert_or_assign(FactoryKey{base, name}, std::move(make));
}

void ClassRegistry::removeFactory(const std::string& name, std::type_index base) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  if (auto it = r.factories.find(FactoryLookup{base, name}); it != r.factories.end()) r.factories.erase(it);
}

std::shared_ptr<void> ClassRegistry::createVoid(const std::string& name, std::type_index base) {
  std::function<std::shared_ptr<void>()> make;
  {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.factories.find(FactoryLookup{base, name});
    if (it == r.factories.end()) return nullptr;
    // Called after the lock is released, so a factory that itself creates or registers classes
    // does not block on the non-recursive mutex.
    make = it->second;
  }
  return make();
}

bool ClassRegistry::containsName(const std::string& name, std::type_index base) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  return r.factories.find(FactoryLookup{base, name}) != r.factories.end();
}

std::vector<std::string> ClassRegistry::namesFor(std::type_index base) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  std::vector<std::string> out;
  // An empty name sorts first, so this starts at the first entry for `base` and stops at the next
  // base.
  for (auto it = r.factories.lower_bound(FactoryLookup{base, {}}); it != r.factories.end() && it->first.base == base; ++it)
    out.push_back(it->first.name);
  return out;
}

void runRegistrationOnce(const char* key, const std::function<void()>& registration) {
  // Held across the registration (recursive: a registration may run another one), so a
  // second caller returns only once the classes are really there.
  static std::recursive_mutex* running = new std::recursive_mutex();
  std::lock_guard runLock(*running);
  auto& r = registry();
  {
    std::lock_guard lock(r.mutex);
    // The key is marked before the registration runs; a second caller waits on the recursive mutex
    // and then returns here.
    if (!r.ran.insert(key).second) return;
  }
  registration();
}

}  // namespace base
