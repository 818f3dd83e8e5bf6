/*
 * Keeps first-launch and first-login flags in the standard user defaults and formats the build
 * version and the current time. setFirst is the shared step: it sets the first flag only on the
 * call that finds the "ever" flag unset, so isFirstLaunch and isFirstLogin read true until the
 * next set call.
 */
#include "kestrel/core/cache/tvq_utils.h"

#include <cstdio>

#include "platform/base/clock.h"
#include "platform/base/files.h"
#include "platform/base/sandbox.h"
#include "platform/base/user_defaults.h"

namespace {

// First call: everKey is unset, so both keys become true. Every later call finds everKey true and
// clears firstKey.
void setFirst(const std::string& everKey, const std::string& firstKey) {
  auto defaults = base::UserDefaults::standard();
  if (defaults->boolForKey(everKey)) {
    defaults->setBool(firstKey, false);
  } else {
    defaults->setBool(everKey, true);
    defaults->setBool(firstKey, true);
  }
}

}  // namespace

std::string TVQUtils::appVersion() { return base::Sandbox::bundleInfo().build; }

std::string TVQUtils::appVersionNoDot() {
  std::string version = appVersion();
  std::string out;
  for (char c : version) {
    if (c != '.') out += c;
  }
  return out;
}

std::string TVQUtils::timestamp() {
  char buffer[32];
  // The clock value is scaled by 1000 and printed with no fractional digits, giving whole
  // milliseconds such as "1700000000123".
  std::snprintf(buffer, sizeof buffer, "%.0f", base::Clock::now() * 1000.0);
  return buffer;
}

// Both keys carry the version, so a new build starts with no "ever" flag and counts as a first
// launch again.
void TVQUtils::setFirstLaunch() { setFirst("everLaunched" + appVersion(), "firstLaunch" + appVersion()); }
bool TVQUtils::isFirstLaunch() { return base::UserDefaults::standard()->boolForKey("firstLaunch" + appVersion()); }
void TVQUtils::setFirstLogin() { setFirst("everLogin", "firstLogin"); }
bool TVQUtils::isFirstLogin() { return base::UserDefaults::standard()->boolForKey("firstLogin"); }
void TVQUtils::setUserDefaultsName(const std::string& name) { base::UserDefaults::standard()->setBool(name, true); }
bool TVQUtils::isUserDefaultsFirst(const std::string& name) { return base::UserDefaults::standard()->boolForKey(name); }

bool TVQUtils::isCoverLaunch() {
  // True only when Documents/StoreKit exists and is a folder.
  return base::files::isDirectory(base::files::join(base::Sandbox::documents(), "StoreKit"));
}
