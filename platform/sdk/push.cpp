/*
 * Connects the app to a push service that is reached over HTTP and polled for messages, through
 * one shared instance. registerDeviceToken() posts the token and a stored install id. Once that
 * succeeds, the service counts as registered, starts a repeating poll timer, polls at once and
 * releases the queued requests. setAlias() and setTags() go through whenRegistered(), which queues
 * them until registration and lets sendWaiting() run them one after another, each signalling its
 * reply before the next starts. Polled messages pass to deliver(), which shows SMS payloads as a
 * banner and otherwise routes by application state to the handler or to the list that
 * openNotification() draws from.
 */
#include "platform/sdk/push.h"

#include <nlohmann/json.hpp>

#include "platform/base/codec.h"
#include "platform/base/config.h"
#include "platform/base/files.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/base/process_state.h"
#include "platform/base/reply_scope.h"
#include "platform/base/sandbox.h"
#include "platform/net/transport.h"
#include "platform/net/url.h"
#include "platform/ui/components/notification_banner.h"

namespace sdk {
namespace {

std::string launchFile() { return base::files::join(base::Sandbox::library(), "Push/launch-notification.json"); }
std::string installFile() { return base::files::join(base::Sandbox::library(), "Push/install-id"); }

}  // namespace

std::shared_ptr<PushService> PushService::shared() {
  static base::SingletonSlot<PushService> slot;
  return slot.get();
}

PushService::~PushService() {
  // Stops the poll timer so it does not outlive the service.
  if (timer_) timer_->invalidate();
}

void PushService::start(const std::string& appKey, bool) { appKey_ = appKey; }

std::string PushService::endpoint(const std::string& path) const {
  std::string base = base::Config::serviceAddress("push");
  // An empty address for "push" yields an empty URL, which post() and poll() treat as no service.
  if (base.empty()) return {};
  return net::resolveURL(net::normalizeBaseURL(base), path).value_or("");
}

void PushService::post(const std::string& path, nlohmann::json body,
                       std::function<void(int code, const nlohmann::json& reply)> done) {
  net::Request request;
  request.method = "POST";
  request.url = endpoint(path);
  request.headers.set("Content-Type", "application/json");
  request.body = base::JSON::stringify(body);
  request.timeoutInterval = 30;
  if (request.url.empty()) {
    // Without an endpoint, done still runs later on the main queue with the retry code, never
    // before post() returns.
    base::RunLoop::main().async([done] { done(kPushResultRetry, nullptr); });
    return;
  }
  // The push service's exchanges are the whole app's, not the page's that set them off.
  base::ReplyScope::Detached detached;
  net::sendRawRequest(std::move(request), [done](const net::RawReply& reply) {
    int code = kPushResultRetry;
    nlohmann::json json;
    // The codes work like this: a transport error keeps Retry; a 200 with a JSON object holding
    // "code" gives that code, or Failed if it is not an integer; any other 200 body gives Failed;
    // other statuses give Retry from 500 up and Failed below.
    if (!reply.error && reply.response.statusCode == 200) {
      auto parsed = base::JSON::parse(reply.body);
      if (parsed && parsed->is_object() && parsed->contains("code")) {
        json = *parsed;
        code = static_cast<int>(base::JSON::integer(json, "code", kPushResultFailed));
      } else {
        code = kPushResultFailed;
      }
    } else if (!reply.error) {
      code = reply.response.statusCode >= 500 ? kPushResultRetry : kPushResultFailed;
    }
    base::RunLoop::main().async([done, code, json] { done(code, json); });
  });
}

std::string PushService::installId() {
  // A saved id is reused only when it has 36 characters, the length of a hyphenated UUID;
  // otherwise a new one is made.
  if (auto saved = base::files::read(installFile()); saved && saved->size() == 36) return *saved;
  std::string id = base::codec::uuidString();
  // If the new id cannot be saved it is still returned, so the next call makes another.
  if (!base::files::writeAtomic(installFile(), id, 0600)) base::log::warning("push", "cannot keep the install id");
  return id;
}

void PushService::registerDeviceToken(const std::string& tokenBytes, std::function<void(int code)> done) {
  if (tokenBytes.empty()) {
    // An empty token is refused without a request, and the refusal is reported asynchronously.
    if (done) base::RunLoop::main().async([done] { done(kPushResultFailed); });
    return;
  }
  const std::string hex = base::codec::hexEncode(tokenBytes);
  // A different token clears registered_, so queued requests wait until this token is accepted.
  if (hex != tokenHex_) registered_ = false;
  tokenHex_ = hex;
  std::weak_ptr<PushService> weak = weak_from_this();
  post("v1/register", {{"appKey", appKey_}, {"deviceToken", tokenHex_}, {"installId", installId()}},
       [weak, hex, done](int code, const nlohmann::json&) {
    auto self = weak.lock();
    // Once the service is gone, done is not called either.
    if (!self) return;
    if (hex != self->tokenHex_) code = kPushResultFailed;  // another token was registered since
    if (code != kPushResultSuccess) {
      base::log::warning("push", "registration failed with code " + std::to_string(code));
    } else {
      self->registered_ = true;
      self->schedulePolling();
      self->poll();
      // What was asked of the service before it knew the device goes now.
      if (!self->sendingWaiting_) self->sendWaiting();
    }
    if (done) done(code);
  });
}

void PushService::whenRegistered(Send send) {
  // The request runs at once only when nothing is queued or draining, so requests keep the order
  // they were made in. The null continuation tells the sender that nothing waits on it.
  if (registered_ && waiting_.empty() && !sendingWaiting_) {
    send(nullptr);
    return;
  }
  waiting_.push_back(std::move(send));
}

void PushService::sendWaiting() {
  // The drain stops when the queue is empty or registration was lost. Clearing sendingWaiting_
  // lets the next successful registration start the drain again.
  if (!registered_ || waiting_.empty()) {
    sendingWaiting_ = false;
    return;
  }
  sendingWaiting_ = true;
  Send send = std::move(waiting_.front());
  waiting_.erase(waiting_.begin());
  std::weak_ptr<PushService> weak = weak_from_this();
  // The next queued request starts only when this one calls its continuation.
  send([weak] {
    if (auto self = weak.lock()) self->sendWaiting();
  });
}

void PushService::setAlias(const std::string& alias, const AliasProof& proof, AliasCallback callback) {
  std::weak_ptr<PushService> weak = weak_from_this();
  whenRegistered([weak, alias, proof, callback](std::function<void()> answered) {
    auto self = weak.lock();
    if (!self) return;
    self->post("v1/alias",
               {{"deviceToken", self->tokenHex_}, {"installId", self->installId()}, {"alias", alias},
                {"account", proof.account}, {"loginToken", proof.loginToken}},
               [callback, alias, answered](int code, const nlohmann::json&) {
                 // Alias replies carry an empty tag set. answered is null when the request ran
                 // without being queued.
                 if (callback) callback(code, {}, alias);
                 if (answered) answered();
               });
  });
}

void PushService::setTags(const std::set<std::string>& tags, const std::string& alias, const AliasProof& proof,
                          AliasCallback callback) {
  std::weak_ptr<PushService> weak = weak_from_this();
  whenRegistered([weak, tags, alias, proof, callback](std::function<void()> answered) {
    auto self = weak.lock();
    if (!self) return;
    self->post("v1/tags",
               {{"deviceToken", self->tokenHex_}, {"installId", self->installId()}, {"alias", alias},
                {"account", proof.account}, {"loginToken", proof.loginToken}, {"tags", tags}},
               [callback, tags, alias, answered](int code, const nlohmann::json&) {
                 if (callback) callback(code, tags, alias);
                 if (answered) answered();
               });
  });
}

void PushService::handleRemoteNotification(const nlohmann::json& payload) { handled_.push_back(payload); }

void PushService::stop() {
  if (timer_) timer_->invalidate();
  // Only polling stops; registration and the queued requests stay.
  timer_.reset();
}

void PushService::setPollInterval(double seconds) {
  // An interval of zero or less becomes 5 seconds. The timer is rescheduled only if polling is
  // already running.
  pollInterval_ = seconds > 0 ? seconds : 5;
  if (timer_) schedulePolling();
}

void PushService::schedulePolling() {
  if (timer_) timer_->invalidate();
  std::weak_ptr<PushService> weak = weak_from_this();
  // The repeating timer stops itself once the service is gone.
  timer_ = base::Timer::scheduled(pollInterval_, true, [weak](base::Timer& timer) {
    if (auto self = weak.lock()) self->poll();
    else timer.invalidate();
  }, true);
}

void PushService::poll() {
  // polling_ keeps at most one fetch in flight, so timer ticks during a fetch are skipped. With no
  // endpoint nothing is sent and polling_ stays false.
  if (!registered_ || polling_) return;
  std::string url = endpoint("v1/messages");
  if (url.empty()) return;
  polling_ = true;
  net::Request request;
  request.url = url + "?token=" + tokenHex_ + "&install=" + installId();
  request.timeoutInterval = 30;
  std::weak_ptr<PushService> weak = weak_from_this();
  // What the channel brings is the whole app's, whatever page was shown when it was asked.
  base::ReplyScope::Detached detached;
  net::sendRawRequest(std::move(request), [weak](const net::RawReply& reply) {
    std::vector<nlohmann::json> messages;
    // A failed or unreadable reply gives no messages, but polling_ is still cleared and the fetch
    // is still counted.
    if (!reply.error && reply.response.statusCode == 200) {
      if (auto parsed = base::JSON::parse(reply.body); parsed && parsed->is_object()) {
        auto data = base::JSON::object(*parsed, "data");
        for (const auto& message : base::JSON::array(data, "messages")) messages.push_back(message);
      }
    }
    base::RunLoop::main().async([weak, messages] {
      auto self = weak.lock();
      if (!self) return;
      self->polling_ = false;
      ++self->fetches_;
      for (const auto& message : messages) self->deliver(message);
    });
  });
}

void PushService::deliver(const nlohmann::json& payload) {
  // A payload with a non-empty "sms" object only shows a banner; it is neither kept nor passed to
  // the handler.
  if (auto message = base::JSON::object(payload, "sms"); !message.empty()) {
    ui::NotificationBanner::shared().show(base::JSON::string(message, "from"), base::JSON::string(message, "text"));
    return;
  }
  auto handler = handler_.lock();
  // Active and Inactive reach the handler as Active. Background payloads are kept for opening and
  // also reported. NotRunning payloads are only kept.
  switch (state_) {
    case ApplicationState::Active:
    case ApplicationState::Inactive:
      if (handler) handler->didReceiveRemoteNotification(payload, ApplicationState::Active);
      break;
    case ApplicationState::Background:
      shown_.push_back(payload);
      if (handler) handler->didReceiveRemoteNotification(payload, ApplicationState::Background);
      break;
    case ApplicationState::NotRunning:
      shown_.push_back(payload);
      break;
  }
}

bool PushService::openNotification(size_t index) {
  // An out-of-range index returns false. Otherwise the opened notification leaves shown_ whatever
  // happens next.
  if (index >= shown_.size()) return false;
  nlohmann::json payload = shown_[index];
  shown_.erase(shown_.begin() + static_cast<long>(index));
  // With the app not running, opening stores the payload for takeLaunchNotification() and returns
  // whether that write succeeded.
  if (state_ == ApplicationState::NotRunning) {
    return base::files::writeAtomic(launchFile(), base::JSON::stringify(payload), 0600);
  }
  // The handler sees Inactive, as it would for a tap, and the app is left Active whatever state it
  // was in before.
  state_ = ApplicationState::Inactive;
  if (auto handler = handler_.lock()) handler->didReceiveRemoteNotification(payload, ApplicationState::Inactive);
  state_ = ApplicationState::Active;
  return true;
}

std::optional<nlohmann::json> PushService::takeLaunchNotification() {
  auto text = base::files::read(launchFile());
  if (!text) return std::nullopt;
  // The file is removed once read, so only the first call after a launch gets the payload. Text
  // that does not parse is removed too.
  base::files::remove(launchFile());
  auto parsed = base::JSON::parse(*text);
  if (!parsed) return std::nullopt;
  return parsed;
}

}  // namespace sdk
