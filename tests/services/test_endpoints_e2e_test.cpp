// kestrel-services over real loopback sockets: its addresses, its CA and private data folder,
// and the test endpoints (replies as asked, echoed forms, files with ranges).
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "tests/services/services_fixture.h"

namespace {

using nlohmann::json;
using test::KestrelServicesTest;

// The CA key sits beside the certificate as ca.key. Its mode, and the mode of the data folder and
// its database files, are masked with 0777 so that only permission bits are compared, not
// file-type bits.
TEST_F(KestrelServicesTest, WritesItsAddressesAndKeepsItsCaAcrossRestarts) {
  auto file = base::files::read(services->addressesFile());
  ASSERT_TRUE(file);
  json addresses = json::parse(*file);
  auto written = addresses.get<std::map<std::string, std::string>>();
  EXPECT_EQ(written, services->addresses());
  // rfind with position 0 can only match at the start, so a result of 0 means the address begins
  // with this prefix.
  EXPECT_EQ(addresses["test"].get<std::string>().rfind("https://127.0.0.1:", 0), 0u);
  EXPECT_EQ(addresses["test-plain"].get<std::string>().rfind("http://127.0.0.1:", 0), 0u);

  std::string caPath = services->caCertificatePath();
  std::string keyPath = base::files::join(base::files::deletingLastComponent(caPath), "ca.key");
  struct stat info {};
  ASSERT_EQ(::stat(keyPath.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // The state and its write-ahead files are the user's alone, in a folder only the user opens.
  ASSERT_EQ(::stat(options.dataDir.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // The database runs with write-ahead files, so all three files must already exist while the
  // services are up.
  for (const char* name : {"services.sqlite", "services.sqlite-wal", "services.sqlite-shm"}) {
    ASSERT_EQ(::stat(base::files::join(options.dataDir, name).c_str(), &info), 0) << name;
    EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
  }
  auto ca = base::files::read(caPath);
  ASSERT_TRUE(ca);

  // Destroying the running instance before start() makes the second start reuse the same data
  // folder, and it must then load the same CA bytes rather than mint new ones.
  services.reset();
  start();
  EXPECT_EQ(base::files::read(services->caCertificatePath()), ca);
  // The reused CA still vouches for the server, and no other CA does.
  EXPECT_EQ(get("test", "reply").status, 200);
  std::string otherCa = base::files::join(root(), "other-ca.pem");
  {
    // A separate data folder gives a second instance its own CA. The scope shuts that instance
    // down once its certificate has been copied out.
    services::Options other;
    other.dataDir = base::files::join(root(), "other");
    auto second = services::KestrelServices::start(other);
    ASSERT_TRUE(second);
    base::files::copy(second->caCertificatePath(), otherCa);
  }
  // Trusting only the other CA, the TLS handshake fails, so no HTTP status arrives: status stays 0
  // and the error text is filled.
  auto refused = rawclient::request("GET", url("test", "reply"), "", {}, otherCa);
  EXPECT_EQ(refused.status, 0);
  EXPECT_FALSE(refused.error.empty());
}

TEST_F(KestrelServicesTest, ReplyAnswersAsAsked) {
  // After percent-decoding, type is text/html and body is <p>hi</p>. Each header.NAME parameter
  // becomes a reply header, looked up below by its lower-case name.
  auto response = get("test-plain", "reply?status=418&type=text%2Fhtml&body=%3Cp%3Ehi%3C%2Fp%3E&header.X-Trace=7");
  EXPECT_EQ(response.status, 418);
  EXPECT_EQ(response.header("content-type"), "text/html");
  EXPECT_EQ(response.header("x-trace"), "7");
  EXPECT_EQ(response.body, "<p>hi</p>");

  // type=none drops Content-Type entirely. With no status or body given, the reply defaults to 200
  // and "{}".
  auto plain = get("test", "reply?type=none");
  EXPECT_EQ(plain.status, 200);
  EXPECT_EQ(plain.headers.count("content-type"), 0u);
  EXPECT_EQ(plain.body, "{}");

  // 99 is below the range of HTTP status codes, so the request itself is rejected.
  EXPECT_EQ(get("test", "reply?status=99").status, 400);
  EXPECT_EQ(get("test", "nowhere").status, 404);
}

TEST_F(KestrelServicesTest, EchoesUrlencodedAndMultipartForms) {
  // A + decodes to a space, and a trailing "empty=" still yields a key with an empty value.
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
  // The length is explicit because the literal begins with a NUL byte. The CRLF and "--" inside
  // look like a part delimiter but do not match the boundary, so the parser must keep all 13 bytes
  // in the file part.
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
  // File parts are echoed as metadata (name, type, size, SHA-1) rather than raw bytes.
  EXPECT_EQ(echoed["form"]["photo"],
            json({{"filename", "a.png"}, {"contentType", "image/png"}, {"size", 13},
                  {"sha1", "89a91dcfe3439abd72827e410d52639e613d4090"}}));

  // A part whose headers never end in a blank line cannot be parsed, giving 400.
  auto broken = post("test", "echo", "--" + boundary + "\r\nno headers end",
                     {{"Content-Type", "multipart/form-data; boundary=" + boundary}});
  EXPECT_EQ(broken.status, 400);
}

TEST_F(KestrelServicesTest, ServesFilesWithRanges) {
  auto whole = base::files::read(base::files::join(services::defaultSeedDir(), "files/sample.bin"));
  ASSERT_TRUE(whole);
  const std::string total = std::to_string(whole->size());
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
    // A 416 reply carries no slice of the file, so its body is not compared.
    if (c.status != 416) {
      EXPECT_EQ(response.body, whole->substr(c.from, c.length));
    }
    EXPECT_FALSE(response.header("last-modified").empty());
  }

  // HEAD reports the file's length, 48, in content-length but sends no body.
  auto head = rawclient::request("HEAD", url("test", "files/hello.txt"), "", {}, services->caCertificatePath());
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.header("content-length"), "48");
  EXPECT_TRUE(head.body.empty());

  // Escaped "../" segments, dot-files and absent files all get the same 404, so a reply does not
  // tell them apart.
  for (const char* outside : {"files/..%2F..%2Fkestrel_services.h", "files/.hidden", "files/missing.txt"}) {
    EXPECT_EQ(get("test-plain", outside).status, 404) << outside;
  }
}

}  // namespace
