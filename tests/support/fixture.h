#pragma once
// The base of every test: a fresh sandbox in a temporary folder, every singleton and
// process-wide state reset, a virtual clock, and helpers that pump the main run loop. A test
// fails when the app asked its resources for a picture that none provides
// (platform/base/missing_resources.h; one asked for on purpose is forgotten there).
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace test {

class KestrelTest : public ::testing::Test {
 protected:
  // The virtual wall time every test starts at: 2023-11-14 22:13:20 UTC.
  static constexpr double kStartTime = 1700000000.0;

  void SetUp() override;
  void TearDown() override;

  // Root of this test's temporary folder; the sandbox home is root()/app and the
  // app groups live under root()/groups.
  const std::string& root() const { return root_; }

  // Lets virtual time pass, firing timers in order.
  void advance(double seconds);
  int runUntilIdle();
  // Pumps the run loop until done() holds, waiting up to `realTimeout` real seconds for
  // work from other threads (network transfers, background queues).
  bool runUntil(const std::function<bool()>& done, double realTimeout = 10.0);

  // Re-creates the process state as a new launch of the same install would see it:
  // singletons dropped, the sandbox kept.
  void relaunch();

 private:
  std::string root_;
  std::string appResources_;
};

}  // namespace test
