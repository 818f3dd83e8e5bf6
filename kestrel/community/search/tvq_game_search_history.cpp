/*
 * Keeps the channel search history and shows it under the search field. The list lives in one
 * object cache under one key as a JSON array of archived channel records, newest first. Each
 * change reads the whole list, edits it and writes it back, so nothing is held in memory between
 * calls. The history view reads the list into its own snapshot when it is given a cache, and shows
 * one row per record. A header, a footer with the clear button, and a report of background touches
 * are passed to its delegate.
 */
#include "kestrel/community/search/tvq_game_search_history.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/models/community_models.h"
#include "kestrel/core/skin/configuration.h"
#include "platform/store/object_cache.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/image/image.h"
#include "platform/ui/table/table_view_cell.h"

namespace {

using HistoryRecords = TVQGameSearchHistoryManager::Records;

// Holds the shared manager for the whole process; manager() fills it on first use and
// resetShared() empties it.
std::shared_ptr<TVQGameSearchHistoryManager>& historyShared() {
  static std::shared_ptr<TVQGameSearchHistoryManager> manager;
  return manager;
}

}  // namespace

// ---- The store -------------------------------------------------------------------------------

std::shared_ptr<TVQGameSearchHistoryManager> TVQGameSearchHistoryManager::manager() {
  auto& manager = historyShared();
  // Created on first use, so a reset makes the next call build a fresh manager that looks up its
  // cache again.
  if (!manager) manager = std::make_shared<TVQGameSearchHistoryManager>();
  return manager;
}

void TVQGameSearchHistoryManager::resetShared() { historyShared().reset(); }

std::shared_ptr<store::ObjectCache> TVQGameSearchHistoryManager::historyCache() {
  // The named cache is looked up once per manager and then reused.
  if (!cache_) cache_ = store::ObjectCache::named(kCacheName);
  return cache_;
}

HistoryRecords TVQGameSearchHistoryManager::readRecords(store::ObjectCache& cache) {
  HistoryRecords records;
  auto stored = cache.jsonForKey(kListKey);
  // A missing value or one that is not an array reads as an empty history.
  if (!stored || !stored->is_array()) return records;
  for (const auto& entry : *stored) {
    // Entries that do not unarchive into a channel record are skipped, so an unreadable entry
    // drops out on the next write.
    if (auto record = JSONModel::unarchiveAs<TVQGameChannelItem>(entry)) records.push_back(record);
  }
  return records;
}

HistoryRecords TVQGameSearchHistoryManager::records() { return readRecords(*historyCache()); }

void TVQGameSearchHistoryManager::write(const HistoryRecords& records) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& record : records) {
    // Null records are left out, so the stored array holds only archived records.
    if (record) list.push_back(record->archive());
  }
  // Replaces the whole stored list; an empty vector stores an empty array.
  historyCache()->setJSON(list, kListKey);
}

void TVQGameSearchHistoryManager::saveHistoryRecord(const std::shared_ptr<TVQGameChannelItem>& record) {
  if (!record) return;
  auto list = records();
  // A record with no channel id reads as 0 here.
  const long long id = record->channelID.longLongValue();
  const std::string title = record->title.description();
  for (const auto& stored : list) {
    // Stored records with no title are passed over for both checks.
    if (!stored || stored->title.isNil()) continue;
    // Checked before the title, so a channel already stored under another title still counts as a
    // duplicate.
    if (!stored->channelID.isNil() && stored->channelID.longLongValue() == id) return;
    if (stored->title.description() == title) return;
  }
  // New records go to the front, and the list has no length limit.
  list.insert(list.begin(), record);
  write(list);
}

void TVQGameSearchHistoryManager::updateHistoryRecord(const std::shared_ptr<TVQGameChannelItem>& record) {
  if (!record) return;
  auto list = records();
  bool changed = false;
  for (auto& stored : list) {
    // Matched by title text only, so a typed-text record is replaced only by a channel with
    // exactly that title.
    if (stored && stored->title.description() == record->title.description()) {
      stored = record;
      changed = true;
    }
  }
  // Written at once: the change reaches the disk even when nothing else is saved this run.
  if (changed) write(list);
}

void TVQGameSearchHistoryManager::clearHistory() { write({}); }

// ---- The list --------------------------------------------------------------------------------

void TVQHistoryTableView::touchesBegan(const ui::TouchSet& touches, const ui::Event& event) {
  // Set when any touch starts inside the rectangle of any visible row.
  bool onRow = false;
  for (const auto& touch : touches) {
    const ui::Point point = touch->locationInView(std::static_pointer_cast<const ui::View>(shared_from_this()));
    for (const auto& path : indexPathsForVisibleRows()) {
      if (rectForRowAtIndexPath(path).contains(point)) onRow = true;
    }
  }
  // Only a touch that misses every visible row is reported, and it is still passed on to the table
  // below.
  if (!onRow && BackGroundTouchBlock) BackGroundTouchBlock();
  ui::TableView::touchesBegan(touches, event);
}

std::shared_ptr<TVQSearchHistoryTableView> TVQSearchHistoryTableView::make(const ui::Rect& frame) {
  auto view = std::make_shared<TVQSearchHistoryTableView>(frame);
  view->build();
  return view;
}

TVQSearchHistoryTableView::TVQSearchHistoryTableView(const ui::Rect& frame) : ui::View(frame) {}

void TVQSearchHistoryTableView::build() {
  const double width = bounds().width();
  table_ = std::make_shared<TVQHistoryTableView>(bounds(), ui::TableViewStyle::Grouped);
  table_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
  table_->setSeparatorInset(ui::EdgeInsets());
  auto inset = table_->contentInset();
  // Keeps the last rows clear of the bottom edge until adjustKeyboardHeight sets a keyboard-based
  // inset.
  inset.bottom = 64;
  table_->setContentInset(inset);
  table_->registerClass<ui::TableViewCell>("cell");
  auto self = std::static_pointer_cast<TVQSearchHistoryTableView>(shared_from_this());
  table_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  table_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  std::weak_ptr<TVQSearchHistoryTableView> weak = self;
  // The table is owned by this view, so the block holds it weakly to avoid a reference cycle.
  table_->BackGroundTouchBlock = [weak] {
    auto me = weak.lock();
    if (!me) return;
    if (auto d = me->delegate.lock()) d->didTouchTableViewBackGround();
  };
  addSubview(table_);

  header_ = ui::View::make(ui::Rect(0, 0, width, 27));
  header_->setBackgroundColor(ui::Color::white());
  auto title = std::make_shared<ui::Label>(ui::Rect(10, 5, 120, 16));
  title->setText("历史记录");
  title->setFont(ui::Font::system(11));
  title->setTextColor(ui::Color::white(204.0 / 255));
  header_->addSubview(title);
  // A 0.5-point line at y 26.5 sits on the bottom edge of the 27-point header.
  auto line = ui::View::make(ui::Rect(0, 26.5, width, 0.5));
  line->setBackgroundColor(ui::Color::white(204.0 / 255));
  header_->addSubview(line);

  footer_ = ui::View::make(ui::Rect(0, 0, width, 43));
  auto clear = ui::Button::make(ui::ButtonType::Custom, ui::Rect(0, 0, width, 43));
  clear->setBackgroundColor(ui::Color::white());
  clear->setImage(ui::Image::named("icon_search_trash"), ui::ControlState::Normal);
  clear->setTitle("清空历史记录", ui::ControlState::Normal);
  clear->titleLabel()->setFont(ui::Font::system(14));
  clear->setTitleColor(Configuration::mainTintColor(), ui::ControlState::Normal);
  clear->addTarget(
      [weak](ui::Control&, const ui::Event*) {
        if (auto me = weak.lock()) me->clearHistoryClicked();
      },
      ui::ControlEvent::TouchUpInside);
  footer_->addSubview(clear);
}

void TVQSearchHistoryTableView::setHistoryCache(std::shared_ptr<store::ObjectCache> cache) {
  cache_ = std::move(cache);
  // Takes a snapshot: later changes to the store show only after this is called again or the
  // history is cleared.
  records_ = cache_ ? TVQGameSearchHistoryManager::readRecords(*cache_) : HistoryRecords{};
  table_->reloadData();
}

void TVQSearchHistoryTableView::adjustKeyboardHeight(long height) {
  auto inset = table_->contentInset();
  // For a 216-point keyboard the bottom inset becomes 286.
  inset.bottom = static_cast<double>(height) + 70;
  table_->setContentInset(inset);
}

void TVQSearchHistoryTableView::clearHistoryClicked() {
  // Clears the shared store and the shown snapshot together, so the table empties without another
  // read.
  TVQGameSearchHistoryManager::manager()->clearHistory();
  records_.clear();
  table_->reloadData();
}

ui::TableViewCellPtr TVQSearchHistoryTableView::cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& indexPath) {
  auto cell = table.dequeueReusableCell("cell", indexPath);
  if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "cell");
  cell->setSeparatorInset(ui::EdgeInsets());
  // The label is set only for a row that has a non-null record in the snapshot.
  if (indexPath.row >= 0 && indexPath.row < static_cast<long>(records_.size()) && records_[indexPath.row]) {
    cell->textLabel()->setText(records_[static_cast<size_t>(indexPath.row)]->title.description());
    cell->textLabel()->setFont(ui::Font::system(14));
    cell->textLabel()->setTextColor(ui::Color::white(85.0 / 255));
  }
  return cell;
}

void TVQSearchHistoryTableView::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  // Reads the cache again rather than using the shown snapshot, so the row index is taken from the
  // list as it is stored at tap time.
  auto stored = cache_ ? TVQGameSearchHistoryManager::readRecords(*cache_) : HistoryRecords{};
  // A row past the end of the stored list is ignored.
  if (indexPath.row < 0 || indexPath.row >= static_cast<long>(stored.size())) return;
  if (auto d = delegate.lock()) d->didSelectHistoryRecord(stored[static_cast<size_t>(indexPath.row)]);
}
