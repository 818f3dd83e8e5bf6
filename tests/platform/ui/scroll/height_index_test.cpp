#include "platform/ui/scroll/height_index.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace ui {
namespace {

// The table finds the first row in view and its top in one descent, and keeps the total:
// both must be the very sums prefix() gives, before and after heights change, including
// rows of zero height and fractional heights.
TEST(HeightIndex, FindGivesTheRowAndTheTopPrefixGives) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> height(0, 90);
  std::vector<double> heights(1000);
  for (size_t i = 0; i < heights.size(); ++i) heights[i] = i % 17 == 0 ? 0 : height(random) / 3;
  HeightIndex index(heights);
  auto check = [&] {
    ASSERT_EQ(index.total(), index.prefix(index.size()));
    for (double y = -5; y < index.total() + 20; y += 7.3) {
      double top = -1;
      size_t row = index.find(y, &top);
      EXPECT_EQ(row, index.find(y));
      EXPECT_EQ(top, index.prefix(row)) << "y " << y;
      if (row < index.size()) {
        EXPECT_LE(top, std::max(y, 0.0));
        EXPECT_GT(top + index.at(row), y);
      }
    }
  };
  check();
  index.set(3, 41.25);
  index.set(500, 0);
  index.set(999, 12.5);
  check();
  HeightIndex empty;
  double top = -1;
  EXPECT_EQ(empty.find(10, &top), 0u);
  EXPECT_EQ(top, 0);
  EXPECT_EQ(empty.total(), 0);
}

}  // namespace
}  // namespace ui
