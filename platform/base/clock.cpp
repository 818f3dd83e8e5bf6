#include "platform/base/clock.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

namespace base {
namespace {

constexpr const char* kDefaultTimeZone = "Asia/Shanghai";

// Written under the mutex. The real wall clock is read without it (the password reads it
// every second), hence the two values it needs are atomic.
struct ClockState {
  std::mutex mutex;
  std::atomic<bool> isVirtual = false;
  double virtualWall = 0;
  double virtualMonotonic = 0;
  std::atomic<double> skew = 0;
  // What the real monotonic clock is ahead of the system's after a hold (holdReal, resumeReal).
  double monotonicOffset = 0;
  std::string zone = kDefaultTimeZone;
};

ClockState& state() {
  static ClockState s;
  return s;
}

double systemWall() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::microseconds>(since).count() / 1e6;
}

double systemMonotonic() {
  auto since = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::microseconds>(since).count() / 1e6;
}

}  // namespace

double Clock::now() {
  auto& s = state();
  if (s.isVirtual.load(std::memory_order_acquire)) {
    std::lock_guard lock(s.mutex);
    if (s.isVirtual) return s.virtualWall + s.skew;
  }
  return systemWall() + s.skew.load(std::memory_order_acquire);
}

double Clock::nowInWholeSeconds(double offset) {
  auto& s = state();
  // The coarse clock lags the precise one by less than a tick (1 to 10 ms); this margin is
  // several ticks wide.
  constexpr double kMargin = 0.05;
  timespec coarse;
  if (!s.isVirtual.load(std::memory_order_acquire) && ::clock_gettime(CLOCK_REALTIME_COARSE, &coarse) == 0) {
    double time = static_cast<double>(coarse.tv_sec) + static_cast<double>(coarse.tv_nsec) / 1e9 +
                  s.skew.load(std::memory_order_acquire) + offset;
    // Below one second (and for non-finite values) the precise clock decides, as near a whole second.
    if (time >= 1 && std::isfinite(time) && std::floor(time) + 1 - time >= kMargin) return time;
  }
  return now() + offset;
}

double Clock::monotonic() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (s.isVirtual) return s.virtualMonotonic;
  return systemMonotonic() + s.monotonicOffset;
}

bool Clock::isVirtual() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  return s.isVirtual;
}

void Clock::useVirtual(double wallStart) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.isVirtual = true;
  s.virtualWall = wallStart;
  s.virtualMonotonic = 1000.0;
}

void Clock::useReal() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.isVirtual = false;
}

void Clock::holdReal() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (s.isVirtual) return;
  s.virtualWall = systemWall();
  s.virtualMonotonic = systemMonotonic() + s.monotonicOffset;
  s.isVirtual = true;
}

void Clock::resumeReal() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.isVirtual) return;
  s.monotonicOffset = s.virtualMonotonic - systemMonotonic();
  s.isVirtual = false;
}

void Clock::advanceVirtual(double seconds) {
  if (seconds <= 0) return;
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.isVirtual) return;
  s.virtualWall += seconds;
  s.virtualMonotonic += seconds;
}

void Clock::setVirtualWallTime(double wall) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (s.isVirtual) s.virtualWall = wall;
}

void Clock::setSkew(double seconds) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.skew = seconds;
}

double Clock::skew() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  return s.skew;
}

std::string Clock::timeZone() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  return s.zone;
}

void Clock::setTimeZone(const std::string& zoneId) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.zone = zoneId.empty() ? kDefaultTimeZone : zoneId;
}

void Clock::reset() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.isVirtual = false;
  s.skew = 0;
  s.monotonicOffset = 0;
  s.zone = kDefaultTimeZone;
}

}  // namespace base
