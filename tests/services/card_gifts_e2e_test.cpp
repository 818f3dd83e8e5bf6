// The gift-card API: claims (a code, the same code again, none left, no login), one code per
// player, the last code claimed by two players at once going to exactly one, the claimed
// list with its codes, and malformed values refused with a status instead of a failure.
#include <nlohmann/json.hpp>

#include <thread>

#include "services/core/store.h"
#include "tests/services/services_fixture.h"

namespace {

using test::KestrelServicesTest;

class CardGiftsTest : public KestrelServicesTest {
 protected:
  nlohmann::json call(const std::string& path) {
    auto reply = get("card", "vumo-card-gift/" + path);
    EXPECT_EQ(reply.status, 200) << path;
    return nlohmann::json::parse(reply.body, nullptr, false);
  }
  // A card with one code left, open now.
  void lastCodeCard(long long id) {
    auto& store = services->context().store();
    store.run("INSERT INTO gift_cards (id, game_src, title, start_time, stop_time) VALUES (?, 'rk7', '最后一个', 0, 0)",
              {id});
    store.run("INSERT INTO gift_codes (card_id, code) VALUES (?, 'LAST0001')", {id});
  }
};

TEST_F(CardGiftsTest, AClaimHandsOutOneCodePerPlayerUntilNoneIsLeft) {
  const std::string token = "&_token=seed-token-player1";
  auto first = call("code/get?card_id=1" + token);
  ASSERT_EQ(first["status"], 1) << first;
  const std::string code = first["tips"]["code"];
  EXPECT_FALSE(code.empty());
  // The same player again: refused, the code stays theirs.
  auto again = call("code/get?card_id=1" + token);
  EXPECT_EQ(again["status"], 0);
  EXPECT_EQ(again["tips"], "您已经领取过该礼包");
  // Bag 3 has every code handed out; bag 4 has ended; no login; an unknown bag.
  EXPECT_EQ(call("code/get?card_id=3" + token)["status"], -3);
  EXPECT_EQ(call("code/get?card_id=4" + token)["status"], -2);
  EXPECT_EQ(call("code/get?card_id=1")["status"], -90001);
  EXPECT_EQ(call("code/get?card_id=1&_token=nobody")["status"], -90001);
  EXPECT_EQ(call("code/get?card_id=99" + token)["tips"], "礼包不存在");

  // The list shows the claim to its player, the claimed list holds the code.
  auto list = call("card/list?c=10&offset=0&gameSrc=rk7" + token)["tips"];
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0]["id"], "1");
  EXPECT_EQ(list[0]["user_get"], true);
  EXPECT_EQ(list[0]["count"], "7");
  EXPECT_EQ(list[0]["total"], "20");
  EXPECT_EQ(list[2]["card_status"], "-3");
  EXPECT_EQ(list[3]["card_status"], "-2");
  EXPECT_EQ(call("card/list?c=10&offset=0&gameSrc=rk7")["tips"][0]["user_get"], false);
  auto mine = call("card/list?c=10&offset=0&filter=1" + token)["tips"];
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine[0]["code"], code);
  EXPECT_EQ(call("code/mine?" + token.substr(1))["tips"]["codes"][0]["code"], code);
  EXPECT_EQ(call("card/list?filter=1")["status"], -90001);
}

TEST_F(CardGiftsTest, TwoPlayersClaimingTheLastCodeAtOnceGetItOnce) {
  lastCodeCard(50);
  nlohmann::json answers[2];
  const char* tokens[2] = {"seed-token-player1", "seed-token-player2"};
  std::thread a([&] { answers[0] = call(std::string("code/get?card_id=50&_token=") + tokens[0]); });
  std::thread b([&] { answers[1] = call(std::string("code/get?card_id=50&_token=") + tokens[1]); });
  a.join();
  b.join();
  int won = 0;
  for (const auto& answer : answers) {
    if (answer["status"] == 1) {
      ++won;
      EXPECT_EQ(answer["tips"]["code"], "LAST0001");
    } else {
      EXPECT_EQ(answer["status"], -3) << answer;
    }
  }
  EXPECT_EQ(won, 1);
  auto rows = services->context().store().query("SELECT COUNT(uid) AS n FROM gift_codes WHERE card_id = 50", {});
  EXPECT_EQ(rows[0]["n"], 1);
}

TEST_F(CardGiftsTest, MalformedValuesAreRefusedWithAStatus) {
  for (const char* path : {"code/get?card_id=abc&_token=seed-token-player1", "code/get?card_id=-1&_token=seed-token-player1",
                           "card/list?c=100000", "card/list?offset=-5", "card/list?c=1e9",
                           "card/info?id=%FF%FE", "card/info?id=99999999999999999999999",
                           "nope/nothing", "nothing"}) {
    SCOPED_TRACE(path);
    auto reply = get("card", std::string("vumo-card-gift/") + path);
    EXPECT_TRUE(reply.status == 200 || reply.status == 400) << reply.status;
    if (reply.status == 200) {
      EXPECT_NE(nlohmann::json::parse(reply.body, nullptr, false)["status"], 1);
    }
  }
  // Still answering.
  EXPECT_EQ(call("card/info?id=1")["tips"]["title"], "霜庭旧梦新手礼包");
}

}  // namespace
