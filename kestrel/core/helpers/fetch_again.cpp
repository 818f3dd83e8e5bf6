/*
 * Retries a named fetch until it succeeds, then announces the success to observers. `need` starts
 * the fetch and hands it a `Done` backed by a shared `Ending`; the first call ends it, and so does
 * the last copy being dropped uncalled. Either ending reaches `finish` through a weak pointer. On
 * success, `got` marks the value as had, resets the failure count, cancels the timer and posts a
 * notification carrying the name, which `observe` filters on. On failure, `schedule` arms a timer
 * that calls `need` again. Because it uses `weak_from_this`, the object must be owned by a
 * `shared_ptr`.
 */
#include "kestrel/core/helpers/fetch_again.h"

#include <algorithm>
#include <iterator>

#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"

namespace {

constexpr const char* kFetchedNotification = "kestrel.fetchedAgain";

// Calls `finish` once: with the fetch's answer, or as a failure when the last copy of the
// `Done` goes uncalled.
struct Ending {
  std::function<void(bool)> finish;
  bool ended = false;
  // Runs when the last copy of the `Done` is destroyed without having been called, and counts that
  // as a failure.
  ~Ending() {
    if (!ended && finish) finish(false);
  }
};

}  // namespace

FetchAgain::FetchAgain(std::string name, Fetch fetch) : name_(std::move(name)), fetch_(std::move(fetch)) {}

void FetchAgain::observe(const std::shared_ptr<void>& owner, const std::string& name, std::function<void()> came) {
  if (!owner || !came) return;
  base::NotificationCenter::defaultCenter().addObserver(
      owner, kFetchedNotification, nullptr, [name, came = std::move(came)](const base::Notification& note) {
        if (note.value<std::string>("name") == name) came();
      });
}

FetchAgain::~FetchAgain() { cancel(); }

void FetchAgain::need() {
  if (had_ || out_ || !fetch_) return;
  // Cancels any pending retry so that its timer cannot start a second fetch later.
  cancel();
  out_ = true;
  auto ending = std::make_shared<Ending>();
  std::weak_ptr<FetchAgain> weak = weak_from_this();
  // Held weakly so a fetch that outlives this object neither keeps it alive nor calls into it.
  ending->finish = [weak](bool got) {
    if (auto self = weak.lock()) self->finish(got);
  };
  fetch_([ending](bool got) {
    // Only the first call of `Done` counts; later calls are ignored.
    if (ending->ended) return;
    ending->ended = true;
    ending->finish(got);
  });
}

void FetchAgain::forget() {
  had_ = false;
  failures_ = 0;
  cancel();
}

void FetchAgain::got() {
  had_ = true;
  failures_ = 0;
  cancel();
  base::NotificationCenter::defaultCenter().post(kFetchedNotification, nullptr, {{"name", name_}});
}

bool FetchAgain::scheduled() const { return timer_ && timer_->isValid(); }

void FetchAgain::finish(bool got) {
  // Cleared first so the retry timer's `need` can ask again.
  out_ = false;
  if (got) {
    this->got();
    return;
  }
  // When `got` came in by another route while the fetch was out, the failure schedules nothing.
  if (!had_) schedule();
}

void FetchAgain::schedule() {
  cancel();
  // The failure count picks the delay: 0 failures gives 2 s, 3 gives 16 s, and 4 or more give 30
  // s.
  const double delay = kDelays[std::min<size_t>(static_cast<size_t>(failures_), std::size(kDelays) - 1)];
  ++failures_;
  std::weak_ptr<FetchAgain> weak = weak_from_this();
  timer_ = base::Timer::scheduled(
      delay, false,
      [weak](base::Timer&) {
        if (auto self = weak.lock()) self->need();
      },
      true);
}

void FetchAgain::cancel() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}
