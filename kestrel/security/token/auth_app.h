#pragma once
// AuthApp: the token library's list of token apps. Each entry, under its code name, holds
// a display name and the address patterns of that app's services. The list ships as the
// bundle resource "AuthApp.json"; the standard user defaults' "AppListURL" may name a list
// to download in its place. A list downloaded well is used at once and kept on disk
// (Application Support/AuthAppList.json, with its address), so that the next launches start
// from it while it is still the named one; the download is tried again each launch.
//
// Addresses in the list are absolute ("https://host/path") or relative to the token
// service ("/mkey/..."), which the getters resolve against the configured base address.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

class AuthApp {
 public:
  static constexpr const char* kAppListURLKey = "AppListURL";

  // The whole list (read on first use), or null when no list could be read.
  static nlohmann::json getAuthAppNameMap();
  // Stores the address of a list to download, drops the list read so far.
  static void saveAppListURL(const std::string& address);

  // The entry of a code name, or null.
  static nlohmann::json getAuthApp(const std::string& codename);
  // The entry's "Name"; "未知应用" when the code name has no entry.
  static std::optional<std::string> getAuthAppName(const std::string& codename);
  static std::optional<std::string> getAuthAppURL(const std::string& codename);
  static std::optional<std::string> getActiveAppURL(const std::string& codename);
  // The entry's "TimeFixURL", else the default time address; nothing without an entry.
  static std::optional<std::string> getTimeFixURL(const std::string& codename);
  static std::optional<std::string> getQueryURL(const std::string& codename);
  static std::optional<std::string> getLoginURL(const std::string& codename);
  static std::optional<std::string> getVerifyURL(const std::string& codename);
  static std::optional<std::string> getBindURL(const std::string& codename);
  static std::optional<std::string> getUnbindURL(const std::string& codename);
  static std::optional<std::string> getLinkURL(const std::string& codename);
  static std::optional<std::string> getUnlinkURL(const std::string& codename);
  static std::optional<std::string> getLockURL(const std::string& codename);
  static std::optional<std::string> getUnlockURL(const std::string& codename);
  static std::vector<std::string> getCodenameArray();
  // The entry's text under any key, as it stands in the list.
  static std::optional<std::string> getAURL(const std::string& codename, const std::string& key);

  // The token service's base address (configuration key "service.token").
  static std::string tokenServiceAddress();
  // The passport app key that the app and the widget pass to the passport client: 32
  // lower-case letters and digits (configuration key "token.app_key").
  static std::string passportAppKey();
  // The time address of entries without "TimeFixURL" (configuration key
  // "token.default_time_url"; the token service's root by default).
  static std::string defaultTimeFixURL();
  // An address of the list made absolute: a relative one is joined to the token service.
  static std::string resolveAddress(const std::string& address);

 private:
  static std::optional<std::string> address(const std::string& codename, const char* key);
};
