#pragma once
// The shared formatter of the relative post times.
//
// Its formatter is read-only for callers: a screen that shows older dates in another
// format passes its own formatter to timeAgoStringWithCTime, so no screen changes the
// text of every other one.
#include <memory>

#include "platform/base/date_format.h"

class ModelValue;

class TVQGameDateFormaterManager {
 public:
  static std::shared_ptr<TVQGameDateFormaterManager> sharedDateFormaterManager();

  // The creation time (its 64-bit integer value, in seconds since 1970; 0 when it has
  // none) as tweetTimeAgo's relative text.
  std::string timeAgoStringWithCTime(const ModelValue& cTime) const;
  // The same, with dates before yesterday written by the screen's own formatter.
  std::string timeAgoStringWithCTime(const ModelValue& cTime, const base::DateFormatter& olderDates) const;

  // "yyyy.MM.dd" in "zh_CN", made on first read.
  const base::DateFormatter& timeAgoFormatter() const;

 private:
  mutable std::unique_ptr<base::DateFormatter> timeAgoFormatter_;
};
