// The token library against kestrel-services over loopback HTTPS: a token provisioned by
// the service, the clock corrected against a skewed service, and passport operations that
// the service accepts with the password the library computes.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>

#include "kestrel/security/token/auth_app.h"
#include "kestrel/security/token/auth_token.h"
#include "kestrel/security/token/auth_token_widget.h"
#include "platform/base/config.h"
#include "platform/base/files.h"
#include "services/kestrel_services.h"
#include "tests/support/fixture.h"
#include "tests/support/services.h"

namespace {

// Wall-clock seconds with fraction from the system clock, used to check the corrected time against
// the skewed service.
double realNow() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

struct Result {
  bool done = false;
  nlohmann::json reply;
  std::optional<base::Error> error;
};

class TokenE2ETest : public test::KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    // Starts the loopback services under the fixture's root; a failed start leaves services_ null,
    // which TearDown handles.
    services_ = test::startServices(root());
    ASSERT_TRUE(services_);
    base::Config::set("token.user_agent_port", "0");
    // App key used by every call below; another key is refused by the service (see the digest
    // case).
    ak_ = AuthApp::passportAppKey();
  }
  // Guarded because a failed SetUp can leave services_ null.
  void TearDown() override {
    if (services_) services_->stop();
    KestrelTest::TearDown();
  }

  // Downloads a serial and key from the service and builds a token with a 30-second period;
  // returns null if either part is missing.
  std::shared_ptr<AuthToken> provision() {
    std::optional<AuthToken::DownloadedKey> key;
    bool done = false;
    AuthToken::downloadToken(ak_, "dunmarsh", [&](auto result, auto error) {
      // The streamed description is evaluated only when the expectation fails, that is, only when
      // an error is present.
      EXPECT_FALSE(error) << error->debugDescription();
      key = result;
      done = true;
    });
    EXPECT_TRUE(runUntil([&] { return done; }));
    if (!key || !key->sn || !key->key) return nullptr;
    return AuthToken::newToken("玄石令牌", *key->sn, "dunmarsh", *key->key, 30);
  }
  // Stores the service's time offset in the token, so calls that sign the corrected time match the
  // service clock.
  void correctClock(AuthToken& token) {
    bool done = false;
    token.getNetTimeAndFix([&](std::optional<base::Error> error) {
      EXPECT_FALSE(error) << error->debugDescription();
      done = true;
    });
    ASSERT_TRUE(runUntil([&] { return done; }));
  }
  // Both callbacks hold r by reference; wait keeps r alive until the callback has set done.
  AuthToken::ReplyBlock into(Result& r) {
    return [&r](const nlohmann::json& reply, std::optional<base::Error> error) {
      r.reply = reply;
      r.error = std::move(error);
      r.done = true;
    };
  }
  AuthToken::ErrorBlock intoError(Result& r) {
    return [&r](std::optional<base::Error> error) {
      r.error = std::move(error);
      r.done = true;
    };
  }
  void wait(Result& r) { ASSERT_TRUE(runUntil([&] { return r.done; })); }

  // The SMS check: the service texts a code, which opens a session.
  std::string openSession(AuthToken& token, const std::string& passport, const std::string& phone) {
    Result login;
    token.login(ak_, passport, intoError(login));
    wait(login);
    EXPECT_FALSE(login.error);
    // Reads the code the service sent to that phone number; without it verify is sent an empty
    // code.
    auto code = services_->lastSmsCode(phone);
    EXPECT_TRUE(code);
    Result verify;
    token.verify(ak_, passport, code.value_or(""), token.SN.value_or(""), into(verify));
    wait(verify);
    EXPECT_FALSE(verify.error);
    EXPECT_EQ(verify.reply.value("ok", ""), "12012");
    // Empty when the reply has no session id; callers check for that.
    return verify.reply.value("sessionid", "");
  }

  // Moves the device and the service one password period on together, so that the next
  // management call has a fresh password.
  void nextPeriod() {
    skew_ += 30;
    services_->setClockSkew(skew_);
    // Moving the fixture clock by the same 30 seconds keeps the stored correction valid against
    // the moved service.
    advance(30);
  }

  std::unique_ptr<services::KestrelServices> services_;
  std::string ak_;
  // Accumulated service skew, so each nextPeriod adds to the shift already applied.
  double skew_ = 0;
};

TEST_F(TokenE2ETest, ProvisionCorrectAndManageThePassport) {
  auto token = provision();
  ASSERT_TRUE(token);
  // The downloaded key must be 20 bytes long.
  EXPECT_EQ(token->Key.size(), 20u);

  // The device clock is years behind the service, which runs an hour ahead besides.
  services_->setClockSkew(3600);
  correctClock(*token);
  // Allows 2 seconds for the round trip and the timing of the correction.
  EXPECT_NEAR(token->my_fixed_c_time(), realNow() + 3600, 2.0);

  const std::string passport = "玩家小雪";  // escaped in every path
  auto session = openSession(*token, passport, "13800000003");
  ASSERT_FALSE(session.empty());

  Result bind;
  token->bind(ak_, passport, session, into(bind));
  wait(bind);
  ASSERT_FALSE(bind.error) << bind.error->debugDescription();
  EXPECT_EQ(bind.reply["ok"], 60012);

  Result status;
  token->getPassportStatus(ak_, passport, into(status));
  wait(status);
  ASSERT_FALSE(status.error);
  // The service reports the binding as the token's serial with an sn- prefix.
  EXPECT_EQ(status.reply["bindstatus"], "sn-" + *token->SN);
  EXPECT_EQ(status.reply["lockstatus"], 140006);

  // One password manages once: the same period again is refused, the next one accepted.
  Result again;
  token->tradelock(ak_, passport, session, true, into(again));
  wait(again);
  ASSERT_TRUE(again.error);
  EXPECT_EQ(again.error->localizedDescription, "请不要在一个动态密码刷新周期内多次操作管理功能");
  EXPECT_EQ(again.error->userInfo["code"], "10005");
  advance(30);
  Result trade;
  token->tradelock(ak_, passport, session, true, into(trade));
  wait(trade);
  ASSERT_FALSE(trade.error) << trade.error->debugDescription();
  EXPECT_EQ(trade.reply["ok"], "150012");

  Result games;
  token->gameListWithPassport(passport, ak_, into(games));
  wait(games);
  ASSERT_FALSE(games.error);
  EXPECT_EQ(games.reply["霜庭旧梦"]["gamecode"], "rk7gc");

  Result lock;
  token->lock(ak_, passport, session, into(lock));
  wait(lock);
  ASSERT_FALSE(lock.error) << lock.error->debugDescription();
  EXPECT_EQ(lock.reply["ok"], "80012");
}

TEST_F(TokenE2ETest, ServiceRefusesWrongPasswordsDigestsAndClocks) {
  auto token = provision();
  ASSERT_TRUE(token);
  correctClock(*token);
  auto session = openSession(*token, "kestrel01", "13800000001");

  // A token with another key computes another password.
  AuthToken impostor = *token;
  // Copy of the real token with a 3-byte key, so serial and time match and only the password
  // differs.
  impostor.Key = {1, 2, 3};
  Result wrong;
  impostor.bind(ak_, "kestrel01", session, into(wrong));
  wait(wrong);
  ASSERT_TRUE(wrong.error);
  EXPECT_EQ(wrong.error->code, 3);
  EXPECT_EQ(wrong.error->localizedDescription, "密保信息输入错误");

  // Another app key gives another key digest.
  Result digest;
  token->queryBind("ffffffffffffffffffffffffffffffff", "kestrel01", into(digest));
  wait(digest);
  ASSERT_TRUE(digest.error);
  EXPECT_EQ(digest.error->localizedDescription, "内部错误－key错误");

  // Without its correction the device clock is far off: the service says so.
  token->saveTimeFix(0);
  Result status;
  token->getPassportStatus(ak_, "kestrel01", into(status));
  wait(status);
  ASSERT_TRUE(status.error);
  EXPECT_EQ(status.error->localizedDescription, "手机时间错误");
  // As with any status error, no reply object comes with it.
  EXPECT_TRUE(status.reply.is_null());

  // The widget's lock takes the password instead of a session.
  correctClock(*token);
  Result bind;
  // The widget lock below needs a bound token, so the bind comes first.
  token->bind(ak_, "kestrel01", session, into(bind));
  wait(bind);
  ASSERT_FALSE(bind.error) << bind.error->debugDescription();
  // A fresh period, since the bind just used this period's password.
  advance(30);
  Result widgetLock;
  AuthTokenWidgetPassport::lock(*token, ak_, "kestrel01", intoError(widgetLock));
  wait(widgetLock);
  EXPECT_FALSE(widgetLock.error) << widgetLock.error->debugDescription();
}

TEST_F(TokenE2ETest, PassportStatesAndFailureCodes) {
  auto token = provision();
  ASSERT_TRUE(token);
  correctClock(*token);
  // Maps a Result to its error description, or to ok when there is none, so one string compare
  // covers both outcomes.
  auto message = [](const Result& r) { return r.error ? r.error->localizedDescription : std::string("ok"); };
  // Runs one call to completion and returns its Result by value, so each call gets its own Result.
  auto call = [&](const std::function<void(AuthToken::ReplyBlock)>& start) {
    Result r;
    start(into(r));
    wait(r);
    return r;
  };

  // Passports the service does not know, or that cannot receive a code.
  Result unknown;
  token->login(ak_, "nobody", intoError(unknown));
  wait(unknown);
  EXPECT_EQ(message(unknown), "用户不存在");
  Result noPhone;
  token->login(ak_, "nophone01", intoError(noPhone));
  wait(noPhone);
  EXPECT_EQ(message(noPhone), "用户没有绑定手机号码");

  // A wrong code, then the right one; another passport's session is refused.
  Result login;
  token->login(ak_, "kestrel02", intoError(login));
  wait(login);
  auto code = services_->lastSmsCode("13800000002").value_or("");
  // Picks a code known to differ from the real one.
  auto wrongCode = call([&](auto then) { token->verify(ak_, "kestrel02", code == "111111" ? "222222" : "111111", "", then); });
  EXPECT_EQ(message(wrongCode), "短信验证码错误");
  auto verified = call([&](auto then) { token->verify(ak_, "kestrel02", code, "", then); });
  ASSERT_EQ(message(verified), "ok");
  std::string session = verified.reply.value("sessionid", "");
  // Verifying again with the same code is refused after its first use.
  auto reused = call([&](auto then) { token->verify(ak_, "kestrel02", code, "", then); });
  EXPECT_EQ(message(reused), "用户没有获取短信验证码或短信验证码已经使用过");
  auto otherSession = openSession(*token, "kestrel01", "13800000001");
  // A session opened for another passport is refused with the same message as a used code.
  auto foreign = call([&](auto then) { token->bind(ak_, "kestrel02", otherSession, then); });
  EXPECT_EQ(message(foreign), "用户没有获取短信验证码或短信验证码已经使用过");

  // Trade protection needs a bound token.
  auto unboundTrade = call([&](auto then) { token->tradelock(ak_, "kestrel02", session, true, then); });
  EXPECT_EQ(message(unboundTrade), "系统错误");
  EXPECT_EQ(unboundTrade.error->userInfo["code"], "150001");
  auto queried = call([&](auto then) { token->queryBind(ak_, "kestrel02", then); });
  EXPECT_EQ(queried.reply["ok"], "40013");

  // One password manages once, so each later password-bearing call gets a new period first.
  nextPeriod();
  ASSERT_EQ(message(call([&](auto then) { token->bind(ak_, "kestrel02", session, then); })), "ok");
  EXPECT_EQ(call([&](auto then) { token->queryBind(ak_, "kestrel02", then); }).reply["ok"], "40012");

  // Protected games.
  nextPeriod();
  EXPECT_EQ(message(call([&](auto then) { token->bindGame("rk7gc", ak_, "kestrel02", session, then); })), "ok");
  nextPeriod();
  EXPECT_EQ(message(call([&](auto then) { token->bindGame("nogame", ak_, "kestrel02", session, then); })),
            "游戏名称不存在");
  auto bound = call([&](auto then) { token->getBindGames(ak_, "kestrel02", then); });
  EXPECT_EQ(bound.reply["ok"], "60012");
  EXPECT_EQ(bound.reply["bindgames"], nlohmann::json::array({"rk7gc"}));
  nextPeriod();
  EXPECT_EQ(call([&](auto then) { token->unbindGame("rk7gc", ak_, "kestrel02", session, then); }).reply["ok"], "70012");

  // The passport lock, twice.
  EXPECT_EQ(message(call([&](auto then) { token->lock(ak_, "kestrel02", session, then); })), "ok");
  EXPECT_EQ(message(call([&](auto then) { token->lock(ak_, "kestrel02", session, then); })), "帐号已经被锁定");
  EXPECT_EQ(call([&](auto then) { token->getPassportStatus(ak_, "kestrel02", then); }).reply["lockstatus"], 140005);
  EXPECT_EQ(call([&](auto then) { token->unlock(ak_, "kestrel02", session, then); }).reply["ok"], "13012");

  // Unbinding drops the binding and its protections.
  nextPeriod();
  EXPECT_EQ(call([&](auto then) { token->unbind(ak_, "kestrel02", session, then); }).reply["ok"], "50012");
  auto status = call([&](auto then) { token->getPassportStatus(ak_, "kestrel02", then); });
  // After unbinding, the status shows an empty binding.
  EXPECT_EQ(status.reply["bindstatus"], "");
  EXPECT_EQ(status.reply["stpgames"], 140010);
}

}  // namespace
