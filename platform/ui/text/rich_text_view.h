#pragma once
// An editable rich text view. It keeps an attributed text, a selection and typing
// attributes; edits (typing, replaceRange, deleteBackward, cut, paste) run the text parser
// hook over the whole text with the selection, so that a parser can turn codes into
// pictures and keep the caret where the user expects it; then the view posts
// kRichTextViewTextDidChangeNotification and tells its delegate. Setting the text in code
// is parsed too but is not an edit: nothing is posted.
//
// Bound ranges are edited as one unit: a delete backward at their end removes all of them,
// or first selects them when the binding asks for confirmation. Copying gives plain text
// (backed ranges give their original text).
//
// It is a scroll view over its text: the content size is the view's width by the laid-out
// text's height (the insets at least); after every edit it scrolls, without animation, just
// enough to show the caret and the bottom inset under it. While the content moves, and for a
// moment after, a vertical scroll indicator shows.
#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/controls/text_input.h"
#include "platform/ui/text/rich_text_layout.h"
#include "platform/ui/scroll/scroll_view.h"

namespace ui {

class RichTextView;

inline constexpr const char* kRichTextViewTextDidChangeNotification = "RichTextViewTextDidChangeNotification";

// Restyles the text after every change: may change the text and move the selection.
class TextParser {
 public:
  virtual ~TextParser() = default;
  // Returns whether it changed anything.
  virtual bool parseText(AttributedString& text, Range* selectedRange) = 0;
};

class RichTextViewDelegate {
 public:
  virtual ~RichTextViewDelegate() = default;
  virtual bool textViewShouldBeginEditing(RichTextView&) { return true; }
  virtual void textViewDidBeginEditing(RichTextView&) {}
  virtual void textViewDidEndEditing(RichTextView&) {}
  virtual bool textViewShouldChangeText(RichTextView&, Range /*range*/, const std::string& /*replacement*/) {
    return true;
  }
  virtual void textViewDidChange(RichTextView&) {}
  virtual void textViewDidChangeSelection(RichTextView&) {}
};

class RichTextView : public ScrollView, public TextInput {
 public:
  explicit RichTextView(const Rect& frame = Rect());
  static std::shared_ptr<RichTextView> make(const Rect& frame = Rect()) { return std::make_shared<RichTextView>(frame); }

  // ---- Content ---------------------------------------------------------------------------
  std::string text() const { return text_.string(); }
  // Replaces the whole text (in the typing attributes); the caret goes to the end.
  void setText(const std::string& text);
  const AttributedString& attributedText() const { return text_; }
  void setAttributedText(const AttributedString& text);
  Font font() const { return font_; }
  void setFont(const Font& font);
  Color textColor() const { return textColor_; }
  void setTextColor(const Color& color);
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment);
  // What typed text gets: the font, colour and alignment above.
  TextAttributes typingAttributes() const;

  // Shown while the text is empty.
  const AttributedString& placeholderAttributedText() const { return placeholder_; }
  void setPlaceholderAttributedText(const AttributedString& text);
  void setPlaceholderText(const std::string& text);

  EdgeInsets textContainerInset() const { return insets_; }
  void setTextContainerInset(const EdgeInsets& insets);
  std::shared_ptr<const TextLinePositionModifier> linePositionModifier() const { return modifier_; }
  void setLinePositionModifier(std::shared_ptr<const TextLinePositionModifier> modifier);
  std::shared_ptr<TextParser> textParser() const { return parser_; }
  // Setting a parser parses the current text at once.
  void setTextParser(std::shared_ptr<TextParser> parser);

  bool isEditable() const { return editable_; }
  void setEditable(bool editable) { editable_ = editable; }
  // Whether copy puts attributed text on the pasteboard; it only holds plain text here, so
  // either way copying gives the plain text.
  bool allowsCopyAttributedString() const { return allowsCopyAttributedString_; }
  void setAllowsCopyAttributedString(bool allows) { allowsCopyAttributedString_ = allows; }

  std::weak_ptr<RichTextViewDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<RichTextViewDelegate> delegate) { delegate_ = std::move(delegate); }

  // ---- Selection and editing ---------------------------------------------------------------
  Range selectedRange() const { return selection_; }
  void setSelectedRange(Range range);
  // An edit as the user makes it: the replacement takes the typing attributes, the caret
  // goes after it, the parser runs, the change is posted.
  void replaceRange(Range range, const std::string& text);
  // What the keyboard types; a return whose key says "done" ends the typing instead.
  void insertText(const std::string& text) override;
  void deleteBackward() override;
  bool hasText() const override { return !text_.empty(); }
  // What the keyboard's return key says while this view takes the typing: "\n" is typed all the
  // same (a delegate decides what a line break does), except that a "done" key ends the typing
  // and types nothing (returnKeyEndsTyping).
  ReturnKeyType returnKeyType() const override { return returnKeyType_; }
  void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }
  void selectAll();
  void copy();
  void cut();
  void paste();

  std::shared_ptr<const RichTextLayout> textLayout() const;
  // Where the caret sits before the character at `index` (content coordinates); in the
  // empty view, where typing starts.
  Rect caretRect(size_t index) const;
  // Scrolls, without animation, just enough to show the range's end (the caret).
  void scrollRangeToVisible(Range range);

  // ---- View and responder ----------------------------------------------------------------
  bool canBecomeFirstResponder() const override { return editable_; }
  bool showsKeyboard() const override { return editable_; }
  bool becomeFirstResponder() override;
  Size sizeThatFits(const Size& size) const override;
  void draw(GraphicsContext& context, const Rect& rect) override;
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;

 protected:
  void didBecomeFirstResponder() override;
  void didResignFirstResponder() override;
  void boundsSizeDidChange(const Size& oldSize) override;
  void contentOffsetDidChange(const Point& oldOffset) override;

 private:
  TextContainer container(const Size& size) const;
  void parse();
  void changed(bool posted);
  void notifySelection();
  void updateContentSize();
  Point placeholderOrigin() const;

  AttributedString text_;
  AttributedString placeholder_;
  Font font_ = Font::system(12);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Natural;
  EdgeInsets insets_ = EdgeInsets(6, 4, 6, 4);
  std::shared_ptr<const TextLinePositionModifier> modifier_;
  std::shared_ptr<TextParser> parser_;
  Range selection_;
  ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
  bool editable_ = true;
  bool allowsCopyAttributedString_ = true;
  std::weak_ptr<RichTextViewDelegate> delegate_;
  mutable std::shared_ptr<const RichTextLayout> layout_;
  double lastScrollTime_ = -1;
};

}  // namespace ui
