#pragma once
// The view standing for the system keyboard: a grey panel of keys that type into the first
// responder when it takes text, as the hardware keyboard does. Two pages: the letters (three
// rows of lower-case letters with shift and delete, then "123", space and return) and the
// numbers (digits and punctuation, "ABC" back). Shift makes the next letter a capital. The
// return key says what the input taking the typing asks for ("send", "search", ... or "return").
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/views/view.h"

namespace ui {

class SystemKeyboardView : public View {
 public:
  static constexpr double kKeyHeight = 42;
  enum class KeyKind { Character, Shift, Delete, Page, Space, Return };
  struct Key {
    KeyKind kind;
    // What it types (characters), else its label: "shift", "delete", "123" / "ABC", "space",
    // and the return key's label ("return", "send", ...: ui::returnKeyLabel).
    std::string text;
    Rect frame;
  };

  explicit SystemKeyboardView(const Rect& frame = Rect());
  // Where each key of a character row (0–2) of the page shown is, left to right.
  std::vector<Rect> letterKeyFrames(int row) const;
  // Every key of the page shown, in the view's bounds.
  std::vector<Key> keys() const;
  // The key typing or labelled `text` on the page shown, or null.
  std::optional<Key> key(const std::string& text) const;
  bool isShifted() const { return shifted_; }
  bool showsNumbers() const { return numbers_; }
  // What a tap on the key does.
  void press(const Key& key);

  void draw(GraphicsContext& context, const Rect& rect) override;
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;

 private:
  std::optional<Key> keyAt(const Point& point) const;
  bool shifted_ = false;
  bool numbers_ = false;
  std::optional<std::string> pressed_;
};

}  // namespace ui
