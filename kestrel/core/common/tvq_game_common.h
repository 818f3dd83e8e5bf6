#pragma once
// Helpers many features share: whether another app is installed, opening a URL, and the
// once-a-day flag of the version check.
#include <string>

class TVQGameCommon {
 public:
  // The user-defaults key holding the day ("yyyyMMdd", local) of the last version check.
  static constexpr const char* kAppVersionCheckDateKey = "app_version_check_date";

  // Whether the system can open a URL of that scheme (the other app is installed).
  static bool checkIfAppInstalled(const std::string& url);
  // Opens the URL when the system can; false (and nothing happens) otherwise.
  static bool openUrl(const std::string& url);

  static bool appVersionHasCheckedToday();
  static void setVersionHasCheckedToday();
};
