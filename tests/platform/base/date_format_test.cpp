/*
 * Checks base::DateFormatter's pattern formatting and strict parsing, and the base::calendar
 * helpers, in tests where the clock's zone is Asia/Shanghai. A formatter uses its own zone once
 * one is set and otherwise reads the clock's zone each time it formats, so changing the clock's
 * zone changes later output. Week-based years depend on the locale's first day of the week.
 */
#include "platform/base/date_format.h"

#include <gtest/gtest.h>

#include "platform/base/clock.h"
#include "tests/support/fixture.h"

namespace {

using base::DateFormatter;

class DateFormatTest : public test::KestrelTest {};

constexpr double kMondayBeforeNewYear = 1735531200;  // 2024-12-30 12:00 in Shanghai
constexpr double kSundayBeforeNewYear = 1703995200;  // 2023-12-31 12:00 in Shanghai
constexpr double kNewYearUTC = 1704067200;           // 2024-01-01 00:00 UTC

TEST_F(DateFormatTest, PatternsInZhCNAndTheClocksZone) {
  struct Case {
    double time;
    const char* pattern;
    const char* zone;  // empty: the clock's (Asia/Shanghai)
    const char* text;
    const char* locale = base::kDefaultDateLocale;
  };
  // Each case builds a fresh formatter; Shanghai is UTC plus eight hours, so midnight UTC shows as
  // 08:00 when the zone is left empty.
  const std::vector<Case> cases = {
      {kStartTime, "yyyy-MM-dd HH:mm:ss", "", "2023-11-15 06:13:20"},
      {kStartTime, "yy/M/d", "", "23/11/15"},
      {kStartTime, "MM月dd日 HH:mm", "", "11月15日 06:13"},
      {kStartTime, "EEEE", "", "星期三"},
      {kStartTime, "a hh:mm", "", "上午 06:13"},
      {kStartTime, "yyyy-MM-dd'T'HH:mm:ssZ", "", "2023-11-15T06:13:20+0800"},
      // "YYYY" is the year of the week (weeks start on Monday in zh_CN): the last days of
      // December may already belong to the next year.
      {kMondayBeforeNewYear, "yyyy", "", "2024"},
      {kMondayBeforeNewYear, "YYYY", "", "2025"},
      {kMondayBeforeNewYear, "YYYY-ww", "", "2025-01"},
      {kSundayBeforeNewYear, "yyyy", "", "2023"},
      {kSundayBeforeNewYear, "YYYY", "", "2023"},
      {kNewYearUTC, "yyyy-MM-dd HH:mm", "", "2024-01-01 08:00"},
      {kNewYearUTC, "yyyy-MM-dd HH:mm", "UTC", "2024-01-01 00:00"},
      {kNewYearUTC, "yyyy-MM-dd HH:mm", "America/Los_Angeles", "2023-12-31 16:00"},
      {kNewYearUTC, "YYYY", "America/Los_Angeles", "2023"},  // Sunday 2023-12-31 there
      {kNewYearUTC, "YYYY", "America/Los_Angeles", "2024", "en_US"},  // weeks start on Sunday
      {kStartTime, "EEEE a h:mm", "", "Wednesday AM 6:13", "en_US"},
  };
  for (const auto& c : cases) {
    DateFormatter formatter(c.pattern, c.locale);
    formatter.setTimeZone(c.zone);
    EXPECT_EQ(formatter.format(c.time), c.text) << c.pattern << " " << c.zone;
  }
}

TEST_F(DateFormatTest, FollowsTheClocksZoneUnlessSet) {
  DateFormatter formatter("HH:mm");
  // With no zone of its own, the formatter follows the clock: 06:13 in Shanghai is 22:13 of the
  // previous day in UTC, and 07:13 in Tokyo at UTC plus nine.
  EXPECT_EQ(formatter.format(kStartTime), "06:13");
  base::Clock::setTimeZone("UTC");
  EXPECT_EQ(formatter.format(kStartTime), "22:13");
  formatter.setTimeZone("Asia/Tokyo");
  EXPECT_EQ(formatter.format(kStartTime), "07:13");
  formatter.setPattern("HH:mm pp");  // "p" names no field
  // A pattern with an unknown letter formats to an empty string, not partial output.
  EXPECT_EQ(formatter.format(kStartTime), "");
}

TEST_F(DateFormatTest, ParsesWholeTextsStrictly) {
  DateFormatter full("yyyy-MM-dd HH:mm:ss");
  // The result is seconds since the epoch, read in the clock's zone; a leap day is accepted.
  EXPECT_EQ(full.parse("2023-11-15 06:13:20"), kStartTime);
  EXPECT_EQ(full.parse("2024-02-29 00:00:00"), 1709136000);
  // Rejected: empty or partial text, trailing text, an impossible day or month, text that is no
  // date at all, and fullwidth digits with trailing text.
  for (const char* bad : {"", "2023-11-15", "2023-11-15 06:13:20 extra", "2023-02-30 00:00:00",
                          "2023-13-01 00:00:00", "abc", "２０２３-11-15 06:13:20x"}) {
    EXPECT_EQ(full.parse(bad), std::nullopt) << bad;
  }
  // 06:13 is 6*3600 + 13*60 = 22380 seconds in Shanghai, and 22380 - 28800 = -6420 in UTC.
  EXPECT_EQ(DateFormatter("HH:mm").parse("06:13"), -6420);  // missing fields: 1970-01-01
  DateFormatter chinese("yyyy年M月d日");
  chinese.setTimeZone("UTC");
  EXPECT_EQ(chinese.parse("2024年1月1日"), kNewYearUTC);
}

TEST_F(DateFormatTest, CalendarComponentsAndStartOfDay) {
  // Fields are in the clock's zone unless a zone is passed; weekday counts 1 for Sunday, so a
  // Wednesday is 4.
  auto c = base::calendar::components(kStartTime);
  EXPECT_EQ((std::vector<int>{c.year, c.month, c.day, c.hour, c.minute, c.second, c.weekday}),
            (std::vector<int>{2023, 11, 15, 6, 13, 20, 4}));
  auto utc = base::calendar::components(kNewYearUTC - 1, "UTC");
  EXPECT_EQ((std::vector<int>{utc.year, utc.month, utc.day, utc.hour, utc.weekday}),
            (std::vector<int>{2023, 12, 31, 23, 1}));
  // Shanghai's midnight for this time is 57600 seconds (16 hours) after the UTC one, because 06:13
  // in Shanghai still falls on the previous UTC day.
  EXPECT_EQ(base::calendar::startOfDay(kStartTime), 1699977600);
  EXPECT_EQ(base::calendar::startOfDay(kStartTime, "UTC"), 1699920000);
  // A 23-hour day: clocks go forward at 02:00.
  EXPECT_EQ(base::calendar::startOfDay(1710086400, "America/New_York"), 1710046800);
}

}  // namespace
