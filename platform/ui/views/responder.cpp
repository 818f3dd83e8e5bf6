/*
 * Holds the process's one first responder as a weak pointer, cleared by a reset of the process
 * state, and hands first-responder status from one responder to another. becomeFirstResponder,
 * resignFirstResponder and forceResign each open a KeyboardBatch, and nested batches count depth
 * so that only the outermost compares the responder before with the one after. The keyboard
 * therefore hears of one change per hand-over, not one for the resign and one for the take-over.
 * The event methods pass touches and motion along nextResponder() unless overridden.
 */
#include "platform/ui/views/responder.h"

#include "platform/base/process_state.h"
#include "platform/ui/window/keyboard.h"

namespace ui {

namespace {

struct FirstResponderState {
  std::weak_ptr<Responder> current;
  // The reset hook is registered when the state is first built and drops the current responder on
  // each reset.
  int hook = base::registerResetHook([this] { current.reset(); });
};

FirstResponderState& firstResponderState() {
  static FirstResponderState s;
  return s;
}

// Changes of the first responder made inside one becomeFirstResponder (the old one
// resigning, the new one taking over) reach the keyboard as one change.
struct KeyboardBatch {
  static inline int depth = 0;
  static inline std::weak_ptr<Responder> before;
  KeyboardBatch() {
    // Only the outermost batch records the starting responder; inner ones only count.
    if (depth++ == 0) before = firstResponderState().current;
  }
  ~KeyboardBatch() {
    // Example: A is first and B becomes first; B's batch is depth 1, A's resign batch is depth 2
    // and reports nothing, and B's batch ends with old A, now B: one call.
    if (--depth == 0) {
      auto old = before.lock();
      auto now = firstResponderState().current.lock();
      before.reset();
      if (old != now) Keyboard::shared().firstResponderChanged(old, now);
    }
  }
};

}  // namespace

std::shared_ptr<Responder> FirstResponderRegistry::current() { return firstResponderState().current.lock(); }

void FirstResponderRegistry::set(const std::shared_ptr<Responder>& responder) {
  firstResponderState().current = responder;
}

void FirstResponderRegistry::forceResign() {
  auto current = FirstResponderRegistry::current();
  if (!current) return;
  KeyboardBatch batch;
  set(nullptr);
  current->didResignFirstResponder();
}

bool Responder::isFirstResponder() const { return FirstResponderRegistry::current().get() == this; }

bool Responder::becomeFirstResponder() {
  // Null while the responder is being made or destroyed, so it cannot become first then.
  auto self = weak_from_this().lock();
  if (!self || !canBecomeFirstResponder()) return false;
  auto current = FirstResponderRegistry::current();
  if (current == self) return true;
  KeyboardBatch batch;
  // The old responder resigns inside this batch, so its change merges with the take-over.
  if (current && !current->resignFirstResponder()) return false;
  FirstResponderRegistry::set(self);
  didBecomeFirstResponder();
  return true;
}

bool Responder::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  if (!canResignFirstResponder()) return false;
  // Holds a shared reference for the rest of the call.
  auto self = weak_from_this().lock();
  KeyboardBatch batch;
  FirstResponderRegistry::set(nullptr);
  didResignFirstResponder();
  return true;
}

void Responder::touchesBegan(const TouchSet& touches, const Event& event) {
  // With no next responder the event is dropped.
  if (auto next = nextResponder()) next->touchesBegan(touches, event);
}
void Responder::touchesMoved(const TouchSet& touches, const Event& event) {
  if (auto next = nextResponder()) next->touchesMoved(touches, event);
}
void Responder::touchesEnded(const TouchSet& touches, const Event& event) {
  if (auto next = nextResponder()) next->touchesEnded(touches, event);
}
void Responder::touchesCancelled(const TouchSet& touches, const Event& event) {
  if (auto next = nextResponder()) next->touchesCancelled(touches, event);
}
void Responder::motionBegan(EventSubtype motion, const Event& event) {
  if (auto next = nextResponder()) next->motionBegan(motion, event);
}
void Responder::motionEnded(EventSubtype motion, const Event& event) {
  if (auto next = nextResponder()) next->motionEnded(motion, event);
}
void Responder::motionCancelled(EventSubtype motion, const Event& event) {
  if (auto next = nextResponder()) next->motionCancelled(motion, event);
}

}  // namespace ui
