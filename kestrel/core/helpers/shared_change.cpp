/*
 * Posts each change through the default notification center under one name, and has every observer
 * filter by kind and, for kinds that belong to one account, by whether that account is still
 * current.
 */
#include "kestrel/core/helpers/shared_change.h"

#include <any>
#include <map>
#include <utility>

#include "kestrel/core/common/account_session.h"
#include "kestrel/core/helpers/count_step.h"
#include "platform/base/notification_center.h"

namespace SharedChange {

bool holdsForEveryAccount(Kind kind) {
  switch (kind) {
    // These six kinds reach every account; every other kind reaches only the account it was posted
    // for.
    case Kind::PostDeleted:
    case Kind::PostComments:
    case Kind::ChannelPosts:
    case Kind::PlayerPosts:
    case Kind::PlayerWorks:
    case Kind::Drafts:
      return true;
    default:
      return false;
  }
}

long long Change::step() const {
  // Only the exact texts "1" and "-1" are steps, so "+1", " 1" or "2" all give 0.
  if (value == "1") return 1;
  if (value == "-1") return -1;
  return 0;
}

void post(Kind kind, std::string key, std::string value, unsigned long long asked) {
  // The account is read when the change is posted; an `asked` of 0 takes a fresh askOrder instead.
  auto change = std::make_shared<Change>(
      Change{kind, std::move(key), std::move(value), AskedAccount().account(), asked ? asked : askOrder()});
  base::NotificationCenter::defaultCenter().post(kSharedChangeNotification, change);
}

void observe(const std::shared_ptr<void>& owner, Kind kind, std::function<void(const Change&)> apply) {
  if (!owner || !apply) return;
  base::NotificationCenter::defaultCenter().addObserver(
      owner, kSharedChangeNotification, nullptr, [kind, apply = std::move(apply)](const base::Notification& note) {
        auto change = std::static_pointer_cast<const Change>(note.object);
        if (!change || change->kind != kind) return;
        // A change posted for an account that is no longer current is dropped, so a reply landing
        // after an account switch leaves the new account's screens alone.
        if (!holdsForEveryAccount(kind) && !AskedAccount(change->account).isCurrent()) return;
        apply(*change);
      });
}

}  // namespace SharedChange
