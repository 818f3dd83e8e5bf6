// Which store version counts as newer than the installed one.
#include <gtest/gtest.h>

#include "kestrel/shell/version/check_helper.h"

namespace {

TEST(VersionCompareTest, ComponentsCompareAsIntegersFromTheLeft) {
  struct Case {
    const char* installed;
    const char* store;
    bool newer;
  };
  // Each case reads installed, store, newer; components compare as integers, so "1.10" beats
  // "1.9", and "1.6.0" counts as newer than "1.6" but not the reverse.
  const Case cases[] = {
      {"1.6", "1.6.1", true},     {"1.6.1", "1.6", false}, {"1.9.9", "2.0.0", true},
      {"1.10", "1.9", false},     {"1.9", "1.10", true},   {"1.6", "1.6", false},
      {"1.6.0", "1.6", false},    {"1.6", "1.6.0", true},  {"2.0", "", false},
      {"1.0.0", "01.0.1", true},  {"3", "2.99.99", false},
  };
  for (const auto& c : cases) {
    // The store version goes first and the installed one second.
    EXPECT_EQ(CheckHelper::isNewerVersion(c.store, c.installed), c.newer) << c.installed << " → " << c.store;
  }
}

}  // namespace
