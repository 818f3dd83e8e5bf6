// The HTTP client against kestrel-services' "test" and "test-plain" services.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <thread>

#include "platform/base/codec.h"
#include "platform/base/run_loop.h"
#include "platform/net/errors.h"
#include "platform/net/http_manager.h"
#include "platform/net/transport.h"
#include "tests/platform/net/services_fixture.h"

namespace {

using nlohmann::json;

// Held through a shared_ptr that the completion lambdas capture by value, so it outlives the send
// call's stack frame and collects whatever the single completion reports.
struct Outcome {
  // Counts every completion, success or failure, so a second callback shows up as 2 instead of
  // being lost.
  int calls = 0;
  // Starts true and is ANDed on each call, so one completion off the main thread leaves it false
  // for good.
  bool onMainThread = true;
  std::optional<json> object;
  std::optional<base::Error> error;
  std::shared_ptr<net::HTTPOperation> operation;
  // What the success block could take shared: the reply it was handed, and a copy of it.
  std::shared_ptr<const json> sharedReply, sharedCopy;
};

class HTTPClientTest : public test::NetServicesTest {
 protected:
  // Sends one request and waits for its one completion.
  std::shared_ptr<Outcome> send(const std::shared_ptr<net::HTTPManager>& manager, const std::string& method,
                                const std::string& path, const json& parameters = nullptr) {
    // The success and failure blocks below both write into this one record; send checks it only
    // after the run loop has been drained.
    auto outcome = std::make_shared<Outcome>();
    auto success = [outcome](const std::shared_ptr<net::HTTPOperation>& op, const json& object) {
      ++outcome->calls;
      outcome->onMainThread = outcome->onMainThread && base::RunLoop::isMainThread();
      outcome->object = object;
      outcome->operation = op;
      // The first call passes the object the block was handed and the second passes the copy
      // stored in outcome. The tests expect the first to be the operation's shared reply and the
      // second to be null, so sharedReply only recognises the reply object handed to the block.
      outcome->sharedReply = net::HTTPOperation::sharedReply(object);
      outcome->sharedCopy = net::HTTPOperation::sharedReply(*outcome->object);
    };
    auto failure = [outcome](const std::shared_ptr<net::HTTPOperation>& op, const base::Error& error) {
      ++outcome->calls;
      outcome->onMainThread = outcome->onMainThread && base::RunLoop::isMainThread();
      outcome->error = error;
      outcome->operation = op;
    };
    // Any method other than "GET" is sent as POST.
    if (method == "GET") {
      manager->GET(path, parameters, success, failure);
    } else {
      manager->POST(path, parameters, success, failure);
    }
    // Waits for the first completion, then drains the run loop so that a late second completion
    // would be counted before the checks that exactly one arrived, on the main thread.
    EXPECT_TRUE(runUntil([&] { return outcome->calls > 0; })) << path;
    runUntilIdle();
    EXPECT_EQ(outcome->calls, 1) << path;
    EXPECT_TRUE(outcome->onMainThread);
    return outcome;
  }

  // Builds a path for the services' reply endpoint, which answers with the given status, content
  // type and body. Type and body are percent-encoded so characters such as ';', '&' and '"'
  // survive the query; for example reply(204, "none", "") gives
  // "reply?status=204&type=none&body=".
  static std::string reply(long status, const std::string& type, const std::string& body) {
    return "reply?status=" + std::to_string(status) + "&type=" + base::codec::percentEncode(type) +
           "&body=" + base::codec::percentEncode(body);
  }
};

TEST_F(HTTPClientTest, StatusContentTypeAndBodyDecideSuccess) {
  // A case with error 0 succeeds and must decode to the JSON text in object; a failing case has a
  // null object and the expected net error code.
  struct Case {
    long status;
    const char* type;
    const char* body;
    long error;  // 0: success
    const char* object;
  };
  // The cases show the rules: a status outside 2xx fails with BadServerResponse even with a JSON
  // body (302 included); the content type must be in the list set below, and parameters such as ";
  // charset=utf-8" do not matter; an empty 204 with type "none" succeeds as null, while a body
  // with type "none" is refused; a bare JSON string fragment counts as unparseable.
  const Case cases[] = {
      {200, "application/json", R"({"n":1,"s":"1","b":true,"z":null,"f":1.5})", 0,
       R"({"n":1,"s":"1","b":true,"z":null,"f":1.5})"},
      {201, "text/html; charset=utf-8", "[1,\"2\"]", 0, "[1,\"2\"]"},
      {200, "text/plain", "{}", 0, "{}"},
      {204, "none", "", 0, "null"},
      {200, "application/javascript", "{}", net::kErrorUnacceptableContentType, nullptr},
      {200, "none", "{}", net::kErrorUnacceptableContentType, nullptr},
      {200, "application/json", "<html>oops</html>", net::kErrorCannotParseResponse, nullptr},
      {200, "application/json", "\"fragment\"", net::kErrorCannotParseResponse, nullptr},
      {404, "application/json", R"({"error":"missing"})", net::kErrorBadServerResponse, nullptr},
      {500, "text/html", "<h1>down</h1>", net::kErrorBadServerResponse, nullptr},
      {302, "application/json", "{}", net::kErrorBadServerResponse, nullptr},
  };
  // Every case runs against both services, so the outcomes must not depend on which one answers.
  for (const char* service : {"test-plain", "test"}) {
    auto manager = net::HTTPManager::create(base(service));
    // Replaces the acceptable list, so "application/javascript" is not in it and that case fails
    // on content type.
    manager->responseSerializer().setAcceptableContentTypes({"application/json", "text/json", "text/html", "text/plain"});
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(service) + " " + std::to_string(c.status) + " " + c.type + " " + c.body);
      auto outcome = send(manager, "GET", reply(c.status, c.type, c.body));
      if (c.error == 0) {
        ASSERT_TRUE(outcome->object) << outcome->error->debugDescription();
        EXPECT_EQ(*outcome->object, json::parse(c.object));
        // The status stays readable on the operation's response after a success.
        EXPECT_EQ(outcome->operation->response().statusCode, c.status);
        // The block can keep the operation's reply without copying it; nothing else is shared.
        ASSERT_TRUE(outcome->sharedReply);
        // The pointer held by the block is the operation's own shared reply object, not a copy.
        EXPECT_EQ(outcome->sharedReply, outcome->operation->sharedResponseObject());
        EXPECT_FALSE(outcome->sharedCopy);
        // Once the block has returned, sharedReply no longer recognises the operation's reply.
        EXPECT_FALSE(net::HTTPOperation::sharedReply(outcome->operation->responseObject())) << "outside the block";
      } else {
        ASSERT_TRUE(outcome->error);
        EXPECT_EQ(outcome->error->domain, net::kErrorDomain);
        EXPECT_EQ(outcome->error->code, c.error);
        // The failure carries the HTTP status as a string in userInfo, for example "404".
        EXPECT_EQ(outcome->error->userInfo[base::kErrorStatusCodeKey], std::to_string(c.status));
        // The raw body is still kept on the operation when the reply was rejected.
        EXPECT_EQ(outcome->operation->responseData(), c.body);
      }
    }
  }
}

TEST_F(HTTPClientTest, SendsFormParametersInTheQueryOrTheBody) {
  // The expected paths show that relative paths resolve under echo/app: "list" gives
  // /echo/app/list and a bare query gives /echo/app/.
  auto manager = net::HTTPManager::create(base("test-plain") + "echo/app");
  // A header set on the request serializer goes on every request; the echo reports header names in
  // lower case.
  manager->requestSerializer().setValue("zh-Hans", "Accept-Language");
  json parameters = {{"id", 7}, {"on", true}, {"name", "游戏 & co"}};

  // For GET the parameters join the existing query after sign=x%2By, which the echo decodes to
  // "x+y". Numbers and booleans become text ("7", "1"), and the UTF-8 text with '&' in it is
  // encoded so that it round-trips unchanged.
  auto get = send(manager, "GET", "list?sign=x%2By", parameters);
  ASSERT_TRUE(get->object) << get->error->debugDescription();
  EXPECT_EQ((*get->object)["method"], "GET");
  EXPECT_EQ((*get->object)["path"], "/echo/app/list");
  EXPECT_EQ((*get->object)["query"], json({{"sign", "x+y"}, {"id", "7"}, {"on", "1"}, {"name", "游戏 & co"}}));
  EXPECT_EQ((*get->object)["headers"]["accept-language"], "zh-Hans");

  // For POST the parameters go into a form-urlencoded body, and the query keeps only what the path
  // itself carried.
  auto post = send(manager, "POST", "?app=api&act=create", parameters);
  ASSERT_TRUE(post->object);
  EXPECT_EQ((*post->object)["path"], "/echo/app/");
  EXPECT_EQ((*post->object)["query"], json({{"app", "api"}, {"act", "create"}}));
  EXPECT_EQ((*post->object)["form"], json({{"id", "7"}, {"on", "1"}, {"name", "游戏 & co"}}));
  EXPECT_EQ((*post->object)["headers"]["content-type"], "application/x-www-form-urlencoded; charset=utf-8");

  // Null parameters give an empty body with an explicit content-length of 0.
  auto empty = send(manager, "POST", "/echo/empty", nullptr);
  ASSERT_TRUE(empty->object);
  EXPECT_EQ((*empty->object)["body"], "");
  EXPECT_EQ((*empty->object)["headers"]["content-length"], "0");
}

TEST_F(HTTPClientTest, UploadsMultipartBodiesWithProgress) {
  auto manager = net::HTTPManager::create(base("test"));
  // 300 * 1024 = 307200 bytes, which the server must report back as the file's size.
  std::string picture(300 * 1024, '\0');
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<char>(i * 31 % 251);
  auto outcome = std::make_shared<Outcome>();
  std::int64_t uploaded = 0, expected = 0, pieces = 0;
  // This POST overload takes a block that fills the multipart form; "token" is sent as a plain
  // form field next to the file part.
  auto operation = manager->POST(
      "echo/upload", {{"token", "t"}},
      [&](net::MultipartFormData& form) { form.appendPart("file", picture, "a.jpg", "image/jpeg"); },
      [outcome](const auto&, const json& object) {
        ++outcome->calls;
        outcome->object = object;
      },
      [outcome](const auto&, const base::Error& error) {
        ++outcome->calls;
        outcome->error = error;
      });
  // Set after POST has returned but before the run loop turns, so no progress is missed. It checks
  // that each chunk is positive and that the running total never goes down.
  operation->setUploadProgressBlock([&](std::int64_t bytes, std::int64_t total, std::int64_t totalExpected) {
    EXPECT_GT(bytes, 0);
    EXPECT_GE(total, uploaded);
    uploaded = total;
    expected = totalExpected;
    ++pieces;
  });
  ASSERT_TRUE(runUntil([&] { return outcome->calls > 0; }));
  ASSERT_TRUE(outcome->object) << outcome->error->debugDescription();
  json file = (*outcome->object)["form"]["file"];
  EXPECT_EQ(file["filename"], "a.jpg");
  EXPECT_EQ(file["contentType"], "image/jpeg");
  EXPECT_EQ(file["size"], picture.size());
  EXPECT_EQ((*outcome->object)["form"]["token"], "t");
  EXPECT_GT(pieces, 0);
  // The reported total matches the whole encoded request body, boundaries and the token field
  // included, not just the 307200 picture bytes.
  EXPECT_EQ(uploaded, static_cast<std::int64_t>(operation->request().body.size()));
  EXPECT_EQ(expected, uploaded);
}

TEST_F(HTTPClientTest, ReportsDownloadProgressOfLargeReplies) {
  auto manager = net::HTTPManager::create(base("test-plain"));
  // Only octet-stream is acceptable, so the reply passes the content-type check and fails only
  // when it is parsed.
  manager->responseSerializer().setAcceptableContentTypes({"application/octet-stream"});
  std::int64_t received = 0, expected = 0;
  auto outcome = std::make_shared<Outcome>();
  // operation() builds the request without starting it, which lets the progress block be set
  // before start().
  auto operation = manager->operation(
      "GET", "files/sample.bin", nullptr, [outcome](const auto&, const json&) { ++outcome->calls; },
      [outcome](const auto&, const base::Error& error) {
        ++outcome->calls;
        outcome->error = error;
      });
  operation->setDownloadProgressBlock([&](std::int64_t, std::int64_t total, std::int64_t totalExpected) {
    received = total;
    expected = totalExpected;
  });
  operation->start();
  ASSERT_TRUE(runUntil([&] { return outcome->calls > 0; }));
  // Bytes that are no JSON fail to parse, but everything arrived and was counted.
  ASSERT_TRUE(outcome->error);
  EXPECT_EQ(outcome->error->code, net::kErrorCannotParseResponse);
  EXPECT_EQ(operation->responseData(), seedFile("sample.bin"));
  // Both the running total and the expected total equal the seed file's 40000 bytes.
  EXPECT_EQ(received, 40000);
  EXPECT_EQ(expected, 40000);
}

TEST_F(HTTPClientTest, TimesOutAfterTheManagersIntervalWithoutProgress) {
  auto manager = net::HTTPManager::create(base("test-plain"));
  // The serializer's default timeout is 60 seconds.
  EXPECT_EQ(manager->requestSerializer().timeoutInterval(), 60);
  manager->requestSerializer().setTimeoutInterval(0.25);
  // The server would answer after 30 s: the request ends at the interval, long before, however
  // busy the machine is.
  auto started = std::chrono::steady_clock::now();
  auto outcome = send(manager, "GET", "reply?delay=30");
  double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ASSERT_TRUE(outcome->error);
  EXPECT_EQ(outcome->error->code, net::kErrorTimedOut);
  // The lower bound leaves slack under the 0.25 s interval; the upper bound of 10 s is still far
  // below the server's 30 s delay.
  EXPECT_GE(elapsed, 0.2);
  EXPECT_LT(elapsed, 10);
  manager->requestSerializer().setTimeoutInterval(5);
  // With 5 s allowed, a reply delayed by 0.3 s arrives in time.
  EXPECT_TRUE(send(manager, "GET", "reply?delay=0.3")->object) << "a reply within the interval succeeds";
}

TEST_F(HTTPClientTest, CancellingARunningRequestFailsItOnce) {
  auto manager = net::HTTPManager::create(base("test-plain"));
  auto outcome = std::make_shared<Outcome>();
  // GET starts the transfer at once, unlike operation(), so it is already executing on the next
  // line.
  auto operation = manager->GET(
      "reply?delay=1", nullptr, [outcome](const auto&, const json&) { ++outcome->calls; },
      [outcome](const auto&, const base::Error& error) {
        ++outcome->calls;
        outcome->error = error;
      });
  EXPECT_TRUE(operation->isExecuting());
  // The global count of transfers shows this request is the only one running.
  EXPECT_EQ(net::transfersInFlight(), 1);
  operation->cancel();
  ASSERT_TRUE(runUntil([&] { return outcome->calls > 0; }));
  EXPECT_EQ(outcome->error->code, net::kErrorCancelled);
  // The count drops only when the transport has actually ended, which can be after the cancel
  // failure has been reported, so this waits for it.
  EXPECT_TRUE(runUntil([] { return net::transfersInFlight() == 0; })) << "a cancelled transfer is counted until it ends";
  // Nothing more arrives once the server would have answered.
  runUntil([] { return false; }, 0.2);
  EXPECT_EQ(outcome->calls, 1);
}

TEST_F(HTTPClientTest, VerifiesTLSAgainstTheConfiguredCA) {
  auto manager = net::HTTPManager::create(base("test"));
  // With the services' CA not trusted, the TLS handshake fails as an untrusted certificate.
  trustServicesCA(false);
  auto refused = send(manager, "GET", "reply");
  ASSERT_TRUE(refused->error);
  EXPECT_EQ(refused->error->code, net::kErrorServerCertificateUntrusted);

  // A CA file path that does not exist gives the same untrusted error rather than a different kind
  // of failure.
  base::Config::set("tls.ca_file", base::files::join(root(), "missing-ca.pem"));
  auto missing = send(manager, "GET", "reply");
  ASSERT_TRUE(missing->error);
  EXPECT_EQ(missing->error->code, net::kErrorServerCertificateUntrusted);

  trustServicesCA(true);
  auto accepted = send(manager, "GET", "reply");
  EXPECT_TRUE(accepted->object) << accepted->error->debugDescription();

  // The certificate names 127.0.0.1 and localhost only: another name for the host fails.
  std::string other = base("test");
  other.replace(other.find("127.0.0.1"), 9, "127.0.0.2");
  auto wrongName = send(net::HTTPManager::create(other), "GET", "reply");
  ASSERT_TRUE(wrongName->error);
  // A connect failure is accepted too, because the connection to the other address may fail before
  // the certificate is checked.
  EXPECT_TRUE(wrongName->error->code == net::kErrorServerCertificateUntrusted ||
              wrongName->error->code == net::kErrorCannotConnectToHost)
      << wrongName->error->debugDescription();
}

TEST_F(HTTPClientTest, InjectedFaultsFailTheNextReplyOnly) {
  struct Case {
    services::Fault::Kind kind;
    const char* value;
    long error;
  };
  const Case cases[] = {
      {services::Fault::Kind::Status, "503", net::kErrorBadServerResponse},
      {services::Fault::Kind::ContentType, "text/xml", net::kErrorUnacceptableContentType},
      {services::Fault::Kind::InvalidJson, "", net::kErrorCannotParseResponse},
      {services::Fault::Kind::Truncate, "", net::kErrorNetworkConnectionLost},
      {services::Fault::Kind::Delay, "1", net::kErrorTimedOut},
  };
  auto manager = net::HTTPManager::create(base("test"));
  for (const auto& c : cases) {
    SCOPED_TRACE(services::Fault::nameOf(c.kind));
    // Only the Delay case gets a 0.25 s timeout, so the 1 s delay it injects ends in TimedOut; the
    // other faults get 10 s.
    manager->requestSerializer().setTimeoutInterval(c.kind == services::Fault::Kind::Delay ? 0.25 : 10);
    services::Fault fault;
    fault.kind = c.kind;
    fault.value = c.value;
    // The fault is armed for the "test" service and applies to its next reply; the request that
    // follows must then succeed, which shows the fault was used up.
    services_->injectFault("test", fault);
    auto failed = send(manager, "GET", "reply?body=%7B%22a%22%3A%5B1%2C2%2C3%2C4%5D%7D");
    ASSERT_TRUE(failed->error);
    EXPECT_EQ(failed->error->code, c.error);
    manager->requestSerializer().setTimeoutInterval(10);
    auto next = send(manager, "GET", "reply");
    EXPECT_TRUE(next->object) << next->error->debugDescription();
  }
}

TEST_F(HTTPClientTest, RawRequestsCarryAnyHeadersAndBodyAndReturnTheWholeReply) {
  net::Request request;
  request.method = "PUT";
  request.url = base("test") + "echo/raw";
  request.headers.set("X-Token", "abc");
  request.headers.set("Content-Type", "application/octet-stream");
  // The length is given explicitly because the bytes contain a NUL, and a char* constructor would
  // stop there.
  request.body = std::string("\x01\x02\x00\x03", 4);
  std::optional<net::RawReply> reply;
  bool onMain = true;
  // Atomic because the callback runs off the main thread, as the check on onMain below expects.
  std::atomic<bool> done{false};
  // sendRawRequest returns status, headers and body as they are, with no serializer and no status
  // or content-type check.
  net::sendRawRequest(request, [&](const net::RawReply& r) {
    reply = r;
    onMain = base::RunLoop::isMainThread();
    done = true;
  });
  ASSERT_TRUE(runUntil([&] { return done.load(); }));
  EXPECT_FALSE(onMain);
  ASSERT_FALSE(reply->error);
  EXPECT_EQ(reply->response.statusCode, 200);
  json echo = json::parse(reply->body);
  EXPECT_EQ(echo["method"], "PUT");
  EXPECT_EQ(echo["headers"]["x-token"], "abc");
  EXPECT_EQ(echo["body"], std::string("\x01\x02\x00\x03", 4));

  // Resets every field, so the method, headers and body set for the PUT are not reused; the
  // header.Last-Modified query parameter makes the server send that header.
  request = net::Request();
  request.url = base("test-plain") + "reply?status=404&type=text/html&header.Last-Modified=yesterday&body=gone";
  done = false;
  net::sendRawRequest(request, [&](const net::RawReply& r) {
    reply = r;
    done = true;
  });
  ASSERT_TRUE(runUntil([&] { return done.load(); }));
  // A 404 is still a reply: error is set only when the transfer itself fails.
  ASSERT_FALSE(reply->error) << "any status is a reply";
  EXPECT_EQ(reply->response.statusCode, 404);
  // The header is found by its lower-case name.
  EXPECT_EQ(reply->response.header("last-modified").value_or(""), "yesterday");
  EXPECT_EQ(reply->response.mimeType(), "text/html");
  EXPECT_EQ(reply->body, "gone");
}

}  // namespace
