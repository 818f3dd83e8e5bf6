#include "kestrel/app/tab_roots.h"

#include <utility>

#include "kestrel/core/skin/tab_bar_pictures.h"
#include "kestrel/uikit/controllers/tvq_base_view_controller.h"
#include "platform/base/class_registry.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controllers/nib.h"

namespace {

// Tab `Index`'s screen while its feature is not built: the base screen with the tab's title
// and pictures, known by the tab root's class name.
template <size_t Index>
class EmptyTabRootViewController : public TVQBaseViewController {
 public:
  EmptyTabRootViewController() {
    const auto& tab = kShellTabs[Index];
    setTitle(std::string(tab.title));
    auto picture = [&](const char* state) { return UIViewAdditions::skinTabBarImage(std::string(tab.imageName) + state); };
    setTabBarItem(ui::TabBarItem::make(std::string(tab.title), picture("_nor"), picture("_selected")));
  }
};

template <size_t Index>
void registerEmptyRoot() {
  const char* name = kShellTabs[Index].className;
  if (base::ClassRegistry::contains<ui::ViewController>(name)) return;
  ui::ViewController::registerClass<EmptyTabRootViewController<Index>>(name);
}

template <size_t... Index>
void registerEmptyRoots(std::index_sequence<Index...>) {
  (registerEmptyRoot<Index>(), ...);
}

}  // namespace

void registerShellTabRoots() { registerEmptyRoots(std::make_index_sequence<kShellTabs.size()>()); }
