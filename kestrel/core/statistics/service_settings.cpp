#include "kestrel/core/statistics/service_settings.h"

#include <vector>

#include "platform/base/config.h"

namespace service_settings {
namespace {

// Every setting, in the order the line names them.
constexpr const char* kServiceSettingsKeys[] = {
    "analytics.app_key",  "share.app_key",      "share.wechat.app_id", "share.wechat.app_secret",
    "share.qq.app_id",    "share.qq.app_key",   "share.redirect_url",  "share.weibo.redirect_url",
};

// A social service and the settings sharing to it and signing in with it need: the share SDK's
// own key, its identity there, and the address it returns to.
struct ServiceSettingsSocial {
  const char* name;
  std::vector<const char*> keys;
};
const std::vector<ServiceSettingsSocial>& serviceSettingsSocial() {
  static const std::vector<ServiceSettingsSocial> services = {
      {"the messenger", {"share.app_key", "share.wechat.app_id", "share.wechat.app_secret", "share.redirect_url"}},
      {"QQ", {"share.app_key", "share.qq.app_id", "share.qq.app_key", "share.redirect_url"}},
      {"the microblog", {"share.app_key", "share.weibo.redirect_url"}},
  };
  return services;
}

bool serviceSettingIsSet(const char* key) { return !base::Config::get(key, "").empty(); }

// "a", "a and b", "a, b and c".
std::string serviceSettingsList(const std::vector<std::string>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

}  // namespace

std::optional<std::string> unsetNotice() {
  std::string names;
  for (const char* key : kServiceSettingsKeys) {
    if (!serviceSettingIsSet(key)) names += (names.empty() ? "" : ", ") + std::string(key);
  }
  if (names.empty()) return std::nullopt;
  std::vector<std::string> off;
  if (!serviceSettingIsSet("analytics.app_key")) off.emplace_back("usage statistics");
  std::vector<std::string> services;
  for (const auto& service : serviceSettingsSocial()) {
    for (const char* key : service.keys) {
      if (!serviceSettingIsSet(key)) {
        services.emplace_back(service.name);
        break;
      }
    }
  }
  if (!services.empty()) off.push_back("sharing to and signing in with " + serviceSettingsList(services));
  std::string line = "sharing and statistics settings not set: " + names + "; off: ";
  for (size_t i = 0; i < off.size(); ++i) line += (i > 0 ? "; " : "") + off[i];
  return line;
}

}  // namespace service_settings
