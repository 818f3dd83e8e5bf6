#pragma once
// Whether the installed build is the one under store review: the misc configuration server's
// "appapi.php" names the lowest build under review ("minVersion"); the build is under review
// when its number is at least that. While under review the login screen lets the reviewer
// accounts skip the SMS check, so the flag is NO until a reply says YES: no reply, a failed
// one or one without a readable "minVersion" leaves it NO. Nothing is kept across runs. Asked
// at launch; an ask that got no reply (or no JSON object) is asked again on FetchAgain's schedule
// and whenever a screen that reads the flag appears (`need`). Main thread.
#include <functional>
#include <memory>

#include "kestrel/core/helpers/fetch_again.h"

class TVQGameAppreviewManager {
 public:
  static std::shared_ptr<TVQGameAppreviewManager> sharedAppreviewManager();
  // The fetch's name: a screen that shows what the flag hides hears each answer by it
  // (FetchAgain::observe).
  static constexpr const char* kFetch = "appreview";

  bool appReviewing() const { return appReviewing_; }
  void setAppReviewing(bool reviewing) { appReviewing_ = reviewing; }

  // Asks "appapi.php" and sets the flag from a JSON object reply; `done` hears when the
  // request has ended, and whether it was answered.
  void requestServerGetAppreviewingStatus(std::function<void()> done = nullptr);
  // The flag asked for unless answered already or asked now; a failed ask is asked again.
  void need();
  // What a screen that reads the flag calls when it appears: asked again when the launch's ask
  // failed (nothing when none was made or it was answered).
  void needAgain() {
    if (fetch_) fetch_->need();
  }

 private:
  void ask(std::function<void(bool answered)> done);

  bool appReviewing_ = false;
  std::shared_ptr<FetchAgain> fetch_;
};
