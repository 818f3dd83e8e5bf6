/*
 * Lays out rows grouped into sections inside the scroll view. It reads counts and heights from the
 * data source and delegate into per-section geometry, and on each layout pass (tile) shows a cell
 * for each row in view, reusing cells and header/footer views through pools keyed by reuse
 * identifier. Reloads are deferred: reloadData only marks the table, and reloadNow does the work
 * when loading is next needed. Row and section edits queue in pending_ and, outside a
 * beginUpdates/endUpdates block, apply at once: old rows are mapped to new ones and the geometry
 * is rebuilt. The configuration_ counter rises whenever geometry or the look of cells changes, and
 * cached ranges, placements and each cell's stamp are compared with it to decide what to redo.
 * Selection, highlighting from touches and a swipe-to-delete confirmation are tracked by index
 * path.
 */
#include "platform/ui/table/table_view.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/base/log.h"

namespace ui {

namespace {

// Title views the table makes itself are pooled under this identifier, so they are handed out
// again only for titles.
const char* const kTitleHeaderIdentifier = "ui.TableView.title";
const Color kSeparatorColor = Color::rgb255(200, 199, 204);
// Height given to a row with no usable estimate, and to a row of automatic height, until its cell
// is measured.
constexpr double kEstimatedFallback = TableViewCell::kDefaultHeight;

// An exact comparison with the sentinel value; any other value, negative ones included, is taken
// as a real height.
bool isAutomatic(double h) { return h == kTableViewAutomaticDimension; }

}  // namespace

// Vertical bounce is always on, so even a table shorter than its bounds can be dragged. The swipe
// recogniser is created here but attached only in attachRecognizers, once the table can hand out a
// weak reference to itself.
TableView::TableView(const Rect& frame, TableViewStyle style) : ScrollView(frame), style_(style) {
  setAlwaysBounceVertical(true);
  setBackgroundColor(style == TableViewStyle::Grouped ? Color::rgb255(239, 239, 244) : Color::white());
  swipe_ = SwipeGestureRecognizer::make();
  // Only a leftward swipe opens the delete confirmation (see handleSwipe).
  swipe_->setDirection(SwipeGestureRecognizer::Left);
}

TableView::~TableView() = default;

// Both hooks try to attach, because either may be the first to run once the table is owned by a
// shared pointer; the check in attachRecognizers makes later calls do nothing.
void TableView::didMoveToSuperview() {
  ScrollView::didMoveToSuperview();
  attachRecognizers();
}

void TableView::didMoveToWindow() {
  ScrollView::didMoveToWindow();
  attachRecognizers();
}

void TableView::attachRecognizers() {
  // Already attached: a second target would make every swipe handled twice.
  if (swipe_->view()) return;
  // The target captures a weak reference, so the recogniser does not keep the table alive. An
  // expired reference means the table is not yet held by a shared pointer; the next move into a
  // superview or window tries again.
  std::weak_ptr<TableView> weak = sharedAs<TableView>();
  if (weak.expired()) return;
  swipe_->addTarget([weak](GestureRecognizer&) {
    if (auto t = weak.lock()) t->handleSwipe();
  });
  addGestureRecognizer(swipe_);
}

// ---- Sources -----------------------------------------------------------------------------

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
  // Any change of source reloads everything, deferred to the next layout or query.
  dataSource_ = std::move(dataSource);
  reloadData();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
  // The table delegate is kept as given. The scroll view's delegate is built from it through a
  // locked pointer, so if it has already expired the scroll view gets an empty delegate.
  delegate_ = delegate;
  ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
  reloadData();
}

// Row heights feed the whole geometry, so each height setter reloads instead of patching sections.
void TableView::setRowHeight(double height) {
  rowHeight_ = height;
  reloadData();
}

void TableView::setEstimatedRowHeight(double height) {
  // Negative estimates become 0, and 0 means no estimate: reloadNow estimates only when this is
  // above 0 or the row height is automatic.
  estimatedRowHeight_ = std::max(0.0, height);
  reloadData();
}

// A negative header or footer height means none is set; defaultHeaderHeight then falls back to
// style defaults.
void TableView::setSectionHeaderHeight(double height) {
  sectionHeaderHeight_ = height;
  reloadData();
}

void TableView::setSectionFooterHeight(double height) {
  sectionFooterHeight_ = height;
  reloadData();
}

// ---- Registration ------------------------------------------------------------------------

void TableView::registerCellBuilder(const std::string& identifier, CellBuilder builder) {
  cells_.registerBuilder(identifier, std::move(builder));
}

void TableView::registerNib(const std::string& nibName, const std::string& identifier) {
  cells_.registerNib(identifier, nibName);
}

void TableView::registerClassName(const std::string& className, const std::string& identifier) {
  cells_.registerClassName(identifier, className);
}

// While obtainCell asks the data source for a row (asking_ holds it), the cell that showed that
// row before the last reload (formerRows_) is offered to the pool as a preference, so a row tends
// to get its own cell back. Only pooled cells get prepareForReuse; a cell from make is returned as
// built, and the result is null when neither pool nor builder yields one.
TableViewCellPtr TableView::dequeueReusableCell(const std::string& identifier) {
  const TableViewCell* former = nullptr;
  if (asking_) {
    if (auto it = formerRows_.find(*asking_); it != formerRows_.end()) former = it->second;
  }
  if (auto cell = cells_.dequeue(identifier, former)) {
    cell->prepareForReuse();
    return cell;
  }
  return cells_.make(identifier);
}

TableViewCellPtr TableView::dequeueReusableCell(const std::string& identifier, const IndexPath& indexPath) {
  // This overload never passes a null on: an unregistered identifier is logged and answered with a
  // default-style cell.
  if (auto cell = dequeueReusableCell(identifier)) return cell;
  base::log::error("ui", "no cell registered for reuse identifier \"" + identifier + "\" (row " +
                             indexPath.description() + "); using a default cell");
  return TableViewCell::make(TableViewCellStyle::Default, identifier);
}

void TableView::registerHeaderFooterBuilder(const std::string& identifier,
                                            std::function<TableViewHeaderFooterViewPtr()> builder) {
  headers_.registerBuilder(identifier, std::move(builder));
}

// The same pool-then-builder order as for cells, without any row preference.
TableViewHeaderFooterViewPtr TableView::dequeueReusableHeaderFooterView(const std::string& identifier) {
  if (auto view = headers_.dequeue(identifier)) {
    view->prepareForReuse();
    return view;
  }
  return headers_.make(identifier);
}

// ---- Loading -----------------------------------------------------------------------------

void TableView::reloadData() {
  // Queued updates are dropped, since the reload reads final counts from the data source; the
  // reload itself happens in loadPending.
  needsReload_ = true;
  pending_.clear();
  setNeedsLayout();
}

void TableView::loadPending() {
  // A pending full reload wins over queued updates. Updates apply here only outside a begin/end
  // block.
  if (needsReload_) {
    reloadNow();
  } else if (updateDepth_ == 0 && !pending_.empty()) {
    applyUpdates();
  }
}

// The first usable value wins: the delegate's non-negative height, then the height set on the
// table if non-negative, then the style default. Grouped uses 35 for headers and 10 for footers;
// plain uses 22 only when the section has a title, else 0. Example: plain style, no delegate,
// header height -1, title present → 22.
double TableView::defaultHeaderHeight(long section, bool header) {
  auto d = tableDelegate();
  if (d) {
    auto v = header ? d->heightForHeaderInSection(*this, section) : d->heightForFooterInSection(*this, section);
    if (v && *v >= 0) return *v;
  }
  double set = header ? sectionHeaderHeight_ : sectionFooterHeight_;
  if (set >= 0) return set;
  if (style_ == TableViewStyle::Grouped) return header ? 35 : 10;
  auto ds = dataSource();
  bool titled = ds && (header ? ds->titleForHeaderInSection(*this, section) : ds->titleForFooterInSection(*this, section));
  return titled ? 22 : 0;
}

void TableView::reloadNow() {
  // A reload resets everything tied to old index paths: cells go to the pool, and selection,
  // highlight and delete confirmation are dropped.
  needsReload_ = false;
  pending_.clear();
  recycleAllCells();
  selected_.clear();
  highlighted_.reset();
  confirming_.reset();

  auto ds = dataSource();
  auto d = tableDelegate();
  sections_.clear();
  // Negative counts from the data source are taken as 0.
  long count = ds ? std::max(0L, ds->numberOfSections(*this)) : 0;
  sections_.resize(static_cast<size_t>(count));
  // In estimating mode every row starts with an estimate and is measured only when it comes into
  // view (see tile). Otherwise the height is asked now, and only rows that answer automatic wait
  // for measuring.
  bool estimating = estimatedRowHeight_ > 0 || isAutomatic(rowHeight_);
  for (long s = 0; s < count; ++s) {
    Section& sec = sections_[static_cast<size_t>(s)];
    sec.rows = std::max(0L, ds->numberOfRowsInSection(*this, s));
    sec.header = defaultHeaderHeight(s, true);
    sec.footer = defaultHeaderHeight(s, false);
    std::vector<double> heights(static_cast<size_t>(sec.rows));
    for (long r = 0; r < sec.rows; ++r) {
      IndexPath p(s, r);
      double h;
      bool pending = estimating;
      if (estimating) {
        auto e = d ? d->estimatedHeightForRowAtIndexPath(*this, p) : std::nullopt;
        // The delegate's positive estimate, else the table's estimate, else the fallback. Example:
        // delegate gives nothing, estimatedRowHeight_ is 0 and the row height is automatic → the
        // default cell height.
        h = e && *e > 0 ? *e : (estimatedRowHeight_ > 0 ? estimatedRowHeight_ : kEstimatedFallback);
      } else {
        auto v = d ? d->heightForRowAtIndexPath(*this, p) : std::nullopt;
        h = v ? *v : rowHeight_;
        if (isAutomatic(h)) {
          h = kEstimatedFallback;
          pending = true;
        }
      }
      // Negative heights are stored as 0, and rowsInRect never reports a zero-height row.
      heights[static_cast<size_t>(r)] = std::max(0.0, h);
      if (pending) {
        // measured stays empty for a section with no row awaiting measurement, which tile uses as
        // a quick test; otherwise it is filled with 1 and each waiting row set to 0.
        if (sec.measured.empty()) sec.measured.assign(static_cast<size_t>(sec.rows), 1);
        sec.measured[static_cast<size_t>(r)] = 0;
      }
    }
    // heights answers the per-row value, prefix sums (prefix, total) and the lookup of a row by
    // offset (find) used by all the geometry below.
    sec.heights.assign(std::move(heights));
  }
  rebuildSectionTops();
  // The content is as wide as the bounds; only its height scrolls.
  setContentSize(Size(bounds().width(), contentHeight()));
  setNeedsLayout();
}

void TableView::rebuildSectionTops() {
  // Any rebuild of the tops moves rows, so the counter is bumped: the cached visible span and
  // placed cells compare against it and are redone.
  ++configuration_;
  // Sections are stacked one after another below the table header view.
  double y = tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
  // Lets tile skip header and footer work for tables without any.
  anySupplementary_ = false;
  for (auto& s : sections_) {
    s.top = y;
    y = s.bottom();
    anySupplementary_ = anySupplementary_ || s.header > 0 || s.footer > 0;
  }
}

double TableView::contentHeight() const {
  // With no sections the content is just the table header's height; the table footer goes below
  // everything.
  double y = sections_.empty() ? (tableHeaderView_ ? tableHeaderView_->frame().height() : 0) : sections_.back().bottom();
  if (tableFooterView_) y += tableFooterView_->frame().height();
  return y;
}

long TableView::numberOfSections() {
  ensureLoaded();
  return static_cast<long>(sections_.size());
}

long TableView::numberOfRowsInSection(long section) {
  ensureLoaded();
  if (section < 0 || section >= static_cast<long>(sections_.size())) return 0;
  return sections_[static_cast<size_t>(section)].rows;
}

bool TableView::isValid(const IndexPath& p) const {
  // Checked against the loaded geometry, not the data source's current counts.
  return p.section >= 0 && p.section < static_cast<long>(sections_.size()) && p.row >= 0 &&
         p.row < sections_[static_cast<size_t>(p.section)].rows;
}

// ---- Batch updates -----------------------------------------------------------------------

void TableView::queueUpdate(const std::function<void(BatchUpdates&)>& add) {
  // When a reload is due the update is dropped; the reload will read the final counts anyway.
  // Otherwise it is added to pending_ and, outside a begin/end block, applied at once.
  if (needsReload_) return setNeedsLayout();  // the coming reload reads everything
  add(pending_);
  if (updateDepth_ == 0) applyUpdates();
}

void TableView::reloadRows(const std::vector<IndexPath>& rows, TableViewRowAnimation) {
  queueUpdate([&](BatchUpdates& u) { u.reloadedRows.insert(u.reloadedRows.end(), rows.begin(), rows.end()); });
}
void TableView::reloadSections(const IndexSet& sections, TableViewRowAnimation) {
  queueUpdate([&](BatchUpdates& u) { u.reloadedSections.insert(sections.begin(), sections.end()); });
}
void TableView::insertRows(const std::vector<IndexPath>& rows, TableViewRowAnimation) {
  queueUpdate([&](BatchUpdates& u) { u.insertedRows.insert(u.insertedRows.end(), rows.begin(), rows.end()); });
}
void TableView::deleteRows(const std::vector<IndexPath>& rows, TableViewRowAnimation) {
  queueUpdate([&](BatchUpdates& u) { u.deletedRows.insert(u.deletedRows.end(), rows.begin(), rows.end()); });
}
void TableView::moveRow(const IndexPath& from, const IndexPath& to) {
  queueUpdate([&](BatchUpdates& u) { u.movedRows.emplace_back(from, to); });
}
void TableView::insertSections(const IndexSet& sections, TableViewRowAnimation) {
  queueUpdate([&](BatchUpdates& u) { u.insertedSections.insert(sections.begin(), sections.end()); });
}
void TableView::deleteSections(const IndexSet& sections, TableViewRowAnimation) {
  queueUpdate([&](BatchUpdates& u) { u.deletedSections.insert(sections.begin(), sections.end()); });
}
void TableView::moveSection(long from, long to) {
  queueUpdate([&](BatchUpdates& u) { u.movedSections.emplace_back(from, to); });
}

void TableView::beginUpdates() {
  // Loading first makes the old counts the plan compares against those from before the edits.
  ensureLoaded();
  // Blocks nest; updates apply only when the outermost one ends.
  ++updateDepth_;
}

void TableView::endUpdates() {
  // An end without a begin is ignored.
  if (updateDepth_ == 0) return;
  if (--updateDepth_ == 0) applyUpdates();
}

void TableView::applyUpdates() {
  // pending_ is cleared after the move so it is surely empty, whatever a moved-from value holds.
  BatchUpdates u = std::move(pending_);
  pending_.clear();
  if (u.empty() || needsReload_) return;
  auto ds = dataSource();
  std::vector<long> oldCounts, newCounts;
  // The old counts come from the loaded geometry and the new ones from the data source; the plan
  // checks that the queued inserts, deletes and moves turn one into the other.
  for (const auto& s : sections_) oldCounts.push_back(s.rows);
  long n = ds ? std::max(0L, ds->numberOfSections(*this)) : 0;
  for (long s = 0; s < n; ++s) newCounts.push_back(std::max(0L, ds->numberOfRowsInSection(*this, s)));
  BatchUpdatePlan plan(oldCounts, newCounts, u);
  if (!plan.check()) {
    base::log::error("ui", "table updates do not match the data source's counts; reloading the whole table");
    reloadNow();
    return;
  }
  auto d = tableDelegate();
  // A visible cell keeps its view when its row maps to a new row and was not reloaded; any other
  // cell ends displaying and goes to the pool.
  CellsByRow kept;
  for (auto& [p, cell] : visible_) {
    bool reloaded = false;
    auto to = plan.map(p, &reloaded);
    if (to && !reloaded) {
      kept[*to] = cell;
    } else {
      if (d) d->didEndDisplayingCell(*this, *cell, p);
      enqueueCell(cell);
    }
  }
  visible_ = std::move(kept);
  // Cells measured for a layout that will not happen are discarded, since their rows may have
  // moved.
  for (auto& [p, cell] : prepared_) enqueueCell(cell);
  prepared_.clear();
  auto remap = [&](std::optional<IndexPath>& p) {
    if (p) p = plan.map(*p);
  };
  std::set<IndexPath> selection;
  // Selection is carried to the new index paths, and rows that were deleted drop out.
  for (const auto& p : selected_)
    if (auto to = plan.map(p)) selection.insert(*to);
  selected_ = std::move(selection);
  // An open confirmation follows its row, or closes when the row is gone. A highlight is simply
  // dropped.
  remap(confirming_);
  if (!confirming_) hideDeleteConfirmation();
  highlighted_.reset();

  // Geometry again from the data source; the cells that stay keep their views.
  auto visible = std::move(visible_);
  // visible_ was moved out, and the selection and confirmation are copied here, because reloadNow
  // recycles visible_ and clears both; they are put back after it.
  auto selectedNow = selected_;
  auto confirmingNow = confirming_;
  visible_.clear();
  reloadNow();  // recycles the headers and footers, clears the selection
  selected_ = std::move(selectedNow);
  confirming_ = confirmingNow;
  // A kept cell whose mapped row is not in the rebuilt geometry goes to the pool instead of being
  // shown.
  for (auto& [p, cell] : visible) {
    if (isValid(p)) {
      visible_[p] = cell;
    } else {
      enqueueCell(cell);
    }
  }
  setNeedsLayout();
}

// ---- Cells -------------------------------------------------------------------------------

TableView::CellsByRow::iterator TableView::CellsByRow::find(const IndexPath& p) {
  // Entries are kept sorted by index path with no duplicates (operator[] inserts at the lower
  // bound), so lookup is a binary search.
  auto it = std::lower_bound(cells_.begin(), cells_.end(), p, [](const Entry& e, const IndexPath& q) { return e.first < q; });
  return it != cells_.end() && it->first == p ? it : cells_.end();
}

TableView::CellsByRow::const_iterator TableView::CellsByRow::find(const IndexPath& p) const {
  auto it = std::lower_bound(cells_.begin(), cells_.end(), p, [](const Entry& e, const IndexPath& q) { return e.first < q; });
  return it != cells_.end() && it->first == p ? it : cells_.end();
}

// A single merge pass: rows must be sorted in the same section-then-row order as the entries.
// Entries not in rows move to out, and the rest are compacted in place in their order. Example:
// cells at (0,1),(0,2),(0,3) with rows (0,2),(0,3),(0,4) → (0,1) goes out and the other two stay.
void TableView::CellsByRow::extractNotIn(const std::vector<IndexPath>& rows, std::vector<Entry>& out) {
  auto before = [](const IndexPath& a, const IndexPath& b) {
    return a.section != b.section ? a.section < b.section : a.row < b.row;
  };
  auto row = rows.begin();
  auto kept = cells_.begin();
  for (auto& e : cells_) {
    while (row != rows.end() && before(*row, e.first)) ++row;
    if (row == rows.end() || row->row != e.first.row || row->section != e.first.section) {
      out.push_back(std::move(e));
    } else {
      // Until the first entry has gone out, kept and e are the same entry, and moving one onto
      // itself is skipped.
      if (&*kept != &e) *kept = std::move(e);
      ++kept;
    }
  }
  cells_.erase(kept, cells_.end());
}

// Moves the first `front` and the last `back` entries to out in row order and erases them; front +
// back must not exceed the size (placeCells checks the count before calling).
void TableView::CellsByRow::extractEnds(size_t front, size_t back, std::vector<Entry>& out) {
  for (size_t i = 0; i < front; ++i) out.push_back(std::move(cells_[i]));
  for (size_t i = cells_.size() - back; i < cells_.size(); ++i) out.push_back(std::move(cells_[i]));
  cells_.erase(cells_.end() - static_cast<std::ptrdiff_t>(back), cells_.end());
  cells_.erase(cells_.begin(), cells_.begin() + static_cast<std::ptrdiff_t>(front));
}

TableViewCellPtr& TableView::CellsByRow::operator[](const IndexPath& p) {
  auto it = std::lower_bound(cells_.begin(), cells_.end(), p, [](const Entry& e, const IndexPath& q) { return e.first < q; });
  // A missing path gets a null entry at its sorted place, which the caller fills.
  if (it == cells_.end() || !(it->first == p)) it = cells_.insert(it, Entry(p, nullptr));
  return it->second;
}

void TableView::enqueueCell(const TableViewCellPtr& cell) {
  // Null cells are ignored. A cell leaves the view hierarchy before it is pooled under its own
  // reuse identifier.
  if (!cell) return;
  cell->removeFromSuperview();
  cells_.enqueue(cell->reuseIdentifier(), cell);
}

void TableView::recycleAllCells() {
  auto d = tableDelegate();
  auto visible = std::move(visible_);
  visible_.clear();
  // formerRows_ records which cell showed each row, for dequeueReusableCell to prefer. Visible
  // cells are assigned first, and prepared cells use emplace, so for the same row the visible cell
  // wins.
  formerRows_.clear();
  for (auto& [p, cell] : visible) {
    if (d) d->didEndDisplayingCell(*this, *cell, p);
    formerRows_[p] = cell.get();
    enqueueCell(cell);
  }
  for (auto& [p, cell] : prepared_) {
    formerRows_.emplace(p, cell.get());
    enqueueCell(cell);
  }
  prepared_.clear();
  for (auto* table : {&headerViews_, &footerViews_}) {
    for (auto& [s, sup] : *table) {
      sup.view->removeFromSuperview();
      // Only header/footer views with a reuse identifier are pooled; other views from the delegate
      // are just removed.
      if (auto hf = std::dynamic_pointer_cast<TableViewHeaderFooterView>(sup.view); hf && !sup.identifier.empty())
        headers_.enqueue(sup.identifier, hf);
    }
    table->clear();
  }
}

TableViewCellPtr TableView::obtainCell(const IndexPath& p) {
  // A cell built while measuring this row in the same pass is used first, so the data source is
  // not asked twice for one row.
  if (auto it = prepared_.find(p); it != prepared_.end()) {
    auto cell = it->second;
    prepared_.erase(it);
    return cell;
  }
  auto ds = dataSource();
  // asking_ is saved and restored around the call, so a nested request for another row does not
  // leave the outer row's preference wrong.
  auto outer = std::exchange(asking_, p);
  TableViewCellPtr cell = ds ? ds->cellForRowAtIndexPath(*this, p) : nullptr;
  asking_ = outer;
  // A data source that gives no cell is logged, and the row gets a plain cell instead of staying
  // empty.
  if (!cell) {
    base::log::error("ui", "the table's data source gave no cell for row " + p.description());
    cell = TableViewCell::make();
  }
  return cell;
}

void TableView::configureCell(TableViewCell& cell, const IndexPath& p) {
  // The stamp lets placeCells skip cells already configured for the current configuration.
  cell.setTableConfiguration(configuration_);
  cell.setFrame(rectForRowAtIndexPath(p));
  bool lines = separatorStyle_ != TableViewCellSeparatorStyle::None;
  // The cell's own separator inset overrides the table's.
  EdgeInsets inset = cell.separatorInset().value_or(separatorInset_);
  // A grouped section ends with a line across the whole width.
  bool lastInSection = p.section >= 0 && static_cast<size_t>(p.section) < sections_.size() &&
                       p.row == sections_[static_cast<size_t>(p.section)].rows - 1;
  if (style_ == TableViewStyle::Grouped && lastInSection) inset = EdgeInsets();
  cell.placeSeparator(lines, separatorColor_.value_or(kSeparatorColor), inset);
  bool selected = selected_.count(p) > 0;
  // Selection and editing are set without animation, and only when they differ, so a cell that
  // already matches is left alone.
  if (cell.isSelected() != selected) cell.setSelected(selected, false);
  if (cell.isEditing() != editing_) cell.setEditing(editing_, false);
}

// A fixed height is returned without any cell. An automatic one is measured: the row's cell is
// sized to the table's width, keeping its height, laid out, and asked for its fitting height with
// 0 proposed. The cell is kept in prepared_ so placing the row uses it.
double TableView::askRowHeight(const IndexPath& p, bool* measuredNow) {
  auto d = tableDelegate();
  auto v = d ? d->heightForRowAtIndexPath(*this, p) : std::nullopt;
  double h = v ? *v : rowHeight_;
  if (!isAutomatic(h)) return std::max(0.0, h);
  TableViewCellPtr cell = obtainCell(p);
  double w = bounds().width();
  cell->setFrame(Rect(0, 0, w, cell->frame().height()));
  cell->layoutIfNeeded();
  h = cell->sizeThatFits(Size(w, 0)).height;
  prepared_[p] = cell;
  if (measuredNow) *measuredNow = true;
  return std::max(0.0, h);
}

// ---- Layout ------------------------------------------------------------------------------

void TableView::layoutSubviews() {
  ScrollView::layoutSubviews();
  tile();
}

void TableView::contentOffsetDidChange(const Point&) {
  // Only a drag hides an open delete confirmation; changing the offset from code keeps it.
  if (confirming_ && isDragging()) hideDeleteConfirmation();
}

void TableView::layoutIfDirty() {
  // Queries lay out first so they see current cells, but not while tile runs: tile calls out to
  // the data source and delegate, which may query back and would otherwise re-enter it.
  if (!tiling_) layoutIfNeeded();
}

std::vector<IndexPath> TableView::indexPathsForRowsInRect(const Rect& rect) {
  std::vector<IndexPath> out;
  rowsInRect(rect, out);
  return out;
}

// The first section that ends below lo is found by binary search. Inside each section,
// heights.find gives the row at lo and its top, and rows are walked down until hi. Example: rows
// of 44 from offset 0, lo 100, hi 200 → rows 2 (88–132), 3 (132–176) and 4 (176–220); row 5 starts
// at 220, not above hi, so the walk stops.
void TableView::rowsInRect(const Rect& rect, std::vector<IndexPath>& out, std::vector<double>* tops) {
  ensureLoaded();
  out.clear();
  if (tops) tops->clear();
  // A null rect or one with no height finds nothing.
  if (rect.isNull() || rect.height() <= 0) return;
  double lo = rect.minY(), hi = rect.maxY();
  // The first section that ends below lo.
  auto it = std::partition_point(sections_.begin(), sections_.end(), [&](const Section& s) { return s.bottom() <= lo; });
  for (; it != sections_.end() && it->top < hi; ++it) {
    long s = static_cast<long>(it - sections_.begin());
    double base = it->rowsTop();
    double top = 0;
    size_t r = it->heights.find(lo - base, &top);
    double y = base + top;
    for (; r < it->heights.size() && y < hi; ++r) {
      double h = it->heights.at(r);
      // Zero-height rows are never reported, and a row ending at lo is already out of view.
      if (h > 0 && y + h > lo) {
        out.emplace_back(s, static_cast<long>(r));
        if (tops) tops->push_back(y);
      }
      y += h;
    }
  }
}

inline double TableView::rowHeightAt(const IndexPath& p) const {
  // No bounds check: callers pass only rows taken from the loaded geometry.
  return sections_[static_cast<size_t>(p.section)].heights.at(static_cast<size_t>(p.row));
}

// Updates wanted_ and wantedTops_ for a new range [lo, hi) under unchanged geometry, without a
// search. Rows that ended at or above lo leave at the front, rows starting at or below hi leave at
// the back, and new rows are walked in from both ends. moved_ records how many left and came at
// each end, for placeCells.
bool TableView::moveRowsInView(double lo, double hi) {
  auto& rows = wanted_;
  auto& tops = wantedTops_;
  // The rows that left at the top and at the bottom.
  size_t first = 0, end = rows.size();
  while (first < end && tops[first] + rowHeightAt(rows[first]) <= lo) ++first;
  while (end > first && tops[end - 1] >= hi) --end;
  // Returns false so findRowsInView falls back to a full search.
  if (first == end) return false;  // a jump: none stays
  moved_ = {first, rows.size() - end, 0, 0};
  rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(end), rows.end());
  tops.erase(tops.begin() + static_cast<std::ptrdiff_t>(end), tops.end());
  rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(first));
  tops.erase(tops.begin(), tops.begin() + static_cast<std::ptrdiff_t>(first));
  // Rows that came in below the last, in order (across sections: the next one's rows start
  // below its header).
  IndexPath p = rows.back();
  double y = tops.back() + rowHeightAt(p);
  while (true) {
    // Past a section's last row the walk goes to the next section, with row -1 so the increment
    // above lands on its row 0. Empty sections are passed by the same test.
    if (++p.row >= sections_[static_cast<size_t>(p.section)].rows) {
      if (++p.section >= static_cast<long>(sections_.size())) break;
      p.row = -1;
      // The next section's rows start below its header, not where this section's rows end.
      y = sections_[static_cast<size_t>(p.section)].rowsTop();
      continue;
    }
    if (y >= hi) break;
    double h = rowHeightAt(p);
    if (h > 0 && y + h > lo) {
      rows.push_back(p);
      tops.push_back(y);
      ++moved_.addedBack;
    }
    y += h;
  }
  // Rows that came in above the first, nearest first (a section's rows end above its footer).
  p = rows.front();
  double bottom = tops.front();
  size_t added = 0;
  while (true) {
    if (--p.row < 0) {
      if (--p.section < 0) break;
      const Section& sec = sections_[static_cast<size_t>(p.section)];
      // Row set to the count so the decrement lands on the last row; bottom is the end of the
      // rows, above the footer.
      p.row = sec.rows;
      bottom = sec.rowsTop() + sec.heights.total();
      continue;
    }
    // A row that ends at or above lo is out of view, and so is every row above it.
    if (bottom <= lo) break;
    double h = rowHeightAt(p);
    double top = bottom - h;
    if (h > 0 && top < hi) {
      rows.push_back(p);
      tops.push_back(top);
      ++added;
    }
    bottom = top;
  }
  // Those were appended nearest first: they go to the front in order.
  std::rotate(rows.begin(), rows.end() - static_cast<std::ptrdiff_t>(added), rows.end());
  std::reverse(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(added));
  std::rotate(tops.begin(), tops.end() - static_cast<std::ptrdiff_t>(added), tops.end());
  std::reverse(tops.begin(), tops.begin() + static_cast<std::ptrdiff_t>(added));
  moved_.addedFront = added;
  return true;
}

bool TableView::findRowsInView(const Rect& rect) {
  ensureLoaded();
  if (!(rect.size.height > 0) || std::isinf(rect.origin.x) || std::isinf(rect.origin.y)) {  // empty or null
    // Clears the cached rows and span and forces a full placement next time.
    wanted_.clear();
    wantedTops_.clear();
    wantedSpan_.configuration = 0;
    placedConfiguration_ = 0;
    return true;
  }
  double lo = rect.origin.y, hi = rect.origin.y + rect.size.height;
  RowsInViewSpan& k = wantedSpan_;
  bool known = k.configuration == configuration_;
  // The cached span says the same rows are still in view: nothing to do, and false tells the
  // caller so.
  if (known && lo >= k.fromTop && lo < k.toTop && hi > k.fromBottom && hi <= k.toBottom) return false;
  // Rows kept for the same geometry follow the offset from where they are; else they are
  // looked up.
  bool moved = known && !wanted_.empty() && moveRowsInView(lo, hi);
  // A move that keeps no row, or unknown geometry, searches again.
  if (!moved) rowsInRect(rect, wanted_, &wantedTops_);
  // The cells follow a move from the rows they were placed for (moved_); else they are all
  // placed again.
  if (moved && !movedPending_ && placedConfiguration_ == configuration_) {
    // A move may ride on the placed cells only once before placeCells uses it. If a second move
    // came first, moved_ would no longer describe what was placed, so a full placement is forced
    // instead.
    movedPending_ = true;
  } else {
    movedPending_ = false;
    placedConfiguration_ = 0;
  }
  // The span is invalidated first, so an empty result never leaves a stale span behind.
  k.configuration = 0;
  if (wanted_.empty()) return true;
  // A row of some height is in view while it starts above the bottom and ends below the top.
  // The rows before the first end at or above its top and at or above lo; the rows after
  // the last start at or below its bottom and at or below hi. So none of them comes in, and
  // none of these goes, while the top stays in [min(first top, lo), first bottom) and the
  // bottom in (last top, max(last bottom, hi)].
  double firstTop = wantedTops_.front(), lastTop = wantedTops_.back();
  // Example: lo 100, hi 200, first row at 88 of height 44, last at 176 of height 44 → the top may
  // stay in [88, 132) and the bottom in (176, 220]. Scrolling by 20 to lo 120, hi 220 changes
  // nothing.
  k = {configuration_, std::min(firstTop, lo), firstTop + rowHeightAt(wanted_.front()), lastTop,
       std::max(lastTop + rowHeightAt(wanted_.back()), hi)};
  return true;
}

Rect TableView::headerRect(long section, bool pinned) const {
  const Section& s = sections_[static_cast<size_t>(section)];
  Rect r(0, s.top, bounds().width(), s.header);
  // In plain style a header sticks to the top of the visible area (offset plus top inset). It
  // stays no higher than its section's top, and it is pushed up as the section's end, above the
  // footer, rises. Example: section 500–900, header 22, no footer: offset 600 → header at 600;
  // offset 890 → at 878.
  if (pinned && style_ == TableViewStyle::Plain && s.header > 0) {
    double top = bounds().y() + contentInset().top;
    double limit = s.bottom() - s.footer - s.header;
    r.origin.y = std::max(s.top, std::min(top, limit));
  }
  return r;
}

Rect TableView::footerRect(long section) const {
  const Section& s = sections_[static_cast<size_t>(section)];
  return Rect(0, s.bottom() - s.footer, bounds().width(), s.footer);
}

void TableView::tile() {
  // Calls out to the data source and delegate may lay out again; those nested calls return at
  // once.
  ReentryGuard guard(tiling_);
  if (!guard.entered()) return;
  // The layout pass that calls this holds the table through the calls out.
  ensureLoaded();
  double w = bounds().width();

  // Measure the rows coming into view that have only an estimate (they may move others).
  bool estimates = std::any_of(sections_.begin(), sections_.end(), [](const Section& s) { return !s.measured.empty(); });
  // Measuring rows can change heights and bring more rows into view, so it repeats, at most 4
  // rounds. Each round measures only rows still marked unmeasured.
  for (int round = 0; estimates && round < 4; ++round) {
    bool changed = false;
    findRowsInView(bounds());
    for (size_t i = 0; i < wanted_.size(); ++i) {
      IndexPath p = wanted_[i];
      Section& sec = sections_[static_cast<size_t>(p.section)];
      if (sec.measured.empty() || sec.measured[static_cast<size_t>(p.row)]) continue;
      // The mark is set before asking, so each row is measured at most once.
      sec.measured[static_cast<size_t>(p.row)] = 1;
      double h = askRowHeight(p, nullptr);
      if (h != sec.heights.at(static_cast<size_t>(p.row))) {
        sec.heights.set(static_cast<size_t>(p.row), h);
        changed = true;
      }
    }
    if (!changed) break;
    // Heights changed: tops move and the counter rises, so the next search is not served from the
    // stale span.
    rebuildSectionTops();
  }
  // Set only when it changed.
  if (Size size(w, contentHeight()); size != contentSize()) setContentSize(size);
  // Cell frames use the width, so a new width makes every placed cell out of date.
  if (w != configuredWidth_) {
    configuredWidth_ = w;
    ++configuration_;
  }

  Rect visible = bounds();
  findRowsInView(visible);
  // Other rows in view, or something that places the cells changed: place them. Else a
  // step that brings no row into view leaves every cell as it is.
  if (placedConfiguration_ != configuration_ || placedCellChanges_ != TableViewCell::tableConfigurationResets() ||
      movedPending_) {
    placeCells(movedPending_);
    movedPending_ = false;
  }
  // Cells measured in the rounds that did not end up placed go back to the pool.
  for (auto& [p, cell] : prepared_) enqueueCell(cell);
  prepared_.clear();

  // Headers and footers only where a section has one or some are still placed.
  if (anySupplementary_ || !headerViews_.empty() || !footerViews_.empty()) tileSupplementary(visible);

  if (tableHeaderView_) {
    if (tableHeaderView_->superview().get() != this) addSubview(tableHeaderView_);
    tableHeaderView_->setFrame(Rect(0, 0, w, tableHeaderView_->frame().height()));
  }
  if (tableFooterView_) {
    if (tableFooterView_->superview().get() != this) addSubview(tableFooterView_);
    double y = sections_.empty() ? (tableHeaderView_ ? tableHeaderView_->frame().height() : 0) : sections_.back().bottom();
    tableFooterView_->setFrame(Rect(0, y, w, tableFooterView_->frame().height()));
  }
  if (backgroundView_) {
    // Kept at index 0, behind every other subview, with the bounds as its frame so it stays put
    // while the content scrolls.
    if (subviews().empty() || subviews().front() != backgroundView_) insertSubview(backgroundView_, 0);
    backgroundView_->setFrame(bounds());
  }
}

// Makes visible_ hold a cell for each row in wanted_. When onlyMoved is given, the ends recorded
// in moved_ are applied. Otherwise cells for rows no longer wanted leave, staying cells are
// reconfigured if stale, and missing rows arrive.
void TableView::placeCells(bool onlyMoved) {
  auto d = tableDelegate();
  const auto& wanted = wanted_;
  leaving_.clear();
  arriving_.clear();
  // Rows that only moved at the ends since the cells were placed (and nothing else changed):
  // the cells at the ends leave, the rows added at the ends arrive, the others stay as placed.
  const RowsMove& m = moved_;
  size_t kept = wanted.size() - m.addedFront - m.addedBack;
  // The end-only path is taken only when nothing else changed since placing: same configuration,
  // same cell resets, a visible count equal to kept plus dropped, and the first kept cell sitting
  // on the row moved_ expects.
  onlyMoved = onlyMoved && placedConfiguration_ == configuration_ &&
              placedCellChanges_ == TableViewCell::tableConfigurationResets() &&
              visible_.size() == kept + m.droppedFront + m.droppedBack &&
              (kept == 0 || visible_.at(m.droppedFront).first == wanted[m.addedFront]);
  placedConfiguration_ = configuration_;
  placedCellChanges_ = TableViewCell::tableConfigurationResets();
  if (onlyMoved) {
    visible_.extractEnds(m.droppedFront, m.droppedBack, leaving_);
    for (size_t i = 0; i < m.addedFront; ++i) arriving_.push_back(wanted[i]);
    for (size_t i = wanted.size() - m.addedBack; i < wanted.size(); ++i) arriving_.push_back(wanted[i]);
  } else {
    visible_.extractNotIn(wanted, leaving_);
  }
  // Leaving cells close a confirmation shown on them, end displaying and go to the pool.
  for (auto& [p, cell] : leaving_) {
    if (confirming_ == p) hideDeleteConfirmation();
    if (d) d->didEndDisplayingCell(*this, *cell, p);
    enqueueCell(cell);
  }
  leaving_.clear();

  // The cells left are the rows in view that stay (both lists in row order): a cell that
  // stays keeps its place unless what places it changed.
  size_t stay = 0;
  // Both lists are in row order, so one walk pairs each wanted row with its cell or marks it
  // arriving.
  for (size_t i = 0; !onlyMoved && i < wanted.size(); ++i) {
    const IndexPath& p = wanted[i];
    if (stay < visible_.size() && visible_.at(stay).first == p) {
      TableViewCell& cell = *visible_.at(stay++).second;
      // A staying cell is reconfigured only when its stamp is older than the table's.
      if (cell.tableConfiguration() != configuration_) configureCell(cell, p);
    } else {
      arriving_.push_back(p);
    }
  }
  if (!arriving_.empty()) placeArrivingCells(d.get());
}

// Out of line: a scroll step brings a row into view now and then, and what fills and places
// its cell would otherwise crowd the step's own code out of the instruction cache.
[[gnu::noinline]] void TableView::placeArrivingCells(TableViewDelegate* d) {
  // Cells go below the headers and footers (gathered when a cell first needs placing).
  std::set<const View*> overlays;
  // Each arriving row gets a cell (measured or from the data source), is configured, and goes into
  // the subview order below the first header, footer, table header or table footer, so those stay
  // on top.
  bool overlaysGathered = false;
  for (const auto& p : arriving_) {
    TableViewCellPtr cell = obtainCell(p);
    configureCell(*cell, p);
    if (!overlaysGathered) {
      for (auto& [s, sup] : headerViews_) overlays.insert(sup.view.get());
      for (auto& [s, sup] : footerViews_) overlays.insert(sup.view.get());
      if (tableHeaderView_) overlays.insert(tableHeaderView_.get());
      if (tableFooterView_) overlays.insert(tableFooterView_.get());
      overlaysGathered = true;
    }
    const auto& subs = subviews();
    auto firstOverlay = overlays.empty() ? subs.end() : std::find_if(subs.begin(), subs.end(), [&](const ViewPtr& v) {
      return overlays.count(v.get()) > 0;
    });
    // A cell already in this view keeps its place in the order.
    if (cell->superview().get() != this) {
      if (firstOverlay == subs.end()) {
        addSubview(cell);
      } else {
        insertSubview(cell, static_cast<size_t>(firstOverlay - subs.begin()));
      }
    }
    // operator[] keeps visible_ sorted whatever order rows arrive in.
    visible_[p] = cell;
    if (d) d->willDisplayCell(*this, *cell, p);
  }
}

// Shows a header or footer view for each section whose rect, pinned for headers, meets the visible
// area. Views no longer wanted go back to the pool; those still wanted only get a new frame, which
// moves pinned headers as the content scrolls.
void TableView::tileSupplementary(const Rect& visible) {
  std::set<long> wantHeaders, wantFooters;
  auto it = std::partition_point(sections_.begin(), sections_.end(),
                                 [&](const Section& s) { return s.bottom() <= visible.minY(); });
  for (; it != sections_.end() && it->top < visible.maxY(); ++it) {
    long s = static_cast<long>(it - sections_.begin());
    if (it->header > 0 && headerRect(s, true).intersects(visible)) wantHeaders.insert(s);
    if (it->footer > 0 && footerRect(s).intersects(visible)) wantFooters.insert(s);
  }
  // Nothing to show and nothing shown.
  if (wantHeaders.empty() && wantFooters.empty() && headerViews_.empty() && footerViews_.empty()) return;
  auto d = tableDelegate();
  auto ds = dataSource();
  auto place = [&](std::map<long, Supplementary>& table, const std::set<long>& want, bool header) {
    for (auto i = table.begin(); i != table.end();) {
      if (want.count(i->first)) {
        ++i;
        continue;
      }
      i->second.view->removeFromSuperview();
      if (auto hf = std::dynamic_pointer_cast<TableViewHeaderFooterView>(i->second.view); hf && !i->second.identifier.empty())
        headers_.enqueue(i->second.identifier, hf);
      i = table.erase(i);
    }
    for (long s : want) {
      Rect r = header ? headerRect(s, true) : footerRect(s);
      auto found = table.find(s);
      if (found == table.end()) {
        Supplementary sup;
        // A view from the delegate is used as given; only a header/footer view with an identifier
        // is pooled later.
        sup.view = d ? (header ? d->viewForHeaderInSection(*this, s) : d->viewForFooterInSection(*this, s)) : nullptr;
        if (sup.view) {
          if (auto hf = std::dynamic_pointer_cast<TableViewHeaderFooterView>(sup.view)) sup.identifier = hf->reuseIdentifier();
        } else {
          // Without a view from the delegate, the table shows a title view from its own pool. The
          // title is empty when the data source gives none.
          auto title = ds ? (header ? ds->titleForHeaderInSection(*this, s) : ds->titleForFooterInSection(*this, s))
                          : std::nullopt;
          auto hf = headers_.dequeue(kTitleHeaderIdentifier);
          if (!hf) hf = std::make_shared<TableViewHeaderFooterView>(kTitleHeaderIdentifier);
          // Plain style gives title views a background of their own; grouped clears it.
          hf->setBackgroundColor(style_ == TableViewStyle::Plain ? std::optional<Color>(Color::rgb255(247, 247, 247))
                                                                  : std::nullopt);
          hf->textLabel()->setText(title.value_or(""));
          sup.view = hf;
          sup.identifier = kTitleHeaderIdentifier;
        }
        sup.view->setFrame(r);
        addSubview(sup.view);
        found = table.emplace(s, sup).first;
        if (d) {
          if (header) {
            d->willDisplayHeaderView(*this, *sup.view, s);
          } else {
            d->willDisplayFooterView(*this, *sup.view, s);
          }
        }
      } else {
        found->second.view->setFrame(r);
      }
    }
  };
  place(headerViews_, wantHeaders, true);
  place(footerViews_, wantFooters, false);
  // Pinned headers stay above the cells, the footers and the table's header and footer, and
  // below what the page laid over the list (a failure or blank view, a refresh control).
  if (style_ == TableViewStyle::Plain && !headerViews_.empty()) {
    // Walks subviews from the top down to the first cell, footer, table header, table footer or
    // background. Any other view found below a header counts as misplaced.
    auto among = [](const std::map<long, Supplementary>& views, const View* view) {
      return std::any_of(views.begin(), views.end(), [view](const auto& entry) { return entry.second.view.get() == view; });
    };
    // From the top down: what the page laid over the list, then the headers, then the rest.
    const auto& subs = subviews();
    size_t headersSeen = 0;
    bool misplaced = false;
    ViewPtr topUnder;
    for (auto it = subs.rbegin(); it != subs.rend() && !topUnder; ++it) {
      const View* view = it->get();
      if (among(headerViews_, view)) {
        ++headersSeen;
      } else if (dynamic_cast<const TableViewCell*>(view) || among(footerViews_, view) || view == tableHeaderView_.get() ||
                 view == tableFooterView_.get() || view == backgroundView_.get()) {
        topUnder = *it;
      } else {
        misplaced = misplaced || headersSeen > 0;
      }
    }
    // Headers missing from above that view, or misplaced, are all inserted just above it in
    // section order.
    if (misplaced || headersSeen < headerViews_.size()) {
      // Index 0 when no such view exists. After each insertion the next index is found again,
      // since moving a view shifts the others.
      size_t index = topUnder ? static_cast<size_t>(std::find(subs.begin(), subs.end(), topUnder) - subs.begin()) + 1 : 0;
      for (auto& [s, sup] : headerViews_) {
        insertSubview(sup.view, index);
        index = static_cast<size_t>(std::find(subs.begin(), subs.end(), sup.view) - subs.begin()) + 1;
      }
    }
  }
}

// ---- Geometry queries --------------------------------------------------------------------

Rect TableView::rectForSection(long section) {
  ensureLoaded();
  if (section < 0 || section >= static_cast<long>(sections_.size())) return Rect();
  const Section& s = sections_[static_cast<size_t>(section)];
  return Rect(0, s.top, bounds().width(), s.bottom() - s.top);
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& p) {
  ensureLoaded();
  // An invalid path gives an empty rect.
  if (!isValid(p)) return Rect();
  const Section& s = sections_[static_cast<size_t>(p.section)];
  return Rect(0, s.rowsTop() + s.heights.prefix(static_cast<size_t>(p.row)), bounds().width(),
              s.heights.at(static_cast<size_t>(p.row)));
}

Rect TableView::rectForHeaderInSection(long section) {
  ensureLoaded();
  if (section < 0 || section >= static_cast<long>(sections_.size())) return Rect();
  return headerRect(section, false);
}

Rect TableView::rectForFooterInSection(long section) {
  ensureLoaded();
  if (section < 0 || section >= static_cast<long>(sections_.size())) return Rect();
  return footerRect(section);
}

// A rect of tiny height at the point's y selects the row covering y, and x must lie within the
// table's width. Example: rows of 44 from 0, y 50 → row 1.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(const Point& point) {
  for (const auto& p : indexPathsForRowsInRect(Rect(0, point.y, 1, 1e-9)))
    if (point.x >= 0 && point.x < bounds().width()) return p;
  return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) {
  // Only placed cells are known, so a row out of view gives no path and no cell.
  layoutIfDirty();
  for (const auto& [p, c] : visible_)
    if (c.get() == &cell) return p;
  return std::nullopt;
}

TableViewCellPtr TableView::cellForRowAtIndexPath(const IndexPath& p) {
  layoutIfDirty();
  auto it = visible_.find(p);
  return it == visible_.end() ? nullptr : it->second;
}

std::vector<TableViewCellPtr> TableView::visibleCells() {
  layoutIfDirty();
  std::vector<TableViewCellPtr> out;
  for (const auto& [p, c] : visible_) out.push_back(c);
  return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
  layoutIfDirty();
  std::vector<IndexPath> out;
  for (const auto& [p, c] : visible_) out.push_back(p);
  return out;
}

ViewPtr TableView::headerViewForSection(long section) {
  layoutIfDirty();
  auto it = headerViews_.find(section);
  return it == headerViews_.end() ? nullptr : it->second.view;
}

ViewPtr TableView::footerViewForSection(long section) {
  layoutIfDirty();
  auto it = footerViews_.find(section);
  return it == footerViews_.end() ? nullptr : it->second.view;
}

void TableView::scrollToRowAtIndexPath(const IndexPath& p, TableViewScrollPosition position, bool animated) {
  ensureLoaded();
  if (!isValid(p)) {
    base::log::error("ui", "scroll to a row outside the table: " + p.description());
    return;
  }
  Rect row = rectForRowAtIndexPath(p);
  EdgeInsets in = contentInset();
  double h = bounds().height();
  // In plain style the section's pinned header would cover a row scrolled to the top, so the
  // target leaves room for it.
  double pinned = style_ == TableViewStyle::Plain ? sections_[static_cast<size_t>(p.section)].header : 0;
  double y = contentOffset().y;
  double top = row.minY() - in.top - pinned;
  double bottom = row.maxY() - h + in.bottom;
  // Top and Bottom align the row to that edge of the inset area, and Middle centres it there. None
  // scrolls the least: a row above goes to the top, a row below to the bottom, and a row in view
  // stays. Example: height 600, no insets, row 1000–1044, offset 0 → bottom 444, so the offset
  // becomes 444.
  switch (position) {
    case TableViewScrollPosition::Top:
      y = top;
      break;
    case TableViewScrollPosition::Middle:
      y = row.midY() - in.top - (h - in.top - in.bottom) / 2;
      break;
    case TableViewScrollPosition::Bottom:
      y = bottom;
      break;
    case TableViewScrollPosition::None:
      if (y > top) {
        y = top;
      } else if (y < bottom) {
        y = bottom;
      }
      break;
  }
  // The target is brought within the scroll limits before scrolling.
  Point target = clampedOffset(Point(contentOffset().x, y));
  setContentOffset(target, animated);
  // Lays out now so the row's cell exists when this returns.
  if (!animated) layoutIfDirty();
}

// ---- Selection ---------------------------------------------------------------------------

std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
  if (selected_.empty()) return std::nullopt;
  // The least selected path, in the set's order.
  return *selected_.begin();
}

std::vector<IndexPath> TableView::indexPathsForSelectedRows() const { return {selected_.begin(), selected_.end()}; }

// Selection from code: the delegate hears nothing. A null path, or single selection, first clears
// every selected row; an invalid path then returns, leaving nothing selected.
void TableView::selectRowAtIndexPath(const std::optional<IndexPath>& p, bool animated, TableViewScrollPosition position) {
  ensureLoaded();
  if (!p || !allowsMultipleSelection_) {
    for (const auto& s : selected_)
      if (auto it = visible_.find(s); it != visible_.end()) it->second->setSelected(false, animated);
    selected_.clear();
  }
  if (!p || !isValid(*p)) return;
  selected_.insert(*p);
  if (auto it = visible_.find(*p); it != visible_.end()) it->second->setSelected(true, animated);
  if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath(*p, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& p, bool animated) {
  // Only a selected row is changed.
  if (!selected_.erase(p)) return;
  if (auto it = visible_.find(p); it != visible_.end()) it->second->setSelected(false, animated);
}

void TableView::selectByUser(const IndexPath& p) {
  auto d = tableDelegate();
  // With multiple selection, a tap on a selected row deselects it.
  if (allowsMultipleSelection_ && selected_.count(p)) return deselectByUser(p);
  // The delegate may redirect the selection to another row or refuse it by returning none.
  std::optional<IndexPath> target = d ? d->willSelectRowAtIndexPath(*this, p) : std::optional<IndexPath>(p);
  if (!target || !isValid(*target)) return;
  if (!allowsMultipleSelection_) {
    // A copy is walked, since deselecting erases from selected_.
    for (const auto& other : std::set<IndexPath>(selected_))
      if (other != *target) deselectByUser(other);
  }
  selected_.insert(*target);
  if (auto it = visible_.find(*target); it != visible_.end()) it->second->setSelected(true, false);
  if (d) d->didSelectRowAtIndexPath(*this, *target);
}

void TableView::deselectByUser(const IndexPath& p) {
  auto d = tableDelegate();
  // The delegate may redirect or refuse; only a row still selected is deselected.
  std::optional<IndexPath> target = d ? d->willDeselectRowAtIndexPath(*this, p) : std::optional<IndexPath>(p);
  if (!target || !selected_.count(*target)) return;
  deselectRowAtIndexPath(*target, false);
  if (d) d->didDeselectRowAtIndexPath(*this, *target);
}

void TableView::setHighlightedRow(std::optional<IndexPath> p) {
  // The old row is unhighlighted and reported first, even when the delegate refuses the new one;
  // then no row stays highlighted.
  if (p == highlighted_) return;
  auto d = tableDelegate();
  if (highlighted_) {
    IndexPath old = *highlighted_;
    highlighted_.reset();
    if (auto it = visible_.find(old); it != visible_.end()) it->second->setHighlighted(false, false);
    if (d) d->didUnhighlightRowAtIndexPath(*this, old);
  }
  if (p) {
    if (d && !d->shouldHighlightRowAtIndexPath(*this, *p)) return;
    highlighted_ = p;
    if (auto it = visible_.find(*p); it != visible_.end()) it->second->setHighlighted(true, false);
    if (d) d->didHighlightRowAtIndexPath(*this, *p);
  }
}

std::optional<IndexPath> TableView::rowForTouch(const Touch& touch) {
  // Only a visible cell directly under the touch counts.
  auto* cell = dynamic_cast<TableViewCell*>(subviewUnderTouch(touch));
  return cell ? indexPathForCell(*cell) : std::nullopt;
}

void TableView::touchesBegan(const TouchSet& touches, const Event&) {
  // A touch while a confirmation is open only closes it: no highlight, no selection.
  if (confirming_) {
    hideDeleteConfirmation();
    return;
  }
  bool canSelect = editing_ ? allowsSelectionDuringEditing_ : allowsSelection_;
  if (!canSelect || touches.empty()) return;
  setHighlightedRow(rowForTouch(*touches.front()));
}

void TableView::touchesMoved(const TouchSet&, const Event&) {}

void TableView::touchesEnded(const TouchSet& touches, const Event&) {
  if (!highlighted_ || touches.empty()) return;
  IndexPath p = *highlighted_;
  setHighlightedRow(std::nullopt);
  auto cell = cellForRowAtIndexPath(p);
  if (!cell) return;
  Point at = touches.front()->locationInView(cell);
  // Selects only when the finger lifts inside the highlighted row's cell; lifting elsewhere just
  // clears the highlight.
  if (cell->bounds().contains(at)) selectByUser(p);
}

// A cancelled touch, as when a drag takes over, never selects.
void TableView::touchesCancelled(const TouchSet&, const Event&) { setHighlightedRow(std::nullopt); }

// ---- Editing -----------------------------------------------------------------------------

void TableView::setEditing(bool editing, bool animated) {
  if (editing == editing_) return;
  editing_ = editing;
  // Cells placed later pick up the editing state through configureCell, while visible cells switch
  // now with animation.
  ++configuration_;
  hideDeleteConfirmation();
  for (auto& [p, cell] : visible_) cell->setEditing(editing, animated);
}

void TableView::handleSwipe() {
  // No swipe confirmation while editing; the swipe clears the highlight its touch set.
  if (editing_) return;
  auto p = indexPathForRowAtPoint(swipe_->locationInView(sharedAs<View>()));
  setHighlightedRow(std::nullopt);
  if (p) showDeleteConfirmation(*p);
}

void TableView::showDeleteConfirmation(const IndexPath& p) {
  auto ds = dataSource();
  auto d = tableDelegate();
  // Shown only for a visible row the data source allows to edit, with the delete style (the
  // default when there is no delegate), and one row at a time.
  if (!ds || !ds->canEditRowAtIndexPath(*this, p)) return;
  auto style = d ? d->editingStyleForRowAtIndexPath(*this, p) : TableViewCellEditingStyle::Delete;
  if (style != TableViewCellEditingStyle::Delete) return;
  auto cell = cellForRowAtIndexPath(p);
  if (!cell) return;
  hideDeleteConfirmation();
  confirming_ = p;
  std::weak_ptr<TableView> weak = sharedAs<TableView>();
  // A fixed title is used when there is no delegate.
  std::string title = d ? d->titleForDeleteConfirmationButton(*this, p) : "删除";
  cell->showDeleteConfirmation(title, [weak] {
    auto t = weak.lock();
    // The row is read when the button is pressed, so it follows updates that moved it. The
    // confirmation is closed before commit, so the data source may delete rows there.
    if (!t || !t->confirming_) return;
    IndexPath row = *t->confirming_;
    t->hideDeleteConfirmation();
    if (auto source = t->dataSource()) source->commitEditingStyle(*t, TableViewCellEditingStyle::Delete, row);
  });
}

void TableView::hideDeleteConfirmation() {
  if (confirming_) {
    // When the row's cell is not visible, only the state is reset.
    if (auto it = visible_.find(*confirming_); it != visible_.end()) it->second->hideDeleteConfirmation();
  }
  confirming_.reset();
}

// ---- Look --------------------------------------------------------------------------------

void TableView::setTableHeaderView(ViewPtr view) {
  if (view == tableHeaderView_) return;
  if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
  tableHeaderView_ = std::move(view);
  // A new table header moves every section, so tops and content size are redone now, unless a
  // reload will do it.
  if (!needsReload_) {
    rebuildSectionTops();
    setContentSize(Size(bounds().width(), contentHeight()));
  }
  setNeedsLayout();
}

void TableView::setTableFooterView(ViewPtr view) {
  if (view == tableFooterView_) return;
  if (tableFooterView_) tableFooterView_->removeFromSuperview();
  tableFooterView_ = std::move(view);
  // The footer sits below all sections, so only the content size changes.
  if (!needsReload_) setContentSize(Size(bounds().width(), contentHeight()));
  setNeedsLayout();
}

void TableView::setBackgroundView(ViewPtr view) {
  if (view == backgroundView_) return;
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(view);
  // The background never takes touches, so they reach the table.
  if (backgroundView_) backgroundView_->setUserInteractionEnabled(false);
  setNeedsLayout();
}

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle style) {
  separatorStyle_ = style;
  // The new look reaches placed cells through their stale stamps at the next tile.
  ++configuration_;
  setNeedsLayout();
}

void TableView::setSeparatorColor(std::optional<Color> color) {
  separatorColor_ = color;
  ++configuration_;
  setNeedsLayout();
}

void TableView::setSeparatorInset(const EdgeInsets& inset) {
  separatorInset_ = inset;
  ++configuration_;
  setNeedsLayout();
}

}  // namespace ui
