// The token service's SMS verification and sessions, and the push service's aliases, over the
// services' own sockets.
#include <nlohmann/json.hpp>

#include "kestrel/core/codec/data_additions.h"
#include "platform/base/codec.h"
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

TEST_F(TokenServiceTest, AnSmsCodeIsVoidAfterFiveWrongTries) {
  ASSERT_EQ(sendCode(), json({{"ok", "11012"}}));
  std::string code = services->lastSmsCode(kPhone).value_or("");
  ASSERT_EQ(code.size(), 6u);
  std::string wrong = code == "000000" ? "111111" : "000000";
  for (int i = 0; i < 5; ++i) EXPECT_EQ(verify(wrong), json({{"failed", "12002"}})) << i;
  EXPECT_EQ(verify(code), json({{"failed", "12000"}}));

  // A new code starts a new count.
  ASSERT_EQ(sendCode(), json({{"ok", "11012"}}));
  code = services->lastSmsCode(kPhone).value_or("");
  EXPECT_EQ(verify(code == "000000" ? "111111" : "000000"), json({{"failed", "12002"}}));
  auto verified = verify(code);
  EXPECT_EQ(verified.value("ok", ""), "12012");
  EXPECT_EQ(verified.value("sessionid", "").size(), 32u);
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
};

TEST_F(PushServiceTest, AnAliasBelongsToTheDeviceThatSetIt) {
  const std::string a(32, 'a'), b(32, 'b');
  ASSERT_EQ(code("v1/register", {{"appKey", "app"}, {"deviceToken", a}}), 0);
  ASSERT_EQ(code("v1/register", {{"appKey", "app"}, {"deviceToken", b}}), 0);
  EXPECT_EQ(code("v1/alias", {{"deviceToken", a}, {"alias", "player-1"}}), 0);
  EXPECT_EQ(code("v1/alias", {{"deviceToken", a}, {"alias", "player-1"}}), 0);  // again, same device
  EXPECT_EQ(code("v1/alias", {{"deviceToken", b}, {"alias", "player-1"}}), 10003);
  EXPECT_EQ(code("v1/tags", {{"deviceToken", b}, {"alias", "player-1"}, {"tags", {"x"}}}), 10003);

  services->context().enqueuePush("alias:player-1", {{"alert", "for player 1"}});
  auto fetched = json::parse(get("push", "v1/messages?token=" + b).body);
  EXPECT_TRUE(fetched["data"]["messages"].empty());
  fetched = json::parse(get("push", "v1/messages?token=" + a).body);
  ASSERT_EQ(fetched["data"]["messages"].size(), 1u);

  // Once the first device lets it go, another may take it.
  EXPECT_EQ(code("v1/alias", {{"deviceToken", a}, {"alias", "player-2"}}), 0);
  EXPECT_EQ(code("v1/alias", {{"deviceToken", b}, {"alias", "player-1"}}), 0);
}

}  // namespace
