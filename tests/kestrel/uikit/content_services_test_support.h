#pragma once
// The UI kit's fixture with kestrel-services running and the content database open, on Wi-Fi:
// what the content lists (news, videos, the content-list base) are tested against.
#include <memory>

#include "kestrel/core/database/database_helper.h"
#include "platform/net/reachability.h"
#include "tests/kestrel/uikit/uikit_test_support.h"
#include "tests/support/services.h"

namespace test {

class ContentServicesTest : public UIKitTest {
 protected:
  void SetUp() override {
    UIKitTest::SetUp();
    registerClasses();
    net::Reachability::forceStatus(net::ReachabilityStatus::ViaWiFi);
    services = startServices(root());
    ASSERT_TRUE(services);
    ASSERT_FALSE(DatabaseHelper::setupDatabase());
  }
  void TearDown() override {
    DatabaseHelper::destroyDatabase();
    services.reset();
    net::Reachability::forceStatus(std::nullopt);
    UIKitTest::TearDown();
  }

  // The classes the test's screens make by name, registered before the services start.
  virtual void registerClasses() {}

  std::unique_ptr<services::KestrelServices> services;
};

}  // namespace test
