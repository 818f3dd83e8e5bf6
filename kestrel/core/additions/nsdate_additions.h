#pragma once
// Date texts: a moment (seconds since 1970) in a format, the relative text of posts and
// today at an hour. The device's locale and time zone (base::Clock::timeZone()) are read
// at each call.
#include <string>

namespace base {
class DateFormatter;
}

namespace NSDateAdditions {

// The moment formatted by a new formatter with that pattern.
std::string dateStringWithFormat(double date, const std::string& format);
// Today (from now, not from any given moment) at the hour, minute and second 0.
double getCustomDateWithHour(int hour);
// The relative text of a post made at `date`: minutes ago below an hour, "an hour ago"
// below two, hours ago below a day, "yesterday" on the day before today, else the date as
// the formatter writes it.
std::string tweetTimeAgo(double date, const base::DateFormatter& olderDates);
// The same with the shared "yyyy.MM.dd" formatter of TVQGameDateFormaterManager.
std::string tweetTimeAgo(double date);

}  // namespace NSDateAdditions

// The time-ago texts of the app's language (the string table "TimeAgo.bundle/zh-Hans.json").
namespace TimeAgoStrings {

// The text of a key, or the key itself when the table lacks it.
std::string localized(const std::string& key);
// The text of a key with "%d" replaced by the value.
std::string localized(const std::string& key, long long value);

}  // namespace TimeAgoStrings
