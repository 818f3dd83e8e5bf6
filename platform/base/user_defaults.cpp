/*
 * Stores settings domains as JSON objects in files, one UserDefaults instance per domain name,
 * cached in a process-wide map. Reads look a key up in memory, preferring written values over
 * registered defaults and converting between types loosely. Every write takes the instance mutex
 * and an exclusive lock file, reloads the file so that keys written by another process are kept,
 * changes one key, and rewrites the whole file atomically. A single global counter goes up on
 * every change in any domain, and on a reset, so readers can tell that something changed without
 * knowing what.
 */
#include "platform/base/user_defaults.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <nlohmann/json.hpp>

#include "platform/base/codec.h"
#include "platform/base/files.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/base/process_state.h"
#include "platform/base/sandbox.h"

namespace base {

using nlohmann::json;

namespace {

// Shared by all domains; it says only that something changed, not which domain or key.
std::atomic<std::uint64_t> settingsChangeCount{1};

struct Domains {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<UserDefaults>> byName;
};

Domains& domains() {
  // The map is never freed; its reset hook drops every cached domain and bumps the counter so
  // cached readers know to look again.
  static Domains* d = [] {
    auto* dd = new Domains();
    registerResetHook([dd] {
      std::lock_guard lock(dd->mutex);
      dd->byName.clear();
      settingsChangeCount.fetch_add(1, std::memory_order_acq_rel);
    });
    return dd;
  }();
  return *d;
}

// Holds an exclusive lock on "<settings file>.lock" while it lives, so that a
// read-modify-write by one process (or one instance) never overlaps another's and a key
// written in between is not lost. Without the lock file the write goes ahead unlocked.
class FileLock {
 public:
  explicit FileLock(const std::string& path) {
    // The parent folder is created first so the lock file can be opened before the settings file
    // exists.
    files::createDirectories(files::deletingLastComponent(path));
    fd_ = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    // A wait cut short by a signal is retried; any other failure leaves the loop with no lock
    // held.
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
};

// Binary values are kept as {"$data": "<base64>"} so the file stays JSON.
constexpr const char* kDataKey = "$data";

}  // namespace

std::uint64_t UserDefaults::changeCount() { return settingsChangeCount.load(std::memory_order_acquire); }

// Called after every change of values_ or defaults_, under the domain's lock.
void UserDefaults::noteChange() { settingsChangeCount.fetch_add(1, std::memory_order_acq_rel); }

// The standard domain is keyed by the empty name, which cannot collide with the "suite:" keys. Its
// file is <preferences>/<bundle identifier>.json, and asking for the preferences path also creates
// the home folders.
std::shared_ptr<UserDefaults> UserDefaults::standard() {
  auto& d = domains();
  std::lock_guard lock(d.mutex);
  auto& slot = d.byName[""];
  if (!slot) {
    auto id = Sandbox::bundleInfo().identifier;
    slot = std::make_shared<UserDefaults>(files::join(Sandbox::preferences(), id + ".json"));
  }
  return slot;
}

std::shared_ptr<UserDefaults> UserDefaults::suite(const std::string& name) {
  auto& d = domains();
  std::lock_guard lock(d.mutex);
  auto& slot = d.byName["suite:" + name];
  if (!slot) {
    // A "group." name lives in the shared container: "group.vesko" gives <groups
    // root>/group.vesko/Library/Preferences/group.vesko.json; other names go to
    // <preferences>/<name>.json.
    std::string path = name.rfind("group.", 0) == 0
                           ? files::join(Sandbox::appGroupContainer(name), "Library/Preferences/" + name + ".json")
                           : files::join(Sandbox::preferences(), name + ".json");
    slot = std::make_shared<UserDefaults>(path);
  } else {
    // This re-read happens while the map's lock is held, so other lookups wait on the file read.
    slot->synchronize();  // another process may have written since
  }
  return slot;
}

UserDefaults::UserDefaults(std::string path)
    : path_(std::move(path)), values_(std::make_unique<json>(json::object())),
      defaults_(std::make_unique<json>(json::object())) {
  load();
  // The counter goes up even when no file exists yet.
  noteChange();
}

UserDefaults::~UserDefaults() = default;

// Takes no lock itself; every caller except the constructor holds mutex_. A missing file keeps the
// current values, so a deleted file does not clear memory.
void UserDefaults::load() {
  auto text = files::read(path_);
  if (!text) return;
  // Without exceptions, a parse error is reported as a discarded value instead of a throw.
  auto parsed = json::parse(*text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    log::warning("defaults", "ignoring an unreadable settings file: " + path_);
    return;
  }
  *values_ = std::move(parsed);
  noteChange();
}

bool UserDefaults::synchronize() {
  std::lock_guard lock(mutex_);
  auto text = files::read(path_);
  // A file that does not exist counts as in sync (true) and memory stays as it was; a read failure
  // on an existing file gives false.
  if (!text) return !files::exists(path_);
  auto parsed = json::parse(*text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return false;
  *values_ = std::move(parsed);
  noteChange();
  return true;
}

void UserDefaults::write() {
  // The file is replaced whole; a failed write is only logged and memory keeps the change.
  if (!files::writeAtomic(path_, values_->dump(), 0600)) {
    log::error("defaults", "could not write settings file: " + path_);
  }
}

// Written values hide registered defaults. The pointer points into this instance's JSON and is
// used only while mutex_ is held.
const json* UserDefaults::find(const std::string& key) const {
  auto it = values_->find(key);
  if (it != values_->end()) return &*it;
  auto d = defaults_->find(key);
  if (d != defaults_->end()) return &*d;
  return nullptr;
}

bool UserDefaults::contains(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return find(key) != nullptr;
}

void UserDefaults::remove(const std::string& key) {
  std::lock_guard lock(mutex_);
  FileLock fileLock(path_);
  // Reloading under the file lock keeps keys that another process wrote; the file is rewritten
  // only if the key was there.
  load();
  if (values_->erase(key) > 0) {
    noteChange();
    write();
  }
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto* v = find(key);
  if (!v) return std::nullopt;
  if (v->is_string()) return v->get<std::string>();
  // Integers go through JSON::asString, other numbers through dump(), so 1.5 reads as "1.5";
  // booleans, arrays and objects give nullopt.
  if (v->is_number_integer()) return JSON::asString(*v);
  if (v->is_number()) return v->dump();
  return std::nullopt;
}

long long UserDefaults::integerForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto* v = find(key);
  if (!v) return 0;
  if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
  // A fraction is cut; a number beyond the integers counts as their end.
  if (v->is_number()) return JSON::asInteger(*v);
  if (v->is_string()) {
    try {
      // std::stoll reads a leading number and stops there, so "42abc" gives 42; text with no
      // number, or one out of range, throws and gives 0.
      return std::stoll(v->get<std::string>());
    } catch (...) {
      return 0;
    }
  }
  return 0;
}

double UserDefaults::doubleForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto* v = find(key);
  if (!v) return 0;
  if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
  if (v->is_number()) return v->get<double>();
  if (v->is_string()) {
    try {
      // The same as integers: "2.5x" gives 2.5, "abc" gives 0.
      return std::stod(v->get<std::string>());
    } catch (...) {
      return 0;
    }
  }
  return 0;
}

bool UserDefaults::boolForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto* v = find(key);
  if (!v) return false;
  if (v->is_boolean()) return v->get<bool>();
  if (v->is_number()) return v->get<double>() != 0;
  if (v->is_string()) {
    auto s = v->get<std::string>();
    // Only these four spellings and strings starting with 1–9 are true, so "True", "no" and "0"
    // are false.
    return s == "YES" || s == "yes" || s == "true" || s == "TRUE" || (!s.empty() && s[0] >= '1' && s[0] <= '9');
  }
  return false;
}

std::optional<std::vector<std::uint8_t>> UserDefaults::dataForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto* v = find(key);
  // Only an object of the form {"$data": <string>} counts as data; any other value gives nullopt.
  if (!v || !v->is_object()) return std::nullopt;
  auto it = v->find(kDataKey);
  if (it == v->end() || !it->is_string()) return std::nullopt;
  return codec::base64DecodeBytes(it->get<std::string>());
}

json UserDefaults::objectForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto* v = find(key);
  // Returns a copy, so it stays valid after the lock is released; a missing key gives a JSON null.
  return v ? *v : json();
}

void UserDefaults::setString(const std::string& key, const std::string& value) { setObject(key, value); }
void UserDefaults::setInteger(const std::string& key, long long value) { setObject(key, value); }
void UserDefaults::setDouble(const std::string& key, double value) { setObject(key, value); }
void UserDefaults::setBool(const std::string& key, bool value) { setObject(key, value); }
void UserDefaults::setData(const std::string& key, const std::vector<std::uint8_t>& value) {
  setObject(key, json{{kDataKey, codec::base64Encode(value)}});
}

void UserDefaults::setObject(const std::string& key, const json& value) {
  std::lock_guard lock(mutex_);
  FileLock fileLock(path_);
  load();  // keep what another process wrote since we last read
  // A null value removes the key: setObject(k, json()) acts like remove(k).
  if (value.is_null()) {
    values_->erase(key);
  } else {
    (*values_)[key] = value;
  }
  noteChange();
  // The file is rewritten on every set, even when the value did not change.
  write();
}

// Defaults live only in memory and are never written to the file; load() replaces only values_, so
// they survive reloads. Registering a key again replaces its default, and anything but an object
// is ignored.
void UserDefaults::registerDefaults(const json& defaults) {
  std::lock_guard lock(mutex_);
  if (!defaults.is_object()) return;
  for (auto& [k, v] : defaults.items()) (*defaults_)[k] = v;
  noteChange();
}

}  // namespace base
