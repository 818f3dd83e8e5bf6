// "test" (HTTPS, WSS) and "test-plain" (HTTP, WS): the endpoints the platform's own tests
// drive: configurable replies, an echo of what was sent, static files with ranges and a
// websocket echo.
#include <openssl/evp.h>

#include <ctime>

#include <nlohmann/json.hpp>

#include "platform/base/codec.h"
#include "platform/base/files.h"
#include "services/core/digest.h"
#include "services/core/names.h"
#include "services/core/service.h"

namespace services {
namespace {

// Accepts only a non-empty run of letters, digits and the HTTP token punctuation, the characters a
// header field name may hold; "X-Test" passes, "X Test" and "" do not.
bool isToken(const std::string& name) {
  if (name.empty()) return false;
  for (unsigned char c : name) {
    if (!std::isalnum(c) && std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) == std::string_view::npos)
      return false;
  }
  return true;
}

// GET /reply?status=N&type=T&body=B&delay=S&header.Name=Value
Reply reply(Request& request) {
  // Without parameters the reply has the default status and the body "{}".
  Reply out;
  out.body = "{}";
  if (auto status = request.query.find("status"); status != request.query.end()) {
    auto code = parseInteger(status->second);
    // Anything that is not an integer from 100 to 599, such as "abc" or "42", is refused with 400
    // instead of building the reply.
    if (!code || *code < 100 || *code > 599) return Reply::error(400, "status must be an HTTP status code");
    out.status = *code;
  }
  if (auto type = request.query.find("type"); type != request.query.end()) {
    // A CR or LF in the value would end the Content-Type line early, so such values are refused.
    if (type->second.find_first_of("\r\n") != std::string::npos) return Reply::error(400, "bad type");
    // "none" sends no content type at all.
    out.contentType = type->second == "none" ? "" : type->second;
  }
  if (auto body = request.query.find("body"); body != request.query.end()) out.body = body->second;
  if (auto delay = request.query.find("delay"); delay != request.query.end()) {
    auto seconds = parseNumber(delay->second);
    // The delay is a number of seconds, fractions allowed, from 0 to 600.
    if (!seconds || *seconds < 0 || *seconds > 600)
      return Reply::error(400, "delay must be 0 to 600 seconds");
    out.delaySeconds = *seconds;
  }
  for (const auto& [key, value] : request.query) {
    // The prefix "header." is 7 bytes, so "header.X-Test=1" adds the header X-Test: 1; other keys
    // are skipped here.
    if (key.rfind("header.", 0) != 0) continue;
    std::string name = key.substr(7);
    // Both the name and the value are checked, so no added header can split into two lines.
    if (!isToken(name) || value.find_first_of("\r\n") != std::string::npos) {
      return Reply::error(400, "bad header " + name);
    }
    out.header(name, value);
  }
  return out;
}

// ANY /echo[/...]: what the request carried, as JSON.
Reply echo(Request& request) {
  nlohmann::json form = nlohmann::json::object();
  // Plain fields are echoed as their values, files only by name, type, size and SHA-1, so large
  // uploads do not come back whole.
  for (const auto& [name, value] : request.form().fields) form[name] = value;
  for (const auto& [name, file] : request.form().files) {
    form[name] = {{"filename", file.filename},
                  {"contentType", file.contentType},
                  {"size", file.data.size()},
                  {"sha1", sha1Hex(file.data)}};
  }
  // The check comes after the form is read, so a broken multipart body answers 400 rather than a
  // partial echo.
  if (request.formMalformed()) return Reply::error(400, "malformed multipart body");
  return Reply::json({{"method", request.method},
                      {"path", request.path},
                      {"query", request.query},
                      {"headers", request.headers},
                      {"body", request.body},
                      {"form", form}});
}

// GET|HEAD /files/<name>[?norange=1|?badrange=1]
Reply file(Request& request, Context& context) {
  const std::string& name = request.params["name"];
  // Names isPlainName rejects are answered 404, as a missing file is.
  if (!isPlainName(name)) return Reply::error(404, "not found");
  std::string path;
  // The data folder is searched before the seed folder, so a file placed in data shadows a seeded
  // one of the same name.
  for (const auto& folder : {context.dataDir(), context.seedDir()}) {
    std::string candidate = base::files::join(base::files::join(folder, "files"), name);
    if (base::files::exists(candidate) && !base::files::isDirectory(candidate)) {
      path = candidate;
      break;
    }
  }
  // A file that is found but cannot be read is also answered 404.
  auto data = path.empty() ? std::nullopt : base::files::read(path);
  if (!data) return Reply::error(404, "not found");

  Reply out = Reply::text("", contentTypeForName(name));
  out.header("Last-Modified", httpDate(base::files::modificationDate(path)));
  out.header("Accept-Ranges", "bytes");
  const std::uint64_t total = data->size();
  // norange skips the Range header entirely.
  ByteRange range = request.query.count("norange") ? ByteRange{} : parseByteRange(request.header("range"), total);
  if (range.kind == ByteRange::Unsatisfiable) {
    // An unsatisfiable range is answered by refuseRange before badrange is looked at.
    refuseRange(out, total);
    return out;
  }
  const bool badRange = request.query.count("badrange") > 0;
  if (range.kind == ByteRange::None && !badRange) {
    out.body = std::move(*data);
    return out;
  }
  // With badrange but no Range header, the whole file is treated as the range 0 to total − 1; an
  // empty file gives 0-0 and an empty body.
  if (range.kind == ByteRange::None) range = ByteRange{ByteRange::Satisfiable, 0, total ? total - 1 : 0};
  out.status = 206;
  out.body = data->substr(range.first, range.last - range.first + 1);
  // A wrong range names bytes one further on than those sent.
  std::uint64_t shown = badRange ? 1 : 0;
  // Example: bytes 0-99 of a 1000-byte file with badrange send those 100 bytes but announce "bytes
  // 1-100/1000".
  out.header("Content-Range", "bytes " + std::to_string(range.first + shown) + "-" +
                                  std::to_string(range.last + shown) + "/" + std::to_string(total));
  return out;
}

// /ws/echo: every frame comes back as it was; "close:<code>:<reason>" closes with that code.
WebSocketHandlers webSocketEcho() {
  WebSocketHandlers handlers;
  handlers.onMessage = [](const std::shared_ptr<WebSocket>& socket, const std::string& data, bool binary) {
    // Only text frames are read as commands; a binary frame starting with "close:" is echoed like
    // any other.
    if (!binary && data.rfind("close:", 0) == 0) {
      std::string rest = data.substr(6);
      auto colon = rest.find(':');
      // Without a second colon the whole rest is the code and the reason is empty:
      // "close:1000:bye" closes with 1000 and "bye", "close:4000" with 4000 and no reason.
      auto code = parseInteger(rest.substr(0, colon));
      std::string reason = colon == std::string::npos ? "" : rest.substr(colon + 1);
      // A close reason holds at most 123 bytes.
      if (reason.size() > 123) reason.resize(123);
      if (code && isValidCloseCode(*code)) {
        socket->close(*code, reason);
      } else {
        // A missing or invalid code, as in "close:abc", closes with 1008 instead.
        socket->close(1008, "invalid close code");
      }
      return;
    }
    if (binary) {
      socket->sendBinary(data);
    } else {
      socket->sendText(data);
    }
  };
  return handlers;
}

// Both variants share one route set; only the name and the TLS flag differ.
ServiceDefinition makeTestService(std::string name, bool tls) {
  ServiceDefinition definition;
  definition.name = std::move(name);
  definition.tls = tls;
  definition.routes = [](Router& router, Context& context) {
    // Tests put whole pages in the query of /reply.
    router.any("/reply", reply, Limits{.headerBytes = kLargestHeader});
    // The platform's upload tests post files of a few megabytes here.
    router.any("/echo/*", echo, Limits{.bodyBytes = 16ull * 1024 * 1024});
    // The handler keeps a reference to the context, so it can find the data and seed folders on
    // each request.
    router.get("/files/:name", [&context](Request& request) { return file(request, context); });
    router.websocket("/ws/echo", webSocketEcho());
  };
  return definition;
}

}  // namespace

// "test" serves these routes over TLS and "test-plain" serves them without it.
ServiceDefinition testService() { return makeTestService("test", true); }
ServiceDefinition testPlainService() { return makeTestService("test-plain", false); }

}  // namespace services
