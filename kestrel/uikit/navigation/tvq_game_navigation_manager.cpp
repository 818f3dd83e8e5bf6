/*
 * Keeps one process-wide table of route callbacks that setRoutes replaces and a process reset
 * empties; the web-page call forwards only when its route is installed.
 */
#include "kestrel/uikit/navigation/tvq_game_navigation_manager.h"

#include "platform/base/process_state.h"

namespace {
TVQGameNavigationManager::Routes& routes() {
  static TVQGameNavigationManager::Routes installed;
  // Registered on the first call, so a reset empties routes installed before it.
  static const int hook = base::registerResetHook([] { installed = {}; });
  (void)hook;
  return installed;
}
}  // namespace

void TVQGameNavigationManager::setRoutes(Routes newRoutes) { routes() = std::move(newRoutes); }

void TVQGameNavigationManager::navigationToWebViewControllerWithURLString(
    const std::string& urlString, const std::string& title, const std::shared_ptr<ui::ViewController>& container) {
  if (routes().webPage) routes().webPage(urlString, title, container);
}
