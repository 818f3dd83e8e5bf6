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

// A row of either list: the game's picture and its name.
class GameSwitchListCell : public ui::TableViewCell {
 public:
  using ui::TableViewCell::TableViewCell;
  const std::shared_ptr<ui::ImageView>& iconView() const { return iconView_; }
  // Shows the game's name and loads its picture.
  void setGame(const std::shared_ptr<TVQGameToolGameInfoItem>& game);

 protected:
  // Adds a picture with that frame and a name label in the font size.
  void addParts(const ui::Rect& icon, const ui::Rect& name, double fontSize);
  std::shared_ptr<ui::ImageView> iconView_;
  std::shared_ptr<ui::Label> label_;
};

class GameListViewCell : public GameSwitchListCell {
 public:
  explicit GameListViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                            std::string reuseIdentifier = {});
  void layoutSubviews() override;
  const std::shared_ptr<ui::Label>& nameLabel() const { return label_; }
};

class TVQGameToolGameListCell : public GameSwitchListCell {
 public:
  explicit TVQGameToolGameListCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                   std::string reuseIdentifier = {});
  // Also tints the name of the marked game.
  void setGame(const std::shared_ptr<TVQGameToolGameInfoItem>& game);
  bool cellHighLight = false;  // not read
  const std::shared_ptr<ui::Label>& titleLabel() const { return label_; }
};

// What both lists share: the games, the marked row, the choice block and the table.
class GameSwitchList : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  using Games = std::vector<std::shared_ptr<TVQGameToolGameInfoItem>>;
  using ui::View::View;

  const Games& dataSource() const { return dataSource_; }
  void setDataSource(const Games& games);
  long selectedIndex() const { return selectedIndex_; }
  void setSelectedIndex(long index) { selectedIndex_ = index; }
  std::function<void(long)> DidSelectGameBlock;
  void setDidSelectGameBlock(std::function<void(long)> block) { DidSelectGameBlock = std::move(block); }
  const std::shared_ptr<ui::TableView>& tableView();

  long numberOfRowsInSection(ui::TableView&, long) override { return static_cast<long>(dataSource_.size()); }
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return rowHeight(); }
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

 protected:
  std::shared_ptr<TVQGameToolGameInfoItem> gameAt(const ui::IndexPath& path) const;
  virtual double rowHeight() const = 0;
  // The list's table, not yet wired to the view.
  virtual std::shared_ptr<ui::TableView> makeTable() = 0;
  // After the games were kept and marked.
  virtual void gamesDidChange() { tableView()->reloadData(); }

  Games dataSource_;
  long selectedIndex_ = 0;
  std::shared_ptr<ui::TableView> tableView_;
};

class GameListView : public GameSwitchList {
 public:
  static constexpr const char* kCellIdentifier = "GameListViewCell";
  static constexpr double kRowHeight = 90;
  static constexpr double kHeaderHeight = 45;
  static constexpr double kListWidth = 270;

  static std::shared_ptr<GameListView> make(const ui::Rect& frame);
  using GameSwitchList::GameSwitchList;

  // Covers the key window, above everything in it.
  void showGameListView();
  void reloadData();

  void layoutSubviews() override;
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;

  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, long) override { return kHeaderHeight; }
  ui::ViewPtr viewForHeaderInSection(ui::TableView&, long) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

 protected:
  double rowHeight() const override { return kRowHeight; }
  std::shared_ptr<ui::TableView> makeTable() override;
};

class TVQGameToolGameListView : public GameSwitchList {
 public:
  static constexpr const char* kCellIdentifier = "gamelistID";
  static constexpr double kRowHeight = 64;
  static constexpr double kMinimumHeight = 200;

  // A list over the key window's bounds holding the games.
  static std::shared_ptr<TVQGameToolGameListView> gameListViewWithDataSouce(const Games& games);
  using GameSwitchList::GameSwitchList;

  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

 protected:
  double rowHeight() const override { return kRowHeight; }
  std::shared_ptr<ui::TableView> makeTable() override;
  // The table is as tall as its rows, at least 200 points.
  void gamesDidChange() override;
};
