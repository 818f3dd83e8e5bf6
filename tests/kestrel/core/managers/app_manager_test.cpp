// The app manager's reachability status and its shared data sources.
#include "kestrel/core/managers/tvq_game_app_manager.h"
#include "platform/base/class_registry.h"
#include "tests/support/fixture.h"

namespace {

// Clears the forced reachability status so a value forced in one test does not carry into the
// next.
class AppManagerTest : public test::KestrelTest {
 protected:
  void TearDown() override {
    net::Reachability::forceStatus(std::nullopt);
    KestrelTest::TearDown();
  }
};

// The base class is asked first, and the subclass must return that same object.
TEST_F(AppManagerTest, BothClassesGiveTheOneAppManagerWhicheverIsAskedFirst) {
  auto base = BaseAppManager::manager();
  auto app = TVQGameAppManager::manager();
  ASSERT_TRUE(app);
  EXPECT_EQ(base, app);
}

TEST_F(AppManagerTest, StatusFollowsTheMonitorOnceTheHandlerIsInstalled) {
  net::Reachability::forceStatus(net::ReachabilityStatus::ViaWiFi);
  auto manager = TVQGameAppManager::manager();
  ASSERT_TRUE(manager);
  EXPECT_EQ(BaseAppManager::manager(), manager);
  // Nothing has been reported yet.
  EXPECT_FALSE(manager->isReachable());

  // Shared: the monitor may still report after the test body (when the forced status is undone).
  auto seen = std::make_shared<std::vector<net::ReachabilityStatus>>();
  manager->setReachabilityStatusChangeBlock([seen](net::ReachabilityStatus s) { seen->push_back(s); });
  runUntilIdle();
  // Once the handler is installed and the loop idles, the forced WiFi status is reported. It
  // counts as reachable, but not via WWAN.
  EXPECT_TRUE(manager->isReachableViaWiFi());
  EXPECT_TRUE(manager->isReachable());
  EXPECT_FALSE(manager->isReachableViaWWAN());

  net::Reachability::forceStatus(net::ReachabilityStatus::NotReachable);
  runUntilIdle();
  EXPECT_FALSE(manager->isReachable());
  ASSERT_FALSE(seen->empty());
  EXPECT_EQ(seen->back(), net::ReachabilityStatus::NotReachable);

  std::optional<net::ReachabilityStatus> loaded;
  // The completion is expected to run before the call returns, carrying the last reported status.
  manager->loadNetworkStatusWithCompletion([&](net::ReachabilityStatus s) { loaded = s; });
  EXPECT_EQ(loaded, net::ReachabilityStatus::NotReachable);
}

struct FakeSource {
  int id = 7;
};

TEST_F(AppManagerTest, DataSourcesAreMadeOnceByClassName) {
  const std::string name = "TVQGameChannelDataSource";
  // Registering the fake over a real class would change the program's behavior, so the test is
  // skipped in that case.
  if (base::ClassRegistry::contains<void>(name)) GTEST_SKIP() << "the real class is registered in this program";
  auto manager = TVQGameAppManager::manager();
  // Before registration, no class by that name exists to build a source from.
  EXPECT_FALSE(manager->myChannelDataSource());  // not registered yet
  base::ClassRegistry::add<void, FakeSource>(name);
  // Leaves no fake behind for later tests; the feature's own registration replaces this.
  struct Restore {
    std::string name;
    // Runs at scope exit, even when an ASSERT returns early, and re-registers the name with a
    // factory that builds nothing.
    ~Restore() { base::ClassRegistry::add<void>(name, [] { return std::shared_ptr<void>(); }); }
  } restore{name};
  auto first = manager->myChannelDataSource();
  ASSERT_TRUE(first);
  // The source is made once and then cached. The registry hands back shared_ptr<void>, which is
  // why the cast below is needed.
  EXPECT_EQ(manager->myChannelDataSource(), first);
  EXPECT_EQ(reinterpret_cast<FakeSource*>(first.get())->id, 7);
  // Clearing the cached source makes the next read build a fresh one.
  manager->setMyChannelDataSource(nullptr);
  EXPECT_NE(manager->myChannelDataSource(), nullptr);
}

}  // namespace
