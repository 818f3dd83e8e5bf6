#pragma once
// A label of rich text: shows an attributed string (or a finished RichTextLayout) laid out
// in its bounds, and makes its highlights tappable. Touching a highlight shows its pressed
// look (its background border and pressed colour) until the finger lifts or leaves it; a
// tap calls the highlight tap action, a press of half a second the long-press action.
// Touches that start on no highlight go on to the next responder (so gesture recognisers
// and superviews see them).
//
// Drawing is synchronous; the asynchronous-display switches are kept for the callers that
// set them and change nothing.
#include <functional>
#include <memory>

#include "platform/base/run_loop.h"
#include "platform/ui/text/rich_text_layout.h"
#include "platform/ui/views/view.h"

namespace ui {

enum class TextVerticalAlignment { Top, Center, Bottom };

class RichTextLabel : public View {
 public:
  // The view, the whole text, the highlight's range and its box (in the view).
  using HighlightAction = std::function<void(View& view, const AttributedString& text, Range range, Rect rect)>;

  explicit RichTextLabel(const Rect& frame = Rect());
  static std::shared_ptr<RichTextLabel> make(const Rect& frame = Rect()) {
    return std::make_shared<RichTextLabel>(frame);
  }

  // ---- Content ---------------------------------------------------------------------------
  // Plain text in the label's font, colour and alignment.
  std::string text() const { return attributedText_.string(); }
  void setText(const std::string& text);
  const AttributedString& attributedText() const { return attributedText_; }
  void setAttributedText(const AttributedString& text);
  Font font() const { return font_; }
  void setFont(const Font& font);
  Color textColor() const { return textColor_; }
  void setTextColor(const Color& color);
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment);

  // ---- Container -------------------------------------------------------------------------
  size_t numberOfLines() const { return numberOfLines_; }
  void setNumberOfLines(size_t lines);
  // Word wrap or character wrap; the truncating modes wrap by word and truncate the last line.
  LineBreakMode lineBreakMode() const { return lineBreakMode_; }
  void setLineBreakMode(LineBreakMode mode);
  EdgeInsets textContainerInset() const { return insets_; }
  void setTextContainerInset(const EdgeInsets& insets);
  std::shared_ptr<const TextLinePositionModifier> linePositionModifier() const { return modifier_; }
  void setLinePositionModifier(std::shared_ptr<const TextLinePositionModifier> modifier);
  TextVerticalAlignment textVerticalAlignment() const { return verticalAlignment_; }
  void setTextVerticalAlignment(TextVerticalAlignment alignment);
  // The width sizeThatFits wraps at when asked with no width (0: unlimited).
  double preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }
  void setPreferredMaxLayoutWidth(double width) { preferredMaxLayoutWidth_ = width; }

  // A finished layout to show as it is (its text becomes the label's text). With
  // `ignoreCommonProperties` the label never lays the text out itself.
  std::shared_ptr<const RichTextLayout> textLayout() const;
  void setTextLayout(std::shared_ptr<const RichTextLayout> layout);
  bool ignoreCommonProperties() const { return ignoreCommonProperties_; }
  void setIgnoreCommonProperties(bool ignore) { ignoreCommonProperties_ = ignore; }

  bool displaysAsynchronously() const { return displaysAsynchronously_; }
  void setDisplaysAsynchronously(bool value) { displaysAsynchronously_ = value; }
  bool fadeOnAsynchronouslyDisplay() const { return fadeOnAsync_; }
  void setFadeOnAsynchronouslyDisplay(bool value) { fadeOnAsync_ = value; }
  bool fadeOnHighlight() const { return fadeOnHighlight_; }
  void setFadeOnHighlight(bool value) { fadeOnHighlight_ = value; }

  // ---- Highlights ------------------------------------------------------------------------
  void setHighlightTapAction(HighlightAction action) { tapAction_ = std::move(action); }
  void setHighlightLongPressAction(HighlightAction action) { longPressAction_ = std::move(action); }
  // The highlight being pressed and its range (null when none).
  std::shared_ptr<const TextHighlight> pressedHighlight() const { return pressed_; }
  Range pressedRange() const { return pressedRange_; }
  // The highlight at a point of the view, and its range.
  std::shared_ptr<const TextHighlight> highlightAt(const Point& point, Range* range = nullptr) const;

  // Seconds a press lasts before the long-press action.
  static constexpr double kLongPressDuration = 0.5;

  // ---- View ------------------------------------------------------------------------------
  Size sizeThatFits(const Size& size) const override;
  void draw(GraphicsContext& context, const Rect& rect) override;
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void touchesCancelled(const TouchSet& touches, const Event& event) override;

 protected:
  void boundsSizeDidChange(const Size& oldSize) override;

 private:
  TextContainer containerFor(const Size& size) const;
  void invalidate();
  // Where the layout's container origin sits in the view.
  Point layoutOrigin(const RichTextLayout& layout) const;
  void endPress();

  AttributedString attributedText_;
  Font font_ = Font::system(17);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Natural;
  size_t numberOfLines_ = 1;
  LineBreakMode lineBreakMode_ = LineBreakMode::TruncateTail;
  EdgeInsets insets_;
  std::shared_ptr<const TextLinePositionModifier> modifier_;
  TextVerticalAlignment verticalAlignment_ = TextVerticalAlignment::Center;
  double preferredMaxLayoutWidth_ = 0;
  mutable std::shared_ptr<const RichTextLayout> layout_;
  bool layoutGiven_ = false;
  bool ignoreCommonProperties_ = false;
  bool displaysAsynchronously_ = false, fadeOnAsync_ = true, fadeOnHighlight_ = true;

  HighlightAction tapAction_, longPressAction_;
  std::shared_ptr<const TextHighlight> pressed_;
  Range pressedRange_;
  std::shared_ptr<const TextHighlight> touched_;  // the highlight the touch began on
  Range touchedRange_;
  std::shared_ptr<base::Timer> longPressTimer_;
  bool longPressed_ = false;
};

}  // namespace ui
