#include "kestrel/core/helpers/account_change.h"

#include "platform/base/notification_center.h"
#include "platform/base/process_state.h"
#include "platform/base/reply_scope.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controllers/page_reply_scope.h"
#include "platform/ui/controllers/view_controller.h"

namespace AccountChange {

namespace {

// Whether a telling is queued (a process-state reset drops it with the queue).
struct Telling {
  bool queued = false;
};

std::shared_ptr<Telling> telling() {
  static base::SingletonSlot<Telling> slot;
  return slot.get();
}

}  // namespace

void post() {
  auto state = telling();
  if (state->queued) return;
  state->queued = true;
  // Queued outside the running reply: the screens hear it as their own code.
  base::ReplyScope::Detached detached;
  base::RunLoop::main().async([weak = std::weak_ptr<Telling>(state)] {
    auto state = weak.lock();
    if (!state || !state->queued) return;
    state->queued = false;
    base::NotificationCenter::defaultCenter().post(kAccountChangedNotification);
  });
}

void observe(const std::shared_ptr<ui::ViewController>& page, std::function<void(ui::ViewController& page)> changed) {
  if (!page || !changed) return;
  std::weak_ptr<ui::ViewController> weak = page;
  base::NotificationCenter::defaultCenter().addObserver(
      page, kAccountChangedNotification, nullptr, [weak, changed = std::move(changed)](const base::Notification&) {
        auto page = weak.lock();
        if (!page) return;
        ui::PageReplyScope::AsPage asPage(page);
        changed(*page);
      });
}

}  // namespace AccountChange
