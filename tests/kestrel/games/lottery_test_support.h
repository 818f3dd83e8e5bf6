#pragma once
// Shared by the lottery tests: kestrel-services with a lottery round the test moves through its
// states (not open, open, ended) by its times, the lottery state requests the service has seen,
// and the text notices over a view.
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/ui/components/progress_hud.h"
#include "services/core/faults.h"
#include "services/core/request_log.h"
#include "tests/kestrel/games/games_test_support.h"

namespace test {

struct LotteryServices : GamesServices {
  enum class Round { NotOpen, Open, Ended };

  // The one round (the seed's others taken away), everybody's, in the given state, with `prizes`
  // winners.
  void setRound(Round state, int prizes = 1) {
    auto& context = running->context();
    double now = context.now();
    double opens = state == Round::NotOpen ? now + 3600 : now - 3600;
    double closes = state == Round::Ended ? now - 1 : now + 3600;
    context.store().run("DELETE FROM lottery_rounds WHERE id != 1", nlohmann::json::array());
    context.store().run("DELETE FROM lottery_entries WHERE round != 1", nlohmann::json::array());
    context.store().run(
        "INSERT OR REPLACE INTO lottery_rounds (id, stage, sub_url, opens, closes, prizes, drawn) "
        "VALUES (1, 'spring', '', ?, ?, ?, 0)",
        {opens, closes, prizes});
  }
  // The entries of everybody's round (the seed's round 1).
  long entries() {
    auto rows = running->context().store().query("SELECT COUNT(*) AS n FROM lottery_entries WHERE round = 1", {});
    return rows.empty() ? 0 : rows[0].value("n", 0L);
  }
  // The state requests the service has answered so far.
  long stateRequests() {
    std::ifstream log(running->context().requestLog().path());
    long count = 0;
    for (std::string line; std::getline(log, line);) {
      if (line.find("lottery_info") != std::string::npos) ++count;
    }
    return count;
  }
  void delayNextReply(double seconds) {
    services::Fault fault;
    fault.kind = services::Fault::Kind::Delay;
    fault.value = std::to_string(seconds);
    running->context().faults().inject("lottery", fault);
  }
};

// Whether a text notice with the text is on the view.
inline bool showsNotice(const ui::ViewPtr& view, const std::string& text) {
  for (auto& sub : view->subviews()) {
    auto hud = std::dynamic_pointer_cast<ui::ProgressHUD>(sub);
    if (hud && !hud->isHidden() && (hud->labelText() == text || hud->detailsLabelText() == text)) return true;
  }
  return false;
}

}  // namespace test
