/*
 * Runs one HTTP request as a main-thread operation and delivers its outcome once. start() hands
 * the request to the transport with a progress handler and a completion handler; both hop back to
 * the main run loop, where progress reaches the progress blocks and the completion, once the
 * serializer has judged the body, reaches finish(). cancel() posts its own finish with
 * kErrorCancelled, and finish() ignores every call after the first, so whichever arrives first
 * decides the outcome. finish() also sets the thread-local pointer that sharedReply() reads while
 * a success block runs.
 */
#include "platform/net/http_operation.h"

#include <nlohmann/json.hpp>

#include "platform/base/reply_scope.h"
#include "platform/base/run_loop.h"
#include "platform/net/errors.h"
#include "platform/net/network_activity.h"
#include "platform/net/transport.h"

namespace net {

namespace {

// The reply of the success block running on this thread (blocks may nest: a block can spin
// the run loop and finish another operation).
thread_local const std::shared_ptr<const nlohmann::json>* httpOperationDeliveredReply = nullptr;

}  // namespace

std::shared_ptr<const nlohmann::json> HTTPOperation::sharedReply(const nlohmann::json& reply) {
  const auto* delivered = httpOperationDeliveredReply;
  // Compared by address: only the exact object a running success block was handed matches, so an
  // equal copy gets nothing.
  if (delivered && delivered->get() == &reply) return *delivered;
  return nullptr;
}

std::shared_ptr<HTTPOperation> HTTPOperation::create(Request request, JSONResponseSerializer serializer) {
  return std::shared_ptr<HTTPOperation>(new HTTPOperation(std::move(request), std::move(serializer)));
}

std::shared_ptr<HTTPOperation> HTTPOperation::failing(Request request, base::Error error) {
  auto operation = create(std::move(request));
  operation->setupError_ = std::move(error);
  return operation;
}

HTTPOperation::HTTPOperation(Request request, JSONResponseSerializer serializer)
    : request_(std::move(request)), serializer_(std::move(serializer)) {}

HTTPOperation::~HTTPOperation() = default;

void HTTPOperation::setCompletionBlocks(Success success, Failure failure) {
  success_ = std::move(success);
  failure_ = std::move(failure);
}

const nlohmann::json& HTTPOperation::responseObject() const {
  static const nlohmann::json null;
  return responseObject_ ? *responseObject_ : null;
}

void HTTPOperation::start() {
  // The state check makes start run at most once; a cancelled unstarted operation never sends.
  if (state_ != State::Ready || cancelled_) return;
  state_ = State::Executing;
  // The reply runs inside the scope of the code that sent it.
  if (auto at = base::ReplyScope::ofReply(); at.matters()) {
    if (success_) {
      success_ = [at, success = std::move(success_)](const std::shared_ptr<HTTPOperation>& operation, const nlohmann::json& reply) {
        base::ReplyScope::Entered entered(at);
        success(operation, reply);
      };
    }
    if (failure_) {
      failure_ = [at, failure = std::move(failure_)](const std::shared_ptr<HTTPOperation>& operation, const base::Error& error) {
        base::ReplyScope::Entered entered(at);
        failure(operation, error);
      };
    }
  }
  NetworkActivityIndicatorManager::shared().incrementActivityCount();
  // counted_ pairs this increment with the one decrement in finish, also when a setup error or a
  // cancel ends the operation.
  counted_ = true;
  auto self = shared_from_this();
  if (setupError_) {
    // A setup error ends the operation on a later main-loop turn without any transfer, so the
    // failure block never runs inside start().
    base::RunLoop::main().async([self, error = *setupError_] { self->finish({}, {}, nullptr, error); });
    return;
  }
  TransferHandlers handlers;
  std::weak_ptr<HTTPOperation> weak = self;
  handlers.progress = [weak, sentBefore = std::int64_t(0), receivedBefore = std::int64_t(0)](
                          const TransferProgress& progress) mutable {
    // The transport reports running totals; the deltas come from the previous report kept in the
    // mutable capture: sent 100 then 250 gives 150 this time.
    std::int64_t sentNow = progress.sent - sentBefore;
    std::int64_t receivedNow = progress.received - receivedBefore;
    sentBefore = progress.sent;
    receivedBefore = progress.received;
    base::RunLoop::main().async([weak, progress, sentNow, receivedNow] {
      auto operation = weak.lock();
      // Progress queued before the finish or a cancel is dropped, and so is progress for an
      // operation nobody holds any more.
      if (!operation || operation->state_ != State::Executing || operation->cancelled_) return;
      if (sentNow > 0 && operation->uploadProgress_) {
        operation->uploadProgress_(sentNow, progress.sent, progress.sendTotal);
      }
      if (receivedNow > 0 && operation->downloadProgress_) {
        operation->downloadProgress_(receivedNow, progress.received, progress.receiveTotal);
      }
    });
  };
  // The transfer keeps the operation alive until it ends, as a running operation should be.
  handlers.complete = [self, serializer = serializer_](const Response& response, std::string body,
                                                       std::optional<base::Error> error) {
    std::unique_ptr<nlohmann::json> object;
    if (!error) {
      object = std::make_unique<nlohmann::json>();
      base::Error failure;
      // A transport error skips parsing; a reply the serializer rejects becomes the error and
      // leaves no object.
      if (!serializer.serialize(response, body, *object, failure)) {
        error = std::move(failure);
        object.reset();
      }
    }
    // The results sit in one shared tuple, so the posted closure captures only copyable shared
    // pointers.
    auto result = std::make_shared<std::tuple<Response, std::string, std::unique_ptr<nlohmann::json>, std::optional<base::Error>>>(
        response, std::move(body), std::move(object), std::move(error));
    base::RunLoop::main().async([self, result] {
      auto& [r, b, o, e] = *result;
      self->finish(std::move(r), std::move(b), std::move(o), std::move(e));
    });
  };
  transfer_ = startTransfer(request_, std::move(handlers));
}

void HTTPOperation::cancel() {
  if (state_ == State::Finished || cancelled_) return;
  cancelled_ = true;
  if (transfer_) transfer_->cancel();
  // The failure comes from here, whatever the transfer reports later.
  auto self = shared_from_this();
  // The last response head goes with the error; finish ignores a later transport completion, and
  // if that completion wins instead, finish turns it into kErrorCancelled.
  base::RunLoop::main().async([self] { self->finish(self->response_, {}, nullptr, makeError(kErrorCancelled, self->request_.url)); });
}

void HTTPOperation::finish(Response response, std::string body, std::unique_ptr<nlohmann::json> object,
                           std::optional<base::Error> error) {
  if (state_ == State::Finished) return;
  state_ = State::Finished;
  transfer_.reset();
  if (counted_) {
    counted_ = false;
    NetworkActivityIndicatorManager::shared().decrementActivityCount();
  }
  if (cancelled_ && (!error || error->code != kErrorCancelled)) {
    error = makeError(kErrorCancelled, request_.url);
    object.reset();
  }
  // An empty head (status 0), as a setup error passes, does not overwrite a head that already
  // arrived.
  if (response.statusCode) response_ = std::move(response);
  responseData_ = std::move(body);
  responseObject_ = std::move(object);
  error_ = error;
  // The blocks go when they have run: they often hold the operation.
  auto success = std::move(success_);
  auto failure = std::move(failure_);
  uploadProgress_ = nullptr;
  downloadProgress_ = nullptr;
  auto self = shared_from_this();
  if (error_) {
    if (failure) failure(self, *error_);
  } else if (success) {
    const auto* outer = httpOperationDeliveredReply;
    httpOperationDeliveredReply = &responseObject_;
    struct Restore {
      const std::shared_ptr<const nlohmann::json>* outer;
      // The destructor restores the outer pointer however the block leaves, so nested deliveries
      // unwind in order.
      ~Restore() { httpOperationDeliveredReply = outer; }
    } restore{outer};
    success(self, *responseObject_);
  }
}

}  // namespace net
