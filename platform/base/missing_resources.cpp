/*
 * Keeps the noted names in a std::set behind a mutex, inside a SingletonSlot, so each name is held
 * once and comes out sorted; each call locks for its one operation.
 */
#include "platform/base/missing_resources.h"

#include <memory>
#include <mutex>
#include <set>

#include "platform/base/process_state.h"

namespace base::missing_resources {
namespace {

struct MissingResourceNames {
  std::mutex mutex;
  std::set<std::string> names;
};
SingletonSlot<MissingResourceNames> missingResourcesSlot;

}  // namespace

void note(const std::string& name) {
  auto missing = missingResourcesSlot.get();
  std::lock_guard lock(missing->mutex);
  missing->names.insert(name);
}

std::vector<std::string> names() {
  auto missing = missingResourcesSlot.get();
  std::lock_guard lock(missing->mutex);
  // Copies the set out under the lock, so callers iterate over it without holding the mutex.
  return {missing->names.begin(), missing->names.end()};
}

void forget(const std::string& name) {
  auto missing = missingResourcesSlot.get();
  std::lock_guard lock(missing->mutex);
  missing->names.erase(name);
}

}  // namespace base::missing_resources
