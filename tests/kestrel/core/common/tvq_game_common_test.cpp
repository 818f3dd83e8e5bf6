/*
 * Checks three shared helpers. The once-a-day version check is tested against a virtual clock in a
 * fixed time zone. The installed-app check and URL opening go through the shared application's
 * installed schemes. URLParser's query splitting is checked on awkward inputs.
 */
#include <gtest/gtest.h>

#include "kestrel/core/common/tvq_game_common.h"
#include "kestrel/core/common/url_parser.h"
#include "platform/base/clock.h"
#include "platform/ui/window/application.h"
#include "tests/support/fixture.h"

namespace {

class TVQGameCommonTest : public test::KestrelTest {};

TEST_F(TVQGameCommonTest, VersionCheckRunsOnceADay) {
  base::Clock::setTimeZone("Asia/Shanghai");
  // This is one minute before local midnight in the zone set above, so the 60 seconds advanced
  // below cross into the next day.
  base::Clock::setVirtualWallTime(1700063940);  // 2023-11-15 23:59:00 local
  EXPECT_FALSE(TVQGameCommon::appVersionHasCheckedToday());
  TVQGameCommon::setVersionHasCheckedToday();
  EXPECT_TRUE(TVQGameCommon::appVersionHasCheckedToday());
  relaunch();
  // The mark still holds after relaunch(), so the check follows the day that was recorded, not the
  // running process.
  EXPECT_TRUE(TVQGameCommon::appVersionHasCheckedToday());
  advance(60);  // midnight
  EXPECT_FALSE(TVQGameCommon::appVersionHasCheckedToday());
}

TEST_F(TVQGameCommonTest, InstalledAppsAndOpeningURLs) {
  auto application = ui::Application::shared();
  EXPECT_FALSE(TVQGameCommon::checkIfAppInstalled("weixin://"));
  EXPECT_FALSE(TVQGameCommon::openUrl("weixin://"));
  // Before the scheme is installed, both calls refuse and no URL is recorded as opened.
  EXPECT_TRUE(application->openedURLs().empty());
  application->installScheme("weixin");
  EXPECT_TRUE(TVQGameCommon::checkIfAppInstalled("weixin://"));
  EXPECT_TRUE(TVQGameCommon::openUrl("weixin://dl/chat"));
  EXPECT_EQ(application->openedURLs(), std::vector<std::string>{"weixin://dl/chat"});
}

TEST_F(TVQGameCommonTest, URLQueryPieces) {
  // Traced: the empty piece from "&&" is dropped, a second "?" stays inside the value "p?q", and
  // "%20" is kept undecoded.
  URLParser parser("http://h/page?a=1&b=&c=x%20y&ab=2&&d=p?q");
  EXPECT_EQ(parser.variables(), (std::vector<std::string>{"a=1", "b=", "c=x%20y", "ab=2", "d=p?q"}));
  EXPECT_EQ(parser.valueForVariable("a"), "1");
  EXPECT_EQ(parser.valueForVariable("b"), std::nullopt);  // empty value
  EXPECT_EQ(parser.valueForVariable("c"), "x%20y");
  EXPECT_EQ(parser.valueForVariable("d"), "p?q");
  EXPECT_EQ(parser.valueForVariable("x"), std::nullopt);
  URLParser prefixOnly("page?ab=2");
  // Names match whole, so "a" does not find "ab".
  EXPECT_EQ(prefixOnly.valueForVariable("a"), std::nullopt);  // only a prefix of "ab"
  // A URL without a query gives no variables.
  EXPECT_TRUE(URLParser("http://h/page").variables().empty());
}

}  // namespace
