#pragma once
// What the account and token side asks of pieces built elsewhere: an alert of the UI kit
// and the share wrapper's Weibo authorisation. The default bridge only records each
// request (tests read the record); the app installs the real one once those pieces exist.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class AccountShellBridge {
 public:
  struct Alert {
    std::optional<std::string> title;
    std::string message;
    std::vector<std::string> buttons;
  };

  virtual ~AccountShellBridge() = default;

  // The installed bridge (the recording default until one is installed).
  static std::shared_ptr<AccountShellBridge> shared();
  static void install(std::shared_ptr<AccountShellBridge> bridge);

  virtual void showAlert(const Alert& alert);
  // Drops the stored Weibo authorisation (-[TVQShareManager unOauthWeibo]).
  virtual void unOauthWeibo();

  std::vector<Alert> shownAlerts() const;
  int weiboAuthorisationsDropped() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Alert> alerts_;
  int weiboDropped_ = 0;
};
