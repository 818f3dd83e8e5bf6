#include "platform/base/config.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>
#include <nlohmann/json.hpp>

#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/process_state.h"

namespace base {
namespace {

struct ConfigState {
  std::mutex mutex;
  std::map<std::string, std::string> overrides;  // set()
  std::map<std::string, std::string> loaded;     // files
  std::map<std::string, std::string> moved;      // a moved service's former host:port → its host:port now
  std::atomic<bool> anyMoved{false};
};

ConfigState& configState() {
  static ConfigState* s = [] {
    auto* st = new ConfigState();
    registerResetHook([st] {
      std::lock_guard lock(st->mutex);
      st->overrides.clear();
      st->loaded.clear();
      st->moved.clear();
      st->anyMoved = false;
    });
    return st;
  }();
  return *s;
}

// The environment variable that overrides `key`: "KESTREL_" and the key in capitals, with
// "." and "-" as "_", written into `out` (room for 9 more characters than the key).
void writeEnvironmentName(const std::string& key, char* out) {
  std::memcpy(out, "KESTREL_", 8);
  size_t at = 8;
  for (char c : key) {
    out[at++] = (c == '.' || c == '-') ? '_' : (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  out[at] = '\0';
}

void flatten(const nlohmann::json& value, const std::string& prefix, std::map<std::string, std::string>& out) {
  if (value.is_object()) {
    for (auto& [k, v] : value.items()) flatten(v, prefix.empty() ? k : prefix + "." + k, out);
  } else if (value.is_string()) {
    out[prefix] = value.get<std::string>();
  } else if (!value.is_null() && !prefix.empty()) {
    out[prefix] = value.dump();
  }
}

// Where the authority ("127.0.0.1:41234") of "https://127.0.0.1:41234/path?q" starts and how
// long it is; a length of 0 for an address with none. A service is found by it whatever the
// scheme: its websocket ("wss://") has the same host and port as its HTTPS address.
std::pair<size_t, size_t> authorityOf(const std::string& address) {
  auto scheme = address.find("://");
  if (scheme == std::string::npos || scheme == 0) return {0, 0};
  auto end = address.find_first_of("/?#", scheme + 3);
  if (end == std::string::npos) end = address.size();
  return {scheme + 3, end - scheme - 3};
}

std::string authorityText(const std::string& address) {
  auto [at, length] = authorityOf(address);
  return address.substr(at, length);
}

std::optional<nlohmann::json> readJson(const std::string& path) {
  auto text = files::read(path);
  if (!text) return std::nullopt;
  auto parsed = nlohmann::json::parse(*text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    log::warning("config", "ignoring an unreadable configuration file: " + path);
    return std::nullopt;
  }
  return parsed;
}

}  // namespace

std::optional<std::string> Config::get(const std::string& key) {
  std::string value;
  if (!appendValue(key, value)) return std::nullopt;
  return value;
}

bool Config::appendValue(const std::string& key, std::string& out) {
  // The variable's name is written on the stack for the usual short keys (read often: the
  // signing keys are read for every signed request).
  char onStack[96];
  std::vector<char> onHeap;
  char* name = onStack;
  if (key.size() + 9 > sizeof onStack) {
    onHeap.resize(key.size() + 9);
    name = onHeap.data();
  }
  writeEnvironmentName(key, name);
  if (const char* env = std::getenv(name)) {
    out += env;
    return true;
  }
  auto& s = configState();
  std::lock_guard lock(s.mutex);
  if (auto it = s.overrides.find(key); it != s.overrides.end()) {
    out += it->second;
    return true;
  }
  if (auto it = s.loaded.find(key); it != s.loaded.end()) {
    out += it->second;
    return true;
  }
  return false;
}

std::string Config::get(const std::string& key, const std::string& fallback) {
  auto value = get(key);
  return value ? *value : fallback;
}

void Config::set(const std::string& key, const std::string& value) {
  auto& s = configState();
  std::lock_guard lock(s.mutex);
  s.overrides[key] = value;
}

void Config::unset(const std::string& key) {
  auto& s = configState();
  std::lock_guard lock(s.mutex);
  s.overrides.erase(key);
}

bool Config::loadFile(const std::string& path) {
  auto parsed = readJson(path);
  if (!parsed) return false;
  std::map<std::string, std::string> flat;
  flatten(*parsed, "", flat);
  auto& s = configState();
  std::lock_guard lock(s.mutex);
  for (auto& [k, v] : flat) s.loaded[k] = v;
  return true;
}

bool Config::loadServicesFile(const std::string& path) {
  auto parsed = readJson(path);
  if (!parsed) return false;
  auto& s = configState();
  std::lock_guard lock(s.mutex);
  for (auto& [name, address] : parsed->items()) {
    if (!address.is_string()) continue;
    std::string& kept = s.loaded["service." + name];
    const std::string& now = address.get_ref<const std::string&>();
    auto before = authorityText(kept);
    auto after = authorityText(now);
    if (!before.empty() && !after.empty() && before != after) {
      // Earlier moves to the former origin go on to the new one; a service back where it was is no move.
      for (auto& [from, to] : s.moved) {
        if (to == before) to = after;
      }
      s.moved[before] = after;
      s.moved.erase(after);
      s.anyMoved = !s.moved.empty();
    }
    kept = now;
  }
  return true;
}

std::string Config::currentAddress(const std::string& address) {
  auto& s = configState();
  if (!s.anyMoved.load(std::memory_order_relaxed)) return address;
  auto [at, length] = authorityOf(address);
  if (length == 0) return address;
  std::lock_guard lock(s.mutex);
  auto it = s.moved.find(address.substr(at, length));
  if (it == s.moved.end()) return address;
  return address.substr(0, at) + it->second + address.substr(at + length);
}

std::string Config::serviceAddress(const std::string& service) { return get("service." + service, ""); }

std::string Config::caFile() { return get("tls.ca_file", ""); }

void Config::reset() {
  auto& s = configState();
  std::lock_guard lock(s.mutex);
  s.overrides.clear();
  s.loaded.clear();
  s.moved.clear();
  s.anyMoved = false;
}

}  // namespace base
