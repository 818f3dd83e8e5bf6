// A remote push as the app receives it (the push SDK delivering its payload): an even first
// byte means the app is in front (an alert asks, and "查看" is tapped), an odd one that it is in
// the background (the notification is shown, then tapped); the rest is the payload.
#include <nlohmann/json.hpp>

#include "fuzz/app_shell.h"
#include "fuzz/fuzz_target.h"
#include "kestrel/app/app_delegate.h"
#include "platform/base/json.h"
#include "platform/sdk/push.h"
#include "platform/ui/components/alert_view.h"

KESTREL_FUZZ_SET_UP(push_payloads) { fuzz::launchedApp(); }

KESTREL_FUZZ_TARGET(push_payloads) {
  fuzz::launchedApp();
  fuzz::Input input(data, size);
  const bool inFront = input.choose(2) == 0;
  auto payload = base::JSON::parse(input.rest());
  if (!payload) return 0;
  auto push = sdk::PushService::shared();
  if (inFront) {
    push->setApplicationState(sdk::ApplicationState::Active);
    push->deliver(*payload);
    if (auto alert = fuzz::launchedApp()->shownAlert(); alert && alert->isVisible()) alert->tapButtonAtIndex(1);
  } else {
    push->setApplicationState(sdk::ApplicationState::Background);
    push->deliver(*payload);
    if (!push->shownNotifications().empty()) push->openNotification(push->shownNotifications().size() - 1);
  }
  fuzz::settle();
  fuzz::noteTopScreen();
  fuzz::returnToTabs();
  return 0;
}
