#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "kestrel/core/codec/data_additions.h"
#include "platform/base/config.h"
#include "platform/base/files.h"
#include "platform/net/transport.h"
#include "platform/sdk/push.h"
#include "platform/ui/components/notification_banner.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/window/application.h"
#include "services/core/admin.h"
#include "services/core/context.h"
#include "services/core/faults.h"
#include "tests/platform/net/services_fixture.h"

namespace {

using namespace sdk;

struct Receiver : RemoteNotificationHandler {
  std::vector<std::pair<nlohmann::json, ApplicationState>> received;
  void didReceiveRemoteNotification(const nlohmann::json& payload, ApplicationState state) override {
    received.push_back({payload, state});
  }
};

class PushTest : public test::NetServicesTest {
 protected:
  void SetUp() override {
    NetServicesTest::SetUp();
    base::Config::set("service.push", base("push"));
    push = PushService::shared();
    push->setNotificationHandler(receiver);
    push->start("d80e3c71b5f96a04e2c8d137");
  }

  // Posts to an admin endpoint of the services (the operator's call); the reply's status.
  long admin(const std::string& path, const nlohmann::json& body) {
    net::Request request;
    request.method = "POST";
    request.url = base("push") + path;
    request.headers.set("Content-Type", "application/json");
    auto [adminName, adminToken] = test::adminHeader(*services_);
    request.headers.set(adminName, adminToken);
    request.body = body.dump();
    auto status = std::make_shared<std::atomic<long>>(0);
    net::sendRawRequest(request, [status](const net::RawReply& reply) { *status = reply.error ? -1 : reply.response.statusCode; });
    runUntil([&] { return *status != 0; });
    return *status;
  }
  // Queues a message on the services' admin endpoint.
  void enqueue(const std::string& target, const nlohmann::json& message) {
    ASSERT_EQ(admin("_admin/push", {{target.size() == 64 ? "token" : "alias", target}, {"message", message}}), 200);
  }

  void registerDevice() {
    push->registerDeviceToken(std::string(32, '\xab'));
    std::string hex;
    for (int i = 0; i < 32; ++i) hex += "ab";
    ASSERT_EQ(push->deviceToken(), hex);
    // Registration is followed by a first fetch; wait until it is done.
    ASSERT_TRUE(runUntil([&] { return push->completedFetches() == 1; }));
    EXPECT_EQ(services_->context().store().query("SELECT * FROM push_devices", nlohmann::json::array()).size(), 1u);
  }

  // An account logged in at the account service: its alias's proof.
  AliasProof loggedIn(const std::string& account) {
    std::string token = "token-of-" + account;
    services_->context().store().run("INSERT INTO account_tokens (token, account, uuid, expires) VALUES (?, ?, 'u', ?)",
                                     {token, account, services_->context().now() + 3600});
    return {account, token};
  }
  static std::string aliasOf(const std::string& account) { return NSDataAdditions::MD5HexDigest(account); }

  std::shared_ptr<PushService> push;
  std::shared_ptr<Receiver> receiver = std::make_shared<Receiver>();
};

TEST_F(PushTest, APushEnqueuedOnTheServicesReachesTheApplication) {
  registerDevice();
  int aliasCode = -1;
  const std::string alias = aliasOf("player-a");
  push->setAlias(alias, loggedIn("player-a"), [&](int code, const std::set<std::string>&, const std::string& set) {
    aliasCode = code;
    EXPECT_EQ(set, alias);
  });
  ASSERT_TRUE(runUntil([&] { return aliasCode != -1; }));
  EXPECT_EQ(aliasCode, kPushResultSuccess);

  enqueue(push->deviceToken(), {{"aps", {{"alert", "新消息"}}}, {"type", 1}});
  enqueue(alias, {{"aps", {{"alert", "for the alias"}}}});
  advance(push->pollInterval());
  ASSERT_TRUE(runUntil([&] { return receiver->received.size() == 2; }));
  EXPECT_EQ(receiver->received[0].first["type"], 1);
  EXPECT_EQ(receiver->received[0].second, ApplicationState::Active);
  EXPECT_EQ(receiver->received[1].first["aps"]["alert"], "for the alias");

  // In the background the payload arrives and waits as a notification; opening it hands it
  // over again as a tap.
  push->setApplicationState(ApplicationState::Background);
  enqueue(push->deviceToken(), {{"id", 2}});
  advance(push->pollInterval());
  ASSERT_TRUE(runUntil([&] { return receiver->received.size() == 3; }));
  EXPECT_EQ(receiver->received[2].second, ApplicationState::Background);
  ASSERT_EQ(push->shownNotifications().size(), 1u);
  ASSERT_TRUE(push->openNotification(0));
  EXPECT_EQ(receiver->received[3].second, ApplicationState::Inactive);
  EXPECT_EQ(push->applicationState(), ApplicationState::Active);

  // Not running: only shown; a tap makes it the launch notification of the next launch.
  push->setApplicationState(ApplicationState::NotRunning);
  enqueue(push->deviceToken(), {{"id", 3}});
  advance(push->pollInterval());
  ASSERT_TRUE(runUntil([&] { return push->shownNotifications().size() == 1; }));
  EXPECT_EQ(receiver->received.size(), 4u);
  ASSERT_TRUE(push->openNotification(0));
  relaunch();
  auto launch = PushService::shared()->takeLaunchNotification();
  ASSERT_TRUE(launch);
  EXPECT_EQ((*launch)["id"], 3);
  EXPECT_FALSE(PushService::shared()->takeLaunchNotification());
}

// What the services text to a phone reaches the device their operator named as the phone
// (/_admin/sms-device): on the device's own banner, never handed to the application. The
// services' log has each message with its code, for its user's eyes only.
TEST_F(PushTest, AnSmsShowsOnTheBannerOfTheDeviceNamedAsThePhoneAndNowhereElse) {
  registerDevice();
  auto& context = services_->context();
  context.recordSms("13800000001", "482913");  // no device named yet: the log only
  EXPECT_EQ(context.pendingPushes(services::pushTokenKey(push->deviceToken())), 0u);

  EXPECT_EQ(admin("_admin/sms-device", {{"token", "not a device token"}}), 400);
  ASSERT_EQ(admin("_admin/sms-device", {{"token", push->deviceToken()}}), 200);
  context.recordSms("13800000001", "517204");
  advance(push->pollInterval());
  auto& banner = ui::NotificationBanner::shared();
  ASSERT_TRUE(runUntil([&] { return banner.isVisible(); }));
  EXPECT_EQ(banner.titleLabel()->text(), "1069012345");
  EXPECT_EQ(banner.textLabel()->text(), "您的验证码是517204，请勿告诉他人。");
  const auto windows = ui::Application::shared()->windows();
  EXPECT_EQ(windows.back(), banner.window()) << "in front of every window";
  EXPECT_TRUE(receiver->received.empty());
  EXPECT_TRUE(push->shownNotifications().empty());
  // A tap takes it away; a later one goes by itself.
  ASSERT_TRUE(ui::input::tap(banner.window()));
  EXPECT_FALSE(banner.isVisible());
  context.recordSms("13800000001", "660182");
  advance(push->pollInterval());
  ASSERT_TRUE(runUntil([&] { return banner.isVisible(); }));
  advance(ui::NotificationBanner::kShowSeconds);
  EXPECT_FALSE(banner.isVisible());

  const std::string logFile = context.requestLog().path();
  const std::string log = base::files::read(logFile).value_or("");
  for (const char* code : {"482913", "517204", "660182"}) {
    EXPECT_NE(log.find(std::string("sms to 138****0001 from 1069012345: 您的验证码是") + code), std::string::npos) << log;
  }
  struct stat file {};
  ASSERT_EQ(::stat(logFile.c_str(), &file), 0);
  EXPECT_EQ(file.st_mode & 0777, 0600u);
}

// A registration the service failed is told to its caller and leaves the device unknown: the
// alias and tags asked meanwhile wait, nothing is fetched, and all of it goes, in the order
// asked, once a registration succeeds; what was queued for the device then reaches it.
TEST_F(PushTest, WhatWasAskedBeforeAFailedRegistrationGoesOnceARegistrationSucceeds) {
  std::vector<std::pair<std::string, int>> answers;
  auto record = [&](const char* what) {
    return [&answers, what](int code, const std::set<std::string>&, const std::string&) { answers.push_back({what, code}); };
  };
  auto proof = loggedIn("player-a");
  push->setAlias(aliasOf("player-a"), proof, record("alias"));
  push->setTags({"gameserver_1_2"}, aliasOf("player-a"), proof, record("tags"));
  push->setAlias("", {}, record("alias of nobody"));
  for (const auto& [status, expected] : {std::pair{"500", kPushResultRetry}, std::pair{"403", kPushResultFailed}}) {
    services_->injectFault("push", {services::Fault::Kind::Status, 1, status});
    std::optional<int> registered;
    push->registerDeviceToken(std::string(32, '\xab'), [&](int code) { registered = code; });
    ASSERT_TRUE(runUntil([&] { return registered.has_value(); }));
    EXPECT_EQ(*registered, expected) << status;
    EXPECT_FALSE(push->isRegistered());
  }
  enqueue(push->deviceToken(), {{"aps", {{"alert", "while unknown"}}}});
  push->poll();
  advance(push->pollInterval());
  runUntilIdle();
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(push->completedFetches(), 0);

  std::optional<int> registered;
  push->registerDeviceToken(std::string(32, '\xab'), [&](int code) { registered = code; });
  ASSERT_TRUE(runUntil([&] { return registered.has_value() && answers.size() == 3 && !receiver->received.empty(); }));
  EXPECT_EQ(*registered, kPushResultSuccess);
  EXPECT_EQ(answers, (std::vector<std::pair<std::string, int>>{
                         {"alias", kPushResultSuccess}, {"tags", kPushResultSuccess}, {"alias of nobody", kPushResultSuccess}}));
  auto rows = services_->context().store().query("SELECT alias, tags FROM push_devices", nlohmann::json::array());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].value("alias", ""), "");
  EXPECT_NE(rows[0].value("tags", "").find("gameserver_1_2"), std::string::npos);
  EXPECT_EQ(receiver->received[0].first["aps"]["alert"], "while unknown");
}

TEST_F(PushTest, AliasResultsForRefusalsAndAnUnreachableService) {
  int code = -1;
  auto record = [&](int c, const std::set<std::string>&, const std::string&) { code = c; };
  auto proof = loggedIn("player-a");
  registerDevice();
  // An account's alias without its login token, or with another account's, is refused.
  loggedIn("player-b");
  for (const AliasProof& wrong : {AliasProof{}, AliasProof{"player-a", "token-of-player-b"},
                                  AliasProof{"player-b", "token-of-player-b"}}) {
    code = -1;
    push->setAlias(aliasOf("player-a"), wrong, record);
    ASSERT_TRUE(runUntil([&] { return code != -1; }));
    EXPECT_EQ(code, 10005) << wrong.account;
  }
  code = -1;
  std::set<std::string> tags;
  push->setTags({"gameserver_1_2"}, aliasOf("player-a"), proof,
                [&](int c, const std::set<std::string>& t, const std::string&) {
                  code = c;
                  tags = t;
                });
  ASSERT_TRUE(runUntil([&] { return code != -1; }));
  EXPECT_EQ(code, kPushResultSuccess);
  EXPECT_EQ(tags, (std::set<std::string>{"gameserver_1_2"}));

  base::Config::set("service.push", "https://127.0.0.1:1/");
  code = -1;
  push->setAlias("", {}, record);
  ASSERT_TRUE(runUntil([&] { return code != -1; }));
  EXPECT_EQ(code, kPushResultRetry);
}

}  // namespace
