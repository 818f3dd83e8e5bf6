/*
 * Checks the date-to-text helpers against a virtual wall clock in the Shanghai zone. Most tests
 * fix the current moment with setNow, step back by a number of seconds or minutes, and compare the
 * helper's text with the expected Chinese wording. local() parses a wall time in whatever zone the
 * clock holds at that moment, so the zone must be set before any parsing, and changing it later
 * changes what the same instant means. Cases sit on both sides of each boundary (minute, hour,
 * midnight), so an off-by-one in any comparison flips a text.
 */
#include <gtest/gtest.h>

#include "kestrel/core/additions/nsdate_additions.h"
#include "kestrel/core/additions/nsstring_additions.h"
#include "kestrel/core/additions/tvq_game_date_formater_manager.h"
#include "kestrel/core/models/model_value.h"
#include "platform/base/clock.h"
#include "platform/base/date_format.h"
#include "platform/base/files.h"
#include "platform/base/sandbox.h"
#include "tests/support/fixture.h"

namespace {

class DateTextsTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    test::KestrelTest::SetUp();
    // Fixing the zone here makes every wall time in the cases a Shanghai time on any machine; it
    // has to happen before local() parses anything.
    base::Clock::setTimeZone("Asia/Shanghai");
  }
  // A local wall time of the current zone.
  static double local(const std::string& text) {
    auto time = base::DateFormatter("yyyy-MM-dd HH:mm:ss").parse(text);
    // A text that fails to parse records a failure naming it, but the test goes on with 0, the
    // first moment of 1970, so later expectations fail instead of crashing.
    EXPECT_TRUE(time) << text;
    return time.value_or(0);
  }
  static void setNow(const std::string& text) { base::Clock::setVirtualWallTime(local(text)); }
};

TEST_F(DateTextsTest, TweetTimeAgoAroundEveryBoundary) {
  struct Case {
    const char* now;
    double minutesAgo;  // negative: in the future
    const char* text;
  };
  // From 23:00 on the 15th, 1439 minutes back still counts in hours, while 25 and 47 hours back
  // land on the 14th and read as yesterday; one more second reaches 23:59:59 on the 13th and gives
  // the full date. A moment 90 minutes ahead reads like 90 minutes past. From 00:30 on the 16th,
  // 90 minutes back is the 15th but still under a day, so hours win over the calendar day.
  for (auto c : std::initializer_list<Case>{{"2023-11-15 23:00:00", 0.5, "0分钟前"},
                                            {"2023-11-15 23:00:00", 59.9, "59分钟前"},
                                            {"2023-11-15 23:00:00", 60, "1小时前"},
                                            {"2023-11-15 23:00:00", 119.9, "1小时前"},
                                            {"2023-11-15 23:00:00", -90, "1小时前"},
                                            {"2023-11-15 23:00:00", 120, "2小时前"},
                                            {"2023-11-15 23:00:00", 1439, "23小时前"},
                                            {"2023-11-15 23:00:00", 25 * 60, "昨天"},
                                            {"2023-11-15 23:00:00", 47 * 60 - 1.0 / 60, "昨天"},  // 14th 00:00:01
                                            {"2023-11-15 23:00:00", 47 * 60, "昨天"},             // 14th 00:00:00
                                            {"2023-11-15 23:00:00", 47 * 60 + 1.0 / 60, "2023.11.13"},
                                            {"2023-11-16 00:30:00", 90, "1小时前"},
                                            {"2023-11-16 00:30:00", 1440, "昨天"},
                                            {"2023-11-16 00:30:00", 1440 + 31, "2023.11.14"}}) {
    setNow(c.now);
    // Minutes become seconds here; a negative count puts the date in the future.
    double date = base::Clock::now() - c.minutesAgo * 60;
    EXPECT_EQ(NSDateAdditions::tweetTimeAgo(date), c.text) << c.now << " minus " << c.minutesAgo << " min";
  }
}

TEST_F(DateTextsTest, CreationTimesAndScreensWithTheirOwnFormat) {
  setNow("2023-11-15 23:00:00");
  auto manager = TVQGameDateFormaterManager::sharedDateFormaterManager();
  double twoDaysAgo = local("2023-11-13 08:00:00");
  auto seconds = static_cast<long long>(twoDaysAgo);
  EXPECT_EQ(manager->timeAgoStringWithCTime(ModelValue(std::to_string(seconds))), "2023.11.13");
  EXPECT_EQ(manager->timeAgoStringWithCTime(ModelValue::integer(seconds)), "2023.11.13");
  // Two days back at 08:00 plus 62 hours is 22:00 on the 15th, one hour before the clock's 23:00.
  EXPECT_EQ(manager->timeAgoStringWithCTime(ModelValue::integer(seconds + 62 * 3600)), "1小时前");
  // No value, or no number in it: the first moment of 1970.
  EXPECT_EQ(manager->timeAgoStringWithCTime(ModelValue()), "1970.01.01");
  // Text that holds no number is treated like no value at all.
  EXPECT_EQ(manager->timeAgoStringWithCTime(ModelValue("soon")), "1970.01.01");

  // The message list writes older dates as "MM-dd"; the posts keep their format.
  base::DateFormatter monthDay("MM-dd");
  // A formatter passed in applies to this one call; the next line shows the shared default is left
  // untouched.
  EXPECT_EQ(manager->timeAgoStringWithCTime(ModelValue::integer(seconds), monthDay), "11-13");
  EXPECT_EQ(manager->timeAgoStringWithCTime(ModelValue::integer(seconds)), "2023.11.13");
  EXPECT_EQ(manager->timeAgoFormatter().pattern(), "yyyy.MM.dd");
}

TEST_F(DateTextsTest, TheDeviceZoneDecidesTheDay) {
  // 2023-11-14 16:30 UTC: 00:30 on the 15th in Shanghai, 11:30 on the 14th in New York.
  base::Clock::setVirtualWallTime(1699979400);
  double twoHoursAgo = 1699979400 - 2 * 3600;
  double dayAndAHalfAgo = 1699979400 - 26.5 * 3600;  // 2023-11-13 14:00 UTC
  // Two hours back is 14:30 UTC on the 14th, 22:30 in Shanghai, the day before the current 00:30
  // on the 15th.
  EXPECT_EQ(NSStringAdditions::stringWithDate(twoHoursAgo), "昨天 22:30");
  // 14:00 UTC on the 13th is 22:00 on the 13th in Shanghai, two calendar days before the 15th, so
  // the full date is shown.
  EXPECT_EQ(NSDateAdditions::tweetTimeAgo(dayAndAHalfAgo), "2023.11.13");
  base::Clock::setTimeZone("America/New_York");
  // New York is five hours behind UTC in November: 14:30 UTC becomes 09:30 on the 14th, the same
  // day as 11:30 on the 14th.
  EXPECT_EQ(NSStringAdditions::stringWithDate(twoHoursAgo), "今天 09:30");
  // The same instant is 09:00 on the 13th in New York, only one calendar day back.
  EXPECT_EQ(NSDateAdditions::tweetTimeAgo(dayAndAHalfAgo), "昨天");
}

TEST_F(DateTextsTest, ChineseRelativeTexts) {
  struct Case {
    const char* now;
    double secondsAgo;
    const char* text;
  };
  // Under a minute, even in the future, reads as just now; minutes are floored (90 s gives 1);
  // from an hour on, today or yesterday with the time. From 00:30 on the 16th, 86399 s back is
  // 00:30:01 on the 15th and reads as yesterday, yet exactly 86400 s, still the 15th, switches to
  // month-day, so this cut-off counts elapsed seconds rather than calendar days.
  for (auto c : std::initializer_list<Case>{{"2023-11-15 23:30:00", -30, "刚刚"},
                                            {"2023-11-15 23:30:00", 59, "刚刚"},
                                            {"2023-11-15 23:30:00", 60, "1分钟前"},
                                            {"2023-11-15 23:30:00", 61, "1分钟前"},
                                            {"2023-11-15 23:30:00", 90, "1分钟前"},
                                            {"2023-11-15 23:30:00", 3599, "59分钟前"},
                                            {"2023-11-15 23:30:00", 3600, "今天 22:30"},
                                            {"2023-11-15 23:30:00", 10 * 3600, "今天 13:30"},
                                            {"2023-11-16 00:30:00", 23 * 3600, "昨天 01:30"},
                                            {"2023-11-16 00:30:00", 86399, "昨天 00:30"},
                                            {"2023-11-16 00:30:00", 86400, "11-15 00:30"}}) {
    setNow(c.now);
    EXPECT_EQ(NSStringAdditions::stringWithDate(base::Clock::now() - c.secondsAgo), c.text)
        << c.now << " minus " << c.secondsAgo << " s";
  }
  setNow("2023-11-15 23:30:00");
  // The timestamp is given as text of whole seconds; 120 seconds back reads as two minutes.
  EXPECT_EQ(NSStringAdditions::convertDateToTimeStringWithTimeStamp(
                std::to_string(static_cast<long long>(base::Clock::now()) - 120)),
            "2分钟前");
}

TEST_F(DateTextsTest, FormattedDatesAndTimeStamps) {
  setNow("2023-11-15 06:13:20");
  // getCustomDateWithHour gives the current local day at the given hour, here midnight and 17:00
  // on the 15th.
  EXPECT_EQ(NSDateAdditions::getCustomDateWithHour(0), local("2023-11-15 00:00:00"));
  EXPECT_EQ(NSDateAdditions::getCustomDateWithHour(17), local("2023-11-15 17:00:00"));
  EXPECT_EQ(NSDateAdditions::dateStringWithFormat(base::Clock::now(), "yyyyMMdd"), "20231115");
  // The fraction of a second survives as three digits of milliseconds.
  EXPECT_EQ(NSStringAdditions::formattedTimestampStringFromDate(base::Clock::now() + 0.123),
            "2023-11-15T06:13:20.123Z");
  EXPECT_EQ(NSStringAdditions::formattedTimestampStringFromDate(std::nullopt), std::nullopt);
  // The current timestamp is whole seconds, with the fraction dropped.
  EXPECT_EQ(NSStringAdditions::currentTimeStamp(), std::to_string(static_cast<long long>(base::Clock::now())));
  // The new path puts the current local time, as year down to second, under the folder in the
  // documents directory.
  EXPECT_EQ(NSStringAdditions::getNewFilePathStringWithFolder("Log"),
            base::files::join(base::Sandbox::documents(), "Log/20231115061320"));
}

}  // namespace
