/*
 * Tests the shared reachability monitor and the static probes against statuses set with
 * forceStatus. The monitor reports each forced change to its block on the main thread, after
 * storing the new status. It adds no report when polling finds nothing new, and it is silent once
 * stopped. Probes answer loopback names and the empty host directly, and report NotReachable while
 * that status is forced. A forced NotReachable also makes new websocket and TCP connections fail
 * with the not-connected-to-internet code.
 */
#include "platform/net/reachability.h"

#include <gtest/gtest.h>

#include "platform/base/process_state.h"
#include "platform/base/run_loop.h"
#include "platform/net/errors.h"
#include "platform/net/tcp_socket.h"
#include "platform/net/web_socket.h"
#include "tests/support/fixture.h"

namespace {

using Status = net::ReachabilityStatus;

// Adds nothing to KestrelTest; the tests use that fixture's run-loop helpers such as runUntilIdle
// and advance.
class ReachabilityTest : public test::KestrelTest {};

TEST_F(ReachabilityTest, MonitorReportsForcedChangesOnTheMainQueueAfterStoringThem) {
  net::Reachability::forceStatus(Status::ViaWiFi);
  auto monitor = net::Reachability::shared();
  // shared() must hand back the same instance on every call, so the later checks all observe one
  // monitor.
  EXPECT_EQ(monitor, net::Reachability::shared());
  // Each entry pairs the block's argument with monitor->status() read inside the block, so equal
  // halves show the status was stored before the block ran.
  std::vector<std::pair<Status, Status>> seen;  // (block argument, stored status)
  bool offMain = false;
  monitor->setStatusChangeBlock([&](Status status) {
    // The flag stays true once any call arrives off the main thread.
    offMain = offMain || !base::RunLoop::isMainThread();
    seen.emplace_back(status, monitor->status());
  });
  monitor->startMonitoring();
  // startMonitoring reports nothing synchronously; the forced ViaWiFi only lands when the run loop
  // is pumped.
  EXPECT_EQ(monitor->status(), Status::Unknown) << "the first report comes later";
  EXPECT_FALSE(monitor->isReachable());
  runUntilIdle();
  EXPECT_TRUE(monitor->isReachableViaWiFi());
  EXPECT_TRUE(monitor->isReachable());
  EXPECT_FALSE(monitor->isReachableViaWWAN());

  net::Reachability::forceStatus(Status::ViaWWAN);
  runUntilIdle();
  EXPECT_TRUE(monitor->isReachableViaWWAN());
  net::Reachability::forceStatus(Status::NotReachable);
  runUntilIdle();
  // Three poll intervals pass with the status unchanged, so exactly three entries must remain in
  // seen.
  advance(net::Reachability::kPollInterval * 3);  // polling finds nothing new
  EXPECT_FALSE(monitor->isReachable());
  EXPECT_EQ(seen, (std::vector<std::pair<Status, Status>>{
                      {Status::ViaWiFi, Status::ViaWiFi}, {Status::ViaWWAN, Status::ViaWWAN},
                      {Status::NotReachable, Status::NotReachable}}));
  EXPECT_FALSE(offMain);

  // After stopMonitoring the forced ViaWiFi change must not reach the block.
  monitor->stopMonitoring();
  net::Reachability::forceStatus(Status::ViaWiFi);
  runUntilIdle();
  EXPECT_EQ(seen.size(), 3u) << "a stopped monitor reports nothing";
}

TEST_F(ReachabilityTest, ProbesHostsWithoutWaitingOnNames) {
  EXPECT_EQ(net::Reachability::probe("127.0.0.1"), Status::ViaWiFi);
  EXPECT_EQ(net::Reachability::probe("localhost"), Status::ViaWiFi);
  // The empty host is NotReachable even while ViaWiFi is forced.
  EXPECT_EQ(net::Reachability::probe(""), Status::NotReachable);
  // A name that is not loopback takes whatever the current link status is.
  EXPECT_EQ(net::Reachability::probe("some.host.example"), net::Reachability::currentLinkStatus());
  net::Reachability::forceStatus(Status::NotReachable);
  EXPECT_EQ(net::Reachability::probe("127.0.0.1"), Status::NotReachable);
  EXPECT_EQ(net::Reachability::probeConfiguredHost(), Status::NotReachable);
  // resetProcessState clears the forced status as well.
  base::resetProcessState();
  EXPECT_EQ(net::Reachability::forcedStatus(), std::nullopt) << "a reset forgets the forced status";
}

TEST_F(ReachabilityTest, ForcedNoneFailsSocketsAtOnce) {
  net::Reachability::forceStatus(Status::NotReachable);
  struct WebLog : net::WebSocketDelegate {
    std::optional<base::Error> error;
    void webSocketDidFail(net::WebSocket&, const base::Error& e) override { error = e; }
  };
  auto webLog = std::make_shared<WebLog>();
  // Both sockets are opened while NotReachable is forced, so each must fail with the not-connected
  // code rather than a connection error.
  auto web = net::WebSocket::create("ws://127.0.0.1:9/ws");
  web->setDelegate(webLog);
  web->open();
  struct TCPLog : net::TCPSocketDelegate {
    std::optional<base::Error> error;
    void socketDidDisconnect(net::TCPSocket&, const std::optional<base::Error>& e) override { error = e; }
  };
  auto tcpLog = std::make_shared<TCPLog>();
  auto tcp = net::TCPSocket::create();
  tcp->setDelegate(tcpLog);
  tcp->connect("127.0.0.1", 9);
  runUntilIdle();
  // One idle pump must be enough for both delegates to have recorded their errors.
  ASSERT_TRUE(webLog->error && tcpLog->error);
  EXPECT_EQ(webLog->error->code, net::kErrorNotConnectedToInternet);
  EXPECT_EQ(tcpLog->error->code, net::kErrorNotConnectedToInternet);
  EXPECT_EQ(web->readyState(), net::WebSocket::Closed);
}

}  // namespace
