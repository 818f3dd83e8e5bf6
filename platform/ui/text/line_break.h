#pragma once
// Break opportunities of UTF-16 text from ICU: where a line may wrap (line break iteration,
// which already allows a break between any two CJK ideographs) and where characters
// (grapheme clusters) begin. Thread-safe.
#include <string_view>
#include <vector>

namespace ui {

// A character that ends a line wherever it stands: "\n", "\r", U+2028, U+2029 or U+0085.
inline bool isHardBreak(char32_t c) { return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029 || c == 0x85; }

// opportunities[i] is true when a line may start at index i (i from 0 to text.size()).
std::vector<bool> lineBreakOpportunities(std::u16string_view text);
// boundaries[i] is true when a grapheme cluster starts (or the text ends) at index i.
std::vector<bool> graphemeBoundaries(std::u16string_view text);
// Whether every code unit is a grapheme of its own, so that every position is a boundary (as
// the character iterator would find): no surrogates, no CR LF pair, and every character one
// that the grapheme rules never join to a neighbour (Other, or a control that breaks on both
// sides). Most texts pass, and this is several times cheaper than iterating.
bool everyUnitIsAGrapheme(std::u16string_view text);

}  // namespace ui
