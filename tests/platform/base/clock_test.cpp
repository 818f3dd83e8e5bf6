#include "platform/base/clock.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/fixture.h"

namespace {

class ClockTest : public test::KestrelTest {};

}  // namespace

TEST_F(ClockTest, WholeSecondsAreThePreciseClocks) {
  // Virtual: exactly now() + offset, so the tests' timers line up with it.
  for (double wall : {1700000000.0, 1700000000.999, 1700000001.5}) {
    base::Clock::setVirtualWallTime(wall);
    EXPECT_DOUBLE_EQ(base::Clock::nowInWholeSeconds(12.5), base::Clock::now() + 12.5);
  }

  // Real: between the precise clock read just before and just after, in whole seconds, on
  // every offset's fraction (a coarse reading near a whole second must not show the last).
  base::Clock::useReal();
  base::Clock::setSkew(-3.25);
  for (int i = 0; i < 20000; ++i) {
    double offset = (i % 100) / 100.0 - 7;
    double before = std::trunc(base::Clock::now() + offset);
    double whole = std::trunc(base::Clock::nowInWholeSeconds(offset));
    double after = std::trunc(base::Clock::now() + offset);
    ASSERT_LE(before, whole) << i;
    ASSERT_LE(whole, after) << i;
  }
  // A time before one second past 1970 is read precisely (whole seconds cut towards zero).
  EXPECT_NEAR(base::Clock::nowInWholeSeconds(-base::Clock::now()), 0, 1);
}

TEST_F(ClockTest, AHeldRealClockGoesOnFromWhereTheVirtualTimeGot) {
  base::Clock::useReal();
  const double wall = base::Clock::now(), monotonic = base::Clock::monotonic();
  base::Clock::holdReal();
  ASSERT_TRUE(base::Clock::isVirtual());
  const double heldWall = base::Clock::now(), heldMonotonic = base::Clock::monotonic();
  EXPECT_NEAR(heldWall, wall, 1);
  EXPECT_NEAR(heldMonotonic, monotonic, 1);
  base::Clock::advanceVirtual(60);
  EXPECT_DOUBLE_EQ(base::Clock::monotonic(), heldMonotonic + 60);

  // Real again: the monotonic clock runs on from the minute that passed (it never goes back),
  // the wall clock is the system's again.
  base::Clock::resumeReal();
  EXPECT_FALSE(base::Clock::isVirtual());
  EXPECT_NEAR(base::Clock::monotonic(), heldMonotonic + 60, 1);
  EXPECT_GE(base::Clock::monotonic(), heldMonotonic + 60);
  EXPECT_NEAR(base::Clock::now(), heldWall, 1);
  // A reset takes the offset away.
  base::Clock::reset();
  EXPECT_NEAR(base::Clock::monotonic(), monotonic, 1);
}
