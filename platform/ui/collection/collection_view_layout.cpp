/*
 * Computes and serves collection layouts. invalidateLayout marks a layout unprepared and asks its
 * view to lay out again. The flow layout's prepareLayout turns section counts, item sizes, insets
 * and spacings into frames, which it caches per section and per line. The queries only read that
 * cache, so their answers come from the last prepareLayout. Every flow setter invalidates, so a
 * changed property takes effect at the next preparation.
 */
#include "platform/ui/collection/collection_view_layout.h"

#include <algorithm>
#include <optional>

#include "platform/ui/collection/collection_view.h"

namespace ui {

// Clearing the flag is what makes the next use call prepareLayout; without a live view only the
// flag changes.
void CollectionViewLayout::invalidateLayout() {
  prepared_ = false;
  if (auto v = collectionView()) v->setNeedsLayout();
}

// ---- Flow layout -------------------------------------------------------------------------

void CollectionViewFlowLayout::setItemSize(const Size& size) {
  itemSize_ = size;
  invalidateLayout();
}
void CollectionViewFlowLayout::setMinimumLineSpacing(double spacing) {
  lineSpacing_ = spacing;
  invalidateLayout();
}
void CollectionViewFlowLayout::setMinimumInteritemSpacing(double spacing) {
  interitemSpacing_ = spacing;
  invalidateLayout();
}
void CollectionViewFlowLayout::setSectionInset(const EdgeInsets& inset) {
  sectionInset_ = inset;
  invalidateLayout();
}
void CollectionViewFlowLayout::setScrollDirection(CollectionViewScrollDirection direction) {
  direction_ = direction;
  invalidateLayout();
}
void CollectionViewFlowLayout::setHeaderReferenceSize(const Size& size) {
  headerSize_ = size;
  invalidateLayout();
}
void CollectionViewFlowLayout::setFooterReferenceSize(const Size& size) {
  footerSize_ = size;
  invalidateLayout();
}

void CollectionViewFlowLayout::prepareLayout() {
  sections_.clear();
  contentSize_ = Size();
  auto view = collectionView();
  if (!view) return;
  // Only a delegate of the flow subclass is asked; any other delegate, or none, leaves the
  // layout's own values for every section and item.
  auto flow = std::dynamic_pointer_cast<CollectionViewDelegateFlowLayout>(view->collectionDelegate());
  bool vertical = direction_ == CollectionViewScrollDirection::Vertical;
  Size bounds = view->bounds().size;
  double crossExtent = vertical ? bounds.width : bounds.height;
  // Rectangles from positions along the scrolling axis (main) and across it (cross).
  auto rect = [&](double main, double cross, double mainLen, double crossLen) {
    return vertical ? Rect(cross, main, crossLen, mainLen) : Rect(main, cross, mainLen, crossLen);
  };
  // Negative sizes count as zero, so a header or footer with a negative length is left out, like
  // one of zero.
  auto mainLen = [&](const Size& s) { return std::max(0.0, vertical ? s.height : s.width); };
  auto crossLen = [&](const Size& s) { return std::max(0.0, vertical ? s.width : s.height); };

  long count = view->numberOfSections();
  double pos = 0;
  for (long s = 0; s < count; ++s) {
    Section sec;
    sec.start = pos;
    EdgeInsets inset = sectionInset_;
    double lineSpacing = lineSpacing_, interSpacing = interitemSpacing_;
    Size header = headerSize_, footer = footerSize_;
    if (flow) {
      if (auto v = flow->insetForSectionAtIndex(*view, *this, s)) inset = *v;
      if (auto v = flow->minimumLineSpacingForSectionAtIndex(*view, *this, s)) lineSpacing = *v;
      if (auto v = flow->minimumInteritemSpacingForSectionAtIndex(*view, *this, s)) interSpacing = *v;
      if (auto v = flow->referenceSizeForHeaderInSection(*view, *this, s)) header = *v;
      if (auto v = flow->referenceSizeForFooterInSection(*view, *this, s)) footer = *v;
    }
    double insetBefore = vertical ? inset.top : inset.left, insetAfter = vertical ? inset.bottom : inset.right;
    double crossStart = vertical ? inset.left : inset.top;
    // The room across a line: the cross extent less both cross insets; a 320-wide vertical view
    // with left and right insets of 10 has 300.
    double available = crossExtent - crossStart - (vertical ? inset.right : inset.bottom);
    // Headers and footers span the whole cross extent from 0, ignoring the section inset, and sit
    // outside the inset along the scrolling axis.
    if (mainLen(header) > 0) {
      sec.header = rect(pos, 0, mainLen(header), crossExtent);
      pos += mainLen(header);
    }
    pos += insetBefore;

    long n = view->numberOfItemsInSection(s);
    // Items the delegate leaves unanswered keep itemSize_; a section with no items gets no lines,
    // only its header, insets and footer.
    std::vector<Size> sizes(static_cast<size_t>(n), itemSize_);
    if (flow)
      for (long i = 0; i < n; ++i)
        if (auto v = flow->sizeForItemAtIndexPath(*view, *this, IndexPath(s, i))) sizes[static_cast<size_t>(i)] = *v;
    sec.items.resize(sizes.size());

    size_t i = 0;
    bool anyLine = false;
    std::optional<double> previousGap;  // the spacing of the line before, when it had one
    while (i < sizes.size()) {
      // Gather a line.
      Line line;
      line.first = i;
      double used = 0;
      while (i < sizes.size()) {
        double w = crossLen(sizes[i]);
        double need = line.count == 0 ? w : used + interSpacing + w;
        // The first item of a line is always taken even if wider than the room, so every line
        // holds at least one item. With a room of 300, spacing 10 and widths of 90, the sums are
        // 90, 190 and 290; a fourth would need 390, so the line ends at three. The 1e-9 absorbs
        // rounding.
        if (line.count > 0 && need > available + 1e-9) break;
        used = need;
        ++line.count;
        ++i;
      }
      bool last = i >= sizes.size();
      double sum = 0;
      for (size_t k = line.first; k < line.first + line.count; ++k) {
        sum += crossLen(sizes[k]);
        line.length = std::max(line.length, mainLen(sizes[k]));
      }
      double gap = interSpacing;
      // A full line spreads its spare room between its items: three items of 90 in 300 give a gap
      // of (300 - 270) / 2 = 15.
      if (line.count > 1 && !last) {
        gap = (available - sum) / static_cast<double>(line.count - 1);
      } else if (line.count > 1 && previousGap &&
                 sum + *previousGap * static_cast<double>(line.count - 1) <= available + 1e-9) {
        // The last line keeps the columns of the line above.
        gap = *previousGap;
      }
      // Single-item lines leave previousGap alone, as their gap is never used.
      if (line.count > 1) previousGap = gap;
      // Line spacing only goes between lines, never before the first.
      if (anyLine) pos += lineSpacing;
      line.start = pos;
      double cross = crossStart;
      for (size_t k = line.first; k < line.first + line.count; ++k) {
        double ml = mainLen(sizes[k]), cl = crossLen(sizes[k]);
        // Each item is centred along the scrolling axis within its line, whose length is that of
        // its longest item.
        sec.items[k] = rect(pos + (line.length - ml) / 2, cross, ml, cl);
        cross += cl + gap;
      }
      pos += line.length;
      sec.lines.push_back(line);
      anyLine = true;
    }
    pos += insetAfter;
    if (mainLen(footer) > 0) {
      sec.footer = rect(pos, 0, mainLen(footer), crossExtent);
      pos += mainLen(footer);
    }
    sec.end = pos;
    sections_.push_back(std::move(sec));
  }
  // The cross extent is the view's own, so content only grows along the scrolling axis.
  contentSize_ = vertical ? Size(bounds.width, pos) : Size(pos, bounds.height);
}

std::vector<LayoutAttributes> CollectionViewFlowLayout::layoutAttributesForElementsInRect(const Rect& r) const {
  std::vector<LayoutAttributes> out;
  bool vertical = direction_ == CollectionViewScrollDirection::Vertical;
  double lo = vertical ? r.minY() : r.minX(), hi = vertical ? r.maxY() : r.maxX();
  // The binary searches rely on sections, and the lines within each, lying in increasing order
  // along the axis; they skip everything ending at or before the rectangle's start.
  auto first = std::partition_point(sections_.begin(), sections_.end(), [&](const Section& s) { return s.end <= lo; });
  for (auto it = first; it != sections_.end() && it->start < hi; ++it) {
    long s = static_cast<long>(it - sections_.begin());
    if (it->header && it->header->intersects(r))
      out.push_back(LayoutAttributes::forSupplementaryView(kCollectionElementKindSectionHeader, IndexPath(s, 0), *it->header));
    auto line = std::partition_point(it->lines.begin(), it->lines.end(),
                                     [&](const Line& l) { return l.start + l.length <= lo; });
    for (; line != it->lines.end() && line->start < hi; ++line)
      for (size_t k = line->first; k < line->first + line->count; ++k)
        if (it->items[k].intersects(r))
          out.push_back(LayoutAttributes::forCell(IndexPath(s, static_cast<long>(k)), it->items[k]));
    if (it->footer && it->footer->intersects(r))
      out.push_back(LayoutAttributes::forSupplementaryView(kCollectionElementKindSectionFooter, IndexPath(s, 0), *it->footer));
  }
  return out;
}

std::optional<LayoutAttributes> CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(const IndexPath& p) const {
  // An index path outside the prepared sections or rows yields nullopt, not an error.
  if (p.section < 0 || p.section >= static_cast<long>(sections_.size())) return std::nullopt;
  const auto& items = sections_[static_cast<size_t>(p.section)].items;
  if (p.row < 0 || p.row >= static_cast<long>(items.size())) return std::nullopt;
  return LayoutAttributes::forCell(p, items[static_cast<size_t>(p.row)]);
}

std::optional<LayoutAttributes> CollectionViewFlowLayout::layoutAttributesForSupplementaryView(const std::string& kind,
                                                                                             const IndexPath& p) const {
  if (p.section < 0 || p.section >= static_cast<long>(sections_.size())) return std::nullopt;
  const Section& s = sections_[static_cast<size_t>(p.section)];
  const std::optional<Rect>& frame =
      kind == kCollectionElementKindSectionHeader ? s.header : (kind == kCollectionElementKindSectionFooter ? s.footer : std::nullopt);
  if (!frame) return std::nullopt;
  return LayoutAttributes::forSupplementaryView(kind, p, *frame);
}

}  // namespace ui
