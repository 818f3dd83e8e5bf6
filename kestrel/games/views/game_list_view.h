#pragma once
// The game switch lists. GameListView is the pop-up of the tools tab: a dimmed overlay over the
// key window with a centred, rounded list of the switch list's games; a tap on a game hands its
// row to DidSelectGameBlock and closes the overlay, a touch on the dimmed area closes it
// without a choice. TVQGameToolGameListView is the second, full-window list that marks the
// current game in the theme tint and stays open on a choice (no screen shows it).
//
// Setting the games marks the one at selectedIndex and reloads in a later turn of the main
// loop, so dataSource keeps the previous list until then. Main thread.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/table/table_view.h"
#include "platform/ui/table/table_view_cell.h"

class TVQGameToolGameInfoItem;
namespace ui {
class ImageView;
class Label;
}  // namespace ui

class GameListViewCell : public ui::TableViewCell {
 public:
  explicit GameListViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                            std::string reuseIdentifier = {});
  void layoutSubviews() override;
  const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<ui::ImageView>& iconView() const { return iconView_; }

 private:
  std::shared_ptr<ui::Label> nameLabel_;
  std::shared_ptr<ui::ImageView> iconView_;
};

class GameListView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  using Games = std::vector<std::shared_ptr<TVQGameToolGameInfoItem>>;
  static constexpr const char* kCellIdentifier = "GameListViewCell";
  static constexpr double kRowHeight = 90;
  static constexpr double kHeaderHeight = 45;
  static constexpr double kListWidth = 270;

  static std::shared_ptr<GameListView> make(const ui::Rect& frame);
  explicit GameListView(const ui::Rect& frame) : ui::View(frame) {}

  const Games& dataSource() const { return dataSource_; }
  void setDataSource(const Games& games);
  long selectedIndex() const { return selectedIndex_; }
  void setSelectedIndex(long index) { selectedIndex_ = index; }
  std::function<void(long)> DidSelectGameBlock;
  void setDidSelectGameBlock(std::function<void(long)> block) { DidSelectGameBlock = std::move(block); }
  const std::shared_ptr<ui::TableView>& tableView();

  // Covers the key window, above everything in it.
  void showGameListView();
  void reloadData();

  void layoutSubviews() override;
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;

  long numberOfRowsInSection(ui::TableView&, long) override { return static_cast<long>(dataSource_.size()); }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
  std::optional<double> heightForHeaderInSection(ui::TableView&, long) override { return kHeaderHeight; }
  ui::ViewPtr viewForHeaderInSection(ui::TableView&, long) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

 private:
  Games dataSource_;
  long selectedIndex_ = 0;
  std::shared_ptr<ui::TableView> tableView_;
};

class TVQGameToolGameListCell : public ui::TableViewCell {
 public:
  explicit TVQGameToolGameListCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                   std::string reuseIdentifier = {});
  void setGame(const std::shared_ptr<TVQGameToolGameInfoItem>& game);
  bool cellHighLight = false;  // not read
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::ImageView>& iconView() const { return iconView_; }

 private:
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::ImageView> iconView_;
};

class TVQGameToolGameListView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  using Games = GameListView::Games;
  static constexpr const char* kCellIdentifier = "gamelistID";
  static constexpr double kRowHeight = 64;
  static constexpr double kMinimumHeight = 200;

  // A list over the key window's bounds holding the games.
  static std::shared_ptr<TVQGameToolGameListView> gameListViewWithDataSouce(const Games& games);
  explicit TVQGameToolGameListView(const ui::Rect& frame) : ui::View(frame) {}

  const Games& dataSource() const { return dataSource_; }
  void setDataSource(const Games& games);
  long selectedIndex() const { return selectedIndex_; }
  void setSelectedIndex(long index) { selectedIndex_ = index; }
  std::function<void(long)> DidSelectGameBlock;
  void setDidSelectGameBlock(std::function<void(long)> block) { DidSelectGameBlock = std::move(block); }
  const std::shared_ptr<ui::TableView>& tableView();

  long numberOfRowsInSection(ui::TableView&, long) override { return static_cast<long>(dataSource_.size()); }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

 private:
  Games dataSource_;
  long selectedIndex_ = 0;
  std::shared_ptr<ui::TableView> tableView_;
};
