#include "platform/base/clock.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace base {
namespace {

constexpr const char* kDefaultTimeZone = "Asia/Shanghai";

struct ClockState {
  std::mutex mutex;
  bool isVirtual = false;
  double virtualWall = 0;
  double virtualMonotonic = 0;
  double skew = 0;
  std::string zone = kDefaultTimeZone;
};

ClockState& state() {
  static ClockState s;
  return s;
}

}  // namespace

double Clock::now() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (s.isVirtual) return s.virtualWall + s.skew;
  auto since = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::microseconds>(since).count() / 1e6 + s.skew;
}

double Clock::monotonic() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (s.isVirtual) return s.virtualMonotonic;
  auto since = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::microseconds>(since).count() / 1e6;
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
  s.zone = kDefaultTimeZone;
}

}  // namespace base
