// Where a reply may show a page: the visible top page of the key window.
#include "kestrel/core/helpers/reply_page.h"

#include "kestrel/core/device/uiapplication_vr_key_window.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "platform/ui/controllers/view_controller.h"

namespace ReplyPage {

std::shared_ptr<ui::ViewController> visibleTop() {
  auto window = UIApplicationVRKeyWindow::keyWindow();
  if (!window) return nullptr;
  auto page = std::dynamic_pointer_cast<ui::ViewController>(window->rootViewController());
  while (page) {
    ui::ViewControllerPtr next;
    if (auto presented = page->presentedViewController(); presented && presented != page) {
      next = presented;
    } else if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(page)) {
      next = tabs->selectedViewController();
    } else if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(page)) {
      next = navigation->topViewController();
    }
    if (!next) break;
    page = std::move(next);
  }
  return page;
}

bool isVisibleTop(const ui::ViewController& page) {
  if (page.appearanceState() != ui::AppearanceState::Appeared || page.presentedViewController()) return false;
  const auto& view = page.viewIfLoaded();
  if (!view) return false;
  auto window = view->window();
  return window && !window->isHidden() && window->isKeyWindow();
}

Asker::Asker(ui::ViewController& page) : page_(page.sharedAs<ui::ViewController>()) {}

Asker Asker::visible() {
  Asker asker;
  asker.page_ = visibleTop();
  return asker;
}

bool Asker::show(const std::function<void(ui::ViewController&)>& show, const std::function<void()>& dropped) const {
  auto page = page_.lock();
  if (page && isVisibleTop(*page)) {
    show(*page);
    return true;
  }
  if (dropped) dropped();
  return false;
}

}  // namespace ReplyPage
