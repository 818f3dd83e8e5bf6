// Accounts and the token manager against kestrel-services over loopback HTTPS: binding game
// accounts (directly, after an SMS check, after binding a phone), switching and unbinding
// them, the community user info, an expired login, and the passport managed behind an
// SMS-confirmed session with the provisioned token.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/accounts/tvq_game_user_manager.h"
#include "kestrel/community/data/tvq_game_community_data_source_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/core/models/tvq_data.h"
#include "kestrel/core/network/http_clients.h"
#include "kestrel/security/manager/tvq_auth_token_manager.h"
#include "kestrel/shell/login/shell_account_session.h"
#include "platform/base/config.h"
#include "platform/base/notification_center.h"
#include "services/core/context.h"
#include "tests/platform/net/services_fixture.h"

namespace {

using nlohmann::json;
using User = TVQGameChannelUserProfileChannelUserInfoModel;

// Holds one callback's outcome. done ends the wait, and status stays -1 until a callback writes
// it. record and phone are filled only by callbacks that deliver them.
struct Status {
  bool done = false;
  int status = -1;
  std::optional<std::string> message;
  std::shared_ptr<TVQAccountInfoData> record;
  std::optional<std::string> phone;
};

class AccountsE2ETest : public test::NetServicesTest {
 protected:
  // Both setup and every relaunch need the models registered, the shell session installed, the
  // service addresses loaded and the services CA trusted before any request.
  void SetUp() override {
    NetServicesTest::SetUp();
    configure();
  }
  void configure() {
    registerCoreModels();
    installShellAccountSession();
    ASSERT_TRUE(base::Config::loadServicesFile(services_->addressesFile()));
    trustServicesCA(true);
    base::Config::set("token.user_agent_port", "0");
  }
  // relaunch() is followed by configure(), so the new launch gets the same setup as the first.
  void relaunchApp() {
    relaunch();
    configure();
  }

  std::shared_ptr<TVQGameUserManager> users() { return TVQGameUserManager::shareUserManager(); }
  std::shared_ptr<TVQGameUserAccountManager> accounts() { return TVQGameUserAccountManager::sharedUserAccountManager(); }
  std::shared_ptr<TVQAuthTokenManager> tokens() { return TVQAuthTokenManager::sharedManager(); }

  // Takes done by reference, so the polling loop sees the callback's write. A failed ASSERT here
  // returns only from this helper.
  void wait(const bool& done) { ASSERT_TRUE(runUntil([&] { return done; })); }

  // Blocks until bindAccount's callback has copied the record, status and message into a fresh
  // Status.
  Status bind(const std::string& account, const std::string& password) {
    Status s;
    users()->bindAccount(account, password, 1, [&s](auto record, int status, auto message) {
      s = {true, status, message, record, std::nullopt};
    });
    wait(s.done);
    return s;
  }
  // The returned block writes into s by reference, so s must stay alive until the callback has
  // run. Each caller ensures this by waiting on s.done.
  TVQGameUserManager::StatusBlock into(Status& s) {
    return [&s](int status, const std::optional<std::string>& message) { s = {true, status, message, nullptr, {}}; };
  }

  // The community user info of a freshly bound account joins the bound accounts.
  void finishLogin(const std::string& account) {
    bool done = false;
    // With the last argument false, an expired login only reaches the callback and logs nobody
    // out, as the expiry test shows.
    TVQGameCommunityDataSourceManager::requestUserInfoWithAccount(
        account,
        [&](const std::shared_ptr<TVQGameNormalHttpResponseResult>& result, const std::optional<base::Error>& error) {
          ASSERT_FALSE(error);
          ASSERT_TRUE(result->succeed) << result->message.description();
          auto user = TranslatorHelper::translateModelFromJSON<User>((*result->originResponseObject)["data"],
                                                                      "TVQGameChannelUserProfileChannelUserInfoModel");
          ASSERT_TRUE(user);
          accounts()->addUsetItem(user);
          done = true;
        },
        false);
    wait(done);
  }

  // Counts rows directly in the service's store. The query must name its count "n", and -1 means
  // the query returned no row.
  long long rows(const std::string& sql) {
    auto result = services_->context().store().query(sql, json::array());
    return result.empty() ? -1 : result[0]["n"].get<long long>();
  }
};

// One long flow in which each step relies on the state left by the previous ones: the uuid, the
// bound accounts, the current user and the stored tokens.
TEST_F(AccountsE2ETest, BindTwoAccountsSwitchUnbindOneAndManageThePassport) {
  // Two callers while no uuid is known share one "/api/init".
  std::vector<std::optional<std::string>> uuids;
  // Both calls are made before any uuid exists. Each callback must still fire with the same uuid,
  // and only one device row may be created.
  users()->requestUUID([&](const auto& uuid) { uuids.push_back(uuid); });
  users()->requestUUID([&](const auto& uuid) { uuids.push_back(uuid); });
  ASSERT_TRUE(runUntil([&] { return uuids.size() == 2; }));
  ASSERT_TRUE(uuids[0]);
  EXPECT_EQ(uuids[0], uuids[1]);
  EXPECT_EQ(rows("SELECT COUNT(*) AS n FROM account_devices"), 1);

  // kestrel01 binds at once; kestrel02 after the SMS check of its phone.
  auto first = bind("kestrel01", "kestrel-pass-01");
  // The message is printed only when the bind fails.
  ASSERT_EQ(first.status, 0) << first.message.value_or("");
  ASSERT_TRUE(first.record && first.record->token.isText());
  // A successful bind stores the returned token under the account's name.
  EXPECT_EQ(users()->loadTokenWithAccount("kestrel01"), first.record->token.string());
  finishLogin("kestrel01");

  auto second = bind("kestrel02", "kestrel-pass-02");
  ASSERT_EQ(second.status, 0);
  // This account's bind gives no token yet and reports phone_status 1. The login finishes only
  // after the SMS check that follows.
  EXPECT_TRUE(second.record->token.isNil());
  EXPECT_EQ(second.record->phone_status.longLongValue(), 1);
  Status sent;
  users()->getPhoneCode("kestrel02", [&](auto phone, int status, auto message) {
    sent = {true, status, message, nullptr, phone};
  });
  wait(sent.done);
  EXPECT_EQ(sent.status, 0);
  // The phone number comes back masked, with its middle digits hidden.
  EXPECT_EQ(sent.phone, "138****0002");
  Status checked;
  // lastSmsCode reads the code the service sent to that number. If none was sent, the empty string
  // makes the check fail instead of throwing.
  users()->accountValid("kestrel02", services_->lastSmsCode("13800000002").value_or(""), into(checked));
  wait(checked.done);
  ASSERT_EQ(checked.status, 0) << checked.message.value_or("");
  finishLogin("kestrel02");

  // The first account added stays current after the second joins.
  ASSERT_EQ(accounts()->usersArray().size(), 2u);
  EXPECT_EQ(accounts()->currentUser()->account, "kestrel01");
  EXPECT_EQ(accounts()->currentUser()->uname, "红隼一号");

  // Switch to kestrel02, then unbind kestrel01 with its own token.
  bool switched = false;
  // The switch reports success through its callback.
  accounts()->switchCurrentUser(accounts()->usersArray()[1], [&](bool ok) { switched = ok; });
  ASSERT_TRUE(switched);
  // The switch holds in memory; the personal tab's refresh stores it for the next launch.
  Status refreshed;
  users()->getUserInfoWithAccount("kestrel02", [&](auto, int status, auto message) {
    refreshed = {true, status, message, nullptr, {}};
  });
  wait(refreshed.done);
  ASSERT_EQ(refreshed.status, 0) << refreshed.message.value_or("");
  EXPECT_EQ(accounts()->currentUser()->account, "kestrel02");
  tokens()->reloadCurrentSesstionID();
  // The token is copied before the delete, because deleting the account removes its stored token.
  std::string firstToken = *users()->loadTokenWithAccount("kestrel01");
  // Deleting unbinds on the server asynchronously, so the test waits for the list to shrink before
  // checking the current user.
  accounts()->deleteUser(accounts()->usersArray()[0]);
  ASSERT_TRUE(runUntil([&] { return accounts()->usersArray().size() == 1; }));
  EXPECT_EQ(accounts()->currentUser()->account, "kestrel02");
  EXPECT_FALSE(users()->loadTokenWithAccount("kestrel01"));
  Status verified;
  users()->verifyTokenWithAccountName("kestrel01", firstToken, into(verified));
  wait(verified.done);
  EXPECT_EQ(verified.status, 2);  // the server no longer accepts it
  users()->verifyTokenWithAccountName("kestrel02", *users()->loadToekn(), into(verified));
  verified.done = false;
  wait(verified.done);
  EXPECT_EQ(verified.status, 0);

  // A refused unbind keeps the token it sent.
  users()->setupToken("never-issued", "kestrel09");
  // The server refuses to unbind with a token it never issued. The refusal leaves the stored token
  // in place.
  Status refused;
  users()->unBindAccount("kestrel09", into(refused));
  wait(refused.done);
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(users()->loadTokenWithAccount("kestrel09"), "never-issued");

  // The token, its clock, and the passport session opened by an SMS code.
  std::shared_ptr<AuthToken> token;
  bool provisioned = false;
  // The comma operator stores the token and raises the flag in one statement.
  tokens()->downLoadToken([&](const std::shared_ptr<AuthToken>& t) { token = t, provisioned = true; });
  wait(provisioned);
  ASSERT_TRUE(token);
  int clock = -1;
  // Status 0 from the time fix is required before the passport session is requested.
  tokens()->getNetTimeAndFix([&](std::int32_t status, auto) { clock = status; });
  ASSERT_TRUE(runUntil([&] { return clock >= 0; }));
  ASSERT_EQ(clock, 0);

  // Until an SMS-confirmed session exists, a session must still be downloaded.
  ASSERT_TRUE(tokens()->shouldDownloadSessionIDed());
  int login = -1;
  tokens()->loginAuthCompletion([&](std::int32_t status, auto) { login = status; });
  ASSERT_TRUE(runUntil([&] { return login >= 0; }));
  ASSERT_EQ(login, 0);
  std::optional<std::string> session;
  bool verifiedSession = false;
  // The passport code goes to kestrel02's phone, so the latest code sent to that number is the one
  // loginAuthCompletion triggered.
  tokens()->verifyPhoneMessge(services_->lastSmsCode("13800000002").value_or(""),
                              [&](auto id, std::int32_t, auto) { session = id, verifiedSession = true; });
  wait(verifiedSession);
  ASSERT_TRUE(session);
  // Once the code is verified, the session is held and no download is needed.
  EXPECT_FALSE(tokens()->shouldDownloadSessionIDed());

  bool bound = false;
  int bindStatus = -1;
  tokens()->bindAccount([&](bool b, bool, std::int32_t status, auto) { bound = b, bindStatus = status; });
  ASSERT_TRUE(runUntil([&] { return bindStatus >= 0; }));
  EXPECT_EQ(bindStatus, 0);
  EXPECT_TRUE(bound);

  // Locks and then unlocks, so the status read afterwards must show the account unlocked.
  for (bool lock : {true, false}) {
    int status = -1;
    tokens()->loginLockWithLockStatus(lock, [&](std::int32_t s, auto) { status = s; });
    ASSERT_TRUE(runUntil([&] { return status >= 0; }));
    EXPECT_EQ(status, 0) << (lock ? "lock" : "unlock");
  }
  bool statusRead = false;
  // isLocked starts true, so reading false proves the callback actually wrote it.
  bool isBound = false, isLocked = true;
  tokens()->checkAccountStatus([&](bool b, bool, bool l, bool, std::int32_t, auto) {
    isBound = b, isLocked = l, statusRead = true;
  });
  wait(statusRead);
  EXPECT_TRUE(isBound);
  EXPECT_FALSE(isLocked);

  // A new launch: the same account, the same session, the same token, nothing asked again.
  auto serial = token->SN;
  // The serial is taken before the relaunch to prove the same token is reused rather than
  // provisioned again.
  relaunchApp();
  ASSERT_TRUE(accounts()->isLogin());
  EXPECT_EQ(accounts()->currentUser()->account, "kestrel02");
  ASSERT_EQ(accounts()->usersArray().size(), 1u);
  EXPECT_TRUE(users()->loadToekn());
  EXPECT_FALSE(tokens()->shouldDownloadSessionIDed());
  ASSERT_TRUE(tokens()->token());
  EXPECT_EQ(tokens()->token()->SN, serial);
}

TEST_F(AccountsE2ETest, LoginsThatNeedAPhoneTheRecordOrAPause) {
  bool ready = false;
  users()->requestUUID([&](const auto&) { ready = true; });
  wait(ready);

  // No phone bound: the phone gets bound with an SMS code, which logs the account in.
  auto noPhone = bind("nophone01", "nophone-pass");
  ASSERT_EQ(noPhone.status, 0);
  EXPECT_EQ(noPhone.record->phone_status.longLongValue(), 0);
  Status sent, wrongId;
  // The first ID number is refused with the server's message. Only the second one gets an SMS code
  // sent.
  users()->getPwdPhoneCode("nophone01", "110101000000000000", "13900000009", into(wrongId));
  wait(wrongId.done);
  EXPECT_EQ(wrongId.status, 2);
  EXPECT_EQ(wrongId.message, "身份证号码错误");
  users()->getPwdPhoneCode("nophone01", "110101199505050055", "13900000009", into(sent));
  wait(sent.done);
  ASSERT_EQ(sent.status, 0);
  Status valid;
  users()->accountPwdValid("nophone01", "13900000009", services_->lastSmsCode("13900000009").value_or(""),
                           into(valid));
  wait(valid.done);
  ASSERT_EQ(valid.status, 0) << valid.message.value_or("");
  EXPECT_TRUE(users()->loadTokenWithAccount("nophone01"));

  // Bound already on this device: -9, and the record (asked with the plain password) has the token.
  auto again = bind("kestrel01", "kestrel-pass-01");
  // The first bind in this test's fresh state succeeds. Binding again gives 3, the -9 special for
  // Bind, with no message.
  ASSERT_EQ(again.status, 0);
  again = bind("kestrel01", "kestrel-pass-01");
  EXPECT_EQ(again.status, 3);
  EXPECT_FALSE(again.message);
  Status info;
  // The bind info is asked with the plain password, and its token must match the one stored by the
  // first bind.
  users()->requestBindInfo("kestrel01", "kestrel-pass-01", [&](auto record, int status, auto message) {
    info = {true, status, message, record, std::nullopt};
  });
  wait(info.done);
  ASSERT_EQ(info.status, 0);
  EXPECT_EQ(info.record->token.string(), *users()->loadTokenWithAccount("kestrel01"));

  // Wrong passwords, then a pause.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(bind("玩家小雪", "wrong").status, 2);
  // After five refusals, even this next attempt is held back with status 4 and the fixed pause
  // sentence.
  auto paused = bind("玩家小雪", "xiaoxue-2023");
  EXPECT_EQ(paused.status, 4);
  EXPECT_EQ(paused.message, "别急，休息下再登O(∩_∩)O~~");

  // A query changed after signing is refused.
  Status refused;
  // Appending "&account=x" after the signature changes the query but not the sign. The reply goes
  // through accountReplyOutcome, giving status 2 and the server's own message.
  DunMarshAccountAPI::manager()->GET(
      "/api/init?" + TVQGameUserManager::prepareParams({{"appId", "newtvqapp"}}, "init") + "&account=x", nullptr,
      [&](const auto&, const json& reply) {
        auto outcome = accountReplyOutcome(&reply, AccountSpecialCodes::None);
        refused = {true, outcome.status, outcome.message, nullptr, {}};
      },
      [&](const auto&, const base::Error&) { refused.done = true; });
  // A transport error sets only done, so status stays -1 and the checks below fail.
  wait(refused.done);
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.message, "签名错误");
}

TEST_F(AccountsE2ETest, AnExpiredLoginLogsEveryAccountOut) {
  bool ready = false;
  users()->requestUUID([&](const auto&) { ready = true; });
  wait(ready);
  auto uuid = users()->loadUUID();
  ASSERT_EQ(bind("kestrel01", "kestrel-pass-01").status, 0);
  finishLogin("kestrel01");
  // Forces every stored token to count as expired on the service side.
  services_->context().store().run("UPDATE account_tokens SET expires = 0", json::array());

  int posted = 0;
  // Counts kTVQTokenFailedNotification postings. The observer is removed at the end because it
  // captures a local variable.
  auto observer = base::NotificationCenter::defaultCenter().addObserver(
      kTVQTokenFailedNotification, nullptr, [&](const base::Notification&) { ++posted; });

  // Without clearing, the expiry only reaches the caller.
  std::shared_ptr<TVQGameNormalHttpResponseResult> result;
  TVQGameCommunityDataSourceManager::requestUserInfoWithAccount(
      "kestrel01", [&](const auto& r, const auto&) { result = r; }, false);
  ASSERT_TRUE(runUntil([&] { return result != nullptr; }));
  // The service's error code for the rejected login reaches the caller unchanged.
  EXPECT_EQ(result->errorcode.longLongValue(), -90001);
  EXPECT_TRUE(accounts()->isLogin());
  EXPECT_EQ(posted, 0);

  result = nullptr;
  // This call clears the login on expiry: the notification is posted once, every account and token
  // is dropped, and a new uuid is fetched. The wait therefore also waits for a uuid to be loaded
  // again.
  TVQGameCommunityDataSourceManager::requestUserInfoRequestCompletion([&](const auto& r, const auto&) { result = r; });
  ASSERT_TRUE(runUntil([&] { return result != nullptr && users()->loadUUID().has_value(); }));
  EXPECT_FALSE(result->succeed);
  EXPECT_EQ(posted, 1);
  EXPECT_FALSE(accounts()->isLogin());
  EXPECT_TRUE(accounts()->usersArray().empty());
  EXPECT_FALSE(users()->loadTokenWithAccount("kestrel01"));
  // The uuid fetched after the logout differs from the one from before.
  EXPECT_NE(users()->loadUUID(), uuid);
  base::NotificationCenter::defaultCenter().removeObserver(observer);
}

}  // namespace
