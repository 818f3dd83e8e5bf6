/*
 * Keeps the in-memory general pasteboard behind one mutex. It holds a list of text items and one
 * image slot, and each setter clears the other kind and moves the change count on, so both kinds
 * are never held at once. The shared instance sits in a SingletonSlot, so after a process-state
 * reset the next general() makes an empty pasteboard whose count starts again at zero.
 */
#include "platform/base/pasteboard.h"

#include "platform/base/process_state.h"

namespace base {

std::shared_ptr<Pasteboard> Pasteboard::general() {
  static SingletonSlot<Pasteboard> slot;
  return slot.get();
}

std::optional<std::string> Pasteboard::string() const {
  std::lock_guard lock(mutex_);
  if (strings_.empty()) return std::nullopt;
  return strings_.front();
}

void Pasteboard::setString(const std::string& text) { setStrings({text}); }

std::vector<std::string> Pasteboard::strings() const {
  std::lock_guard lock(mutex_);
  return strings_;
}

void Pasteboard::setStrings(const std::vector<std::string>& texts) {
  std::lock_guard lock(mutex_);
  // An empty list still counts as a write: the content is cleared and the count still moves on.
  strings_ = texts;
  image_.reset();
  ++changeCount_;
}

std::optional<std::string> Pasteboard::imageData() const {
  std::lock_guard lock(mutex_);
  return image_;
}

void Pasteboard::setImageData(const std::string& encodedImage) {
  std::lock_guard lock(mutex_);
  strings_.clear();
  image_ = encodedImage;
  ++changeCount_;
}

bool Pasteboard::hasStrings() const {
  std::lock_guard lock(mutex_);
  return !strings_.empty();
}

bool Pasteboard::hasImages() const {
  std::lock_guard lock(mutex_);
  return image_.has_value();
}

long Pasteboard::changeCount() const {
  std::lock_guard lock(mutex_);
  return changeCount_;
}

}  // namespace base
