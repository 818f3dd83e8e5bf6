#pragma once
// Dates as text with ICU patterns ("yyyy-MM-dd HH:mm:ss"), and the calendar questions the
// app asks of a time (its year, day, weekday, start of day).
//
// Times are seconds since 1970-01-01 UTC, as base::Clock gives them. The locale is
// "zh_CN" unless set; the time zone is base::Clock::timeZone() at the moment of use
// unless one is set. Calendars are Gregorian.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace base {

inline constexpr const char* kDefaultDateLocale = "zh_CN";

class DateFormatter {
 public:
  explicit DateFormatter(std::string pattern = "yyyy-MM-dd HH:mm:ss", std::string locale = kDefaultDateLocale);
  ~DateFormatter();
  DateFormatter(const DateFormatter&) = delete;
  DateFormatter& operator=(const DateFormatter&) = delete;

  std::string pattern() const;
  void setPattern(std::string pattern);
  std::string locale() const;
  void setLocale(std::string locale);
  // An IANA zone id; empty follows Clock::timeZone().
  std::string timeZone() const;
  void setTimeZone(std::string zoneId);

  // A pattern with a letter that names no field formats as empty text.
  std::string format(double time) const;
  // The time written by the text, which must follow the pattern exactly and to its end;
  // std::nullopt otherwise. Fields the pattern lacks take their 1970-01-01 00:00:00 values.
  std::optional<double> parse(std::string_view text) const;

 private:
  struct State;
  mutable std::mutex mutex_;
  std::unique_ptr<State> state_;
};

struct DateComponents {
  int year = 0;
  int month = 0;    // 1–12
  int day = 0;      // 1–31
  int hour = 0;     // 0–23
  int minute = 0;
  int second = 0;
  int weekday = 0;  // 1 = Sunday … 7 = Saturday
};

namespace calendar {

// The calendar fields of a time in a zone (empty: Clock::timeZone()).
DateComponents components(double time, const std::string& zoneId = {});
// The first second of the day that holds `time`, in the zone.
double startOfDay(double time, const std::string& zoneId = {});

}  // namespace calendar

}  // namespace base
