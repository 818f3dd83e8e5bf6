// The links the app is opened with and routes, on the launched app: the first line is a link
// handed to the application as the widget hands one over ("vesko:scanning", "vesko://banner",
// "vesko://tool", any other), the rest the banner the widget left in the app group under
// "vesko_data" (read by "vesko://banner") and routed again as a message item, as the message
// centre and the action links route one. The app runs offline: a link's host is never looked up
// (the pages it opens fail their requests as they do without a network).
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz/app_shell.h"
#include "fuzz/fuzz_target.h"
#include "kestrel/core/models/message_models.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/security/token/shared_token_store.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/uikit/navigation/tvq_game_navigation_manager.h"
#include "platform/base/json.h"
#include "platform/base/user_defaults.h"
#include "platform/ui/window/application.h"

KESTREL_FUZZ_SET_UP(app_links) {
  fuzz::offlineEnvironment();
  fuzz::launchedApp();
}

KESTREL_FUZZ_TARGET(app_links) {
  fuzz::offlineEnvironment();
  fuzz::launchedApp();
  fuzz::Input input(data, size);
  std::string url(input.until("\n"));
  auto banner = base::JSON::parse(input.rest());
  auto group = SharedTokenStore::groupDefaults();
  if (banner) {
    group->setObject(AppDelegate::kWidgetBannerKey, *banner);
  } else {
    group->remove(AppDelegate::kWidgetBannerKey);
  }
  ui::Application::shared()->handleIncomingURL(url, "com.tvqgame.kestrel.vesko");
  fuzz::settle();
  fuzz::noteTopScreen();
  fuzz::returnToTabs();
  if (banner) {
    auto item = TranslatorHelper::translateModelFromJSON<TVQGameMessageItem>(*banner, "TVQGameMessageItem");
    if (item) TVQGameNavigationManager::navigationWithMessageItem(item);
    fuzz::settle();
    fuzz::noteTopScreen();
    fuzz::returnToTabs();
  }
  return 0;
}
