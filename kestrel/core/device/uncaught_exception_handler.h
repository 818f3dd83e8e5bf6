#pragma once
// The last word of a fatal signal. The handler does only what is safe inside a signal
// handler: it writes "Signal <n> was raised." with the app and device report and a back trace
// to standard error (the open log file once the app has redirected it), puts the default
// action of the fatal signals back and raises the signal again, so the process ends with it.
#include <string>
#include <vector>

// Installs HandleCrashSignal for SIGABRT, SIGILL, SIGSEGV, SIGFPE and SIGBUS (on an alternate
// stack, so a stack overflow is reported too) and ignores SIGPIPE, so that a write to a closed
// pipe or socket fails with EPIPE instead of ending the process. The report is prepared here.
void InstallCrashSignalHandlers();
void HandleCrashSignal(int signal);
// "App : <name> <version>(<build>)\nDevice : <model>\nOS Version : <system> <version>\nUDID : <id>\n"
std::string BuildCrashAppInfo();

class UncaughtExceptionHandler {
 public:
  // The symbolised call stack of the calling thread, without the 4 innermost frames, at most 5.
  static std::vector<std::string> backtrace();
};
