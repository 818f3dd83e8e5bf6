/*
 * Appends lines to a size-rotated file under a mutex. The constructor fixes the level and the
 * rotation size from settings. write() opens the file lazily through open(), rotates it to
 * requests.log.1 when the next line would pass the limit, and counts the size itself in size_,
 * starting from the length found on open.
 */
#include "services/core/request_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/base/config.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "services/core/names.h"
#include "services/core/request.h"

namespace services {
namespace {

RequestLog::Level configuredLevel() {
  std::string level = base::Config::get("services.request_log_level", "info");
  if (level == "off") return RequestLog::Level::Off;
  if (level == "debug") return RequestLog::Level::Debug;
  // Any value other than "off" or "debug", a typo included, means Info.
  return RequestLog::Level::Info;
}

std::uint64_t configuredSize() {
  auto bytes = parseInteger(base::Config::get("services.request_log_bytes", ""), 4096, 1ll << 40);
  // A value outside 4096 bytes to 1 TiB, or one that does not parse, falls back to 8 MiB instead
  // of being clamped: "1000" gives 8 MiB.
  return bytes ? static_cast<std::uint64_t>(*bytes) : 8ull * 1024 * 1024;
}

}  // namespace

RequestLog::RequestLog(std::string folder)
    : folder_(std::move(folder)), level_(configuredLevel()), maxBytes_(configuredSize()) {}

RequestLog::~RequestLog() {
  if (file_) std::fclose(file_);
}

std::string RequestLog::path() const { return base::files::join(folder_, "requests.log"); }

bool RequestLog::open() {
  if (!createPrivateFolder(folder_)) return false;
  // Its user's only: the lines name players, and the SMS lines hold their codes.
  int fd = ::open(path().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  // open()'s mode applies only when it creates the file, so an existing log with wider permissions
  // is narrowed here.
  if (fd >= 0) ::fchmod(fd, 0600);
  file_ = fd >= 0 ? ::fdopen(fd, "a") : nullptr;
  if (!file_) {
    if (fd >= 0) ::close(fd);
    base::log::error("kestrel-services", "cannot open the request log " + path());
    return false;
  }
  std::fseek(file_, 0, SEEK_END);
  long at = std::ftell(file_);
  size_ = at > 0 ? static_cast<std::uint64_t>(at) : 0;
  return true;
}

void RequestLog::write(const std::string& line) {
  if (level_ == Level::Off) return;
  std::lock_guard lock(mutex_);
  const std::uint64_t bytes = line.size() + 1;
  if (!file_ && !open()) return;
  // An empty file is never rotated, so a line longer than the limit is still written into it.
  if (size_ > 0 && size_ + bytes > maxBytes_) {
    std::fclose(file_);
    file_ = nullptr;
    // rename replaces any earlier .1 file, so only one older file survives.
    std::rename(path().c_str(), (path() + ".1").c_str());
    if (!open()) return;
  }
  std::fputs(line.c_str(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
  size_ += bytes;
}

}  // namespace services
