/*
 * Keeps an in-process log of analytics reports, with one mutex guarding one process-wide state.
 * Each public report builds a record with make() and hands it to add(). add() drops the record
 * unless start() has run, stamps the time, pairs begins with ends to fill in durations, logs name
 * and label at debug level, and appends it. start() only marks the state started and stores the
 * configuration; nothing is sent. Readers copy the log under the same mutex.
 */
#include "platform/sdk/analytics.h"

#include <mutex>

#include "platform/base/clock.h"
#include "platform/base/log.h"
#include "platform/base/process_state.h"

namespace sdk {
namespace {

constexpr const char* kAnalyticsLogTag = "analytics";

// Once set, started is never reset here; timedEvents and pages hold open begins until their
// matching end.
struct AnalyticsState {
  bool started = false;
  AnalyticsConfiguration configuration;
  std::vector<AnalyticsRecord> records;
  std::map<std::string, double> timedEvents;  // name + "\n" + label → start time
  std::map<std::string, double> pages;        // page → start time
};

// Guards every field of the state; add() and each public accessor hold it for their whole body.
std::mutex analyticsMutex;
std::shared_ptr<AnalyticsState> analyticsState() {
  static base::SingletonSlot<AnalyticsState> slot;
  return slot.get();
}

void add(AnalyticsRecord record) {
  std::lock_guard lock(analyticsMutex);
  auto s = analyticsState();
  if (!s->started) return;
  record.time = base::Clock::now();
  // Timed events are keyed by name and label joined with a newline, so one name with different
  // labels is timed separately; e.g. "load" with label "a" is "load\na".
  const std::string key = record.name + "\n" + record.label.value_or("");
  switch (record.kind) {
    case AnalyticsRecord::Kind::BeginEvent:
      // A second begin of the same key restarts its timer.
      s->timedEvents[key] = record.time;
      break;
    case AnalyticsRecord::Kind::EndEvent:
      // A begin at 100.0 and an end at 102.5 give a duration of 2.5. The begin is erased, so a
      // second end, like one with no begin, gets no duration.
      if (auto it = s->timedEvents.find(key); it != s->timedEvents.end()) {
        record.duration = record.time - it->second;
        s->timedEvents.erase(it);
      }
      break;
    case AnalyticsRecord::Kind::PageStart:
      // Pages are keyed by name alone.
      s->pages[record.name] = record.time;
      break;
    case AnalyticsRecord::Kind::PageEnd:
      if (auto it = s->pages.find(record.name); it != s->pages.end()) {
        record.duration = record.time - it->second;
        s->pages.erase(it);
      }
      break;
    case AnalyticsRecord::Kind::Event:
      break;
  }
  // Only name and label are logged; the configuration, with its appKey, is not.
  base::log::debug(kAnalyticsLogTag, record.name + (record.label ? " [" + *record.label + "]" : std::string()));
  s->records.push_back(std::move(record));
}

AnalyticsRecord make(AnalyticsRecord::Kind kind, const std::string& name, std::optional<std::string> label = {}) {
  AnalyticsRecord record;
  record.kind = kind;
  record.name = name;
  record.label = std::move(label);
  return record;
}

}  // namespace

// A second call replaces the configuration; the log and open timers are kept.
void Analytics::start(const AnalyticsConfiguration& configuration) {
  std::lock_guard lock(analyticsMutex);
  auto s = analyticsState();
  s->started = true;
  s->configuration = configuration;
  base::log::info(kAnalyticsLogTag, "started for channel \"" + configuration.channelId + "\", version " + configuration.appVersion);
}

bool Analytics::isStarted() {
  std::lock_guard lock(analyticsMutex);
  return analyticsState()->started;
}

AnalyticsConfiguration Analytics::configuration() {
  std::lock_guard lock(analyticsMutex);
  return analyticsState()->configuration;
}

void Analytics::event(const std::string& name) { add(make(AnalyticsRecord::Kind::Event, name)); }

void Analytics::event(const std::string& name, const std::string& label) {
  add(make(AnalyticsRecord::Kind::Event, name, label));
}

void Analytics::event(const std::string& name, const std::map<std::string, std::string>& attributes) {
  auto record = make(AnalyticsRecord::Kind::Event, name);
  record.attributes = attributes;
  add(std::move(record));
}

void Analytics::event(const std::string& name, const std::map<std::string, std::string>& attributes, long long counter) {
  auto record = make(AnalyticsRecord::Kind::Event, name);
  record.attributes = attributes;
  record.counter = counter;
  add(std::move(record));
}

void Analytics::beginEvent(const std::string& name, const std::string& label) {
  add(make(AnalyticsRecord::Kind::BeginEvent, name, label));
}

void Analytics::endEvent(const std::string& name, const std::string& label) {
  add(make(AnalyticsRecord::Kind::EndEvent, name, label));
}

void Analytics::beginLogPageView(const std::string& page) { add(make(AnalyticsRecord::Kind::PageStart, page)); }
void Analytics::endLogPageView(const std::string& page) { add(make(AnalyticsRecord::Kind::PageEnd, page)); }

std::vector<AnalyticsRecord> Analytics::records() {
  std::lock_guard lock(analyticsMutex);
  return analyticsState()->records;
}

// Works on a copy from records(), so the mutex is held only while copying; only plain Event
// records count.
std::vector<std::string> Analytics::eventNames() {
  std::vector<std::string> names;
  for (const auto& record : records()) {
    if (record.kind == AnalyticsRecord::Kind::Event) names.push_back(record.name);
  }
  return names;
}

// Clears only the log: open timed events and pages remain, and started stays true.
void Analytics::clearRecords() {
  std::lock_guard lock(analyticsMutex);
  analyticsState()->records.clear();
}

}  // namespace sdk
