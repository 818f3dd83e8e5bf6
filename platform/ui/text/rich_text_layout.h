#pragma once
// The rich text layout engine: lays an attributed string out in a text container.
//
// Lines wrap at ICU's line break opportunities (which allow a break between any two CJK
// characters; a word too long for a line breaks between characters) or, in character wrap
// mode, between any two characters. Trailing spaces hang past the edge. Attachments are
// one character as wide as the attachment. A line position modifier, when the container
// has one, places the lines and decides the height of n lines (the app's fixed 25-point
// lines). Text that does not fit the row limit or the height is cut; with a truncation
// type the last visible line ends (or starts) with the truncation token.
//
// The result answers hit tests (point to character index, point to highlight) and draws
// itself into a GraphicsContext.
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/geometry/geometry.h"
#include "platform/ui/text/attributed_string.h"

namespace ui {

class GraphicsContext;
class TextContainer;

// An unbounded container side.
inline constexpr double kTextContainerMaxSize = 0x100000;

enum class TextTruncationType { None, Start, End, Middle };

// The carets of a line: x before each of its characters and after the last, relative to the
// line's position. They are read from running sums of advances (the whole text's, shared by
// its lines; a truncated line's own), so a line holds no array of its own.
class LineCarets {
 public:
  LineCarets() = default;
  // The sums from `start` on, `count` carets.
  LineCarets(std::shared_ptr<const std::vector<double>> sums, size_t start, size_t count)
      : sums_(std::move(sums)), start_(start), count_(count) {}
  double operator[](size_t i) const { return (*sums_)[start_ + i] - (*sums_)[start_]; }
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }

 private:
  std::shared_ptr<const std::vector<double>> sums_;
  size_t start_ = 0, count_ = 0;
};

struct RichTextLine {
  Range range;            // the characters of the text on this line (hard break included)
  size_t row = 0;         // from 0
  Point position;         // the line's left end on its baseline, in the container
  double width = 0;       // advance of the visible characters (hanging spaces excluded)
  double ascent = 0;      // above the baseline
  double descent = 0;     // below the baseline, positive
  double leading = 0;
  // x of the caret before each character of `range` and after the last one, relative to
  // position.x (range.length + 1 values).
  LineCarets carets;
  // The truncated line's own text (visible part and token) when the line was truncated.
  std::shared_ptr<const AttributedString> truncated;
  LineCarets truncatedCarets;
  size_t truncatedPrefix = 0;  // how many of the truncated text's characters are the line's own

  double top() const { return position.y - ascent; }
  double bottom() const { return position.y + descent; }
  Rect bounds() const { return Rect(position.x, top(), width, ascent + descent); }
};

// Moves lines after breaking: a hook of the container.
class TextLinePositionModifier {
 public:
  virtual ~TextLinePositionModifier() = default;
  // Sets each line's position (usually its baseline y from its row).
  virtual void modifyLines(std::vector<RichTextLine>& lines, const AttributedString& text,
                           const TextContainer& container) const = 0;
  // The height that `count` lines take.
  virtual double heightForLineCount(size_t count) const = 0;
};

// Every line `lineHeight` high, its glyphs centred in it; n lines take n times the height.
class FixedLineHeightModifier : public TextLinePositionModifier {
 public:
  explicit FixedLineHeightModifier(double lineHeight) : lineHeight_(lineHeight) {}
  double lineHeight() const { return lineHeight_; }
  void modifyLines(std::vector<RichTextLine>& lines, const AttributedString& text,
                   const TextContainer& container) const override;
  double heightForLineCount(size_t count) const override { return lineHeight_ * static_cast<double>(count); }

 private:
  double lineHeight_;
};

class TextContainer {
 public:
  TextContainer() = default;
  explicit TextContainer(Size size, EdgeInsets insets = {}) : size(size), insets(insets) {}
  static TextContainer withWidth(double width) { return TextContainer(Size(width, kTextContainerMaxSize)); }

  Size size = {kTextContainerMaxSize, kTextContainerMaxSize};
  EdgeInsets insets;
  size_t maximumNumberOfRows = 0;  // 0: no limit
  LineBreakMode lineBreakMode = LineBreakMode::WordWrap;  // WordWrap or CharWrap
  TextTruncationType truncationType = TextTruncationType::None;
  // Put where text was cut; by default an ellipsis in the attributes of the cut text.
  std::optional<AttributedString> truncationToken;
  std::shared_ptr<const TextLinePositionModifier> linePositionModifier;
};

class RichTextLayout {
 public:
  static std::shared_ptr<const RichTextLayout> layout(const TextContainer& container, const AttributedString& text);

  const TextContainer& container() const { return container_; }
  const AttributedString& text() const { return text_; }
  const std::vector<RichTextLine>& lines() const { return lines_; }
  size_t rowCount() const { return lines_.size(); }
  // The characters shown (less than the text when cut).
  Range visibleRange() const { return visibleRange_; }
  bool isTruncated() const { return truncated_; }
  // The box of every line, in the container.
  Rect textBoundingRect() const { return boundingRect_; }
  // What the text needs, insets included, each side rounded up to a whole point; with a
  // line position modifier the height is the modifier's height for the rows plus the
  // vertical insets.
  Size textBoundingSize() const { return boundingSize_; }

  // ---- Hit testing (container coordinates) -------------------------------------------------
  // The character index nearest to a point (a caret position from 0 to the length), or
  // base::kNotFound when nothing is laid out.
  size_t closestPosition(const Point& point) const;
  // The index of the character under the point, or kNotFound when the point is on no glyph.
  size_t characterIndexAt(const Point& point) const;
  // The highlight under the point and its range.
  std::shared_ptr<const TextHighlight> highlightAt(const Point& point, Range* range = nullptr) const;
  // The boxes of a range, one per line it touches.
  std::vector<Rect> rectsForRange(Range range) const;
  // The caret box before a character index.
  Rect caretRect(size_t index) const;

  // ---- Attachments -----------------------------------------------------------------------
  struct PlacedAttachment {
    std::shared_ptr<const TextAttachment> attachment;
    size_t index = 0;
    Rect frame;  // the content's box (insets applied), in the container
  };
  const std::vector<PlacedAttachment>& attachments() const { return attachments_; }

  // ---- Drawing ---------------------------------------------------------------------------
  // Draws at `origin` (the container's top-left corner): background borders, the pressed
  // look of `pressedHighlight` over `pressedRange`, glyphs with shadows, image attachments.
  void draw(GraphicsContext& context, const Point& origin,
            const std::shared_ptr<const TextHighlight>& pressedHighlight = nullptr, Range pressedRange = {}) const;

 private:
  TextContainer container_;
  AttributedString text_;
  std::vector<RichTextLine> lines_;
  std::vector<PlacedAttachment> attachments_;
  Range visibleRange_;
  bool truncated_ = false;
  Rect boundingRect_;
  Size boundingSize_;

  friend struct LayoutBuilder;
};

// The default font of text without a font attribute.
Font defaultTextFont();

// Measurement of attributed text with the bounding-rect options (the attributed form of
// boundingRect in text_measure.h): word wrap at maxSize.width with UsesLineFragmentOrigin
// (else one line, the rectangle starting at minus the first font's ascender); with
// TruncatesLastVisibleLine only the lines that fit maxSize.height (at least one) count.
// Sizes are not rounded.
Rect boundingRect(const AttributedString& text, const Size& maxSize, DrawingOptions options);

}  // namespace ui
