#pragma once
// What the lottery's rounds look like now, shared by the lottery API (services/lottery.cpp)
// and its push server (services/lottery_push_server.h).
#include <optional>
#include <string>

namespace services {

class Context;

struct LotteryRoundState {
  long long id = 0;
  std::string stage;
  int state = 0;    // 0 not open, 1 taking draws, 2 ended
  int winners = 0;  // the drawn winners of an ended round
};

// The round with that id as the services' clock sees it; an ended round's results are drawn
// first (once). nullopt: no such round.
std::optional<LotteryRoundState> lotteryRoundState(Context& context, long long roundId);

}  // namespace services
