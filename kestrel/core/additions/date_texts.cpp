// The date texts: NSDateAdditions, the time-ago string table, TVQGameDateFormaterManager
// and NSStringAdditions::stringWithDate.
#include <cmath>
#include <cstdio>
#include <map>

#include <nlohmann/json.hpp>

#include "kestrel/core/additions/nsdate_additions.h"
#include "kestrel/core/additions/nsstring_additions.h"
#include "kestrel/core/additions/tvq_game_date_formater_manager.h"
#include "kestrel/core/models/model_value.h"
#include "platform/base/clock.h"
#include "platform/base/date_format.h"
#include "platform/base/files.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/base/process_state.h"
#include "platform/base/sandbox.h"

namespace {

// Seconds in a minute and in a 24-hour day.
constexpr double kMinute = 60;
constexpr double kDay = 86400;

struct StringTable {
  std::map<std::string, std::string> texts;
};
base::SingletonSlot<StringTable> stringTableSlot;
base::SingletonSlot<TVQGameDateFormaterManager> managerSlot;

// A missing or malformed file yields an empty table, so every lookup falls back to its key. Values
// that are not strings are dropped.
std::shared_ptr<StringTable> loadStringTable() {
  auto table = std::make_shared<StringTable>();
  auto path = base::Sandbox::pathForResource("TimeAgo.bundle/zh-Hans", "json");
  auto text = path ? base::files::read(*path) : std::nullopt;
  auto json = text ? base::JSON::parse(*text) : std::nullopt;
  if (!json || !json->is_object()) {
    base::log::warning("core", "The time-ago string table is missing or unreadable");
    return table;
  }
  for (const auto& [key, value] : json->items()) {
    if (value.is_string()) table->texts[key] = value.get<std::string>();
  }
  return table;
}

}  // namespace

namespace TimeAgoStrings {

std::string localized(const std::string& key) {
  auto table = stringTableSlot.get(loadStringTable);
  auto it = table->texts.find(key);
  // An empty translation also falls back to the key.
  return it == table->texts.end() || it->second.empty() ? key : it->second;
}

std::string localized(const std::string& key, long long value) {
  std::string text = localized(key);
  auto at = text.find("%d");
  // Only the first "%d" is replaced. When the table lacks the key, "%d hours ago" with 3 gives "3
  // hours ago".
  if (at != std::string::npos) text.replace(at, 2, std::to_string(value));
  return text;
}

}  // namespace TimeAgoStrings

namespace NSDateAdditions {

std::string dateStringWithFormat(double date, const std::string& format) {
  // A new formatter is built on every call.
  base::DateFormatter formatter(format);
  return formatter.format(date);
}

double getCustomDateWithHour(int hour) {
  double now = base::Clock::now();
  // For hours 0 to 23, today's date plus that hour is formatted and parsed back in the device
  // zone. Otherwise, or if parsing fails, the hours are added to the start of the day, so 25 gives
  // 01:00 tomorrow on a 24-hour day.
  if (hour >= 0 && hour <= 23) {
    base::DateFormatter day("yyyy-MM-dd");
    base::DateFormatter dayAndHour("yyyy-MM-dd HH");
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, " %02d", hour);
    if (auto time = dayAndHour.parse(day.format(now) + suffix)) return *time;
  }
  return base::calendar::startOfDay(now) + hour * 3600.0;
}

std::string tweetTimeAgo(double date, const base::DateFormatter& olderDates) {
  // Uses the absolute difference, so a future moment reads the same as a past one. For example, 90
  // minutes gives "An hour ago" and 150 minutes gives 2 hours.
  double minutes = std::fabs(base::Clock::now() - date) / kMinute;
  if (minutes < 60) return TimeAgoStrings::localized("%d minutes ago", static_cast<long long>(minutes));
  if (minutes < 120) return TimeAgoStrings::localized("An hour ago");
  if (minutes < 1440) return TimeAgoStrings::localized("%d hours ago", static_cast<long long>(minutes / 60));
  // On the calendar day before today (a day of 23 or 25 hours included).
  double midnight = getCustomDateWithHour(0);
  // Yesterday starts at the beginning of the day that holds the second before today's midnight.
  double startOfYesterday = base::calendar::startOfDay(midnight - 1);
  if (date >= startOfYesterday && date < midnight) return TimeAgoStrings::localized("Yesterday");
  // Moments 24 hours or more away, outside yesterday, fall through to the formatter passed in.
  return olderDates.format(date);
}

std::string tweetTimeAgo(double date) {
  return tweetTimeAgo(date, TVQGameDateFormaterManager::sharedDateFormaterManager()->timeAgoFormatter());
}

}  // namespace NSDateAdditions

std::shared_ptr<TVQGameDateFormaterManager> TVQGameDateFormaterManager::sharedDateFormaterManager() {
  return managerSlot.get();
}

std::string TVQGameDateFormaterManager::timeAgoStringWithCTime(const ModelValue& cTime) const {
  return timeAgoStringWithCTime(cTime, timeAgoFormatter());
}

std::string TVQGameDateFormaterManager::timeAgoStringWithCTime(const ModelValue& cTime,
                                                               const base::DateFormatter& olderDates) const {
  // The model value's integer is read as seconds since 1970.
  return NSDateAdditions::tweetTimeAgo(static_cast<double>(cTime.longLongValue()), olderDates);
}

const base::DateFormatter& TVQGameDateFormaterManager::timeAgoFormatter() const {
  // The formatter is made on the first call and kept for the manager's lifetime.
  if (!timeAgoFormatter_) timeAgoFormatter_ = std::make_unique<base::DateFormatter>("yyyy.MM.dd", "zh_CN");
  return *timeAgoFormatter_;
}

namespace NSStringAdditions {

std::string stringWithDate(double date) {
  double now = base::Clock::now();
  // The interval is negative for past moments. The first test also catches every future moment.
  double interval = date - now;
  if (interval > -kMinute) return "刚刚";
  if (interval > -3600) {
    char buffer[32];
    // Rounds toward zero: −150 seconds gives ceil(−2.5) = −2, which is shown as 2 minutes.
    std::snprintf(buffer, sizeof buffer, "%d分钟前", static_cast<int>(std::fabs(std::ceil(interval / kMinute))));
    return buffer;
  }
  if (interval > -kDay) {
    base::DateFormatter time("HH:mm");
    base::DateFormatter dayOfMonth("dd");
    // The moment counts as yesterday when its day of month matches the day 24 hours ago. Otherwise
    // the rest of the past 24 hours counts as today.
    bool yesterday = dayOfMonth.format(date) == dayOfMonth.format(now - kDay);
    return (yesterday ? "昨天 " : "今天 ") + time.format(date);
  }
  // Moments a day or more old show the month, day and time.
  return NSDateAdditions::dateStringWithFormat(date, "MM-dd HH:mm");
}

}  // namespace NSStringAdditions
