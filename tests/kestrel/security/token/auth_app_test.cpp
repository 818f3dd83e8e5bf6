/*
 * Tests for the table of token apps and two token operations built on it. The table maps codenames
 * to display names and service URLs. A bundled list is resolved against the "service.token"
 * address until a list downloaded over https from a saved address replaces it, and that list is
 * kept across launches. The clock correction is measured with a HEAD request and taken from the
 * reply's date header. Key download builds its URL from the app's entry and reads the key and
 * serial from the reply.
 */
#include "kestrel/security/token/auth_app.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/security/token/auth_token.h"
#include "platform/base/clock.h"
#include "platform/base/user_defaults.h"
#include "tests/kestrel/security/token/token_test_support.h"

namespace {

// An https address; the plain http case below is never even requested.
constexpr const char* kListURL = "https://lists.test/applist.json";

class AuthAppTest : public token_test::RecordingTest {
 protected:
  // Makes `list` the downloaded app list.
  void useDownloadedList(const nlohmann::json& list) {
    // The answer is set before the address is saved. The first map read returns the bundled list
    // and starts the download, and runUntil waits until the map equals the new list.
    answer(200, list.dump());
    AuthApp::saveAppListURL(kListURL);
    AuthApp::getAuthAppNameMap();  // starts the download
    ASSERT_TRUE(runUntil([&] { return AuthApp::getAuthAppNameMap() == list; }));
  }
  std::shared_ptr<AuthToken> token(const std::string& app = "dunmarsh") {
    auto t = std::make_shared<AuthToken>();
    t->AppCodename = app;
    // A placeholder 3-byte key; only the codename matters to these tests.
    t->Key = {9, 9, 9};
    return t;
  }
  // The measurement completes asynchronously. This waits for it and returns its error, or nullopt
  // on success.
  std::optional<base::Error> measure(AuthToken& t) {
    bool done = false;
    std::optional<base::Error> result;
    t.getNetTimeAndFix([&](std::optional<base::Error> error) {
      result = std::move(error);
      done = true;
    });
    EXPECT_TRUE(runUntil([&] { return done; }));
    return result;
  }
};

TEST_F(AuthAppTest, BundledListResolvesAgainstTheTokenService) {
  EXPECT_EQ(AuthApp::getCodenameArray(), std::vector<std::string>{"dunmarsh"});
  EXPECT_EQ(AuthApp::getTimeFixURL("dunmarsh"), std::string(kBase) + "/mkey/tvqappapi/time/");
  // The "%@" placeholders are left in the template for callers to fill.
  EXPECT_EQ(AuthApp::getLinkURL("dunmarsh"), std::string(kBase) + "/mkey/tvqappapi/link/time/%@/key/%@/passport/%@/sn/%@/");
  // getAURL gives the bare path, without the service address.
  EXPECT_EQ(AuthApp::getAURL("dunmarsh", "link"), "/mkey/tvqappapi/link/time/%@/key/%@/passport/%@/sn/%@/");
  EXPECT_TRUE(AuthApp::getAuthAppName("dunmarsh"));
  EXPECT_EQ(token()->AppName(), AuthApp::getAuthAppName("dunmarsh"));
  // An unknown codename gets a fixed fallback name but no URLs.
  EXPECT_EQ(AuthApp::getAuthAppName("nope"), "未知应用");
  EXPECT_FALSE(AuthApp::getTimeFixURL("nope"));
  EXPECT_FALSE(AuthApp::getLockURL("nope"));
  EXPECT_TRUE(requests().empty());  // no list address: nothing is downloaded
}

TEST_F(AuthAppTest, DownloadedListReplacesTheBundledOne) {
  nlohmann::json list = {{"other", {{"URL", "https://keys.test/k/%@"}}}};
  useDownloadedList(list);
  EXPECT_EQ(requests().at(0).url, kListURL);
  EXPECT_EQ(AuthApp::getCodenameArray(), std::vector<std::string>{"other"});
  // An entry without "Name" has none; one without "TimeFixURL" uses the default address.
  EXPECT_FALSE(AuthApp::getAuthAppName("other"));
  // Without an entry URL, the time address is the service address plus "/" until
  // "token.default_time_url" is configured.
  EXPECT_EQ(AuthApp::getTimeFixURL("other"), std::string(kBase) + "/");
  base::Config::set("token.default_time_url", "https://time.test/");
  EXPECT_EQ(AuthApp::getTimeFixURL("other"), "https://time.test/");

  // The list is kept: the next launches start from it, also when the download fails then.
  relaunch();
  install();
  // The download fails on this launch, yet the list stored from before is kept both before and
  // after the failure is processed.
  answer(500, "");
  EXPECT_EQ(AuthApp::getCodenameArray(), std::vector<std::string>{"other"});
  runUntilIdle();
  EXPECT_EQ(AuthApp::getCodenameArray(), std::vector<std::string>{"other"});

  // Naming another list: the bundled one serves until that one arrives.
  AuthApp::saveAppListURL("https://lists.test/another.json");
  EXPECT_EQ(AuthApp::getCodenameArray(), std::vector<std::string>{"dunmarsh"});
}

TEST_F(AuthAppTest, UnfitListsAreIgnored) {
  struct Case {
    const char* name;
    std::string url;
    long status;
    std::string body;
    bool requested;
  };
  const Case cases[] = {
      {"plain http", "http://lists.test/applist.json", 200, R"({"x":{}})", false},
      {"not json", kListURL, 200, "{nope", true},
      {"not an object", kListURL, 200, "[1]", true},
      {"server error", kListURL, 404, R"({"x":{}})", true},
  };
  for (const auto& c : cases) {
    clearRequests();
    answer(c.status, c.body);
    AuthApp::saveAppListURL(c.url);
    AuthApp::getAuthAppNameMap();
    if (c.requested) {
      // The download is asynchronous, so the loop waits for the request before checking the
      // result.
      ASSERT_TRUE(runUntil([&] { return !requests().empty(); })) << c.name;
    }
    runUntilIdle();
    EXPECT_EQ(requests().empty(), !c.requested) << c.name;
    EXPECT_EQ(AuthApp::getCodenameArray(), std::vector<std::string>{"dunmarsh"}) << c.name;
  }
}

TEST_F(AuthAppTest, ClockCorrectionFromTheDateHeader) {
  base::Clock::setVirtualWallTime(1700000000);  // Tue, 14 Nov 2023 22:13:20 GMT
  auto t = token();
  // 10 s after the virtual wall clock, so the correction becomes 10 and the corrected time
  // 1700000010.
  answer(200, "", {{"date", "Tue, 14 Nov 2023 22:13:30 GMT"}});
  EXPECT_FALSE(measure(*t));
  EXPECT_EQ(requests().at(0).method, "HEAD");
  EXPECT_EQ(requests().at(0).timeout, 3);
  EXPECT_DOUBLE_EQ(AuthToken::timeFix(), 10);
  EXPECT_DOUBLE_EQ(t->my_fixed_c_time(), 1700000010);

  // The measurement replaces the correction; a bad date stores nothing.
  answer(200, "", {{"date", "Tue, 14 Nov 2023 22:13:15 GMT"}});
  EXPECT_FALSE(measure(*t));
  EXPECT_DOUBLE_EQ(AuthToken::timeFix(), -5);
  // A missing header, text that is no date, and a day that does not exist each return an error and
  // leave -5 in place.
  for (const char* date : {"", "yesterday", "Tue, 31 Feb 2023 22:13:15 GMT"}) {
    answer(200, "", date[0] ? std::map<std::string, std::string>{{"date", date}} : std::map<std::string, std::string>{});
    auto error = measure(*t);
    ASSERT_TRUE(error) << date;
    EXPECT_DOUBLE_EQ(AuthToken::timeFix(), -5) << date;
  }
  failTransfer(base::Error("NetErrorDomain", -1009, "offline"));
  // A transport failure is passed through unchanged.
  EXPECT_EQ(measure(*t), base::Error("NetErrorDomain", -1009, "offline"));
}

TEST_F(AuthAppTest, ClockCorrectionWithoutTimeAddress) {
  // An unknown app fails with PTDomain code 1 before any request is made.
  auto error = measure(*token("nope"));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain, "PTDomain");
  EXPECT_EQ(error->code, 1);
  // With an http service address, measuring also fails without a request.
  base::Config::set("service.token", "http://token.test");  // never measured in the clear
  EXPECT_TRUE(measure(*token()));
  EXPECT_TRUE(requests().empty());
}

TEST_F(AuthAppTest, KeyDownloadByApp) {
  std::optional<AuthToken::DownloadedKey> result;
  std::optional<base::Error> error;
  bool done = false;
  auto download = [&](const std::string& value, const std::string& app) {
    done = false;
    AuthToken::downloadKey(value, app, [&](auto r, auto e) {
      result = r;
      error = e;
      done = true;
    });
    ASSERT_TRUE(runUntil([&] { return done; }));
  };

  // Only the first line of the body becomes the key: "0102" gives the bytes 1 and 2, and the text
  // after CRLF is ignored.
  answer(200, "0102\r\nmore", {{"SN", "777"}});
  download("a b/c?", "dunmarsh");
  ASSERT_EQ(requests().size(), 1u);
  // The value is percent-encoded into the path, so a space, a slash and a question mark become
  // %20, %2F and %3F.
  EXPECT_EQ(requests()[0].url, std::string(kBase) + "/mkey/tvqappapi/activate/a%20b%2Fc%3F/");
  EXPECT_EQ(requests()[0].timeout, 20);
  EXPECT_TRUE(requests()[0].headers.count("User-Agent"));
  EXPECT_FALSE(error);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->sn, "777");
  EXPECT_EQ(result->key, (AuthToken::Bytes{1, 2}));

  download("v", "nope");
  EXPECT_EQ(error, base::Error("PTDomain", 1, "Cannot get init URL"));
  // An empty body yields no key, and the error is PTDomain code 2.
  answer(200, "");
  download("v", "dunmarsh");
  EXPECT_EQ(error, base::Error("PTDomain", 2, "CannotDownloadKey"));
}

}  // namespace
