#pragma once
// What the personal tab and the older personal page share: opening a page by class name
// (behind the login gate when asked), finding their tab bar, and the tab button's red dot.
// Main thread.
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/run_loop.h"

namespace ui {
class TabBarController;
class ViewController;
}  // namespace ui
class TVQGameMessageTableViewControllerDelegate;

// An entry of a personal menu: title, icon, page class, whether it passes the login gate
// first, and its statistics event ("" for none).
struct PersonalPageEntry {
  const char* title;
  const char* icon;
  const char* className;
  bool loginGate;
  const char* event;
};

// Creates the page of that class (nothing when no such class); a message centre gets the
// delegate. `push` gets it at once, or after a successful login gate when `loginGate`.
void openPersonalPageByName(const std::string& className, bool loginGate, const std::shared_ptr<ui::ViewController>& container,
                            const std::shared_ptr<TVQGameMessageTableViewControllerDelegate>& delegate,
                            const std::function<void(const std::shared_ptr<ui::ViewController>&)>& push);
// The same for a page that pushes with pushNewController and is the message centre's delegate;
// held weakly until the push.
template <class Page>
void openPersonalPageFrom(const std::shared_ptr<Page>& self, const std::string& className, bool loginGate) {
  if (!self) return;
  std::weak_ptr<Page> weak = self;
  openPersonalPageByName(className, loginGate, self, self, [weak](const std::shared_ptr<ui::ViewController>& page) {
    if (auto strong = weak.lock()) strong->pushNewController(page);
  });
}
// The unread checks of a personal page: one now and one every `interval` seconds (the timer
// holds the page weakly: a page that is gone stops it), and the token check after `tokenDelay`.
template <class Page>
std::shared_ptr<base::Timer> startPersonalChecks(const std::shared_ptr<Page>& self, double interval, double tokenDelay) {
  std::weak_ptr<Page> weak = self;
  base::RunLoop::main().after(tokenDelay, [weak] {
    if (auto strong = weak.lock()) strong->checkToken();
  });
  self->checkNewMessages();
  return base::Timer::scheduled(interval, true, [weak](base::Timer& timer) {
    if (auto strong = weak.lock()) {
      strong->checkNewMessages();
    } else {
      timer.invalidate();
    }
  });
}
// The page's tab bar controller; one not shown yet may not know it: then the key window's root.
std::shared_ptr<ui::TabBarController> personalTabBarOf(const ui::ViewController& page);
// Shows or removes the red dot on the tab button at `index` (a dot shows only while another
// tab than `personalTabIndex` is chosen). With `rightmostForPersonalTab` the personal tab's
// button is the rightmost one.
void setPersonalTabButtonDot(const std::shared_ptr<ui::TabBarController>& tabs, bool show, long index, long personalTabIndex,
                             bool rightmostForPersonalTab);
// The unread check's parameters: "account" of the logged-in user.
nlohmann::json personalUnreadCheckParameters();
