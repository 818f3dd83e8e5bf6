#pragma once
// A table: rows in sections, one column, fed by a data source and steered by a delegate.
//
// Only the rows on screen have cells: laying out the table asks the data source for the
// cells of rows that came into view and queues the cells of rows that left it under their
// reuse identifiers, so a table of 100,000 rows holds about a screenful of cells. Row
// heights come from the delegate, else rowHeight (44); with an estimated row height (or
// automatic heights) rows are measured only when they come on screen. Section headers and
// footers come from the delegate's views or the data source's titles; in the plain style
// headers stay pinned to the top while their section scrolls under them. Each cell's
// separator is inset by the cell's or the table's separator inset, except that the last
// row of a grouped section ends it with a line across the whole width.
//
// Data is read lazily: reloadData and the batch calls take effect at the next layout (or
// when a query needs them). Batch updates (insert, delete, move and reload of rows and
// sections, grouped by beginUpdates/endUpdates) keep the cells of rows that stay; when the
// data source's new counts disagree with the updates, the table logs an error and reloads
// everything instead.
//
// Touches select rows: a touch highlights its row, lifting it inside selects it (with the
// delegate's will-select / did-select, deselecting the others unless multiple selection is
// on); a drag that scrolls cancels the highlight. A swipe to the left over an editable row
// (data source canEditRow, delegate editing style Delete) shows a delete button; tapping it
// sends commitEditingStyle.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/class_registry.h"
#include "platform/ui/scroll/batch_updates.h"
#include "platform/ui/scroll/height_index.h"
#include "platform/ui/scroll/index_path.h"
#include "platform/ui/scroll/reuse_pool.h"
#include "platform/ui/scroll/scroll_view.h"
#include "platform/ui/table/table_view_cell.h"

namespace ui {

class TableView;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };
enum class TableViewCellSeparatorStyle { None, SingleLine, SingleLineEtched };
// A height that the cell (or header) measures itself.
inline constexpr double kTableViewAutomaticDimension = -1;

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual long numberOfSections(TableView&) { return 1; }
  virtual long numberOfRowsInSection(TableView&, long section) = 0;
  // A null cell is replaced by an empty one (and logged).
  virtual TableViewCellPtr cellForRowAtIndexPath(TableView&, const IndexPath&) = 0;
  virtual std::optional<std::string> titleForHeaderInSection(TableView&, long /*section*/) { return std::nullopt; }
  virtual std::optional<std::string> titleForFooterInSection(TableView&, long /*section*/) { return std::nullopt; }
  virtual bool canEditRowAtIndexPath(TableView&, const IndexPath&) { return false; }
  virtual bool canMoveRowAtIndexPath(TableView&, const IndexPath&) { return false; }
  virtual void commitEditingStyle(TableView&, TableViewCellEditingStyle, const IndexPath&) {}
  virtual void moveRowAtIndexPath(TableView&, const IndexPath& /*from*/, const IndexPath& /*to*/) {}
  virtual std::vector<std::string> sectionIndexTitles(TableView&) { return {}; }
};

class TableViewDelegate : public virtual ScrollViewDelegate {
 public:
  // Heights: nullopt leaves it to the table (rowHeight, sectionHeaderHeight…);
  // kTableViewAutomaticDimension measures the cell.
  virtual std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath&) { return std::nullopt; }
  virtual std::optional<double> estimatedHeightForRowAtIndexPath(TableView&, const IndexPath&) { return std::nullopt; }
  virtual std::optional<double> heightForHeaderInSection(TableView&, long) { return std::nullopt; }
  virtual std::optional<double> heightForFooterInSection(TableView&, long) { return std::nullopt; }
  virtual ViewPtr viewForHeaderInSection(TableView&, long) { return nullptr; }
  virtual ViewPtr viewForFooterInSection(TableView&, long) { return nullptr; }

  virtual void willDisplayCell(TableView&, TableViewCell&, const IndexPath&) {}
  virtual void didEndDisplayingCell(TableView&, TableViewCell&, const IndexPath&) {}
  virtual void willDisplayHeaderView(TableView&, View&, long) {}
  virtual void willDisplayFooterView(TableView&, View&, long) {}

  virtual bool shouldHighlightRowAtIndexPath(TableView&, const IndexPath&) { return true; }
  virtual void didHighlightRowAtIndexPath(TableView&, const IndexPath&) {}
  virtual void didUnhighlightRowAtIndexPath(TableView&, const IndexPath&) {}
  // The row to select instead (nullopt: none).
  virtual std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, const IndexPath& p) { return p; }
  virtual void didSelectRowAtIndexPath(TableView&, const IndexPath&) {}
  virtual std::optional<IndexPath> willDeselectRowAtIndexPath(TableView&, const IndexPath& p) { return p; }
  virtual void didDeselectRowAtIndexPath(TableView&, const IndexPath&) {}

  virtual TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView&, const IndexPath&) {
    return TableViewCellEditingStyle::Delete;
  }
  virtual std::string titleForDeleteConfirmationButton(TableView&, const IndexPath&) { return "删除"; }
};

class TableView : public ScrollView {
 public:
  explicit TableView(const Rect& frame = Rect(), TableViewStyle style = TableViewStyle::Plain);
  ~TableView() override;
  static std::shared_ptr<TableView> make(const Rect& frame = Rect(), TableViewStyle style = TableViewStyle::Plain) {
    return std::make_shared<TableView>(frame, style);
  }

  TableViewStyle style() const { return style_; }
  std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
  std::shared_ptr<TableViewDelegate> tableDelegate() const { return delegate_.lock(); }
  // Also the scroll view's delegate.
  void setDelegate(std::weak_ptr<TableViewDelegate> delegate);

  // ---- Heights ---------------------------------------------------------------------------
  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double height);
  double estimatedRowHeight() const { return estimatedRowHeight_; }
  void setEstimatedRowHeight(double height);
  // kTableViewAutomaticDimension (the default): 22 with a title in the plain style (else 0),
  // 35 before and 10 after each section in the grouped style.
  double sectionHeaderHeight() const { return sectionHeaderHeight_; }
  void setSectionHeaderHeight(double height);
  double sectionFooterHeight() const { return sectionFooterHeight_; }
  void setSectionFooterHeight(double height);

  // ---- Cells by reuse identifier ---------------------------------------------------------
  using CellBuilder = std::function<TableViewCellPtr()>;
  template <class T>
  void registerClass(const std::string& identifier) {
    cells_.registerFactory(identifier, [](const std::string& id) -> TableViewCellPtr {
      return std::make_shared<T>(TableViewCellStyle::Default, id);
    });
  }
  // A builder (its cells get the identifier); null removes the registration.
  void registerCellBuilder(const std::string& identifier, CellBuilder builder);
  // Cells from the nib of that name (its first top-level cell), or of a class registered
  // by name in the class registry.
  void registerNib(const std::string& nibName, const std::string& identifier);
  void registerClassName(const std::string& className, const std::string& identifier);
  // A queued cell, else a new one from the registration, else null.
  TableViewCellPtr dequeueReusableCell(const std::string& identifier);
  // Never null: without a registration an error is logged and a default cell made.
  TableViewCellPtr dequeueReusableCell(const std::string& identifier, const IndexPath& indexPath);
  template <class T>
  void registerHeaderFooterClass(const std::string& identifier) {
    headers_.registerFactory(identifier, [](const std::string& id) -> TableViewHeaderFooterViewPtr {
      return std::make_shared<T>(id);
    });
  }
  void registerHeaderFooterBuilder(const std::string& identifier, std::function<TableViewHeaderFooterViewPtr()> builder);
  TableViewHeaderFooterViewPtr dequeueReusableHeaderFooterView(const std::string& identifier);

  // ---- Data ------------------------------------------------------------------------------
  void reloadData();
  void reloadRows(const std::vector<IndexPath>& rows, TableViewRowAnimation = TableViewRowAnimation::Automatic);
  void reloadSections(const IndexSet& sections, TableViewRowAnimation = TableViewRowAnimation::Automatic);
  void insertRows(const std::vector<IndexPath>& rows, TableViewRowAnimation = TableViewRowAnimation::Automatic);
  void deleteRows(const std::vector<IndexPath>& rows, TableViewRowAnimation = TableViewRowAnimation::Automatic);
  void moveRow(const IndexPath& from, const IndexPath& to);
  void insertSections(const IndexSet& sections, TableViewRowAnimation = TableViewRowAnimation::Automatic);
  void deleteSections(const IndexSet& sections, TableViewRowAnimation = TableViewRowAnimation::Automatic);
  void moveSection(long from, long to);
  void beginUpdates();
  void endUpdates();
  long numberOfSections();
  long numberOfRowsInSection(long section);

  // ---- Geometry --------------------------------------------------------------------------
  Rect rectForSection(long section);
  Rect rectForRowAtIndexPath(const IndexPath& indexPath);
  Rect rectForHeaderInSection(long section);
  Rect rectForFooterInSection(long section);
  std::optional<IndexPath> indexPathForRowAtPoint(const Point& point);
  std::optional<IndexPath> indexPathForCell(const TableViewCell& cell);
  std::vector<IndexPath> indexPathsForRowsInRect(const Rect& rect);
  // The cell of a row on screen, else null.
  TableViewCellPtr cellForRowAtIndexPath(const IndexPath& indexPath);
  std::vector<TableViewCellPtr> visibleCells();
  std::vector<IndexPath> indexPathsForVisibleRows();
  ViewPtr headerViewForSection(long section);
  ViewPtr footerViewForSection(long section);
  void scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated);

  // ---- Selection -------------------------------------------------------------------------
  std::optional<IndexPath> indexPathForSelectedRow() const;
  std::vector<IndexPath> indexPathsForSelectedRows() const;
  // Selects without telling the delegate (nullopt deselects all).
  void selectRowAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated,
                            TableViewScrollPosition position = TableViewScrollPosition::None);
  void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
  bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
  void setAllowsMultipleSelection(bool allows) { allowsMultipleSelection_ = allows; }
  bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
  void setAllowsSelectionDuringEditing(bool allows) { allowsSelectionDuringEditing_ = allows; }

  // ---- Editing ---------------------------------------------------------------------------
  bool isEditing() const { return editing_; }
  virtual void setEditing(bool editing, bool animated = false);
  // The row whose delete button shows, if any.
  std::optional<IndexPath> rowShowingDeleteConfirmation() const { return confirming_; }

  // ---- Look ------------------------------------------------------------------------------
  // Placed at the top and bottom of the content, as wide as the table.
  const ViewPtr& tableHeaderView() const { return tableHeaderView_; }
  void setTableHeaderView(ViewPtr view);
  const ViewPtr& tableFooterView() const { return tableFooterView_; }
  void setTableFooterView(ViewPtr view);
  // Behind the content, over the whole bounds.
  const ViewPtr& backgroundView() const { return backgroundView_; }
  void setBackgroundView(ViewPtr view);
  TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
  void setSeparatorStyle(TableViewCellSeparatorStyle style);
  std::optional<Color> separatorColor() const { return separatorColor_; }
  void setSeparatorColor(std::optional<Color> color);
  EdgeInsets separatorInset() const { return separatorInset_; }
  void setSeparatorInset(const EdgeInsets& inset);
  EdgeInsets layoutMargins() const { return layoutMargins_; }
  void setLayoutMargins(const EdgeInsets& margins) { layoutMargins_ = margins; }
  std::optional<Color> sectionIndexBackgroundColor() const { return sectionIndexBackground_; }
  void setSectionIndexBackgroundColor(std::optional<Color> color) { sectionIndexBackground_ = color; }
  std::optional<Color> sectionIndexColor() const { return sectionIndexColor_; }
  void setSectionIndexColor(std::optional<Color> color) { sectionIndexColor_ = color; }

  // Cells waiting in the reuse queues (for tests and benchmarks).
  size_t queuedCellCount() const { return cells_.queuedCount(); }

  void layoutSubviews() override;
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void touchesCancelled(const TouchSet& touches, const Event& event) override;
  void didMoveToSuperview() override;
  void didMoveToWindow() override;

 protected:
  void contentOffsetDidChange(const Point& oldOffset) override;

 private:
  struct Section {
    long rows = 0;
    double header = 0, footer = 0;
    double top = 0;  // content y where the section (its header) starts
    HeightIndex heights;
    std::vector<char> measured;  // per row; empty when every row is measured
    double rowsTop() const { return top + header; }
    double bottom() const { return top + header + heights.total() + footer; }
  };
  // Cells by row in row order. A screenful holds a few rows, looked up at every scroll step,
  // so they are a sorted vector (a binary search, no node per cell).
  class CellsByRow {
   public:
    using Entry = std::pair<IndexPath, TableViewCellPtr>;
    using iterator = std::vector<Entry>::iterator;
    using const_iterator = std::vector<Entry>::const_iterator;
    iterator begin() { return cells_.begin(); }
    iterator end() { return cells_.end(); }
    const_iterator begin() const { return cells_.begin(); }
    const_iterator end() const { return cells_.end(); }
    bool empty() const { return cells_.empty(); }
    size_t size() const { return cells_.size(); }
    void clear() { cells_.clear(); }
    iterator find(const IndexPath& p);
    const_iterator find(const IndexPath& p) const;
    iterator erase(iterator it) { return cells_.erase(it); }
    // The row's cell, a null one inserted in order when the row has none.
    TableViewCellPtr& operator[](const IndexPath& p);
    Entry& at(size_t i) { return cells_[i]; }
    // Moves the entries whose rows `rows` (sorted) lacks to the end of `out`, in row order.
    void extractNotIn(const std::vector<IndexPath>& rows, std::vector<Entry>& out);
    // Moves the first `front` and the last `back` entries to the end of `out`, in row order.
    void extractEnds(size_t front, size_t back, std::vector<Entry>& out);

   private:
    std::vector<Entry> cells_;
  };
  // The rows that a rect overlaps stay the same while its top is in [fromTop, toTop) and its
  // bottom in (fromBottom, toBottom], for the rows' geometry of `configuration` (0: none).
  struct RowsInViewSpan {
    unsigned long configuration = 0;
    double fromTop = 0, toTop = 0, fromBottom = 0, toBottom = 0;
  };
  // How the rows in view changed at a step: rows dropped and added at either end.
  struct RowsMove {
    size_t droppedFront = 0, droppedBack = 0, addedFront = 0, addedBack = 0;
  };
  struct Supplementary {
    ViewPtr view;
    std::string identifier;  // reuse identifier when it came from the header/footer queue
  };

  // Reloads or applies the updates waiting, if any (checked at every layout pass).
  void ensureLoaded() {
    if (needsReload_ || (updateDepth_ == 0 && !pending_.empty())) loadPending();
  }
  void loadPending();
  void reloadNow();
  void rebuildSectionTops();
  double defaultHeaderHeight(long section, bool header);
  double askRowHeight(const IndexPath& p, bool* measuredNow);
  void applyUpdates();
  void queueUpdate(const std::function<void(BatchUpdates&)>& add);
  void tile();
  // Gives back the cells of rows that left wanted_, places those of rows that came into it,
  // and places again the ones that stay when what places them changed. `onlyMoved`: the
  // rows in view changed only at their ends since the last placement (moved_).
  void placeCells(bool onlyMoved = false);
  void placeArrivingCells(TableViewDelegate* d);
  void tileSupplementary(const Rect& visible);
  // The rows that `rect` overlaps, in order, into `out`.
  // With `tops`, also their tops.
  void rowsInRect(const Rect& rect, std::vector<IndexPath>& out, std::vector<double>* tops = nullptr);
  double rowHeightAt(const IndexPath& p) const;
  // Brings the rows in view kept in wanted_ (for the current geometry) to the rect from lo to
  // hi: drops those that left, adds those that came in next to them (told in moved_). False
  // when none stays.
  bool moveRowsInView(double lo, double hi);
  // The rows in view into wanted_, unless it holds them already (found by an earlier pass,
  // and `rect` still within the span that shows just them). True when found anew.
  bool findRowsInView(const Rect& rect);
  TableViewCellPtr obtainCell(const IndexPath& p);
  void enqueueCell(const TableViewCellPtr& cell);
  void configureCell(TableViewCell& cell, const IndexPath& p);
  void recycleAllCells();
  void layoutIfDirty();
  Rect headerRect(long section, bool pinned) const;
  Rect footerRect(long section) const;
  double contentHeight() const;
  std::optional<IndexPath> rowForTouch(const Touch& touch);
  void selectByUser(const IndexPath& p);
  void deselectByUser(const IndexPath& p);
  void setHighlightedRow(std::optional<IndexPath> p);
  void handleSwipe();
  void showDeleteConfirmation(const IndexPath& p);
  void hideDeleteConfirmation();
  void attachRecognizers();
  bool isValid(const IndexPath& p) const;

  TableViewStyle style_;
  std::weak_ptr<TableViewDataSource> dataSource_;
  std::weak_ptr<TableViewDelegate> delegate_;
  double rowHeight_ = TableViewCell::kDefaultHeight;
  double estimatedRowHeight_ = 0;
  double sectionHeaderHeight_ = kTableViewAutomaticDimension;
  double sectionFooterHeight_ = kTableViewAutomaticDimension;

  ReusePool<TableViewCell> cells_;
  ReusePool<TableViewHeaderFooterView> headers_;
  // The cell each row showed before the last reload (compared, never followed), and the row whose
  // cell the data source is asked for: a reload gives each row its own cell back.
  std::map<IndexPath, const TableViewCell*> formerRows_;
  std::optional<IndexPath> asking_;

  bool needsReload_ = true;
  bool tiling_ = false;
  int updateDepth_ = 0;
  BatchUpdates pending_;
  std::vector<Section> sections_;
  CellsByRow visible_;
  CellsByRow prepared_;  // measured while laying out, shown next
  std::vector<CellsByRow::Entry> leaving_;  // the cells leaving view in a pass, kept for its room
  std::vector<IndexPath> arriving_;          // the rows coming into view in a pass, likewise
  std::map<long, Supplementary> headerViews_, footerViews_;
  std::set<IndexPath> selected_;
  std::optional<IndexPath> highlighted_;
  std::optional<IndexPath> confirming_;
  bool editing_ = false;
  bool allowsSelection_ = true, allowsMultipleSelection_ = false, allowsSelectionDuringEditing_ = false;

  ViewPtr tableHeaderView_, tableFooterView_, backgroundView_;
  TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
  std::optional<Color> separatorColor_;
  EdgeInsets separatorInset_{0, 15, 0, 0};
  EdgeInsets layoutMargins_{8, 15, 8, 15};
  std::optional<Color> sectionIndexBackground_, sectionIndexColor_;
  std::shared_ptr<SwipeGestureRecognizer> swipe_;
  // Changes whenever what places the visible cells changes (rows, heights, width, separators,
  // editing): a cell already placed for the current value is left as it is.
  unsigned long configuration_ = 1;
  std::vector<IndexPath> wanted_;  // the rows in view, kept between layout passes
  std::vector<double> wantedTops_;  // and their tops
  RowsInViewSpan wantedSpan_;
  RowsMove moved_;             // the last move of wanted_
  bool movedPending_ = false;  // the cells are still to follow it
  // The configuration and the count of cells' own placement changes for which the cells of
  // wanted_ were last placed: while both hold, a pass over the same rows leaves them alone.
  unsigned long placedConfiguration_ = 0;
  unsigned long placedCellChanges_ = 0;
  bool anySupplementary_ = false;  // a section has a header or a footer
  double configuredWidth_ = -1;
};

using TableViewPtr = std::shared_ptr<TableView>;

}  // namespace ui
