#pragma once
// The order replies are taken in: a count stepped from the read it was asked against
// (CountStep), and a state an act set that an older read does not undo (ActOrder).
//
// A change of one that a reply brings to a count (a like, a follow, a fan, a comment deleted) is
// a step from the count the request was asked against. A count read again meanwhile (a
// pull-down, the page loaded again) is the server's, with the change in it or not yet, and
// stands as read: the step is taken only while the holder still holds the read the request was
// asked against, never from whatever the page holds when the reply comes (which would count a
// change twice when the read already had it).
//
//   CountStep<User> step(page->user_);                        // when the request leaves
//   ...                                                       // in its reply:
//   step.take(page->user_, &User::fans_num, followed ? 1 : -1);
//
// A change told to a page that did not ask it (a follow made on a followings list, told to the
// profile that counts the player's followings) cannot name the read it was asked against: it
// carries its `askOrder()` instead, and takes its step only on a read asked before it (a smaller
// order); a read asked after it has it in already.
//
// Main thread only.
#include <algorithm>
#include <memory>
#include <utility>

#include "kestrel/core/models/model_value.h"

template <typename Read>
class CountStep {
 public:
  CountStep() = default;
  // The read (a model holding counts) the request is asked against; null when there is none.
  explicit CountStep(std::shared_ptr<Read> asked) : asked_(std::move(asked)) {}

  // Whether `now` is still the read the request was asked against.
  bool holds(const std::shared_ptr<Read>& now) const { return asked_ && now == asked_; }

  // The count of `now` after the reply: moved by `delta` (never below 0, kept as text or number
  // as it was) when `now` is the read asked against, else as `now` read it. Null `now`: 0.
  long long take(const std::shared_ptr<Read>& now, ModelValue Read::*count, long long delta) const {
    if (!now) return 0;
    ModelValue& value = (*now).*count;
    const long long read = value.isNil() ? 0 : value.longLongValue();
    if (!holds(now)) return read;
    const long long stepped = std::max(0LL, read + delta);
    value = value.isNumber() ? ModelValue::integer(stepped) : ModelValue(std::to_string(stepped));
    return stepped;
  }

  // The count the step gives when the reply comes with no holder left (the page gone): the read
  // asked against, moved by `delta`, never below 0, without writing it.
  long long fromAsked(ModelValue Read::*count, long long delta) const {
    if (!asked_) return 0;
    const ModelValue& value = (*asked_).*count;
    return std::max(0LL, (value.isNil() ? 0 : value.longLongValue()) + delta);
  }

 private:
  std::shared_ptr<Read> asked_;
};

// The order requests leave in: each call answers a larger number than the last.
inline unsigned long long askOrder() {
  static unsigned long long last = 0;
  return ++last;
}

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
