#pragma once
// A label: one font, colour and alignment for plain text, or attributed text laid out by
// the rich text engine. Lines wrap by word at the label's width up to numberOfLines (0: no
// limit); the last line is cut by the line break mode. The text is centred vertically.
// Labels do not take touches unless user interaction is turned on.
#include <optional>
#include <string>

#include "platform/ui/text/attributed_string.h"
#include "platform/ui/text/font.h"
#include "platform/ui/text/rich_text_layout.h"
#include "platform/ui/text/text_measure.h"
#include "platform/ui/views/view.h"

namespace ui {

class Label : public View {
 public:
  explicit Label(const Rect& frame = Rect());
  static std::shared_ptr<Label> make(const Rect& frame = Rect()) { return std::make_shared<Label>(frame); }

  const std::string& text() const { return text_; }
  // Plain text (clears any attributed text).
  void setText(std::string text);
  const std::optional<AttributedString>& attributedText() const { return attributedText_; }
  // Attributed text; text() then answers its characters.
  void setAttributedText(std::optional<AttributedString> text);

  const Font& font() const { return font_; }
  void setFont(const Font& font);
  Color textColor() const { return textColor_; }
  void setTextColor(const Color& color);
  std::optional<Color> highlightedTextColor() const { return highlightedTextColor_; }
  void setHighlightedTextColor(std::optional<Color> color) { highlightedTextColor_ = color; }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment);
  int numberOfLines() const { return lines_; }
  void setNumberOfLines(int lines);
  LineBreakMode lineBreakMode() const { return lineBreakMode_; }
  void setLineBreakMode(LineBreakMode mode);
  std::optional<Color> shadowColor() const { return shadowColor_; }
  void setShadowColor(std::optional<Color> color) { shadowColor_ = color; }
  Size shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(const Size& offset) { shadowOffset_ = offset; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
  double preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }
  void setPreferredMaxLayoutWidth(double width) { preferredMaxLayoutWidth_ = width; }

  // The text's size, rounded up to whole points: on one line its whole width; on several
  // lines wrapped at `size.width` (0 or less: unbounded).
  Size sizeThatFits(const Size& size) const override;
  // The colour drawn now (the highlighted colour while highlighted).
  Color displayedTextColor() const;
  // The plain text's lines as shown in the current bounds (also limited to the lines that
  // fit its height, at least one).
  TextLayout textLayout() const;
  // Where the text is drawn in the bounds: its laid-out size, centred vertically.
  Rect textRect() const;
  // The attributed text laid out in the current bounds (null without attributed text).
  std::shared_ptr<const RichTextLayout> attributedLayout() const;

 private:
  int linesFittingHeight() const;
  TextContainer container(Size size) const;

  std::string text_;
  std::optional<AttributedString> attributedText_;
  Font font_ = Font::system(17);
  Color textColor_ = Color::black();
  std::optional<Color> highlightedTextColor_;
  TextAlignment alignment_ = TextAlignment::Natural;
  int lines_ = 1;
  LineBreakMode lineBreakMode_ = LineBreakMode::TruncateTail;
  std::optional<Color> shadowColor_;
  Size shadowOffset_{0, -1};
  bool enabled_ = true;
  bool highlighted_ = false;
  double preferredMaxLayoutWidth_ = 0;
};

}  // namespace ui
