#pragma once
// The state every service shares: the SQLite store and its seed, the injected faults, the
// clock skew of the token time source, the SMS codes sent, the push messages queued and the
// rates of acts that anyone may repeat.
// Every method is thread-safe (each service runs on its own thread).
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/error.h"
#include "services/core/faults.h"
#include "services/core/request_log.h"
#include "services/core/store.h"

namespace services {

struct Request;

// The header that carries the admin token.
inline constexpr const char* kAdminTokenHeader = "X-Kestrel-Admin-Token";

class Context {
 public:
  Context(std::string dataDir, std::string seedDir);
  ~Context();

  const std::string& dataDir() const { return dataDir_; }
  const std::string& seedDir() const { return seedDir_; }

  // Opens the store under the data folder, creates the tables of `schema` and, when the
  // store is new, loads the seed.
  bool open(std::vector<std::string> schema, base::Error* error = nullptr);
  Store& store() { return store_; }
  FaultTable& faults() { return faults_; }
  // One line per request, under <data>/logs.
  RequestLog& requestLog() { return requestLog_; }
  // What sees every request a service answers (not the admin calls), on that service's thread,
  // before its reply goes: for a test in the same process that checks what the app sent,
  // secrets included (the log leaves them out). None by default.
  void setRequestWatcher(std::function<void(const Request&)> watcher);
  void watchRequest(const Request& request) const;
  // The bytes of reply bodies a service has sent since the start (a HEAD, a 304 or a byte range
  // sends what it carries): what its clients' requests cost.
  void countBodyBytesSent(const std::string& service, std::uint64_t bytes);
  std::uint64_t bodyBytesSent(const std::string& service) const;

  // Back to the seed: a fresh store, no faults, no skew, no SMS codes, no queued pushes, no
  // acts counted.
  bool reset(base::Error* error = nullptr);

  // The services' time in seconds since 1970: the real time plus the skew.
  double now() const;
  void setClockSkew(double seconds);
  double clockSkew() const;

  // Sends a code to a phone number: the message reaches the SMS device (a push of
  // {"sms": {"from", "text"}} for its device token, which its push SDK shows as a banner) and
  // the request log; the last code per number is kept for /_admin/sms. The program's own log
  // shows the number only.
  void recordSms(const std::string& phone, const std::string& code);
  std::optional<std::string> lastSmsCode(const std::string& phone) const;
  // The device that receives the SMS these services send, as the phone of every number: a push
  // device token (hex), empty for none (the default: the codes are then in the request log
  // only).
  void setSmsDevice(const std::string& deviceToken);
  std::string smsDevice() const;

  // Push messages waiting for a device token or alias, oldest first.
  void enqueuePush(const std::string& target, const nlohmann::json& message);
  std::vector<nlohmann::json> takePushes(const std::string& target);
  size_t pendingPushes(const std::string& target) const;

  // Whether `subject` (an address, an account) may do `act` once more: at most `limit` times
  // in a window of `window` seconds of the services' clock that starts at its first time.
  // Counted when allowed. Subjects whose window has passed are forgotten.
  bool allowAct(const std::string& act, const std::string& subject, int limit, double window);

  // The secret every /_admin/ call must carry (header kAdminTokenHeader); empty: no admin calls.
  void setAdminToken(std::string token);
  std::string adminToken() const;

  // The running services (name → base address), for replies that point at another service.
  void setAddresses(std::map<std::string, std::string> addresses);
  std::map<std::string, std::string> addresses() const;
  std::string address(const std::string& service) const;

 private:
  bool createAndSeed(base::Error* error);
  bool recreateStore(base::Error* error);

  std::string dataDir_;
  std::string seedDir_;
  std::vector<std::string> schema_;
  Store store_;
  FaultTable faults_;
  RequestLog requestLog_;
  mutable std::mutex mutex_;
  double skew_ = 0;
  std::map<std::string, std::string> smsCodes_;
  std::string smsDevice_;
  std::function<void(const Request&)> requestWatcher_;
  std::map<std::string, std::uint64_t> bodyBytesSent_;
  std::map<std::string, std::deque<std::string>> pushes_;
  struct ActCount {
    double ends = 0;
    int count = 0;
  };
  std::map<std::string, ActCount> acts_;  // "<act>\n<subject>"
  std::map<std::string, std::string> addresses_;
  std::string adminToken_;
};

}  // namespace services
