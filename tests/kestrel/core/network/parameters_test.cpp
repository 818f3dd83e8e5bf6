/*
 * Tests TVQGameParametersManager without a network. It covers how the initializers build _token,
 * page and id fields from the login state, the community and account signatures against fixed
 * expected digests, and the URL encoding used by encoded signatures. The fixture installs the
 * shell account session and sets the community sign key. logIn makes a current user and stores its
 * token, and the initializers see that token only while a session is installed.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/accounts/tvq_game_user_manager.h"
#include "kestrel/core/common/account_session.h"
#include "kestrel/core/common/tvq_game_common.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/core/network/tvq_game_parameters_manager.h"
#include "kestrel/shell/login/shell_account_session.h"
#include "platform/base/config.h"
#include "platform/net/form.h"
#include "tests/support/fixture.h"

namespace {

using nlohmann::json;
using P = TVQGameParametersManager;

class ParametersTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    registerCoreModels();
    installShellAccountSession();
    base::Config::set("community.sign_key", "kEstr3lC0mmun1ty");
  }
  void logIn(const std::string& account, const std::string& token) {
    auto user = std::make_shared<TVQGameChannelUserProfileChannelUserInfoModel>();
    user->account = account;
    TVQGameUserAccountManager::sharedUserAccountManager()->setCurrentUser(user);
    TVQGameUserManager::shareUserManager()->setupToken(token, account);
  }
};

TEST_F(ParametersTest, InitializersFollowTheLoginState) {
  EXPECT_EQ(P::initializerVersionParameters(), json::object());
  // Only the category initializer adds one to the page: 0 becomes "1" here, and 4 becomes "5"
  // below. It sends no _token, even when logged in.
  EXPECT_EQ(P::initializerPageParametersWithCategoryID(ModelValue::integer(9), 0),
            json({{"category_id", "9"}, {"page", "1"}}));
  EXPECT_EQ(P::initializerPageParametersWittFeedID(ModelValue()), json::object());

  logIn("Alice", "tok");
  // The token lookup ignores case, so "ALICE" finds the token stored for "Alice".
  EXPECT_EQ(TVQGameUserManager::shareUserManager()->loadTokenWithAccount("ALICE"), "tok");
  EXPECT_EQ(P::initializerVersionParameters(), json({{"_token", "tok"}}));
  EXPECT_EQ(P::initializerVersionParametersNeedTokened(false), json::object());
  EXPECT_EQ(P::initializerPageParametersNotTokenWithPage(3), json({{"_token", "tok"}, {"page", "3"}}));
  EXPECT_EQ(P::initializerPageParametersWittChannelID(ModelValue::integer(12), 2),
            json({{"_token", "tok"}, {"page", "2"}, {"channel_id", "12"}}));
  EXPECT_EQ(P::initializerPageParametersWittFeedIDPage("f", 1), json({{"_token", "tok"}, {"feed_id", "f"}, {"page", "1"}}));
  EXPECT_EQ(P::initializerPageParametersWittCommentID("c"), json({{"_token", "tok"}, {"comment_id", "c"}}));
  EXPECT_EQ(P::initializerPageParametersWittUserBookMark("m"), json({{"_token", "tok"}, {"mark_id", "m"}}));
  EXPECT_EQ(P::initializerPageParametersWithCategoryID("x", 4), json({{"category_id", "x"}, {"page", "5"}}));

  logIn("bob", "");  // an empty token is never sent
  EXPECT_EQ(P::initializerVersionParameters(), json::object());

  // Core knows the accounts only through the session the shell installs: without it, nobody.
  logIn("carol", "tok-c");
  // With the session removed, no token is added, and the login gate never calls its completion.
  AccountSession::install(nullptr);
  EXPECT_EQ(P::initializerVersionParameters(), json::object());
  bool gateAnswered = false;
  TVQGameCommon::checkLoginStatusCompletion([&](bool) { gateAnswered = true; }, nullptr);
  EXPECT_FALSE(gateAnswered);
  // Reinstalling the session brings back the token stored while it was absent.
  installShellAccountSession();
  EXPECT_EQ(P::initializerVersionParameters(), json({{"_token", "tok-c"}}));
}

TEST_F(ParametersTest, SignaturesMatchKnownAnswers) {
  struct Case {
    json parameters;
    std::string method;
    bool encoded;
    std::string signature;
  };
  // A value with a space signs differently in the two encodings. Empty parameters and plain values
  // sign the same either way.
  const Case cases[] = {
      {{{"b", "x y"}, {"a", "1"}}, "m", false, "5a23LGDK4/XddaOfoI3WDQ=="},
      {{{"b", "x y"}, {"a", "1"}}, "m", true, "a55TKSn6vJPlN8hP6rxsWA=="},
      {json::object(), "m", false, "qHg2TvFjk9l2+M6iQutPVw=="},
      {json::object(), "m", true, "qHg2TvFjk9l2+M6iQutPVw=="},
      {{{"a b", "a*b~c"}}, "m", true, "6owb/qSGqgnoD46ck5l/zg=="},
      {{{"n", 5}, {"_token", "tok"}}, "user_info", false, "kMactLGC27s9heUY0hvFTg=="},
      {{{"n", 5}, {"_token", "tok"}}, "user_info", true, "kMactLGC27s9heUY0hvFTg=="},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(P::signCommunityParameters(c.parameters, c.method, c.encoded), c.signature) << c.parameters.dump();
  }
  // A number is signed as the form sends it: a whole-number double as "2", not "2.0".
  for (bool encoded : {false, true}) {
    EXPECT_EQ(P::signCommunityParameters({{"n", 2.0}, {"f", 0.5}}, "m", encoded),
              P::signCommunityParameters({{"n", "2"}, {"f", "0.5"}}, "m", encoded));
  }
  // Keys come out sorted, which is why "f" precedes "n".
  EXPECT_EQ(net::formQueryString({{"n", 2.0}, {"f", 0.5}}), "f=0.5&n=2");
  EXPECT_EQ(P::signEncode("abc"), "kAFQmDzST7DWlj99KOF/cg==");
  // Empty input gives an empty string, not a digest.
  EXPECT_EQ(P::signEncode(""), "");
  // Any text yields 24 base64 characters, which is a 16-byte digest.
  EXPECT_EQ(P::signEncode("任何文字").size(), 24u);
  // The account key is its own setting.
  base::Config::set("account.sign_key", "kEstr3lC0mmun1ty");
  // With the same key value as the community key, the account signature of empty parameters equals
  // the community one above.
  EXPECT_EQ(P::signDunMarshParameters(json::object(), "m"), "qHg2TvFjk9l2+M6iQutPVw==");
  base::Config::set("account.sign_key", "0000000000000000");
  // Changing only account.sign_key changes the digest.
  EXPECT_NE(P::signDunMarshParameters(json::object(), "m"), "qHg2TvFjk9l2+M6iQutPVw==");
}

TEST_F(ParametersTest, UrlEncodingKeepsOnlyLettersDigitsDashDotUnderscore) {
  // "~" is escaped, and a space becomes %20 rather than "+".
  EXPECT_EQ(P::urlEncodedString("a~b c"), "a%7Eb%20c");
  EXPECT_EQ(P::urlEncodedString("aZ9-._"), "aZ9-._");
  EXPECT_EQ(P::urlEncodedString("*!$&'()+,/:;=?@%#[]"), "%2A%21%24%26%27%28%29%2B%2C%2F%3A%3B%3D%3F%40%25%23%5B%5D");
  // A multibyte character is escaped byte by byte in UTF-8.
  EXPECT_EQ(P::urlEncodedString("中"), "%E4%B8%AD");
}

}  // namespace
