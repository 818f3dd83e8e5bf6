/*
 * Builds the replies that service handlers return, and serves byte ranges of a body. The Reply
 * constructors fill in the status, content type and body. error(), codeMsg() and statusTips() wrap
 * their envelopes in json(), which serialises through jsonText(). setRangedBody() parses the Range
 * header with parseByteRange(), then cuts the body into a 206, turns the reply into a 416 through
 * refuseRange(), or keeps the body whole.
 */
#include "services/core/reply.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/base/text.h"
#include "services/core/request.h"

namespace services {

std::string htmlEscaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string jsonText(const nlohmann::json& value) {
  // Compact text (indent -1) with non-ASCII kept as raw UTF-8; the replace handler writes U+FFFD
  // for invalid bytes instead of throwing.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string contentTypeForName(const std::string& name) {
  static const std::map<std::string, std::string> types{
      {"txt", "text/plain; charset=utf-8"}, {"html", "text/html; charset=utf-8"},
      {"json", "application/json"},          {"png", "image/png"},
      {"jpg", "image/jpeg"},                 {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},                  {"webp", "image/webp"},
      {"mp4", "video/mp4"},                  {"mp3", "audio/mpeg"},
      {"amr", "audio/amr"},                  {"zip", "application/zip"},
  };
  // The last dot decides and the extension is lowercased: "A.PNG" gives image/png, while
  // "a.tar.gz" looks up "gz" and gets application/octet-stream.
  auto dot = name.rfind('.');
  if (dot != std::string::npos) {
    if (auto it = types.find(base::text::asciiLower(name.substr(dot + 1))); it != types.end()) return it->second;
  }
  return "application/octet-stream";
}

Reply Reply::json(const nlohmann::json& value, int status) {
  Reply reply;
  reply.status = status;
  reply.contentType = "application/json";
  reply.body = jsonText(value);
  return reply;
}

Reply Reply::text(std::string body, std::string contentType, int status) {
  Reply reply;
  reply.status = status;
  reply.contentType = std::move(contentType);
  reply.body = std::move(body);
  return reply;
}

Reply Reply::error(int status, const std::string& message) {
  return json(nlohmann::json{{"error", message}}, status);
}

Reply Reply::codeMsg(int code, const std::string& msg, const nlohmann::json& data) {
  return json(nlohmann::json{{"code", code}, {"msg", msg}, {"data", data}});
}

Reply Reply::codeMsg(int code, const std::string& msg) {
  return codeMsg(code, msg, nlohmann::json::object());
}

Reply Reply::statusTips(int status, const std::string& tips, const nlohmann::json& extra) {
  nlohmann::json body{{"status", status}, {"tips", tips}};
  if (extra.is_object()) {
    // These fields are copied after status and tips, so an extra "status" key overwrites the one
    // above; an extra that is not an object adds nothing.
    for (auto& [key, value] : extra.items()) body[key] = value;
  }
  return json(body);
}

Reply Reply::statusTips(int status, const std::string& tips) {
  return statusTips(status, tips, nlohmann::json::object());
}

std::string httpDate(double seconds) {
  // Floored to whole seconds, so 1.9 gives the date of second 1.
  std::time_t time = static_cast<std::time_t>(std::floor(seconds));
  std::tm tm{};
  gmtime_r(&time, &tm);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &tm);
  return text;
}

}  // namespace services

namespace services {

ByteRange parseByteRange(const std::string& header, std::uint64_t total) {
  ByteRange range;
  // Only a case-sensitive "bytes=" prefix counts; any other header leaves kind None, and the body
  // goes out whole.
  if (header.rfind("bytes=", 0) != 0) return range;
  std::string_view byteRange = std::string_view(header).substr(6);
  // Several ranges also give None, not an error.
  if (byteRange.find(',') != std::string_view::npos) return range;
  // From here on every early return is a 416: the unit was bytes, but the range is unusable.
  range.kind = ByteRange::Unsatisfiable;
  auto dash = byteRange.find('-');
  if (dash == std::string_view::npos) return range;
  std::string_view from = byteRange.substr(0, dash), to = byteRange.substr(dash + 1);
  auto number = [](std::string_view text) -> std::optional<std::uint64_t> {
    auto value = parseInteger(text);
    // from_chars refuses a leading '+', spaces and overflow, and negatives are refused here; each
    // of these makes the range unsatisfiable.
    if (!value || *value < 0) return std::nullopt;
    return static_cast<std::uint64_t>(*value);
  };
  if (from.empty()) {  // the last N bytes
    auto suffix = number(to);
    if (!suffix || *suffix == 0 || total == 0) return range;
    // With total 1000, "-500" gives 500–999 and "-2000" is clamped to 0–999; "-0" or an empty body
    // gives 416.
    range.first = total - std::min(*suffix, total);
    range.last = total - 1;
  } else {
    auto first = number(from);
    // An open end reads to the last byte: "900-" of 1000 bytes becomes 900 to UINT64_MAX, which is
    // clamped to 999 below.
    auto last = to.empty() ? std::optional<std::uint64_t>(UINT64_MAX) : number(to);
    // A start at or past the end ("1000-" of 1000 bytes) or a reversed range is unsatisfiable.
    if (!first || !last || *last < *first || *first >= total) return range;
    range.first = *first;
    range.last = std::min(*last, total - 1);
  }
  range.kind = ByteRange::Satisfiable;
  return range;
}

void refuseRange(Reply& reply, std::uint64_t total) {
  reply.status = 416;
  reply.body.clear();
  reply.header("Content-Range", "bytes */" + std::to_string(total));
}

void setRangedBody(Reply& reply, std::string body, const std::string& range) {
  // Added before parsing, so the 416 and whole-body replies carry it as well.
  reply.header("Accept-Ranges", "bytes");
  const std::uint64_t total = body.size();
  const ByteRange asked = parseByteRange(range, total);
  if (asked.kind == ByteRange::Unsatisfiable) {
    refuseRange(reply, total);
    return;
  }
  if (asked.kind == ByteRange::Satisfiable) {
    reply.status = 206;
    // Bounds are inclusive: 0–99 is 100 bytes.
    reply.body = body.substr(asked.first, asked.last - asked.first + 1);
    reply.header("Content-Range", "bytes " + std::to_string(asked.first) + "-" + std::to_string(asked.last) + "/" +
                                      std::to_string(total));
    return;
  }
  reply.body = std::move(body);
}

}  // namespace services
