#pragma once
// Break opportunities of UTF-16 text from ICU: where a line may wrap (line break iteration,
// which already allows a break between any two CJK ideographs) and where characters
// (grapheme clusters) begin. Thread-safe.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace ui {

// A character that ends a line wherever it stands: "\n", "\r", U+2028, U+2029 or U+0085.
inline bool isHardBreak(char32_t c) { return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029 || c == 0x85; }

// opportunities[i] is true when a line may start at index i (i from 0 to text.size()).
std::vector<bool> lineBreakOpportunities(std::u16string_view text);
// The same opportunities asked where a line would end: between the common CJK characters they
// are told without ICU; elsewhere ICU works out only the boundaries a few characters before
// each position asked (from where its rules can start safely), not every boundary of the text,
// and keeps no table of them. ICU is set up when first asked. The text must outlive the finder.
class LineBreakFinder {
 public:
  explicit LineBreakFinder(std::u16string_view text);
  ~LineBreakFinder();
  LineBreakFinder(const LineBreakFinder&) = delete;
  LineBreakFinder& operator=(const LineBreakFinder&) = delete;
  // The last index in (after, upTo] where a line may start, or `after` when there is none.
  std::size_t lastBetween(std::size_t after, std::size_t upTo);

 private:
  struct Impl;
  Impl& icu();
  std::u16string_view text_;
  std::unique_ptr<Impl> impl_;
};

// boundaries[i] is true when a grapheme cluster starts (or the text ends) at index i.
std::vector<bool> graphemeBoundaries(std::u16string_view text);
// Whether every code unit is a grapheme of its own, so that every position is a boundary (as
// the character iterator would find): no surrogates, no CR LF pair, and every character one
// that the grapheme rules never join to a neighbour (Other, or a control that breaks on both
// sides). Most texts pass, and this is several times cheaper than iterating.
bool everyUnitIsAGrapheme(std::u16string_view text);
// A code unit that is a grapheme of its own whatever stands beside it, known without asking
// ICU: below U+0300 (but CR, which joins a following LF), the CJK ideographs, the CJK
// punctuation before the ideographic tone marks and the full-width forms. A text of such
// units passes everyUnitIsAGrapheme. (A bit per unit of the BMP, read without a branch.)
extern const std::array<std::uint64_t, 1024> kStandsAloneAsAGrapheme;
inline bool standsAloneAsAGrapheme(char16_t u) { return (kStandsAloneAsAGrapheme[u >> 6] >> (u & 63)) & 1; }

}  // namespace ui
