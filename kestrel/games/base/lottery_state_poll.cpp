/*
 * Implements what the lottery screens share. StatePoll keeps its three flags in shared booleans
 * that the request's reply writes even after the poll object is gone. The timer drives the
 * screens' ticks, and submitDraw reports its reply either as a notice or through the recorded
 * callback.
 */
#include "kestrel/games/base/lottery_state_poll.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/common/failure_text.h"
#include "kestrel/core/network/response_results.h"
#include "kestrel/security/views/security_notices.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controllers/view_controller.h"

namespace LotteryScreens {

bool StatePoll::request(TVQShakeItOffDataSource::InfoCompletion reply) {
  // Returns false and sends nothing while a request is unanswered or no player parameters exist;
  // the flag is only set once a request is actually made.
  if (*inFlight_) return false;
  auto parameters = TVQShakeItOffDataSource::currentPlayerParameters();
  if (!parameters) return false;
  *inFlight_ = true;
  TVQShakeItOffDataSource::requestLotteryInfoWithParam(
      *parameters, [flag = inFlight_, answered = answered_, unreachable = unreachable_, reply = std::move(reply)](
                       const auto& holder, const auto& error) {
        *flag = false;
        // answered latches on the first reply with a holder. For example, fail then fail gives
        // unreachable true, a success then gives false, and any later failure leaves it false.
        if (holder) *answered = true;
        *unreachable = !*answered;
        if (reply) reply(holder, error);
      });
  return true;
}

void StatePoll::startTimer(std::function<void()> tick) {
  // A running timer keeps its first tick; the new one is dropped.
  if (timer_) return;
  timer_ = base::Timer::scheduled(
      kPollInterval, true, [tick = std::move(tick)](base::Timer&) { tick(); }, true);
}

void StatePoll::stopTimer() {
  if (!timer_) return;
  timer_->invalidate();
  // Reset after invalidating, so a later startTimer creates a new timer.
  timer_.reset();
}

void submitDraw(const std::shared_ptr<ui::ViewController>& screen, std::function<void()> recorded) {
  if (!screen) return;
  auto parameters = TVQShakeItOffDataSource::currentPlayerParameters();
  if (!parameters) return showNotice(*screen, kDrawFailed);
  UIViewControllerAdditions::startLoadingHUD(*screen, true);
  std::weak_ptr<ui::ViewController> weak = screen;
  TVQShakeItOffDataSource::lotterySubmitWithParam(
      *parameters, [weak, recorded = std::move(recorded)](const auto& result, const auto&) {
        // When the screen is gone, nothing is shown, including the loading indicator's stop.
        auto self = weak.lock();
        if (!self) return;
        UIViewControllerAdditions::stopLoadingHUD(*self);
        // A draw that did not go through says so: the server's words for a refused one, and for
        // one lost on the way that it failed and why.
        if (!result) return showNotice(*self, joinedSentences(kDrawFailed, kNetworkFailureText));
        if (TVQShakeItOffDataSource::isRecordedDraw(*result)) {
          if (recorded) recorded();
          return;
        }
        showNotice(*self, failureText(result->message.isText() ? result->message.description() : "", kDrawFailed));
      });
}

void showNotice(ui::ViewController& screen, const std::string& text) {
  // An empty text, for example an empty failure text, shows no notice.
  if (text.empty()) return;
  SecurityNotices::showTimedNotice(screen.view(), text);
}

}  // namespace LotteryScreens
