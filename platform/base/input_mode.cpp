/*
 * Keeps the input language and the marked range in one mutex-guarded state held in a
 * SingletonSlot; each getter and setter locks it for a single read or write.
 */
#include "platform/base/input_mode.h"

#include <mutex>

#include "platform/base/process_state.h"

namespace base {

namespace {

struct InputModeState {
  std::mutex mutex;
  std::string language = kInputLanguageSimplifiedChinese;
  std::optional<Range> marked;
};

std::shared_ptr<InputModeState> inputModeState() {
  static SingletonSlot<InputModeState> slot;
  // Each call takes the state from the slot rather than keeping it, and holds it only for that
  // call.
  return slot.get();
}

}  // namespace

std::string InputMode::primaryLanguage() {
  auto s = inputModeState();
  std::lock_guard lock(s->mutex);
  return s->language;
}

void InputMode::setPrimaryLanguage(const std::string& language) {
  auto s = inputModeState();
  std::lock_guard lock(s->mutex);
  s->language = language;
}

std::optional<Range> InputMode::markedTextRange() {
  auto s = inputModeState();
  std::lock_guard lock(s->mutex);
  return s->marked;
}

void InputMode::setMarkedTextRange(std::optional<Range> range) {
  auto s = inputModeState();
  std::lock_guard lock(s->mutex);
  s->marked = range;
}

}  // namespace base
