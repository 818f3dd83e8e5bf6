#pragma once
// The channel search history: channel records (a typed text has only a title), newest first, in
// the object cache "HISTORY_KEY" under "history_key". The store has one owner, the main thread:
// every change reads, changes and writes the list at once, so changes never overtake one
// another and each one reaches the disk.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/table/table_view.h"

class TVQGameChannelItem;
namespace store {
class ObjectCache;
}

class TVQGameSearchHistoryManager {
 public:
  using Records = std::vector<std::shared_ptr<TVQGameChannelItem>>;
  static constexpr const char* kCacheName = "HISTORY_KEY";
  static constexpr const char* kListKey = "history_key";

  static std::shared_ptr<TVQGameSearchHistoryManager> manager();
  static void resetShared();

  // In front, unless a record of the same channel id (read as a number, 0 when missing) or,
  // failing that, of the same title is stored.
  void saveHistoryRecord(const std::shared_ptr<TVQGameChannelItem>& record);
  // Every record of the record's title becomes the record.
  void updateHistoryRecord(const std::shared_ptr<TVQGameChannelItem>& record);
  void clearHistory();
  Records records();
  std::shared_ptr<store::ObjectCache> historyCache();

  static Records readRecords(store::ObjectCache& cache);

 private:
  void write(const Records& records);
  std::shared_ptr<store::ObjectCache> cache_;
};

class TVQSearchHistoryTableViewDelegate {
 public:
  virtual ~TVQSearchHistoryTableViewDelegate() = default;
  virtual void didSelectHistoryRecord(const std::shared_ptr<TVQGameChannelItem>& record) { (void)record; }
  virtual void didTouchTableViewBackGround() {}
};

// A table that reports a touch that begins outside every visible row.
class TVQHistoryTableView : public ui::TableView {
 public:
  using ui::TableView::TableView;
  std::function<void()> BackGroundTouchBlock;
  void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
};

// The history under the search field: "历史记录", the records, "清空历史记录".
class TVQSearchHistoryTableView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static std::shared_ptr<TVQSearchHistoryTableView> make(const ui::Rect& frame);
  explicit TVQSearchHistoryTableView(const ui::Rect& frame);

  // Reads the list from the cache at once and shows it.
  void setHistoryCache(std::shared_ptr<store::ObjectCache> cache);
  void adjustKeyboardHeight(long height);
  void clearHistoryClicked();
  std::weak_ptr<TVQSearchHistoryTableViewDelegate> delegate;

  const TVQGameSearchHistoryManager::Records& historyDataSource() const { return records_; }
  const std::shared_ptr<TVQHistoryTableView>& tableView() const { return table_; }
  const std::shared_ptr<ui::View>& headerView() const { return header_; }
  const std::shared_ptr<ui::View>& footerView() const { return footer_; }

  long numberOfRowsInSection(ui::TableView&, long) override { return static_cast<long>(records_.size()); }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, long) override { return 27; }
  std::optional<double> heightForFooterInSection(ui::TableView&, long) override { return 43; }
  ui::ViewPtr viewForHeaderInSection(ui::TableView&, long) override { return header_; }
  ui::ViewPtr viewForFooterInSection(ui::TableView&, long) override { return footer_; }
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

 private:
  void build();
  std::shared_ptr<store::ObjectCache> cache_;
  TVQGameSearchHistoryManager::Records records_;
  std::shared_ptr<TVQHistoryTableView> table_;
  std::shared_ptr<ui::View> header_, footer_;
};
