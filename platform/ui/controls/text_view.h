#pragma once
// A plain multi-line text view. While editable, becoming first responder (the delegate may
// refuse) begins editing; typed text (line breaks included) replaces the selection after
// should-change-text agrees, then did-change and its notification follow; resigning ends
// editing; a return whose key says "done" ends the editing and types nothing
// (returnKeyEndsTyping). Setting the text in code tells nobody. Its size that fits is the wrapped text's
// height (one line at least) plus the container insets, at the given width.
//
// It is a scroll view over its text: the content size is the view's width by the height that
// fits, kept up to date as the text, font, insets or width change. After every edit, and when
// it begins editing, it scrolls (without animation, through the virtual setContentOffset, so
// that a subclass can react to the offset before it is applied) just enough to show the caret
// with the bottom container inset below it. While the content moves, and for a moment after,
// a vertical scroll indicator shows.
#include <memory>
#include <string>

#include "platform/ui/controls/text_input.h"
#include "platform/ui/text/font.h"
#include "platform/ui/text/text_measure.h"
#include "platform/ui/scroll/scroll_view.h"

namespace ui {

class TextView;

inline constexpr const char* kTextViewTextDidBeginEditingNotification = "TextViewTextDidBeginEditingNotification";
inline constexpr const char* kTextViewTextDidChangeNotification = "TextViewTextDidChangeNotification";
inline constexpr const char* kTextViewTextDidEndEditingNotification = "TextViewTextDidEndEditingNotification";

class TextViewDelegate {
 public:
  virtual ~TextViewDelegate() = default;
  virtual bool shouldBeginEditing(TextView&) { return true; }
  virtual void didBeginEditing(TextView&) {}
  virtual bool shouldEndEditing(TextView&) { return true; }
  virtual void didEndEditing(TextView&) {}
  virtual bool shouldChangeText(TextView&, base::Range /*range*/, const std::string& /*replacement*/) { return true; }
  virtual void didChange(TextView&) {}
  virtual void didChangeSelection(TextView&) {}
};

class TextView : public ScrollView, public TextInput {
 public:
  static constexpr double kLineFragmentPadding = 5;

  explicit TextView(const Rect& frame = Rect());
  static std::shared_ptr<TextView> make(const Rect& frame = Rect()) { return std::make_shared<TextView>(frame); }

  const std::string& text() const { return editable_.text(); }
  void setText(std::string text);
  base::Range selectedRange() const { return editable_.selection(); }
  void setSelectedRange(base::Range range);
  const Font& font() const { return font_; }
  void setFont(const Font& font);
  Color textColor() const { return textColor_; }
  void setTextColor(const Color& color);
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment);
  bool isEditable() const { return editableFlag_; }
  void setEditable(bool editable);
  bool isSelectable() const { return selectable_; }
  void setSelectable(bool selectable) { selectable_ = selectable; }
  EdgeInsets textContainerInset() const { return inset_; }
  void setTextContainerInset(const EdgeInsets& inset);
  ReturnKeyType returnKeyType() const override { return returnKeyType_; }
  void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }
  // With it, the return key is disabled while the text is empty: a return typed then does
  // nothing.
  bool enablesReturnKeyAutomatically() const { return autoReturn_; }
  void setEnablesReturnKeyAutomatically(bool enables) { autoReturn_ = enables; }
  bool isReturnKeyEnabled() const { return !autoReturn_ || hasText(); }
  KeyboardType keyboardType() const { return keyboardType_; }
  void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
  bool isEditing() const { return editing_; }
  // Whether the blinking caret shows now (editing, nothing selected, in its shown half).
  bool showsCaret() const { return editing_ && editable_.selection().length == 0 && caret_.isVisible(); }

  std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TextViewDelegate> delegate) { delegate_ = std::move(delegate); }
  void setInputView(ViewPtr view) { inputView_ = std::move(view); }
  void setInputAccessoryView(ViewPtr view) { accessoryView_ = std::move(view); }
  ViewPtr inputView() const override { return inputView_; }
  ViewPtr inputAccessoryView() const override { return accessoryView_; }

  // The text's lines at the current width.
  TextLayout textLayout() const;
  Size sizeThatFits(const Size& size) const override;
  // Where the caret sits before the character at `index` (content coordinates): 2 points
  // wide, one line high.
  Rect caretRect(size_t index) const;
  // Scrolls, without animation, just enough to show the range's end (the caret).
  void scrollRangeToVisible(base::Range range);

  // The content offset set without animation; subclasses may override it to act before the
  // offset changes (they call this one to apply it).
  using ScrollView::setContentOffset;
  void setContentOffset(const Point& offset) override;

  // ---- Responder and text input ----------------------------------------------------------
  bool canBecomeFirstResponder() const override { return editableFlag_ || selectable_; }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  bool showsKeyboard() const override { return editableFlag_; }
  bool hasText() const override { return !editable_.text().empty(); }
  void insertText(const std::string& text) override;
  void deleteBackward() override;
  // A tap begins editing; touches stop here.
  void touchesBegan(const TouchSet& /*touches*/, const Event& /*event*/) override {}
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void draw(GraphicsContext& context, const Rect& rect) override;

 protected:
  void didBecomeFirstResponder() override;
  void didResignFirstResponder() override;
  void boundsSizeDidChange(const Size& oldSize) override;
  void contentOffsetDidChange(const Point& oldOffset) override;

 private:
  void replace(base::Range range, const std::string& text);
  void post(const char* name);
  double textWidthFor(double width) const;
  void updateContentSize();

  EditableText editable_;
  Font font_ = Font::system(12);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Natural;
  bool editableFlag_ = true;
  bool selectable_ = true;
  EdgeInsets inset_{8, 0, 8, 0};
  ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
  KeyboardType keyboardType_ = KeyboardType::Default;
  bool editing_ = false;
  CaretBlink caret_;
  bool autoReturn_ = false;
  std::weak_ptr<TextViewDelegate> delegate_;
  ViewPtr inputView_, accessoryView_;
  double lastScrollTime_ = -1;
};

}  // namespace ui
