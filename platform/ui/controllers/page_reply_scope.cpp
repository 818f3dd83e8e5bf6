/*
 * A single installed Maker builds page scopes, and make returns null until install has been
 * called. AsPage enters the made scope for as long as it lives. leave climbs from the running
 * scope's page to check it lies in `leaving`, then descends `uncovered` through selected tabs and
 * stack tops and hands the scope to the page it reaches.
 */
#include "platform/ui/controllers/page_reply_scope.h"

#include <utility>

#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/tab_bar_controller.h"

namespace ui {

namespace {

// One function-local Maker shared by install and make.
PageReplyScope::Maker& pageReplyScopeMaker() {
  static PageReplyScope::Maker make;
  return make;
}

}  // namespace

void PageReplyScope::install(Maker make) { pageReplyScopeMaker() = std::move(make); }

std::shared_ptr<PageReplyScope> PageReplyScope::make(const std::shared_ptr<ViewController>& page) {
  const auto& make = pageReplyScopeMaker();
  return make ? make(page) : nullptr;
}

// Enters whatever make returns; with no Maker installed that is null.
PageReplyScope::AsPage::AsPage(const std::shared_ptr<ViewController>& page) : entered_(make(page), false) {}

std::shared_ptr<PageReplyScope> PageReplyScope::replyScope() {
  // Unlike running, this answers null outside a reply even while a page scope is current.
  if (!base::ReplyScope::isReply()) return nullptr;
  return std::dynamic_pointer_cast<PageReplyScope>(base::ReplyScope::current());
}

std::shared_ptr<PageReplyScope> PageReplyScope::running() {
  return std::dynamic_pointer_cast<PageReplyScope>(base::ReplyScope::current());
}

void PageReplyScope::leave(const std::shared_ptr<ViewController>& leaving, const std::shared_ptr<ViewController>& uncovered) {
  auto scope = running();
  if (!scope || !leaving || !uncovered) return;
  // The scope's page, what holds it and what presented it.
  bool inside = false;
  auto page = scope->page();
  // Climbs through the parent, else the presenter, at most 32 steps. Example: the scope's page is
  // a list in a navigation controller presented by tabs; when the navigation controller is
  // `leaving`, the second step matches.
  for (int depth = 0; page && !inside && depth < 32; ++depth) {
    inside = page == leaving;
    auto parent = page->parentViewController();
    page = parent ? parent : page->presentingViewController();
  }
  if (!inside) return;
  // The page the player sees in what was uncovered: its selected tab's, its stack's top.
  page = uncovered;
  // Descends at most 8 levels. Example: uncovered tabs select a navigation stack, whose top is a
  // plain page; the next step finds neither kind and stops there.
  for (int depth = 0; depth < 8; ++depth) {
    ViewControllerPtr next;
    if (auto tabs = std::dynamic_pointer_cast<TabBarController>(page)) next = tabs->selectedViewController();
    // A controller that is both kinds ends on its stack's top, since this assignment comes second.
    if (auto stack = std::dynamic_pointer_cast<NavigationController>(page)) next = stack->topViewController();
    if (!next) break;
    page = std::move(next);
  }
  scope->handTo(page);
}

std::shared_ptr<ViewController> PageReplyScope::replyPage() {
  auto scope = replyScope();
  return scope ? scope->page() : nullptr;
}

}  // namespace ui
