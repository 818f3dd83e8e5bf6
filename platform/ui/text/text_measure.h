#pragma once
// Plain-text measurement and line breaking with one font.
//
// Lines break at hard line breaks ("\n", "\r\n", "\r", U+2028, U+2029); when a width is
// given they also wrap: by word (after spaces, and on either side of a wide CJK character
// or emoji) or by character. Spaces at a wrap hang past the edge and are not measured.
// A line whose advance exceeds the width by less than 1/1000 point still fits.
#include <string>
#include <vector>

#include "platform/ui/geometry/geometry.h"
#include "platform/ui/text/font.h"

namespace ui {

enum class TextAlignment { Left, Center, Right, Justified, Natural };

enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

// Options of boundingRect, combined with |.
enum class DrawingOptions : unsigned {
  None = 0,
  UsesLineFragmentOrigin = 1,    // lay the text out in lines from the top-left corner
  UsesFontLeading = 2,           // add the font's leading to each line
  TruncatesLastVisibleLine = 4,  // cut the text at the lines that fit the height
};
constexpr DrawingOptions operator|(DrawingOptions a, DrawingOptions b) {
  return static_cast<DrawingOptions>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool hasOption(DrawingOptions set, DrawingOptions flag) {
  return (static_cast<unsigned>(set) & static_cast<unsigned>(flag)) != 0;
}

// The ellipsis put in place of truncated text.
inline constexpr const char* kEllipsis = "\u2026";

struct TextLine {
  std::string text;  // what is drawn on the line (an ellipsis included when truncated)
  double width = 0;  // its advance, hanging spaces excluded
};

struct TextLayout {
  std::vector<TextLine> lines;
  double lineHeight = 0;
  // Widest line by the line count times the line height.
  Size size;
  // Text was left out (by the line limit) or cut to the width.
  bool truncated = false;
};

// Sum of the advances of a text on one line (line breaks take no room).
double textWidth(const std::string& text, const Font& font);

// Size of the text without wrapping: the widest hard line by the number of hard lines
// times the font's line height. The empty text gives zero.
Size textSize(const std::string& text, const Font& font);

// Lays the text out within `maxWidth` (0 or less: unbounded) and at most `maxLines` lines
// (0: unlimited). The line break mode decides how lines wrap (CharWrap by character, every
// other mode by word) and what happens to the last line when text is left out or a line
// is wider than the width: TruncateTail, TruncateHead and TruncateMiddle put an ellipsis
// at that end or in the middle; the other modes cut the line. `lineSpacing` is added
// between lines.
TextLayout layoutText(const std::string& text, const Font& font, double maxWidth, int maxLines = 0,
                      LineBreakMode mode = LineBreakMode::WordWrap, double lineSpacing = 0,
                      bool includeLeading = false);

// The rectangle the text takes when drawn in an area of `maxSize` (unbounded sides may be
// given as a large number):
//  - with UsesLineFragmentOrigin, lines word-wrap at maxSize.width and the rectangle starts
//    at (0, 0); with TruncatesLastVisibleLine too, only the lines that fit maxSize.height
//    (at least one) are counted and the last one is truncated at its tail;
//  - without it, the text is one line whose rectangle starts at (0, -ascender);
//  - UsesFontLeading adds the font's leading to the line height.
// Sizes are not rounded; callers that want whole points use Size::ceiled.
Rect boundingRect(const std::string& text, const Size& maxSize, DrawingOptions options, const Font& font);

}  // namespace ui
