/*
 * Records fatal signals to text files so a later launch can read them. start() does all allocation
 * up front: it fills the static `prepared` buffers with the reports folder and a header naming the
 * bundle and app key, warms backtrace(), then puts `handler` on each signal in kSignals and keeps
 * the old actions in `previous`. The handler builds its path and report only from those buffers
 * and stack arrays, through the local length, decimal, append and writeAll helpers. stop()
 * restores the saved actions, and pendingReports() reads back every file whose name starts with
 * "crash-".
 */
#include "platform/sdk/crash_reporter.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

#include "platform/base/files.h"
#include "platform/base/process_state.h"
#include "platform/base/sandbox.h"

namespace sdk {
namespace {

// The order here matches `previous`, so stop() puts each saved action back on the same signal.
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr size_t kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);

// Everything the handler needs, prepared before any crash: it must not allocate.
struct Prepared {
  char folder[1024] = {0};
  char header[512] = {0};
  struct sigaction previous[kSignalCount];
  volatile sig_atomic_t installed = 0;
};
Prepared prepared;

size_t length(const char* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// Decimal text of a non-negative number into `out` (at least 21 bytes); returns its length.
size_t decimal(long long value, char* out) {
  char digits[24];
  size_t n = 0;
  // Negative values print as 0. Digits come out least significant first and are then reversed: 305
  // fills digits with 5, 0, 3, writes "305" and returns 3. Zero still yields "0" because the loop
  // body runs once.
  if (value < 0) value = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && n < sizeof digits);
  for (size_t i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
  out[n] = 0;
  return n;
}

void append(char* buffer, size_t size, const char* text) {
  size_t at = length(buffer);
  // Copies until the text ends or only the terminator's byte is left, so an over-long path is cut
  // short instead of running past the buffer, and it still ends in a zero byte.
  for (size_t i = 0; text[i] && at + 1 < size; ++i) buffer[at++] = text[i];
  buffer[at] = 0;
}

void writeAll(int fd, const char* text, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, text, n);
    // A failed or zero-length write abandons the rest; a short write resumes from where it
    // stopped.
    if (w <= 0) return;
    text += w;
    n -= static_cast<size_t>(w);
  }
}

void handler(int sig) {
  // The report goes to <folder>/crash-<seconds>-<pid>.txt, built in this stack buffer from the
  // prepared folder.
  char path[1200] = {0};
  char number[24];
  append(path, sizeof path, prepared.folder);
  append(path, sizeof path, "/crash-");
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  decimal(now.tv_sec, number);
  append(path, sizeof path, number);
  append(path, sizeof path, "-");
  decimal(getpid(), number);
  append(path, sizeof path, number);
  append(path, sizeof path, ".txt");
  int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd >= 0) {
    writeAll(fd, prepared.header, length(prepared.header));
    writeAll(fd, "signal: ", 8);
    size_t n = decimal(sig, number);
    writeAll(fd, number, n);
    writeAll(fd, "\ntime: ", 7);
    n = decimal(now.tv_sec, number);
    writeAll(fd, number, n);
    writeAll(fd, "\nbacktrace:\n", 12);
    void* frames[64];
    // At most 64 frames. backtrace_symbols_fd writes them straight to the file without building
    // strings in memory.
    int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, fd);
    ::close(fd);
  }
  // Back to the default action, and die of the same signal.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(sig, &fallback, nullptr);
  raise(sig);
}

int resetHook() {
  // The static makes the reset hook register once, however often start() runs.
  static int id = base::registerResetHook([] { CrashReporter::stop(); });
  return id;
}

}  // namespace

std::string CrashReporter::reportsFolder() {
  return base::files::join(base::Sandbox::caches(), "CrashReports");
}

void CrashReporter::start(const std::string& appKey) {
  resetHook();
  // A second start() changes nothing, not even the app key in the header.
  if (prepared.installed) return;
  std::string folder = reportsFolder();
  base::files::createDirectories(folder);
  // A folder path that does not fit with its terminator leaves the handlers uninstalled, so
  // isStarted() stays false.
  if (folder.size() + 1 > sizeof prepared.folder) return;
  std::memset(prepared.folder, 0, sizeof prepared.folder);
  std::memcpy(prepared.folder, folder.data(), folder.size());
  const auto& bundle = base::Sandbox::bundleInfo();
  std::string header = "app: " + bundle.identifier + " " + bundle.shortVersion + " (" + bundle.build + ")\nkey: " +
                       appKey + "\n";
  // The header is cut to 511 bytes, so the zero left by memset still ends it.
  header.resize(std::min(header.size(), sizeof prepared.header - 1));
  std::memset(prepared.header, 0, sizeof prepared.header);
  std::memcpy(prepared.header, header.data(), header.size());
  // backtrace() loads its unwinder on first use, which may allocate: do it now, not in the handler.
  void* warm[2];
  backtrace(warm, 2);
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // SA_RESETHAND puts the default action back on delivery. SA_NODEFER leaves the signal unblocked
  // inside the handler, so the handler's own raise() takes effect at once.
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (size_t i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &action, &prepared.previous[i]);
  prepared.installed = 1;
}

bool CrashReporter::isStarted() { return prepared.installed != 0; }

void CrashReporter::stop() {
  if (!prepared.installed) return;
  for (size_t i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &prepared.previous[i], nullptr);
  prepared.installed = 0;
}

std::vector<CrashReport> CrashReporter::pendingReports() {
  std::vector<CrashReport> out;
  std::string folder = reportsFolder();
  for (const auto& name : base::files::list(folder)) {
    if (name.rfind("crash-", 0) != 0) continue;
    std::string path = base::files::join(folder, name);
    // A file that cannot be read is still listed, with empty text.
    out.push_back({path, base::files::read(path).value_or("")});
  }
  return out;
}

void CrashReporter::clearPendingReports() {
  // Only files named crash-… are removed; anything else in the folder stays.
  for (const auto& report : pendingReports()) base::files::remove(report.path);
}

}  // namespace sdk
