/*
 * Keeps the process-wide list of reset hooks, each tagged with an increasing id, behind a
 * recursive mutex. resetProcessState runs a copy of the list, newest hook first.
 */
#include "platform/base/process_state.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace base {
namespace {

struct Hooks {
  std::recursive_mutex mutex;
  std::vector<std::pair<int, std::function<void()>>> list;
  int next = 1;
};

Hooks& hooks() {
  static Hooks* h = new Hooks();  // outlives every static that unregisters from it
  return *h;
}

}  // namespace

int registerResetHook(std::function<void()> hook) {
  auto& h = hooks();
  std::lock_guard lock(h.mutex);
  int id = h.next++;
  h.list.emplace_back(id, std::move(hook));
  return id;
}

void unregisterResetHook(int id) {
  auto& h = hooks();
  std::lock_guard lock(h.mutex);
  std::erase_if(h.list, [id](auto& entry) { return entry.first == id; });
}

void resetProcessState() {
  auto& h = hooks();
  std::vector<std::pair<int, std::function<void()>>> copy;
  {
    std::lock_guard lock(h.mutex);
    // Because the hooks run from a copy outside the lock, they may register or unregister hooks
    // during the walk. A hook removed meanwhile still runs this time.
    copy = h.list;
  }
  for (auto it = copy.rbegin(); it != copy.rend(); ++it) it->second();
}

}  // namespace base
