/*
 * Runs gesture recognisers and the single arena that settles their competition. The arena's
 * deliver hands each phase of touches to the recognisers listed on them, and recognisers answer
 * through setState, which becomes an arena request. The request checks the delegate and views,
 * gestures in progress that prevent this one, and the recognisers it waits for, then fails the
 * gesture, holds it as pending, or recognises it and fails undecided competitors. A failure can
 * release pending recognisers through failed, and maybeReset returns a finished recogniser with no
 * touches to Possible and drops it from the active list.
 */
#include "platform/ui/gestures/gesture_recognizer.h"

#include <algorithm>

#include "platform/base/process_state.h"
#include "platform/ui/views/view.h"
#include "platform/ui/window/window.h"

namespace ui {

namespace {
bool isFinal(GestureState s) {
  return s == GestureState::Ended || s == GestureState::Cancelled || s == GestureState::Failed;
}
bool inProgress(GestureState s) { return s == GestureState::Began || s == GestureState::Changed; }
}  // namespace

// ---- GestureRecognizer -------------------------------------------------------------------

GestureRecognizer::GestureRecognizer(Action action) {
  // A null action adds no target.
  if (action) addTarget(std::move(action));
}

GestureRecognizer::~GestureRecognizer() = default;

int GestureRecognizer::addTarget(Action action) {
  // Ids come from a per-recogniser counter and are not reused, so removing a stale id removes
  // nothing.
  int id = nextTargetId_++;
  targets_.push_back({id, std::move(action)});
  return id;
}

void GestureRecognizer::removeTarget(int id) {
  std::erase_if(targets_, [id](const Target& t) { return t.id == id; });
}

void GestureRecognizer::removeAllTargets() { targets_.clear(); }

void GestureRecognizer::fireActions() {
  // The lock keeps this recogniser alive while actions run, and the loop runs over a copy, so
  // actions may add or remove targets; a target removed during the loop is still called this time.
  auto keep = weak_from_this().lock();
  auto targets = targets_;
  for (auto& t : targets)
    if (t.action) t.action(*this);
}

void GestureRecognizer::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  // Disabling cancels a gesture in progress, and fails an undecided one only if it has touches or
  // a held recognition. Touches are cleared before settle, so this recogniser can already be reset
  // there.
  if (!enabled) {
    if (inProgress(state_)) {
      setState(GestureState::Cancelled);
    } else if (state_ == GestureState::Possible && (!touches_.empty() || pending_)) {
      setState(GestureState::Failed);
    }
    touches_.clear();
    GestureArena::shared().settle();
  }
}

void GestureRecognizer::requireToFail(const std::shared_ptr<GestureRecognizer>& other) {
  // Null and self are ignored. Entries are held weakly, and requirements skips those that have
  // expired.
  if (other && other.get() != this) requiredToFail_.push_back(other);
}

void GestureRecognizer::attachToView(const std::shared_ptr<View>& view) { view_ = view; }

void GestureRecognizer::detachFromView() {
  // Only a gesture in progress is cancelled; without a view, deliver skips this recogniser from
  // then on.
  if (inProgress(state_)) setState(GestureState::Cancelled);
  view_.reset();
  touches_.clear();
}

// Default handling: a gesture in progress is cancelled and an undecided one fails; a subclass that
// overrides this decides its own state instead.
void GestureRecognizer::touchesCancelled(const TouchSet&, const Event&) {
  if (inProgress(state_)) {
    setState(GestureState::Cancelled);
  } else if (state_ == GestureState::Possible) {
    setState(GestureState::Failed);
  }
}

// The state is never set here; the arena may refuse, hold or grant it, and may change other
// recognisers before returning.
void GestureRecognizer::setState(GestureState state) { GestureArena::shared().request(*this, state); }

Point GestureRecognizer::locationOfTouch(size_t index, const std::shared_ptr<const View>& view) const {
  if (index >= lastLocations_.size()) return Point();
  Point p = lastLocations_[index];
  auto window = lastWindow_.lock();
  // Without a target view or a live window, the stored window coordinates are returned as they
  // are.
  if (!view || !window) return p;
  return view->convertPointFrom(p, window.get());
}

Point GestureRecognizer::locationInView(const std::shared_ptr<const View>& view) const {
  if (lastLocations_.empty()) return Point();
  Point sum;
  // Averages the per-touch locations: touches at (0,0) and (10,4) give (5,2). These are the places
  // recorded at the last delivery, so they remain after the touches ended.
  for (size_t i = 0; i < lastLocations_.size(); ++i) sum = sum + locationOfTouch(i, view);
  return sum * (1.0 / static_cast<double>(lastLocations_.size()));
}

// ---- GestureArena ------------------------------------------------------------------------

GestureArena& GestureArena::shared() {
  static base::SingletonSlot<GestureArena> slot;
  return *slot.get();
}

std::vector<std::shared_ptr<GestureRecognizer>> GestureArena::active() {
  std::vector<std::shared_ptr<GestureRecognizer>> out;
  // Expired entries are removed first, so every returned pointer is live.
  std::erase_if(active_, [](const std::weak_ptr<GestureRecognizer>& w) { return w.expired(); });
  for (auto& w : active_) out.push_back(w.lock());
  return out;
}

size_t GestureArena::activeCount() { return active().size(); }

void GestureArena::join(GestureRecognizer& g) {
  // shared_from_this needs the recogniser to be owned by a shared pointer; one already listed is
  // not added again.
  auto self = g.shared_from_this();
  for (auto& w : active_)
    if (w.lock() == self) return;
  active_.push_back(self);
}

void GestureArena::deliver(TouchPhase phase, const TouchSet& touches, const Event& event) {
  lastEvent_ = event;
  // Each recogniser gets its own touches of this phase, in the order they were attached.
  std::vector<std::shared_ptr<GestureRecognizer>> order;
  // Recognisers are listed in order of first appearance across the touches, each once even when
  // several of its touches are present.
  for (const auto& t : touches) {
    for (const auto& w : t->gestureRecognizers()) {
      auto g = w.lock();
      if (g && std::find(order.begin(), order.end(), g) == order.end()) order.push_back(g);
    }
  }
  for (const auto& g : order) {
    // Disabled recognisers and those without a view are skipped for this phase.
    if (!g->enabled_ || !g->view()) continue;
    TouchSet mine;
    for (const auto& t : touches) {
      for (const auto& w : t->gestureRecognizers())
        if (w.lock() == g) mine.push_back(t);
    }
    if (phase == TouchPhase::Began) {
      // A recogniser that has decided (or holds a decision) takes no new touches.
      if (g->state_ != GestureState::Possible || g->pending_) continue;
      join(*g);
      for (const auto& t : mine) g->touches_.push_back(t);
    } else {
      // Later phases keep only touches this recogniser took at Began, so touches that began while
      // it was busy never reach it.
      std::erase_if(mine, [&](const TouchPtr& t) {
        return std::find(g->touches_.begin(), g->touches_.end(), t) == g->touches_.end();
      });
      if (mine.empty()) continue;
    }
    // Locations are refreshed before the callback, so locationInView inside touchesEnded still
    // counts the ending touches.
    g->lastLocations_.clear();
    for (const auto& t : g->touches_) g->lastLocations_.push_back(t->locationInView(nullptr));
    if (!g->touches_.empty()) g->lastWindow_ = g->touches_.front()->window();
    // A pending recogniser, or one that is already decided, gets no callback but still has its
    // touches tracked and removed.
    bool listening = g->state_ == GestureState::Possible ? !g->pending_ : inProgress(g->state_);
    if (listening) {
      switch (phase) {
        case TouchPhase::Began:
          g->touchesBegan(mine, event);
          break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
          g->touchesMoved(mine, event);
          break;
        case TouchPhase::Ended:
          g->touchesEnded(mine, event);
          break;
        case TouchPhase::Cancelled:
          g->touchesCancelled(mine, event);
          break;
      }
    }
    // Touches are removed after the callback, so a maybeReset during the callback still sees them,
    // and the reset waits for settle.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
      std::erase_if(g->touches_,
                    [&](const TouchPtr& t) { return std::find(mine.begin(), mine.end(), t) != mine.end(); });
    }
  }
}

void GestureArena::settle() {
  // Runs over a snapshot, since maybeReset removes entries from active_.
  for (const auto& g : active()) maybeReset(*g);
}

void GestureArena::maybeReset(GestureRecognizer& g) {
  // Resets only when Ended, Cancelled or Failed with all touches gone; it clears the pending flag
  // and runs the subclass hook before leaving the active list.
  if (!isFinal(g.state_) || !g.touches_.empty()) return;
  auto self = g.shared_from_this();
  g.state_ = GestureState::Possible;
  g.pending_ = false;
  g.reset();
  std::erase_if(active_, [&](const std::weak_ptr<GestureRecognizer>& w) {
    auto l = w.lock();
    return !l || l == self;
  });
}

bool GestureArena::simultaneous(GestureRecognizer& a, GestureRecognizer& b) const {
  auto da = a.delegate(), db = b.delegate();
  return (da && da->shouldRecognizeSimultaneously(a, b)) || (db && db->shouldRecognizeSimultaneously(b, a));
}

// Explicit requireToFail entries come first, then any active recogniser that either delegate says
// must fail first, with no duplicates.
std::vector<std::shared_ptr<GestureRecognizer>> GestureArena::requirements(GestureRecognizer& g) {
  std::vector<std::shared_ptr<GestureRecognizer>> out;
  for (auto& w : g.requiredToFail_)
    if (auto r = w.lock()) out.push_back(r);
  auto dg = g.delegate();
  for (const auto& other : active()) {
    if (other.get() == &g || std::find(out.begin(), out.end(), other) != out.end()) continue;
    auto dother = other->delegate();
    if ((dg && dg->shouldRequireFailureOf(g, *other)) || (dother && dother->shouldBeRequiredToFailBy(*other, g)))
      out.push_back(other);
  }
  return out;
}

void GestureArena::request(GestureRecognizer& g, GestureState s) {
  auto keep = g.weak_from_this().lock();
  if (!keep) return;  // not held by a shared pointer, so never attached to a view
  switch (s) {
    case GestureState::Possible:
      g.state_ = GestureState::Possible;
      return;
    case GestureState::Failed:
      // Once the gesture has begun or is decided, Failed is ignored; an undecided failure can
      // release recognisers waiting for this one.
      if (isFinal(g.state_) || inProgress(g.state_)) return;
      g.state_ = GestureState::Failed;
      g.pending_ = false;
      failed(g);
      maybeReset(g);
      return;
    case GestureState::Cancelled:
      if (!inProgress(g.state_)) return;
      g.state_ = GestureState::Cancelled;
      g.fireActions();
      maybeReset(g);
      return;
    case GestureState::Changed:
      if (!inProgress(g.state_)) return;
      g.state_ = GestureState::Changed;
      g.fireActions();
      return;
    case GestureState::Ended:
      // On a gesture in progress, Ended finishes it; from Possible it is a discrete recognition
      // and goes through the same checks as Began below.
      if (inProgress(g.state_)) {
        g.state_ = GestureState::Ended;
        g.fireActions();
        maybeReset(g);
        return;
      }
      break;  // a discrete recognition
    case GestureState::Began:
      break;
  }
  // A recogniser that is already decided, or whose recognition is pending, cannot begin again.
  if (g.state_ != GestureState::Possible || g.pending_) return;

  // May it begin at all?
  bool allowed = true;
  if (auto d = g.delegate()) allowed = d->gestureRecognizerShouldBegin(g);
  for (const auto& t : g.touches_) {
    if (!allowed) break;
    if (auto v = t->view()) allowed = v->gestureRecognizerShouldBegin(g);
  }
  // Prevented by a gesture already in progress?
  for (const auto& other : active()) {
    if (!allowed) break;
    if (other.get() == &g) continue;
    // A gesture in progress blocks this one unless either delegate allows both, or one side's
    // canPrevent or canBePrevented says no.
    if (inProgress(other->state_) && !simultaneous(g, *other) && other->canPrevent(g) && g.canBePrevented(*other))
      allowed = false;
  }
  if (!allowed) {
    request(g, GestureState::Failed);
    return;
  }
  // Waiting for others to fail?
  for (const auto& r : requirements(g)) {
    // Only requirements taking part now count. An undecided one holds this recognition as pending
    // with the requested state; one that began or was recognised makes this one fail; a failed one
    // is passed over.
    bool takingPart = std::any_of(active_.begin(), active_.end(),
                                  [&](const std::weak_ptr<GestureRecognizer>& w) { return w.lock() == r; });
    if (!takingPart) continue;
    if (r->state_ == GestureState::Possible) {
      g.pending_ = true;
      g.pendingState_ = s;
      return;
    }
    if (inProgress(r->state_) || r->state_ == GestureState::Ended) {
      request(g, GestureState::Failed);
      return;
    }
  }
  recognize(g, s);
}

void GestureArena::recognize(GestureRecognizer& g, GestureState s) {
  auto keep = g.shared_from_this();
  g.pending_ = false;
  g.state_ = s;
  // Undecided competitors fail.
  for (const auto& other : active()) {
    if (other.get() == &g || other->state_ != GestureState::Possible) continue;
    // A competitor fails unless simultaneous recognition is allowed or either prevention check
    // refuses.
    if (simultaneous(g, *other) || !g.canPrevent(*other) || !other->canBePrevented(g)) continue;
    other->state_ = GestureState::Failed;
    other->pending_ = false;
    failed(*other);
    maybeReset(*other);
  }
  g.fireActions();
  if (g.cancelsTouchesInView_) cancelTouchesInViews(g);
  // A Began state or touches still held leave the recogniser in the arena until later.
  maybeReset(g);
}

void GestureArena::failed(GestureRecognizer& f) {
  auto self = f.shared_from_this();
  // Recognisers that were waiting for this one may now go ahead.
  for (const auto& p : active()) {
    // Only pending, undecided recognisers that list the failed one are reconsidered, and their
    // requirements are recomputed because delegates decide them.
    if (!p->pending_ || p->state_ != GestureState::Possible) continue;
    auto reqs = requirements(*p);
    if (std::find(reqs.begin(), reqs.end(), self) == reqs.end()) continue;
    bool stillWaiting = false, blocked = false;
    for (const auto& r : reqs) {
      bool takingPart = std::any_of(active_.begin(), active_.end(),
                                    [&](const std::weak_ptr<GestureRecognizer>& w) { return w.lock() == r; });
      if (!takingPart || r->state_ == GestureState::Failed) continue;
      if (r->state_ == GestureState::Possible) stillWaiting = true;
      if (inProgress(r->state_) || r->state_ == GestureState::Ended) blocked = true;
    }
    // Example: p waits for A and B. A fails while B is Possible, so p stays pending; when B fails
    // too, p is recognised with its held state. Had B been recognised instead, p fails, which may
    // in turn release recognisers waiting on p.
    if (blocked) {
      p->pending_ = false;
      p->state_ = GestureState::Failed;
      failed(*p);
      maybeReset(*p);
    } else if (!stillWaiting) {
      recognize(*p, p->pendingState_);
    }
  }
}

void GestureArena::cancelTouchesInViews(GestureRecognizer& g) {
  for (const auto& t : g.touches_) {
    // The cleared flag makes each touch's view get touchesCancelled at most once.
    if (!t->deliverToView_) continue;
    t->deliverToView_ = false;
    if (auto v = t->view()) v->touchesCancelled({t}, lastEvent_);
  }
}

}  // namespace ui
