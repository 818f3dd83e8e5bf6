#pragma once
// The tool grids. TVQGameToolMenuView is the tools tab's grid of the chosen game's tools: four
// square cells to a row, an icon (the tool's own picture, or a built-in one by its target when
// the address is empty) over the tool's name, grey hairlines between the cells. Its state "0"
// shows the disabled icon, any other its normal one, which is how the lock tool shows a frozen
// account; the state kUnknownState (the account's state not read) shows the lock tool's pale
// padlock, neither locked nor open, whatever its addresses.
//
// TVQToolItemMenuView is the older grid of plain menu rows (a title and an icon), numberOfColumn
// to a row, with double separator lines drawn once.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/uikit/cells/base_cells.h"
#include "platform/ui/collection/collection_view.h"
#include "platform/ui/collection/collection_view_cell.h"
#include "platform/ui/collection/collection_view_layout.h"

class TVQGameToolItem;
class TVQToolItem;
namespace ui {
class ImageView;
class Label;
}  // namespace ui

// One cell of the game grid.
class TVQGameToolMenuViewCell : public ui::CollectionViewCell {
 public:
  explicit TVQGameToolMenuViewCell(const ui::Rect& frame = ui::Rect());
  // Shows the tool's icon for its state and its name.
  void setTool(const std::shared_ptr<TVQGameToolItem>& tool);
  const std::shared_ptr<TVQGameToolItem>& tool() const { return tool_; }
  void prepareForReuse() override;

  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  // Declared by the grid's design, never created.
  const ui::ViewPtr& lineView() const { return lineView_; }

  // The state of a tool whose state is not known.
  static constexpr const char* kUnknownState = "unknown";
  // The built-in icon name of a target (1 to 4) in the state, or nothing.
  static std::optional<std::string> builtInIconName(long long targetIndex, bool normal);

 private:
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<ui::Label> titleLabel_;
  ui::ViewPtr lineView_;
  std::shared_ptr<TVQGameToolItem> tool_;
};

// The same cell under its second name; no screen creates it.
class TVQGameMenuCollectionCell : public TVQGameToolMenuViewCell {
 public:
  using TVQGameToolMenuViewCell::TVQGameToolMenuViewCell;
};

class TVQGameToolMenuView : public ui::View, public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
 public:
  using Tools = std::vector<std::shared_ptr<TVQGameToolItem>>;
  static constexpr const char* kCellIdentifier = "cell";
  static constexpr double kHairline = 0.5;

  // A grid with the frame (0, 0, screen width, 80).
  static std::shared_ptr<TVQGameToolMenuView> defaultToolMenuView();
  static std::shared_ptr<TVQGameToolMenuView> make(const ui::Rect& frame);
  explicit TVQGameToolMenuView(const ui::Rect& frame) : ui::View(frame) {}

  const Tools& dataSource() const { return dataSource_; }
  // Keeps a copy, sizes the grid to its rows, redraws the hairlines and reloads.
  void setDataSource(const Tools& tools);
  void drawBorders();
  std::function<void(const std::shared_ptr<TVQGameToolItem>&)> menuIndexDidClicked;
  void setMenuIndexDidClicked(std::function<void(const std::shared_ptr<TVQGameToolItem>&)> block) {
    menuIndexDidClicked = std::move(block);
  }

  const std::shared_ptr<ui::CollectionView>& collectionView();
  const std::vector<ui::ViewPtr>& borderArray() const { return borderArray_; }
  // Rows of the current tools (four to a row).
  long rows() const;

  long numberOfItemsInSection(ui::CollectionView&, long) override { return static_cast<long>(dataSource_.size()); }
  ui::CollectionViewCellPtr cellForItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) override;
  void didSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) override;

 private:
  Tools dataSource_;
  std::shared_ptr<ui::CollectionView> collectionView_;
  std::vector<ui::ViewPtr> borderArray_;
};

// ---- The older grid ----

class TVQToolItemCollectionViewFlowLayout : public ui::CollectionViewFlowLayout {
 public:
  long numberOfColumn = 0;  // only kept
};

class TVQToolItemCollectionViewCell : public BaseCollectionViewCell {
 public:
  static constexpr const char* kNibName = "TVQToolItemCollectionViewCell";
  using BaseCollectionViewCell::BaseCollectionViewCell;
  // The item is a std::shared_ptr<TVQToolItem> (or of a subclass).
  void setupItem(const std::any& item, const ui::IndexPath& indexPath) override;
  std::weak_ptr<ui::ImageView> toolIconImageVIew;
  std::weak_ptr<ui::Label> toolTitleLabel;
};

class TVQToolItemMenuView;

class TVQToolItemMenuViewDelegate {
 public:
  virtual ~TVQToolItemMenuViewDelegate() = default;
  virtual void toolItemDidSelected(const std::shared_ptr<TVQToolItem>&, long /*atIndex*/) {}
};

class TVQToolItemMenuView : public ui::View, public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
 public:
  static constexpr const char* kCellIdentifier = "TVQToolItemCollectionViewCellIdentifer";
  static const ui::Color& lineColor();

  static std::shared_ptr<TVQToolItemMenuView> make(const ui::Rect& frame);
  explicit TVQToolItemMenuView(const ui::Rect& frame) : ui::View(frame) {}

  std::weak_ptr<TVQToolItemMenuViewDelegate> delegate;
  std::vector<std::shared_ptr<TVQToolItem>> menuItems;
  long numberOfColumn = 3;
  bool shouldDrawingLines = false;

  void setBackgroundColor(std::optional<ui::Color> color) override;
  void layoutSubviews() override;
  // Reloads, then draws the separator lines (the first time only).
  void reloadData();
  // Replaces the item at the index (inside the list) and reloads; otherwise nothing.
  void reloadItem(const std::shared_ptr<TVQToolItem>& item, long atIndex);
  // The cell shown for the item, or null.
  ui::CollectionViewCellPtr itemViewAtIndex(long index);
  void drawingLinesWithContainerView(const ui::ViewPtr& container);
  const std::shared_ptr<ui::CollectionView>& collectionView();
  const std::shared_ptr<TVQToolItemCollectionViewFlowLayout>& flowLayout() const { return flowLayout_; }

  long numberOfItemsInSection(ui::CollectionView&, long) override { return static_cast<long>(menuItems.size()); }
  ui::CollectionViewCellPtr cellForItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) override;
  void didSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) override;

 private:
  std::shared_ptr<ui::CollectionView> collectionView_;
  std::shared_ptr<TVQToolItemCollectionViewFlowLayout> flowLayout_;
};

// The nib of the older grid's cell (an icon above a title).
void registerToolItemCellNib();
