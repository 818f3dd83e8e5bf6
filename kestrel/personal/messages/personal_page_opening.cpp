/*
 * Helpers the personal pages share. They create a page by class name and push it, optionally after
 * a login check. They also find the tab bar controller, place or remove the red dot on a tab
 * button, and build the unread check's parameters from the logged-in account.
 */
#include "kestrel/personal/messages/personal_page_opening.h"

#include <nlohmann/json.hpp>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/core/common/tvq_game_common.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/views/uiview_additions.h"
#include "kestrel/personal/messages/tvq_game_message_table_view_controller.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/screen.h"
#include "platform/ui/window/window.h"

void openPersonalPageByName(const std::string& className, bool loginGate, const std::shared_ptr<ui::ViewController>& container,
                            const std::shared_ptr<TVQGameMessageTableViewControllerDelegate>& delegate,
                            const std::function<void(const std::shared_ptr<ui::ViewController>&)>& push) {
  auto page = ui::ViewController::create(className);
  // An unknown class or an empty push callback ends here, before any login prompt.
  if (!page || !push) return;
  // The delegate is set before the push or the login check, so the page already has it when it is
  // first shown.
  if (auto messages = std::dynamic_pointer_cast<TVQGameMessageTableViewController>(page)) messages->delegate = delegate;
  if (!loginGate) {
    push(page);
    return;
  }
  TVQGameCommon::checkLoginStatusCompletion(
      [page, push](bool loggedIn) {
        // A declined or failed login drops the page; the closure holds it only until this callback
        // runs.
        if (loggedIn) push(page);
      },
      container);
}

std::shared_ptr<ui::TabBarController> personalTabBarOf(const ui::ViewController& page) {
  if (auto tabs = page.tabBarController()) return tabs;
  auto window = ui::Application::shared()->keyWindow();
  // Null when there is no key window or its root is not a tab bar controller.
  return window ? std::dynamic_pointer_cast<ui::TabBarController>(window->rootViewController()) : nullptr;
}

void setPersonalTabButtonDot(const std::shared_ptr<ui::TabBarController>& tabs, bool show, long index, long personalTabIndex,
                             bool rightmostForPersonalTab) {
  if (!tabs || index < 0) return;
  // Laid out first, so the button list and its frames match the current items before they are
  // indexed and compared.
  tabs->tabBar()->layoutIfNeeded();  // the buttons of the current items, placed
  const auto& buttons = tabs->tabBar()->buttons();
  if (static_cast<long>(buttons.size()) <= index) return;
  std::shared_ptr<ui::TabBarButton> button = buttons[static_cast<size_t>(index)];
  if (rightmostForPersonalTab && index == personalTabIndex) {
    // The personal tab's button is the rightmost one (the last of those not yet laid out).
    for (const auto& candidate : buttons) {
      // Keeps the button with the largest left edge; on a tie, the later one in the list wins.
      if (candidate->frame().minX() >= button->frame().minX()) button = candidate;
    }
  }
  // Hiding always applies. Showing happens only while another tab is selected, so a show request
  // on the personal tab leaves the button as it was.
  if (!show) {
    UIViewAdditions::hideAlertDot(*button);
  } else if (tabs->selectedIndex() != personalTabIndex) {
    const double screenWidth = ui::Screen::main().bounds().width();
    // Left shift by screen width: 414 gives -19, 375 gives -16 (it is not above 375), and 320
    // gives -10.
    const double shift = screenWidth > 375 ? -19 : (screenWidth > 320 ? -16 : -10);
    UIViewAdditions::showAlertDotWithEdgeInsets(*button, ui::EdgeInsets(-4, shift, 0, 0));
  }
}

nlohmann::json personalUnreadCheckParameters() {
  nlohmann::json parameters = nlohmann::json::object();
  // No user or a nil account leaves an empty object rather than null, so callers always get an
  // object to send.
  if (auto user = TVQGameUserAccountManager::sharedUserAccountManager()->currentUser(); user && !user->account.isNil()) {
    parameters["account"] = user->account.description();
  }
  return parameters;
}
