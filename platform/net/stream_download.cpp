/*
 * Runs a streaming GET through startTransfer and replays its callbacks on the main run loop. Head
 * and piece steps hold the download weakly and are skipped once it has ended. The completion step
 * holds it strongly until it runs. end() and cancel() each mark the download ended and release the
 * handlers and the transfer, so at most one of finish, fail or cancel runs.
 */
#include "platform/net/stream_download.h"

#include "platform/base/run_loop.h"
#include "platform/net/transport.h"

namespace net {

std::shared_ptr<StreamDownload> StreamDownload::start(const std::string& url, std::optional<std::int64_t> rangeStart,
                                                      Handlers handlers, double timeoutInterval) {
  // The constructor is private, so make_shared can't reach it.
  auto download = std::shared_ptr<StreamDownload>(new StreamDownload());
  download->handlers_ = std::move(handlers);
  Request request;
  request.url = url;
  request.timeoutInterval = timeoutInterval;
  // For example, rangeStart 1000 asks for "bytes=1000-", everything from byte 1000 on.
  if (rangeStart) request.headers.set("Range", "bytes=" + std::to_string(*rangeStart) + "-");

  // The worker posts to the main queue in order; each step checks that the download is
  // still running there.
  std::weak_ptr<StreamDownload> weak = download;
  auto onMain = [weak](std::function<void(StreamDownload&)> step) {
    base::RunLoop::main().async([weak, step = std::move(step)] {
      auto self = weak.lock();
      if (self && !self->ended_) step(*self);
    });
  };
  TransferHandlers transfer;
  // Pieces are handed over as they arrive and are not collected for complete.
  transfer.keepBody = false;
  transfer.response = [onMain](const Response& response) {
    onMain([response](StreamDownload& self) {
      if (self.handlers_.response) self.handlers_.response(response);
    });
  };
  transfer.data = [onMain](std::string_view piece) {
    onMain([chunk = std::string(piece)](StreamDownload& self) {
      if (self.handlers_.chunk) self.handlers_.chunk(chunk);
    });
  };
  // The transfer holds the download until it ends, so a caller need not keep it.
  transfer.complete = [download](const Response&, std::string, std::optional<base::Error> error) {
    base::RunLoop::main().async([download, error] {
      if (download->ended_) return;
      download->end([&](Handlers& h) {
        if (error) {
          if (h.fail) h.fail(*error);
        } else if (h.finish) {
          h.finish();
        }
      });
    });
  };
  download->transfer_ = startTransfer(std::move(request), std::move(transfer));
  return download;
}

StreamDownload::~StreamDownload() = default;

void StreamDownload::cancel() {
  if (ended_) return;
  if (transfer_) transfer_->cancel();
  ended_ = true;
  transfer_.reset();
  // The handlers move out before the async call, so later steps find ended_ set and nothing left
  // to call.
  auto handlers = std::make_shared<Handlers>(std::move(handlers_));
  handlers_ = Handlers{};
  base::RunLoop::main().async([handlers] {
    if (handlers->cancel) handlers->cancel();
  });
}

void StreamDownload::end(const std::function<void(Handlers&)>& call) {
  ended_ = true;
  transfer_.reset();
  // Moved out first, so a handler that calls cancel() finds the download already ended.
  Handlers handlers = std::move(handlers_);
  handlers_ = Handlers{};
  call(handlers);
}

}  // namespace net
