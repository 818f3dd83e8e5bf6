/*
 * Holds each observer as a shared Registration in a mutex-guarded list; adding pushes one, and
 * removing erases the matching ones and marks them inactive. post copies the matching
 * registrations under the lock, then calls their blocks with the lock released, so a block may add
 * or remove observers or post again without deadlocking. The active flag, checked again before
 * each call, stops a registration removed during a post from running afterwards. The default
 * center is made once, never deleted, and emptied by the process-state reset hook.
 */
#include "platform/base/notification_center.h"

#include "platform/base/process_state.h"

namespace base {

NotificationCenter& NotificationCenter::defaultCenter() {
  // Allocated and never deleted, so the center is not destroyed at program exit.
  static NotificationCenter* center = [] {
    auto* c = new NotificationCenter();
    registerResetHook([c] { c->removeAll(); });
    return c;
  }();
  return *center;
}

NotificationCenter::Token NotificationCenter::addObserver(const std::string& name, const void* sender, Block block) {
  auto registration = std::make_shared<Registration>();
  // A token registration uses its own address as its observer key, which no other live object
  // shares.
  registration->observer = registration.get();
  registration->name = name;
  registration->sender = sender;
  registration->block = std::move(block);
  std::lock_guard lock(mutex_);
  registrations_.push_back(registration);
  return registration;
}

NotificationCenter::Token NotificationCenter::addObserver(std::weak_ptr<const void> owner, const std::string& name,
                                                          const void* sender, Block block) {
  // The block holds its own registration weakly: the registration is what holds the block.
  auto self = std::make_shared<std::weak_ptr<void>>();
  // Once the owner has expired, the next matching post removes this registration instead of
  // running the block; until then it stays in the list and is counted by observerCount.
  auto token = addObserver(name, sender, [this, owner = std::move(owner), self, block = std::move(block)](const Notification& n) {
    if (owner.expired()) {
      removeObserver(self->lock());
      return;
    }
    block(n);
  });
  *self = token;
  return token;
}

void NotificationCenter::addObserver(const void* observer, const std::string& name, const void* sender, Block block) {
  auto registration = std::make_shared<Registration>();
  registration->observer = observer;
  registration->name = name;
  registration->sender = sender;
  registration->block = std::move(block);
  std::lock_guard lock(mutex_);
  registrations_.push_back(registration);
}

void NotificationCenter::removeObserver(const Token& token) {
  if (!token) return;
  std::lock_guard lock(mutex_);
  std::erase_if(registrations_, [&](auto& r) {
    if (r.get() != token.get()) return false;
    r->active = false;
    return true;
  });
}

void NotificationCenter::removeObserver(const void* observer) {
  std::lock_guard lock(mutex_);
  std::erase_if(registrations_, [&](auto& r) {
    if (r->observer != observer) return false;
    r->active = false;
    return true;
  });
}

void NotificationCenter::removeObserver(const void* observer, const std::string& name, const void* sender) {
  std::lock_guard lock(mutex_);
  std::erase_if(registrations_, [&](auto& r) {
    if (r->observer != observer) return false;
    // An empty name or a null sender acts as a wildcard, so removeObserver(obs, "", nullptr)
    // removes every registration of obs.
    if (!name.empty() && r->name != name) return false;
    if (sender != nullptr && r->sender != sender) return false;
    r->active = false;
    return true;
  });
}

void NotificationCenter::post(const std::string& name, std::shared_ptr<void> object,
                              std::map<std::string, std::any> userInfo) {
  post(Notification{name, std::move(object), std::move(userInfo)});
}

void NotificationCenter::post(const Notification& notification) {
  std::vector<std::shared_ptr<Registration>> matching;
  {
    std::lock_guard lock(mutex_);
    for (auto& r : registrations_) {
      // A registration with an empty name or a null sender matches any notification name or
      // object.
      if (!r->name.empty() && r->name != notification.name) continue;
      if (r->sender != nullptr && r->sender != notification.object.get()) continue;
      matching.push_back(r);
    }
  }
  for (auto& r : matching) {
    // A registration removed by an earlier observer of this same post is skipped.
    bool active;
    {
      std::lock_guard lock(mutex_);
      active = r->active;
    }
    // The block runs outside the lock, so a registration removed by another thread just after this
    // check may still run once.
    if (active && r->block) r->block(notification);
  }
}

size_t NotificationCenter::observerCount() const {
  std::lock_guard lock(mutex_);
  return registrations_.size();
}

void NotificationCenter::removeAll() {
  std::vector<std::shared_ptr<Registration>> old;
  {
    std::lock_guard lock(mutex_);
    for (auto& r : registrations_) r->active = false;
    // The registrations, and the objects their blocks capture, are released when old leaves scope
    // after the lock is dropped, so their destructors run without the mutex held.
    old.swap(registrations_);
  }
}

}  // namespace base
