// The lottery server's calls against kestrel-services: a round's states by its times, one draw
// per player and round, results drawn once among the entrants, and every call only for the
// login token's own account.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/core/models/model_registration.h"
#include "kestrel/core/models/tool_models.h"
#include "kestrel/core/network/http_clients.h"
#include "kestrel/core/network/request_serializers.h"
#include "kestrel/core/network/response_results.h"
#include "kestrel/games/data/tvq_shake_it_off_data_source.h"
#include "tests/kestrel/games/lottery_test_support.h"
#include "tests/support/fixture.h"

namespace {

using LotterySource = TVQShakeItOffDataSource;
using Round = test::LotteryServices::Round;

class LotteryDataSourceTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    registerCoreModels();
    lottery.start(root());
    ASSERT_TRUE(lottery.running);
  }
  void TearDown() override {
    lottery.stop();
    KestrelTest::TearDown();
  }
  // holder is kept apart from item because a reply holder can be present while no info item
  // decodes from it.
  struct State {
    std::shared_ptr<TVQGameShakeLotteryInfoItem> item;
    std::optional<base::Error> error;
    bool holder = false;
  };
  // Waits for the callback; if it never comes, the EXPECT fails and an empty State is returned.
  State state(const nlohmann::json& parameters) {
    std::optional<State> got;
    LotterySource::requestLotteryInfoWithParam(parameters, [&](const auto& holder, const auto& error) {
      got = State{LotterySource::infoItemOf(holder), error, holder != nullptr};
    });
    EXPECT_TRUE(runUntil([&] { return got.has_value(); }));
    return got.value_or(State{});
  }
  State stateOf(const std::string& account) {
    lottery.logIn(account);
    // Dereferences the parameters, so a login is required before this call.
    return state(*LotterySource::currentPlayerParameters());
  }
  // came marks the callback separately from out, because the result itself may be null.
  std::shared_ptr<TVQGameDornellResponseResult> draw(const std::string& account) {
    lottery.logIn(account);
    bool came = false;
    std::shared_ptr<TVQGameDornellResponseResult> out;
    LotterySource::lotterySubmitWithParam(*LotterySource::currentPlayerParameters(), [&](const auto& result, const auto&) {
      out = result;
      came = true;
    });
    EXPECT_TRUE(runUntil([&] { return came; }));
    return out;
  }
  test::LotteryServices lottery;
};

// The seed's rounds: each state the lottery screens show has an account that sees it.
TEST_F(LotteryDataSourceTest, TheSeedHoldsARoundInEachStateTheScreensShow) {
  const struct {
    const char* account;
    unsigned state;
    // The state is 0 for not open, 1 for open and 2 for ended, as the next test shows through
    // setRound.
    bool win;
  } cases[] = {{"kestrel01", 1, false}, {"kestrel02", 2, true}, {"玩家小雪", 2, false}, {"nophone01", 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.account);
    auto seen = stateOf(c.account);
    ASSERT_TRUE(seen.item);
    EXPECT_EQ(LotterySource::lotteryStatusOf(seen.item), c.state);
    EXPECT_EQ(seen.item->is_win, c.win);
  }
  // A round that names its accounts is theirs alone: the ended round refuses its players' draws,
  // and everybody else still draws in the open round.
  EXPECT_EQ(draw("kestrel02")->message, "活动已结束");
  EXPECT_EQ(draw("nophone01")->message, "活动未开始");
  EXPECT_TRUE(draw("kestrel01")->succeed);
}

TEST_F(LotteryDataSourceTest, ARoundTakesOneDrawPerPlayerAndDrawsItsWinnersOnceItEnds) {
  lottery.setRound(Round::NotOpen);
  auto early = stateOf("kestrel01");
  ASSERT_TRUE(early.item);
  EXPECT_EQ(LotterySource::lotteryStatusOf(early.item), 0u);
  EXPECT_EQ(early.item->account, "kestrel01");
  auto refused = draw("kestrel01");
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->succeed);
  // A refusal because the round is not open does not count as a recorded draw.
  EXPECT_FALSE(LotterySource::isRecordedDraw(*refused));
  EXPECT_EQ(refused->message, "活动未开始");

  // Open with one prize, so exactly one of the three entrants can win.
  lottery.setRound(Round::Open, 1);
  EXPECT_EQ(LotterySource::lotteryStatusOf(stateOf("kestrel01").item), 1u);
  const char* players[] = {"kestrel01", "kestrel02", "kestrel03"};
  for (const char* player : players) {
    auto first = draw(player);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->succeed) << player;
  }
  auto again = draw("kestrel02");
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->succeed);
  // A second draw by the same player fails with code -4, counts as a recorded draw and adds no
  // entry.
  EXPECT_EQ(again->errorcode.longLongValue(), -4);
  EXPECT_TRUE(LotterySource::isRecordedDraw(*again));
  EXPECT_EQ(lottery.entries(), 3);

  lottery.setRound(Round::Ended, 1);
  int winners = 0;
  for (const char* player : players) {
    auto ended = stateOf(player);
    ASSERT_TRUE(ended.item);
    EXPECT_EQ(LotterySource::lotteryStatusOf(ended.item), 2u);
    winners += ended.item->is_win ? 1 : 0;
  }
  // One prize among three entrants gives exactly one winner.
  EXPECT_EQ(winners, 1);
  // The results stay as drawn.
  std::vector<bool> before, after;
  for (const char* player : players) before.push_back(stateOf(player).item->is_win);
  // Reading twice must give the same results, so the winners are drawn once and not on every
  // query.
  for (const char* player : players) after.push_back(stateOf(player).item->is_win);
  EXPECT_EQ(before, after);
  EXPECT_EQ(draw("kestrel01")->message, "活动已结束");
}

TEST_F(LotteryDataSourceTest, CallsActOnlyForTheTokensOwnAccountAndBadParametersAreRefused) {
  lottery.setRound(Round::Open);
  // Another account's name with this player's token.
  auto token = lottery.tokenOf("kestrel01");
  const struct {
    const char* name;
    nlohmann::json parameters;
  } cases[] = {
      {"another account", *TVQGameDornellAPI::encryptParameters({{"account", "kestrel02"}, {"uuid", token}})},
      {"unknown token", *TVQGameDornellAPI::encryptParameters({{"account", "kestrel01"}, {"uuid", "nobody"}})},
      {"no cipher", {{"data", "bm90IGEgY2lwaGVy"}}},
      {"no data", nlohmann::json::object()},
  };
  for (const auto& c : cases) {
    auto got = state(c.parameters);
    EXPECT_FALSE(got.holder) << c.name;
    ASSERT_TRUE(got.error) << c.name;
    // Every refusal has the same shape: the response-error domain, code 0 and a non-empty
    // description, with no holder.
    EXPECT_EQ(got.error->domain, kTVQResponseErrorDomain) << c.name;
    EXPECT_EQ(got.error->code, 0) << c.name;
    EXPECT_FALSE(got.error->localizedDescription.empty()) << c.name;
  }
  // None of the refused calls created an entry.
  EXPECT_EQ(lottery.entries(), 0);
  lottery.logOut();
  // After logout there are no player parameters, so stateOf and draw would fail on the
  // dereference.
  EXPECT_FALSE(LotterySource::currentPlayerParameters());
}

}  // namespace
