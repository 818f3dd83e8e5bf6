#pragma once
// Usage analytics: the SDK the app starts with its application key and reports events,
// labels, attributes, counted values, timed events and page views to. Nothing leaves the
// device here: every report is kept, in order, in a log that tests (and a developer, at the
// debug log level) read. Reports made before start() are dropped, as the SDK drops them.
//
// The application key is part of the configuration the SDK keeps; it is never logged.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sdk {

struct AnalyticsConfiguration {
  std::string appKey;
  int reportPolicy = 0;        // how often reports would be sent (0: at launch)
  std::string channelId;       // the distribution channel ("appstore")
  bool crashReportEnabled = false;
  std::string appVersion;
};

struct AnalyticsRecord {
  enum class Kind { Event, BeginEvent, EndEvent, PageStart, PageEnd };
  Kind kind = Kind::Event;
  std::string name;  // the event's name, or the page's
  std::optional<std::string> label;
  std::map<std::string, std::string> attributes;
  std::optional<long long> counter;  // the counted value of an event with attributes
  double time = 0;                   // base::Clock, seconds since 1970
  std::optional<double> duration;    // the end of a timed event or page view: seconds since its start

  bool operator==(const AnalyticsRecord&) const = default;
};

class Analytics {
 public:
  static void start(const AnalyticsConfiguration& configuration);
  static bool isStarted();
  static AnalyticsConfiguration configuration();

  static void event(const std::string& name);
  static void event(const std::string& name, const std::string& label);
  static void event(const std::string& name, const std::map<std::string, std::string>& attributes);
  static void event(const std::string& name, const std::map<std::string, std::string>& attributes, long long counter);
  // A timed event: its end carries the seconds since the begin of the same name and label
  // (none when it was not begun).
  static void beginEvent(const std::string& name, const std::string& label);
  static void endEvent(const std::string& name, const std::string& label);
  static void beginLogPageView(const std::string& page);
  static void endLogPageView(const std::string& page);

  // The log, oldest first.
  static std::vector<AnalyticsRecord> records();
  // The names of the plain events logged, oldest first.
  static std::vector<std::string> eventNames();
  static void clearRecords();
};

}  // namespace sdk
