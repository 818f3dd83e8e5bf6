#pragma once
// Faults injected on purpose into the next replies of a service, so that clients can be seen
// to cope with a slow, failing or broken server.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace services {

struct Reply;

struct Fault {
  enum class Kind {
    Delay,           // value: seconds to wait before answering
    Status,          // value: the HTTP status to answer with (default 500)
    ContentType,     // value: the Content-Type to answer with (default "text/html")
    Truncate,        // the reply declares its full length but sends half the body, then closes
    InvalidJson,     // the body is replaced by text that no JSON parser accepts
    Refuse,          // value: the message; the body becomes the refusal {"code": 0, "msg": value}, or
                     // the value itself when it is a JSON object (a refusal in another shape)
    CloseWebSocket,  // value: close code (default 1011); the next frame becomes a close
    DelayWebSocket,  // value: seconds the next frame waits (and the frames queued behind it)
  };
  Kind kind = Kind::Status;
  int count = 1;      // how many replies (or websocket frames, for CloseWebSocket) it affects
  std::string value;  // see Kind

  // "delay", "status", "content-type", "truncate", "invalid-json", "refuse", "close-ws",
  // "delay-ws".
  static std::optional<Kind> kindNamed(std::string_view name);
  static std::string nameOf(Kind kind);
  // Why the fault cannot be applied (bad count or value), or "" when it can.
  std::string problem() const;
};

// The faults pending per service. Thread-safe.
class FaultTable {
 public:
  // Adds a fault; one of the same kind for the same service is replaced.
  void inject(const std::string& service, const Fault& fault);
  // Applies every pending HTTP fault of the service to its next reply and counts them down.
  // Returns true when the reply must go out truncated.
  bool applyToReply(const std::string& service, Reply& reply);
  // The close code when the service's next websocket frame must be a close instead.
  std::optional<int> takeWebSocketClose(const std::string& service);
  // The seconds the service's next websocket frame must wait before it goes, if any.
  std::optional<double> takeWebSocketDelay(const std::string& service);
  // Lets every HTTP reply and websocket frame a delay holds go now and drops the HTTP delays still
  // pending (a client that held the replies back releases them at once, however long the delay
  // was).
  void releaseDelays();
  // Counts the releases (clear is one too): a reply or frame held by a delay goes when its time
  // has passed or this has changed since it was answered.
  std::uint64_t releases() const { return releases_.load(); }
  void clear();

 private:
  // Counts down the service's pending fault of that kind; the fault as it was, if any.
  std::optional<Fault> take(const std::string& service, Fault::Kind kind);

  std::mutex mutex_;
  std::atomic<std::uint64_t> releases_{0};
  std::map<std::string, std::vector<Fault>> pending_;
};

}  // namespace services
