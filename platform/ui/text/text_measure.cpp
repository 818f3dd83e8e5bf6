/*
 * Measures and line-breaks UTF-8 text for one font. segment turns the text into clusters with
 * advances and kinds. layoutText splits the clusters into paragraphs at hard breaks, has
 * wrapParagraph cut each paragraph into line spans, and then either copies each span's text or has
 * truncateLine replace it with an ellipsised version. textWidth, textSize and boundingRect are
 * built on these two steps. Cluster indices are the shared currency; each Cluster's byte range
 * lets textOf slice the original string.
 */
#include "platform/ui/text/text_measure.h"

#include <algorithm>
#include <cmath>

#include "platform/base/text.h"
#include "platform/ui/text/line_break.h"

namespace ui {

namespace {

// Slack used in every fit test here: wrapping, overflow, truncation room and the line count in
// boundingRect.
constexpr double kMeasureFitTolerance = 1e-3;

// Space marks a wrap point after it, Wide a wrap point on both sides, and HardBreak ends a
// paragraph and takes no room.
enum class ClusterKind { Other, Space, Wide, HardBreak };

// One user-visible unit: a code point with the marks, joiners and selectors that follow it.
struct Cluster {
  // Half-open byte range into the source text, so textOf can cut a run of clusters out with one
  // substr.
  size_t begin = 0, end = 0;  // bytes
  // Sum of the advances of the parts that joined this cluster, and 0 for a hard break.
  double advance = 0;
  ClusterKind kind = ClusterKind::Other;
};

// A fixed set of ranges plus 0x200D. A code point in the set is folded into the cluster before it
// rather than starting a new one, unless no cluster precedes it or that cluster is a hard break.
bool extendsPrevious(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x20D0 && c <= 0x20FF) ||
         (c >= 0xFE20 && c <= 0xFE2F) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF) ||
         (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F) || c == 0x200D;
}

bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000 || c == 0xA0; }

std::vector<Cluster> segment(const std::string& text, const FontBackend& backend, const Font& font) {
  std::vector<Cluster> out;
  char32_t previous = 0;
  for (size_t pos = 0; pos < text.size();) {
    size_t start = pos;
    char32_t c = base::text::decodeNext(text, pos);
    // The break cluster is the preceding "\r" cluster, so it grows to cover the "\n" and no second
    // paragraph end appears.
    if (c == '\n' && previous == '\r' && !out.empty() && out.back().kind == ClusterKind::HardBreak) {
      out.back().end = pos;  // "\r\n" is one break
      previous = c;
      continue;
    }
    double adv = backend.advance(font, c);
    // A code point joins the previous cluster when that cluster exists, neither of them is a hard
    // break, and it is an extending code point or follows 0x200D. For example, "e" with advance 10
    // followed by U+0301 becomes one cluster of 10 plus the mark's advance.
    bool joinsPrevious = !out.empty() && out.back().kind != ClusterKind::HardBreak && !isHardBreak(c) &&
                         (extendsPrevious(c) || previous == 0x200D);
    if (joinsPrevious) {
      out.back().end = pos;
      // A joined emoji sequence is drawn as one glyph: keep the first part's advance.
      if (previous != 0x200D) out.back().advance += adv;
    } else {
      ClusterKind kind = isHardBreak(c) ? ClusterKind::HardBreak
                  : isSpace(c)   ? ClusterKind::Space
                  : FixedAdvanceFontBackend::widthClass(c) == 2 ? ClusterKind::Wide
                                                                : ClusterKind::Other;
      out.push_back({start, pos, kind == ClusterKind::HardBreak ? 0 : adv, kind});
    }
    previous = c;
  }
  return out;
}

struct LineSpan {
  size_t first, last;  // clusters [first, last)
  bool wrapped;        // ends at a wrap (not at a hard break or the end)
};

// With dropTrailingSpaces, spaces at the end are left out, which is how a wrapped line's hanging
// spaces go unmeasured.
double widthOf(const std::vector<Cluster>& cs, size_t first, size_t last, bool dropTrailingSpaces) {
  if (dropTrailingSpaces)
    while (last > first && cs[last - 1].kind == ClusterKind::Space) --last;
  double w = 0;
  for (size_t i = first; i < last; ++i) w += cs[i].advance;
  return w;
}

void wrapParagraph(const std::vector<Cluster>& cs, size_t a, size_t b, double maxWidth, bool charWrap,
                   std::vector<LineSpan>& out) {
  // lastBreak is the first cluster of the next line if the line were cut at the latest wrap point.
  // While it equals lineStart, no wrap point is known.
  size_t lineStart = a, lastBreak = a;
  double width = 0;
  size_t i = a;
  while (i < b) {
    const Cluster& c = cs[i];
    if (c.kind == ClusterKind::Space) {  // spaces hang past the edge, never forcing a wrap
      width += c.advance;
      lastBreak = ++i;
      continue;
    }
    if (c.kind == ClusterKind::Wide && i > lineStart) lastBreak = i;
    // The i > lineStart test lets every line take at least one cluster. A cluster wider than
    // maxWidth therefore sits alone on its line, and the loop always moves forward.
    if (maxWidth > 0 && i > lineStart && width + c.advance > maxWidth + kMeasureFitTolerance) {
      // Word wrap cuts at the last wrap point. When the line has none, or in CharWrap, it cuts
      // just before the cluster that does not fit.
      size_t end = (!charWrap && lastBreak > lineStart) ? lastBreak : i;
      out.push_back({lineStart, end, true});
      lineStart = lastBreak = end;
      // The clusters carried over from the cut line start the new width, and cluster i is tested
      // again without advancing. Example: "ab cd" with advance 10 per letter, 5 per space and
      // maxWidth 30. The space raises lastBreak to 3, "c" would reach 35, so [0,3) becomes a line
      // and the width restarts at 0 with "c".
      width = widthOf(cs, lineStart, i, false);
      continue;
    }
    width += c.advance;
    ++i;
    if (c.kind == ClusterKind::Wide) lastBreak = i;
  }
  // The last span of a paragraph is marked as not wrapped, so its trailing spaces count in its
  // width.
  out.push_back({lineStart, b, false});
}

std::string textOf(const std::string& text, const std::vector<Cluster>& cs, size_t first, size_t last) {
  if (first >= last) return {};
  return text.substr(cs[first].begin, cs[last - 1].end - cs[first].begin);
}

// The clusters [first, last) cut to `maxWidth` with an ellipsis at the mode's place.
TextLine truncateLine(const std::string& text, const std::vector<Cluster>& cs, size_t first, size_t last,
                      double maxWidth, LineBreakMode mode, double ellipsisWidth) {
  // The width left after the ellipsis. With no width limit it is huge, so every cluster fits.
  double room = maxWidth > 0 ? maxWidth - ellipsisWidth + kMeasureFitTolerance : 1e300;
  auto prefixEnd = [&](double limit) {
    size_t e = first;
    double w = 0;
    while (e < last && w + cs[e].advance <= limit) w += cs[e++].advance;
    while (e > first && cs[e - 1].kind == ClusterKind::Space) --e;
    return e;
  };
  auto suffixBegin = [&](double limit) {
    size_t s = last;
    double w = 0;
    while (s > first && w + cs[s - 1].advance <= limit) w += cs[--s].advance;
    while (s < last && cs[s].kind == ClusterKind::Space) ++s;
    return s;
  };
  TextLine line;
  if (mode == LineBreakMode::TruncateHead) {
    size_t s = suffixBegin(room);
    line.text = kEllipsis + textOf(text, cs, s, last);
    line.width = ellipsisWidth + widthOf(cs, s, last, false);
  } else if (mode == LineBreakMode::TruncateMiddle) {
    // The head gets half the room, and the tail gets whatever the head left unused.
    size_t e = prefixEnd(room / 2);
    double used = widthOf(cs, first, e, false);
    // Taking the max keeps the tail from starting before the head ends, so no cluster is shown
    // twice.
    size_t s = std::max(suffixBegin(room - used), e);
    line.text = textOf(text, cs, first, e) + kEllipsis + textOf(text, cs, s, last);
    line.width = used + ellipsisWidth + widthOf(cs, s, last, false);
  } else {
    size_t e = prefixEnd(room);
    line.text = textOf(text, cs, first, e) + kEllipsis;
    line.width = widthOf(cs, first, e, false) + ellipsisWidth;
  }
  return line;
}

}  // namespace

double textWidth(const std::string& text, const Font& font) {
  auto backend = fontBackend();
  auto cs = segment(text, *backend, font);
  // Hard-break clusters add nothing, so the line breaks take no room.
  return widthOf(cs, 0, cs.size(), false);
}

Size textSize(const std::string& text, const Font& font) {
  // maxWidth 0 means no wrapping, so lines end only at hard breaks.
  return layoutText(text, font, 0).size;
}

TextLayout layoutText(const std::string& text, const Font& font, double maxWidth, int maxLines, LineBreakMode mode,
                      double lineSpacing, bool includeLeading) {
  auto backend = fontBackend();
  FontMetrics m = backend->metrics(font);
  TextLayout layout;
  layout.lineHeight = m.ascender - m.descender + (includeLeading ? m.leading : 0);
  // Empty text gives no lines and a default size, but lineHeight is still set.
  if (text.empty()) return layout;

  auto cs = segment(text, *backend, font);
  std::vector<LineSpan> ranges;
  size_t start = 0;
  // Running i up to cs.size() closes the last paragraph. Text ending in a hard break therefore
  // ends with an empty paragraph: "a\n" lays out as two lines, "a" and "".
  for (size_t i = 0; i <= cs.size(); ++i) {
    if (i == cs.size() || cs[i].kind == ClusterKind::HardBreak) {
      wrapParagraph(cs, start, i, maxWidth, mode == LineBreakMode::CharWrap, ranges);
      // The hard-break cluster itself belongs to no span.
      start = i + 1;
    }
  }

  bool cut = maxLines > 0 && ranges.size() > static_cast<size_t>(maxLines);
  size_t count = cut ? static_cast<size_t>(maxLines) : ranges.size();
  bool truncates = mode == LineBreakMode::TruncateTail || mode == LineBreakMode::TruncateHead ||
                   mode == LineBreakMode::TruncateMiddle;
  // The advance of U+2026, the same character as kEllipsis.
  double ellipsisWidth = backend->advance(font, 0x2026);
  for (size_t n = 0; n < count; ++n) {
    const LineSpan& r = ranges[n];
    bool last = n + 1 == count;
    // Wrapped spans leave out their hanging spaces, and the last span of a paragraph keeps them.
    double full = widthOf(cs, r.first, r.last, r.wrapped);
    bool overflows = maxWidth > 0 && full > maxWidth + kMeasureFitTolerance;
    if (last && truncates && (cut || overflows)) {
      // The rest of the paragraph goes on the last line, cut with an ellipsis.
      size_t end = r.last;
      while (end < cs.size() && cs[end].kind != ClusterKind::HardBreak) ++end;
      layout.lines.push_back(truncateLine(text, cs, r.first, end, maxWidth, mode, ellipsisWidth));
      layout.truncated = true;
    } else if (overflows && truncates) {
      layout.lines.push_back(truncateLine(text, cs, r.first, r.last, maxWidth, mode, ellipsisWidth));
      layout.truncated = true;
    } else {
      layout.lines.push_back({textOf(text, cs, r.first, r.last), full});
      // A non-truncating mode keeps the whole line but still reports it as truncated when it is
      // too wide.
      if (overflows) layout.truncated = true;
    }
  }
  if (cut) layout.truncated = true;

  double widest = 0;
  for (const auto& line : layout.lines) widest = std::max(widest, line.width);
  // A truncated layout is reported no wider than maxWidth, even when one line's measured width is
  // larger.
  if (maxWidth > 0 && layout.truncated) widest = std::min(widest, maxWidth);
  double n = static_cast<double>(layout.lines.size());
  // Example: 3 lines of height 20 with lineSpacing 4 give a height of 3*20 + 2*4 = 68.
  layout.size = Size(widest, n * layout.lineHeight + (n - 1) * lineSpacing);
  return layout;
}

Rect boundingRect(const std::string& text, const Size& maxSize, DrawingOptions options, const Font& font) {
  bool leading = hasOption(options, DrawingOptions::UsesFontLeading);
  bool truncate = hasOption(options, DrawingOptions::TruncatesLastVisibleLine);
  if (!hasOption(options, DrawingOptions::UsesLineFragmentOrigin)) {
    std::string oneLine;
    for (size_t pos = 0; pos < text.size();) {
      char32_t c = base::text::decodeNext(text, pos);
      // Hard breaks are dropped, not replaced, so the pieces on either side run together on the
      // single line.
      if (!isHardBreak(c)) base::text::appendUTF8(oneLine, c);
    }
    // The width is bounded only when truncation is asked for. Otherwise the line is measured at
    // full length.
    TextLayout l = layoutText(oneLine, font, truncate ? maxSize.width : 0, 1, LineBreakMode::TruncateTail, 0, leading);
    // Empty text has height 0 here, while any other text gets the height of exactly one line.
    double height = text.empty() ? 0 : l.lineHeight;
    return Rect(0, -font.ascender(), l.size.width, height);
  }
  int maxLines = 0;
  LineBreakMode mode = LineBreakMode::WordWrap;
  if (truncate) {
    mode = LineBreakMode::TruncateTail;
    FontMetrics m = font.metrics();
    double lineHeight = m.ascender - m.descender + (leading ? m.leading : 0);
    // The tolerance lets a height that is a hair short of a whole number of lines still count that
    // line. Example: height 50 and line height 20 give floor(2.5) = 2 lines.
    double fit = lineHeight > 0 ? std::floor(maxSize.height / lineHeight + kMeasureFitTolerance) : 0;
    // A line count of 1e6 or more, or a height of 0 or less, leaves maxLines at 0, meaning
    // unlimited. Otherwise at least one line is kept.
    if (maxSize.height > 0 && fit < 1e6) maxLines = std::max(1, static_cast<int>(fit));
  }
  // Line spacing is 0 here, so the height is the line count times lineHeight.
  TextLayout l = layoutText(text, font, maxSize.width, maxLines, mode, 0, leading);
  return Rect(Point(), l.size);
}

}  // namespace ui
