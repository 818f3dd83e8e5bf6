#include "kestrel/core/helpers/shared_change.h"

#include <any>
#include <map>
#include <utility>

#include "kestrel/core/common/account_session.h"
#include "platform/base/notification_center.h"

namespace SharedChange {

void post(Kind kind, std::string key, std::string value) {
  auto change = std::make_shared<Change>(Change{kind, std::move(key), std::move(value), AskedAccount().account()});
  base::NotificationCenter::defaultCenter().post(kSharedChangeNotification, change);
}

void observe(const std::shared_ptr<void>& owner, Kind kind, std::function<void(const Change&)> apply) {
  if (!owner || !apply) return;
  auto& center = base::NotificationCenter::defaultCenter();
  const void* key = owner.get();
  std::weak_ptr<void> weak = owner;
  center.addObserver(key, kSharedChangeNotification, nullptr, [weak, key, kind, apply = std::move(apply)](const base::Notification& note) {
    if (weak.expired()) {
      base::NotificationCenter::defaultCenter().removeObserver(key, kSharedChangeNotification);
      return;
    }
    auto change = std::static_pointer_cast<const Change>(note.object);
    if (!change || change->kind != kind || !AskedAccount(change->account).isCurrent()) return;
    apply(*change);
  });
}

}  // namespace SharedChange
