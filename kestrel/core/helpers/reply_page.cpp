// Where a reply may show a page: the visible top page of the key window.
#include "kestrel/core/helpers/reply_page.h"

#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/window.h"

namespace ReplyPage {

namespace {

// The page the player sees from a window's root, as far as it leads.
std::shared_ptr<ui::ViewController> replyPageTopOf(const ui::WindowPtr& window) {
  if (!window) return nullptr;
  auto page = std::dynamic_pointer_cast<ui::ViewController>(window->rootViewController());
  while (page) {
    ui::ViewControllerPtr next;
    if (auto presented = page->presentedViewController(); presented && presented != page && !presented->isBeingDismissed()) {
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

// The page under what the player touches: the top of the front-most shown window that has
// pages (an alert's window has none), without making any window key.
std::shared_ptr<ui::ViewController> replyPageTouched() {
  const auto windows = ui::Application::shared()->windows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if ((*it)->isHidden()) continue;
    if (auto page = replyPageTopOf(*it)) return page;
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<ui::ViewController> visibleTop() { return replyPageTopOf(ui::Application::shared()->keyWindow()); }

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

bool Scope::reachesUser() const {
  // The page the player sees, or the one they are going to see (a push or pop under way).
  auto asked = page();
  if (!asked || !account_.get().isCurrent()) return false;
  // A page closing over it uncovers it.
  if (auto over = asked->presentedViewController(); over && !over->isBeingDismissed()) return false;
  const auto state = asked->appearanceState();
  if (state != ui::AppearanceState::Appeared && state != ui::AppearanceState::Appearing) return false;
  const auto& view = asked->viewIfLoaded();
  auto window = view ? view->window() : nullptr;
  return window && !window->isHidden() && window->isKeyWindow();
}

std::shared_ptr<base::ReplyScope> Scope::forRequest() {
  if (base::ReplyScope::isReply()) return shared_from_this();
  return std::make_shared<Scope>(page(), AskedAccount());
}

AskedAccount ScopeAccount::get() const {
  std::lock_guard lock(mutex_);
  return account_;
}

void ScopeAccount::set(const std::optional<std::string>& name) {
  std::lock_guard lock(mutex_);
  account_ = AskedAccount(name);
}

void installScopes() {
  // A page's own scope, or the visible page's; none before there is a page to see.
  ui::PageReplyScope::install([](const std::shared_ptr<ui::ViewController>& page) -> std::shared_ptr<ui::PageReplyScope> {
    auto asked = page ? page : replyPageTouched();
    if (!asked) return nullptr;
    return std::make_shared<Scope>(asked, AskedAccount());
  });
  base::ReplyScope::setDefault([]() -> std::shared_ptr<base::ReplyScope> { return ui::PageReplyScope::make(nullptr); });
}

}  // namespace ReplyPage
