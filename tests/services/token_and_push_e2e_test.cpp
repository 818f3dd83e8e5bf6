// The token service's SMS verification and sessions, and the push service's installs and
// aliases, over the services' own sockets.
#include <nlohmann/json.hpp>

#include "kestrel/core/codec/data_additions.h"
#include "platform/base/codec.h"
#include "services/core/admin.h"
#include "tests/services/services_fixture.h"

namespace {

using nlohmann::json;
using test::KestrelServicesTest;

constexpr const char* kAppKey = "k7r2m9xq4w8e1t6y3u5c0n2p4a6s8d1f";
constexpr const char* kPassport = "kestrel02";
constexpr const char* kPhone = "13800000002";

std::string md5(const std::string& text) {
  return NSDataAdditions::MD5HexDigest(NSDataAdditions::Data(text.begin(), text.end()));
}

class TokenServiceTest : public KestrelServicesTest {
 protected:
  // A passport call: its values in the path, its key over `digest` joined.
  json call(const std::string& op, const std::vector<std::pair<std::string, std::string>>& values,
            const std::vector<std::string>& digest) {
    std::string path = "mkey/tvqappapi/" + op;
    for (const auto& [name, value] : values) path += "/" + name + "/" + base::codec::percentEncode(value);
    std::string joined;
    for (const auto& part : digest) joined += part;
    auto response = get("token", path + "/key/" + md5(joined));
    EXPECT_EQ(response.status, 200) << response.error;
    return json::parse(response.body, nullptr, false);
  }
  std::string now() const { return std::to_string(static_cast<long long>(services->context().now())); }

  json sendCode() {
    std::string t = now();
    return call("login", {{"time", t}, {"passport", kPassport}}, {kPassport, t, kAppKey});
  }
  json verify(const std::string& code) {
    std::string t = now();
    return call("sms", {{"time", t}, {"passport", kPassport}, {"sms", code}}, {kPassport, code, t, kAppKey});
  }
  // The passport lock by session: with a live session on an unbound passport it fails for the
  // binding ("10006"), with a dead one for the session ("12000").
  json lockWith(const std::string& session) {
    std::string t = now();
    return call("lockpassport", {{"time", t}, {"passport", kPassport}, {"sn", "1234567890"}, {"sessionid", session}},
                {kPassport, "1", t, kAppKey});
  }
};

TEST_F(TokenServiceTest, WrongSmsCodesCountAcrossCodesSentAgainAndSendsAreLimited) {
  ASSERT_EQ(sendCode(), json({{"ok", "11012"}}));
  std::string code = services->lastSmsCode(kPhone).value_or("");
  ASSERT_EQ(code.size(), 6u);
  auto wrong = [](const std::string& right) { return std::string(right == "000000" ? "111111" : "000000"); };
  for (int i = 0; i < 3; ++i) EXPECT_EQ(verify(wrong(code)), json({{"failed", "12002"}})) << i;
  // A new code does not start a new count: two more wrong tries void every code.
  ASSERT_EQ(sendCode(), json({{"ok", "11012"}}));
  code = services->lastSmsCode(kPhone).value_or("");
  for (int i = 0; i < 2; ++i) EXPECT_EQ(verify(wrong(code)), json({{"failed", "12002"}})) << i;
  EXPECT_EQ(verify(code), json({{"failed", "12000"}}));
  ASSERT_EQ(sendCode(), json({{"ok", "11012"}}));
  EXPECT_EQ(verify(services->lastSmsCode(kPhone).value_or("")), json({{"failed", "12000"}}));

  // Five codes an hour: the sixth is refused.
  EXPECT_EQ(sendCode(), json({{"ok", "11012"}}));
  EXPECT_EQ(sendCode(), json({{"ok", "11012"}}));
  EXPECT_EQ(sendCode(), json({{"failed", "20007"}}));

  // Once the window has passed, a code sent then opens a session.
  services->setClockSkew(3601);
  ASSERT_EQ(sendCode(), json({{"ok", "11012"}}));
  auto verified = verify(services->lastSmsCode(kPhone).value_or(""));
  EXPECT_EQ(verified.value("ok", ""), "12012");
  EXPECT_EQ(verified.value("sessionid", "").size(), 32u);
}

// The widget's lock by the token's password: wrong passwords count per passport and serial,
// and past five even the right one is refused until the window has passed.
TEST_F(TokenServiceTest, WrongTokenPasswordsLockThePasswordOut) {
  std::string t = now();
  auto issued = get("token", "mkey/tvqappapi/code/time/" + t + "/key/" + md5(t + kAppKey));
  ASSERT_EQ(issued.status, 200);
  const std::string sn = issued.header("sn");
  auto key = base::codec::hexDecode(issued.body.substr(0, issued.body.find('\r')));
  ASSERT_TRUE(key && !sn.empty());
  auto passwordNow = [&] {
    long long counter = static_cast<long long>(services->context().now()) / 30;
    auto digest = NSDataAdditions::MD5Digest(std::to_string(static_cast<std::int32_t>(counter)) + *key);
    std::string otp;
    for (int i = 0; i < 6; ++i) otp += static_cast<char>('0' + digest[static_cast<size_t>(i)] % 10);
    return otp;
  };
  auto lock = [&](const std::string& password) {
    std::string t = now();
    return call("lock", {{"time", t}, {"passport", kPassport}, {"sn", sn}, {"snpwd", password}},
                {kPassport, "1", t, kAppKey});
  };
  for (int i = 0; i < 5; ++i) {
    std::string right = passwordNow(), wrong = right == "000000" ? "111111" : "000000";
    EXPECT_EQ(lock(wrong), json({{"failed", "51106"}})) << i;
  }
  EXPECT_EQ(lock(passwordNow()), json({{"failed", "51106"}}));
  services->setClockSkew(601);
  EXPECT_EQ(lock(passwordNow()), json({{"failed", "10006"}}));  // the password passes; the passport is not bound to it
}

TEST_F(TokenServiceTest, TimesMustBeFiniteNumbers) {
  auto query = [&](const std::string& t) {
    return call("querybinded", {{"time", t}, {"passport", kPassport}}, {kPassport, t, kAppKey});
  };
  for (const char* bad : {"nan", "NaN", "inf", "-inf", "1e999", "0x10", ""}) {
    EXPECT_EQ(query(bad), json({{"failed", "10001"}})) << bad;
  }
  EXPECT_EQ(query("1000"), json({{"failed", "10002"}}));  // a number, far from the clock
  EXPECT_EQ(query(now()), json({{"ok", "40013"}}));
}

TEST_F(TokenServiceTest, SessionsExpire) {
  ASSERT_EQ(sendCode(), json({{"ok", "11012"}}));
  auto verified = verify(services->lastSmsCode(kPhone).value_or(""));
  std::string session = verified.value("sessionid", "");
  ASSERT_FALSE(session.empty()) << verified;
  EXPECT_EQ(lockWith(session), json({{"failed", "10006"}}));
  services->setClockSkew(29.0 * 24 * 3600);
  EXPECT_EQ(lockWith(session), json({{"failed", "10006"}}));
  services->setClockSkew(30.0 * 24 * 3600 + 60);
  EXPECT_EQ(lockWith(session), json({{"failed", "12000"}}));
  services->setClockSkew(0);
  EXPECT_EQ(lockWith(session), json({{"failed", "12000"}}));  // gone for good
}

class PushServiceTest : public KestrelServicesTest {
 protected:
  int code(const std::string& path, const json& body) {
    auto response = post("push", path, body.dump(), {{"Content-Type", "application/json"}});
    auto reply = json::parse(response.body, nullptr, false);
    return reply.is_object() ? reply.value("code", -1) : -1;
  }
  // An account logged in at the account service: the login token that proves it.
  std::string loggedIn(const std::string& account) {
    std::string token = "token-of-" + account;
    services->context().store().run("INSERT INTO account_tokens (token, account, uuid, expires) VALUES (?, ?, 'u', ?)",
                                    {token, account, services->context().now() + 3600});
    return token;
  }
  json messages(const std::string& token, const std::string& install) {
    return json::parse(get("push", "v1/messages?token=" + token + "&install=" + install).body, nullptr, false);
  }
};

TEST_F(PushServiceTest, AnAliasIsTakenOnlyWithItsAccountsLoginAndADeviceTokenByItsInstall) {
  const std::string a(32, 'a'), b(32, 'b'), installA = "install-aaaa-0001", installB = "install-bbbb-0002";
  ASSERT_EQ(code("v1/register", {{"appKey", "app"}, {"deviceToken", a}, {"installId", installA}}), 0);
  ASSERT_EQ(code("v1/register", {{"appKey", "app"}, {"deviceToken", b}, {"installId", installB}}), 0);
  // Another install cannot take over a registered device token, nor act for it.
  EXPECT_EQ(code("v1/register", {{"appKey", "app"}, {"deviceToken", a}, {"installId", installB}}), 10004);
  EXPECT_EQ(code("v1/register", {{"appKey", "app"}, {"deviceToken", a}, {"installId", installA}}), 0);
  EXPECT_EQ(code("v1/alias", {{"deviceToken", a}, {"installId", installB}, {"alias", ""}}), 10002);
  EXPECT_EQ(messages(a, installB).value("code", -1), 10002);

  const std::string alias = md5("hunter01"), token = loggedIn("hunter01");
  loggedIn("other02");
  auto aliasCall = [&](const std::string& device, const std::string& install, const std::string& account,
                       const std::string& loginToken) {
    return code("v1/alias", {{"deviceToken", device}, {"installId", install}, {"alias", alias}, {"account", account},
                             {"loginToken", loginToken}});
  };
  EXPECT_EQ(aliasCall(a, installA, "", ""), 10005);
  EXPECT_EQ(aliasCall(a, installA, "hunter01", "token-of-other02"), 10005);
  EXPECT_EQ(aliasCall(a, installA, "other02", "token-of-other02"), 10005);  // the alias is not other02's
  EXPECT_EQ(code("v1/tags", {{"deviceToken", a}, {"installId", installA}, {"alias", alias}, {"tags", {"x"}}}), 10005);
  EXPECT_EQ(aliasCall(a, installA, "hunter01", token), 0);

  services->context().enqueuePush(services::pushAliasKey(alias), {{"alert", "for hunter01"}});
  EXPECT_TRUE(messages(b, installB)["data"]["messages"].empty());
  EXPECT_EQ(messages(a, installA)["data"]["messages"].size(), 1u);

  // The account logging in on another device takes its alias there.
  EXPECT_EQ(aliasCall(b, installB, "hunter01", token), 0);
  services->context().enqueuePush(services::pushAliasKey(alias), {{"alert", "again"}});
  EXPECT_TRUE(messages(a, installA)["data"]["messages"].empty());
  EXPECT_EQ(messages(b, installB)["data"]["messages"].size(), 1u);

  // An alias that is not text is refused, and the device keeps its alias.
  for (const json& bad : {json(5), json(nullptr), json::array({alias}), json::object()}) {
    auto response = post("push", "v1/alias", json({{"deviceToken", b}, {"installId", installB}, {"alias", bad}}).dump(),
                         {{"Content-Type", "application/json"}});
    EXPECT_EQ(response.status, 400) << bad;
  }
  auto rows = services->context().store().query("SELECT alias FROM push_devices WHERE token = ?", {b});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["alias"], alias);
  // Logging out sets nobody's alias without any proof, on any number of devices.
  EXPECT_EQ(code("v1/alias", {{"deviceToken", b}, {"installId", installB}, {"alias", ""}}), 0);
  EXPECT_EQ(code("v1/alias", {{"deviceToken", a}, {"installId", installA}, {"alias", md5("")}}), 0);
  EXPECT_EQ(code("v1/alias", {{"deviceToken", b}, {"installId", installB}, {"alias", md5("")}}), 0);
}

}  // namespace
