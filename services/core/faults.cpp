/*
 * Validates injected faults, stores them per service name, and applies them to replies and
 * WebSocket sessions. inject keeps at most one fault of each kind per service, replacing the older
 * one. applyToReply applies every non-WebSocket fault to a single reply and lowers each fault's
 * count. The two WebSocket kinds are taken one use at a time through take. A fault is dropped once
 * its count reaches zero. releaseDelays and clear remove faults and increment releases_.
 */
#include "services/core/faults.h"

#include <nlohmann/json.hpp>

#include <utility>
#include <vector>

#include "services/core/reply.h"
#include "services/core/request.h"
#include "services/core/router.h"

namespace services {
namespace {

// The value is bounded to plus or minus 100000000 before narrowing to int, so a huge number is
// rejected instead of overflowing the cast.
std::optional<int> integer(const std::string& text) {
  auto value = parseInteger(text);
  if (!value || *value < -100000000 || *value > 100000000) return std::nullopt;
  return static_cast<int>(*value);
}

// A fault that answers with a body of its own answers it whole: a byte range the route was
// serving no longer describes it (a range's status and Content-Range over another body would
// make the client ask for the rest again and again).
void wholeReply(Reply& reply, std::string body) {
  reply.body = std::move(body);
  // For example, a 206 reply carrying bytes 100-199 becomes a 200 with the fault's body and no
  // Content-Range header.
  if (reply.status == 206) reply.status = 200;
  std::erase_if(reply.headers, [](const auto& h) { return h.first == "Content-Range"; });
}

}  // namespace

std::optional<Fault::Kind> Fault::kindNamed(std::string_view name) {
  if (name == "delay") return Kind::Delay;
  if (name == "status") return Kind::Status;
  if (name == "content-type") return Kind::ContentType;
  if (name == "truncate") return Kind::Truncate;
  if (name == "invalid-json") return Kind::InvalidJson;
  if (name == "refuse") return Kind::Refuse;
  if (name == "close-ws") return Kind::CloseWebSocket;
  if (name == "delay-ws") return Kind::DelayWebSocket;
  return std::nullopt;
}

std::string Fault::nameOf(Kind kind) {
  switch (kind) {
    case Kind::Delay: return "delay";
    case Kind::Status: return "status";
    case Kind::ContentType: return "content-type";
    case Kind::Truncate: return "truncate";
    case Kind::InvalidJson: return "invalid-json";
    case Kind::Refuse: return "refuse";
    case Kind::CloseWebSocket: return "close-ws";
    case Kind::DelayWebSocket: return "delay-ws";
  }
  return "";
}

// Returns an empty string when the fault is acceptable, and otherwise the message to report. An
// empty value is allowed for status and close-ws, which later fall back to 500 and 1011. A content
// type may not contain CR or LF, which would split the header.
std::string Fault::problem() const {
  if (count < 1 || count > 100000) return "count must be between 1 and 100000";
  switch (kind) {
    case Kind::Delay:
    case Kind::DelayWebSocket: {
      auto seconds = parseNumber(value);
      if (!seconds || *seconds < 0 || *seconds > 600) return nameOf(kind) + " needs 0 to 600 seconds";
      break;
    }
    case Kind::Status: {
      if (value.empty()) break;
      auto code = integer(value);
      if (!code || *code < 100 || *code > 599) return "status needs an HTTP status code";
      break;
    }
    case Kind::CloseWebSocket: {
      if (value.empty()) break;
      auto code = integer(value);
      if (!code || !isValidCloseCode(*code)) return "close-ws needs a websocket close code";
      break;
    }
    case Kind::ContentType:
      if (value.find_first_of("\r\n") != std::string::npos) return "bad content type";
      break;
    case Kind::Truncate:
    case Kind::InvalidJson:
    case Kind::Refuse:
      break;
  }
  return "";
}

void FaultTable::inject(const std::string& service, const Fault& fault) {
  std::lock_guard lock(mutex_);
  auto& list = pending_[service];
  // A new fault replaces any fault of the same kind: injecting status 503 after status 404 leaves
  // only 503, with the new count.
  std::erase_if(list, [&](const Fault& f) { return f.kind == fault.kind; });
  list.push_back(fault);
}

namespace {

// A refusal: the value as its message in the envelope {"code": 0, "msg": value}, or, when the
// value is a JSON object, that object as the whole body (a refusal in another reply shape).
std::string refusalBody(const std::string& value) {
  // Only text that starts with '{' is tried as JSON. Parsing with exceptions off yields a
  // discarded value on bad input, which is_object rejects, so malformed JSON falls back to the
  // envelope with the text as msg.
  if (!value.empty() && value.front() == '{') {
    auto body = nlohmann::json::parse(value, nullptr, false);
    if (body.is_object()) return body.dump();
  }
  return nlohmann::json{{"code", 0}, {"msg", value}}.dump();
}

}  // namespace

// Every non-WebSocket fault for the service is applied to this one reply in list order, and each
// loses one count. Later faults can overwrite earlier ones: refuse followed by invalid-json leaves
// the invalid-json body. Delays add up. Truncation is only reported through the return value, for
// the caller to carry out.
bool FaultTable::applyToReply(const std::string& service, Reply& reply) {
  std::lock_guard lock(mutex_);
  auto it = pending_.find(service);
  if (it == pending_.end()) return false;
  bool truncate = false;
  for (auto& fault : it->second) {
    if (fault.kind == Fault::Kind::CloseWebSocket || fault.kind == Fault::Kind::DelayWebSocket) continue;
    switch (fault.kind) {
      case Fault::Kind::Delay: reply.delaySeconds += parseNumber(fault.value).value_or(0); break;
      case Fault::Kind::Status: reply.status = integer(fault.value).value_or(500); break;
      case Fault::Kind::ContentType:
        // An empty value means text/html, and the value "none" clears the content type.
        reply.contentType = fault.value.empty() ? "text/html" : fault.value == "none" ? "" : fault.value;
        break;
      case Fault::Kind::Truncate: truncate = true; break;
      case Fault::Kind::InvalidJson:
        wholeReply(reply, "{\"code\": 1, \"data\": [\"unterminated");
        break;
      case Fault::Kind::Refuse: wholeReply(reply, refusalBody(fault.value)); break;
      case Fault::Kind::CloseWebSocket:
      case Fault::Kind::DelayWebSocket: break;
    }
    --fault.count;
  }
  std::erase_if(it->second, [](const Fault& f) { return f.count <= 0; });
  return truncate;
}

std::optional<Fault> FaultTable::take(const std::string& service, Fault::Kind kind) {
  std::lock_guard lock(mutex_);
  auto it = pending_.find(service);
  if (it == pending_.end()) return std::nullopt;
  for (auto f = it->second.begin(); f != it->second.end(); ++f) {
    if (f->kind != kind) continue;
    Fault taken = *f;
    // The fault is copied before the count is lowered, so the caller sees it as injected. Erasing
    // is safe because the function returns at once, without touching the iterator again.
    if (--f->count <= 0) it->second.erase(f);
    return taken;
  }
  return std::nullopt;
}

std::optional<int> FaultTable::takeWebSocketClose(const std::string& service) {
  auto fault = take(service, Fault::Kind::CloseWebSocket);
  if (!fault) return std::nullopt;
  // A close fault with no code, or an unparsable one, closes with 1011.
  return integer(fault->value).value_or(1011);
}

std::optional<double> FaultTable::takeWebSocketDelay(const std::string& service) {
  auto fault = take(service, Fault::Kind::DelayWebSocket);
  if (!fault) return std::nullopt;
  // A delay fault with no number, or an unparsable one, means a delay of 0 seconds.
  return parseNumber(fault->value).value_or(0);
}

// Only reply delays are dropped; delay-ws faults stay.
void FaultTable::releaseDelays() {
  std::lock_guard lock(mutex_);
  for (auto& [service, faults] : pending_) {
    std::erase_if(faults, [](const Fault& f) { return f.kind == Fault::Kind::Delay; });
  }
  ++releases_;
}

void FaultTable::clear() {
  std::lock_guard lock(mutex_);
  pending_.clear();
  ++releases_;
}

}  // namespace services
