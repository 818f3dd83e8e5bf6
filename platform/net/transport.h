#pragma once
// The transfer engine under every HTTP client of the platform: libcurl's multi interface
// driven by one worker thread. TLS peers are always verified against the system's trust
// store plus the CA file of base::Config::caFile().
//
// Handlers run on the worker thread and must return quickly (hand work to a queue). Each
// transfer ends with exactly one call of `complete`: after the body, on an error, on
// cancel() (error kErrorCancelled) or when the engine shuts down.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/error.h"
#include "platform/net/request.h"

namespace net {

struct TransferProgress {
  std::int64_t sent = 0;
  std::int64_t sendTotal = 0;      // bytes of the request body
  std::int64_t received = 0;
  std::int64_t receiveTotal = -1;  // -1 when the reply's length is unknown
};

struct TransferHandlers {
  // The head of the final reply (after redirects), before its first byte of body.
  std::function<void(const Response&)> response;
  // Pieces of the body as they arrive.
  std::function<void(std::string_view)> data;
  std::function<void(const TransferProgress&)> progress;
  // The end: the reply head (status 0 when none arrived), the body when `keepBody`, and
  // the error of a failed transfer. A reply with any status is no error here.
  std::function<void(const Response&, std::string body, std::optional<base::Error>)> complete;
  bool keepBody = true;
};

class Transfer {
 public:
  virtual ~Transfer() = default;
  // Stops the transfer; `complete` runs with kErrorCancelled unless it has run already.
  // Safe from any thread.
  virtual void cancel() = 0;
};

// Starts a transfer. Fails through `complete` (never synchronously) for an unusable
// address or when the reachability status is forced to "none" (kErrorNotConnectedToInternet).
std::shared_ptr<Transfer> startTransfer(Request request, TransferHandlers handlers);

// Transfers started whose `complete` has not returned yet (a program or test that waits for
// the network to fall quiet reads it). Safe from any thread.
int transfersInFlight();

// A request whose reply (head and body) is handed to `completion` on the global
// background queue, not on the main queue: any status is delivered as it came.
struct RawReply {
  Response response;
  std::string body;
  std::optional<base::Error> error;
};
std::shared_ptr<Transfer> sendRawRequest(Request request, std::function<void(const RawReply&)> completion);

}  // namespace net
