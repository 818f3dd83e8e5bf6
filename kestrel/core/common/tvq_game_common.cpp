/*
 * Opens apps through the shared application and keeps the once-a-day version-check flag in
 * standard user defaults.
 */
#include "kestrel/core/common/tvq_game_common.h"

#include "kestrel/core/additions/nsdate_additions.h"
#include "platform/base/clock.h"
#include "platform/base/user_defaults.h"
#include "platform/ui/window/application.h"

namespace {

// Today's local day as an eight-digit string; a stored value equal to it means the check already
// ran today.
std::string today() { return NSDateAdditions::dateStringWithFormat(base::Clock::now(), "yyyyMMdd"); }

}  // namespace

bool TVQGameCommon::checkIfAppInstalled(const std::string& url) {
  return ui::Application::shared()->canOpenURL(url);
}

bool TVQGameCommon::openUrl(const std::string& url) {
  auto application = ui::Application::shared();
  // Checked first, so a URL the system cannot open returns false without an attempt.
  if (!application->canOpenURL(url)) return false;
  return application->openURL(url);
}

bool TVQGameCommon::appVersionHasCheckedToday() {
  return base::UserDefaults::standard()->stringForKey(kAppVersionCheckDateKey) == today();
}

void TVQGameCommon::setVersionHasCheckedToday() {
  base::UserDefaults::standard()->setString(kAppVersionCheckDateKey, today());
}
