#pragma once
// Whether the installed build is the one under store review: the misc configuration server's
// "appapi.php" names the lowest build under review ("minVersion"); the build is under review
// when its number is at least that. While under review the login screen lets the reviewer
// accounts skip the SMS check, so the flag is NO until a reply says YES: no reply, a failed
// one or one without a readable "minVersion" leaves it NO. Nothing is kept across runs. Main
// thread.
#include <functional>
#include <memory>

class TVQGameAppreviewManager {
 public:
  static std::shared_ptr<TVQGameAppreviewManager> sharedAppreviewManager();

  bool appReviewing() const { return appReviewing_; }
  void setAppReviewing(bool reviewing) { appReviewing_ = reviewing; }

  // Asks "appapi.php" and sets the flag from a JSON object reply; `done` hears when the
  // request has ended.
  void requestServerGetAppreviewingStatus(std::function<void()> done = nullptr);

 private:
  bool appReviewing_ = false;
};
