#pragma once
// Named notifications with an optional sender object and user info, delivered
// synchronously on the posting thread to every matching observer.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace base {

// Posted when the system's memory runs short (ui::ViewController::simulateMemoryWarning posts
// it): caches let go of what they can make again.
inline constexpr const char* kApplicationDidReceiveMemoryWarningNotification =
    "ApplicationDidReceiveMemoryWarningNotification";

struct Notification {
  std::string name;
  std::shared_ptr<void> object;  // the sender, may be null
  std::map<std::string, std::any> userInfo;

  // A user-info value of type T, or `fallback` when absent or of another type.
  template <class T>
  T value(const std::string& key, T fallback = T{}) const {
    auto it = userInfo.find(key);
    if (it == userInfo.end()) return fallback;
    if (auto* v = std::any_cast<T>(&it->second)) return *v;
    return fallback;
  }
};

class NotificationCenter {
 public:
  using Block = std::function<void(const Notification&)>;
  // Identifies one registration; pass it to removeObserver to end it.
  using Token = std::shared_ptr<void>;

  static NotificationCenter& defaultCenter();

  // Block form. An empty name matches every notification; a null sender matches every
  // sender. The registration lasts until removed (dropping the token does not end it).
  Token addObserver(const std::string& name, const void* sender, Block block);
  // Observer form: registrations are grouped under `observer` so that all of them can
  // be removed at once.
  void addObserver(const void* observer, const std::string& name, const void* sender, Block block);
  // Owner form: the block runs for as long as `owner` lives; the registration ends by itself at
  // the first notification after the owner is gone (by its own token: never a registration of
  // another owner made later at the same address).
  Token addObserver(std::weak_ptr<const void> owner, const std::string& name, const void* sender, Block block);
  // Member-function form with a weakly held observer: the registration ends by itself
  // once the observer is gone.
  template <class T>
  void addObserver(const std::shared_ptr<T>& observer, void (T::*method)(const Notification&),
                   const std::string& name, const void* sender = nullptr) {
    std::weak_ptr<T> weak = observer;
    const void* key = observer.get();
    addObserver(key, name, sender, [this, weak, method, key](const Notification& n) {
      if (auto strong = weak.lock()) {
        ((*strong).*method)(n);
      } else {
        removeObserver(key);
      }
    });
  }

  void removeObserver(const Token& token);
  // Every registration of the observer.
  void removeObserver(const void* observer);
  // The observer's registrations for a name (and sender, when given).
  void removeObserver(const void* observer, const std::string& name, const void* sender = nullptr);

  void post(const std::string& name, std::shared_ptr<void> object = nullptr,
            std::map<std::string, std::any> userInfo = {});
  void post(const Notification& notification);

  // Number of live registrations (for tests).
  size_t observerCount() const;
  void removeAll();

 private:
  struct Registration {
    const void* observer = nullptr;
    std::string name;
    const void* sender = nullptr;
    Block block;
    bool active = true;
  };
  mutable std::recursive_mutex mutex_;
  std::vector<std::shared_ptr<Registration>> registrations_;
};

}  // namespace base
