#pragma once
// The base cells that carry their row's model (BaseTableViewCell, BaseCollectionViewCell),
// the reuse identifiers and nib registration of table cells (UITableViewCellTVQUtilities)
// and the section header and footer of the content grids.
#include <any>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/collection/collection_view_cell.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/scroll/index_path.h"
#include "platform/ui/table/table_view_cell.h"

namespace ui {
class TableView;
}

class BaseTableViewCell : public ui::TableViewCell {
 public:
  explicit BaseTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                             std::string reuseIdentifier = {});
  // Stores the row's model and place; subclasses fill their views (calling this first).
  virtual void setupItem(const std::any& item, const ui::IndexPath& indexPath);
  // The row height for a model; 0 here (rows of variable height override it).
  static double calculatorCellHeightWithItem(const std::any& item);
  void awakeFromNib() override;
  // The theme background for the cell, its content and its selection.
  void setupDefaultColor();

  const std::any& item() const { return item_; }
  const std::optional<ui::IndexPath>& indexPath() const { return indexPath_; }

 protected:
  std::any item_;
  std::optional<ui::IndexPath> indexPath_;
};

class BaseCollectionViewCell : public ui::CollectionViewCell {
 public:
  using ui::CollectionViewCell::CollectionViewCell;
  virtual void setupItem(const std::any& item, const ui::IndexPath& indexPath);
  const std::any& item() const { return item_; }
  const std::optional<ui::IndexPath>& indexPath() const { return indexPath_; }

 protected:
  std::any item_;
  std::optional<ui::IndexPath> indexPath_;
};

namespace UITableViewCellTVQUtilities {
// The class name followed by "ID".
std::string getReuseIdentifier(const std::string& className);
template <class Cell>
std::string getReuseIdentifier() {
  return getReuseIdentifier(ui::className(typeid(Cell)));
}
// Registers the nib named like the class under its reuse identifier.
void registCell(ui::TableView& table, const std::string& className);
template <class Cell>
void registCell(ui::TableView& table) {
  registCell(table, ui::className(typeid(Cell)));
}
// A selected background of grey 226 (or the colour), with a separator line in the
// rectangle when it is not empty.
void setSelectedBackGround(ui::TableViewCell& cell);
void setSelectedBackGroundLine(ui::TableViewCell& cell, const ui::Rect& line);
void setSelectedBackGround(ui::TableViewCell& cell, const ui::Color& color);
void setSelectedBackGround(ui::TableViewCell& cell, const ui::Color& color, const ui::Rect& line);
}  // namespace UITableViewCellTVQUtilities

class TVQBaseCollectionHeaderView;

class TVQBaseCollectionHeaderViewDelegate {
 public:
  virtual ~TVQBaseCollectionHeaderViewDelegate() = default;
  virtual void didSelectedMoreButton(const ui::IndexPath& indexPath) = 0;
};

// A column title and a round arrow button in the skin's tint that opens the whole column.
// Built by the nib "TVQBaseCollectionHeaderView" (registered by registerUIKitNibs).
class TVQBaseCollectionHeaderView : public ui::CollectionReusableView {
 public:
  static constexpr const char* kNibName = "TVQBaseCollectionHeaderView";
  explicit TVQBaseCollectionHeaderView(const ui::Rect& frame = ui::Rect(0, 0, 320, 40));
  ~TVQBaseCollectionHeaderView() override;
  void awakeFromNib() override;
  void setupMoreButtonTintColor();
  void moreButtonClicked();

  std::optional<ui::IndexPath> indexPath;
  std::weak_ptr<TVQBaseCollectionHeaderViewDelegate> delegate;
  std::weak_ptr<ui::Label> columnLabel;
  std::weak_ptr<ui::Button> arrowButton;

 private:
  std::shared_ptr<void> skinObserver_;
};

class TVQBaseCollectionFooterView : public ui::CollectionReusableView {
 public:
  static constexpr const char* kNibName = "TVQBaseCollectionFooterView";
  using ui::CollectionReusableView::CollectionReusableView;
  void awakeFromNib() override {}
};

// Registers the nibs of the UI kit's views (call once at start-up; tests call it too).
void registerUIKitNibs();
