#include "platform/base/class_registry.h"

#include <set>

namespace base {
namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::pair<std::string, std::type_index>, std::function<std::shared_ptr<void>()>> factories;
  std::set<std::string> ran;
};

Registry& registry() {
  static Registry* r = new Registry();
  return *r;
}

}  // namespace

void ClassRegistry::addFactory(const std::string& name, std::type_index base,
                               std::function<std::shared_ptr<void>()> make) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.factories[{name, base}] = std::move(make);
}

void ClassRegistry::removeFactory(const std::string& name, std::type_index base) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.factories.erase({name, base});
}

std::shared_ptr<void> ClassRegistry::createVoid(const std::string& name, std::type_index base) {
  std::function<std::shared_ptr<void>()> make;
  {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.factories.find({name, base});
    if (it == r.factories.end()) return nullptr;
    make = it->second;
  }
  return make();
}

bool ClassRegistry::containsName(const std::string& name, std::type_index base) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  return r.factories.count({name, base}) > 0;
}

std::vector<std::string> ClassRegistry::namesFor(std::type_index base) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  std::vector<std::string> out;
  for (auto& [key, make] : r.factories) {
    if (key.second == base) out.push_back(key.first);
  }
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
    if (!r.ran.insert(key).second) return;
  }
  registration();
}

}  // namespace base
