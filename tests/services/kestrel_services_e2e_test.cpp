// kestrel-services over real loopback sockets: addresses, its CA, the test endpoints, faults,
// websockets and the admin endpoints.
#include <sys/stat.h>

#include <chrono>

#include <nlohmann/json.hpp>

#include "platform/base/files.h"
#include "services/core/admin.h"
#include "services/core/context.h"
#include "services/kestrel_services.h"
#include "tests/services/raw_client.h"
#include "tests/support/fixture.h"

namespace {

using nlohmann::json;

// Fixture for these tests. Each test gets its own running services instance whose data folder is
// under the test's root(). The helpers build URLs from a service's base address and pass the
// services' CA certificate path with every request.
class KestrelServicesTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    // The base SetUp runs before root() is used to place dataDir, so each test's services keep
    // their data inside that test's own folder.
    KestrelTest::SetUp();
    options.dataDir = base::files::join(root(), "services");
    start();
  }

  // Kept apart from SetUp so a test can reset `services` and start again on the same options and
  // data folder, as the restart test does. The error's debug description is printed when start
  // returns null.
  void start() {
    base::Error error;
    services = services::KestrelServices::start(options, &error);
    ASSERT_TRUE(services) << error.debugDescription();
  }

  std::string url(const std::string& service, const std::string& path) {
    return services->baseAddress(service) + path;
  }
  rawclient::Response get(const std::string& service, const std::string& path,
                          const std::map<std::string, std::string>& headers = {}) {
    return rawclient::request("GET", url(service, path), "", headers, services->caCertificatePath());
  }
  rawclient::Response post(const std::string& service, const std::string& path, const std::string& body = "",
                           const std::map<std::string, std::string>& headers = {}) {
    return rawclient::request("POST", url(service, path), body, headers, services->caCertificatePath());
  }
  std::string webSocketUrl(const std::string& service, const std::string& path) {
    std::string base = services->baseAddress(service);
    return (base.rfind("https", 0) == 0 ? "wss" : "ws") + base.substr(base.find(':')) + path;
  }

  // Kept so start() can run again with the same dataDir.
  services::Options options;
  std::unique_ptr<services::KestrelServices> services;
};

TEST_F(KestrelServicesTest, WritesItsAddressesAndKeepsItsCaAcrossRestarts) {
  auto file = base::files::read(services->addressesFile());
  ASSERT_TRUE(file);
  json addresses = json::parse(*file);
  auto written = addresses.get<std::map<std::string, std::string>>();
  EXPECT_EQ(written, services->addresses());
  EXPECT_EQ(addresses["test"].get<std::string>().rfind("https://127.0.0.1:", 0), 0u);
  EXPECT_EQ(addresses["test-plain"].get<std::string>().rfind("http://127.0.0.1:", 0), 0u);

  std::string caPath = services->caCertificatePath();
  // The CA's private key sits beside its certificate as ca.key. Its mode must allow only the owner
  // to read and write it.
  std::string keyPath = base::files::join(base::files::deletingLastComponent(caPath), "ca.key");
  struct stat info {};
  ASSERT_EQ(::stat(keyPath.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  auto ca = base::files::read(caPath);
  ASSERT_TRUE(ca);

  // The first instance is destroyed before the second starts. The certificate bytes read
  // afterwards must equal the earlier ones.
  services.reset();
  start();
  EXPECT_EQ(base::files::read(services->caCertificatePath()), ca);
  // The reused CA still vouches for the server, and no other CA does.
  EXPECT_EQ(get("test", "reply").status, 200);
  std::string otherCa = base::files::join(root(), "other-ca.pem");
  {
    services::Options other;
    other.dataDir = base::files::join(root(), "other");
    auto second = services::KestrelServices::start(other);
    ASSERT_TRUE(second);
    base::files::copy(second->caCertificatePath(), otherCa);
  }
  auto refused = rawclient::request("GET", url("test", "reply"), "", {}, otherCa);
  // Status 0 with a non-empty error means the connection failed before any HTTP reply, since the
  // server is not vouched for by that CA.
  EXPECT_EQ(refused.status, 0);
  EXPECT_FALSE(refused.error.empty());
}

TEST_F(KestrelServicesTest, ReplyAnswersAsAsked) {
  // The query sets the status, the content type, the body and any "header.<Name>" headers. The
  // reply's headers are looked up by lower-case name.
  auto response = get("test-plain", "reply?status=418&type=text%2Fhtml&body=%3Cp%3Ehi%3C%2Fp%3E&header.X-Trace=7");
  EXPECT_EQ(response.status, 418);
  EXPECT_EQ(response.header("content-type"), "text/html");
  EXPECT_EQ(response.header("x-trace"), "7");
  EXPECT_EQ(response.body, "<p>hi</p>");

  // With type=none no content-type header is sent at all, and the body defaults to "{}".
  auto plain = get("test", "reply?type=none");
  EXPECT_EQ(plain.status, 200);
  EXPECT_EQ(plain.headers.count("content-type"), 0u);
  EXPECT_EQ(plain.body, "{}");

  EXPECT_EQ(get("test", "reply?status=99").status, 400);
  EXPECT_EQ(get("test", "nowhere").status, 404);
}

TEST_F(KestrelServicesTest, EchoesUrlencodedAndMultipartForms) {
  // The form body decodes '+' to a space and keeps a key whose value is empty. The query's
  // percent-escapes decode to UTF-8.
  auto urlencoded = post("test-plain", "echo/sub?x=1&y=%E4%BD%A0", "name=%E5%B0%8F%E6%98%8E&pw=a+b&empty=",
                         {{"Content-Type", "application/x-www-form-urlencoded"}, {"X-Custom", "v"}});
  ASSERT_EQ(urlencoded.status, 200) << urlencoded.error;
  json echoed = json::parse(urlencoded.body);
  EXPECT_EQ(echoed["method"], "POST");
  EXPECT_EQ(echoed["path"], "/echo/sub");
  EXPECT_EQ(echoed["query"], json({{"x", "1"}, {"y", "你"}}));
  EXPECT_EQ(echoed["headers"]["x-custom"], "v");
  EXPECT_EQ(echoed["form"], json({{"name", "小明"}, {"pw", "a b"}, {"empty", ""}}));

  const std::string boundary = "XyZ-boundary";
  // The length is given explicitly because the payload holds a NUL byte. Its "\r\n--not-it" looks
  // like a boundary line but is not the real boundary, so the parser must not split there.
  std::string payload("\x00\x01\xff\r\n--not-it", 13);
  std::string body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"title\"\r\n\r\n标题\r\n--" +
                     boundary +
                     "\r\nContent-Disposition: form-data; name=\"photo\"; filename=\"a.png\"\r\n"
                     "Content-Type: image/png\r\n\r\n" +
                     payload + "\r\n--" + boundary + "--\r\n";
  auto multipart = post("test", "echo", body, {{"Content-Type", "multipart/form-data; boundary=" + boundary}});
  ASSERT_EQ(multipart.status, 200) << multipart.error;
  echoed = json::parse(multipart.body);
  EXPECT_EQ(echoed["form"]["title"], "标题");
  // A file part is reported by its name, type, size and SHA-1 digest, not by its bytes.
  EXPECT_EQ(echoed["form"]["photo"],
            json({{"filename", "a.png"}, {"contentType", "image/png"}, {"size", 13},
                  {"sha1", "89a91dcfe3439abd72827e410d52639e613d4090"}}));

  // A part whose headers never end makes the whole request fail with 400.
  auto broken = post("test", "echo", "--" + boundary + "\r\nno headers end",
                     {{"Content-Type", "multipart/form-data; boundary=" + boundary}});
  EXPECT_EQ(broken.status, 400);
}

TEST_F(KestrelServicesTest, ServesFilesWithRanges) {
  auto whole = base::files::read(base::files::join(services::defaultSeedDir(), "files/sample.bin"));
  ASSERT_TRUE(whole);
  const std::string total = std::to_string(whole->size());
  // The cases assume sample.bin is 40000 bytes. "bytes=-5" is a suffix range covering 39995–39999.
  // "bytes=40000-" starts at the size and gets 416. norange=1 ignores Range. badrange=1 sends the
  // bytes from 100 on but labels them 101-40000.
  struct Case {
    std::string path, range;
    int status;
    std::string contentRange;
    size_t from, length;
  } cases[] = {
      {"files/sample.bin", "", 200, "", 0, whole->size()},
      {"files/sample.bin", "bytes=39990-", 206, "bytes 39990-39999/" + total, 39990, 10},
      {"files/sample.bin", "bytes=10-19", 206, "bytes 10-19/" + total, 10, 10},
      {"files/sample.bin", "bytes=-5", 206, "bytes 39995-39999/" + total, 39995, 5},
      {"files/sample.bin", "bytes=40000-", 416, "bytes */" + total, 0, 0},
      {"files/sample.bin?norange=1", "bytes=100-", 200, "", 0, whole->size()},
      {"files/sample.bin?badrange=1", "bytes=100-", 206, "bytes 101-40000/" + total, 100, 39900},
  };
  for (const auto& c : cases) {
    std::map<std::string, std::string> headers;
    if (!c.range.empty()) headers["Range"] = c.range;
    auto response = get("test-plain", c.path, headers);
    SCOPED_TRACE(c.path + " " + c.range);
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(response.header("content-range"), c.contentRange);
    // A 416 reply's body is not compared.
    if (c.status != 416) {
      EXPECT_EQ(response.body, whole->substr(c.from, c.length));
    }
    EXPECT_FALSE(response.header("last-modified").empty());
  }

  // HEAD reports the file's full length but carries no body.
  auto head = rawclient::request("HEAD", url("test", "files/hello.txt"), "", {}, services->caCertificatePath());
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.header("content-length"), "48");
  EXPECT_TRUE(head.body.empty());

  // An encoded parent path, a dot-file and a missing file all get 404 alike.
  for (const char* outside : {"files/..%2F..%2Fkestrel_services.h", "files/.hidden", "files/missing.txt"}) {
    EXPECT_EQ(get("test-plain", outside).status, 404) << outside;
  }
}

TEST_F(KestrelServicesTest, InjectedFaultsLastForTheirCountThenGo) {
  // Through the admin endpoint: two replies fail, the third is sound again.
  auto set = post("test", "_admin/fault?service=test-plain&kind=status&count=2&value=503");
  ASSERT_EQ(set.status, 200) << set.body;
  EXPECT_EQ(get("test-plain", "echo").status, 503);
  EXPECT_EQ(get("test-plain", "echo").status, 503);
  EXPECT_EQ(get("test-plain", "echo").status, 200);
  EXPECT_EQ(get("test", "echo").status, 200);  // another service is untouched

  using Kind = services::Fault::Kind;
  // Each fault is {kind, count, value}, and a count of 1 spends the fault on the next request to
  // that service only.
  services->injectFault("test", {Kind::ContentType, 1, "text/html"});
  auto typed = get("test", "reply");
  EXPECT_EQ(typed.header("content-type"), "text/html");

  services->injectFault("test", {Kind::InvalidJson, 1, ""});
  auto invalid = get("test", "reply?body=%7B%22a%22%3A1%7D");
  EXPECT_EQ(invalid.status, 200);
  EXPECT_TRUE(json::parse(invalid.body, nullptr, false).is_discarded());

  services->injectFault("test", {Kind::Truncate, 1, ""});
  auto truncated = get("test", "reply?body=0123456789");
  // A truncated reply reaches the client as a transport error with a partial body.
  EXPECT_FALSE(truncated.error.empty());
  EXPECT_NE(truncated.body, "0123456789");

  // The delay's value is in seconds, so "0.3" holds the reply at least 300 ms.
  services->injectFault("test", {Kind::Delay, 1, "0.3"});
  auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(get("test", "reply").status, 200);
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(300));

  // Once every one-shot fault is spent, the reply is sound again with its default content type.
  auto after = get("test", "reply?body=0123456789");
  EXPECT_EQ(after.status, 200);
  EXPECT_EQ(after.header("content-type"), "application/json");
  EXPECT_EQ(after.body, "0123456789");

  // An unknown kind and a non-numeric value are refused with 400. An unknown service gets 404.
  EXPECT_EQ(post("test", "_admin/fault?kind=explode").status, 400);
  EXPECT_EQ(post("test", "_admin/fault?kind=status&value=abc").status, 400);
  EXPECT_EQ(post("test", "_admin/fault?service=nobody&kind=truncate").status, 404);
}

TEST_F(KestrelServicesTest, WebSocketEchoesAndClosesWhenAsked) {
  rawclient::WebSocketClient secure(services->caCertificatePath());
  ASSERT_TRUE(secure.connect(webSocketUrl("test", "ws/echo"))) << secure.error();
  std::string data;
  // Starts as true so the check after the text echo shows that read really set it to false.
  bool binary = true;
  ASSERT_TRUE(secure.send("你好"));
  ASSERT_TRUE(secure.read(data, binary));
  EXPECT_EQ(data, "你好");
  EXPECT_FALSE(binary);
  const std::string bytes("\x00\xff\x10", 3);
  ASSERT_TRUE(secure.send(bytes, true));
  ASSERT_TRUE(secure.read(data, binary));
  EXPECT_EQ(data, bytes);
  EXPECT_TRUE(binary);
  // A text frame of the form "close:<code>:<reason>" asks the server to close with that code and
  // reason. read then returns false.
  ASSERT_TRUE(secure.send("close:4001:going away now"));
  EXPECT_FALSE(secure.read(data, binary));
  EXPECT_EQ(secure.closeCode(), 4001);
  EXPECT_EQ(secure.closeReason(), "going away now");

  // An injected close-ws fault turns the next frame into a close.
  services->injectFault("test-plain", {services::Fault::Kind::CloseWebSocket, 1, "1013"});
  rawclient::WebSocketClient plain;
  ASSERT_TRUE(plain.connect(webSocketUrl("test-plain", "ws/echo"))) << plain.error();
  ASSERT_TRUE(plain.send("hello"));
  EXPECT_FALSE(plain.read(data, binary));
  EXPECT_EQ(plain.closeCode(), 1013);

  // The fault's single use is spent, so a new connection echoes normally.
  rawclient::WebSocketClient again;
  ASSERT_TRUE(again.connect(webSocketUrl("test-plain", "ws/echo")));
  ASSERT_TRUE(again.send("hello"));
  ASSERT_TRUE(again.read(data, binary));
  EXPECT_EQ(data, "hello");
}

TEST_F(KestrelServicesTest, AdminEndpointsResetAndReportState) {
  auto& context = services->context();
  // The code is stored by phone number. Asking for a phone with nothing recorded gives 404.
  context.recordSms("13800138000", "246810");
  auto sms = get("test", "_admin/sms?phone=13800138000");
  ASSERT_EQ(sms.status, 200);
  EXPECT_EQ(json::parse(sms.body)["code"], "246810");
  EXPECT_EQ(get("test", "_admin/sms?phone=13900000000").status, 404);

  // A push names its target by token in a JSON body or by alias in a form. With neither it is
  // refused with 400.
  auto push = post("test-plain", "_admin/push", R"({"token":"dev-1","message":{"alert":"新消息"}})",
                   {{"Content-Type", "application/json"}});
  ASSERT_EQ(push.status, 200) << push.body;
  EXPECT_EQ(post("test-plain", "_admin/push", "alias=u42&message=hi",
                 {{"Content-Type", "application/x-www-form-urlencoded"}})
                .status,
            200);
  EXPECT_EQ(post("test-plain", "_admin/push", "message=hi", {{"Content-Type", "application/x-www-form-urlencoded"}})
                .status,
            400);
  // The token's queue is read through takePushes. The alias's queue is only counted, so its
  // message stays pending until the reset below.
  auto queued = context.takePushes(services::pushTokenKey("dev-1"));
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0]["alert"], "新消息");
  EXPECT_EQ(context.pendingPushes(services::pushAliasKey("u42")), 1u);

  // The skew accepts negative and fractional seconds. A value that is not a number gets 400.
  ASSERT_EQ(post("test", "_admin/skew?seconds=-120.5").status, 200);
  EXPECT_DOUBLE_EQ(context.clockSkew(), -120.5);
  EXPECT_EQ(post("test", "_admin/skew?seconds=soon").status, 400);

  // Reset brings the seed back and forgets everything set since.
  ASSERT_TRUE(context.store().run("DELETE FROM test_notes", nullptr));
  services->injectFault("test", {services::Fault::Kind::Status, 5, "500"});
  ASSERT_EQ(post("test-plain", "_admin/reset").status, 200);
  EXPECT_EQ(context.store().query("SELECT id FROM test_notes ORDER BY id", nullptr).size(), 2u);
  EXPECT_EQ(get("test", "reply").status, 200);
  EXPECT_DOUBLE_EQ(context.clockSkew(), 0);
  EXPECT_FALSE(context.lastSmsCode("13800138000"));
  EXPECT_EQ(context.pendingPushes(services::pushAliasKey("u42")), 0u);
}

}  // namespace
