#pragma once
// Channel creation's category picker. Main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/table/table_view.h"
#include "platform/ui/table/table_view_cell.h"

namespace ui {
class Label;
}

// One line of the category picker: a centred title.
class TVQCreateChannelChannelPickerViewCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "pickerCell";
  explicit TVQCreateChannelChannelPickerViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                                 std::string reuseIdentifier = kReuseIdentifier);
  void setTitle(const std::string& title);
  std::string title() const;
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> title_;
};

// The category picker: a dimmed cover over the key window with a white list at its bottom.
// Until a list arrives it holds one placeholder entry ("正在加载分类信息...", id "-1"); the
// cached list shows at once and the fresh one replaces it. Choosing the placeholder gives
// (nullopt, its title, false); a category (its id, its title, true). A tap outside the list
// closes it without a choice.
class TVQCreateChannelChannelPickerView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr const char* kLoadingTitle = "正在加载分类信息...";
  static constexpr const char* kLoadingId = "-1";
  static constexpr double kRowHeight = 44;
  static constexpr double kTableHeight = 250;

  struct Entry {
    std::string categoryId;
    std::string title;
  };
  using Operation = std::function<void(const std::optional<std::string>& categoryId, const std::string& title, bool chosen)>;

  // Starts loading the categories.
  static std::shared_ptr<TVQCreateChannelChannelPickerView> make();
  TVQCreateChannelChannelPickerView();

  Operation selectedChannelCategoryOperation;
  void showPickerView();
  void hidePickerView();
  bool isShown() const { return superview() != nullptr; }
  const std::vector<Entry>& entries() const { return entries_; }
  void setEntries(std::vector<Entry> entries);
  const std::shared_ptr<ui::TableView>& tableView() const { return table_; }
  void chooseEntryAtIndex(long index);

  long numberOfRowsInSection(ui::TableView&, long) override { return static_cast<long>(entries_.size()); }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void layoutSubviews() override;

 private:
  ui::Rect tableFrame() const;
  void loadCategories();
  std::vector<Entry> entries_;
  std::shared_ptr<ui::TableView> table_;
};
