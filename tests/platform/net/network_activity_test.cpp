// The network activity indicator follows the HTTP operations in flight.
#include <gtest/gtest.h>

#include <vector>

#include "platform/net/errors.h"
#include "platform/net/http_operation.h"
#include "platform/net/network_activity.h"
#include "tests/support/fixture.h"

namespace {

using namespace net;

class NetworkActivityTest : public test::KestrelTest {
 protected:
  // An operation that fails on the next turn without touching the network.
  static std::shared_ptr<HTTPOperation> operation() {
    Request request;
    request.url = "http://127.0.0.1:9/";
    return HTTPOperation::failing(request, makeError(kErrorBadURL, request.url));
  }
};

TEST_F(NetworkActivityTest, ShowsWhileOperationsRunAndHidesAMomentAfterTheLast) {
  auto& manager = NetworkActivityIndicatorManager::shared();
  std::vector<bool> heard;
  manager.setVisibilityHandler([&](bool visible) { heard.push_back(visible); });
  EXPECT_EQ(heard, std::vector<bool>{false});  // the state when the handler is set

  // Disabled: counted, never shown.
  auto first = operation();
  first->start();
  EXPECT_EQ(manager.activityCount(), 1);
  EXPECT_FALSE(manager.isNetworkActivityIndicatorVisible());
  runUntilIdle();
  EXPECT_EQ(manager.activityCount(), 0);

  manager.setEnabled(true);
  auto a = operation(), b = operation();
  a->start();
  EXPECT_TRUE(manager.isNetworkActivityIndicatorVisible());
  runUntilIdle();  // a finished: the spinner stays a moment
  EXPECT_TRUE(manager.isNetworkActivityIndicatorVisible());
  advance(0.1);
  b->start();  // the next one starts within the delay: no flicker
  runUntilIdle();
  advance(0.1);
  EXPECT_TRUE(manager.isNetworkActivityIndicatorVisible());
  advance(NetworkActivityIndicatorManager::kHideDelay);
  EXPECT_FALSE(manager.isNetworkActivityIndicatorVisible());
  EXPECT_EQ(heard, (std::vector<bool>{false, true, false}));

  // A cancelled operation leaves the count too; an unstarted one never entered it.
  auto c = operation();
  c->start();
  c->cancel();
  operation()->cancel();
  runUntilIdle();
  EXPECT_EQ(manager.activityCount(), 0);
  // Turning it off hides it at once.
  operation()->start();
  EXPECT_TRUE(manager.isNetworkActivityIndicatorVisible());
  manager.setEnabled(false);
  EXPECT_FALSE(manager.isNetworkActivityIndicatorVisible());
  runUntilIdle();
}

}  // namespace
