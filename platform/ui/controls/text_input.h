#pragma once
// What typing needs of a view: text inputs take typed text and delete-backward from the
// keyboard (tests type through ui::input). EditableText keeps the text and the selection
// (a UTF-16 range) and applies edits; text fields and text views use it.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/range.h"
#include "platform/ui/geometry/geometry.h"

namespace base {
class Timer;
}

namespace ui {

class View;

// The caret of a text input while it edits: it shows for half a second and hides for half a
// second, starting shown whenever editing begins or the text changes, on the run loop's
// clock; at each turn the caret's rectangle is drawn again (nothing else of the view).
class CaretBlink {
 public:
  static constexpr double kHalfPeriod = 0.5;
  CaretBlink() = default;
  CaretBlink(const CaretBlink&) = delete;
  CaretBlink& operator=(const CaretBlink&) = delete;
  ~CaretBlink();
  // Shows the caret now (the view is drawn again) and blinks it from here on; `caretRect`
  // answers where the caret is in the view's bounds.
  void restart(View& view, std::function<Rect()> caretRect);
  void stop();
  bool isVisible() const;

 private:
  double since_ = 0;
  bool running_ = false;
  std::shared_ptr<base::Timer> timer_;
  std::weak_ptr<View> view_;
};

enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall, Continue };
// The label the keyboard's return key shows for a type ("return", "send", "search", ...).
const char* returnKeyLabel(ReturnKeyType type);
// Whether the return key of a multi-line text ends the typing rather than starting a line: a key
// that says "done" types no line break, it puts the keyboard away.
inline bool returnKeyEndsTyping(ReturnKeyType type) { return type == ReturnKeyType::Done; }

class TextInput {
 public:
  virtual ~TextInput() = default;
  virtual bool hasText() const = 0;
  // Replaces the selection with the text ("\n" is the return key).
  virtual void insertText(const std::string& text) = 0;
  // Removes the selection, or the composed character before the cursor.
  virtual void deleteBackward() = 0;
  // What the keyboard's return key says while this input takes the typing.
  virtual ReturnKeyType returnKeyType() const { return ReturnKeyType::Default; }
};

enum class KeyboardType {
  Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, NamePhonePad, EmailAddress, DecimalPad,
  Twitter, WebSearch
};

class EditableText {
 public:
  const std::string& text() const { return text_; }
  // New text; the cursor goes to its end.
  void setText(std::string text);
  base::Range selection() const { return selection_; }
  // Clipped to the text and widened so that it never splits a character.
  void setSelection(base::Range range);
  size_t length() const { return length_; }
  // What a delete-backward removes: the selection, or the composed character before the
  // cursor; nullopt at the start of the text.
  std::optional<base::Range> deletionRange() const;
  // Replaces a range (clipped) and puts the cursor after the new text.
  void replace(base::Range range, const std::string& replacement);
  // The range clipped to the text.
  base::Range clip(base::Range range) const;

 private:
  std::string text_;
  size_t length_ = 0;
  base::Range selection_;
};

}  // namespace ui
