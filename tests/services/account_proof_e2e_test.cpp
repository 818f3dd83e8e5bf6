// The account API asks for the account's proof at every step: phone binding and the SMS check
// follow a right password from the same device, a bound phone is never replaced, wrong
// passwords pause the account whichever call they come through, and wrong SMS codes count
// across codes sent again.
#include <nlohmann/json.hpp>

#include "kestrel/core/codec/data_additions.h"
#include "platform/base/codec.h"
#include "services/core/community_sign.h"
#include "tests/services/services_fixture.h"

namespace {

using nlohmann::json;

class AccountProofTest : public test::KestrelServicesTest {
 protected:
  // A signed call, as the app makes it: POST forms signed over escaped values, GET queries over raw ones.
  json call(const std::string& method, std::map<std::string, std::string> p, bool viaGet = false) {
    p["appId"] = "newtvqapp";
    p["sign"] = services::pairSignature(p, method, !viaGet, "kEstr3lAcc0unt5k");
    std::string encoded;
    for (const auto& [name, value] : p) encoded += (encoded.empty() ? "" : "&") + name + "=" + base::codec::percentEncode(value, "-._");
    auto reply = viaGet ? get("account", "api/" + method + "?" + encoded)
                        : post("account", "api/" + method, encoded, {{"Content-Type", "application/x-www-form-urlencoded"}});
    return json::parse(reply.body, nullptr, false);
  }
  std::string device() { return call("init", {}, true)["data"].value("uuid", ""); }
  json bind(const std::string& account, const std::string& password, const std::string& uuid) {
    auto digest = NSDataAdditions::base64String(NSDataAdditions::MD5Digest(password));
    return call("bind", {{"account", account}, {"password", digest}, {"uuid", uuid}});
  }
  json info(const std::string& account, const std::string& password, const std::string& uuid) {
    return call("account_info", {{"account", account}, {"password", password}, {"uuid", uuid}}, true);
  }
  json sendBindingCode(const std::string& uuid, const std::string& phone = "13900000009") {
    return call("get_pwd_phonecode",
                {{"account", "nophone01"}, {"id_num", "0055"}, {"phone", phone}, {"uuid", uuid}});
  }
  json checkBindingCode(const std::string& uuid, const std::string& code, const std::string& phone = "13900000009") {
    return call("account_pwd_valid", {{"account", "nophone01"}, {"phone", phone}, {"phonecode", code}, {"uuid", uuid}});
  }
  json sendLoginCode(const std::string& uuid) { return call("get_phonecode", {{"account", "kestrel02"}, {"uuid", uuid}}); }
  json checkLoginCode(const std::string& uuid, const std::string& code) {
    return call("account_valid", {{"account", "kestrel02"}, {"phonecode", code}, {"uuid", uuid}});
  }
  json phoneOf(const std::string& account) {
    return services->context().store().query("SELECT phone FROM account_accounts WHERE account = ?", {account})[0]["phone"];
  }
  static std::string wrong(const std::string& code) { return code == "000000" ? "111111" : "000000"; }
};

TEST_F(AccountProofTest, APhoneIsBoundOnlyAfterThePasswordFromTheSameDeviceAndNeverReplaced) {
  const std::string mine = device(), other = device();
  // Without the password no code is sent and no guess binds a phone.
  EXPECT_EQ(sendBindingCode(mine).value("code", -1), 0);
  EXPECT_FALSE(services->lastSmsCode("13900000009"));
  EXPECT_EQ(checkBindingCode(mine, "123456").value("code", -1), 0);
  EXPECT_TRUE(phoneOf("nophone01").is_null());

  ASSERT_EQ(bind("nophone01", "nophone-pass", mine).value("code", -1), 1);
  EXPECT_EQ(sendBindingCode(other).value("code", -1), 0);  // the password was typed on another device
  ASSERT_EQ(sendBindingCode(mine).value("code", -1), 1);
  std::string code = services->lastSmsCode("13900000009").value_or("");
  EXPECT_EQ(checkBindingCode(other, code).value("code", -1), 0);
  auto bound = checkBindingCode(mine, code);
  ASSERT_EQ(bound.value("code", -1), 1) << bound;
  EXPECT_FALSE(bound.value("token", "").empty());
  EXPECT_EQ(phoneOf("nophone01"), "13900000009");

  // With its phone bound, the account's password does not let anyone bind another.
  ASSERT_EQ(bind("nophone01", "nophone-pass", other).value("code", -1), 1);
  auto replaced = sendBindingCode(other, "13900000010");
  EXPECT_EQ(replaced.value("code", -1), 0);
  EXPECT_EQ(replaced.value("msg", ""), "帐号已绑定手机");
  EXPECT_EQ(checkBindingCode(other, "123456", "13900000010").value("code", -1), 0);
  EXPECT_EQ(phoneOf("nophone01"), "13900000009");
}

TEST_F(AccountProofTest, WrongPasswordsPauseTheAccountThroughEitherCall) {
  const std::string uuid = device();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(info("kestrel01", "guess", uuid).value("code", -1), 0) << i;
  for (int i = 0; i < 2; ++i) EXPECT_EQ(bind("kestrel01", "guess", uuid).value("code", -1), 0) << i;
  EXPECT_EQ(info("kestrel01", "kestrel-pass-01", uuid).value("code", -1), 604);
  EXPECT_EQ(bind("kestrel01", "kestrel-pass-01", uuid).value("code", -1), 604);
  services->setClockSkew(601);
  EXPECT_EQ(info("kestrel01", "kestrel-pass-01", uuid).value("code", -1), 1);
}

TEST_F(AccountProofTest, AnSmsCodeLogsInOnlyAfterThePasswordAndWrongCodesCountAcrossResends) {
  const std::string mine = device(), other = device();
  EXPECT_EQ(sendLoginCode(mine).value("code", -1), 0);
  EXPECT_FALSE(services->lastSmsCode("13800000002"));
  EXPECT_EQ(checkLoginCode(mine, "123456").value("code", -1), 0);

  ASSERT_EQ(bind("kestrel02", "kestrel-pass-02", mine).value("code", -1), 1);
  ASSERT_EQ(bind("kestrel02", "kestrel-pass-02", other).value("code", -1), 1);
  ASSERT_EQ(sendLoginCode(mine).value("code", -1), 1);
  std::string code = services->lastSmsCode("13800000002").value_or("");
  EXPECT_EQ(checkLoginCode(other, code).value("code", -1), 0);  // sent for the other device
  for (int i = 0; i < 3; ++i) EXPECT_EQ(checkLoginCode(mine, wrong(code)).value("code", -1), 0) << i;
  ASSERT_EQ(sendLoginCode(mine).value("code", -1), 1);  // a new code keeps the count
  code = services->lastSmsCode("13800000002").value_or("");
  for (int i = 0; i < 2; ++i) EXPECT_EQ(checkLoginCode(mine, wrong(code)).value("code", -1), 0) << i;
  EXPECT_EQ(checkLoginCode(mine, code).value("code", -1), 604);
  EXPECT_EQ(sendLoginCode(mine).value("code", -1), 604);

  // Past the window the count starts again; codes sent stay limited for the hour.
  services->setClockSkew(601);
  ASSERT_EQ(bind("kestrel02", "kestrel-pass-02", mine).value("code", -1), 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(sendLoginCode(mine).value("code", -1), 1) << i;
  auto limited = sendLoginCode(mine);
  EXPECT_EQ(limited.value("code", -1), 604);
  EXPECT_EQ(limited.value("msg", ""), "发送太频繁，请稍后再试");
  auto checked = checkLoginCode(mine, services->lastSmsCode("13800000002").value_or(""));
  ASSERT_EQ(checked.value("code", -1), 1) << checked;
  EXPECT_FALSE(checked.value("token", "").empty());
}

}  // namespace
