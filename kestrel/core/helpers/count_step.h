#pragma once
// The order replies are taken in: a count stepped from the read it was asked against
// (CountStep), and a state an act set that an older read does not undo (ActOrder).
//
// A change of one that a reply brings to a count (a like, a follow, a fan, a comment written or
// deleted, a post published or deleted) is a step from the count the request was asked against.
// A count read again meanwhile (a pull-down, the page loaded again) is the server's, with the
// change in it or not yet, and stands as read: the step is taken only on a read the holder held
// when the request left, never from whatever the page holds when the reply comes (which would
// count a change twice when the read already had it).
//
// Every model filled from a reply knows when it was read (`JSONModel::readOrder`, an `askOrder`),
// so a step told to every screen that shows the count (SharedChange, carrying the order its
// request left in) is taken by each read held since before that, and by no later one:
//
//   CountStep<TVQGameChannelItem>::told(*channel, &TVQGameChannelItem::feed_num, -1, change.asked);
//
// A read shown by several screens (a list's record that the post page it opened also holds)
// takes each step once (`JSONModel::stepsTaken`, each step by its order and its count). A count never read (nil) takes no step: it
// stays unknown rather than become a made-up 1.
//
// The page that asks can hold the read it asks against, and take the step itself in its reply:
//
//   CountStep<User> step(page->user_);                        // when the request leaves
//   ...                                                       // in its reply:
//   step.take(page->user_, &User::fans_num, followed ? 1 : -1);
//
// Main thread only (the order itself is safe from any thread).
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>

#include "kestrel/core/models/json_model.h"
#include "kestrel/core/models/model_value.h"

// The order requests leave and replies are read in: each call answers a larger number than the
// last.
inline unsigned long long askOrder() {
  static std::atomic<unsigned long long> last{0};
  return ++last;
}

template <typename Read>
class CountStep {
 public:
  CountStep() = default;
  // The read (a model holding counts) the request is asked against; null when there is none.
  explicit CountStep(std::shared_ptr<Read> asked) : asked_(std::move(asked)), order_(askOrder()) {}

  // Whether `now` is still the read the request was asked against.
  bool holds(const std::shared_ptr<Read>& now) const { return asked_ && now == asked_; }

  // The order the request left in (taken when the step was made): the change it makes, told to
  // the other screens, carries it, so that a read that took it here does not take it again.
  unsigned long long order() const { return order_; }

  // The count of `now` after the reply: moved by `delta` (never below 0, kept as text or number
  // as it was) when `now` is the read asked against, else as `now` read it. Null `now`: 0.
  long long take(const std::shared_ptr<Read>& now, ModelValue Read::*count, long long delta) const {
    if (!now) return 0;
    ModelValue& value = (*now).*count;
    const long long read = value.isNil() ? 0 : value.longLongValue();
    if (!holds(now) || taken(*now, order_, place(*now, value))) return read;
    now->stepsTaken.emplace_back(order_, place(*now, value));
    return stepTo(value, read + delta);
  }

  // A step told to a read that did not ask it (a SharedChange whose request left at `asked`):
  // taken when the read was filled before the request left and has not taken this step yet.
  // Whether the count moved.
  static bool told(Read& read, ModelValue Read::*count, long long delta, unsigned long long asked) {
    ModelValue& value = read.*count;
    return toldValue(read, value, place(read, value), delta, asked);
  }
  // The same for a count the read keeps in another form, `value` standing for it; `count` tells
  // it from the read's other counts (a number no field's place can be: see `place`).
  static bool toldValue(JSONModel& read, ModelValue& value, std::ptrdiff_t count, long long delta,
                        unsigned long long asked) {
    if (delta == 0 || value.isNil() || !heldBefore(read, asked) || taken(read, asked, count)) return false;
    read.stepsTaken.emplace_back(asked, count);
    const long long before = value.longLongValue();
    return stepTo(value, before + delta) != before;
  }

  // Whether the read was filled before a request that left at `asked` (and so lacks its change).
  static bool heldBefore(const JSONModel& read, unsigned long long asked) { return read.readOrder < asked; }

 private:
  // Which count of the read a field is (its place in the read: the same in every copy of it).
  static std::ptrdiff_t place(const JSONModel& read, const ModelValue& field) {
    return reinterpret_cast<const char*>(&field) - reinterpret_cast<const char*>(&read);
  }
  static bool taken(const JSONModel& read, unsigned long long order, std::ptrdiff_t count) {
    const std::pair<unsigned long long, std::ptrdiff_t> step(order, count);
    return std::find(read.stepsTaken.begin(), read.stepsTaken.end(), step) != read.stepsTaken.end();
  }
  static long long stepTo(ModelValue& value, long long wanted) {
    const long long stepped = std::max(0LL, wanted);
    value = value.isNumber() ? ModelValue::integer(stepped) : ModelValue(std::to_string(stepped));
    return stepped;
  }

  std::shared_ptr<Read> asked_;
  unsigned long long order_ = 0;
};

// What an act's reply establishes (a claim, a follow) stands against every read of the same state
// asked before the act left: such a read, answered after the act, is older news, and the state
// the act set keeps the act's values (the read's other fields are taken as read). A read asked
// after the act (it has the act in) is taken whole.
//
//   ActOrder claim;                                   // the holder's, one per state an act sets
//   const auto asked = askOrder();                    // when the act or the read leaves
//   claim.acted(asked); bag->user_get = true;         // in the act's reply
//   if (claim.readIsNewer(asked)) bag->user_get = ...;  // in the read's reply
//
// Main thread only.
class ActOrder {
 public:
  // An act asked at `asked` has set the state.
  void acted(unsigned long long asked) { last_ = std::max(last_, asked); }
  // Whether a read asked at `asked` is newer than every act that has set the state.
  bool readIsNewer(unsigned long long asked) const { return asked > last_; }

 private:
  unsigned long long last_ = 0;
};
