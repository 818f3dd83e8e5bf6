#pragma once
// What the app fetches once and then keeps (at launch, at login, on a first appearance) is asked
// again when that fetch failed, until it is had:
// - on the run loop's clock, 2 s after the failure, then 4, 8, 16 and every 30 s, so that it
//   comes within moments of the service answering again, with nobody doing anything;
// - at once when a screen that needs it comes (`need`), whatever the schedule says.
// A fetch out is never asked twice. Each time it gets what it is for, every screen that observes
// it by its name hears of it (`observe`), page shown or not, and shows what came without waiting
// for a restart. Main thread only.
//
//   uuid_ = std::make_shared<FetchAgain>("uuid", [](FetchAgain::Done done) { ask(..., done(got)); });
//   uuid_->need();                                      // at launch, and where it is read
//   FetchAgain::observe(page, "uuid", [weak] { ... });  // a page that shows what it brings
#include <functional>
#include <memory>
#include <string>

namespace base {
class Timer;
}

class FetchAgain : public std::enable_shared_from_this<FetchAgain> {
 public:
  // Ends one fetch: whether it got what it is for. A `Done` dropped uncalled counts as a failure.
  using Done = std::function<void(bool got)>;
  using Fetch = std::function<void(Done done)>;

  // The delays of the schedule after the first, second... failure; the last one repeats.
  static constexpr double kDelays[] = {2, 4, 8, 16, 30};

  FetchAgain(std::string name, Fetch fetch);

  // Calls `came` each time the fetch named `name` gets what it is for, for as long as `owner`
  // lives (its registration ends with it).
  static void observe(const std::shared_ptr<void>& owner, const std::string& name, std::function<void()> came);
  ~FetchAgain();
  FetchAgain(const FetchAgain&) = delete;
  FetchAgain& operator=(const FetchAgain&) = delete;

  // Asks now unless it is had or a fetch is out.
  void need();
  // What was had is had no more (a logout, say): the next `need` asks. Nothing is scheduled.
  void forget();
  // Fetched by another way than this one (what it is for came anyway): had, nothing scheduled.
  void got();

  bool had() const { return had_; }
  bool out() const { return out_; }
  // Whether a fetch again is scheduled after a failure.
  bool scheduled() const;

 private:
  void finish(bool got);
  void schedule();
  void cancel();

  std::string name_;
  Fetch fetch_;
  bool had_ = false;
  bool out_ = false;
  int failures_ = 0;
  std::shared_ptr<base::Timer> timer_;
};
