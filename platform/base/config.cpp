#include "platform/base/config.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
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
};

ConfigState& configState() {
  static ConfigState* s = [] {
    auto* st = new ConfigState();
    registerResetHook([st] {
      std::lock_guard lock(st->mutex);
      st->overrides.clear();
      st->loaded.clear();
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
    if (address.is_string()) s.loaded["service." + name] = address.get<std::string>();
  }
  return true;
}

std::string Config::serviceAddress(const std::string& service) { return get("service." + service, ""); }

std::string Config::caFile() { return get("tls.ca_file", ""); }

void Config::reset() {
  auto& s = configState();
  std::lock_guard lock(s.mutex);
  s.overrides.clear();
  s.loaded.clear();
}

}  // namespace base
