// The token manager: provisioning, storage shared with the widget, the legacy token, the
// passport session and how passport replies become statuses and messages. The token
// library's requests are answered here, optionally held back to overlap calls.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/accounts/tvq_game_user_manager.h"
#include "kestrel/core/helpers/fetch_again.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/security/manager/tvq_auth_token_manager.h"
#include "kestrel/security/token/internal/transport.h"
#include "kestrel/security/token/shared_token_store.h"
#include "kestrel/shell/login/shell_account_session.h"
#include "platform/base/codec.h"
#include "platform/base/config.h"
#include "platform/base/user_defaults.h"
#include "platform/store/keychain.h"
#include "tests/support/fixture.h"

namespace {

using nlohmann::json;

// The serial the fake service sends in its "sn" header; tests expect it back on the provisioned
// token and in the widget's shared store.
constexpr const char* kSerial = "1234567890";
// A 20-byte key written as 40 hex digits, sent as the download body.
constexpr const char* kKeyHex = "00112233445566778899aabbccddeeff10203040";

AuthToken::Bytes bytes(const std::string& hex) {
  // A literal that is not valid hex becomes an empty byte vector instead of failing the test here.
  auto raw = base::codec::hexDecode(hex).value_or("");
  return AuthToken::Bytes(raw.begin(), raw.end());
}

class TokenManagerTest : public test::KestrelTest {
 protected:
  // Base setup must come first; install() is also called again by tests after relaunch(), so the
  // service address and transport handler are set up anew for each simulated launch.
  void SetUp() override {
    KestrelTest::SetUp();
    registerCoreModels();
    installShellAccountSession();
    install();
  }

  void install() {
    base::Config::set("service.token", "https://token.test");
    // Every request is recorded before it is answered. With hold_ set, the completion is parked in
    // held_ so several calls can overlap; otherwise it is answered at once with whatever next_
    // holds at that moment.
    token_transport::setHandlerForTesting([this](const token_transport::Request& request, token_transport::Done done) {
      requests_.push_back(request);
      if (hold_) {
        held_.push_back(std::move(done));
      } else {
        done(next_);
      }
    });
  }

  // next_ is reset first so headers or a body from an earlier answer never carry over into this
  // one.
  void answer(long status, const std::string& body, std::map<std::string, std::string> headers = {}) {
    next_ = {};
    next_.status = status;
    next_.body = body;
    next_.headers = std::move(headers);
  }
  void answerJSON(const json& reply) { answer(200, reply.dump(), {{"content-type", "application/json"}}); }
  // The shape the manager parses a download from: the key as hex plus CRLF in the body and the
  // serial in the "sn" header.
  void answerDownload(const std::string& sn = kSerial, const std::string& keyHex = kKeyHex) {
    answer(200, keyHex + "\r\n", {{"sn", sn}});
  }
  // hold_ is cleared before the parked completions run, so any request they start is answered at
  // once. held_ is moved out first, so completions that queue new requests never change the vector
  // being walked. runUntilIdle then drains the work the replies posted.
  void releaseHeld() {
    hold_ = false;
    auto held = std::move(held_);
    for (auto& done : held) done(next_);
    runUntilIdle();
  }

  // Only the account is set on the user; the per-account session keys in the session test are
  // built from it.
  void logIn(const std::string& account) {
    auto user = std::make_shared<TVQGameChannelUserProfileChannelUserInfoModel>();
    user->account = account;
    TVQGameUserAccountManager::sharedUserAccountManager()->setCurrentUser(user);
  }

  std::shared_ptr<TVQAuthTokenManager> manager() { return TVQAuthTokenManager::sharedManager(); }

  // The answer is set before the call because the handler replies from next_ as soon as the
  // request is made.
  std::shared_ptr<AuthToken> provision() {
    answerDownload();
    std::shared_ptr<AuthToken> token;
    manager()->downLoadToken([&](const std::shared_ptr<AuthToken>& t) { token = t; });
    runUntilIdle();
    return token;
  }

  // A failed listing counts as zero items.
  static size_t tokenItems() { return AuthToken::getAllTokenRefInKeychain().value_or(std::vector<AuthToken::Bytes>{}).size(); }

  // Every request made through the token transport, in order; tests clear it to count only later
  // requests.
  std::vector<token_transport::Request> requests_;
  token_transport::Response next_;
  bool hold_ = false;
  std::vector<token_transport::Done> held_;
};

// Three overlapping calls, one with a null callback, must share a single download and receive the
// same token object.
TEST_F(TokenManagerTest, OverlappingProvisioningsGiveOneToken) {
  hold_ = true;
  std::vector<std::shared_ptr<AuthToken>> received;
  int calls = 0;
  manager()->downLoadToken([&](const std::shared_ptr<AuthToken>& t) { received.push_back(t), ++calls; });
  // A null callback joins the pending download without being called, so calls ends at 2, not 3.
  manager()->downLoadToken(nullptr);
  manager()->downLoadToken([&](const std::shared_ptr<AuthToken>& t) { received.push_back(t), ++calls; });
  EXPECT_TRUE(manager()->downLoading());
  ASSERT_EQ(requests_.size(), 1u);

  answerDownload();
  releaseHeld();
  ASSERT_EQ(calls, 2);
  ASSERT_TRUE(received[0]);
  EXPECT_EQ(received[0], received[1]);
  EXPECT_EQ(received[0], manager()->token());
  EXPECT_EQ(received[0]->SN, kSerial);
  // The download carries no period, so 30 is the value the manager gives every provisioned token.
  EXPECT_EQ(received[0]->timeSlice, 30);
  EXPECT_FALSE(manager()->downLoading());
  EXPECT_EQ(tokenItems(), 1u);

  // Shared with the widget: the serial in the group's settings, the key in its keychain.
  EXPECT_EQ(SharedTokenStore::loadSerial(), kSerial);
  EXPECT_EQ(SharedTokenStore::loadKey(), bytes(kKeyHex));
  EXPECT_EQ(SharedTokenStore::loadTokenRef(), received[0]->TokenRef);
  // The key goes only to the shared keychain; the plain group settings must not keep a copy under
  // "tokenKey".
  EXPECT_FALSE(SharedTokenStore::groupDefaults()->contains("tokenKey"));
}

TEST_F(TokenManagerTest, AStoredTokenIsNeverProvisionedAgain) {
  auto first = provision();
  ASSERT_TRUE(first);
  // After a relaunch the handler and models are installed again, and earlier requests are cleared
  // so only calls made after it are counted.
  relaunch();
  install();
  registerCoreModels();
  requests_.clear();

  std::shared_ptr<AuthToken> again;
  manager()->downLoadToken([&](const std::shared_ptr<AuthToken>& t) { again = t; });
  ASSERT_TRUE(again);  // at once, without a request
  EXPECT_TRUE(requests_.empty());
  EXPECT_EQ(again->TokenRef, first->TokenRef);  // the same keychain item, reused
  // The same key, the same period and an unchanged clock give the same password, which shows the
  // reused item holds the original key.
  EXPECT_EQ(again->genOTP(), first->genOTP());
  EXPECT_EQ(tokenItems(), 1u);

  // A newer shared token supersedes the old item instead of adding one.
  manager()->saveTokenWithSN("2222222222", bytes("ffeeddccbbaa99887766"));
  EXPECT_EQ(manager()->token()->SN, "2222222222");
  EXPECT_EQ(tokenItems(), 1u);
}

TEST_F(TokenManagerTest, AFailedProvisioningGivesNothingAndTheNextCallTriesAgain) {
  // An empty 500 reply is a failed download. The callback still runs, but with a null token.
  answer(500, "");
  bool called = false;
  std::shared_ptr<AuthToken> token;
  manager()->downLoadToken([&](const std::shared_ptr<AuthToken>& t) { token = t, called = true; });
  runUntilIdle();
  EXPECT_TRUE(called);
  EXPECT_FALSE(token);
  EXPECT_FALSE(SharedTokenStore::loadSerial());

  // A serial without a key, a key that is not whole hex, one longer than 64 bytes and a key
  // without a serial are failed downloads too.
  const std::vector<std::pair<std::string, std::string>> unusable = {
      {kSerial, ""}, {kSerial, "0011223"}, {kSerial, "00112g"}, {kSerial, std::string(130, 'a')}, {"", kKeyHex}};
  for (auto& [sn, keyHex] : unusable) {
    // An empty serial means the header is left out entirely, not sent empty.
    answer(200, keyHex + "\r\n", sn.empty() ? std::map<std::string, std::string>{} : std::map<std::string, std::string>{{"sn", sn}});
    manager()->downLoadToken(nullptr);
    runUntilIdle();
    EXPECT_FALSE(manager()->token()) << "serial '" << sn << "' key '" << keyHex << "'";
    EXPECT_FALSE(SharedTokenStore::loadSerial());
  }
  // Failures are not remembered: each call makes a fresh request, 1 + 5 = 6 in all.
  EXPECT_EQ(requests_.size(), 1u + unusable.size());
  // After all those failures a well-formed answer still provisions a token.
  EXPECT_TRUE(provision());
}

TEST_F(TokenManagerTest, AServiceIssuingShorterKeysIsProvisionedToo) {
  // 32 hex digits, a 16-byte key.
  const std::string key16 = "000102030405060708090a0b0c0d0e0f";
  answerDownload(kSerial, key16);
  std::shared_ptr<AuthToken> token;
  manager()->downLoadToken([&](const std::shared_ptr<AuthToken>& t) { token = t; });
  runUntilIdle();
  ASSERT_TRUE(token);
  EXPECT_EQ(SharedTokenStore::loadKey(), bytes(key16));

  // Any whole key from one byte up to 64 bytes, with a serial.
  auto download = [](std::string sn, std::size_t keyBytes) {
    // Every key byte is 7; only the key's length and the serial decide acceptance.
    return std::optional<AuthToken::DownloadedKey>(AuthToken::DownloadedKey{sn, AuthToken::Bytes(keyBytes, 7)});
  };
  // The bounds are inclusive, so 1 and 64 bytes pass, while 65 bytes or an empty serial fail.
  EXPECT_TRUE(SharedTokenStore::isAcceptableDownload(download(kSerial, 1)));
  EXPECT_TRUE(SharedTokenStore::isAcceptableDownload(download(kSerial, 64)));
  EXPECT_FALSE(SharedTokenStore::isAcceptableDownload(download(kSerial, 65)));
  EXPECT_FALSE(SharedTokenStore::isAcceptableDownload(download("", 16)));
}

TEST_F(TokenManagerTest, TheLegacyTokenServesWhileItsItemExists) {
  SharedTokenStore::save(kSerial, bytes(kKeyHex));
  auto legacy = AuthToken::newToken("老令牌", "5555555555", "dunmarsh", bytes("0102030405"), 30);
  ASSERT_TRUE(legacy);
  // The legacy token is reached through the reference kept in the standard defaults under
  // "tokenRef". While that reference resolves, it is chosen over the shared serial and key saved
  // above.
  base::UserDefaults::standard()->setData("tokenRef", legacy->TokenRef);

  EXPECT_EQ(manager()->token()->SN, "5555555555");
  // As the checks before and after show, this reports true only while the legacy item still
  // exists.
  EXPECT_TRUE(SharedTokenStore::isCompatibleWithV1_5());

  // Its item gone, the reference is stale: the shared serial and key serve.
  legacy->removeFromKeychain();
  // loadToken is called to read the token again; it then falls back to the shared store because
  // the reference no longer resolves.
  manager()->loadToken();
  ASSERT_TRUE(manager()->token());
  EXPECT_EQ(manager()->token()->SN, kSerial);
  EXPECT_FALSE(SharedTokenStore::isCompatibleWithV1_5());
}

// A key written to the group settings is moved into the keychain by the first token() read and
// then deleted from the settings.
TEST_F(TokenManagerTest, AKeyLeftInThePlainSettingsMovesIntoTheKeychain) {
  auto group = SharedTokenStore::groupDefaults();
  group->setString("SN", kSerial);
  group->setData("tokenKey", bytes(kKeyHex));
  ASSERT_TRUE(manager()->token());
  EXPECT_EQ(manager()->token()->Key, bytes(kKeyHex));
  EXPECT_FALSE(SharedTokenStore::groupDefaults()->contains("tokenKey"));
  EXPECT_EQ(SharedTokenStore::loadKey(), bytes(kKeyHex));

  // A serial alone is no token.
  relaunch();
  install();
  // The shared keychain entry is removed, and so are all items of the token service below, so
  // nothing but the serial in the group settings is left to build a token from.
  store::KeychainQuery query;
  query.service = SharedTokenStore::kKeychainService;
  query.accessGroup = SharedTokenStore::kAppGroup;
  store::Keychain::standard()->remove(query);
  store::KeychainQuery items;
  items.service = AuthToken::kKeychainService;
  store::Keychain::standard()->remove(items);
  EXPECT_FALSE(manager()->token());
}

// Every file written under root() after provisioning, logging in, opening a session and saving the
// account list is searched for each secret in raw, hex and base64 form.
TEST_F(TokenManagerTest, NoSecretReachesAPlainFile) {
  logIn("alice");
  ASSERT_TRUE(provision());
  TVQGameUserManager::shareUserManager()->setupToken("login-token-8f3a9c", "alice");
  answerJSON({{"ok", "12012"}, {"sessionid", "session-id-77c1e2"}});
  manager()->verifyPhoneMessge("493021", nullptr);
  runUntilIdle();
  // This confirms the verification opened a session, so the session id was stored somewhere before
  // the search.
  ASSERT_FALSE(manager()->shouldDownloadSessionIDed());
  // Saving the current user writes the account list as well, so account storage is searched too.
  TVQGameUserAccountManager::sharedUserAccountManager()->addUsetItem(
      TVQGameUserAccountManager::sharedUserAccountManager()->currentUser());

  auto rawKey = base::codec::hexDecode(kKeyHex).value_or("");
  const std::string secrets[] = {rawKey, kKeyHex, base::codec::base64Encode(rawKey), "login-token-8f3a9c",
                                 "session-id-77c1e2"};
  int files = 0;
  for (auto& entry : std::filesystem::recursive_directory_iterator(root())) {
    if (!entry.is_regular_file()) continue;
    ++files;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    for (const auto& secret : secrets) {
      EXPECT_EQ(content.str().find(secret), std::string::npos) << entry.path() << " holds a secret";
    }
  }
  // The check that more than three files exist keeps the search from passing merely because
  // nothing was written.
  EXPECT_GT(files, 3);
}

// With no token, each operation first starts a download; the test expects one download shared by
// all of them.
TEST_F(TokenManagerTest, WithoutATokenEveryOperationAsksForOneFirst) {
  logIn("alice");
  ASSERT_FALSE(manager()->token());
  std::vector<std::pair<int, TVQAuthTokenManager::Message>> results;
  auto status = [&](std::int32_t s, const TVQAuthTokenManager::Message& m) { results.push_back({s, m}); };
  auto everyOperation = [&] {
    manager()->loginAuthCompletion(status);
    manager()->verifyPhoneMessge("123456", [&](auto, std::int32_t s, auto m) { results.push_back({s, m}); });
    manager()->bindAccount([&](bool, bool, std::int32_t s, auto m) { results.push_back({s, m}); });
    manager()->unBindAccount([&](bool, std::int32_t s, auto m) { results.push_back({s, m}); });
    manager()->queryBindAccount([&](bool, std::int32_t s, auto m) { results.push_back({s, m}); });
    manager()->setAccountTradeLock(true, status);
    manager()->getNetTimeAndFix(status);
    manager()->checkAccountStatus([&](bool, bool, bool, bool enabled, std::int32_t s, auto m) {
      // A failed status check still reports the account as enabled.
      EXPECT_TRUE(enabled);
      results.push_back({s, m});
    });
    // This callback carries no status, so a null reply is recorded as 2 to compare it like the
    // others.
    manager()->getBindedGamesCompletion([&](const json& reply, auto m) { results.push_back({reply.is_null() ? 2 : 0, m}); });
    // The game list reports an error object, and its description is compared as the message.
    manager()->getGameListCompletion([&](const json&, const auto& e) { results.push_back({2, e->localizedDescription}); });
    // The game link and passport lock operations report failure as 1.
    manager()->bindGameWithGameCode("rk7gc", status);
    manager()->unBindGameWithGameCode("rk7gc", status);
    manager()->loginLockWithLockStatus(true, status);
  };

  // The token service fails: one download for all of them, and each says the network failed.
  answer(500, "");
  everyOperation();
  runUntilIdle();
  ASSERT_EQ(requests_.size(), 1u);
  ASSERT_EQ(results.size(), 13u);
  for (size_t i = 0; i < results.size(); ++i) {
    // The first ten operations report 2, and the three game-link and passport-lock ones report 1,
    // all with the same network message.
    EXPECT_EQ(results[i], (std::pair<int, TVQAuthTokenManager::Message>{i < 10 ? 2 : 1, "网络不给力"})) << i;
  }

  // It answers again: the next operation gets the token and goes on to the passport service.
  results.clear();
  requests_.clear();
  answerDownload();
  manager()->checkAccountStatus([&](bool, bool, bool, bool, std::int32_t s, auto m) { results.push_back({s, m}); });
  runUntilIdle();
  ASSERT_TRUE(manager()->token());
  // Request 0 is the token download; request 1 is the passport status call that follows once the
  // token exists.
  ASSERT_EQ(requests_.size(), 2u);
  EXPECT_NE(requests_[1].url.find("/getstpgamesstatus/"), std::string::npos) << requests_[1].url;
  EXPECT_EQ(results.size(), 1u);
}

TEST_F(TokenManagerTest, AFailedDownloadIsAskedAgainByItselfAndItsTokenAnnounced) {
  // The observer is tied to this object's lifetime, as a screen would be.
  auto screen = std::make_shared<int>(0);
  int announced = 0;
  // announced counts how many times the fetch is announced as done.
  FetchAgain::observe(screen, TVQAuthTokenManager::kTokenFetch, [&] { ++announced; });
  answer(500, "");
  manager()->downLoadToken(nullptr);
  runUntilIdle();
  ASSERT_EQ(requests_.size(), 1u);

  // Asked again 2, 4 and 8 seconds after each failure (at 2, 6 and 14 s), with nobody asking.
  double now = 0;
  size_t expected = 1;
  for (double at : {2.0, 6.0, 14.0}) {
    advance(at - 0.1 - now);
    EXPECT_EQ(requests_.size(), expected) << "before " << at << " s";
    advance(0.2);
    now = at + 0.1;
    EXPECT_EQ(requests_.size(), ++expected) << "at " << at << " s";
  }
  // Failed retries announce nothing.
  EXPECT_EQ(announced, 0);

  // The service answers again: within the next delay the token comes, is announced once, and
  // nothing more is asked.
  answerDownload();
  // From 14.1 s, 16 s of time covers the next retry (16 s after 14, at 30 s). It succeeds and is
  // announced once; after that no further requests are made for 120 s.
  advance(16);
  EXPECT_TRUE(manager()->token());
  EXPECT_EQ(announced, 1);
  const size_t asked = requests_.size();
  advance(120);
  EXPECT_EQ(requests_.size(), asked);
}

TEST_F(TokenManagerTest, PassportRepliesBecomeStatusesAndMessages) {
  logIn("alice");
  auto token = provision();
  ASSERT_TRUE(token);
  struct Outcome {
    bool flag = false;
    // The status starts at -1 so an operation whose callback never runs stands out.
    int status = -1;
    TVQAuthTokenManager::Message message;
    bool operator==(const Outcome&) const = default;
  };
  // Each run sets the reply, starts the operation, and drains the posted work before the outcome
  // is read.
  auto run = [&](const json& reply, const std::function<void(Outcome&)>& call) {
    answerJSON(reply);
    Outcome outcome;
    call(outcome);
    runUntilIdle();
    return outcome;
  };
  auto bind = [&](Outcome& o) {
    manager()->bindAccount([&o](bool bound, bool, std::int32_t s, auto m) { o = {bound, s, m}; });
  };
  auto unbind = [&](Outcome& o) {
    manager()->unBindAccount([&o](bool still, std::int32_t s, auto m) { o = {still, s, m}; });
  };
  auto trade = [&](Outcome& o) { manager()->setAccountTradeLock(true, [&o](std::int32_t s, auto m) { o = {false, s, m}; }); };
  auto verify = [&](Outcome& o) {
    manager()->verifyPhoneMessge("123456", [&o](auto id, std::int32_t s, auto m) { o = {id.has_value(), s, m}; });
  };
  auto lock = [&](Outcome& o) {
    manager()->loginLockWithLockStatus(false, [&o](std::int32_t s, auto m) { o = {false, s, m}; });
  };
  // The refusal message embeds the seconds left in the token's current period. It is read here,
  // before the calls, and relies on the clock not moving while they run.
  std::int32_t left = 0;
  token->genOTPWithLeftSeconds(&left);
  const std::string wait = std::to_string(left) + "秒后才可操作";

  // A numeric "ok" of 60012 together with "stpgames" is a successful bind with no message.
  EXPECT_EQ(run({{"ok", 60012}, {"stpgames", 140011}}, bind), (Outcome{true, 0, std::nullopt}));
  // A reply that says the token is not bound is no success.
  EXPECT_EQ(run({{"ok", "60012"}}, bind), (Outcome{false, 2, "绑定失败"}));
  EXPECT_EQ(run({{"failed", "10005"}}, bind), (Outcome{false, 2, wait}));
  // For unbind, the code only succeeds as text; as a number it fails, and the account is reported
  // as still bound.
  EXPECT_EQ(run({{"ok", "50012"}}, unbind), (Outcome{false, 0, std::nullopt}));
  EXPECT_EQ(run({{"ok", 50012}}, unbind), (Outcome{true, 2, "解绑失败"}));
  EXPECT_EQ(run({{"failed", "150001"}}, trade), (Outcome{false, 2, "请先绑定琉光密保锁"}));
  EXPECT_EQ(run({{"ok", "150013"}}, trade), (Outcome{false, 2, "更新失败"}));
  // A verification that opens no session is no success.
  EXPECT_EQ(run({{"ok", "12012"}}, verify), (Outcome{false, 2, "系统返回错误，请稍候重试。"}));
  EXPECT_EQ(run({{"ok", "12013"}}, verify), (Outcome{false, 2, std::nullopt}));
  // A verification failure leaves no session behind, so a new one is still needed.
  EXPECT_TRUE(manager()->shouldDownloadSessionIDed());
  EXPECT_EQ(run({{"ok", 13012}}, lock), (Outcome{false, 0, std::nullopt}));
  // The lock operation reports failure as 1, not 2.
  EXPECT_EQ(run({{"ok", "80012"}}, lock), (Outcome{false, 1, std::nullopt}));

  struct Flags {
    bool bound, trade, locked, enabled;
    int status;
    bool operator==(const Flags&) const = default;
  };
  auto status = [&](const json& reply) {
    answerJSON(reply);
    Flags flags{};
    manager()->checkAccountStatus([&](bool b, bool t, bool l, bool e, std::int32_t s, auto) { flags = {b, t, l, e, s}; });
    runUntilIdle();
    return flags;
  };
  // An account counts as bound only when "bindstatus" equals "sn-" followed by this token's
  // serial.
  const std::string mine = std::string("sn-") + kSerial;
  // Both the text and the numeric form of the lock code enable the account. A numeric "stpgames"
  // sets the trade flag, while in the next case its text form does not.
  EXPECT_EQ(status({{"ok", "140012"}, {"bindstatus", mine}, {"stpgames", 140011}, {"lockstatus", "140005"}}),
            (Flags{true, true, true, true, 0}));
  EXPECT_EQ(status({{"ok", "140012"}, {"bindstatus", mine}, {"stpgames", "140011"}, {"lockstatus", 140008}}),
            (Flags{true, false, false, false, 0}));
  // With another serial, the trade and locked flags stay false even though "stpgames" and
  // "lockstatus" hold the values that set them in the first case.
  EXPECT_EQ(status({{"ok", "140012"}, {"bindstatus", "sn-9999999999"}, {"stpgames", 140011}, {"lockstatus", 140005}}),
            (Flags{false, false, false, true, 0}));
  // A failed reply gives status 2 and leaves the account enabled.
  EXPECT_EQ(status({{"ok", "140013"}}), (Flags{false, false, false, true, 2}));
}

TEST_F(TokenManagerTest, SessionsBelongToTheirAccountAndSurviveARelaunch) {
  logIn("alice");
  ASSERT_TRUE(provision());
  EXPECT_TRUE(manager()->shouldDownloadSessionIDed());
  answerJSON({{"ok", "12012"}, {"sessionid", "alice-session"}});
  std::optional<std::string> opened;
  manager()->verifyPhoneMessge("123456", [&](auto id, std::int32_t, auto) { opened = id; });
  runUntilIdle();
  EXPECT_EQ(opened, "alice-session");
  // The cache key is the account followed by a fixed suffix, so each account has its own slot.
  EXPECT_EQ(manager()->loadSesstionCacheKey(), "alice_TVQGameSecret1SubTitleKey");

  // Another account never uses alice's session, and gets its own.
  logIn("bob");
  EXPECT_TRUE(manager()->shouldDownloadSessionIDed());
  answerJSON({{"ok", "12012"}, {"sessionid", "bob-session"}});
  manager()->verifyPhoneMessge("654321", nullptr);
  runUntilIdle();
  logIn("alice");
  // After switching back, the session must be reloaded for alice's id to be served.
  manager()->reloadCurrentSesstionID();
  EXPECT_EQ(manager()->sesstionID(), "alice-session");

  // Sessions are stored, so after a relaunch alice's id is read back without a new verification.
  relaunch();
  install();
  logIn("alice");
  EXPECT_EQ(manager()->sesstionID(), "alice-session");
  // Removing alice's session leaves bob's in place, as the next lines show; removeAllSestionID
  // then clears every account.
  manager()->removeSesstionIDWithAccount("alice");
  EXPECT_TRUE(manager()->shouldDownloadSessionIDed());
  logIn("bob");
  EXPECT_EQ(manager()->sesstionID(), "bob-session");
  manager()->removeAllSestionID();
  EXPECT_TRUE(manager()->shouldDownloadSessionIDed());
}

TEST_F(TokenManagerTest, TheClockCorrectionIsSharedWithTheWidget) {
  ASSERT_TRUE(provision());
  // The service's clock is 90 seconds ahead of the device's.
  answer(200, "", {{"date", "Tue, 14 Nov 2023 22:14:50 GMT"}});
  std::optional<int> status;
  manager()->getNetTimeAndFix([&](std::int32_t s, auto) { status = s; });
  runUntilIdle();
  EXPECT_EQ(status, 0);
  // The correction is measured from the reply's date header against the device clock and may
  // differ from 90 by up to a second.
  EXPECT_NEAR(AuthToken::timeFix(), 90, 1);
  EXPECT_EQ(SharedTokenStore::sharedTimeFix(), AuthToken::timeFix());
}

}  // namespace
