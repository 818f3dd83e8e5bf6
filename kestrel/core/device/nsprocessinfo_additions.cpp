/*
 * Measures the process's CPU load from Linux's /proc files. readSample reads the process's user
 * and system CPU time and start time from /proc/self/stat, and the system uptime from
 * /proc/uptime, converting clock ticks to seconds. cpuUsage keeps the previous sample under a
 * mutex and divides the CPU-seconds used by the wall-seconds passed since then.
 */
#include "kestrel/core/device/nsprocessinfo_additions.h"

#include <unistd.h>

#include <charconv>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

namespace NSProcessInfoAdditions {
namespace {

struct Sample {
  double cpu = 0;   // seconds of CPU time used
  double wall = 0;  // seconds since boot
};

// The process's CPU time and the system's uptime; the process's start time as well.
bool readSample(Sample& now, double& started) {
  std::ifstream stat("/proc/self/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // Fields after the command name, which is in parentheses and may hold spaces.
  auto close = line.rfind(')');
  if (close == std::string::npos) return false;
  // Skipping ") " puts the stream at the state field, which is field 3, so numbering starts at 3.
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0, start = 0;
  auto number = [](const std::string& text, unsigned long long& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
  };
  // Fields 14 and 15 are user and system CPU ticks, and field 22 is the start time in ticks after
  // boot. Reading stops there.
  for (int index = 3; fields >> field; ++index) {
    if (index == 14 && !number(field, utime)) return false;
    if (index == 15 && !number(field, stime)) return false;
    if (index == 22) {
      if (!number(field, start)) return false;
      break;
    }
  }
  std::ifstream uptimeFile("/proc/uptime");
  double uptime = 0;
  if (!(uptimeFile >> uptime)) return false;
  const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  if (ticks <= 0) return false;
  now.cpu = static_cast<double>(utime + stime) / ticks;
  now.wall = uptime;
  started = static_cast<double>(start) / ticks;
  return true;
}

}  // namespace

float cpuUsage() {
  static std::mutex mutex;
  static Sample previous;
  static bool havePrevious = false;
  std::lock_guard lock(mutex);
  Sample now;
  double started = 0;
  if (!readSample(now, started)) return -1;
  // The first call measures from process start with no CPU used. For example, 2 CPU-seconds over 4
  // wall-seconds gives 0.5.
  Sample from = havePrevious ? previous : Sample{0, started};
  previous = now;
  havePrevious = true;
  const double elapsed = now.wall - from.wall;
  // Two calls within the same uptime reading would otherwise divide by zero.
  if (elapsed <= 0) return 0;
  return static_cast<float>((now.cpu - from.cpu) / elapsed);
}

}  // namespace NSProcessInfoAdditions
