// The shared request helpers, routing, log redaction, the seed loader, the CA files and the
// connection served in memory.
#include <nlohmann/json.hpp>

#include "platform/base/files.h"
#include "services/core/certificates.h"
#include "services/core/context.h"
#include "services/core/http_server.h"
#include "services/core/redact.h"
#include "services/core/request.h"
#include "services/core/names.h"
#include "services/core/router.h"
#include "services/core/service.h"
#include "tests/support/fixture.h"

namespace {

using nlohmann::json;
using services::Request;

TEST(RequestParsing, QueriesAndUrlencodedForms) {
  // The string mixes a repeated key, "+" and "%20" spaces, a bare key, an undecodable escape and
  // an empty name. The checks below expect the later "a" to win, both space forms to decode, a
  // bare key to map to "", a bad escape to be kept verbatim, and "=v" to give the empty key.
  auto query = services::parseQuery("a=1&b=x%20y+z&flag&a=2&bad=%zz&&=v");
  EXPECT_EQ(query["a"], "2");
  EXPECT_EQ(query["b"], "x y z");
  EXPECT_EQ(query["flag"], "");
  EXPECT_EQ(query["bad"], "%zz");
  EXPECT_EQ(query[""], "v");

  Request request;
  request.headers["content-type"] = "application/x-www-form-urlencoded; charset=UTF-8";
  // The form value is percent-encoded UTF-8, and parameter() is expected to return it decoded to
  // the single character in the assertion.
  request.body = "name=%E5%B0%8F&n=1";
  request.query["n"] = "query";
  // "n" is in both the form and the query, while "only" is in the query alone, so parameter()
  // falls back to the query only when the form lacks the name.
  request.query["only"] = "q";
  EXPECT_EQ(request.parameter("name"), "小");
  EXPECT_EQ(request.parameter("n"), "1");  // the form wins over the query
  EXPECT_EQ(request.parameter("only"), "q");
  // A name found in neither place gives a result that tests false, not an empty string.
  EXPECT_FALSE(request.parameter("missing"));
}

TEST(RequestParsing, MultipartBodies) {
  // The boundary is quoted, holds a ';' and follows a charset parameter, so the parser has to find
  // it by name and unquote it, not split at the first ';'.
  const std::string type = "multipart/form-data; charset=utf-8; boundary=\"b;1\"";
  const std::string good =
      "preamble\r\n--b;1\r\nContent-Disposition: form-data; name=\"t\"\r\n\r\nline1\r\nline2\r\n"
      "--b;1\r\ncontent-disposition: form-data; name=\"f\"; filename=\"x \\\"q\\\".bin\"\r\n"
      "Content-Type: application/octet-stream\r\n\r\n--b;1 not a delimiter\r\n--b;1--\r\n";
  auto form = services::parseMultipart(good, type);
  ASSERT_TRUE(form);
  // The inner CRLF stays in the value; only the CRLF just before the next delimiter is dropped.
  EXPECT_EQ(form->fields["t"], "line1\r\nline2");
  ASSERT_EQ(form->files.count("f"), 1u);
  EXPECT_EQ(form->files["f"].filename, "x \"q\".bin");
  EXPECT_EQ(form->files["f"].contentType, "application/octet-stream");
  EXPECT_EQ(form->files["f"].data, "--b;1 not a delimiter");

  // Each malformed body or type must make parseMultipart return an empty result. The last case has
  // a boundary but a type that is not multipart.
  struct Case {
    const char* what;
    std::string body, type;
  } broken[] = {
      {"no closing delimiter", "--b;1\r\nContent-Disposition: form-data; name=\"t\"\r\n\r\nx", type},
      {"part without a name", "--b;1\r\nContent-Type: text/plain\r\n\r\nx\r\n--b;1--", type},
      {"no boundary", "--b;1--", "multipart/form-data"},
      {"headers never end", "--b;1\r\nContent-Disposition: form-data; name=\"t\"", type},
      {"not multipart", "", "text/plain; boundary=b"},
  };
  for (const auto& c : broken) EXPECT_FALSE(services::parseMultipart(c.body, c.type)) << c.what;

  // Through Request, a body that fails to parse still yields a form with no fields.
  // formMalformed() is what tells it apart from a body that simply had none.
  Request request;
  request.headers["content-type"] = type;
  request.body = broken[0].body;
  EXPECT_TRUE(request.form().fields.empty());
  EXPECT_TRUE(request.formMalformed());
}

TEST(Routing, PatternsMethodsAndCaptures) {
  struct Case {
    const char* pattern;
    const char* path;
    bool matches;
    std::map<std::string, std::string> params;
  } cases[] = {
      {"/echo/*", "/echo", true, {{"*", ""}}},
      {"/echo/*", "/echo/a/b", true, {{"*", "a/b"}}},
      {"/echo/*", "/echoes", false, {}},
      {"/files/:name", "/files/a.png", true, {{"name", "a.png"}}},
      {"/files/:name", "/files/", false, {}},
      {"/files/:name", "/files/a/b", false, {}},
      {"/u/:id/posts", "/u/7/posts", true, {{"id", "7"}}},
      {"/reply", "/reply/", false, {}},
  };
  // In these cases "*" takes the rest of the path, slashes included, and also matches when the
  // path stops at the prefix without a slash. ":name" takes exactly one non-empty segment, and
  // literals must match exactly, trailing slash included.
  for (const auto& c : cases) {
    std::map<std::string, std::string> params;
    EXPECT_EQ(services::matchPattern(c.pattern, c.path, params), c.matches) << c.pattern << " " << c.path;
    // Captures are compared only for matches, since the non-matching cases list none.
    if (c.matches) {
      EXPECT_EQ(params, c.params) << c.pattern << " " << c.path;
    }
  }

  services::Router router;
  // Two handlers share one pattern under different methods, so match() has to choose by method,
  // not by the first pattern that fits.
  router.post("/item/:id", [](Request& r) { return services::Reply::text("post " + r.params["id"]); });
  router.get("/item/:id", [](Request& r) { return services::Reply::text("get " + r.params["id"]); });
  Request request;
  request.method = "GET";
  request.path = "/item/9";
  bool known = false;
  // match() sets *known when the path matches under some method, even if this method has no
  // handler.
  auto handler = router.match(request, &known);
  ASSERT_TRUE(handler);
  EXPECT_EQ((*handler)(request).body, "get 9");
  request.method = "DELETE";
  EXPECT_FALSE(router.match(request, &known));
  EXPECT_TRUE(known);  // answered 405, not 404
}

// Limits are looked up by method and path. An unregistered method or path gets the default
// Limits{}, and oversized values come back capped at kLargestBody and kLargestHeader.
TEST(Routing, LimitsBelongToTheRouteAndStayWithinTheCeiling) {
  services::Router router;
  auto ok = [](Request&) { return services::Reply::text("ok"); };
  router.post("/upload", ok, services::Limits{.bodyBytes = 32ull * 1024 * 1024});
  router.get("/upload", ok);
  // Both values exceed the ceilings, so each field is expected to be capped on its own.
  router.post("/huge", ok, services::Limits{.headerBytes = 1 << 30, .bodyBytes = 1ull << 40});
  EXPECT_EQ(router.limits("POST", "/upload").bodyBytes, 32ull * 1024 * 1024);
  EXPECT_EQ(router.limits("GET", "/upload").bodyBytes, services::Limits{}.bodyBytes);
  EXPECT_EQ(router.limits("POST", "/unknown").bodyBytes, services::Limits{}.bodyBytes);
  EXPECT_EQ(router.limits("POST", "/huge").bodyBytes, services::kLargestBody);
  EXPECT_EQ(router.limits("POST", "/huge").headerBytes, services::kLargestHeader);
}

// Nesting 512 deep passes and 513 fails. Brackets inside strings, even after an escaped quote, are
// not counted, and 600 leading closers do not lower the depth, so the 512 openers after them still
// count from zero.
TEST(RequestParsing, JsonDepthAndRangedNumbers) {
  struct Case {
    std::string text;
    bool within;
  } cases[] = {
      {"[[1]]", true},
      {std::string(512, '[') + std::string(512, ']'), true},
      {std::string(513, '[') + std::string(513, ']'), false},
      {std::string(513, '['), false},                                      // malformed, still refused
      {"\"" + std::string(1000, '[') + "\"", true},                      // brackets inside a string
      {"[\"\\\"" + std::string(1000, '{') + "\"]", true},              // after an escaped quote
      {std::string(600, ']') + std::string(512, '['), true},              // closers first do not bank depth
  };
  for (const auto& c : cases) EXPECT_EQ(services::jsonDepthWithin(c.text), c.within) << c.text.substr(0, 20);

  json out = 7;
  // Well-formed but far too deep input is refused like malformed input. After both failures `out`
  // still holds 7, so a failed parse leaves the target as it was.
  EXPECT_FALSE(services::parseJson(std::string(100000, '[') + std::string(100000, ']'), out));
  EXPECT_FALSE(services::parseJson("{bad", out));
  EXPECT_EQ(out, 7);
  EXPECT_TRUE(services::parseJson(R"({"a":[1,2]})", out));
  EXPECT_EQ(out["a"][1], 2);

  // Per these cases, bounds are inclusive: 1 to 100 accepts "12" but refuses 0 and 101. It also
  // refuses a sign that leaves the range, a value too large for any integer, an exponent, a
  // leading space and words.
  EXPECT_EQ(services::parseInteger("12", 1, 100), 12);
  for (const char* bad : {"0", "101", "-5", "99999999999999999999", "1e3", " 5", "nan"}) {
    EXPECT_FALSE(services::parseInteger(bad, 1, 100)) << bad;
  }
  // parseNumber refuses values that are not finite, including "1e999", which would overflow to
  // infinity.
  for (const char* bad : {"nan", "inf", "-inf", "1e999"}) EXPECT_FALSE(services::parseNumber(bad)) << bad;
}

TEST(PlainNames, OneComponentOnly) {
  // One path component may hold non-ASCII text, inner double dots and spaces.
  for (const char* good : {"a", "picture.png", "我的图片.jpg", "a..b", "x y"}) {
    EXPECT_TRUE(services::isPlainName(good)) << good;
  }
  // It may not be empty, a dot name or start with a dot, or hold either slash or a control
  // character.
  for (const char* bad : {"", ".", "..", ".hidden", "a/b", "/abs", "a\\b", "tab\there"}) {
    EXPECT_FALSE(services::isPlainName(bad)) << bad;
  }
  // The explicit length 8 keeps the NUL inside the string; built from the C literal alone it would
  // end there.
  EXPECT_FALSE(services::isPlainName(std::string("nul\0byte", 8)));
  // A 256-byte name is refused for its length alone.
  EXPECT_FALSE(services::isPlainName(std::string(256, 'a')));
  // childPath gives nullopt for a name isPlainName refuses and otherwise joins the folder and name
  // with "/".
  EXPECT_EQ(services::childPath("/data", ".."), std::nullopt);
  EXPECT_EQ(services::childPath("/data", "a.png"), "/data/a.png");
}

// The admin endpoints as a Service sees them: a peer off the loopback, a missing or wrong
// token, and a plain-HTTP service are all turned away before any admin route runs.
TEST(AdminAccess, RefusedUnlessLoopbackTokenAndTls) {
  // The context is never opened; the recorded SMS and the token set here are all the admin route
  // needs.
  services::Context context("/nonexistent", "/nonexistent");
  context.recordSms("13800138000", "246810");
  context.setAdminToken("secret-token");
  services::ServiceDefinition secure;
  secure.name = "secure";
  secure.tls = true;
  services::ServiceDefinition plain;
  plain.name = "plain";
  // Both services share one context, so the single recorded code is visible to each.
  services::Service tlsService(secure, context), plainService(plain, context);
  struct Case {
    const char* name;
    services::Service* service;
    bool loopback;
    const char* token;
    int status;
  } cases[] = {
      {"remote peer", &tlsService, false, "secret-token", 403},
      {"no token", &tlsService, true, nullptr, 403},
      {"wrong token", &tlsService, true, "secret-tokem", 403},
      {"plain service", &plainService, true, "secret-token", 404},
      {"everything right", &tlsService, true, "secret-token", 200},
  };
  for (const auto& c : cases) {
    Request request;
    request.method = "GET";
    request.path = "/_admin/sms";
    request.target = "/_admin/sms?phone=13800138000";
    request.query["phone"] = "13800138000";
    request.fromLoopback = c.loopback;
    if (c.token) request.headers["x-kestrel-admin-token"] = c.token;
    auto answer = c.service->respond(request);
    EXPECT_EQ(answer.reply.status, c.status) << c.name;
    // The code appears in the body only in the accepted case, so no refusal carries it.
    EXPECT_EQ(answer.reply.body.find("246810") != std::string::npos, c.status == 200) << c.name;
  }
}

TEST(RequestLog, SecretsAreRedacted) {
  struct Case {
    const char* target;
    const char* logged;
  } cases[] = {
      {"/a?user=bob&password=hunter2", "/a?user=bob&password=***"},
      {"/a?_token=t&access_token=t&TOKEN=t", "/a?_token=***&access_token=***&TOKEN=***"},
      {"/a?appkey=k&_sign=s&sessionid=s&sms_code=1&code=2", "/a?appkey=***&_sign=***&sessionid=***&sms_code=***&code=***"},
      {"/a?pass%77ord=x&page=2", "/a?pass%77ord=***&page=2"},
      {"/plain", "/plain"},
  };
  // Values of secret-looking keys become "***" whatever the key's case or its prefix, such as
  // "_token" and "access_token". A key written with a percent escape is still recognised, while
  // the logged text keeps the escape as sent. Other pairs, such as "page=2", pass unchanged.
  for (const auto& c : cases) EXPECT_EQ(services::redactTarget(c.target), c.logged);
  // The fields come out ordered by name and joined by spaces, so "nick" precedes "pwd". maskPhone
  // keeps the first three and last four digits.
  EXPECT_EQ(services::redactFields({{"pwd", "x"}, {"nick", "n"}}), "nick=n pwd=***");
  EXPECT_EQ(services::maskPhone("13800138000"), "138****8000");
}

class ServicesStateTest : public test::KestrelTest {};

TEST_F(ServicesStateTest, SeedFillsANewStoreAndABadSeedLeavesNone) {
  // A seed file maps table names to arrays of rows that open() loads into a store it creates.
  std::string seed = base::files::join(root(), "seed");
  ASSERT_TRUE(base::files::writeAtomic(base::files::join(seed, "a.json"),
                                       R"({"games": [{"id": 1, "name": "星辰", "tags": ["rpg"], "live": true}]})"));
  std::string data = base::files::join(root(), "data");
  {
    services::Context context(data, seed);
    base::Error error;
    ASSERT_TRUE(context.open({"CREATE TABLE IF NOT EXISTS games (id INTEGER PRIMARY KEY, name TEXT, tags TEXT, live INTEGER)"},
                             &error))
        << error.debugDescription();
    auto rows = context.store().query("SELECT * FROM games WHERE name = ?", json::array({"星辰"}));
    ASSERT_EQ(rows.size(), 1u);
    // An array value is stored as its JSON text and true as 1.
    EXPECT_EQ(rows[0]["tags"], R"(["rpg"])");
    EXPECT_EQ(rows[0]["live"], 1);
  }

  // The second seed row names a column the table lacks. open() must fail with that column in its
  // message and leave no database file in the new folder.
  ASSERT_TRUE(base::files::writeAtomic(base::files::join(seed, "b.json"), R"({"games": [{"id": 2, "colour": "red"}]})"));
  std::string fresh = base::files::join(root(), "fresh");
  services::Context context(fresh, seed);
  base::Error error;
  EXPECT_FALSE(context.open({"CREATE TABLE IF NOT EXISTS games (id INTEGER PRIMARY KEY, name TEXT, tags TEXT, live INTEGER)"},
                            &error));
  EXPECT_NE(error.localizedDescription.find("colour"), std::string::npos);
  EXPECT_FALSE(base::files::exists(base::files::join(fresh, "services.sqlite")));
}

TEST_F(ServicesStateTest, ServerCertificateIsRenewedUnderTheSameCa) {
  std::string folder = base::files::join(root(), "tls");
  auto first = services::ensureCertificates(folder);
  ASSERT_TRUE(first);
  auto ca = base::files::read(first->caCertificate);
  auto server = base::files::read(first->serverCertificate);

  // A damaged server certificate is replaced; the CA the clients trust stays.
  ASSERT_TRUE(base::files::writeAtomic(first->serverCertificate, "garbage"));
  // A second call reuses the CA but replaces the unreadable server certificate.
  auto second = services::ensureCertificates(folder);
  ASSERT_TRUE(second);
  EXPECT_EQ(base::files::read(second->caCertificate), ca);
  auto renewed = base::files::read(second->serverCertificate);
  ASSERT_TRUE(renewed);
  EXPECT_NE(renewed, server);
  // The renewed file contains the CA's text, so clients that trust only the CA can follow the
  // chain.
  EXPECT_NE(renewed->find(*ca), std::string::npos);  // the chain carries the CA
}

}  // namespace

// A connection served in memory goes on past an upgrade as the websocket session a socket's
// would: the client's frames reach the handler, and its frames and the close come back (read a
// byte at a time, the echo is written before the client's close is read). A closing handshake
// the client leaves unanswered ends with the client's bytes, not with the session's time-out.
// Read in large pieces (the request's reads could take the frames), the frames still follow
// the upgrade: the unmasked one is refused at once.
TEST(InMemoryConnection, UpgradeGoesOnAsTheWebSocket) {
  services::Context context("/nonexistent", "/nonexistent");
  services::ServiceDefinition definition;
  definition.name = "sockets";
  definition.routes = [](services::Router& router, services::Context&) {
    services::WebSocketHandlers handlers;
    handlers.onMessage = [](const std::shared_ptr<services::WebSocket>& socket, const std::string& data, bool binary) {
      if (binary) return socket->close(1003, "no binary frames");
      socket->sendText("heard " + data);
    };
    router.websocket("/ws", handlers);
  };
  services::Service service(definition, context);
  const std::string upgrade =
      "GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
  // "hi" masked with 01 02 03 04, then a close 1000 masked with zeros.
  const std::string frames("\x81\x82\x01\x02\x03\x04\x69\x6b\x88\x82\x00\x00\x00\x00\x03\xe8", 16);
  // serveInMemory feeds the request, then the following bytes, in pieces of the given size (here
  // one byte), and returns all the server wrote.
  const std::string answer = services::HttpServer::serveInMemory(service, upgrade, 1, frames);
  ASSERT_EQ(answer.rfind("HTTP/1.1 101", 0), 0u) << answer;
  const std::string sent = answer.substr(answer.find("\r\n\r\n") + 4);
  // Ten bytes are a two-byte frame header and the eight bytes of "heard hi".
  EXPECT_EQ(sent.substr(0, 10), std::string("\x81\x08heard hi", 10));
  EXPECT_EQ(sent.substr(10, 2), std::string("\x88\x02", 2)) << "the close is answered";

  // A binary frame the handler closes on, then an unmasked frame and the end.
  const std::string binaryThenUnmasked("\x82\x81\x00\x00\x00\x00\x00\x00\x00", 9);
  // The same bytes fed one at a time or all in one piece end in different close codes, so each
  // case pairs a piece size with the close frame expected.
  const struct {
    std::size_t piece;
    std::string close;
  } cases[] = {
      {1, std::string("\x88\x12\x03\xeb", 4)},     // 1003 from the handler, which saw the frame
      {4096, std::string("\x88\x02\x03\xea", 4)},  // 1002: both frames came in one read
  };
  for (const auto& c : cases) {
    const std::string closed = services::HttpServer::serveInMemory(service, upgrade, c.piece, binaryThenUnmasked);
    // The search starts after the response headers, so only a close in the websocket part counts.
    EXPECT_NE(closed.find(c.close, closed.find("\r\n\r\n")), std::string::npos) << "pieces of " << c.piece;
  }
}
