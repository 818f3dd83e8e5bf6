/*
 * Keeps UTF-16 text plus a list of attribute runs whose lengths add up to the text length, in
 * storage that is copied before a write when shared. Queries walk the runs from the start, adding
 * up offsets. Edits clip the range, split runs at both ends so it covers whole runs, change or
 * replace those runs, and then merge drops empty runs and joins neighbours whose attributes are
 * all equal. TextAttributes tests, clears and compares its members one key at a time. enumerate
 * groups adjacent runs that agree on a single key, which effectiveRange, hasAttribute and
 * plainText build on.
 */
#include "platform/ui/text/attributed_string.h"

#include <algorithm>
#include <atomic>

#include "platform/base/text.h"

namespace ui {

using base::text::toUTF16;
using base::text::toUTF8;

// ---- TextAttributes ------------------------------------------------------------------------

bool TextAttributes::has(TextAttribute key) const {
  switch (key) {
    case TextAttribute::Font: return font.has_value();
    case TextAttribute::Color: return color.has_value();
    case TextAttribute::ParagraphStyle: return paragraphStyle.has_value();
    case TextAttribute::Shadow: return shadow.has_value();
    // Pointer attributes count as present when non-null; optional ones when engaged.
    case TextAttribute::BackgroundBorder: return backgroundBorder != nullptr;
    case TextAttribute::Highlight: return highlight != nullptr;
    case TextAttribute::Attachment: return attachment != nullptr;
    case TextAttribute::Binding: return binding != nullptr;
    case TextAttribute::BackedString: return backedString != nullptr;
  }
  // Reached only for a value outside the listed keys.
  return false;
}

void TextAttributes::remove(TextAttribute key) {
  switch (key) {
    case TextAttribute::Font: font.reset(); break;
    case TextAttribute::Color: color.reset(); break;
    case TextAttribute::ParagraphStyle: paragraphStyle.reset(); break;
    case TextAttribute::Shadow: shadow.reset(); break;
    case TextAttribute::BackgroundBorder: backgroundBorder.reset(); break;
    case TextAttribute::Highlight: highlight.reset(); break;
    case TextAttribute::Attachment: attachment.reset(); break;
    case TextAttribute::Binding: binding.reset(); break;
    case TextAttribute::BackedString: backedString.reset(); break;
  }
}

bool TextAttributes::same(const TextAttributes& a, const TextAttributes& b, TextAttribute key) {
  switch (key) {
    case TextAttribute::Font: return a.font == b.font;
    case TextAttribute::Color: return a.color == b.color;
    case TextAttribute::ParagraphStyle: return a.paragraphStyle == b.paragraphStyle;
    case TextAttribute::Shadow: return a.shadow == b.shadow;
    // shared_ptr comparison is by identity: two distinct objects with equal contents count as
    // different.
    case TextAttribute::BackgroundBorder: return a.backgroundBorder == b.backgroundBorder;
    case TextAttribute::Highlight: return a.highlight == b.highlight;
    case TextAttribute::Attachment: return a.attachment == b.attachment;
    case TextAttribute::Binding: return a.binding == b.binding;
    case TextAttribute::BackedString: return a.backedString == b.backedString;
  }
  return true;
}

bool TextAttributes::operator==(const TextAttributes& other) const {
  // Equality is same() over all nine keys, so a new key has to be added to this list as well as to
  // the three switches.
  for (auto key : {TextAttribute::Font, TextAttribute::Color, TextAttribute::ParagraphStyle, TextAttribute::Shadow,
                   TextAttribute::BackgroundBorder, TextAttribute::Highlight, TextAttribute::Attachment,
                   TextAttribute::Binding, TextAttribute::BackedString})
    if (!same(*this, other, key)) return false;
  return true;
}

// ---- AttributedString ----------------------------------------------------------------------

const AttributedString::Storage& AttributedString::emptyStorage() {
  // One function-local empty storage, built on first use and never written, stands in for a string
  // that has none.
  static const Storage kEmpty;
  return kEmpty;
}

AttributedString::Storage& AttributedString::mutableData() {
  // Copy-on-write. No storage gets a new empty one; shared storage is copied so other holders keep
  // their contents; storage held only here is written in place.
  if (!data_) {
    data_ = std::make_shared<Storage>();
  } else if (data_.use_count() > 1) {
    data_ = std::make_shared<Storage>(*data_);
  } else {
    // The last other holder let go: its reads come before this string's writes.
    std::atomic_thread_fence(std::memory_order_acquire);
  }
  return *data_;
}

AttributedString::AttributedString(std::string_view utf8, TextAttributes attributes) {
  // Empty text leaves the string without storage or runs.
  if (utf8.empty()) return;
  Storage& d = mutableData();
  d.text = toUTF16(utf8);
  // Guards against a conversion that yields no units, so a run is never longer than the text.
  if (!d.text.empty()) d.runs.push_back({d.text.size(), std::move(attributes)});
}

AttributedString AttributedString::fromUTF16(std::u16string text, TextAttributes attributes) {
  AttributedString s;
  if (text.empty()) return s;
  Storage& d = s.mutableData();
  d.text = std::move(text);
  d.runs.push_back({d.text.size(), std::move(attributes)});
  return s;
}

AttributedString AttributedString::attachmentString(std::shared_ptr<const TextAttachment> attachment,
                                                    std::optional<Font> font) {
  TextAttributes attributes;
  attributes.attachment = std::move(attachment);
  attributes.font = std::move(font);
  // Uses a single kAttachmentCharacter unit carrying the attachment and the optional font.
  return fromUTF16(std::u16string(1, kAttachmentCharacter), std::move(attributes));
}

std::string AttributedString::string() const { return toUTF8(data().text); }

Range AttributedString::clip(Range range) const {
  const size_t size = length();
  // Clamps the location to the end so the subtraction below cannot wrap. With length 10, {8,5}
  // becomes {8,2} and {12,3} becomes {10,0}.
  size_t location = std::min(range.location, size);
  size_t length = std::min(range.length, size - location);
  return {location, length};
}

TextAttributes AttributedString::attributesAt(size_t index, Range* effective) const {
  size_t start = 0;
  for (const Run& run : data().runs) {
    // Uses a linear walk. An index at or past the end gives empty attributes and effective range
    // {length, 0}.
    if (index < start + run.length) {
      if (effective) *effective = {start, run.length};
      return run.attributes;
    }
    start += run.length;
  }
  if (effective) *effective = {length(), 0};
  return {};
}

void AttributedString::forEachRun(const std::function<void(const TextAttributes&, Range)>& body) const {
  size_t start = 0;
  for (const Run& run : data().runs) {
    body(run.attributes, {start, run.length});
    start += run.length;
  }
}

Range AttributedString::effectiveRange(TextAttribute key, size_t index) const {
  // Keeps {index, 0} when the index lies outside the text.
  Range found{index, 0};
  enumerate(key, range(), [&](const TextAttributes&, Range r, bool& stop) {
    if (r.contains(index)) {
      found = r;
      stop = true;
    }
  });
  return found;
}

void AttributedString::enumerate(TextAttribute key, Range range,
                                 const std::function<void(const TextAttributes&, Range, bool& stop)>& body) const {
  range = clip(range);
  if (range.length == 0) return;
  size_t start = 0;
  const TextAttributes* current = nullptr;
  size_t currentStart = 0;
  bool stop = false;
  for (const Run& run : data().runs) {
    size_t runEnd = start + run.length;
    size_t a = std::max(start, range.location), b = std::min(runEnd, range.end());
    if (a < b) {
      // Runs that agree on the key extend one span. With runs [3 bold red][4 bold blue], Font
      // gives {0,7} and Color gives {0,3},{3,4}. The attributes passed are those of the span's
      // first run.
      if (current && TextAttributes::same(*current, run.attributes, key)) {
        // extends the current span
      } else {
        if (current) {
          body(*current, {currentStart, a - currentStart}, stop);
          if (stop) return;
        }
        current = &run.attributes;
        currentStart = a;
      }
    }
    start = runEnd;
    // Runs past the range end are never visited.
    if (start >= range.end()) break;
  }
  // The last span ends at the range end; its stop flag has nothing left to stop.
  if (current) body(*current, {currentStart, range.end() - currentStart}, stop);
}

bool AttributedString::hasAttribute(TextAttribute key, Range range) const {
  bool found = false;
  enumerate(key, range, [&](const TextAttributes& a, Range, bool& stop) {
    if (a.has(key)) found = stop = true;
  });
  return found;
}

// Returns the index of the run that starts at index, splitting the run that straddles it. Runs
// [5][5] split at 7 become [5][2][3] and return 2. An index at the end returns runs.size().
size_t AttributedString::splitAt(size_t index) {
  std::vector<Run>& runs = mutableData().runs;
  size_t start = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    if (index == start) return i;
    if (index < start + runs[i].length) {
      Run tail{start + runs[i].length - index, runs[i].attributes};
      runs[i].length = index - start;
      runs.insert(runs.begin() + static_cast<long>(i) + 1, std::move(tail));
      return i + 1;
    }
    start += runs[i].length;
  }
  return runs.size();
}

void AttributedString::merge() {
  std::vector<Run>& runs = mutableData().runs;
  std::vector<Run> merged;
  for (Run& run : runs) {
    if (run.length == 0) continue;
    // Neighbours merge only when all nine attributes are equal, pointer attributes by identity.
    if (!merged.empty() && merged.back().attributes == run.attributes) {
      merged.back().length += run.length;
    } else {
      merged.push_back(std::move(run));
    }
  }
  runs = std::move(merged);
}

void AttributedString::modify(Range range, const std::function<void(TextAttributes&)>& change) {
  range = clip(range);
  if (range.length == 0) return;
  // Split at the start first. The second split inserts only after the run holding the end, which
  // lies at or after first, so first stays valid.
  size_t first = splitAt(range.location);
  size_t last = splitAt(range.end());
  std::vector<Run>& runs = mutableData().runs;
  for (size_t i = first; i < last; ++i) change(runs[i].attributes);
  // Folds runs that the change made equal back into their neighbours.
  merge();
}

// Each setter applies the value to the given range, or the whole string when none is given;
// setColor(red) with no range colours all of it.
#define KESTREL_SETTER(Name, Type, member)                                       \
  void AttributedString::Name(Type value, std::optional<Range> range) {         \
    modify(range.value_or(this->range()), [&](TextAttributes& a) { a.member = value; }); \
  }
KESTREL_SETTER(setFont, const Font&, font)
KESTREL_SETTER(setColor, const Color&, color)
KESTREL_SETTER(setParagraphStyle, const ParagraphStyle&, paragraphStyle)
KESTREL_SETTER(setShadow, const TextShadow&, shadow)
KESTREL_SETTER(setBackgroundBorder, std::shared_ptr<const TextBorder>, backgroundBorder)
KESTREL_SETTER(setHighlight, std::shared_ptr<const TextHighlight>, highlight)
KESTREL_SETTER(setBinding, std::shared_ptr<const TextBinding>, binding)
KESTREL_SETTER(setBackedString, std::shared_ptr<const TextBackedString>, backedString)
#undef KESTREL_SETTER

void AttributedString::removeAttribute(TextAttribute key, std::optional<Range> range) {
  modify(range.value_or(this->range()), [key](TextAttributes& a) { a.remove(key); });
}

void AttributedString::replace(Range range, const AttributedString& replacement) {
  range = clip(range);
  // Held apart from this string's storage, which may be the replacement's and may be copied.
  const auto kept = replacement.data_;
  // A replacement without storage reads as empty, so the range is simply deleted.
  const Storage& other = kept ? *kept : emptyStorage();
  size_t first = splitAt(range.location);
  size_t last = splitAt(range.end());
  Storage& d = mutableData();
  // Drops the runs covering the range and inserts the replacement's runs. Because those add up to
  // the replacement's text length, the total still matches after the text splice.
  d.runs.erase(d.runs.begin() + static_cast<long>(first), d.runs.begin() + static_cast<long>(last));
  d.runs.insert(d.runs.begin() + static_cast<long>(first), other.runs.begin(), other.runs.end());
  d.text.replace(range.location, range.length, other.text);
  merge();
}

void AttributedString::replace(Range range, std::string_view utf8) {
  range = clip(range);
  // New plain text takes the attributes of the character before the range, or of the first
  // character at location 0, minus the per-object attributes. Typing after a highlight or
  // attachment therefore does not extend it.
  TextAttributes attributes = attributesAt(range.location > 0 ? range.location - 1 : 0);
  attributes.highlight.reset();
  attributes.attachment.reset();
  attributes.binding.reset();
  attributes.backedString.reset();
  replace(range, AttributedString(utf8, std::move(attributes)));
}

AttributedString AttributedString::substring(Range range) const {
  range = clip(range);
  // The full range returns the string itself without rebuilding runs.
  if (range.location == 0 && range.length == length()) return *this;
  AttributedString out;
  if (range.length == 0) return out;
  Storage& d = out.mutableData();
  d.text = data().text.substr(range.location, range.length);
  size_t start = 0;
  for (const Run& run : data().runs) {
    size_t a = std::max(start, range.location), b = std::min(start + run.length, range.end());
    // Each run overlapping the range is kept, trimmed to the overlap.
    if (a < b) d.runs.push_back({b - a, run.attributes});
    start += run.length;
  }
  return out;
}

std::string AttributedString::plainText(std::optional<Range> range) const {
  std::u16string units;
  std::string out;
  // Spans grouped by backedString identity. A backed span emits its stored string, and other spans
  // emit their text without attachment characters. The UTF-16 buffer is flushed before each backed
  // string to keep the order.
  enumerate(TextAttribute::BackedString, range.value_or(this->range()), [&](const TextAttributes& a, Range r, bool&) {
    if (a.backedString) {
      // A backed range copies whole, even when the range cuts into it.
      out += toUTF8(units);
      units.clear();
      out += a.backedString->string;
      return;
    }
    const std::u16string& text = data().text;
    for (size_t i = r.location; i < r.end(); ++i)
      if (text[i] != kAttachmentCharacter) units.push_back(text[i]);
  });
  out += toUTF8(units);
  return out;
}

bool AttributedString::operator==(const AttributedString& other) const {
  const Storage &a = data(), &b = other.data();
  // The same storage object is equal without further comparison.
  if (&a == &b) return true;
  // Compares run by run, so this relies on both strings having merged their runs the same way.
  if (a.text != b.text || a.runs.size() != b.runs.size()) return false;
  for (size_t i = 0; i < a.runs.size(); ++i)
    if (a.runs[i].length != b.runs[i].length || !(a.runs[i].attributes == b.runs[i].attributes)) return false;
  return true;
}

}  // namespace ui
