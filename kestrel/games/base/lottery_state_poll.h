#pragma once
// What the two lottery screens share: the state request with at most one in flight (a tick
// while one is unanswered sends nothing, so replies cannot overtake each other and the shown
// state never moves backwards), the one-second poll timer, the draw with its loading
// indicator and the text notice. A draw that did not go through always says so: a refused one
// the server's words (else "抽奖失败"), one lost on the way "抽奖失败，网络不给力". Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "kestrel/games/data/tvq_shake_it_off_data_source.h"

namespace base {
class Timer;
}
namespace ui {
class ViewController;
}

namespace LotteryScreens {

inline constexpr double kPollInterval = 1.0;
inline constexpr const char* kDrawFailed = "抽奖失败";
// What a screen says, instead of its state, while no state request has been answered and the
// last one failed: the lottery's server could not be reached.
inline constexpr const char* kUnreachableText = "无法连接抽奖服务器，请稍后再试";

class StatePoll {
 public:
  // Sends the current player's state request unless one is unanswered or nobody is logged
  // in; false when nothing went out.
  bool request(TVQShakeItOffDataSource::InfoCompletion reply);
  bool inFlight() const { return *inFlight_; }
  // No state reply has come yet and the last request failed: the screen cannot tell whether
  // the lottery is open, and says the server could not be reached.
  bool unreachable() const { return *unreachable_; }

  // The one-second poll timer (repeating, main run loop, common modes); starting a running one
  // does nothing.
  void startTimer(std::function<void()> tick);
  void stopTimer();
  const std::shared_ptr<base::Timer>& timer() const { return timer_; }

  // The same for a lottery screen, held weakly: the timer's ticks call its performRunLoop(),
  // and the request (sent unless its shouldCancelRunLoop is set) hands the reply to its
  // handleLotteryInfo().
  template <class Screen>
  void startTimerFor(const std::shared_ptr<Screen>& screen) {
    std::weak_ptr<Screen> weak = screen;
    startTimer([weak] {
      if (auto self = weak.lock()) self->performRunLoop();
    });
  }
  template <class Screen>
  void requestFor(const std::shared_ptr<Screen>& screen) {
    if (screen->shouldCancelRunLoop) return;
    std::weak_ptr<Screen> weak = screen;
    request([weak](const std::shared_ptr<BaseResponseSerialization>& holder, const auto&) {
      if (auto self = weak.lock()) self->handleLotteryInfo(holder);
    });
  }

 private:
  std::shared_ptr<bool> inFlight_ = std::make_shared<bool>(false);
  std::shared_ptr<bool> answered_ = std::make_shared<bool>(false);
  std::shared_ptr<bool> unreachable_ = std::make_shared<bool>(false);
  std::shared_ptr<base::Timer> timer_;
};

// The current player's draw over the screen: "抽奖失败" without account or token; else the
// loading indicator (the screen stays operable) until the reply, then `recorded` for a draw
// on record, or the server's message as the text notice. A transport failure shows nothing.
void submitDraw(const std::shared_ptr<ui::ViewController>& screen, std::function<void()> recorded);

// The text notice over the screen's view: under 16 characters its label for 2 seconds, else
// its detail for 3 seconds; an empty text shows nothing.
void showNotice(ui::ViewController& screen, const std::string& text);

}  // namespace LotteryScreens
