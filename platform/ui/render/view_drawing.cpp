#include "platform/ui/render/view_drawing.h"

#include <mutex>
#include <vector>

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

}  // namespace

void registerViewDrawer(std::function<bool(View&)> matches, ViewDrawer drawer) {
  entries().push_back({std::move(matches), std::move(drawer)});
}

const ViewDrawer* viewDrawerFor(View& view) {
  registerStandardViewDrawers();
  auto& all = entries();
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (it->matches(view)) return &it->drawer;
  return nullptr;
}

}  // namespace ui
