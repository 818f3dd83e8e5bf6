/*
 * Formats and parses times with ICU patterns, and answers calendar questions about a time in a
 * zone. DateFormatter keeps its settings in a State guarded by a mutex and builds an ICU
 * SimpleDateFormat lazily. Each setter drops the built formatter. current() rebuilds it when there
 * is none, or when the zone in effect (its own, or the clock's when empty) differs from the one it
 * was built for. The calendar functions build a new Gregorian calendar for each call. Times cross
 * into ICU as milliseconds and come back as seconds.
 */
#include "platform/base/date_format.h"

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <cmath>

#include "platform/base/clock.h"
#include "platform/base/icu_string.h"

namespace base {

namespace {

std::unique_ptr<icu::TimeZone> zoneFor(const std::string& zoneId) {
  // An empty id takes the clock's zone at the moment of the call, not at construction.
  std::string id = zoneId.empty() ? Clock::timeZone() : zoneId;
  // An unknown id gives ICU's "Etc/Unknown", which behaves as UTC.
  return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(icu_string::from(id)));
}

std::unique_ptr<icu::GregorianCalendar> calendarFor(const std::string& zoneId, const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  // The calendar takes ownership of the zone, hence release().
  auto calendar = std::make_unique<icu::GregorianCalendar>(zoneFor(zoneId).release(), locale, status);
  // Callers treat null as no calendar: current() keeps the formatter's own, and the calendar
  // functions return their defaults.
  if (U_FAILURE(status)) return nullptr;
  return calendar;
}

}  // namespace

struct DateFormatter::State {
  std::string pattern;
  std::string locale;
  std::string zoneId;           // as set; empty follows the clock
  std::string appliedZone;      // the zone the formatter was built for
  std::unique_ptr<icu::SimpleDateFormat> formatter;

  // The formatter for the current settings, rebuilt when they or the clock's zone changed.
  icu::SimpleDateFormat* current() {
    // Checked on every use because the clock's zone can change without the formatter being told.
    std::string zone = zoneId.empty() ? Clock::timeZone() : zoneId;
    if (formatter && zone == appliedZone) return formatter.get();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale icuLocale(locale.c_str());
    auto made = std::make_unique<icu::SimpleDateFormat>(icu_string::from(pattern), icuLocale, status);
    // With a pattern ICU rejects there is no formatter, so format gives empty text and parse
    // nullopt; each later call tries to build it again.
    if (U_FAILURE(status)) {
      formatter.reset();
      return nullptr;
    }
    auto calendar = calendarFor(zone, icuLocale);
    // Without a calendar the formatter keeps the one it was made with, while appliedZone still
    // records the zone asked for.
    if (calendar) made->adoptCalendar(calendar.release());
    // Strict parsing: a field out of range, such as month 13, fails instead of rolling over.
    made->setLenient(false);
    formatter = std::move(made);
    appliedZone = zone;
    return formatter.get();
  }
};

// Only the settings are stored; the ICU formatter is built on first use.
DateFormatter::DateFormatter(std::string pattern, std::string locale) : state_(std::make_unique<State>()) {
  state_->pattern = std::move(pattern);
  state_->locale = std::move(locale);
}

DateFormatter::~DateFormatter() = default;

std::string DateFormatter::pattern() const {
  std::lock_guard lock(mutex_);
  return state_->pattern;
}

void DateFormatter::setPattern(std::string pattern) {
  std::lock_guard lock(mutex_);
  state_->pattern = std::move(pattern);
  // Dropping the formatter makes current() build a new one with the new pattern.
  state_->formatter.reset();
}

std::string DateFormatter::locale() const {
  std::lock_guard lock(mutex_);
  return state_->locale;
}

void DateFormatter::setLocale(std::string locale) {
  std::lock_guard lock(mutex_);
  state_->locale = std::move(locale);
  state_->formatter.reset();
}

std::string DateFormatter::timeZone() const {
  std::lock_guard lock(mutex_);
  return state_->zoneId;
}

void DateFormatter::setTimeZone(std::string zoneId) {
  std::lock_guard lock(mutex_);
  state_->zoneId = std::move(zoneId);
  state_->formatter.reset();
}

std::string DateFormatter::format(double time) const {
  std::lock_guard lock(mutex_);
  auto* formatter = state_->current();
  // NaN and infinite times format as empty text, the same as a missing formatter.
  if (!formatter || !std::isfinite(time)) return {};
  icu::UnicodeString out;
  UErrorCode status = U_ZERO_ERROR;
  // Seconds to ICU milliseconds: 1.5 becomes 1500.
  formatter->format(static_cast<UDate>(time * 1000.0), out, nullptr, status);
  return U_FAILURE(status) ? std::string() : icu_string::toUTF8(out);
}

std::optional<double> DateFormatter::parse(std::string_view text) const {
  std::lock_guard lock(mutex_);
  auto* formatter = state_->current();
  if (!formatter) return std::nullopt;
  icu::UnicodeString subject = icu_string::from(text);
  icu::ParsePosition position(0);
  // Fields the pattern lacks keep the calendar's values: start from the epoch.
  icu::Calendar* calendar = formatter->getCalendar()->clone();
  // The clone keeps the shared formatter's calendar untouched, and `owned` frees it on every
  // return.
  std::unique_ptr<icu::Calendar> owned(calendar);
  calendar->clear();
  formatter->parse(subject, *calendar, position);
  // Fails on a parse error, on text left after the last field, and on empty input.
  if (position.getErrorIndex() >= 0 || position.getIndex() != subject.length() || subject.isEmpty()) {
    return std::nullopt;
  }
  UErrorCode status = U_ZERO_ERROR;
  UDate date = calendar->getTime(status);
  if (U_FAILURE(status)) return std::nullopt;
  return date / 1000.0;
}

namespace calendar {

DateComponents components(double time, const std::string& zoneId) {
  DateComponents c;
  // The fixed locale only sets up the calendar; the zone decides the field values.
  auto cal = calendarFor(zoneId, icu::Locale(kDefaultDateLocale));
  if (!cal || !std::isfinite(time)) return c;
  UErrorCode status = U_ZERO_ERROR;
  cal->setTime(static_cast<UDate>(time * 1000.0), status);
  // The extended year runs on through 0 and negatives instead of restarting in an era.
  c.year = cal->get(UCAL_EXTENDED_YEAR, status);
  // ICU months start at 0, hence the + 1.
  c.month = cal->get(UCAL_MONTH, status) + 1;
  c.day = cal->get(UCAL_DAY_OF_MONTH, status);
  c.hour = cal->get(UCAL_HOUR_OF_DAY, status);
  c.minute = cal->get(UCAL_MINUTE, status);
  c.second = cal->get(UCAL_SECOND, status);
  c.weekday = cal->get(UCAL_DAY_OF_WEEK, status);  // UCAL_SUNDAY is 1
  // A failure in any get gives all-zero components, the same as bad input.
  if (U_FAILURE(status)) return DateComponents{};
  return c;
}

double startOfDay(double time, const std::string& zoneId) {
  auto cal = calendarFor(zoneId, icu::Locale(kDefaultDateLocale));
  if (!cal || !std::isfinite(time)) return time;
  UErrorCode status = U_ZERO_ERROR;
  cal->setTime(static_cast<UDate>(time * 1000.0), status);
  // The date in the zone is kept and its time of day set to midnight; getTime then works out the
  // instant. 10:30 local gives 00:00 of that local day.
  cal->set(UCAL_HOUR_OF_DAY, 0);
  cal->set(UCAL_MINUTE, 0);
  cal->set(UCAL_SECOND, 0);
  cal->set(UCAL_MILLISECOND, 0);
  UDate start = cal->getTime(status);
  if (U_FAILURE(status)) return time;
  return start / 1000.0;
}

}  // namespace calendar

}  // namespace base
