#pragma once
// The keyboard's current text input mode and the composing state of the active text input.
//
// A text field asks these before it cuts text to a limit: while an input method is still
// composing (marked text, such as pinyin not yet turned into characters) the text must
// not be cut. Tests set both to play a keyboard.
#include <optional>
#include <string>

#include "platform/base/range.h"

namespace base {

inline constexpr const char* kInputLanguageSimplifiedChinese = "zh-Hans";
inline constexpr const char* kInputLanguageEmoji = "emoji";

class InputMode {
 public:
  // The primary language of the current input mode ("zh-Hans", "en-US", "emoji").
  // "zh-Hans" until set, and again after a process-state reset.
  static std::string primaryLanguage();
  static void setPrimaryLanguage(const std::string& language);

  // The marked (still composing) range of the active text input, in UTF-16 units, or
  // std::nullopt when nothing is being composed.
  static std::optional<Range> markedTextRange();
  static void setMarkedTextRange(std::optional<Range> range);
};

}  // namespace base
