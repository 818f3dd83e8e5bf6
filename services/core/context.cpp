/*
 * Holds the state every service shares. This includes a Store file in the data directory, which is
 * rebuilt from the schema and seed when the file is missing or on reset. It also holds in-memory
 * SMS codes, push queues, act counters, the clock skew, addresses, the admin token, the request
 * watcher and byte counters. All of that in-memory state is guarded by the single mutex_, while
 * faults_ locks for itself. open must run before the store is used.
 */
#include "services/core/context.h"

#include <chrono>

#include <nlohmann/json.hpp>

#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/text.h"
#include "services/core/admin.h"
#include "services/core/redact.h"
#include "services/core/reply.h"
#include "services/core/request.h"
#include "services/core/seed.h"

namespace services {
namespace {

constexpr const char* kStoreFile = "services.sqlite";
// Past this many subjects counted, those whose window has passed are dropped.
constexpr size_t kMostActSubjects = 4096;
// The number the services' text messages come from (the app's "support.sms" number).
constexpr const char* kSmsSender = "1069012345";

}  // namespace

// requestLog_ can be built from dataDir_ because dataDir_ is declared first in the class, and
// members are initialised in declaration order.
Context::Context(std::string dataDir, std::string seedDir)
    : dataDir_(std::move(dataDir)), seedDir_(std::move(seedDir)), requestLog_(base::files::join(dataDir_, "logs")) {}

Context::~Context() { store_.close(); }

// An existing store file is reused and only has the schema run over it, so every schema statement
// must be safe to repeat on a populated store. The seed is loaded only when the file was missing.
bool Context::open(std::vector<std::string> schema, base::Error* error) {
  schema_ = std::move(schema);
  if (!base::files::createDirectories(dataDir_)) {
    if (error) *error = base::Error("kestrel-services.store", 1, "cannot create " + dataDir_);
    return false;
  }
  std::string path = base::files::join(dataDir_, kStoreFile);
  if (base::files::exists(path)) {
    if (!store_.open(path, error)) return false;
    for (const auto& sql : schema_) {
      if (!store_.execute(sql, error)) return false;
    }
    return true;
  }
  return createAndSeed(error);
}

bool Context::createAndSeed(base::Error* error) {
  return store_.exclusively([&] { return recreateStore(error); });
}

bool Context::recreateStore(base::Error* error) {
  std::string path = base::files::join(dataDir_, kStoreFile);
  store_.close();
  // The WAL, shared-memory and journal side files are deleted as well, so SQLite cannot attach an
  // old journal to the new database.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) base::files::remove(path + suffix);
  bool ok = store_.open(path, error);
  for (size_t i = 0; ok && i < schema_.size(); ++i) ok = store_.execute(schema_[i], error);
  ok = ok && loadSeed(store_, seedDir_, error);
  if (!ok) {
    // A half-made store would pass for seeded on the next start.
    store_.close();
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) base::files::remove(path + suffix);
  }
  return ok;
}

bool Context::reset(base::Error* error) {
  // faults_ is cleared outside mutex_ because it has its own lock, and the store is rebuilt last.
  // The SMS device, admin token, addresses, watcher and byte counters are kept across a reset.
  faults_.clear();
  {
    std::lock_guard lock(mutex_);
    skew_ = 0;
    smsCodes_.clear();
    pushes_.clear();
    acts_.clear();
  }
  return createAndSeed(error);
}

double Context::now() const {
  using namespace std::chrono;
  double real = duration<double>(system_clock::now().time_since_epoch()).count();
  return real + clockSkew();
}

void Context::setClockSkew(double seconds) {
  std::lock_guard lock(mutex_);
  skew_ = seconds;
}

double Context::clockSkew() const {
  std::lock_guard lock(mutex_);
  return skew_;
}

void Context::recordSms(const std::string& phone, const std::string& code) {
  const std::string text = "您的验证码是" + code + "，请勿告诉他人。";
  std::string device;
  {
    std::lock_guard lock(mutex_);
    // A newer code for the same phone replaces the earlier one.
    smsCodes_[phone] = code;
    device = smsDevice_;
  }
  // The device is copied while the lock is held, and the push is queued after the lock is
  // released, because enqueuePush takes mutex_ itself and std::mutex is not recursive.
  if (!device.empty()) enqueuePush(pushTokenKey(device), {{"sms", {{"from", kSmsSender}, {"text", text}}}});
  requestLog_.write("sms to " + maskPhone(phone) + " from " + kSmsSender + ": " + text);
  base::log::info("kestrel-services", "SMS sent to " + maskPhone(phone) + (device.empty() ? "" : " (and its device)") +
                                          ", written in " + requestLog_.path());
}

void Context::setSmsDevice(const std::string& deviceToken) {
  std::lock_guard lock(mutex_);
  // The token is stored in lower case, so one device token written in upper- or lower-case hex
  // names the same device.
  smsDevice_ = base::text::asciiLower(deviceToken);
}

std::string Context::smsDevice() const {
  std::lock_guard lock(mutex_);
  return smsDevice_;
}

std::optional<std::string> Context::lastSmsCode(const std::string& phone) const {
  std::lock_guard lock(mutex_);
  auto it = smsCodes_.find(phone);
  if (it == smsCodes_.end()) return std::nullopt;
  return it->second;
}

void Context::enqueuePush(const std::string& target, const nlohmann::json& message) {
  std::lock_guard lock(mutex_);
  pushes_[target].push_back(jsonText(message));
}

// Removes the target's whole queue. Each stored text is parsed back into JSON, and a text that
// fails to parse is dropped rather than returned.
std::vector<nlohmann::json> Context::takePushes(const std::string& target) {
  std::lock_guard lock(mutex_);
  std::vector<nlohmann::json> out;
  auto it = pushes_.find(target);
  if (it == pushes_.end()) return out;
  for (const auto& text : it->second) {
    nlohmann::json message;
    if (parseJson(text, message)) out.push_back(std::move(message));
  }
  pushes_.erase(it);
  return out;
}

size_t Context::pendingPushes(const std::string& target) const {
  std::lock_guard lock(mutex_);
  auto it = pushes_.find(target);
  return it == pushes_.end() ? 0 : it->second.size();
}

// Example with limit 3 and window 60: the first call at t=0 opens a window ending at 60. Calls at
// t=0, 10 and 20 pass, and a call at t=30 is refused. The first call at t>=60 starts a new window,
// counting from 1. Refused calls are not counted.
bool Context::allowAct(const std::string& act, const std::string& subject, int limit, double window) {
  // now() is read before mutex_ is taken because clockSkew() locks mutex_ itself.
  const double at = now();
  std::lock_guard lock(mutex_);
  // Pruning happens only once the map reaches kMostActSubjects, and it removes only entries whose
  // window has ended, so the map can still grow past that size while every window is open.
  if (acts_.size() >= kMostActSubjects) std::erase_if(acts_, [at](const auto& entry) { return entry.second.ends <= at; });
  ActCount& counted = acts_[act + "\n" + subject];
  if (counted.ends <= at) counted = ActCount{at + window, 0};
  if (counted.count >= limit) return false;
  ++counted.count;
  return true;
}

void Context::setAdminToken(std::string token) {
  std::lock_guard lock(mutex_);
  adminToken_ = std::move(token);
}

void Context::setRequestWatcher(std::function<void(const Request&)> watcher) {
  std::lock_guard lock(mutex_);
  requestWatcher_ = std::move(watcher);
}

// The watcher is copied while the lock is held and called after it is released, so the watcher can
// call back into Context without deadlocking, and a slow watcher does not hold up other threads.
void Context::watchRequest(const Request& request) const {
  std::function<void(const Request&)> watcher;
  {
    std::lock_guard lock(mutex_);
    watcher = requestWatcher_;
  }
  if (watcher) watcher(request);
}

void Context::countBodyBytesSent(const std::string& service, std::uint64_t bytes) {
  std::lock_guard lock(mutex_);
  bodyBytesSent_[service] += bytes;
}

std::uint64_t Context::bodyBytesSent(const std::string& service) const {
  std::lock_guard lock(mutex_);
  auto it = bodyBytesSent_.find(service);
  return it == bodyBytesSent_.end() ? 0 : it->second;
}

std::string Context::adminToken() const {
  std::lock_guard lock(mutex_);
  return adminToken_;
}

void Context::setAddresses(std::map<std::string, std::string> addresses) {
  std::lock_guard lock(mutex_);
  addresses_ = std::move(addresses);
}

std::map<std::string, std::string> Context::addresses() const {
  std::lock_guard lock(mutex_);
  return addresses_;
}

std::string Context::address(const std::string& service) const {
  std::lock_guard lock(mutex_);
  auto it = addresses_.find(service);
  // An unknown service yields an empty string.
  return it == addresses_.end() ? std::string() : it->second;
}

}  // namespace services
