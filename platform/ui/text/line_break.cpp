#include "platform/ui/text/line_break.h"

#include <memory>
#include <mutex>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

namespace ui {

namespace {

enum class Kind { Line, Character };

// ICU iterators are costly to make and not thread-safe: one prototype of each kind is made
// once and cloned per thread.
icu::BreakIterator* iteratorFor(Kind kind) {
  static std::once_flag once;
  static icu::BreakIterator* prototypes[2] = {nullptr, nullptr};
  std::call_once(once, [] {
    UErrorCode status = U_ZERO_ERROR;
    prototypes[0] = icu::BreakIterator::createLineInstance(icu::Locale("zh"), status);
    if (U_FAILURE(status)) prototypes[0] = nullptr;
    status = U_ZERO_ERROR;
    prototypes[1] = icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status);
    if (U_FAILURE(status)) prototypes[1] = nullptr;
  });
  thread_local std::unique_ptr<icu::BreakIterator> mine[2];
  int slot = kind == Kind::Line ? 0 : 1;
  if (!mine[slot] && prototypes[slot]) mine[slot].reset(prototypes[slot]->clone());
  return mine[slot].get();
}

std::vector<bool> boundaries(std::u16string_view text, Kind kind) {
  std::vector<bool> out(text.size() + 1, false);
  out[0] = true;
  out[text.size()] = true;
  icu::BreakIterator* it = iteratorFor(kind);
  if (!it) {
    std::fill(out.begin(), out.end(), true);
    return out;
  }
  UErrorCode status = U_ZERO_ERROR;
  UText* ut = utext_openUChars(nullptr, reinterpret_cast<const UChar*>(text.data()),
                               static_cast<int64_t>(text.size()), &status);
  if (U_FAILURE(status)) {
    std::fill(out.begin(), out.end(), true);
    return out;
  }
  it->setText(ut, status);
  for (int32_t p = it->first(); p != icu::BreakIterator::DONE; p = it->next()) {
    if (p >= 0 && static_cast<size_t>(p) <= text.size()) out[static_cast<size_t>(p)] = true;
  }
  // The iterator must not keep pointing at the caller's text.
  it->setText(icu::UnicodeString());
  utext_close(ut);
  return out;
}

// CJK ideographs, the CJK punctuation before the ideographic tone marks and the full-width
// forms: characters the grapheme rules never join, found without asking ICU.
bool graphemeOfItsOwn(char16_t u) {
  return (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF) || (u >= 0x3000 && u <= 0x3029) ||
         (u >= 0xFF01 && u <= 0xFF60);
}

}  // namespace

bool everyUnitIsAGrapheme(std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t u = text[i];
    if (u == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') return false;
    if (u < 0x0300) continue;  // no extending, joining or prepended character below U+0300
    if (graphemeOfItsOwn(u)) continue;
    if (u >= 0xD800 && u <= 0xDFFF) return false;
    auto kind = u_getIntPropertyValue(u, UCHAR_GRAPHEME_CLUSTER_BREAK);
    if (kind != U_GCB_OTHER && kind != U_GCB_CONTROL) return false;
  }
  return true;
}

std::vector<bool> lineBreakOpportunities(std::u16string_view text) { return boundaries(text, Kind::Line); }

std::vector<bool> graphemeBoundaries(std::u16string_view text) {
  if (everyUnitIsAGrapheme(text)) return std::vector<bool>(text.size() + 1, true);
  return boundaries(text, Kind::Character);
}

}  // namespace ui
