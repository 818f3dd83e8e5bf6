// The widget's token: finding it where the app shares it, provisioning it, keeping it, and
// losing it.
#include <gtest/gtest.h>

#include "platform/base/clock.h"
#include "platform/store/keychain.h"
#include "tests/vesko/widget_test_support.h"
#include "vesko/token/widget_token_store.h"

namespace {

using vesko_test::keyBytes;
using vesko_test::kSerial;
using vesko_test::passwordAt;
using vesko_test::passwordOf;
using vesko_test::secondsLeftAt;

class TodayWidgetTokenTest : public vesko_test::WidgetTest {};

TEST_F(TodayWidgetTokenTest, ProvisionsOnceWhenNothingIsSharedAndSharesTheToken) {
  answerIssuedToken(/*hold=*/true);
  auto widget = showWidget();
  // Set-up and the first appearance's refresh both ask for the token: one download.
  EXPECT_EQ(digits(), "000000");
  EXPECT_TRUE(widget->downLoading());
  EXPECT_FALSE(toolView()->isTiming());
  runUntilIdle();
  widget->downLoadToken(nullptr);
  EXPECT_EQ(downloads(), 1);

  release();
  runUntilIdle();
  auto expected = passwordOf(keyBytes());
  EXPECT_EQ(digits(), expected);
  EXPECT_EQ(globals().global_dynamicPwd, expected);
  EXPECT_FALSE(widget->downLoading());
  EXPECT_TRUE(toolView()->isTiming());
  EXPECT_EQ(toolView()->passworldMaxUpdateTime(), secondsLeftAt(base::Clock::now()));

  // Shared with the app: the serial in the group's settings, the key only in the group's
  // keychain, never in a settings file.
  EXPECT_EQ(group()->stringForKey("SN"), kSerial);
  EXPECT_EQ(SharedTokenStore::loadKey(), keyBytes());
  EXPECT_TRUE(group()->dataForKey("tokenRef"));
  EXPECT_FALSE(group()->contains("tokenKey"));
  EXPECT_EQ(settings()->stringForKey("local_SN"), kSerial);
  EXPECT_FALSE(settings()->contains("local_tokenKey"));
  EXPECT_TRUE(settings()->boolForKey("vesko_hasGetToken"));
  for (const auto& path : {group()->path(), settings()->path()}) {
    auto text = base::files::read(path).value_or("");
    EXPECT_EQ(text.find("ABEiM0RVZneImaq7zN3u"), std::string::npos) << path;  // the key's Base64
    EXPECT_EQ(text.find("00112233445566778899"), std::string::npos) << path;
  }
  EXPECT_EQ(tokenItems(), 1u);
}

TEST_F(TodayWidgetTokenTest, ShowsTheTokenTheAppSharedWithoutDownloading) {
  becomeApp();
  ASSERT_TRUE(SharedTokenStore::save(kSerial, keyBytes()));
  becomeWidget();
  showWidget();
  EXPECT_EQ(downloads(), 0);
  EXPECT_EQ(digits(), passwordOf(keyBytes()));
  EXPECT_TRUE(settings()->boolForKey("vesko_hasGetToken"));
  EXPECT_TRUE(toolView()->isTiming());
}

TEST_F(TodayWidgetTokenTest, FollowsTheClockCorrectionTheAppShares) {
  // The device clock is 500 s slow; the app measured the service's clock and shares the fix.
  base::Clock::setSkew(-500);
  becomeApp();
  ASSERT_TRUE(SharedTokenStore::save(kSerial, keyBytes()));
  SharedTokenStore::publishTimeFix(500);

  becomeWidget();
  showWidget();
  double corrected = base::Clock::now() + 500;
  EXPECT_EQ(digits(), passwordAt(keyBytes(), corrected));
  EXPECT_NE(digits(), passwordOf(keyBytes()));
  EXPECT_EQ(toolView()->passworldMaxUpdateTime(), secondsLeftAt(corrected));

  // Without a shared correction the widget follows its device clock again.
  group()->remove("TimeFix");
  advance(static_cast<double>(secondsLeftAt(corrected)) + 1);
  EXPECT_EQ(digits(), passwordOf(keyBytes()));
}

TEST_F(TodayWidgetTokenTest, UnusableDownloadsStoreNothingAndTheNextRestartTriesAgain) {
  struct Case {
    const char* name;
    long status;
    std::string body;
    std::optional<std::string> serial;
  };
  const Case cases[] = {
      {"no serial", 200, std::string(vesko_test::kKeyHex) + "\r\n", std::nullopt},
      {"empty serial", 200, std::string(vesko_test::kKeyHex), ""},
      {"odd hex", 200, "0011223", kSerial},
      {"not hex", 200, "zz112233445566778899aabbccddeeff01234567", kSerial},
      {"key over 64 bytes", 200, std::string(130, 'a'), kSerial},
      {"empty body", 200, "", kSerial},
      {"server error", 500, vesko_test::kKeyHex, kSerial},
  };
  auto widget = showWidget();
  runUntilIdle();
  int expectedDownloads = downloads();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answerDownload(c.status, c.body, c.serial);
    bool told = false, succeeded = true;
    widget->downLoadToken([&](bool ok, std::int64_t) {
      told = true;
      succeeded = ok;
    });
    runUntilIdle();
    EXPECT_EQ(downloads(), ++expectedDownloads);
    EXPECT_TRUE(told);
    EXPECT_FALSE(succeeded);
    EXPECT_FALSE(widget->token());
    EXPECT_FALSE(widget->downLoading());
    EXPECT_EQ(digits(), "000000");
    EXPECT_FALSE(group()->contains("SN"));
    EXPECT_FALSE(settings()->contains("vesko_hasGetToken"));
  }
  failDownloads();
  widget->downLoadToken(nullptr);
  runUntilIdle();
  EXPECT_FALSE(widget->token());

  // A service issuing 16-byte keys provisions the widget as well as one issuing 20-byte keys.
  answerDownload(200, "000102030405060708090a0b0c0d0e0f\r\n", kSerial);
  widget->downLoadToken(nullptr);
  runUntilIdle();
  ASSERT_TRUE(widget->token());
  EXPECT_EQ(widget->token()->SN, kSerial);
  EXPECT_EQ(SharedTokenStore::loadKey(), keyBytes("000102030405060708090a0b0c0d0e0f"));
}

TEST_F(TodayWidgetTokenTest, ATokenTheAppProvisionedDuringTheDownloadWins) {
  answerIssuedToken(/*hold=*/true);
  showWidget();
  // Meanwhile the app provisioned its own token.
  auto appKey = keyBytes("ffeeddccbbaa99887766554433221100fedcba98");
  ASSERT_TRUE(SharedTokenStore::save("5555555555", appKey));
  release();
  runUntilIdle();
  EXPECT_EQ(digits(), passwordOf(appKey));
  EXPECT_EQ(group()->stringForKey("SN"), "5555555555");
  EXPECT_EQ(SharedTokenStore::loadKey(), appKey);
}

TEST_F(TodayWidgetTokenTest, EveryLoadReusesTheTokensOneKeychainItem) {
  becomeApp();
  ASSERT_TRUE(SharedTokenStore::save(kSerial, keyBytes()));
  becomeWidget();
  for (int launch = 0; launch < 3; ++launch) {
    showWidget();
    EXPECT_EQ(tokenItems(), 1u);
    relaunch();
    becomeWidget();
  }
  // A new shared token replaces the old item instead of adding one.
  auto newKey = keyBytes("ffeeddccbbaa99887766554433221100fedcba98");
  ASSERT_TRUE(SharedTokenStore::save("5555555555", newKey));
  auto widget = showWidget();
  EXPECT_EQ(tokenItems(), 1u);
  EXPECT_EQ(widget->token()->SN, "5555555555");
  EXPECT_EQ(digits(), passwordOf(newKey));
}

TEST_F(TodayWidgetTokenTest, FallsBackToItsOwnCopyWhenTheGroupLostTheToken) {
  answerIssuedToken();
  showWidget();
  runUntilIdle();
  ASSERT_EQ(group()->stringForKey("SN"), kSerial);
  group()->remove("SN");
  relaunch();
  becomeWidget();
  showWidget();
  EXPECT_EQ(downloads(), 1);
  EXPECT_EQ(digits(), passwordOf(keyBytes()));
}

TEST_F(TodayWidgetTokenTest, KeysOlderVersionsLeftInPlainSettingsMoveIntoTheKeychain) {
  settings()->setString("local_SN", kSerial);
  settings()->setData("local_tokenKey", keyBytes());
  showWidget();
  EXPECT_EQ(downloads(), 0);
  EXPECT_EQ(digits(), passwordOf(keyBytes()));
  EXPECT_FALSE(settings()->contains("local_tokenKey"));
  EXPECT_EQ(tokenItems(), 1u);
}

TEST_F(TodayWidgetTokenTest, ALostTokenLocksTheWidgetAtTheSecondMiss) {
  settings()->setBool("vesko_hasGetToken", true);
  auto widget = showWidget();
  // Set-up and the first appearance are the first two misses of this process.
  EXPECT_EQ(downloads(), 0);
  EXPECT_EQ(digits(), "获取最新密保");
  EXPECT_TRUE(globals().kIsLocked);
  EXPECT_EQ(globals().global_missCount, 3);

  // The app shares a token again: the next restart shows it and unlocks.
  ASSERT_TRUE(SharedTokenStore::save(kSerial, keyBytes()));
  toolView()->restarTimingCompletion()();
  EXPECT_EQ(digits(), passwordOf(keyBytes()));
  EXPECT_FALSE(globals().kIsLocked);
}

TEST_F(TodayWidgetTokenTest, FirstMissShowsTheUnlockTextWithoutLocking) {
  settings()->setBool("vesko_hasGetToken", true);
  auto widget = std::make_shared<TodayViewController>();
  widget->view();  // set-up only: one restart
  EXPECT_EQ(digitsOf(widget->secretToolView()), "获取最新密保");
  EXPECT_FALSE(globals().kIsLocked);
  widget->downLoadToken(nullptr);
  EXPECT_TRUE(globals().kIsLocked);
}

TEST_F(TodayWidgetTokenTest, AVersion15TokenInTheAppShowsTheNoticeAndLoadsNothing) {
  ASSERT_TRUE(SharedTokenStore::save(kSerial, keyBytes()));
  SharedTokenStore::setCompatibleWithV1_5(true);
  auto widget = showWidget();
  EXPECT_EQ(digits(), "*点击开启*");
  EXPECT_EQ(downloads(), 0);
  EXPECT_FALSE(widget->token());
  EXPECT_FALSE(toolView()->restarTimingCompletion());
  advance(31);
  EXPECT_EQ(digits(), "*点击开启*");
}

}  // namespace
