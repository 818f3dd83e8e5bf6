#include "platform/extension/url_handlers.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <nlohmann/json.hpp>

#include "platform/base/files.h"
#include "platform/base/folder_watch.h"
#include "platform/base/log.h"
#include "platform/base/run_loop.h"
#include "platform/base/sandbox.h"
#include "platform/net/url.h"

namespace ext {
namespace {

constexpr const char* kTag = "URLHandlers";
constexpr const char* kReceiverLockName = ".receiver";
constexpr const char* kRegistryLockName = "url-handlers.lock";
constexpr const char* kLaunchMarkerName = ".launched";
constexpr const char* kEntrySuffix = ".url";
constexpr double kFallbackPollInterval = 0.25;
// A program started this recently is taken to be on its way: it is not started again.
constexpr double kLaunchGrace = 10;
// Inbox entries are a URL and a bundle identifier; anything bigger is not one.
constexpr std::uint64_t kMaxEntryBytes = 64 * 1024;

base::Error error(ErrorCode code, const std::string& description) { return base::Error(kErrorDomain, code, description); }

std::string defaultRoot(std::string root) {
  if (!root.empty()) return root;
  return base::Sandbox::config().appGroupsRoot;
}

bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// An exclusive lock on a file (created when missing), released by closing the descriptor.
// Blocking or not; -1 when it cannot be had.
int lockFile(const std::string& path, bool wait) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A write lock over the whole file, as the claim takes it and the probe asks after it.
struct flock wholeFileWriteLock() {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return lock;
}

// The receiver's claim on its inbox: an exclusive lock held by the open file (an OFD lock), or -1
// when another holds it. The lock goes with the last descriptor of that open file.
int claimLock(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  struct flock lock = wholeFileWriteLock();
  if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Whether a receiver holds the claim. It only asks: a probe that took the lock itself, however
// briefly, made a receiver claiming at that moment fail, and that program then never received.
bool isClaimed(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock lock = wholeFileWriteLock();
  bool held = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

// Whether a file that names a program to run can be trusted: ours, and nobody else may write it.
bool isTrustedFile(const std::string& path, std::string* problem) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    *problem = "cannot read " + path;
    return false;
  }
  if (info.st_uid != ::geteuid()) {
    *problem = path + " belongs to another user";
    return false;
  }
  if (info.st_mode & (S_IWGRP | S_IWOTH)) {
    *problem = path + " may be written by others";
    return false;
  }
  return true;
}

bool isExecutableProgram(const std::string& path) {
  if (path.empty() || path.front() != '/') return false;
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

nlohmann::json readRegistry(const std::string& path) {
  auto text = base::files::read(path);
  if (!text) return nlohmann::json::object();
  auto parsed = nlohmann::json::parse(*text, nullptr, false);
  if (!parsed.is_object()) {
    base::log::warning(kTag, "ignoring an unreadable " + path);
    return nlohmann::json::object();
  }
  return parsed;
}

// A name that sorts in the order of opening, unique across processes.
std::string entryName() {
  static std::atomic<unsigned> counter{0};
  auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  char name[96];
  std::snprintf(name, sizeof name, "%020lld-%010d-%08u%s", static_cast<long long>(nanoseconds),
                static_cast<int>(::getpid()), counter++ % 100000000u, kEntrySuffix);
  return name;
}

// Starts `program` in a session of its own, its input and output /dev/null. Detached, it is a
// grandchild nobody waits for; otherwise it is this process's child, whose id is answered, and
// someone must wait for it. Nothing when it could not be started.
std::optional<pid_t> startProgram(const std::vector<std::string>& program, bool detached) {
  std::vector<char*> argv;
  argv.reserve(program.size() + 1);
  for (const auto& part : program) argv.push_back(const_cast<char*>(part.c_str()));
  argv.push_back(nullptr);
  // The program's process reports a failed exec through a pipe that closes on a successful one.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return std::nullopt;
  pid_t child = ::fork();
  if (child < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return std::nullopt;
  }
  if (child == 0) {
    // Only async-signal-safe calls from here on.
    ::setsid();
    if (detached) {
      pid_t grandchild = ::fork();
      if (grandchild != 0) ::_exit(grandchild < 0 ? 1 : 0);
    }
    int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    ::close_range(3, ~0u, CLOSE_RANGE_CLOEXEC);
    ::execv(argv[0], argv.data());
    char failed = 1;
    [[maybe_unused]] auto written = ::write(report[1], &failed, 1);
    ::_exit(127);
  }
  ::close(report[1]);
  int status = 0;
  if (detached) {
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  char failed = 0;
  ssize_t got;
  do {
    got = ::read(report[0], &failed, 1);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  if (detached) {
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == 0) return child;
    return std::nullopt;
  }
  if (got != 0) {
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return std::nullopt;
  }
  return child;
}

// Starts the program detached from this process. False when it could not be started.
bool launchDetached(const std::vector<std::string>& program) { return startProgram(program, true).has_value(); }

// Waits for a child of this process on a thread of its own; `ended` hears its exit status on the
// main queue (-1 when a signal ended it; 0 when it cannot be known, as when children are reaped
// by nobody).
void watchChild(pid_t child, std::function<void(int status)> ended) {
  std::thread([child, ended = std::move(ended)] {
    int status = 0;
    pid_t got;
    while ((got = ::waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    int code = got != child ? 0 : WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    base::RunLoop::main().async([ended, code] { ended(code); });
  }).detach();
}

}  // namespace

namespace {

// The executable `name` on PATH (or `name` itself when it holds a "/"), else empty.
std::string findProgram(const std::string& name) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0 ? name : std::string();
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string folder = folders.substr(start, end - start);
    if (!folder.empty()) {
      std::string candidate = base::files::join(folder, name);
      struct stat info {};
      if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
        return candidate;
    }
    start = end + 1;
  }
  return {};
}

}  // namespace

bool openInDesktopBrowser(const std::string& url, const std::string& opener, std::function<void(bool opened)> done) {
  std::string scheme = net::schemeOf(url);
  if (scheme != "http" && scheme != "https") {
    base::log::info(kTag, "not opened outside (not an http or https address): " + url);
    return false;
  }
  std::string program = findProgram(opener);
  if (program.empty()) {
    base::log::info(kTag, "no desktop browser to open " + url + " (" + opener + " is not installed)");
    return false;
  }
  auto child = startProgram({program, url}, false);
  if (!child) {
    base::log::warning(kTag, program + " could not be started for " + url);
    return false;
  }
  watchChild(*child, [url, program, done = std::move(done)](int status) {
    if (status != 0) {
      base::log::warning(kTag, program + " opened nothing for " + url + " (exit status " + std::to_string(status) + ")");
    }
    if (done) done(status == 0);
  });
  return true;
}

std::optional<std::string> schemeOfURL(const std::string& url) {
  auto scheme = net::schemeOf(url);
  if (scheme.empty()) return std::nullopt;
  return scheme;
}

// ---- Registry ----------------------------------------------------------------------------

URLHandlerRegistry::URLHandlerRegistry(std::string root) : root_(defaultRoot(std::move(root))) {}

std::string URLHandlerRegistry::registryPath() const { return base::files::join(root_, kRegistryFileName); }

std::string URLHandlerRegistry::inboxPath(const std::string& scheme) const {
  return base::files::join(base::files::join(root_, kInboxFolderName), scheme);
}

base::Result<bool> URLHandlerRegistry::registerHandler(const std::string& scheme, const URLHandler& handler) {
  auto valid = schemeOfURL(scheme + ":");
  if (!valid || *valid != scheme) return base::Result<bool>::failure(error(kErrorBadURL, "not a scheme: " + scheme));
  if (handler.program.empty() || handler.program.front().empty() || handler.program.front().front() != '/') {
    return base::Result<bool>::failure(error(kErrorUntrusted, "the program must be an absolute path"));
  }
  if (handler.delivery != kDeliveryInbox) {
    return base::Result<bool>::failure(error(kErrorRegistryFailed, "unknown delivery: " + handler.delivery));
  }
  if (!base::files::createDirectories(root_) || !base::files::createDirectories(inboxPath(scheme))) {
    return base::Result<bool>::failure(error(kErrorRegistryFailed, "cannot create " + inboxPath(scheme)));
  }
  // Registrations from several programs do not overwrite one another.
  int lock = lockFile(base::files::join(root_, kRegistryLockName), true);
  if (lock < 0) return base::Result<bool>::failure(error(kErrorRegistryFailed, "cannot lock the registry"));
  auto registry = readRegistry(registryPath());
  registry[scheme] = {{"program", handler.program}, {"delivery", handler.delivery}};
  bool written = base::files::writeAtomic(registryPath(), registry.dump(2) + "\n", 0644);
  ::close(lock);
  if (!written) return base::Result<bool>::failure(error(kErrorRegistryFailed, "cannot write " + registryPath()));
  return base::Result<bool>::success(true);
}

bool URLHandlerRegistry::unregisterHandler(const std::string& scheme) {
  int lock = lockFile(base::files::join(root_, kRegistryLockName), true);
  if (lock < 0) return false;
  auto registry = readRegistry(registryPath());
  bool removed = registry.erase(scheme) > 0;
  bool written = !removed || base::files::writeAtomic(registryPath(), registry.dump(2) + "\n", 0644);
  ::close(lock);
  return removed && written;
}

base::Result<URLHandler> URLHandlerRegistry::handler(const std::string& scheme) const {
  using R = base::Result<URLHandler>;
  auto path = registryPath();
  if (!base::files::exists(path)) return R::failure(error(kErrorNoHandler, "no handler for " + scheme));
  std::string problem;
  if (!isTrustedFile(path, &problem)) {
    base::log::warning(kTag, "not using the URL handlers: " + problem);
    return R::failure(error(kErrorUntrusted, problem));
  }
  auto registry = readRegistry(path);
  auto entry = registry.find(scheme);
  if (entry == registry.end() || !entry->is_object()) {
    return R::failure(error(kErrorNoHandler, "no handler for " + scheme));
  }
  URLHandler handler;
  auto program = entry->find("program");
  if (program == entry->end() || !program->is_array() || program->empty()) {
    return R::failure(error(kErrorNoHandler, "the handler of " + scheme + " names no program"));
  }
  for (const auto& part : *program) {
    if (!part.is_string()) return R::failure(error(kErrorNoHandler, "the handler of " + scheme + " is malformed"));
    handler.program.push_back(part.get<std::string>());
  }
  if (auto delivery = entry->find("delivery"); delivery != entry->end() && delivery->is_string()) {
    handler.delivery = delivery->get<std::string>();
  }
  if (handler.delivery != kDeliveryInbox) {
    return R::failure(error(kErrorNoHandler, "unknown delivery for " + scheme + ": " + handler.delivery));
  }
  if (!isExecutableProgram(handler.program.front())) {
    base::log::warning(kTag, "the handler of " + scheme + " is not an executable program");
    return R::failure(error(kErrorUntrusted, "the handler of " + scheme + " is not an executable program"));
  }
  return R::success(std::move(handler));
}

// ---- Opening -----------------------------------------------------------------------------

URLOpener::URLOpener(std::string root) : registry_(std::move(root)) {}

bool URLOpener::isReceiverRunning(const std::string& scheme) const {
  auto inbox = registry_.inboxPath(scheme);
  if (!base::files::isDirectory(inbox)) return false;
  return isClaimed(base::files::join(inbox, kReceiverLockName));
}

base::Result<bool> URLOpener::deliver(const std::string& url, const std::string& sourceApplication) {
  using R = base::Result<bool>;
  auto scheme = schemeOfURL(url);
  if (!scheme) return R::failure(error(kErrorBadURL, "not a URL: " + url));
  auto handler = registry_.handler(*scheme);
  if (!handler) return R::failure(*handler.error);

  auto inbox = registry_.inboxPath(*scheme);
  auto entry = base::files::join(inbox, entryName());
  nlohmann::json record = {{"url", url}, {"source", sourceApplication}};
  if (!base::files::createDirectories(inbox) || !base::files::writeAtomic(entry, record.dump(), 0600)) {
    return R::failure(error(kErrorDeliveryFailed, "cannot write to " + inbox));
  }
  if (isReceiverRunning(*scheme)) return R::success(true);

  // Nobody receives: start the program, unless it was started a moment ago and is still
  // on its way to claiming the inbox.
  auto marker = base::files::join(inbox, kLaunchMarkerName);
  double launched = base::files::modificationDate(marker);
  double now = static_cast<double>(std::chrono::duration_cast<std::chrono::seconds>(
                                       std::chrono::system_clock::now().time_since_epoch())
                                       .count());
  if (launched > 0 && now - launched < kLaunchGrace) return R::success(true);
  if (!launchDetached(handler.value->program)) {
    // The URL must not surprise the program at some later start.
    base::files::remove(entry);
    return R::failure(error(kErrorLaunchFailed, "cannot start " + handler.value->program.front()));
  }
  base::files::writeAtomic(marker, "", 0600);
  return R::success(true);
}

void URLOpener::open(const std::string& url, const std::string& sourceApplication, Completion completion) {
  auto result = deliver(url, sourceApplication);
  if (!result) base::log::warning(kTag, "cannot open a URL: " + result.error->localizedDescription);
  if (!completion) return;
  base::RunLoop::main().async([completion = std::move(completion), result] {
    completion(result.value.has_value(), result.error);
  });
}

// ---- Receiving ---------------------------------------------------------------------------

std::shared_ptr<URLReceiver> URLReceiver::claim(const std::string& scheme, Handler handler, std::string root,
                                                bool watch) {
  URLHandlerRegistry registry(std::move(root));
  auto inbox = registry.inboxPath(scheme);
  if (!base::files::createDirectories(inbox)) return nullptr;
  int fd = claimLock(base::files::join(inbox, kReceiverLockName));
  if (fd < 0) return nullptr;
  std::shared_ptr<URLReceiver> receiver(new URLReceiver(scheme, inbox, fd, std::move(handler)));
  std::weak_ptr<URLReceiver> weak = receiver;
  base::RunLoop::main().async([weak] {
    if (auto self = weak.lock()) self->receive();
  });
  if (watch && !receiver->startWatching()) {
    base::log::warning(kTag, "cannot watch the " + scheme + " inbox; looking into it four times a second");
    receiver->timer_ = base::Timer::scheduled(kFallbackPollInterval, true, receiver, &URLReceiver::poll, true);
  }
  return receiver;
}

bool URLReceiver::startWatching() {
  // Entries arrive by rename (written whole beside, then moved in) or are written in place.
  std::weak_ptr<URLReceiver> weak = weak_from_this();
  watch_ = base::FolderWatch::start(inbox_, [weak] {
    if (auto self = weak.lock()) self->receive();
  });
  return watch_ != nullptr;
}

URLReceiver::URLReceiver(std::string scheme, std::string inbox, int lockFd, Handler handler)
    : scheme_(std::move(scheme)), inbox_(std::move(inbox)), lockFd_(lockFd), handler_(std::move(handler)) {}

URLReceiver::~URLReceiver() { release(); }

void URLReceiver::release() {
  if (timer_) timer_->invalidate();
  timer_.reset();
  watch_.reset();
  if (lockFd_ >= 0) ::close(lockFd_);
  lockFd_ = -1;
}

int URLReceiver::receive() {
  if (lockFd_ < 0) return 0;
  int delivered = 0;
  for (const auto& name : base::files::list(inbox_)) {
    if (name.front() == '.' || !endsWith(name, kEntrySuffix)) continue;
    auto path = base::files::join(inbox_, name);
    std::optional<std::string> text;
    if (base::files::size(path) <= kMaxEntryBytes) text = base::files::read(path);
    base::files::remove(path);
    auto record = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    auto url = record.is_object() ? record.find("url") : record.end();
    if (!record.is_object() || url == record.end() || !url->is_string() ||
        schemeOfURL(url->get<std::string>()) != scheme_) {
      base::log::warning(kTag, "dropping a malformed entry of the " + scheme_ + " inbox");
      continue;
    }
    std::string source;
    if (auto from = record.find("source"); from != record.end() && from->is_string()) source = from->get<std::string>();
    ++delivered;
    if (handler_) handler_(url->get<std::string>(), source);
    if (lockFd_ < 0) break;  // the handler released the claim
  }
  return delivered;
}

}  // namespace ext
