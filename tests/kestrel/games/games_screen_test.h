#pragma once
// The base of the games screens' tests: a key window, the games registered and
// kestrel-services running with the activity cipher's key (`games`), and a wait that moves
// the virtual clock on while the services answer.
#include <functional>

#include "kestrel/core/models/model_registration.h"
#include "kestrel/games/games_registration.h"
#include "tests/kestrel/games/games_test_support.h"
#include "tests/kestrel/uikit/uikit_test_support.h"

namespace test {

class GamesScreenTest : public UIKitTest {
 protected:
  void SetUp() override {
    UIKitTest::SetUp();
    registerCoreModels();
    registerGames();
    games.start(root());
    ASSERT_TRUE(games.running);
  }
  void TearDown() override {
    games.stop();
    UIKitTest::TearDown();
  }
  // Runs the loop (and the clock) until `done`, at most 200 steps of 0.05 s.
  bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 200; ++i) {
      if (runUntil(done, 0.05)) return true;
      advance(0.05);
    }
    return done();
  }
  GamesServices games;
};

}  // namespace test
