#pragma once
// A download handed over piece by piece: optionally from a byte offset ("Range:
// bytes=N-"), with the reply's head (status, Last-Modified, length) before the first
// piece. Every callback runs on the main queue, in order, and nothing runs after the
// download ended (finish, fail or cancel, exactly one of them).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/error.h"
#include "platform/net/request.h"

namespace net {

class Transfer;

class StreamDownload : public std::enable_shared_from_this<StreamDownload> {
 public:
  struct Handlers {
    std::function<void(const Response&)> response;        // the reply head, any status
    std::function<void(const std::string& chunk)> chunk;  // each piece of the body
    std::function<void()> finish;                         // the body is complete
    std::function<void(const base::Error&)> fail;         // the connection failed
    std::function<void()> cancel;                         // after cancel()
  };

  // Starts a GET of `url`; with `rangeStart` the request asks for the bytes from there on.
  static std::shared_ptr<StreamDownload> start(const std::string& url, std::optional<std::int64_t> rangeStart,
                                               Handlers handlers, double timeoutInterval = 60);
  ~StreamDownload();

  // Stops the download; the cancel handler runs (on the main queue) unless it ended already.
  void cancel();
  bool isFinished() const { return ended_; }

 private:
  StreamDownload() = default;
  void end(const std::function<void(Handlers&)>& call);

  Handlers handlers_;
  std::shared_ptr<Transfer> transfer_;
  bool ended_ = false;
};

}  // namespace net
