#include "platform/ui/render/view_drawing.h"

#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/ui/views/view.h"

namespace ui {

namespace {

struct Entry {
  std::function<bool(View&)> matches;
  ViewDrawer drawer;
};

std::vector<Entry>& entries() {
  static std::vector<Entry> all;
  return all;
}

// The drawer found for each class of view (null: none), until the next registration.
std::unordered_map<std::type_index, const ViewDrawer*>& drawerByClass() {
  static std::unordered_map<std::type_index, const ViewDrawer*> found;
  return found;
}

}  // namespace

void registerViewDrawer(std::function<bool(View&)> matches, ViewDrawer drawer) {
  entries().push_back({std::move(matches), std::move(drawer)});
  drawerByClass().clear();  // the entries moved, and a new one may match
}

const ViewDrawer* viewDrawerFor(View& view) {
  registerStandardViewDrawers();
  auto& found = drawerByClass();
  std::type_index type(typeid(view));
  if (auto it = found.find(type); it != found.end()) return it->second;
  const ViewDrawer* drawer = nullptr;
  auto& all = entries();
  for (auto it = all.rbegin(); it != all.rend() && !drawer; ++it)
    if (it->matches(view)) drawer = &it->drawer;
  found.emplace(type, drawer);
  return drawer;
}

}  // namespace ui
