/*
 * Filters messages by a process-wide atomic minimum level, read once from KESTREL_LOG_LEVEL, then
 * writes each kept line to stderr under a mutex so that lines from different threads do not
 * interleave.
 */
#include "platform/base/log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace base::log {
namespace {

Level initialLevel() {
  const char* env = std::getenv("KESTREL_LOG_LEVEL");
  if (env == nullptr) return Level::Info;
  if (std::strcmp(env, "debug") == 0) return Level::Debug;
  if (std::strcmp(env, "warning") == 0) return Level::Warning;
  if (std::strcmp(env, "error") == 0) return Level::Error;
  // Unknown values, "info" itself among them, give Info.
  return Level::Info;
}

std::atomic<Level>& minimum() {
  static std::atomic<Level> level{initialLevel()};
  return level;
}

const char* name(Level level) {
  switch (level) {
    case Level::Debug: return "debug";
    case Level::Info: return "info";
    case Level::Warning: return "warning";
    case Level::Error: return "error";
  }
  return "?";
}

}  // namespace

void write(Level level, const std::string& tag, const std::string& message) {
  // The check comes before the lock, so a dropped message costs only an atomic load; it relies on
  // the enum order Debug < Info < Warning < Error.
  if (level < minimum().load()) return;
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  std::fprintf(stderr, "[%s] %s: %s\n", name(level), tag.c_str(), message.c_str());
}

void setMinimumLevel(Level level) { minimum() = level; }

}  // namespace base::log
