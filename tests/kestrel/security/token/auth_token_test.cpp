/*
 * Tests for the one-time password token. The password is the MD5 digest of the decimal period
 * counter followed by the key, and the first six digest bytes each become a digit mod 10. The
 * counter is the corrected time divided by the period, where the corrected time is the wall clock
 * plus a correction kept in the standard defaults, and the token must track every change to that
 * stored value. Tokens are stored as generic keychain items with a JSON description. Hex decoding,
 * digests and the error-code table are checked alongside.
 */
#include "kestrel/security/token/auth_token.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <nlohmann/json.hpp>

#include "kestrel/core/codec/data_additions.h"
#include "kestrel/security/token/digest.h"
#include "platform/base/clock.h"
#include "platform/base/user_defaults.h"
#include "platform/store/keychain.h"
#include "tests/support/fixture.h"

namespace {

using Bytes = AuthToken::Bytes;

Bytes bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The password written out independently: MD5 of the decimal counter followed by the key,
// then one digit per byte for the first six bytes.
std::string expectedOTP(long long counter, const Bytes& key) {
  // The counter as decimal text, e.g. 56666666 becomes "56666666", with the raw key bytes after
  // it.
  Bytes message = bytes(std::to_string(counter));
  message.insert(message.end(), key.begin(), key.end());
  auto digest = NSDataAdditions::MD5Digest(message);
  std::string otp;
  // Each of the first six digest bytes modulo 10; a byte of 255 gives '5'.
  for (int i = 0; i < 6; ++i) otp += static_cast<char>('0' + digest[i] % 10);
  return otp;
}

class AuthTokenTest : public test::KestrelTest {
 protected:
  static AuthToken token(std::int64_t slice = 30) {
    AuthToken t;
    // A 16-character text key and a 30 s period, with no serial and no keychain item.
    t.Key = bytes("0123456789abcdef");
    t.timeSlice = slice;
    return t;
  }
  static std::optional<store::KeychainItem> item(const Bytes& ref) {
    store::KeychainQuery query;
    query.persistentRef = std::string(ref.begin(), ref.end());
    std::vector<store::KeychainItem> items;
    // Looked up by persistent reference; the first match is returned.
    if (store::Keychain::standard()->find(query, &items) != store::kKeychainSuccess) return std::nullopt;
    return items.front();
  }
};

TEST_F(AuthTokenTest, PasswordAndSecondsLeftAroundPeriodBoundaries) {
  const double k = 56666666;  // k * 30 = 1699999980
  struct Case {
    double wall;
    long long counter;
    int left;
  };
  // Seconds left is the period minus the time into it, rounded up: 30 - 29.999 leaves 0.001, which
  // counts as 1, and at the exact start 30 is left, not 0.
  const Case cases[] = {
      {k * 30, 56666666, 30},          // exactly at a period start: the whole period is left
      {k * 30 + 1, 56666666, 29},      // one second later, same counter
      {k * 30 + 29.999, 56666666, 1},  // last fraction of the period
      {k * 30 + 30, 56666667, 30},     // the next period
  };
  auto t = token();
  for (const auto& c : cases) {
    base::Clock::setVirtualWallTime(c.wall);
    std::int32_t left = 0;
    EXPECT_EQ(t.genOTPWithLeftSeconds(&left), expectedOTP(c.counter, t.Key)) << c.wall;
    EXPECT_EQ(left, c.left) << c.wall;
    EXPECT_EQ(t.genOTP(), expectedOTP(c.counter, t.Key));
  }
}

TEST_F(AuthTokenTest, PasswordDependsOnKeyAndPeriodButNotSerial) {
  base::Clock::setVirtualWallTime(1700000000);
  auto a = token(60);
  auto b = token(60);
  b.SN = "other serial";
  EXPECT_EQ(a.genOTP(), b.genOTP());
  // The counter uses integer division: 1700000000 / 60 gives 28333333.
  EXPECT_EQ(a.genOTP(), expectedOTP(1700000000 / 60, a.Key));
  b.Key = bytes("another key");
  EXPECT_NE(a.genOTP(), b.genOTP());
}

TEST_F(AuthTokenTest, DigitsFromDigestBytes) {
  const std::uint8_t digest[] = {255, 10, 0, 9, 100, 19, 7, 7};
  // From 255, 10, 0, 9, 100, 19 come 5, 0, 0, 9, 0, 9. Only the first six of the eight bytes are
  // used, and both fewer bytes and fewer digits shorten the result.
  EXPECT_EQ(AuthToken::digest_to_otp(digest, 8, 6), "500909");  // leading digits stay, six long
  EXPECT_EQ(AuthToken::digest_to_otp(digest, 3, 6), "500");
  EXPECT_EQ(AuthToken::digest_to_otp(digest, 0, 6), "");
  EXPECT_EQ(AuthToken::digest_to_otp(digest, 8, 0), "");
  const std::uint8_t zeros[] = {10, 20, 30, 40, 50, 61};
  // Leading zeros are kept: 10 to 50 give 0, and 61 gives 1.
  EXPECT_EQ(AuthToken::digest_to_otp(zeros, 6, 6), "000001");
}

TEST_F(AuthTokenTest, CorrectionMovesThePeriod) {
  auto t = token();
  // 1700000010 is 56666667 * 30, the start of a period.
  base::Clock::setVirtualWallTime(1700000010);  // 1699999980 + 30: a period starts here
  std::int32_t left = 0;
  t.genOTPWithLeftSeconds(&left);
  EXPECT_EQ(left, 30);  // no correction stored: the device clock

  // A correction of -12.5 puts the corrected time at 1699999997.5, inside period 56666666.
  t.saveTimeFix(-12.5);
  EXPECT_DOUBLE_EQ(t.my_fixed_c_time(), 1700000010 - 12.5);
  EXPECT_EQ(t.genOTP(), expectedOTP(56666666, t.Key));  // still the previous period
  // Moving the wall clock forward by 12.5 brings the corrected time back to 1700000010, the start
  // of period 56666667.
  base::Clock::setVirtualWallTime(1700000010 + 12.5);
  t.genOTPWithLeftSeconds(&left);
  EXPECT_EQ(t.genOTP(), expectedOTP(56666667, t.Key));
  EXPECT_EQ(left, 30);

  // The relative save adds to the stored value: -12.5 + 2.5 = -10.
  t.saveTimeFixRel(2.5);
  EXPECT_DOUBLE_EQ(AuthToken::timeFix(), -10);
}

TEST_F(AuthTokenTest, LargeCorrectionKeepsItsFraction) {
  // Three years off: a 32-bit float would be off by whole seconds here.
  auto t = token();
  t.saveTimeFix(94608000.75);
  EXPECT_DOUBLE_EQ(AuthToken::timeFix(), 94608000.75);
  // A value an older version wrote (a float widened to a number) still reads.
  base::UserDefaults::standard()->setDouble(AuthToken::kTimeFixKey, static_cast<double>(94608000.75f));
  // The stored correction is read as a double, so a widened float value is returned unchanged.
  EXPECT_DOUBLE_EQ(t.my_fixed_c_time() - AuthToken::my_c_time(), static_cast<double>(94608000.75f));
}

TEST_F(AuthTokenTest, PasswordFollowsEveryChangeOfTheStoredCorrection) {
  // The correction is kept in memory between passwords: every way the stored value can
  // change must reach the next password.
  auto t = token();
  base::Clock::setVirtualWallTime(1700000010);  // a period starts here (slice 30)
  auto defaults = base::UserDefaults::standard();
  // The counter for a correction fix is (1700000010 + fix) / 30, truncated; for -31 that is
  // 1699999979 / 30, which is 56666665.
  auto otpAt = [&](double fix) { return expectedOTP(static_cast<long long>(1700000010 + fix) / 30, t.Key); };
  EXPECT_EQ(t.genOTP(), otpAt(0));

  struct Change {
    const char* how;
    std::function<void()> change;
    double fix;
  };
  // A second defaults object on the same file acts as another writer, whose changes reach the
  // shared one only after a synchronize or a relaunch.
  const std::string otherPath = defaults->path();
  std::vector<Change> changes = {
      {"saveTimeFix", [&] { t.saveTimeFix(-31); }, -31},
      {"written through the defaults", [&] { defaults->setDouble(AuthToken::kTimeFixKey, 45); }, 45},
      {"removed", [&] { defaults->remove(AuthToken::kTimeFixKey); }, 0},
      {"a registered default", [&] { defaults->registerDefaults(nlohmann::json{{AuthToken::kTimeFixKey, 95}}); }, 95},
      {"another writer, then synchronize",
       [&] {
         base::UserDefaults(otherPath).setDouble(AuthToken::kTimeFixKey, -65);
         defaults->synchronize();
       },
       -65},
      {"a relaunch (the domains dropped)",
       [&] {
         base::UserDefaults(otherPath).setDouble(AuthToken::kTimeFixKey, 125);
         relaunch();
         defaults = base::UserDefaults::standard();
       },
       125},
  };
  for (auto& c : changes) {
    c.change();
    EXPECT_EQ(t.genOTP(), otpAt(c.fix)) << c.how;
    EXPECT_DOUBLE_EQ(AuthToken::timeFix(), c.fix) << c.how;
  }
}

TEST_F(AuthTokenTest, TimestampRoundsDownAndTimeStringRounds) {
  base::Clock::setVirtualWallTime(1700000000.9);
  // The timestamp truncates the wall time, while timeString rounds to the nearest second.
  EXPECT_EQ(AuthToken::timestamp(), "1700000000");
  EXPECT_EQ(AuthToken::timeString(1700000000.9), "1700000001");
  EXPECT_EQ(AuthToken::timeString(1700000000.2), "1700000000");
}

// The keys are written in order, TokenName, AppName (from AppCodename), SN and TimeSlice, and
// writing stops at the first missing value.
TEST_F(AuthTokenTest, DescriptionEndsAtFirstMissingValue) {
  AuthToken t;
  t.TokenName = "玄石令牌";
  t.AppCodename = "dunmarsh";
  t.SN = "1234";
  t.timeSlice = 30;
  EXPECT_EQ(nlohmann::json::parse(t.tokenDescription()),
            nlohmann::json({{"TokenName", "玄石令牌"}, {"AppName", "dunmarsh"}, {"SN", "1234"}, {"TimeSlice", 30}}));
  t.SN.reset();
  EXPECT_EQ(nlohmann::json::parse(t.tokenDescription()),
            nlohmann::json({{"TokenName", "玄石令牌"}, {"AppName", "dunmarsh"}}));
  t.TokenName.reset();
  // With no name, nothing is written, even though the codename is still set.
  EXPECT_EQ(t.tokenDescription(), "{}");
}

TEST_F(AuthTokenTest, StoreReadBackListAndRemove) {
  auto stored = AuthToken::newToken("玄石令牌", "2001", "dunmarsh", bytes("secret"), 30);
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->isInKeychain());
  // The returned object has no creation date; one read back from the keychain does, equal to the
  // fixture's start time.
  EXPECT_FALSE(stored->creationDate);
  // The item: a generic password of the token service, named by the token, described in
  // its generic attribute, with the key bytes as its secret.
  store::KeychainQuery query;
  query.persistentRef = std::string(stored->TokenRef.begin(), stored->TokenRef.end());
  query.returnData = true;
  std::vector<store::KeychainItem> items;
  ASSERT_EQ(store::Keychain::standard()->find(query, &items), store::kKeychainSuccess);
  EXPECT_EQ(items[0].itemClass, store::KeychainClass::GenericPassword);
  EXPECT_EQ(items[0].service, "com.ambel.PassTumbler");
  EXPECT_EQ(items[0].account, "玄石令牌");
  EXPECT_EQ(nlohmann::json::parse(items[0].generic.value_or("")),
            nlohmann::json({{"TokenName", "玄石令牌"}, {"AppName", "dunmarsh"}, {"SN", "2001"}, {"TimeSlice", 30}}));
  EXPECT_EQ(items[0].data, "secret");

  auto read = AuthToken::getToken(stored->TokenRef);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->TokenName, "玄石令牌");
  EXPECT_EQ(read->AppCodename, "dunmarsh");
  EXPECT_EQ(read->SN, "2001");
  EXPECT_EQ(read->timeSlice, 30);
  EXPECT_EQ(read->Key, bytes("secret"));
  EXPECT_EQ(read->TokenRef, stored->TokenRef);
  EXPECT_DOUBLE_EQ(read->creationDate.value_or(0), kStartTime);

  // No period is given here, and the item is still stored.
  auto stored2 = AuthToken::newToken("玄石令牌", "2002", "dunmarsh", bytes("secret2"));
  ASSERT_TRUE(stored2);
  auto all = AuthToken::getAllTokenRefInKeychain();
  ASSERT_TRUE(all);
  EXPECT_EQ(all->size(), 2u);

  // Updating a stored token replaces its description only.
  read->SN = "2003";
  // Saving an object that is already stored rewrites its description, so the changed serial is
  // read back.
  EXPECT_TRUE(read->saveTokenKeychain());
  EXPECT_EQ(AuthToken::getToken(stored->TokenRef)->SN, "2003");

  EXPECT_TRUE(AuthToken::removeToken(stored->TokenRef));
  EXPECT_FALSE(AuthToken::getToken(stored->TokenRef));
  EXPECT_TRUE(stored2->removeFromKeychain());
  EXPECT_TRUE(stored2->TokenRef.empty());
  // Removing clears TokenRef, so a second removal finds nothing and returns false.
  EXPECT_FALSE(stored2->removeFromKeychain());
  // With no items left, the listing is nullopt, not an empty vector.
  EXPECT_FALSE(AuthToken::getAllTokenRefInKeychain());
}

TEST_F(AuthTokenTest, SameNameGetsNumberedAccountButKeepsPlainName) {
  auto first = AuthToken::newToken("玄石令牌", "1", "dunmarsh", bytes("k1"));
  auto second = AuthToken::newToken("玄石令牌", "2", "dunmarsh", bytes("k2"));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(item(first->TokenRef)->account, "玄石令牌");
  // The second item's account is the name, a dot and digits, while TokenName and the description
  // keep the plain name.
  auto account = item(second->TokenRef)->account;
  ASSERT_GT(account.size(), std::string("玄石令牌.").size());
  EXPECT_EQ(account.rfind("玄石令牌.", 0), 0u);
  EXPECT_NE(account.find_first_of("0123456789", std::string("玄石令牌.").size()), std::string::npos);
  EXPECT_EQ(second->TokenName, "玄石令牌");
  EXPECT_EQ(AuthToken::getToken(second->TokenRef)->TokenName, "玄石令牌");
}

TEST_F(AuthTokenTest, TokenWithoutKeyIsNotStored) {
  // An empty key is refused, and nothing is stored.
  EXPECT_FALSE(AuthToken::newToken("玄石令牌", "1", "dunmarsh", {}));
  EXPECT_FALSE(AuthToken::getAllTokenRefInKeychain());
}

TEST_F(AuthTokenTest, OddStoredDescriptionsReadWithDefaults) {
  struct Case {
    std::string generic;
    std::optional<std::string> name;
    std::int64_t slice;
  };
  // A missing, zero or non-numeric TimeSlice reads as 60, and a non-text TokenName or text that is
  // not JSON reads as no name. Each token still yields a six-digit password from its key.
  const Case cases[] = {
      {R"({"TokenName":"a","AppName":"b","SN":"c"})", "a", 60},  // no TimeSlice
      {"not json", std::nullopt, 60},
      {R"({"TokenName":"a","TimeSlice":0})", "a", 60},  // a period that cannot divide
      {R"({"TokenName":7,"TimeSlice":"30"})", std::nullopt, 60},
  };
  for (const auto& c : cases) {
    store::KeychainItem stored;
    stored.service = AuthToken::kKeychainService;
    stored.account = "odd " + c.generic;
    stored.generic = c.generic;
    stored.data = "key";
    std::string ref;
    ASSERT_EQ(store::Keychain::standard()->add(stored, &ref), store::kKeychainSuccess);
    auto read = AuthToken::getToken(bytes(ref));
    ASSERT_TRUE(read) << c.generic;
    EXPECT_EQ(read->TokenName, c.name) << c.generic;
    EXPECT_EQ(read->timeSlice, c.slice) << c.generic;
    EXPECT_EQ(read->Key, bytes("key"));
    EXPECT_EQ(read->genOTP().size(), 6u);
  }
  // An unknown reference and an empty one both give no token.
  EXPECT_FALSE(AuthToken::getToken(bytes("no such reference")));
  EXPECT_FALSE(AuthToken::getToken({}));
}

TEST_F(AuthTokenTest, HexDecodingRules) {
  // An odd number of digits and a non-hex character fail; mixed case is accepted, and an empty
  // string gives empty bytes rather than a failure.
  EXPECT_FALSE(NSDataHelper::dataFromHexString("abc"));
  EXPECT_FALSE(NSDataHelper::dataFromHexString("0g"));
  EXPECT_EQ(NSDataHelper::dataFromHexString("0aFf"), (Bytes{0x0a, 0xff}));
  EXPECT_EQ(NSDataHelper::dataFromHexString(""), Bytes{});
}

TEST_F(AuthTokenTest, Digests) {
  EXPECT_EQ(NSStringDigest::md5("abc"), "9098b617171e5464c43a69093fed6963");
  // Hashing this text that contains a NUL gives the same digest as "abc", so this md5 stops at the
  // first NUL.
  EXPECT_EQ(NSStringDigest::md5(std::string("abc\0def", 7)), "9098b617171e5464c43a69093fed6963");
  EXPECT_EQ(AuthToken::digestMD5("abc"), "9098b617171e5464c43a69093fed6963");
  EXPECT_EQ(NSDataDigest::md5hex(bytes("abc")), "9098b617171e5464c43a69093fed6963");
  EXPECT_EQ(NSDataDigest::md5(bytes("abc")).size(), 16u);
  EXPECT_EQ(NSDataDigest::sha1hex(bytes("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(NSDataDigest::sha1(bytes("abc")).size(), 20u);
}

TEST_F(AuthTokenTest, ErrorTableLookup) {
  // 64 codes are mapped; the codes below all share one generic text.
  EXPECT_EQ(AuthToken::descriptionCodeMapping().size(), 64u);
  EXPECT_EQ(AuthToken::descriptionForCode("0"), "玩家没有绑定令牌");
  EXPECT_EQ(AuthToken::descriptionForCode("10002"), "手机时间错误");
  for (const char* code : {"11001", "12010", "13001", "30001", "40001", "50001", "60001", "70001", "80001", "90001",
                           "140001", "150001"}) {
    EXPECT_EQ(AuthToken::descriptionForCode(code), "系统错误") << code;
  }
  // A code missing from the table gets the unknown-code text with the code appended.
  EXPECT_EQ(AuthToken::descriptionForCode("12006"), "未知错误：12006");
  // Only a code given as text is looked up.
  EXPECT_EQ(AuthToken::descriptionForCode(10002), "未知错误：10002");
}

}  // namespace
