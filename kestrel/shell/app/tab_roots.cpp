/*
 * Registers a placeholder root screen for each entry of kShellTabs whose class name has no
 * registration yet, so every tab can be built. The placeholder takes the tab's title, plus two
 * pictures named after the tab's image name with "_nor" and "_selected" appended.
 */
#include "kestrel/shell/app/tab_roots.h"

#include "kestrel/core/skin/skin_views.h"
#include "kestrel/uikit/controllers/tvq_base_view_controller.h"
#include "platform/base/class_registry.h"
#include "platform/ui/controllers/bar_items.h"

namespace {

// A tab's screen while its feature is not built: the base screen with the tab's title.
class EmptyTabRootViewController : public TVQBaseViewController {
 public:
  explicit EmptyTabRootViewController(const ShellTab& tab) {
    setTitle(std::string(tab.title));
    auto picture = [&](const char* state) {
      auto image = UIViewAdditions::skinImageWithImageName(std::string(tab.imageName) + state);
      // When the skin has no such image, the item gets nullptr for that state.
      return image ? image->withRenderingMode(ui::ImageRenderingMode::AlwaysOriginal) : nullptr;
    };
    setTabBarItem(ui::TabBarItem::make(std::string(tab.title), picture("_nor"), picture("_selected")));
  }
};

}  // namespace

void registerShellTabRoots() {
  for (const auto& tab : kShellTabs) {
    // A class already registered keeps its own factory, so calling this again adds nothing.
    if (base::ClassRegistry::contains<ui::ViewController>(tab.className)) continue;
    // The factory captures the kShellTabs entry by reference and reads it each time a screen is
    // built, so it relies on the entry living as long as the registry.
    base::ClassRegistry::add<ui::ViewController>(
        tab.className, std::function<std::shared_ptr<ui::ViewController>()>(
                           [&tab] { return std::make_shared<EmptyTabRootViewController>(tab); }));
  }
}
