// The widget against kestrel-services: it provisions its token from the token service over
// verified HTTPS and shows the activities of the content-management service.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "services/kestrel_services.h"
#include "tests/support/services.h"
#include "tests/vesko/widget_test_support.h"

namespace {

class TodayWidgetE2ETest : public vesko_test::WidgetTest {
 protected:
  void TearDown() override {
    if (services_) services_->stop();
    WidgetTest::TearDown();
  }
  void install() override {
    if (!services_) {
      services_ = test::startServices(root());
      ASSERT_TRUE(services_);
    } else {
      ASSERT_TRUE(base::Config::loadServicesFile(services_->addressesFile()));
      base::Config::set("tls.ca_file", services_->caCertificatePath());
    }
  }
  std::unique_ptr<services::KestrelServices> services_;
};

TEST_F(TodayWidgetE2ETest, ProvisionsFromTheTokenServiceAndShowsTheActivities) {
  auto widget = showWidget();
  ASSERT_TRUE(runUntil([&] { return widget->token() && widget->bannerDataSource().size() == 3; }));
  EXPECT_EQ(widget->token()->Key.size(), 20u);
  EXPECT_EQ(SharedTokenStore::loadSerial(), widget->token()->SN);
  EXPECT_EQ(digits(), vesko_test::passwordOf(widget->token()->Key));
  EXPECT_TRUE(toolView()->isTiming());
  EXPECT_EQ(widget->bannerDataSource().front(), "活动：霜庭旧梦新春限定礼包火热领取中");
  EXPECT_EQ(widget->dataDictsArray().back().value("urlType", 0), 3);
}

TEST_F(TodayWidgetE2ETest, AnUntrustedServiceGivesNoToken) {
  // Without the services' CA the token service's certificate is refused.
  base::Config::unset("tls.ca_file");
  auto widget = showWidget();
  ASSERT_TRUE(runUntil([&] { return !widget->downLoading(); }));
  EXPECT_FALSE(widget->token());
  EXPECT_EQ(digits(), "000000");
  EXPECT_FALSE(SharedTokenStore::loadSerial());
}

}  // namespace
