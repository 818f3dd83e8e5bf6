#pragma once
// DefaultUserAgent: the user agent that the library's own HTTP client sends by default,
// learnt once per process by fetching a page from a short-lived loopback HTTPServer that
// answers with the request's "User-Agent". The wait for the answer is bounded.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class DefaultUserAgent {
 public:
  // Longest wait for the local answer, in seconds of real time.
  static constexpr double kCaptureTimeout = 5;

  static std::shared_ptr<DefaultUserAgent> sharedDefaultUserAgent();

  // The captured user agent; empty when the capture failed (a later call tries again).
  std::string userAgent();
  // "<user agent> <hardware model>/<system version>".
  std::string userAgentWithHardwareVersion();

 private:
  std::mutex mutex_;
  bool captured_ = false;
  std::string userAgent_;
};

namespace UIDeviceHardware {
// The machine's hardware identifier as the kernel reports it.
std::string platform();
// The operating system's version.
std::string systemVersion();
}  // namespace UIDeviceHardware

namespace NSDataHex {
// Upper-case hex of the bytes, two characters per byte.
std::string hexString(const std::vector<unsigned char>& data);
}  // namespace NSDataHex
