#include <gtest/gtest.h>

#include <csignal>

int main(int argc, char** argv) {
  // A peer closing a socket mid-write must come back as an error, not end the process.
  std::signal(SIGPIPE, SIG_IGN);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
