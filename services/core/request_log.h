#pragma once
// The request log: one line per request ("<service> <method> <target> → <status>", secrets
// redacted) and one per text message the services send ("sms to <masked number> from <sender>:
// <text>", the code in it) in <data>/logs/requests.log, readable by its user only, rotated by
// size to requests.log.1 (one older file is kept). The setting "services.request_log_level" chooses what is written: "info" (the
// default) the request line, "debug" the line with the redacted form fields, "off" nothing;
// "services.request_log_bytes" is the size at which the file rotates (8 MiB by default).
// Thread-safe.
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

namespace services {

class RequestLog {
 public:
  enum class Level { Off, Info, Debug };

  // Reads the settings; the file is opened on the first line.
  explicit RequestLog(std::string folder);
  ~RequestLog();
  RequestLog(const RequestLog&) = delete;
  RequestLog& operator=(const RequestLog&) = delete;

  Level level() const { return level_; }
  // Writes one line (a newline is added), rotating first when it would pass the size.
  void write(const std::string& line);
  std::string path() const;

 private:
  bool open();  // with the mutex held

  std::string folder_;
  Level level_;
  std::uint64_t maxBytes_;
  std::mutex mutex_;
  std::FILE* file_ = nullptr;
  std::uint64_t size_ = 0;
};

}  // namespace services
