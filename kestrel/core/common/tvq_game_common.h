#pragma once
// Helpers many features share: the login gate of every action that needs an account,
// whether another app is installed, opening a URL, and the once-a-day flag of the version
// check.
#include <functional>
#include <memory>
#include <string>

namespace ui {
class ViewController;
}

class TVQGameCommon {
 public:
  // The user-defaults key holding the day ("yyyyMMdd", local) of the last version check.
  static constexpr const char* kAppVersionCheckDateKey = "app_version_check_date";

  // With a user logged in, the completion runs at once with true. Otherwise the login
  // screen is presented over the container with the completion, which it calls when it is
  // dismissed (true after a login); without a container nothing is shown and the
  // completion never runs.
  static void checkLoginStatusCompletion(std::function<void(bool)> completion,
                                         const std::shared_ptr<ui::ViewController>& container);

  // Whether the system can open a URL of that scheme (the other app is installed).
  static bool checkIfAppInstalled(const std::string& url);
  // Opens the URL when the system can; false (and nothing happens) otherwise.
  static bool openUrl(const std::string& url);

  static bool appVersionHasCheckedToday();
  static void setVersionHasCheckedToday();
};
