// The admin endpoints under /_admin/: what they do, and whom they refuse.
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "services/core/admin.h"

#include "tests/services/services_fixture.h"

namespace {

using nlohmann::json;
using test::KestrelServicesTest;

TEST_F(KestrelServicesTest, AdminEndpointsResetAndReportState) {
  auto& context = services->context();
  context.recordSms("13800138000", "246810");
  auto sms = adminGet("test", "_admin/sms?phone=13800138000");
  ASSERT_EQ(sms.status, 200);
  EXPECT_EQ(json::parse(sms.body)["code"], "246810");
  // A phone with no recorded SMS gets 404, not an empty code.
  EXPECT_EQ(adminGet("test", "_admin/sms?phone=13900000000").status, 404);

  // A JSON body names a device token and a form body names an alias; a body with neither gets 400.
  auto push = adminPost("test", "_admin/push", R"({"token":"dev-1","message":{"alert":"新消息"}})",
                   {{"Content-Type", "application/json"}});
  ASSERT_EQ(push.status, 200) << push.body;
  EXPECT_EQ(adminPost("test", "_admin/push", "alias=u42&message=hi",
                 {{"Content-Type", "application/x-www-form-urlencoded"}})
                .status,
            200);
  EXPECT_EQ(adminPost("test", "_admin/push", "message=hi", {{"Content-Type", "application/x-www-form-urlencoded"}})
                .status,
            400);
  // The JSON push is queued under the token's key with its message as sent, and the form push is
  // queued under the alias key.
  auto queued = context.takePushes(services::pushTokenKey("dev-1"));
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0]["alert"], "新消息");
  EXPECT_EQ(context.pendingPushes(services::pushAliasKey("u42")), 1u);

  // Skew accepts negative and fractional seconds; a value that is not a number gets 400.
  ASSERT_EQ(adminPost("test", "_admin/skew?seconds=-120.5").status, 200);
  EXPECT_DOUBLE_EQ(context.clockSkew(), -120.5);
  EXPECT_EQ(adminPost("test", "_admin/skew?seconds=soon").status, 400);

  // Reset brings the seed back and forgets everything set since.
  ASSERT_TRUE(context.store().run("DELETE FROM test_notes", nullptr));
  services->injectFault("test", {services::Fault::Kind::Status, 5, "500"});
  ASSERT_EQ(adminPost("test", "_admin/reset").status, 200);
  // The reset restores both seed rows, removes the fault so a plain call succeeds again, zeroes
  // the skew, and drops the recorded SMS and queued pushes.
  EXPECT_EQ(context.store().query("SELECT id FROM test_notes ORDER BY id", nullptr).size(), 2u);
  EXPECT_EQ(get("test", "reply").status, 200);
  EXPECT_DOUBLE_EQ(context.clockSkew(), 0);
  EXPECT_FALSE(context.lastSmsCode("13800138000"));
  EXPECT_EQ(context.pendingPushes(services::pushAliasKey("u42")), 0u);
}

// Only a loopback client on an HTTPS port with this start's token gets in; the token lives in a
// file only the user can read, beside the addresses file.
TEST_F(KestrelServicesTest, AdminEndpointsRefuseCallsWithoutTheToken) {
  services->context().recordSms("13800138000", "246810");
  struct Case {
    const char* name;
    std::string service;
    std::map<std::string, std::string> headers;
    int status;
  } cases[] = {
      {"no token", "test", {}, 403},
      {"wrong token", "test", {{services::kAdminTokenHeader, std::string(64, '0')}}, 403},
      {"token of another length", "test", {{services::kAdminTokenHeader, "x"}}, 403},
      {"plain HTTP port", "test-plain", admin(), 404},
      {"right token", "test", admin(), 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto response = get(c.service, "_admin/sms?phone=13800138000", c.headers);
    EXPECT_EQ(response.status, c.status);
    // Besides the status, each case checks that the SMS code appears in the body exactly when the
    // call is let in.
    EXPECT_EQ(response.body.find("246810") != std::string::npos, c.status == 200);
  }
  // POST is held to the same token rule as GET.
  EXPECT_EQ(post("test", "_admin/reset").status, 403);
  // A refused skew call must leave the clock skew unchanged.
  EXPECT_EQ(post("account", "_admin/skew?seconds=5", "", {{services::kAdminTokenHeader, "nope"}}).status, 403);
  EXPECT_DOUBLE_EQ(services->context().clockSkew(), 0);

  std::string file = services::adminTokenFileFor(services->addressesFile());
  EXPECT_EQ(base::files::deletingLastComponent(file), base::files::deletingLastComponent(services->addressesFile()));
  EXPECT_EQ(services::readAdminToken(services->addressesFile()), services->adminToken());
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // The token file's permission bits must be exactly read and write for the owner, with nothing
  // for group or others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // A new start makes a new token; the old one no longer opens anything.
  std::string old = services->adminToken();
  // Restarting the services issues a new token, and the old one is then refused with 403.
  services.reset();
  start();
  EXPECT_NE(services->adminToken(), old);
  EXPECT_EQ(get("test", "_admin/sms?phone=1", {{services::kAdminTokenHeader, old}}).status, 403);
}

}  // namespace
