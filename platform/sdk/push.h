#pragma once
// Remote pushes: the push SDK the app starts (device token, alias, tags) and the delivery of
// payloads to the application's remote-notification handler.
//
// The SDK talks to kestrel-services' "push" service (setting "service.push"): it registers
// the device token with this install's id (a random secret made once and kept in the
// sandbox), sets the alias and tags, and fetches the payloads queued for the device or its
// alias every pollInterval() seconds of the run loop's clock (and once right after
// registering). An alias other than "" is set only with its account's proof: the account and
// its login token, which the service checks.
// The service knows the device only once a registration succeeded: until then alias and tag
// requests wait, in the order made, and go once it does (their callbacks with them), and no
// fetch is made. A failed registration is told to its caller, who registers again. Each payload reaches the handler by the application's state:
//   active      handler(payload, Active)
//   background  handler(payload, Background), and it waits as a shown notification
//   not running it waits as a shown notification only
// Opening a shown notification (the user taps it) gives handler(payload, Inactive) in the
// background, and makes it the launch notification when the app is not running (kept in the
// sandbox, so the next launch finds it).
//
// The same channel brings what the services send the device itself, never the app: a text
// message {"sms": {"from", "text"}} shows as the system's banner (ui::NotificationBanner).
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/run_loop.h"

namespace sdk {

enum class ApplicationState { Active, Inactive, Background, NotRunning };

// Result codes of alias and tag requests.
inline constexpr int kPushResultSuccess = 0;
inline constexpr int kPushResultRetry = 6002;  // the service could not be reached: try again
inline constexpr int kPushResultFailed = 6003;  // the service refused or answered nonsense

class RemoteNotificationHandler {
 public:
  virtual ~RemoteNotificationHandler() = default;
  virtual void didReceiveRemoteNotification(const nlohmann::json& payload, ApplicationState state) = 0;
};

// Who may take an alias: the account it is made from and that account's login token.
struct AliasProof {
  std::string account;
  std::string loginToken;
};

class PushService : public std::enable_shared_from_this<PushService> {
 public:
  using AliasCallback = std::function<void(int code, const std::set<std::string>& tags, const std::string& alias)>;

  static std::shared_ptr<PushService> shared();
  ~PushService();

  // Starts the SDK with the application's key.
  void start(const std::string& appKey, bool production = true);
  bool isStarted() const { return !appKey_.empty(); }
  // The device token (raw bytes) from the application's registration, registered with the
  // service; `done` hears the result code on the main queue (kPushResultSuccess once the service
  // knows the device).
  void registerDeviceToken(const std::string& tokenBytes, std::function<void(int code)> done = nullptr);
  // Lower-case hex of the token, empty before registration.
  const std::string& deviceToken() const { return tokenHex_; }
  // Whether the service knows this device (its last registration succeeded).
  bool isRegistered() const { return registered_; }
  // The callback runs once on the main queue: when the device is registered, or once it is.
  void setAlias(const std::string& alias, const AliasProof& proof, AliasCallback callback);
  void setTags(const std::set<std::string>& tags, const std::string& alias, const AliasProof& proof,
               AliasCallback callback);
  // The app hands every received payload to the SDK (kept for tests).
  void handleRemoteNotification(const nlohmann::json& payload);
  const std::vector<nlohmann::json>& handledNotifications() const { return handled_; }
  void stop();

  // ---- Delivery ------------------------------------------------------------------------------
  void setNotificationHandler(std::weak_ptr<RemoteNotificationHandler> handler) { handler_ = std::move(handler); }
  ApplicationState applicationState() const { return state_; }
  void setApplicationState(ApplicationState state) { state_ = state; }
  double pollInterval() const { return pollInterval_; }
  void setPollInterval(double seconds);
  // Fetches now (when registered and no fetch is running).
  void poll();
  // Fetches finished so far.
  int completedFetches() const { return fetches_; }
  // A payload arrives (from the service, or handed in by a test): a text message for the
  // device goes to its banner, anything else to the app as above.
  void deliver(const nlohmann::json& payload);
  // Notifications shown and not opened yet, oldest first.
  const std::vector<nlohmann::json>& shownNotifications() const { return shown_; }
  bool openNotification(size_t index);
  // The notification the app was launched from, once (read from the sandbox).
  std::optional<nlohmann::json> takeLaunchNotification();

 private:
  std::string endpoint(const std::string& path) const;
  // This install's id, made on first use.
  std::string installId();
  void post(const std::string& path, nlohmann::json body, std::function<void(int code, const nlohmann::json& reply)> done);
  void schedulePolling();
  // A request to the service; `answered` (may be empty) runs once its callback has.
  using Send = std::function<void(std::function<void()> answered)>;
  // Sends now when the device is registered and nothing waits, else once it is, in turn.
  void whenRegistered(Send send);
  void sendWaiting();

  std::string appKey_;
  std::string tokenHex_;
  std::weak_ptr<RemoteNotificationHandler> handler_;
  ApplicationState state_ = ApplicationState::Active;
  double pollInterval_ = 5;
  bool polling_ = false;
  bool registered_ = false;
  // Requests made before the device was registered, oldest first.
  std::vector<Send> waiting_;
  bool sendingWaiting_ = false;
  int fetches_ = 0;
  std::shared_ptr<base::Timer> timer_;
  std::vector<nlohmann::json> shown_;
  std::vector<nlohmann::json> handled_;
};

}  // namespace sdk
