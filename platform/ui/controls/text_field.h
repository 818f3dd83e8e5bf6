#pragma once
// A one-line text field. Becoming first responder (the delegate may refuse) starts
// editing: did-begin, the editing-did-begin event and its notification; typing asks the
// delegate with the UTF-16 range and the replacement, then changes the text and sends
// editing-changed and the did-change notification; the return key ("\n") asks
// should-return and sends editing-did-end-on-exit (resigning when some target listens for
// it); resigning ends editing. Setting the text in code sends nothing.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/controls/control.h"
#include "platform/ui/controls/text_input.h"
#include "platform/ui/text/font.h"
#include "platform/ui/text/text_measure.h"

namespace ui {

class TextField;

inline constexpr const char* kTextFieldTextDidBeginEditingNotification = "TextFieldTextDidBeginEditingNotification";
inline constexpr const char* kTextFieldTextDidChangeNotification = "TextFieldTextDidChangeNotification";
inline constexpr const char* kTextFieldTextDidEndEditingNotification = "TextFieldTextDidEndEditingNotification";

class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool shouldBeginEditing(TextField&) { return true; }
  virtual void didBeginEditing(TextField&) {}
  virtual bool shouldEndEditing(TextField&) { return true; }
  virtual void didEndEditing(TextField&) {}
  virtual bool shouldChangeCharacters(TextField&, base::Range /*range*/, const std::string& /*replacement*/) {
    return true;
  }
  virtual bool shouldClear(TextField&) { return true; }
  virtual bool shouldReturn(TextField&) { return true; }
};

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

class TextField : public Control, public TextInput {
 public:
  explicit TextField(const Rect& frame = Rect());
  static std::shared_ptr<TextField> make(const Rect& frame = Rect()) { return std::make_shared<TextField>(frame); }

  const std::string& text() const { return editable_.text(); }
  void setText(std::string text);
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string placeholder);
  // The placeholder shows while the text is empty.
  bool isShowingPlaceholder() const { return editable_.text().empty() && !placeholder_.empty(); }
  // What is drawn: the text, or one bullet per character for secure entry.
  std::string displayedText() const;
  base::Range selectedRange() const { return editable_.selection(); }
  void setSelectedRange(base::Range range) { editable_.setSelection(range); }

  const Font& font() const { return font_; }
  void setFont(const Font& font);
  Color textColor() const { return textColor_; }
  void setTextColor(const Color& color);
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment);
  TextBorderStyle borderStyle() const { return borderStyle_; }
  void setBorderStyle(TextBorderStyle style);
  bool isSecureTextEntry() const { return secure_; }
  void setSecureTextEntry(bool secure);
  ReturnKeyType returnKeyType() const override { return returnKeyType_; }
  void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }
  KeyboardType keyboardType() const { return keyboardType_; }
  void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
  bool clearsOnBeginEditing() const { return clearsOnBegin_; }
  void setClearsOnBeginEditing(bool clears) { clearsOnBegin_ = clears; }
  TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
  void setClearButtonMode(TextFieldViewMode mode) { clearButtonMode_ = mode; }
  const ViewPtr& leftView() const { return leftView_; }
  void setLeftView(ViewPtr view);
  TextFieldViewMode leftViewMode() const { return leftViewMode_; }
  void setLeftViewMode(TextFieldViewMode mode);
  const ViewPtr& rightView() const { return rightView_; }
  void setRightView(ViewPtr view);
  TextFieldViewMode rightViewMode() const { return rightViewMode_; }
  void setRightViewMode(TextFieldViewMode mode);
  bool isEditing() const { return editing_; }
  // Whether the blinking caret shows now (editing, nothing selected, in its shown half).
  bool showsCaret() const { return editing_ && editable_.selection().length == 0 && caret_.isVisible(); }
  // Where the caret is drawn, in the field's bounds.
  Rect caretRect() const;

  std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }
  void setInputView(ViewPtr view) { inputView_ = std::move(view); }
  void setInputAccessoryView(ViewPtr view) { accessoryView_ = std::move(view); }
  ViewPtr inputView() const override { return inputView_; }
  ViewPtr inputAccessoryView() const override { return accessoryView_; }

  // The clear button: asks should-clear, then empties the text (editing-changed).
  void clear();

  // Where the text goes: the bounds less the border padding and the side views shown.
  Rect textRect() const;

  // ---- Responder and text input ----------------------------------------------------------
  bool canBecomeFirstResponder() const override { return isEnabled(); }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  bool showsKeyboard() const override { return true; }
  bool hasText() const override { return !editable_.text().empty(); }
  void insertText(const std::string& text) override;
  void deleteBackward() override;

  Size sizeThatFits(const Size& size) const override;
  void layoutSubviews() override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;

 protected:
  void didBecomeFirstResponder() override;
  void didResignFirstResponder() override;

 private:
  bool shows(TextFieldViewMode mode) const;
  void replace(base::Range range, const std::string& text);
  void post(const char* name);
  double padding() const;

  EditableText editable_;
  std::string placeholder_;
  Font font_ = Font::system(17);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Natural;
  TextBorderStyle borderStyle_ = TextBorderStyle::None;
  bool secure_ = false;
  ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
  KeyboardType keyboardType_ = KeyboardType::Default;
  bool clearsOnBegin_ = false;
  TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
  ViewPtr leftView_, rightView_;
  TextFieldViewMode leftViewMode_ = TextFieldViewMode::Never, rightViewMode_ = TextFieldViewMode::Never;
  bool editing_ = false;
  std::weak_ptr<TextFieldDelegate> delegate_;
  ViewPtr inputView_, accessoryView_;
  CaretBlink caret_;
};

}  // namespace ui
