#pragma once
// One HTTP request and its JSON reply, as an operation: created unstarted, started,
// cancelled. Its success or failure block runs once, on the main queue. An operation is a
// main-thread object: start, cancel and read it there. From start to finish it counts among
// the operations in flight of net::NetworkActivityIndicatorManager.
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/error.h"
#include "platform/net/request.h"
#include "platform/net/serializers.h"

namespace net {

class Transfer;

class HTTPOperation : public std::enable_shared_from_this<HTTPOperation> {
 public:
  using Success = std::function<void(const std::shared_ptr<HTTPOperation>&, const nlohmann::json&)>;
  using Failure = std::function<void(const std::shared_ptr<HTTPOperation>&, const base::Error&)>;
  // (bytes this time, bytes so far, bytes expected or -1)
  using Progress = std::function<void(std::int64_t, std::int64_t, std::int64_t)>;

  // An unstarted operation for a request whose reply the serializer judges.
  static std::shared_ptr<HTTPOperation> create(Request request, JSONResponseSerializer serializer = {});
  // An operation that fails with `error` as soon as it starts (a request that could not
  // be made, such as an unusable address).
  static std::shared_ptr<HTTPOperation> failing(Request request, base::Error error);
  ~HTTPOperation();

  void setCompletionBlocks(Success success, Failure failure);
  void setUploadProgressBlock(Progress block) { uploadProgress_ = std::move(block); }
  void setDownloadProgressBlock(Progress block) { downloadProgress_ = std::move(block); }

  // Sends the request. Does nothing when already started, finished or cancelled.
  void start();
  // Stops the request; the failure block gets kErrorCancelled (once, on the main queue)
  // unless the operation has finished already. Works on an unstarted operation too.
  void cancel();

  bool isReady() const { return state_ == State::Ready && !cancelled_; }
  bool isExecuting() const { return state_ == State::Executing; }
  bool isFinished() const { return state_ == State::Finished; }
  bool isCancelled() const { return cancelled_; }

  const Request& request() const { return request_; }
  // The reply head, once one arrived (status 0 before).
  const Response& response() const { return response_; }
  const std::string& responseData() const { return responseData_; }
  // The parsed reply (null until a successful finish).
  const nlohmann::json& responseObject() const;
  // The same reply, shared (nothing until a successful finish). It never changes once set.
  const std::shared_ptr<const nlohmann::json>& sharedResponseObject() const { return responseObject_; }

  // The reply a success block is being handed right now on this thread, shared, when `reply`
  // is that very value; else nothing. A block that keeps the reply it was given takes it from
  // here rather than copying it.
  static std::shared_ptr<const nlohmann::json> sharedReply(const nlohmann::json& reply);
  const std::optional<base::Error>& error() const { return error_; }

 private:
  enum class State { Ready, Executing, Finished };
  HTTPOperation(Request request, JSONResponseSerializer serializer);
  void finish(Response response, std::string body, std::unique_ptr<nlohmann::json> object,
              std::optional<base::Error> error);

  Request request_;
  JSONResponseSerializer serializer_;
  std::optional<base::Error> setupError_;
  State state_ = State::Ready;
  bool cancelled_ = false;
  bool counted_ = false;  // in the network activity count, from start to finish
  Success success_;
  Failure failure_;
  Progress uploadProgress_;
  Progress downloadProgress_;
  std::shared_ptr<Transfer> transfer_;
  Response response_;
  std::string responseData_;
  std::shared_ptr<const nlohmann::json> responseObject_;
  std::optional<base::Error> error_;
};

}  // namespace net
