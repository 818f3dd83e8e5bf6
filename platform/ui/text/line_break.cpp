#include "platform/ui/text/line_break.h"

#include <algorithm>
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


}  // namespace

// The thread's line iterator over the text while no other finder of the thread holds it;
// otherwise (a layout inside another's) an iterator of its own. Made when ICU is first asked.
struct LineBreakFinder::Impl {
  icu::BreakIterator* it = nullptr;
  std::unique_ptr<icu::BreakIterator> own;
  UText ut = UTEXT_INITIALIZER;
  bool open = false;  // `ut` holds the text and the iterator reads it
  bool shared = false;
  std::vector<bool> all;  // when ICU cannot be asked: every opportunity, worked out at once
  static thread_local bool threadIteratorTaken;
};
thread_local bool LineBreakFinder::Impl::threadIteratorTaken = false;

LineBreakFinder::LineBreakFinder(std::u16string_view text) : text_(text) {}

LineBreakFinder::~LineBreakFinder() {
  if (!impl_) return;
  if (impl_->open) {
    // The iterator must not keep pointing at the caller's text.
    impl_->it->setText(icu::UnicodeString());
    utext_close(&impl_->ut);
  }
  if (impl_->shared) Impl::threadIteratorTaken = false;
}

LineBreakFinder::Impl& LineBreakFinder::icu() {
  if (impl_) return *impl_;
  impl_ = std::make_unique<Impl>();
  icu::BreakIterator* prototype = iteratorFor(Kind::Line);
  if (prototype && !Impl::threadIteratorTaken) {
    impl_->it = prototype;
    impl_->shared = Impl::threadIteratorTaken = true;
  } else if (prototype) {
    impl_->own.reset(prototype->clone());
    impl_->it = impl_->own.get();
  }
  UErrorCode status = U_ZERO_ERROR;
  if (impl_->it) {
    utext_openUChars(&impl_->ut, reinterpret_cast<const UChar*>(text_.data()), static_cast<int64_t>(text_.size()),
                     &status);
    if (U_SUCCESS(status)) {
      impl_->open = true;
      impl_->it->setText(&impl_->ut, status);
    }
  }
  if (!impl_->it || U_FAILURE(status)) {
    impl_->all = lineBreakOpportunities(text_);
    if (impl_->open) utext_close(&impl_->ut);
    impl_->open = false;
  }
  return *impl_;
}

namespace {

// What the line-breaking rules make of the common CJK characters, told without ICU: the
// ideographs (class ID); the closing and ending marks, before which no line starts (CL, EX,
// NS: 、。，．！？：；）」』》〉】); the opening marks, after which no line starts (OP: （「『《〈【).
enum class CjkBreakClass : std::uint8_t { Other, Ideograph, Closing, Opening };
CjkBreakClass cjkBreakClassOf(char16_t u) {
  if ((u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF)) return CjkBreakClass::Ideograph;
  switch (u) {
    case 0x3001: case 0x3002: case 0xFF0C: case 0xFF0E: case 0xFF01: case 0xFF1F: case 0xFF1A: case 0xFF1B:
    case 0xFF09: case 0x300D: case 0x300F: case 0x300B: case 0x3009: case 0x3011:
      return CjkBreakClass::Closing;
    case 0xFF08: case 0x300C: case 0x300E: case 0x300A: case 0x3008: case 0x3010:
      return CjkBreakClass::Opening;
    default:
      return CjkBreakClass::Other;
  }
}

}  // namespace

std::size_t LineBreakFinder::lastBetween(std::size_t after, std::size_t upTo) {
  upTo = std::min(upTo, text_.size());
  if (upTo <= after) return after;
  // Between two of the common CJK characters a line may start unless the second closes or the
  // first opens, whatever stands around them: those positions are told here, from the end back.
  if (upTo < text_.size()) {
    for (std::size_t p = upTo; p > after; --p) {
      CjkBreakClass before = cjkBreakClassOf(text_[p - 1]), at = cjkBreakClassOf(text_[p]);
      if (before == CjkBreakClass::Other || at == CjkBreakClass::Other) {
        upTo = p;  // ICU tells the rest
        break;
      }
      if (at != CjkBreakClass::Closing && before != CjkBreakClass::Opening) return p;
      if (p == after + 1) return after;
    }
  }
  Impl& impl = icu();
  if (!impl.open) {
    while (upTo > after && !impl.all[upTo]) --upTo;
    return upTo;
  }
  // From a few units back, further back while nothing is found. (Forward from an index, ICU's
  // "following", finds what iterating the whole text finds; going back from one, its
  // "preceding", can miss a boundary, around addresses for one.)
  constexpr std::size_t kLookBack = 8;
  icu::BreakIterator& it = *impl.it;
  for (std::size_t reach = kLookBack;; reach *= 2) {
    std::size_t from = upTo - after > reach ? upTo - reach : after + 1;
    std::size_t found = after;
    int32_t b = it.following(static_cast<int32_t>(from) - 1);  // the first boundary at or after `from`
    while (b != icu::BreakIterator::DONE && static_cast<std::size_t>(b) <= upTo) {
      found = static_cast<std::size_t>(b);
      b = it.next();
    }
    if (found > after || from == after + 1) return found;
  }
}

namespace {
constexpr bool standsAloneOfItself(char16_t u) {
  return (u < 0x0300 && u != u'\r') || (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF) ||
         (u >= 0x3000 && u <= 0x3029) || (u >= 0xFF01 && u <= 0xFF60);
}
constexpr std::array<std::uint64_t, 1024> standsAloneBits() {
  std::array<std::uint64_t, 1024> bits{};
  for (unsigned u = 0; u < 0x10000; ++u)
    if (standsAloneOfItself(static_cast<char16_t>(u))) bits[u >> 6] |= std::uint64_t{1} << (u & 63);
  return bits;
}
}  // namespace

constexpr std::array<std::uint64_t, 1024> kStandsAloneAsAGrapheme = standsAloneBits();

bool everyUnitIsAGrapheme(std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t u = text[i];
    if (u == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') return false;
    if (u < 0x0300) continue;  // no extending, joining or prepended character below U+0300
    if (standsAloneAsAGrapheme(u)) continue;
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
