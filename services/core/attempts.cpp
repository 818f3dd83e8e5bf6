/*
 * Counts attempts per kind and subject in one attempt_counts row holding a count and the time of
 * its first attempt. add starts a fresh count of 1 once the window since that time has passed.
 * With a window of 600 and a limit of 5, a fifth failure at since+100 leaves the subject exhausted
 * until since+600.
 */
#include "services/core/attempts.h"

#include <nlohmann/json.hpp>

#include "platform/base/json.h"
#include "services/core/store.h"

namespace services {

bool Attempts::exhausted(const std::string& subject, double now) const {
  auto rows = store_.query("SELECT count, since FROM attempt_counts WHERE kind = ? AND subject = ?", {kind_, subject});
  return !rows.empty() && base::JSON::integer(rows[0], "count") >= limit_ &&
         now - rows[0].value("since", 0.0) < window_;
}

void Attempts::add(const std::string& subject, double now) {
  auto rows = store_.query("SELECT since FROM attempt_counts WHERE kind = ? AND subject = ?", {kind_, subject});
  // A missing row, or one whose window has passed, is replaced with count 1 and a new start time.
  if (rows.empty() || now - rows[0].value("since", 0.0) >= window_) {
    store_.run("INSERT OR REPLACE INTO attempt_counts (kind, subject, count, since) VALUES (?, ?, 1, ?)",
               {kind_, subject, now});
  } else {
    store_.run("UPDATE attempt_counts SET count = count + 1 WHERE kind = ? AND subject = ?", {kind_, subject});
  }
}

void Attempts::clear(const std::string& subject) {
  store_.run("DELETE FROM attempt_counts WHERE kind = ? AND subject = ?", {kind_, subject});
}

}  // namespace services
