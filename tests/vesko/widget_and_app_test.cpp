// The widget and the app share one token through the app group: whichever provisions it
// first, the other reads it, and both show the same password, on a skewed device clock too.
#include <gtest/gtest.h>

#include "kestrel/core/models/model_registration.h"
#include "kestrel/security/manager/tvq_auth_token_manager.h"
#include "platform/base/clock.h"
#include "tests/vesko/widget_test_support.h"

namespace {

using vesko_test::keyBytes;
using vesko_test::kSerial;

class WidgetAndAppTest : public vesko_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    registerCoreModels();
  }
  std::shared_ptr<TVQAuthTokenManager> app() { return TVQAuthTokenManager::sharedManager(); }
  // The app's password now and the seconds left in its period.
  std::pair<std::string, std::int64_t> appPassword() {
    std::int32_t left = 0;
    auto password = app()->token()->genOTPWithLeftSeconds(&left);
    return {password, left};
  }
  std::pair<std::string, std::int64_t> widgetPassword() { return {digits(), toolView()->passworldMaxUpdateTime()}; }
};

TEST_F(WidgetAndAppTest, TheWidgetProvisionsFirstAndTheAppReadsIt) {
  answerIssuedToken();
  showWidget();
  runUntilIdle();
  ASSERT_EQ(downloads(), 1);
  auto shown = widgetPassword();

  becomeApp();
  ASSERT_TRUE(app()->token());
  EXPECT_EQ(app()->token()->SN, kSerial);
  EXPECT_EQ(app()->token()->Key, keyBytes());
  EXPECT_EQ(appPassword(), shown);
  EXPECT_EQ(downloads(), 1);
}

TEST_F(WidgetAndAppTest, TheAppProvisionsFirstAndTheWidgetReadsIt) {
  becomeApp();
  answerIssuedToken();
  std::shared_ptr<AuthToken> provisioned;
  app()->downLoadToken([&](const std::shared_ptr<AuthToken>& token) { provisioned = token; });
  runUntilIdle();
  ASSERT_TRUE(provisioned);
  auto expected = appPassword();

  becomeWidget();
  showWidget();
  EXPECT_EQ(downloads(), 1);
  EXPECT_EQ(widgetPassword(), expected);
}

TEST_F(WidgetAndAppTest, BothShowTheSamePasswordsOnASkewedClock) {
  // The device clock runs 500 seconds slow; the app measures the service's clock.
  base::Clock::setSkew(-500);
  becomeApp();
  ASSERT_TRUE(SharedTokenStore::save(kSerial, keyBytes()));
  app()->loadToken();
  answerServiceTime(base::Clock::now() + 500);
  std::int32_t status = -1;
  app()->getNetTimeAndFix([&](std::int32_t s, auto) { status = s; });
  runUntilIdle();
  ASSERT_EQ(status, 0);

  // The widget, second by second through three periods.
  struct Sample {
    double now;
    std::string password;
    std::int64_t left;
  };
  std::vector<Sample> samples;
  becomeWidget();
  showWidget();
  for (int second = 0; second < 75; ++second) {
    samples.push_back({base::Clock::now(), digits(), toolView()->passworldMaxUpdateTime()});
    advance(1);
  }

  // The app at the same moments.
  becomeApp();
  auto appAt = [&](double now) {
    base::Clock::setVirtualWallTime(now - base::Clock::skew());
    return appPassword();
  };
  int turns = 0;
  for (const auto& sample : samples) {
    SCOPED_TRACE(sample.now);
    if (sample.left > 0) {
      EXPECT_EQ(appAt(sample.now), std::make_pair(sample.password, sample.left));
    } else {
      // The countdown turns over on the tick after the period ended: for that second the
      // widget still shows the password of the period that just ended.
      EXPECT_EQ(appAt(sample.now).second, 30);
      EXPECT_EQ(appAt(sample.now - 1).first, sample.password);
      ++turns;
    }
  }
  EXPECT_EQ(turns, 3);
  // Without the correction the passwords would differ.
  EXPECT_NE(vesko_test::passwordAt(keyBytes(), samples.front().now), samples.front().password);
}

}  // namespace

namespace {

// Playing one deliverable after the other happens inside the test's folder; nothing appears
// under the user's real home.
TEST_F(WidgetAndAppTest, SwitchingDeliverablesLeavesTheRealHomeAlone) {
  std::string home = root() + "/real-home";
  ASSERT_TRUE(base::files::createDirectories(home));
  auto saved = [](const char* name) { const char* v = std::getenv(name); return v ? std::optional<std::string>(v) : std::nullopt; };
  auto restore = [](const char* name, const std::optional<std::string>& v) {
    if (v) ::setenv(name, v->c_str(), 1);
    else ::unsetenv(name);
  };
  auto realHome = saved("HOME"), kestrelHome = saved("KESTREL_HOME");
  ::setenv("HOME", home.c_str(), 1);
  ::unsetenv("KESTREL_HOME");
  becomeApp();
  becomeWidget();
  restore("HOME", realHome);
  restore("KESTREL_HOME", kestrelHome);
  EXPECT_TRUE(base::files::list(home).empty());
}

}  // namespace
