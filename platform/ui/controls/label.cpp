#include "platform/ui/controls/label.h"

#include <algorithm>
#include <cmath>

namespace ui {

Label::Label(const Rect& frame) : View(frame) {
  setUserInteractionEnabled(false);
  setOpaque(false);
}

void Label::setText(std::string text) {
  text_ = std::move(text);
  attributedText_.reset();
  setNeedsDisplay();
}

void Label::setAttributedText(std::optional<AttributedString> text) {
  attributedText_ = std::move(text);
  text_ = attributedText_ ? attributedText_->string() : std::string();
  setNeedsDisplay();
}

void Label::setFont(const Font& font) {
  font_ = font;
  setNeedsDisplay();
}

void Label::setTextColor(const Color& color) {
  textColor_ = color;
  setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  setNeedsDisplay();
}

void Label::setNumberOfLines(int lines) {
  lines_ = std::max(0, lines);
  setNeedsDisplay();
}

void Label::setLineBreakMode(LineBreakMode mode) {
  lineBreakMode_ = mode;
  setNeedsDisplay();
}

Color Label::displayedTextColor() const {
  if (highlighted_ && highlightedTextColor_) return *highlightedTextColor_;
  return textColor_;
}

TextContainer Label::container(Size size) const {
  TextContainer c(size);
  c.maximumNumberOfRows = static_cast<size_t>(lines_);
  c.lineBreakMode = lineBreakMode_ == LineBreakMode::CharWrap ? LineBreakMode::CharWrap : LineBreakMode::WordWrap;
  switch (lineBreakMode_) {
    case LineBreakMode::TruncateHead:
      c.truncationType = TextTruncationType::Start;
      break;
    case LineBreakMode::TruncateMiddle:
      c.truncationType = TextTruncationType::Middle;
      break;
    case LineBreakMode::TruncateTail:
      c.truncationType = TextTruncationType::End;
      break;
    default:
      break;
  }
  return c;
}

Size Label::sizeThatFits(const Size& size) const {
  // One line takes the text's whole width; more lines wrap at the given width.
  double width = size.width > 0 && lines_ != 1 ? size.width : 0;
  if (width == 0 && lines_ != 1 && preferredMaxLayoutWidth_ > 0) width = preferredMaxLayoutWidth_;
  if (attributedText_) {
    if (attributedText_->empty()) return Size();
    auto layout = RichTextLayout::layout(container(Size(width > 0 ? width : kTextContainerMaxSize,
                                                        kTextContainerMaxSize)),
                                         *attributedText_);
    return layout->textBoundingSize().ceiled();
  }
  return layoutText(text_, font_, width, lines_, lineBreakMode_).size.ceiled();
}

int Label::linesFittingHeight() const {
  double lineHeight = font_.lineHeight();
  int fit = lineHeight > 0 ? static_cast<int>(std::floor(bounds().height() / lineHeight + 1e-3)) : 1;
  fit = std::max(1, fit);
  return lines_ == 0 ? fit : std::min(lines_, fit);
}

TextLayout Label::textLayout() const {
  return layoutText(text_, font_, bounds().width(), linesFittingHeight(), lineBreakMode_);
}

std::shared_ptr<const RichTextLayout> Label::attributedLayout() const {
  if (!attributedText_) return nullptr;
  auto layout = RichTextLayout::layout(container(bounds().size), *attributedText_);
  // A label shorter than its first line shows that line, centred and cut at its edges, as a
  // plain text's label does (a container shorter than a line holds none).
  if (layout->rowCount() == 0 && !attributedText_->empty() && bounds().width() > 0 && bounds().height() > 0) {
    TextContainer firstLine = container(Size(bounds().width(), kTextContainerMaxSize));
    firstLine.maximumNumberOfRows = 1;
    layout = RichTextLayout::layout(firstLine, *attributedText_);
  }
  return layout;
}

Rect Label::textRect() const {
  Size size = attributedText_ ? attributedLayout()->textBoundingSize() : textLayout().size;
  Rect b = bounds();
  // A line taller than the label stays centred on it, its ascent and descent passing both edges
  // alike (where the drawing is cut): the glyphs take less than their line, so a label a little
  // shorter than its font's line still shows them whole instead of losing their lowest strokes.
  size.width = std::min(size.width, b.width());
  double x = b.x();
  if (alignment_ == TextAlignment::Center) x += (b.width() - size.width) / 2;
  if (alignment_ == TextAlignment::Right) x += b.width() - size.width;
  return Rect(x, b.y() + (b.height() - size.height) / 2, size.width, size.height);
}

}  // namespace ui
