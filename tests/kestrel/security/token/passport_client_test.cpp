/*
 * Tests the passport client of AuthToken against canned HTTP replies from RecordingTest, without a
 * live service. Each call must send one GET whose path holds a timestamp, an MD5 key digest and
 * percent-escaped arguments. The digest covers some of the passport, serial, one-time password,
 * time and app key, in a set order. Replies are fed back through answer or failTransfer, and each
 * callback form is checked for how it turns a status, body or transfer failure into an ATDDomain
 * error. Further cases check failing before sending, refusing a non-HTTPS endpoint, reading a
 * downloaded serial and hex key, and when two calls share a path.
 */
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "kestrel/security/token/auth_app.h"
#include "kestrel/security/token/auth_token.h"
#include "kestrel/security/token/auth_token_widget.h"
#include "kestrel/security/token/digest.h"
#include "platform/base/clock.h"
#include "platform/base/run_loop.h"
#include "tests/kestrel/security/token/token_test_support.h"

namespace {

// App key appended last in most expected digests; the passports case signs with its query string
// instead.
constexpr const char* kAppKey = "0123456789abcdefghijklmnopqrstuv";
constexpr const char* kDevice = "1700000000";     // device time
constexpr const char* kCorrected = "1700000100";  // device time + the stored correction

// Expected digests come from the same digest helper the library uses, so the cases check which
// inputs are hashed and in what order, not the hash function itself.
std::string md5(const std::string& text) { return NSStringDigest::md5(text); }

// Records what a callback saw; calls counts every invocation so a callback fired twice fails the
// check that it equals 1.
struct Outcome {
  bool called = false;
  int calls = 0;
  // Set from isMainThread at the moment of the call, so the test can require that replies are
  // delivered on the main thread.
  bool onMain = false;
  nlohmann::json reply;
  std::optional<base::Error> error;
};

// Builds a fixed token and a default reply so every test starts from the same serial, key and time
// correction.
class PassportClientTest : public token_test::RecordingTest {
 public:
  void SetUp() override {
    RecordingTest::SetUp();
    token_ = std::make_shared<AuthToken>();
    token_->TokenName = "玄石令牌";
    token_->AppCodename = "dunmarsh";
    token_->SN = "20240001";
    token_->Key = {1, 2, 3, 4};
    token_->timeSlice = 30;
    // A correction of 100.3 turns device time 1700000000 into 1700000100 in the paths
    // (kCorrected), so the fraction is dropped.
    token_->saveTimeFix(100.3);
    // Default reply: a 200 with an ok field, which the success cases below rely on unless a test
    // answers otherwise.
    answer(200, R"({"ok":"1"})");
  }

  // The lambda holds outcome by reference, so the Outcome must outlive the callback; finish waits
  // for the call before the Outcome goes out of scope.
  AuthToken::ReplyBlock record(Outcome& outcome) {
    return [&outcome](const nlohmann::json& reply, std::optional<base::Error> error) {
      outcome.called = true;
      ++outcome.calls;
      outcome.onMain = base::RunLoop::isMainThread();
      outcome.reply = reply;
      outcome.error = std::move(error);
    };
  }
  // Same as record, for calls that report only an optional error.
  AuthToken::ErrorBlock recordError(Outcome& outcome) {
    return [&outcome](std::optional<base::Error> error) {
      outcome.called = true;
      ++outcome.calls;
      outcome.onMain = base::RunLoop::isMainThread();
      outcome.error = std::move(error);
    };
  }
  // Runs the loop until the callback has fired; a failed ASSERT here returns only from finish, and
  // the calling test goes on.
  void finish(Outcome& outcome) { ASSERT_TRUE(runUntil([&] { return outcome.called; })); }

  std::shared_ptr<AuthToken> token_;
};

TEST_F(PassportClientTest, RequestPathsAndKeyDigests) {
  const std::string P = "玩家 a/b";  // escaped in the path, raw in the digest
  // Escaped form of P: UTF-8 bytes as percent escapes, the space as %20 and the slash as %2F.
  const std::string Pe = "%E7%8E%A9%E5%AE%B6%20a%2Fb";
  // Computed once before the calls, so every expected URL assumes the same one-time password for
  // all cases.
  const std::string otp = token_->genOTP();
  const std::string sn = "20240001";
  const std::string base = kBase;
  // The session id S+1 is escaped to S%2B1 in the path.
  const std::string bindTail = std::string("passport/") + Pe + "/sn/" + sn + "/snpwd/" + otp + "/sessionid/S%2B1/";
  // Password-bearing operations sign passport, serial, password, corrected time and app key in
  // that order; bind, unbind, both lock toggles and the widget loginlock share this digest.
  const std::string bindK = md5(P + sn + otp + kCorrected + kAppKey);
  // Game operations insert the game code between the corrected time and the app key.
  const std::string gameK = md5(P + sn + otp + kCorrected + "rk7gc" + kAppKey);
  const std::string gameTail = std::string("passport/") + Pe + "/gamecode/rk7gc/sn/" + sn + "/snpwd/" + otp +
                               "/sessionid/S%2B1/";
  // Passport lock and unlock sign the fixed value 1 with the device time, not the serial or
  // password; the widget lock and unlock reuse this digest.
  const std::string lockK = md5(P + "1" + kDevice + kAppKey);
  const std::string lockTail = std::string("passport/") + Pe + "/gameid/1/sn/" + sn + "/sessionid/S%2B1/";

  // One expected request: url is the full GET URL, timeout the value the request must carry.
  struct Case {
    const char* name;
    std::function<void(AuthToken&, Outcome&, PassportClientTest&)> call;
    std::string url;
    double timeout;
  };
  // Adapters that build the reply-and-error callback (cb) or the error-only callback (eb) for the
  // form each method takes.
  auto cb = [](Outcome& o, PassportClientTest& t) { return t.record(o); };
  auto eb = [](Outcome& o, PassportClientTest& t) { return t.recordError(o); };
  // Which time a call uses depends on the operation: login, verify, the lists, lock, link and
  // passports use the raw device time, while bind-style calls, queries and status use the
  // corrected time. querybinded and get_gamelist end without a slash, status has a 10 timeout, and
  // the widget loginlock uses the api path in place of tvqappapi. In the passports case v&1 is raw
  // in the digest and v%261 in the path.
  const std::vector<Case> cases = {
      {"login", [&](AuthToken& a, Outcome& o, PassportClientTest& t) { a.login(kAppKey, P, eb(o, t)); },
       base + "/mkey/tvqappapi/login/time/" + kDevice + "/key/" + md5(P + kDevice + kAppKey) + "/passport/" + Pe + "/", 20},
      {"verify", [&](AuthToken& a, Outcome& o, PassportClientTest& t) { a.verify(kAppKey, P, "123456", "99", cb(o, t)); },
       base + "/mkey/tvqappapi/sms/time/" + kDevice + "/key/" + md5(P + "123456" + kDevice + kAppKey) + "/passport/" +
           Pe + "/sms/123456/sn/99/", 20},
      {"gamelist", [&](AuthToken& a, Outcome& o, PassportClientTest& t) { a.gameListWithPassport(P, kAppKey, cb(o, t)); },
       base + "/mkey/tvqappapi/gamelist/time/" + kDevice + "/key/" + md5(std::string(kDevice) + kAppKey) + "/", 20},
      {"lockslist", [&](AuthToken& a, Outcome& o, PassportClientTest& t) { a.locksListWithPassport(P, kAppKey, cb(o, t)); },
       base + "/mkey/tvqappapi/get_gamelist/time/" + kDevice + "/key/" + md5(P + kDevice + kAppKey) + "/passport/" + Pe + "/", 20},
      {"querybinded", [&](AuthToken& a, Outcome& o, PassportClientTest& t) { a.queryBind(kAppKey, P, cb(o, t)); },
       base + "/mkey/tvqappapi/querybinded/time/" + kCorrected + "/key/" + md5(P + kCorrected + kAppKey) + "/passport/" + Pe, 20},
      {"bindgames", [&](AuthToken& a, Outcome& o, PassportClientTest& t) { a.getBindGames(kAppKey, P, cb(o, t)); },
       base + "/mkey/tvqappapi/get_gamelist/time/" + kCorrected + "/key/" + md5(P + kCorrected + kAppKey) + "/passport/" + Pe, 20},
      {"status", [&](AuthToken& a, Outcome& o, PassportClientTest& t) { a.getPassportStatus(kAppKey, P, cb(o, t)); },
       base + "/mkey/tvqappapi/getstpgamesstatus/time/" + kCorrected + "/key/" + md5(P + kCorrected + kAppKey) + "/passport/" + Pe + "/", 10},
      {"bind", [&](AuthToken& a, Outcome& o, PassportClientTest& t) { a.bind(kAppKey, P, "S+1", cb(o, t)); },
       base + "/mkey/tvqappapi/bind/time/" + kCorrected + "/key/" + bindK + "/" + bindTail, 20},
      {"unbind", [&](AuthToken& a, Outcome& o, PassportClientTest& t) { a.unbind(kAppKey, P, "S+1", cb(o, t)); },
       base + "/mkey/tvqappapi/removebinded/time/" + kCorrected + "/key/" + bindK + "/" + bindTail, 20},
      {"loginlock on", [&](AuthToken& a, Outcome& o, PassportClientTest& t) { a.loginlock(kAppKey, P, "S+1", true, cb(o, t)); },
       base + "/mkey/tvqappapi/loginstpgames/time/" + kCorrected + "/key/" + bindK + "/" + bindTail, 20},
      {"loginlock off", [&](AuthToken& a, Outcome& o, PassportClientTest& t) { a.loginlock(kAppKey, P, "S+1", false, cb(o, t)); },
       base + "/mkey/tvqappapi/removeloginstpgames/time/" + kCorrected + "/key/" + bindK + "/" + bindTail, 20},
      {"tradelock on", [&](AuthToken& a, Outcome& o, PassportClientTest& t) { a.tradelock(kAppKey, P, "S+1", true, cb(o, t)); },
       base + "/mkey/tvqappapi/tradestpgames/time/" + kCorrected + "/key/" + bindK + "/" + bindTail, 20},
      {"tradelock off", [&](AuthToken& a, Outcome& o, PassportClientTest& t) { a.tradelock(kAppKey, P, "S+1", false, cb(o, t)); },
       base + "/mkey/tvqappapi/removetradestpgames/time/" + kCorrected + "/key/" + bindK + "/" + bindTail, 20},
      {"linkgame", [&](AuthToken& a, Outcome& o, PassportClientTest& t) { a.bindGame("rk7gc", kAppKey, P, "S+1", cb(o, t)); },
       base + "/mkey/tvqappapi/linkgame/time/" + kCorrected + "/key/" + gameK + "/" + gameTail, 20},
      {"unlinkgame", [&](AuthToken& a, Outcome& o, PassportClientTest& t) { a.unbindGame("rk7gc", kAppKey, P, "S+1", cb(o, t)); },
       base + "/mkey/tvqappapi/unlinkgame/time/" + kCorrected + "/key/" + gameK + "/" + gameTail, 20},
      {"lockpassport", [&](AuthToken& a, Outcome& o, PassportClientTest& t) { a.lock(kAppKey, P, "S+1", cb(o, t)); },
       base + "/mkey/tvqappapi/lockpassport/time/" + kDevice + "/key/" + lockK + "/" + lockTail, 20},
      {"unlockpassport", [&](AuthToken& a, Outcome& o, PassportClientTest& t) { a.unlock(kAppKey, P, "S+1", cb(o, t)); },
       base + "/mkey/tvqappapi/unlockpassport/time/" + kDevice + "/key/" + lockK + "/" + lockTail, 20},
      {"link", [&](AuthToken& a, Outcome& o, PassportClientTest& t) { a.link(kAppKey, P, eb(o, t)); },
       base + "/mkey/tvqappapi/link/time/" + kDevice + "/key/" + md5(P + "霜庭旧梦网络版叁" + kDevice + kAppKey) +
           "/passport/" + Pe + "/sn/" + sn + "/", 20},
      {"unlink", [&](AuthToken& a, Outcome& o, PassportClientTest& t) { a.unlink(kAppKey, P, eb(o, t)); },
       base + "/mkey/tvqappapi/unlink/time/" + kDevice + "/key/" + md5(P + "霜庭旧梦网络版叁" + sn + kDevice + kAppKey) +
           "/passport/" + Pe + "/sn/" + sn + "/", 20},
      {"passports", [&](AuthToken& a, Outcome& o, PassportClientTest& t) { a.downloadPassports("v&1", cb(o, t)); },
       base + "/mkey/tvqappapi/passports/time/" + kDevice + "/key/" + md5(sn + kDevice + "v&1") + "/sn/" + sn +
           "/query/v%261/", 20},
      {"widget lock", [&](AuthToken& a, Outcome& o, PassportClientTest& t) { AuthTokenWidgetPassport::lock(a, kAppKey, P, eb(o, t)); },
       base + "/mkey/tvqappapi/lock/time/" + kDevice + "/key/" + lockK + "/passport/" + Pe + "/sn/" + sn + "/snpwd/" + otp + "/", 20},
      {"widget unlock", [&](AuthToken& a, Outcome& o, PassportClientTest& t) { AuthTokenWidgetPassport::unlock(a, kAppKey, P, eb(o, t)); },
       base + "/mkey/tvqappapi/unlock/time/" + kDevice + "/key/" + lockK + "/passport/" + Pe + "/sn/" + sn + "/snpwd/" + otp + "/", 20},
      {"widget loginlock", [&](AuthToken& a, Outcome& o, PassportClientTest& t) { AuthTokenWidgetPassport::loginlock(a, kAppKey, P, "S+1", true, eb(o, t)); },
       base + "/mkey/api/loginstpgames/time/" + kCorrected + "/key/" + bindK + "/" + bindTail, 20},
  };
  // Cleared per case so each case sees only the request its own call made.
  for (const auto& c : cases) {
    clearRequests();
    Outcome outcome;
    c.call(*token_, outcome, *this);
    finish(outcome);
    auto sent = requests();
    // A retry or a second request would make this count differ from one.
    ASSERT_EQ(sent.size(), 1u) << c.name;
    EXPECT_EQ(sent[0].method, "GET") << c.name;
    EXPECT_EQ(sent[0].url, c.url) << c.name;
    EXPECT_EQ(sent[0].timeout, c.timeout) << c.name;
    EXPECT_FALSE(outcome.error) << c.name;
    EXPECT_TRUE(outcome.onMain) << c.name;
    EXPECT_EQ(outcome.calls, 1) << c.name;
  }
}

// Drives four calls off one canned reply and checks how each callback form reports it.
TEST_F(PassportClientTest, ReplyHandlingByForm) {
  struct Case {
    const char* name;
    long status;
    std::string body;
    // When set, the transfer itself fails and status and body are ignored.
    std::optional<base::Error> transfer;
    // Expected for the reply-and-error form.
    bool reply;
    long domainCode;  // 0: no error
    std::string description;
    std::string code;
  };
  // The two generic descriptions: net for an empty body, a non-2xx status or a failed transfer;
  // sys for a body that is not a JSON object or has neither ok nor failed.
  const std::string net = "网络错误，请稍候重试。";
  const std::string sys = "系统返回错误，请稍候重试。";
  // Code 3 carries the server's failed value, and code 2 means the reply was unusable. A string
  // failed value is looked up, while the number 10002 gets the unknown-code text. ok set to null
  // still counts as success, since only the key is checked.
  const std::vector<Case> cases = {
      {"ok text", 200, R"({"ok":"60012"})", {}, true, 0, "", ""},
      {"ok null", 200, R"({"ok":null})", {}, true, 0, "", ""},
      {"failed text", 200, R"({"failed":"10002"})", {}, true, 3, "手机时间错误", "10002"},
      {"failed unknown", 200, R"({"failed":"12006"})", {}, true, 3, "未知错误：12006", "12006"},
      {"failed number", 200, R"({"failed":10002})", {}, true, 3, "未知错误：10002", "10002"},
      {"neither", 200, R"({"other":1})", {}, true, 2, sys, ""},
      {"empty body", 200, "", {}, false, 2, net, ""},
      {"not json", 200, "<html>", {}, false, 2, sys, ""},
      {"not an object", 200, "[1,2]", {}, false, 2, sys, ""},
      {"bare number", 200, "12", {}, false, 2, sys, ""},
      {"server error status", 500, R"({"ok":1})", {}, false, 2, net, ""},
      {"transfer failure", 0, "", base::Error("NetErrorDomain", -1001, "timed out"), false, 2, net, ""},
  };
  for (const auto& c : cases) {
    if (c.transfer) {
      failTransfer(*c.transfer);
    } else {
      answer(c.status, c.body);
    }
    // All four calls are answered with the same canned reply: bind (ok test), status (no reply on
    // error), game list (no ok test) and login (error only).
    Outcome both, statusOnly, noOkTest, errorOnly;
    token_->bind(kAppKey, "alice", "s", record(both));
    token_->getPassportStatus(kAppKey, "alice", record(statusOnly));
    token_->gameListWithPassport("alice", kAppKey, record(noOkTest));
    token_->login(kAppKey, "alice", recordError(errorOnly));
    finish(both);
    finish(statusOnly);
    finish(noOkTest);
    finish(errorOnly);

    // A reply object is handed over even beside an error whenever the body parsed as a JSON
    // object.
    EXPECT_EQ(!both.reply.is_null(), c.reply) << c.name;
    if (c.domainCode == 0) {
      EXPECT_FALSE(both.error) << c.name;
      EXPECT_FALSE(statusOnly.error) << c.name;
      EXPECT_FALSE(statusOnly.reply.is_null()) << c.name;
      EXPECT_FALSE(errorOnly.error) << c.name;
      continue;
    }
    ASSERT_TRUE(both.error) << c.name;
    EXPECT_EQ(both.error->domain, "ATDDomain") << c.name;
    EXPECT_EQ(both.error->code, c.domainCode) << c.name;
    EXPECT_EQ(both.error->localizedDescription, c.description) << c.name;
    // userInfo code holds the failed value as text, even when the server sent it as a number.
    EXPECT_EQ(both.error->userInfo.count("code") ? both.error->userInfo.at("code") : "", c.code) << c.name;
    // The status request hands no reply with its error; the error-only form the same error.
    EXPECT_TRUE(statusOnly.reply.is_null()) << c.name;
    EXPECT_EQ(statusOnly.error, both.error) << c.name;
    EXPECT_EQ(errorOnly.error, both.error) << c.name;
    // The game list takes any reply object as it is.
    EXPECT_EQ(noOkTest.error.has_value(), !c.reply) << c.name;
  }
}

// Three operations need a pattern tied to the app codename; an unknown name makes them fail with
// code 1 before any request.
TEST_F(PassportClientTest, MissingPatternFailsBeforeSending) {
  token_->AppCodename = "no such app";
  Outcome link, passports, widgetLock;
  token_->link(kAppKey, "alice", recordError(link));
  token_->downloadPassports("v", record(passports));
  AuthTokenWidgetPassport::lock(*token_, kAppKey, "alice", recordError(widgetLock));
  finish(link);
  finish(passports);
  finish(widgetLock);
  for (auto* o : {&link, &passports, &widgetLock}) {
    ASSERT_TRUE(o->error);
    EXPECT_EQ(*o->error, base::Error("ATDDomain", 1, "Cannot get init URL"));
  }
  // The failure is reported without a request being recorded.
  EXPECT_TRUE(requests().empty());
}

TEST_F(PassportClientTest, OnlyHTTPSIsUsed) {
  // A plain http endpoint: both the bind and the token download end with the network error, and no
  // request is recorded.
  base::Config::set("service.token", "http://token.test");
  Outcome bind;
  std::optional<AuthToken::DownloadedKey> key;
  std::optional<base::Error> keyError;
  bool downloaded = false;
  token_->bind(kAppKey, "alice", "s", record(bind));
  AuthToken::downloadToken(kAppKey, "dunmarsh", [&](auto result, auto error) {
    key = result;
    keyError = error;
    downloaded = true;
  });
  finish(bind);
  ASSERT_TRUE(runUntil([&] { return downloaded; }));
  EXPECT_EQ(bind.error, AuthToken::networkError());
  EXPECT_EQ(keyError, AuthToken::networkError());
  EXPECT_FALSE(key);
  EXPECT_TRUE(requests().empty());
}

// The serial comes from the sn header, and the key from the hex text before the first CRLF.
TEST_F(PassportClientTest, TokenDownloadReadsSerialAndHexKey) {
  struct Case {
    const char* name;
    long status;
    std::string body;
    std::map<std::string, std::string> headers;
    bool error;
    std::optional<std::string> sn;
    std::optional<AuthToken::Bytes> key;
  };
  // Hex is read case-insensitively, so 0aFf gives {0x0a, 0xff}. An odd-length hex string gives no
  // key but still no error, a missing header gives no serial, and an empty body or a 403 gives the
  // network error.
  const std::vector<Case> cases = {
      {"serial and key", 200, "0aFf\r\nfurther text", {{"sn", "20240002"}}, false, "20240002", AuthToken::Bytes{0x0a, 0xff}},
      {"odd hex", 200, "abc", {{"sn", "20240002"}}, false, "20240002", std::nullopt},
      {"no serial", 200, "0aff", {}, false, std::nullopt, std::nullopt},
      {"empty body", 200, "", {{"sn", "1"}}, true, std::nullopt, std::nullopt},
      {"refused", 403, "0aff", {{"sn", "1"}}, true, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    answer(c.status, c.body, c.headers);
    clearRequests();
    bool done = false;
    std::optional<AuthToken::DownloadedKey> result;
    std::optional<base::Error> error;
    // The app name argument does not appear in the URL, which signs only the device time and the
    // app key.
    AuthToken::downloadToken(kAppKey, "ignored", [&](auto r, auto e) {
      result = r;
      error = e;
      done = true;
    });
    ASSERT_TRUE(runUntil([&] { return done; }));
    ASSERT_EQ(requests().size(), 1u);
    EXPECT_EQ(requests()[0].url, std::string(kBase) + "/mkey/tvqappapi/code/time/" + kDevice + "/key/" +
                                     md5(std::string(kDevice) + kAppKey) + "/");
    EXPECT_EQ(error.has_value(), c.error) << c.name;
    if (c.error) {
      EXPECT_EQ(*error, AuthToken::networkError());
      EXPECT_FALSE(result);
      continue;
    }
    ASSERT_TRUE(result) << c.name;
    EXPECT_EQ(result->sn, c.sn) << c.name;
    EXPECT_EQ(result->key, c.key) << c.name;
  }
}

// The path changes only with the time segment, so two calls in the same second send identical
// URLs.
TEST_F(PassportClientTest, CallsInTheSameSecondShareTheirPath) {
  Outcome a, b, c;
  token_->queryBind(kAppKey, "alice", record(a));
  token_->queryBind(kAppKey, "alice", record(b));
  finish(a);
  finish(b);
  // Moving the clock one second changes the time segment and with it the digest, so the third URL
  // differs.
  advance(1);
  token_->queryBind(kAppKey, "alice", record(c));
  finish(c);
  auto sent = requests();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].url, sent[1].url);
  EXPECT_NE(sent[1].url, sent[2].url);
}

}  // namespace
