#include "platform/ui/text/rich_text_layout.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

#include "platform/ui/image/graphics_context.h"
#include "platform/ui/text/glyph_renderer.h"
#include "platform/ui/text/line_break.h"

namespace ui {

namespace {

constexpr double kFitTolerance = 1e-3;
constexpr char16_t kEllipsisUnit = u'\u2026';

bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
bool isHangingSpace(char16_t u) { return u == ' ' || u == '\t' || u == 0x3000; }

char32_t codePointAt(const std::u16string& t, size_t i) {
  char16_t u = t[i];
  if (isHighSurrogate(u) && i + 1 < t.size() && isLowSurrogate(t[i + 1]))
    return 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(t[i + 1]) - 0xDC00);
  if (isHighSurrogate(u) || isLowSurrogate(u)) return 0xFFFD;
  return u;
}

struct Metrics {
  double ascent = 0, descent = 0, leading = 0;
};

Metrics fontMetrics(const FontBackend& backend, const Font& font) {
  FontMetrics m = backend.metrics(font);
  return {m.ascender, -m.descender, m.leading};
}

// The font of text without a font attribute, made once.
const Font& theDefaultTextFont() {
  static const Font font = Font::system(Font::kDefaultSize);
  return font;
}

// The text's runs by where they start, each with its vertical metrics (its font's, or its
// attachment's), for reading the attributes at an index without copying them or walking the
// runs from the start each time.
class RunIndex {
 public:
  RunIndex(const AttributedString& text, const FontBackend& backend) : length_(text.length()) {
    const size_t count = text.runCount();
    runs_.reserve(count);
    size_t start = 0;
    for (size_t r = 0; r < count; start += text.runLength(r), ++r) {
      const size_t length = text.runLength(r);
      if (length == 0) continue;
      const TextAttributes& a = text.runAttributes(r);
      Metrics m;
      if (a.attachment) {
        attachmentUnits_ += length;
        m = {std::max(0.0, a.attachment->ascent), std::max(0.0, a.attachment->descent), 0};
      } else {
        // Asked per run: cheaper than telling whether two runs' fonts are the same (by name).
        m = fontMetrics(backend, a.font ? *a.font : theDefaultTextFont());
      }
      runs_.push_back({start, &a, m});
    }
  }
  size_t count() const { return runs_.size(); }
  // How many characters are attachments.
  size_t attachmentUnits() const { return attachmentUnits_; }
  // The run holding `index` (the run count past the end).
  size_t runAt(size_t index) const {
    if (index >= length_) return runs_.size();
    auto after = std::upper_bound(runs_.begin(), runs_.end(), index,
                                  [](size_t i, const Entry& e) { return i < e.start; });
    return static_cast<size_t>(after - runs_.begin()) - 1;
  }
  // The same, walking on from run `from` when it starts at or before `index`: for indices
  // taken in order (line by line), which makes the walks together one pass over the runs.
  size_t runAt(size_t index, size_t from) const {
    if (index >= length_) return runs_.size();
    if (from >= runs_.size() || runs_[from].start > index) return runAt(index);
    while (from + 1 < runs_.size() && runs_[from + 1].start <= index) ++from;
    return from;
  }
  // The attributes at `index` (none past the end).
  const TextAttributes& at(size_t index) const { return attributesOf(runAt(index)); }
  const TextAttributes& attributesOf(size_t run) const {
    static const TextAttributes kNone;
    return run < runs_.size() ? *runs_[run].attributes : kNone;
  }
  size_t runStart(size_t run) const { return runs_[run].start; }
  size_t runEnd(size_t run) const { return run + 1 < runs_.size() ? runs_[run + 1].start : length_; }
  // The largest ascent, descent and leading of the characters [start, end) (not empty);
  // `from` as in runAt.
  Metrics metricsOver(size_t start, size_t end, size_t from = SIZE_MAX) const {
    Metrics m;
    for (size_t r = runAt(start, from); r < runs_.size() && runs_[r].start < end; ++r) {
      m.ascent = std::max(m.ascent, runs_[r].metrics.ascent);
      m.descent = std::max(m.descent, runs_[r].metrics.descent);
      m.leading = std::max(m.leading, runs_[r].metrics.leading);
    }
    return m;
  }

 private:
  struct Entry {
    size_t start;
    const TextAttributes* attributes;
    Metrics metrics;
  };
  size_t length_;
  std::vector<Entry> runs_;
  size_t attachmentUnits_ = 0;
};

// The advance of every code unit: each run measured with one backend call. `alone` tells
// whether every unit of the text's characters is known to be a grapheme of its own (the
// check made as the units are read; false: ICU must be asked).
std::vector<double> measure(const AttributedString& text, const RunIndex& runs, const FontBackend& backend,
                            bool* alone = nullptr) {
  const std::u16string& t = text.utf16();
  std::vector<double> advance;
  advance.reserve(t.size() + 1);  // the room runningSums takes
  advance.resize(t.size());
  bool standAlone = true;
  char32_t previous = 0;
  // The run's code points that take an advance, and where each goes.
  std::vector<char32_t> codePoints;
  std::vector<size_t> at;
  std::vector<double> advances;
  for (size_t r = 0; r < runs.count(); ++r) {
    const TextAttributes& a = runs.attributesOf(r);
    const size_t begin = runs.runStart(r), end = std::min(runs.runEnd(r), t.size());
    if (a.attachment) {
      std::fill(advance.begin() + static_cast<long>(begin), advance.begin() + static_cast<long>(end),
                std::max(0.0, a.attachment->width));
      previous = 0;
      continue;
    }
    const Font& font = a.font ? *a.font : theDefaultTextFont();
    // Most runs hold no surrogate and no joiner: every unit is a code point measured in place.
    bool plain = previous != 0x200D;
    unsigned alone = 1;
    for (size_t i = begin; plain && i < end; ++i) {
      const char16_t u = t[i];
      plain = !(u >= 0xD800 && u <= 0xDFFF) && u != 0x200D;
      alone &= standsAloneAsAGrapheme(u);
    }
    standAlone = standAlone && alone;
    standAlone = standAlone && plain;
    if (plain) {
      if (end > begin) backend.advancesOfUnits(font, t.data() + begin, end - begin, advance.data() + begin);
      if (end > begin) previous = t[end - 1];
      continue;
    }
    codePoints.clear();
    at.clear();
    for (size_t i = begin; i < end; ++i) {
      if (isLowSurrogate(t[i]) && i > 0 && isHighSurrogate(t[i - 1])) continue;
      char32_t c = codePointAt(t, i);
      // A joined emoji sequence shows as its first part.
      if (previous != 0x200D) {
        codePoints.push_back(c);
        at.push_back(i);
      }
      previous = c;
    }
    advances.resize(codePoints.size());
    backend.advances(font, codePoints.data(), codePoints.size(), advances.data());
    for (size_t k = 0; k < at.size(); ++k) advance[at[k]] = advances[k];
  }
  if (alone) *alone = standAlone;
  return advance;
}

TextAlignment alignmentOf(const ParagraphStyle* style) { return style ? style->alignment : TextAlignment::Natural; }

// Advances turned into their running sums, in place: x before each unit from the first, and
// one more entry, x after the last.
std::shared_ptr<const std::vector<double>> runningSums(std::vector<double> advances) {
  double x = 0;
  for (double& a : advances) {
    double w = a;
    a = x;
    x += w;
  }
  advances.push_back(x);
  return std::make_shared<const std::vector<double>>(std::move(advances));
}

}  // namespace

Font defaultTextFont() { return theDefaultTextFont(); }

void FixedLineHeightModifier::modifyLines(std::vector<RichTextLine>& lines, const AttributedString&,
                                          const TextContainer& container) const {
  for (auto& line : lines) {
    double slotTop = container.insets.top + static_cast<double>(line.row) * lineHeight_;
    line.position.y = slotTop + (lineHeight_ - (line.ascent + line.descent)) / 2 + line.ascent;
  }
}

struct LayoutBuilder {
  RichTextLayout& out;
  const AttributedString& text;
  const std::u16string& t;
  const FontBackend& backend;
  const RunIndex runs;
  bool knownAlone = false;  // every unit is known to be a grapheme without asking ICU
  std::vector<double> advance;  // of every code unit
  // Once the lines are known: the running sums of the advances, x at each index from the
  // text's start (`advance` turned into them, one more entry), shared by the lines' carets.
  std::shared_ptr<const std::vector<double>> sums;
  // Where characters start: every unit when `unitGraphemes`, else where `graphemes` says.
  const bool unitGraphemes;
  std::vector<bool> graphemes;
  // Where lines may end, asked only where a line overflows (none with character wrapping).
  std::optional<LineBreakFinder> breaks;

  LayoutBuilder(RichTextLayout& layout, const FontBackend& backend)
      : out(layout),
        text(layout.text_),
        t(layout.text_.utf16()),
        backend(backend),
        runs(layout.text_, backend),
        advance(measure(text, runs, backend, &knownAlone)),
        unitGraphemes(knownAlone || everyUnitIsAGrapheme(t)) {
    if (!unitGraphemes) graphemes = graphemeBoundaries(t);
    if (out.container_.lineBreakMode != LineBreakMode::CharWrap) breaks.emplace(t);
  }

  mutable size_t lineRun = 0;  // the run where the last line made starts

  bool startsGrapheme(size_t i) const { return unitGraphemes || graphemes[i]; }

  size_t nextGrapheme(size_t i, size_t limit) const {
    size_t j = i + 1;
    while (j < limit && !startsGrapheme(j)) ++j;
    return std::min(j, limit);
  }

  // A line's characters [start, end), the visible ones ending at visibleEnd.
  struct LineSpan {
    size_t start, visibleEnd, end;
  };

  // A unit that ends a paragraph (isHardBreak).
  static bool endsParagraph(char16_t u) {
    // Without branches: text that mixes scripts would mispredict them.
    return (u == '\n') | (u == '\r') | (u == 0x85) | ((u | 1) == 0x2029);
  }

  // Adds the lines of the paragraph from `start` up to its break (or the text's end), wrapped
  // at `width`, and answers where it ends. A line that overflows at the character at `i` ends
  // at the last opportunity after its start and at or before `i`, else (or with character
  // wrapping) at `i`.
  size_t wrap(size_t start, double width, std::vector<LineSpan>& lines) {
    const size_t n = t.size();
    const double limit = width + kFitTolerance;
    size_t lineStart = start;
    for (;;) {
      double x = 0;
      size_t i = lineStart;
      // Where the line overflows (n: it does not), walked unit by unit or character by character.
      size_t overflow = n;
      if (unitGraphemes) {
        for (; i < n; ++i) {
          const char16_t u = t[i];
          if (endsParagraph(u)) break;
          const double w = advance[i];
          if (x + w > limit && i > lineStart && !isHangingSpace(u)) {
            overflow = i;
            break;
          }
          x += w;
        }
      } else {
        while (i < n && !endsParagraph(t[i])) {
          size_t next = nextGrapheme(i, n);
          double w = 0;
          for (size_t k = i; k < next; ++k) w += advance[k];
          if (x + w > limit && i > lineStart && !isHangingSpace(t[i])) {
            overflow = i;
            break;
          }
          x += w;
          i = next;
        }
      }
      if (overflow == n) {
        lines.push_back({lineStart, i, i});
        return i;
      }
      size_t lastBreak = breaks ? breaks->lastBetween(lineStart, overflow) : overflow;
      size_t stop = lastBreak > lineStart ? lastBreak : overflow;
      lines.push_back({lineStart, stop, stop});
      lineStart = stop;
    }
  }

  // Turns the advances into their running sums (in place: advance[i] becomes x before i).
  void sumAdvances() {
    sums = runningSums(std::move(advance));
    advance.clear();
  }
  double widthOf(size_t a, size_t b) const { return (*sums)[b] - (*sums)[a]; }

  RichTextLine makeLine(size_t start, size_t visibleEnd, size_t end) const {
    RichTextLine line;
    line.range = {start, end - start};
    line.carets = LineCarets(sums, start, end - start + 1);
    size_t last = visibleEnd;
    while (last > start && (isHangingSpace(t[last - 1]) || isHardBreak(t[last - 1]))) --last;
    line.width = widthOf(start, last);
    // The line's break counts only when it is the whole line.
    size_t contentEnd = end;
    if (end - start > 1)
      while (contentEnd > start && isHardBreak(t[contentEnd - 1])) --contentEnd;
    Metrics lm;
    if (contentEnd > start) {
      lineRun = runs.runAt(start, lineRun);
      lm = runs.metricsOver(start, contentEnd, lineRun);
    } else {
      // An empty line (an empty last paragraph) takes the font of the character before it.
      const TextAttributes& a = runs.at(start > 0 ? start - 1 : t.size());
      lm = fontMetrics(backend, a.font ? *a.font : theDefaultTextFont());
    }
    line.ascent = lm.ascent;
    line.descent = lm.descent;
    line.leading = lm.leading;
    return line;
  }

  // The truncation token in the attributes of the character at `index`.
  AttributedString token(size_t index) const {
    if (out.container_.truncationToken) return *out.container_.truncationToken;
    TextAttributes a = index < t.size() ? text.attributesAt(index) : TextAttributes();
    a.highlight.reset();
    a.attachment.reset();
    a.binding.reset();
    a.backedString.reset();
    a.backgroundBorder.reset();
    return AttributedString::fromUTF16(std::u16string(1, kEllipsisUnit), a);
  }

  double advanceOf(const AttributedString& s) const {
    double w = 0;
    for (double a : measure(s, RunIndex(s, backend), backend)) w += a;
    return w;
  }

  // Cuts the line's characters (from its start to `end`) to the width with the token.
  void truncate(RichTextLine& line, size_t end, double width) const {
    size_t start = line.range.location;
    while (end > start && (isHardBreak(t[end - 1]))) --end;
    AttributedString tok = token(end > start ? end - 1 : start);
    double room = width - advanceOf(tok) + kFitTolerance;
    auto prefixEnd = [&](double limit) {
      size_t e = start;
      while (e < end) {
        size_t n = nextGrapheme(e, end);
        if (widthOf(start, n) > limit) break;
        e = n;
      }
      while (e > start && isHangingSpace(t[e - 1])) --e;
      return e;
    };
    auto suffixBegin = [&](double limit) {
      size_t s = end;
      while (s > start) {
        size_t p = s - 1;
        while (p > start && !startsGrapheme(p)) --p;
        if (widthOf(p, end) > limit) break;
        s = p;
      }
      while (s < end && isHangingSpace(t[s])) ++s;
      return s;
    };
    AttributedString shown;
    size_t prefix = 0;
    switch (out.container_.truncationType) {
      case TextTruncationType::Start: {
        size_t s = suffixBegin(room);
        shown = tok;
        shown.append(text.substring({s, end - s}));
        break;
      }
      case TextTruncationType::Middle: {
        size_t e = prefixEnd(room / 2);
        size_t s = std::max(suffixBegin(room - widthOf(start, e)), e);
        shown = text.substring({start, e - start});
        shown.append(tok);
        shown.append(text.substring({s, end - s}));
        prefix = e - start;
        break;
      }
      default: {
        size_t e = prefixEnd(room);
        shown = text.substring({start, e - start});
        shown.append(tok);
        prefix = e - start;
        break;
      }
    }
    const RunIndex shownRuns(shown, backend);
    auto shownSums = runningSums(measure(shown, shownRuns, backend));
    const double x = shownSums->back();
    line.truncatedCarets = LineCarets(std::move(shownSums), 0, shown.length() + 1);
    if (!shown.empty()) {
      Metrics sm = shownRuns.metricsOver(0, shown.length());
      line.ascent = std::max(line.ascent, sm.ascent);
      line.descent = std::max(line.descent, sm.descent);
    }
    line.width = x;
    line.truncatedPrefix = prefix;
    line.truncated = std::make_shared<const AttributedString>(std::move(shown));
  }

  void run() {
    const TextContainer& c = out.container_;
    const double width = std::max(0.0, c.size.width - c.insets.left - c.insets.right);
    const double bottomLimit = c.size.height - c.insets.bottom;

    // Break into lines, paragraph by paragraph.
    size_t rowLimit = c.maximumNumberOfRows == 0 ? SIZE_MAX : c.maximumNumberOfRows;
    bool cutByRows = false;
    size_t p = 0;
    std::vector<LineSpan> spans;
    while (p < t.size() && !cutByRows) {
      size_t e = wrap(p, width, spans);
      size_t after = e;
      if (after < t.size()) after += (t[after] == '\r' && after + 1 < t.size() && t[after + 1] == '\n') ? 2 : 1;
      spans.back().end = after;  // the paragraph's last line holds its break
      if (spans.size() > rowLimit) {
        spans.resize(rowLimit);
        cutByRows = true;
      }
      p = after;
    }
    // A text ending in a line break has an empty last line.
    if (!cutByRows && !t.empty() && isHardBreak(t.back())) {
      if (spans.size() >= rowLimit) {
        cutByRows = true;
      } else {
        spans.push_back({t.size(), t.size(), t.size()});
      }
    }
    sumAdvances();
    std::vector<RichTextLine> lines;
    lines.reserve(spans.size());
    for (const LineSpan& span : spans) lines.push_back(makeLine(span.start, span.visibleEnd, span.end));

    // Place them.
    double y = c.insets.top;
    size_t run = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      RichTextLine& line = lines[i];
      line.row = i;
      run = runs.runAt(std::min(line.range.location, t.empty() ? 0 : t.size() - 1), run);
      const TextAttributes& a = runs.attributesOf(run);
      const ParagraphStyle* style = a.paragraphStyle ? &*a.paragraphStyle : nullptr;
      double natural = line.ascent + line.descent + line.leading;
      double height = natural;
      if (style) {
        if (style->lineHeightMultiple > 0) height *= style->lineHeightMultiple;
        if (style->minimumLineHeight > 0) height = std::max(height, style->minimumLineHeight);
        if (style->maximumLineHeight > 0) height = std::min(height, style->maximumLineHeight);
      }
      line.position = Point(c.insets.left, y + height - line.descent - line.leading);
      y += height + (style ? style->lineSpacing : 0);
    }
    if (c.linePositionModifier) c.linePositionModifier->modifyLines(lines, text, c);

    // Cut what does not fit the height.
    size_t fitting = lines.size();
    while (fitting > 0 && lines[fitting - 1].bottom() > bottomLimit + kFitTolerance) --fitting;
    bool cut = cutByRows || fitting < lines.size();
    lines.resize(fitting);
    out.truncated_ = cut;
    if (cut && !lines.empty() && c.truncationType != TextTruncationType::None) {
      RichTextLine& last = lines.back();
      size_t paragraphEnd = last.range.end();
      while (paragraphEnd < t.size() && !isHardBreak(t[paragraphEnd])) ++paragraphEnd;
      truncate(last, paragraphEnd, width);
    }

    // Align.
    double alignWidth = width;
    if (c.size.width >= kTextContainerMaxSize) {
      alignWidth = 0;
      for (auto& line : lines) alignWidth = std::max(alignWidth, line.width);
    }
    run = 0;
    for (auto& line : lines) {
      run = runs.runAt(std::min(line.range.location, t.empty() ? 0 : t.size() - 1), run);
      const TextAttributes& a = runs.attributesOf(run);
      TextAlignment align = alignmentOf(a.paragraphStyle ? &*a.paragraphStyle : nullptr);
      if (align == TextAlignment::Center) line.position.x += (alignWidth - line.width) / 2;
      if (align == TextAlignment::Right) line.position.x += alignWidth - line.width;
    }

    // Results.
    out.visibleRange_ = lines.empty() ? Range{0, 0} : Range{0, lines.back().range.end()};
    Rect box = Rect::null();
    for (auto& line : lines) box = box.unionWith(Rect(line.position.x, line.top(), line.width, line.ascent + line.descent));
    out.boundingRect_ = box.isNull() ? Rect() : box;
    if (lines.empty()) {
      out.boundingSize_ = Size();
    } else {
      double w = box.maxX() + c.insets.right;
      double h = c.linePositionModifier
                     ? c.insets.top + c.linePositionModifier->heightForLineCount(lines.size()) + c.insets.bottom
                     : box.maxY() + c.insets.bottom;
      out.boundingSize_ = Size(std::ceil(w - 1e-9), std::ceil(h - 1e-9));
    }
    if (runs.attachmentUnits() > 0) out.attachments_.reserve(runs.attachmentUnits());
    run = 0;
    for (auto& line : lines) {
      if (line.truncated) continue;
      run = runs.runAt(line.range.location, run);
      for (size_t i = line.range.location, r = run; i < line.range.end(); i = runs.runEnd(r++)) {
        const TextAttributes& a = runs.attributesOf(r);
        for (size_t k = i; a.attachment && k < std::min(runs.runEnd(r), line.range.end()); ++k) {
          double x = line.position.x + line.carets[k - line.range.location];
          Rect frame(x, line.position.y - a.attachment->ascent, a.attachment->width,
                     a.attachment->ascent + a.attachment->descent);
          out.attachments_.push_back({a.attachment, k, frame.inset(a.attachment->contentInsets)});
        }
      }
    }
    out.lines_ = std::move(lines);
  }
};

std::shared_ptr<const RichTextLayout> RichTextLayout::layout(const TextContainer& container,
                                                             const AttributedString& text) {
  auto layout = std::make_shared<RichTextLayout>();
  layout->container_ = container;
  layout->text_ = text;
  auto backend = fontBackend();
  LayoutBuilder(*layout, *backend).run();
  return layout;
}

namespace {

// The line a y position belongs to: lines own the space half-way to their neighbours.
const RichTextLine* lineForY(const std::vector<RichTextLine>& lines, double y, bool clampOutside) {
  for (size_t i = 0; i < lines.size(); ++i) {
    double top = i == 0 ? lines[i].top() : (lines[i - 1].bottom() + lines[i].top()) / 2;
    double bottom = i + 1 == lines.size() ? lines[i].bottom() : (lines[i].bottom() + lines[i + 1].top()) / 2;
    if (y >= top && y < bottom) return &lines[i];
  }
  if (!clampOutside || lines.empty()) return nullptr;
  return y < lines.front().top() ? &lines.front() : &lines.back();
}

}  // namespace

size_t RichTextLayout::closestPosition(const Point& point) const {
  const RichTextLine* line = lineForY(lines_, point.y, true);
  if (!line) return text_.empty() ? 0 : base::kNotFound;
  const auto& t = text_.utf16();
  double x = point.x - line->position.x;
  size_t start = line->range.location, end = line->range.end();
  // The caret stays before a line's break and before the next line's first character.
  size_t last = end;
  while (last > start && isHardBreak(t[last - 1])) --last;
  if (line->truncated) last = start + std::min(line->truncatedPrefix, last - start);
  bool wrappedAfter = &lines_.back() != line && last == end;
  size_t best = start;
  double bestDistance = std::abs(x);
  for (size_t i = start + 1; i <= last; ++i) {
    if (i < t.size() && isLowSurrogate(t[i]) && isHighSurrogate(t[i - 1])) continue;
    if (wrappedAfter && i == last) break;
    double d = std::abs(x - line->carets[i - start]);
    if (d < bestDistance) best = i, bestDistance = d;
  }
  return best;
}

size_t RichTextLayout::characterIndexAt(const Point& point) const {
  const RichTextLine* line = lineForY(lines_, point.y, false);
  if (!line) return base::kNotFound;
  double x = point.x - line->position.x;
  const auto& carets = line->truncated ? line->truncatedCarets : line->carets;
  size_t count = carets.size() - 1;
  if (line->truncated) count = std::min(count, line->truncatedPrefix);
  for (size_t i = 0; i < count; ++i) {
    if (carets[i + 1] > carets[i] && x >= carets[i] && x < carets[i + 1]) {
      size_t index = line->range.location + i;
      return index < text_.length() ? index : base::kNotFound;
    }
  }
  return base::kNotFound;
}

std::shared_ptr<const TextHighlight> RichTextLayout::highlightAt(const Point& point, Range* range) const {
  size_t index = characterIndexAt(point);
  if (index == base::kNotFound) return nullptr;
  TextAttributes a = text_.attributesAt(index);
  if (!a.highlight) return nullptr;
  if (range) *range = text_.effectiveRange(TextAttribute::Highlight, index);
  return a.highlight;
}

std::vector<Rect> RichTextLayout::rectsForRange(Range range) const {
  std::vector<Rect> rects;
  range = text_.clip(range);
  for (const auto& line : lines_) {
    size_t a = std::max(range.location, line.range.location);
    size_t b = std::min(range.end(), line.range.end());
    if (a >= b && !(range.length == 0 && a == range.location && a >= line.range.location && a <= line.range.end()))
      continue;
    if (a > b) continue;
    const auto& carets = line.truncated ? line.truncatedCarets : line.carets;
    size_t ia = std::min(a - line.range.location, carets.size() - 1);
    size_t ib = std::min(b - line.range.location, carets.size() - 1);
    double x0 = line.position.x + carets[ia], x1 = line.position.x + carets[ib];
    rects.emplace_back(x0, line.top(), x1 - x0, line.ascent + line.descent);
    if (range.length == 0) break;
  }
  return rects;
}

Rect RichTextLayout::caretRect(size_t index) const {
  index = std::min(index, text_.length());
  for (const auto& line : lines_) {
    size_t lineEnd = line.range.end();
    bool inside = index >= line.range.location && (index < lineEnd || (&line == &lines_.back() && index == lineEnd));
    if (!inside) continue;
    const auto& carets = line.truncated ? line.truncatedCarets : line.carets;
    size_t i = std::min(index - line.range.location, carets.size() - 1);
    return Rect(line.position.x + carets[i], line.top(), 2, line.ascent + line.descent);
  }
  double top = container_.insets.top;
  Metrics fm = fontMetrics(*fontBackend(), theDefaultTextFont());
  return Rect(container_.insets.left, top, 2, fm.ascent + fm.descent);
}

void RichTextLayout::draw(GraphicsContext& context, const Point& origin,
                          const std::shared_ptr<const TextHighlight>& pressedHighlight, Range pressedRange) const {
  context.saveState();
  context.translate(origin.x, origin.y);
  auto fillBorder = [&](const TextBorder& border, Rect box) {
    box = Rect(box.x() + border.insets.left, box.y() + border.insets.top,
               box.width() - border.insets.left - border.insets.right,
               box.height() - border.insets.top - border.insets.bottom);
    if (box.width() <= 0 || box.height() <= 0) return;
    context.beginPath();
    context.addRoundedRect(box, border.cornerRadius);
    if (!border.fillColor.isClear()) {
      context.setFillColor(border.fillColor);
      context.fillPath();
      context.beginPath();
      context.addRoundedRect(box, border.cornerRadius);
    }
    if (border.strokeWidth > 0 && !border.strokeColor.isClear()) {
      context.setStrokeColor(border.strokeColor);
      context.setLineWidth(border.strokeWidth);
      context.strokePath();
    }
    context.beginPath();
  };

  for (const auto& line : lines_) {
    const AttributedString& shown = line.truncated ? *line.truncated : text_;
    const auto& carets = line.truncated ? line.truncatedCarets : line.carets;
    size_t base = line.truncated ? 0 : line.range.location;
    size_t end = line.truncated ? line.truncated->length() : line.range.end();
    const auto& u = shown.utf16();
    auto xAt = [&](size_t i) { return line.position.x + carets[std::min(i - base, carets.size() - 1)]; };
    double top = line.top(), height = line.ascent + line.descent;

    // Background borders, then the pressed highlight's.
    shown.enumerate(TextAttribute::BackgroundBorder, {base, end - base}, [&](const TextAttributes& a, Range r, bool&) {
      if (a.backgroundBorder) fillBorder(*a.backgroundBorder, Rect(xAt(r.location), top, xAt(r.end()) - xAt(r.location), height));
    });
    bool pressedHere = pressedHighlight && !line.truncated && pressedRange.length > 0;
    if (pressedHere && pressedHighlight->backgroundBorder) {
      size_t a = std::max(pressedRange.location, base), b = std::min(pressedRange.end(), end);
      if (a < b) fillBorder(*pressedHighlight->backgroundBorder, Rect(xAt(a), top, xAt(b) - xAt(a), height));
    }

    // Glyphs run by run; attachments.
    size_t i = base;
    while (i < end) {
      Range run;
      TextAttributes a = shown.attributesAt(i, &run);
      size_t runEnd = std::min(run.end(), end);
      if (pressedHere && pressedHighlight->pressedColor && i >= pressedRange.location && i < pressedRange.end()) {
        runEnd = std::min(runEnd, pressedRange.end());
        a.color = pressedHighlight->pressedColor;
      } else if (pressedHere && pressedHighlight->pressedColor && i < pressedRange.location) {
        runEnd = std::min(runEnd, pressedRange.location);
      }
      if (a.attachment) {
        // The same attachment repeated is one run: each of its characters shows the picture.
        for (size_t k = i; a.attachment->image && k < runEnd; ++k) {
          Rect frame(xAt(k), line.position.y - a.attachment->ascent, a.attachment->width,
                     a.attachment->ascent + a.attachment->descent);
          frame = frame.inset(a.attachment->contentInsets);
          Rect target = contentRect(a.attachment->contentMode, a.attachment->image->size(), frame);
          context.saveState();
          context.clipToRect(frame);
          context.drawImage(*a.attachment->image, target);
          context.restoreState();
        }
      } else {
        size_t drawEnd = runEnd;
        while (drawEnd > i && isHardBreak(u[drawEnd - 1])) --drawEnd;
        if (drawEnd > i) {
          std::u16string_view piece(u.data() + i, drawEnd - i);
          Font font = a.font.value_or(defaultTextFont());
          Color color = a.color.value_or(Color::black());
          color = color.withAlpha(color.a * context.alpha());
          if (a.shadow) {
            Color sc = a.shadow->color.withAlpha(a.shadow->color.a * context.alpha());
            drawGlyphRun(context.cairo(), piece,
                         Point(xAt(i) + a.shadow->offset.width, line.position.y + a.shadow->offset.height), font, sc);
          }
          drawGlyphRun(context.cairo(), piece, Point(xAt(i), line.position.y), font, color);
        }
      }
      i = runEnd;
    }
  }
  context.restoreState();
}

Rect boundingRect(const AttributedString& text, const Size& maxSize, DrawingOptions options) {
  if (text.empty()) return Rect();
  bool truncate = hasOption(options, DrawingOptions::TruncatesLastVisibleLine);
  TextContainer container;
  if (hasOption(options, DrawingOptions::UsesLineFragmentOrigin)) {
    container.size = Size(maxSize.width > 0 ? maxSize.width : kTextContainerMaxSize, kTextContainerMaxSize);
    if (truncate && maxSize.height > 0) {
      container.size.height = maxSize.height;
      container.truncationType = TextTruncationType::End;
    }
  } else {
    container.maximumNumberOfRows = 1;
    if (truncate && maxSize.width > 0) {
      container.size.width = maxSize.width;
      container.truncationType = TextTruncationType::End;
    }
  }
  auto layout = RichTextLayout::layout(container, text);
  if (layout->lines().empty() && truncate) {
    container.size.height = kTextContainerMaxSize;
    container.maximumNumberOfRows = 1;
    layout = RichTextLayout::layout(container, text);
  }
  Rect box = layout->textBoundingRect();
  if (!hasOption(options, DrawingOptions::UsesLineFragmentOrigin)) {
    double ascent = layout->lines().empty() ? 0 : layout->lines().front().ascent;
    return Rect(0, -ascent, box.maxX(), box.height());
  }
  double width = 0;
  for (const auto& line : layout->lines()) width = std::max(width, line.width);
  return Rect(0, 0, width, box.isNull() ? 0 : box.maxY());
}

}  // namespace ui
