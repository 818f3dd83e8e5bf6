// Every service the program starts gets the same malformed and oversized requests: each is
// answered with its status (or, for the deep JSON, refused before any handler), and the
// service still answers afterwards. A service added to the catalogue is covered at once.
#include <nlohmann/json.hpp>

#include <algorithm>

#include "platform/base/config.h"
#include "platform/base/files.h"
#include "services/core/request.h"
#include "tests/services/services_fixture.h"

namespace {

using test::KestrelServicesTest;

std::string deepJson(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::string chunked(size_t bytes) {
  std::string chunk(64 * 1024, 'x');
  std::string out;
  char size[16];
  std::snprintf(size, sizeof size, "%zx", chunk.size());
  for (size_t sent = 0; sent < bytes; sent += chunk.size()) out += std::string(size) + "\r\n" + chunk + "\r\n";
  return out + "0\r\n\r\n";
}

TEST_F(KestrelServicesTest, EveryServiceRefusesMalformedRequestsAndKeepsAnswering) {
  const std::string host = "Host: 127.0.0.1\r\n";
  const std::string deep = deepJson(100000);
  struct Case {
    const char* name;
    std::string bytes;
    int status;
  } cases[] = {
      {"not HTTP", "NOT HTTP AT ALL\r\n\r\n", 400},
      {"bad method", "G@T / HTTP/1.1\r\n" + host + "\r\n", 400},
      {"bad version", "GET / HTTP/7.2\r\n" + host + "\r\n", 400},
      {"control character in target", "GET /\x01 HTTP/1.1\r\n" + host + "\r\n", 400},
      {"field without colon", "GET / HTTP/1.1\r\n" + host + "NoColonHere\r\n\r\n", 400},
      {"two lengths", "POST / HTTP/1.1\r\n" + host + "Content-Length: 1\r\nContent-Length: 2\r\n\r\nab", 400},
      {"length not a number", "POST / HTTP/1.1\r\n" + host + "Content-Length: many\r\n\r\n", 400},
      {"broken chunk", "POST / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\nzz\r\n", 400},
      // A trailer field past 64 KB once made the HTTP library throw on the io thread.
      {"trailer over every limit",
       "POST / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n1\r\nx\r\n0\r\nX-Trailer: " +
           std::string(70000, 't') + "\r\n\r\n",
       431},
      {"trailer over the route's limit",
       "POST / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n0\r\nX-Trailer: " +
           std::string(20000, 't') + "\r\n\r\n",
       431},
      // A body of unknown length, whose bytes would otherwise be read as the next request.
      {"last coding not chunked",
       "POST / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked, gzip\r\n\r\nGET /smuggled HTTP/1.1\r\n" + host +
           "\r\n",
       400},
      {"coding without chunked", "POST / HTTP/1.1\r\n" + host + "Transfer-Encoding: gzip\r\n\r\nabc", 400},
      {"header over every limit", "GET / HTTP/1.1\r\n" + host + "X-Big: " + std::string(70000, 'a') + "\r\n\r\n", 431},
      {"header over the route's limit", "GET / HTTP/1.1\r\n" + host + "X-Big: " + std::string(20000, 'a') + "\r\n\r\n",
       431},
      {"50 MB declared", "POST / HTTP/1.1\r\n" + host + "Content-Length: 52428800\r\nExpect: 100-continue\r\n\r\n", 413},
      {"2 MB to a small route", "POST /nowhere HTTP/1.1\r\n" + host + "Content-Length: 2097152\r\n\r\n", 413},
      {"chunked past the limit", "POST /nowhere HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n" + chunked(1100000),
       413},
      {"JSON 100,000 deep", "POST / HTTP/1.1\r\n" + host + "Content-Type: application/json\r\nContent-Length: " +
                                std::to_string(deep.size()) + "\r\n\r\n" + deep,
       400},
      {"JSON 100,000 deep in a form field",
       "POST / HTTP/1.1\r\n" + host + "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(deep.size() + 7) + "\r\n\r\npolicy=" + deep,
       400},
  };
  const auto addresses = services->addresses();
  ASSERT_GE(addresses.size(), 12u);
  for (const auto& [service, address] : addresses) {
    if (address.starts_with("tcp://")) continue;  // the lottery's push server: lottery_push_e2e_test.cpp
    for (const auto& c : cases) {
      SCOPED_TRACE(service + ": " + c.name);
      auto response = raw(service, c.bytes);
      EXPECT_EQ(response.status, c.status) << response.error;
      auto after = get(service, "");
      EXPECT_NE(after.status, 0) << after.error;
    }
  }
}

// Values a handler once failed on (500) or read too trustingly.
TEST_F(KestrelServicesTest, MalformedValuesAreRefusedWithTheirStatus) {
  const std::string host = "Host: 127.0.0.1\r\n";
  struct Case {
    const char* service;
    std::string bytes;
    int status;
  } cases[] = {
      {"misc", "GET /activity/package.zip HTTP/1.1\r\n" + host + "Range: bytes=-\r\n\r\n", 416},
      {"misc", "GET /activity/package.zip HTTP/1.1\r\n" + host + "Range: bytes=99999999999999999999999-\r\n\r\n", 416},
      {"misc", "GET /activity/package.zip HTTP/1.1\r\n" + host + "Range: bytes=5-1\r\n\r\n", 416},
      {"test", "GET /files/sample.bin HTTP/1.1\r\n" + host + "Range: bytes=-\r\n\r\n", 416},
      {"media", "GET /media/clip.mp4 HTTP/1.1\r\n" + host + "Range: bytes=99999999-\r\n\r\n", 416},
      // The NUL once ended the file name, so the page read the configuration beside it.
      {"misc", "GET /activity/misc.json%00.png HTTP/1.1\r\n" + host + "\r\n", 404},
      {"activity", "POST /app/qrlogin/session HTTP/1.1\r\n" + host +
                       "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 8\r\n\r\ngame=%FF",
       400},
      // Derived picture sizes: a name out of the bucket, a width past every integer.
      {"imagehost", "GET /files/kestrel-community/..%2Faddresses.json_tb_w140 HTTP/1.1\r\n" + host + "\r\n", 404},
      {"imagehost", "GET /files/kestrel-community/a.png_tb_w99999999999999999999 HTTP/1.1\r\n" + host + "\r\n", 404},
      // A login token in a body that is no form.
      {"message", "POST /vaRariZavudu/getMessagesList?appId=nhmzivmw HTTP/1.1\r\n" + host +
                      "Content-Type: multipart/form-data; boundary=x\r\nContent-Length: 5\r\n\r\nbroke",
       400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.service) + ": " + c.bytes.substr(0, 60));
    auto response = raw(c.service, c.bytes);
    EXPECT_EQ(response.status, c.status) << response.error << response.body;
  }
  // Addresses in answers come from the service's own address, whatever Host the client names.
  struct SelfAddressed {
    const char* service;
    const char* path;
    const char* addressOf;  // the service whose configured address the answer's links carry
  };
  for (const auto& c : {SelfAddressed{"misc", "bannerapi.php", "misc"},
                        SelfAddressed{"gamecfg", "gamecfg/gamelist.php", "media"}}) {
    auto reply = get(c.service, c.path, {{"Host", "evil.example"}});
    ASSERT_EQ(reply.status, 200) << c.path;
    EXPECT_EQ(reply.body.find("evil.example"), std::string::npos) << c.path;
    EXPECT_NE(reply.body.find(services->baseAddress(c.addressOf)), std::string::npos) << c.path;
  }
  // A range that parses is still served.
  auto part = get("misc", "activity/package.zip", {{"Range", "bytes=0-3"}});
  EXPECT_EQ(part.status, 206);
  EXPECT_EQ(part.body, "PK\x03\x04");
}

// A flood of requests fills the request log to its size, one line each, and no further.
TEST_F(KestrelServicesTest, TheRequestLogKeepsOneLinePerRequestAndRotatesBySize) {
  services->stop();
  base::Config::set("services.request_log_bytes", "4096");
  start();
  const std::string log = services->context().requestLog().path();
  rawclient::Session session(services->baseAddress("test-plain"));
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(session.request("GET", "/reply?body=" + std::to_string(i) + "&password=secret").status, 200);
  }
  auto current = base::files::read(log), older = base::files::read(log + ".1");
  ASSERT_TRUE(current && older);
  EXPECT_LE(current->size(), 4096u);
  EXPECT_LE(older->size(), 4096u);
  EXPECT_NE(current->find("test-plain GET /reply?body=99"), std::string::npos);
  long lines = std::count(current->begin(), current->end(), '\n'), requests = 0;
  for (size_t at = current->find(" → "); at != std::string::npos; at = current->find(" → ", at + 1)) ++requests;
  EXPECT_EQ(lines, requests);
  EXPECT_EQ(current->find("secret"), std::string::npos);

  // Switched off, nothing is written.
  services->stop();
  base::files::remove(log);
  base::Config::set("services.request_log_level", "off");
  start();
  EXPECT_EQ(get("test", "reply").status, 200);
  EXPECT_FALSE(base::files::exists(log));
}

// The lottery's and the activity server's "data" is the cipher of a login token: logged, it
// could be replayed.
TEST_F(KestrelServicesTest, TheRequestLogNeverKeepsTheCipherThatWrapsALoginToken) {
  services->stop();
  base::Config::set("services.request_log_level", "debug");
  start();
  const std::string cipher = "Q2lwaGVyV3JhcHBpbmdUaGVUb2tlbg==";
  get("lottery", "app/wemedia/lottery201503/lottery_info?data=" + cipher + "&v=1");
  postForm("activity", "app/device/api/qrlogin", {{"data", cipher}, {"v", "1"}});
  auto log = base::files::read(services->context().requestLog().path());
  ASSERT_TRUE(log);
  EXPECT_EQ(log->find(cipher.substr(0, 20)), std::string::npos) << *log;
  EXPECT_NE(log->find("lottery GET /app/wemedia/lottery201503/lottery_info?data=***&v=1"), std::string::npos) << *log;
  EXPECT_NE(log->find("data=*** v=1"), std::string::npos) << *log;
}

TEST_F(KestrelServicesTest, DeepJsonNeverReachesAHandler) {
  // The push service reads its fields from a JSON body whatever its type, the admin push a
  // message given as JSON text: both are refused, and nothing is registered or queued.
  const std::string deep = deepJson(100000);
  auto registered = post("push", "v1/register", R"({"appKey":"k","deviceToken":"abababababababab","x":)" + deep + "}",
                         {{"Content-Type", "text/plain"}});
  EXPECT_EQ(registered.status, 400);
  EXPECT_TRUE(services->context().store().query("SELECT * FROM push_devices", nullptr).empty());
  auto pushed = adminPost("test", "_admin/push", "token=abababababababab&message=" + deep,
                          {{"Content-Type", "application/x-www-form-urlencoded"}});
  EXPECT_EQ(pushed.status, 400);
  EXPECT_EQ(services->context().pendingPushes("token:abababababababab"), 0u);
  // JSON as deep as the services allow is still read.
  auto ok = post("test", "echo", deepJson(services::kMaxJsonDepth), {{"Content-Type", "application/json"}});
  EXPECT_EQ(ok.status, 200);
}

TEST_F(KestrelServicesTest, RepliesWithoutABodyArriveWithoutOne) {
  for (const char* service : {"test", "test-plain"}) {
    for (int status : {100, 204, 304}) {
      SCOPED_TRACE(std::string(service) + " " + std::to_string(status));
      auto response = get(service, "reply?status=" + std::to_string(status) + "&body=ignored");
      EXPECT_EQ(response.status, status) << response.error;
      EXPECT_EQ(response.body, "");
      EXPECT_EQ(response.header("content-length"), "");
    }
  }
  // Two exchanges on one connection: the connection outlives a 204.
  for (const char* service : {"test", "test-plain"}) {
    auto both = rawclient::sendRaw(services->baseAddress(service),
                                   "GET /reply?status=204&body=x HTTP/1.1\r\nHost: a\r\n\r\n"
                                   "GET /reply?body=second HTTP/1.1\r\nHost: a\r\n\r\n",
                                   2, services->caCertificatePath());
    ASSERT_EQ(both.size(), 2u) << service << ": " << both[0].error;
    EXPECT_EQ(both[0].status, 204);
    EXPECT_EQ(both[1].status, 200);
    EXPECT_EQ(both[1].body, "second");
  }
}

}  // namespace
