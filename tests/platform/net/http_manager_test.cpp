/*
 * Tests of HTTPManager that need no reachable server: bad addresses, a forced offline state and an
 * operation that is built but not started. Each completion is recorded in an Outcome shared by the
 * success and failure blocks, so a repeated or synchronous completion shows up in its count. Both
 * tests pump the run loop with runUntil and runUntilIdle before checking.
 */
#include "platform/net/http_manager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/net/errors.h"
#include "platform/net/reachability.h"
#include "tests/support/fixture.h"

namespace {

class HTTPManagerTest : public test::KestrelTest {
 protected:
  // Records every completion of an operation.
  struct Outcome {
    int calls = 0;
    std::optional<base::Error> error;
  };
  // succeed and fail make blocks that share one Outcome, so whichever completion fires is counted
  // in the same record.
  net::HTTPManager::Success succeed(const std::shared_ptr<Outcome>& outcome) {
    return [outcome](const auto&, const nlohmann::json&) { ++outcome->calls; };
  }
  net::HTTPManager::Failure fail(const std::shared_ptr<Outcome>& outcome) {
    return [outcome](const auto&, const base::Error& error) {
      ++outcome->calls;
      outcome->error = error;
    };
  }
};

TEST_F(HTTPManagerTest, FailuresThatNeedNoServerArriveOnceOnTheMainQueue) {
  struct Case {
    std::string base;
    std::string path;
    bool forceOffline;
    long code;
  };
  // The cases fail before any connection: a base that is not a usable URL, a path with a scheme
  // other than http, and a valid address while reachability is forced offline.
  const Case cases[] = {
      {"已经废弃", "api/init", false, net::kErrorBadURL},
      {"http://127.0.0.1:9/", "gopher://x/", false, net::kErrorBadURL},
      {"http://127.0.0.1:9/", "api/init", true, net::kErrorNotConnectedToInternet},
  };
  for (const auto& c : cases) {
    // nullopt clears the forced status, so only the third case runs offline.
    net::Reachability::forceStatus(c.forceOffline ? std::optional(net::ReachabilityStatus::NotReachable) : std::nullopt);
    auto outcome = std::make_shared<Outcome>();
    auto manager = net::HTTPManager::create(c.base);
    manager->GET(c.path, nullptr, succeed(outcome), fail(outcome));
    // Even failures known before sending are delivered on a later run loop turn, never inside GET
    // itself.
    EXPECT_EQ(outcome->calls, 0) << "completions never run inside the call";
    ASSERT_TRUE(runUntil([&] { return outcome->calls > 0; })) << c.path;
    runUntilIdle();
    EXPECT_EQ(outcome->calls, 1);
    EXPECT_EQ(outcome->error->domain, net::kErrorDomain);
    EXPECT_EQ(outcome->error->code, c.code) << c.path;
  }
}

TEST_F(HTTPManagerTest, OperationsStartWhenToldAndCancelOnce) {
  auto manager = net::HTTPManager::create("http://127.0.0.1:9/");
  auto outcome = std::make_shared<Outcome>();
  // Builds the request with the parameters in the query, here "x?a=1", but does not send it.
  auto operation = manager->operation("GET", "x", {{"a", 1}}, succeed(outcome), fail(outcome));
  EXPECT_EQ(operation->request().url, "http://127.0.0.1:9/x?a=1");
  EXPECT_TRUE(operation->isReady());
  runUntilIdle();
  EXPECT_EQ(outcome->calls, 0) << "an unstarted operation sends nothing";

  // Cancelling twice and then calling start must still produce exactly one Cancelled failure and
  // leave the operation finished and not executing.
  operation->cancel();
  operation->cancel();
  operation->start();  // a cancelled operation does not start
  EXPECT_TRUE(operation->isCancelled());
  ASSERT_TRUE(runUntil([&] { return outcome->calls > 0; }));
  runUntilIdle();
  EXPECT_EQ(outcome->calls, 1);
  EXPECT_EQ(outcome->error->code, net::kErrorCancelled);
  EXPECT_TRUE(operation->isFinished());
  EXPECT_FALSE(operation->isExecuting());
}

}  // namespace
