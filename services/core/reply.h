#pragma once
// A reply as a service handler gives it back, with the envelopes the publisher's services
// answer in. The server adds Content-Length, applies injected faults and logs it.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace services {

struct Reply {
  int status = 200;
  std::string contentType = "application/json";  // empty: no Content-Type header
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Real seconds the server waits before it answers (other connections go on meanwhile).
  double delaySeconds = 0;
  // A declared Content-Length without a body (the answer to HEAD).
  std::optional<std::uint64_t> declaredLength;

  Reply& header(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
  }

  static Reply json(const nlohmann::json& value, int status = 200);
  static Reply text(std::string body, std::string contentType = "text/plain; charset=utf-8",
                    int status = 200);
  // {"error": message} with the status (the form of the admin and test endpoints).
  static Reply error(int status, const std::string& message);

  // The code/msg envelope: {"code": code, "msg": msg, "data": data}.
  static Reply codeMsg(int code, const std::string& msg, const nlohmann::json& data);
  static Reply codeMsg(int code, const std::string& msg);
  // The status/tips envelope: {"status": status, "tips": tips} plus the fields of `extra`.
  static Reply statusTips(int status, const std::string& tips, const nlohmann::json& extra);
  static Reply statusTips(int status, const std::string& tips);
};

// The Content-Type of a file by its extension ("a.png" → "image/png"), else
// "application/octet-stream".
std::string contentTypeForName(const std::string& name);

// JSON text for replies: invalid UTF-8 in strings is replaced instead of failing.
std::string jsonText(const nlohmann::json& value);

// Text for an HTML page: & < > " ' as their character references.
std::string htmlEscaped(const std::string& text);

// One "bytes=" range of a body of `total` bytes (RFC 9110 §14.1.2). None: no Range header, or
// one the server may ignore (another unit, several ranges); Unsatisfiable (416): a range past
// the end, or a "bytes=" range that does not parse (no numbers, a number that overflows).
struct ByteRange {
  enum Kind { None, Satisfiable, Unsatisfiable } kind = None;
  std::uint64_t first = 0, last = 0;  // inclusive, when Satisfiable
};
ByteRange parseByteRange(const std::string& header, std::uint64_t total);
// Turns `reply` into the 416 answer to an unsatisfiable range of a body of `total` bytes.
void refuseRange(Reply& reply, std::uint64_t total);
// Gives `reply` the body whole, or the one range the "Range" header `range` asks for (206 with
// its Content-Range), or the 416 answer to a range past its end; "Accept-Ranges: bytes" in
// every case, so that a client may ask for the rest of a body it lost or skip about in it.
void setRangedBody(Reply& reply, std::string body, const std::string& range);

// An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT") of seconds since 1970, whole seconds.
std::string httpDate(double seconds);

}  // namespace services
