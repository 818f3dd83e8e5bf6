// A control's one request at a time: a second pass is refused while the first is out; the
// first's end or its dropped completion frees the gate, and an older pass never frees a newer
// request. A request held at two gates (its control's and its resource's) holds both or neither.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "kestrel/core/helpers/request_gate.h"

namespace {

TEST(RequestGateTest, OnePassAtATimeFreedByItsEndOrItsDroppedCompletion) {
  RequestGate gate;
  auto first = gate.enter();
  ASSERT_TRUE(first);
  EXPECT_FALSE(gate.enter());
  auto held = first;  // a completion's copy
  held.release();
  EXPECT_FALSE(gate.busy());

  auto second = gate.enter();
  ASSERT_TRUE(second);
  first.release();  // the first request's late copies free nothing
  first = {};
  EXPECT_TRUE(gate.busy());
  EXPECT_FALSE(gate.enter());

  // The second request's completion is dropped unanswered.
  auto completion = std::make_unique<std::function<void()>>([second] { second.release(); });
  second = {};
  EXPECT_TRUE(gate.busy());
  completion.reset();
  EXPECT_FALSE(gate.busy());
  EXPECT_TRUE(gate.enter());
}

TEST(RequestGateTest, KeyedGatesHoldEachKeyApart) {
  RequestGates gates;
  auto first = gates.enter("custom_scan_login player1");
  ASSERT_TRUE(first);
  EXPECT_FALSE(gates.enter("custom_scan_login player1"));
  // Another action, or the same one for another account, goes out beside it.
  auto other = gates.enter("custom_scan_login player2");
  EXPECT_TRUE(other);
  EXPECT_TRUE(gates.enter("custom_bind_liuguang_lock player1"));
  first.release();
  EXPECT_FALSE(gates.busy("custom_scan_login player1"));
  EXPECT_TRUE(gates.busy("custom_scan_login player2"));
  EXPECT_TRUE(gates.enter("custom_scan_login player1"));
}

TEST(RequestGateTest, APassOfTwoGatesHoldsBothOrNeither) {
  RequestGate control, other;
  RequestGates resources;
  auto pass = RequestGate::Pass::both(control.enter(), resources.enter("gift claim 7"));
  ASSERT_TRUE(pass);
  EXPECT_TRUE(control.busy());
  EXPECT_TRUE(resources.busy("gift claim 7"));
  // Another control sending to the same resource is refused, and keeps its own gate free.
  EXPECT_FALSE(RequestGate::Pass::both(other.enter(), resources.enter("gift claim 7")));
  EXPECT_FALSE(other.busy());
  pass.release();
  EXPECT_FALSE(control.busy());
  EXPECT_FALSE(resources.busy("gift claim 7"));

  // A completion dropped unanswered frees both.
  auto dropped = std::make_unique<RequestGate::Pass>(RequestGate::Pass::both(other.enter(), resources.enter("gift claim 7")));
  ASSERT_TRUE(*dropped);
  dropped.reset();
  EXPECT_FALSE(other.busy());
  EXPECT_FALSE(resources.busy("gift claim 7"));
}

}  // namespace
