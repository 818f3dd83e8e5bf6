#pragma once
// First-launch and first-login flags in the user defaults, the app's build version and a
// millisecond time stamp.
#include <string>

class TVQUtils {
 public:
  // The bundle's build version ("CFBundleVersion").
  static std::string appVersion();
  // That version with its dots removed ("2.1.0" gives "210").
  static std::string appVersionNoDot();
  // Milliseconds since 1970 as decimal text.
  static std::string timestamp();

  // Keys "everLaunched<version>" and "firstLaunch<version>": the first call of a version
  // sets both, every later one clears "firstLaunch".
  static void setFirstLaunch();
  static bool isFirstLaunch();
  // The same with "everLogin" and "firstLogin".
  static void setFirstLogin();
  static bool isFirstLogin();
  // Sets YES under the name; the flag under the name.
  static void setUserDefaultsName(const std::string& name);
  static bool isUserDefaultsFirst(const std::string& name);
  // Whether the folder Documents/StoreKit exists.
  static bool isCoverLaunch();
};
