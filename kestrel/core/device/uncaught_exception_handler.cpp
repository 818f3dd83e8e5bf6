/*
 * Reports a fatal signal to standard error and then lets that signal end the process.
 * InstallCrashSignalHandlers builds the app and device report ahead of time into a fixed buffer,
 * loads the unwinder, sets an alternate stack and registers the handler for the fatal signals.
 * HandleCrashSignal then uses only write, that buffer and backtrace_symbols_fd; a counter lets
 * only the first signal write a report, and every signal restores the default actions and is
 * raised again. UncaughtExceptionHandler::backtrace is a separate helper for ordinary code that
 * returns the frames as strings.
 */
#include "kestrel/core/device/uncaught_exception_handler.h"

#include <execinfo.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "kestrel/core/device/uidevice_additions.h"
#include "platform/base/sandbox.h"
#include "platform/ui/window/screen.h"

namespace {

// The program's own faults. A broken pipe is none: SIGPIPE is ignored, so the write reports EPIPE.
constexpr int kSignals[] = {SIGABRT, SIGILL, SIGSEGV, SIGFPE, SIGBUS};
// Frames captured per back trace, both in the handler and in UncaughtExceptionHandler::backtrace.
constexpr int kMaxFrames = 128;

// Prepared before any signal: the handler may only read it.
char appInfo[1024];
// Set by InstallCrashSignalHandlers; at most sizeof appInfo, so a longer report is cut short.
std::size_t appInfoLength = 0;
// Counts entries into the handler; InstallCrashSignalHandlers sets it back to 0.
std::atomic<int> signalsHandled{0};
// 64 KiB for the handler to run on, so a SIGSEGV from an exhausted thread stack still has room for
// the report.
alignas(16) char alternateStack[64 * 1024];

// Loops because write may take fewer bytes than asked; an error or a zero-byte write drops the
// rest.
void writeAll(const char* data, std::size_t length) {
  while (length > 0) {
    ssize_t n = ::write(STDERR_FILENO, data, length);
    if (n <= 0) return;
    data += n;
    length -= static_cast<std::size_t>(n);
  }
}

void writeText(const char* text) { writeAll(text, std::strlen(text)); }

// Formats without printf, which is not async-signal-safe. The magnitude is taken as unsigned so
// INT_MIN negates without overflow; digits come least significant first and are written in
// reverse, so 42 becomes '2','4' and prints "42".
void writeNumber(int value) {
  char digits[16];
  int count = 0;
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0 && count < 15);
  if (value < 0) writeText("-");
  while (count > 0) writeAll(&digits[--count], 1);
}

// With the default action back, the raise in HandleCrashSignal ends the process instead of
// re-entering the handler.
void restoreDefaults() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int s : kSignals) sigaction(s, &action, nullptr);
}

extern "C" void crashSignalHandler(int signal) { HandleCrashSignal(signal); }

}  // namespace

void HandleCrashSignal(int signal) {
  // A fault while reporting: straight to the default action.
  if (signalsHandled.fetch_add(1) == 0) {
    writeText("Signal ");
    writeNumber(signal);
    writeText(" was raised.\n");
    writeAll(appInfo, appInfoLength);
    void* frames[kMaxFrames];
    // backtrace_symbols_fd writes straight to the descriptor without allocating, unlike
    // backtrace_symbols.
    int count = ::backtrace(frames, kMaxFrames);
    ::backtrace_symbols_fd(frames, count, STDERR_FILENO);
  }
  restoreDefaults();
  ::raise(signal);
}

std::string BuildCrashAppInfo() {
  const auto& bundle = base::Sandbox::bundleInfo();
  const auto& device = ui::Device::current();
  // A device without a hardware address shows "(null)" as its UDID.
  return "App : " + bundle.displayName + " " + bundle.shortVersion + "(" + bundle.build + ")\nDevice : " + device.model +
         "\nOS Version : " + device.systemName + " " + device.systemVersion +
         "\nUDID : " + UIDeviceIdentifierZG::uniqueDeviceIdentifier().value_or("(null)") + "\n";
}

void InstallCrashSignalHandlers() {
  std::string info = BuildCrashAppInfo();
  // The report is copied into the static buffer now, because the handler cannot build strings.
  appInfoLength = std::min(info.size(), sizeof appInfo);
  std::memcpy(appInfo, info.data(), appInfoLength);
  signalsHandled = 0;
  // The first back trace loads the unwinder, which must not happen inside the handler.
  void* warmUp[4];
  ::backtrace(warmUp, 4);

  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  // The alternate stack is registered for the calling thread only, as sigaltstack works per
  // thread.
  sigaltstack(&stack, nullptr);

  struct sigaction action {};
  action.sa_handler = crashSignalHandler;
  // SA_ONSTACK runs the handler on the alternate stack; without SA_NODEFER the signal being
  // handled stays blocked while it runs.
  action.sa_flags = SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int s : kSignals) sigaction(s, &action, nullptr);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

std::vector<std::string> UncaughtExceptionHandler::backtrace() {
  void* frames[kMaxFrames];
  int count = ::backtrace(frames, kMaxFrames);
  std::vector<std::string> out;
  char** symbols = ::backtrace_symbols(frames, count);
  if (!symbols) return out;
  // Frames 4 to 8 are kept, so at most five strings; the symbol array is one allocation, freed
  // after copying.
  for (int i = 4; i < count && i < 4 + 5; ++i) out.emplace_back(symbols[i]);
  std::free(symbols);
  return out;
}
