#pragma once
// Sample requests against the game, gift-card and game-zone data sources, each with fixed sample
// parameters; a successful reply's models are walked and left unused. Nothing in the app
// calls them. The requests that need a login take the current account's login token and are
// not sent without one. `done` (optional) learns whether the reply succeeded.
#include <functional>

class TestGameDataSource {
 public:
  using Done = std::function<void(bool succeeded)>;
  static constexpr const char* kSampleGameSrc = "rk7";

  static void testGameList(Done done = nullptr);
  static void testGameDetail(Done done = nullptr);
  static void testBannar(Done done = nullptr);
  static void testArticleList(Done done = nullptr);
  static void testGiftList(Done done = nullptr);
  static void testCardInfo(Done done = nullptr);
  static void testUserInfo(Done done = nullptr);
  static void testActivatecode(Done done = nullptr);
  static void testMorvaneActivity(Done done = nullptr);
};
