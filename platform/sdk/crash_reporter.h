#pragma once
// Crash reports. start() installs handlers for the fatal signals (SIGSEGV, SIGBUS, SIGILL,
// SIGFPE, SIGABRT). The handler only does what is safe inside a signal handler: it writes a
// report (signal, application key, build, back trace) to a file in the reports folder, then
// restores the default action and raises the signal again, so the process still dies of it.
// The next launch finds the reports with pendingReports().
#include <string>
#include <vector>

namespace sdk {

struct CrashReport {
  std::string path;
  std::string text;
};

class CrashReporter {
 public:
  static void start(const std::string& appKey);
  static bool isStarted();
  // Puts the previous handlers back (tests; also done by a process-state reset).
  static void stop();

  // <Library>/Caches/CrashReports
  static std::string reportsFolder();
  static std::vector<CrashReport> pendingReports();
  static void clearPendingReports();
};

}  // namespace sdk
