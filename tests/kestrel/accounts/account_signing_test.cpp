// The account server's request signatures and parameter families, the password encoding
// and the device-name table.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/accounts/tvq_game_user_manager.h"
#include "kestrel/core/codec/data_additions.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/core/network/tvq_game_parameters_manager.h"
#include "tests/support/fixture.h"

namespace {

using nlohmann::json;

// Every expected signature is built from "<pairs>:<method>:<key>" with this key. prepareParams and
// signDunMarshParameters must sign with the same text, or every row fails.
constexpr const char* kKey = "kEstr3lAcc0unt5k";

// Expected signature form: the MD5 digest of the text, base64-encoded. A 16-byte digest gives 24
// characters, which is the password length checked below.
std::string digest(const std::string& text) {
  return NSDataAdditions::base64String(NSDataAdditions::MD5Digest(text));
}

// The signature as it travels in a query: "+", "/" and "=" escaped.
std::string escapedDigest(const std::string& text) {
  std::string out;
  // Only the three base64 characters that would alter a query are percent-encoded. Letters and
  // digits pass through unchanged.
  for (char c : digest(text)) {
    if (c == '+') out += "%2B";
    else if (c == '/') out += "%2F";
    else if (c == '=') out += "%3D";
    else out += c;
  }
  return out;
}

class AccountSigningTest : public test::KestrelTest {};

// GET queries sign the key-sorted pairs unescaped but send them escaped. For example, "pw==" is
// signed as it is and sent as "pw%3D%3D", and even "-" is sent escaped, as "U%2D1".
TEST_F(AccountSigningTest, GetQueriesSignTheRawSortedPairsAndEscapeThemForTransport) {
  struct Case {
    json parameters;
    std::string method;
    std::string signedText;  // before ":method:key"
    std::string query;       // before "&sign="
  };
  const Case cases[] = {
      {{{"appId", "newtvqapp"}}, "init", "appId=newtvqapp", "appId=newtvqapp"},
      {{{"uuid", "U-1"}, {"token", "t0k"}, {"password", "pw=="}, {"appId", "newtvqapp"}, {"account", "alice"}},
       "account_info",
       "account=alice&appId=newtvqapp&password=pw==&token=t0k&uuid=U-1",
       "account=alice&appId=newtvqapp&password=pw%3D%3D&token=t0k&uuid=U%2D1"},
      // Characters that would change the query are escaped in it, never in what is signed.
      {{{"account", "a b&c=d+e"}, {"appId", "newtvqapp"}}, "unbind", "account=a b&c=d+e&appId=newtvqapp",
       "account=a%20b%26c%3Dd%2Be&appId=newtvqapp"},
      {{{"account", "玩家"}}, "unbind", "account=玩家", "account=%E7%8E%A9%E5%AE%B6"},
      // Byte order of keys; a number in decimal; a null value is left out.
      {{{"a", 1}, {"B", "x"}, {"c", nullptr}}, "m", "B=x&a=1", "B=x&a=1"},
  };
  for (const auto& c : cases) {
    // Prints the case's parameters with any failure, since the rows have no names.
    SCOPED_TRACE(c.parameters.dump());
    EXPECT_EQ(TVQGameUserManager::prepareParams(c.parameters, c.method),
              c.query + "&sign=" + escapedDigest(c.signedText + ":" + c.method + ":" + kKey));
  }
}

// POST forms sign the escaped text instead. A space becomes "+" ("iOS 9.0" is signed as
// "iOS+9.0"), and non-ASCII text becomes its UTF-8 bytes in percent form. Only the digest is
// compared, not the form itself.
TEST_F(AccountSigningTest, PostFormsSignTheEscapedPairs) {
  struct Case {
    json parameters;
    std::string method;
    std::string signedText;
  };
  const Case cases[] = {
      {{{"account", "alice"}, {"appId", "newtvqapp"}, {"phonecode", "123456"}}, "account_valid",
       "account=alice&appId=newtvqapp&phonecode=123456"},
      {{{"os", "iOS 9.0"}, {"account", "玩家"}, {"isLogin", 1}}, "bind",
       "account=%E7%8E%A9%E5%AE%B6&isLogin=1&os=iOS+9.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameters.dump());
    EXPECT_EQ(TVQGameParametersManager::signDunMarshParameters(c.parameters, c.method, true),
              digest(c.signedText + ":" + c.method + ":" + kKey));
  }
}

// The password travels as the base64 of its MD5 digest, so its length is fixed at 24 whatever the
// password's length.
TEST_F(AccountSigningTest, PasswordsAreSentAsTheBase64OfTheirDigest) {
  EXPECT_EQ(TVQGameUserManager::encodeSignWtihText("kestrel-pass-01"), digest("kestrel-pass-01"));
  EXPECT_EQ(TVQGameUserManager::encodeSignWtihText("kestrel-pass-01").size(), 24u);
  // An empty password stays empty rather than becoming the digest of nothing.
  auto parameters =
      TVQGameUserManager::shareUserManager()->initialzerParametersWtihAccountPasswordShouldNeedUUID("a", "", true);
  EXPECT_EQ(parameters["password"], "");
}

// Tokens are stored per account, but the parameter family takes the current account's token. The
// key lookup ignores case.
TEST_F(AccountSigningTest, ParameterFamiliesCarryTheUuidAndTheCurrentAccountsToken) {
  registerCoreModels();
  // No uuid has been fetched and no user is current here. Asking for both keys therefore adds
  // neither, leaving only appId and account.
  auto users = TVQGameUserManager::shareUserManager();
  // No uuid yet and nobody logged in: neither key.
  EXPECT_EQ(users->initialzerParametersWtihAccountShouldNeedUUIDShouldNeedToken("bob", true, true),
            json({{"appId", "newtvqapp"}, {"account", "bob"}}));

  auto current = std::make_shared<TVQGameChannelUserProfileChannelUserInfoModel>();
  current->account = "alice";
  // Making alice current is what decides which token later goes into bob's parameters.
  TVQGameUserAccountManager::sharedUserAccountManager()->setCurrentUser(current);
  users->setupToken("token-of-alice", "Alice");
  users->setupToken("token-of-bob", "bob");
  // The token is the current account's, whichever account is named.
  EXPECT_EQ(users->initialzerParametersWtihAccountShouldNeedUUIDShouldNeedToken("bob", false, true)["token"],
            "token-of-alice");
  // Stored under "Alice" and found as "ALICE", so account names are matched without regard to
  // case.
  EXPECT_EQ(users->loadTokenWithAccount("ALICE"), "token-of-alice");
  // The phone family adds phone and phonecode to appId and account. With the uuid flag false, no
  // uuid key appears.
  EXPECT_EQ(users->initialzerParametersWtihAccountPhonePhonecodeShouldNeedUUID("bob", "13800000001", "123456", false),
            json({{"appId", "newtvqapp"}, {"account", "bob"}, {"phone", "13800000001"}, {"phonecode", "123456"}}));
}

// Listed identifiers give a model name. Others fall back by family ("iPhone9,1" gives "iPhone",
// "iPod9,1" gives "iPod Touch"), and an unmatched family gives "Unknown".
TEST_F(AccountSigningTest, DeviceNamesFromMachineIdentifiers) {
  const std::pair<const char*, const char*> cases[] = {
      {"x86_64", "Simulator"},   {"iPhone8,4", "iPhone SE"}, {"iPad4,7", "iPad Mini"}, {"iPod7,1", "iPod Touch"},
      {"iPhone9,1", "iPhone"},   {"iPad6,3", "iPad"},        {"iPod9,1", "iPod Touch"}, {"AppleTV5,3", "Unknown"},
  };
  // The machine string labels each failure.
  for (auto [machine, name] : cases) EXPECT_EQ(TVQGameUserManager::deviceNameForMachine(machine), name) << machine;
}

// dealWithPassword hex-digests both strings, XORs them character by character over the 32 hex
// characters, and base64-encodes the result. 32 bytes make 11 base64 groups of 4, which is the 44
// characters checked.
TEST_F(AccountSigningTest, LoginCryptMixesTheTwoDigests) {
  std::string a = NSDataAdditions::MD5HexDigest("secret");
  std::string b = NSDataAdditions::MD5HexDigest("random");
  // The XOR result can hold any byte, so it is kept in a string of fixed length rather than built
  // as text.
  std::string mixed(32, '\0');
  for (int i = 0; i < 32; ++i) mixed[i] = static_cast<char>(a[i] ^ b[i]);
  auto text = LoginCryptModel::dealWithPassword("secret", "random");
  EXPECT_EQ(text, NSDataAdditions::base64String(mixed));
  EXPECT_EQ(text.size(), 44u);
}

}  // namespace
