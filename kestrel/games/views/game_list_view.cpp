/*
 * Builds two table-backed lists of games that share row parts, data handling and choice reporting
 * through GameSwitchList, with each subclass supplying its own table, row height and cell class. A
 * table is created lazily on first access through the subclass's makeTable and wired to the list
 * itself as data source and delegate. New games are stored, marked and reloaded on the main run
 * loop through a weak reference. The pop-up version covers the key window, and a selection or a
 * tap on its dimmed area removes it; the full-window version resizes its table to fit its rows
 * whenever the games change.
 */
#include "kestrel/games/views/game_list_view.h"

#include "kestrel/core/models/tool_models.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/core/skin/theme_colors.h"
#include "kestrel/core/skin/web_images.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/views/event.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/screen.h"
#include "platform/ui/window/window.h"

namespace {

// Built on first call and shared by both cell kinds, including when a tinted name is reset.
const ui::Color& switchRowTextColour() {
  static const ui::Color colour = UIColorTVQUtilities::colorFromHexRGB("555555");
  return colour;
}

}  // namespace

// ---- Rows ----

void GameSwitchListCell::addParts(const ui::Rect& icon, const ui::Rect& name, double fontSize) {
  // Subclass constructors must call this before setGame or layout runs, because iconView_ and
  // label_ are null until then.
  iconView_ = std::make_shared<ui::ImageView>(icon);
  iconView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  iconView_->setClipsToBounds(true);
  label_ = ui::Label::make(name);
  label_->setFont(ui::Font::system(fontSize));
  label_->setTextColor(switchRowTextColour());
  contentView()->addSubview(iconView_);
  contentView()->addSubview(label_);
}

void GameSwitchListCell::setGame(const std::shared_ptr<TVQGameToolGameInfoItem>& game) {
  // A null game leaves the cell as it was, so a reused cell keeps the last game it showed.
  if (!game) return;
  UIImageViewAdditions::setImageWithURLString(iconView_, game->gameIcon, nullptr, false);
  label_->setText(game->gameName.description());
}

GameListViewCell::GameListViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : GameSwitchListCell(style, std::move(reuseIdentifier)) {
  // y = 90 / 2 - 25 = 20 with height 50 centres the picture in the 90-point row; the label's y is
  // replaced in layoutSubviews.
  addParts(ui::Rect(15, GameListView::kRowHeight / 2 - 25, 100, 50), ui::Rect(120, 0, 200, 20), 15);
  label_->setText("我的");
}

void GameListViewCell::layoutSubviews() {
  GameSwitchListCell::layoutSubviews();
  // Keeps the label's horizontal centre and aligns its vertical centre with the picture's on every
  // layout.
  label_->setCenter(ui::Point(label_->frame().midX(), iconView_->center().y));
}

TVQGameToolGameListCell::TVQGameToolGameListCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : GameSwitchListCell(style, std::move(reuseIdentifier)) {
  contentView()->setBackgroundColor(ui::Color::white());
  // The name starts at 127 = 15 + 100 + 12; y 22 with height 20 centres it at 32 in the 64-point
  // row.
  addParts(ui::Rect(15, 6, 100, 50), ui::Rect(15 + 100 + 12, 22, 300, 20), 16);
}

void TVQGameToolGameListCell::setGame(const std::shared_ptr<TVQGameToolGameInfoItem>& game) {
  GameSwitchListCell::setGame(game);
  // The colour is set both ways because a reused cell may still carry the tint of a previous
  // marked game.
  if (game) label_->setTextColor(game->selected ? Configuration::mainTintColor() : switchRowTextColour());
}

// ---- What both lists share ----

const std::shared_ptr<ui::TableView>& GameSwitchList::tableView() {
  // The table is made only once; both factories create the list with make_shared and add the table
  // after construction, so shared_from_this and the virtual makeTable work here.
  if (tableView_) return tableView_;
  tableView_ = makeTable();
  tableView_->setSeparatorColor(UIColorTVQUtilities::colorFromHexRGB("EEEEEE"));
  tableView_->setTableFooterView(ui::View::make());
  auto self = std::static_pointer_cast<GameSwitchList>(shared_from_this());
  tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  return tableView_;
}

void GameSwitchList::setDataSource(const Games& games) {
  std::weak_ptr<GameSwitchList> weak = std::static_pointer_cast<GameSwitchList>(shared_from_this());
  // The vector is copied into the task, but its items are shared, so marking below changes the
  // caller's game objects; if the list is gone before the task runs, nothing happens.
  base::RunLoop::main().async([weak, games] {
    auto self = weak.lock();
    if (!self) return;
    self->dataSource_ = games;
    // Only the game at selectedIndex_ gets selected set to true; other flags are left as they
    // came. Example: with the default 0 and three games the first is marked, and with index 5 none
    // is.
    long index = self->selectedIndex_;
    if (index >= 0 && index < static_cast<long>(games.size()) && games[static_cast<size_t>(index)]) {
      games[static_cast<size_t>(index)]->selected = true;
    }
    self->gamesDidChange();
  });
}

std::shared_ptr<TVQGameToolGameInfoItem> GameSwitchList::gameAt(const ui::IndexPath& path) const {
  // Out-of-range rows yield null, which setGame ignores.
  if (path.row < 0 || path.row >= static_cast<long>(dataSource_.size())) return nullptr;
  return dataSource_[static_cast<size_t>(path.row)];
}

void GameSwitchList::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, false);
  // The block receives the raw row, which is not checked against the games.
  if (DidSelectGameBlock) DidSelectGameBlock(indexPath.row);
}

// ---- The pop-up ----

std::shared_ptr<GameListView> GameListView::make(const ui::Rect& frame) {
  auto view = std::make_shared<GameListView>(frame);
  view->setBackgroundColor(ui::Color(0, 0, 0, 0.4));
  view->addSubview(view->tableView());
  return view;
}

std::shared_ptr<ui::TableView> GameListView::makeTable() {
  // The list is 270 points wide and 60% of the screen height tall; layoutSubviews centres it in
  // the overlay.
  auto table = ui::TableView::make(ui::Rect(0, 0, kListWidth, ui::Screen::main().bounds().height() * 0.6),
                                   ui::TableViewStyle::Grouped);
  table->layer()->setCornerRadius(5);
  table->setClipsToBounds(true);
  table->registerClass<GameListViewCell>(kCellIdentifier);
  return table;
}

void GameListView::showGameListView() {
  auto window = ui::Application::shared()->keyWindow();
  if (!window) return;
  // Removing first makes a repeated show re-add the overlay, which puts it above the window's
  // other views.
  removeFromSuperview();
  setFrame(window->bounds());
  window->addSubview(std::static_pointer_cast<ui::View>(shared_from_this()));
}

void GameListView::reloadData() { tableView()->reloadData(); }

void GameListView::layoutSubviews() {
  GameSwitchList::layoutSubviews();
  tableView()->setCenter(ui::Point(bounds().width() / 2, bounds().height() / 2));
}

void GameListView::touchesEnded(const ui::TouchSet& touches, const ui::Event& event) {
  GameSwitchList::touchesEnded(touches, event);
  for (const auto& touch : touches) {
    // Only a touch whose view is the overlay itself closes it; touches that land in the table have
    // the table or a row as their view.
    if (touch && touch->view().get() == this) {
      removeFromSuperview();
      return;
    }
  }
}

ui::TableViewCellPtr GameListView::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  // The cell class is registered under kCellIdentifier, so a null result comes only from a failed
  // cast.
  auto cell = std::dynamic_pointer_cast<GameListViewCell>(table.dequeueReusableCell(kCellIdentifier, indexPath));
  if (cell) cell->setGame(gameAt(indexPath));
  return cell;
}

ui::ViewPtr GameListView::viewForHeaderInSection(ui::TableView&, long) {
  auto header = ui::View::make(ui::Rect(0, 0, ui::Screen::main().bounds().width(), kHeaderHeight));
  header->setBackgroundColor(ui::Color::white());
  // y = (45 - 20) / 2 = 12.5 centres the caption in the header.
  auto label = ui::Label::make(ui::Rect(15, (kHeaderHeight - 20) / 2, 100, 20));
  label->setFont(ui::Font::system(14));
  label->setTextColor(UIColorTVQUtilities::colorFromHexRGB("888888"));
  label->setText("选择游戏");
  header->addSubview(label);
  return header;
}

void GameListView::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  // The overlay goes even when the block drops the last other reference to it.
  auto keep = shared_from_this();
  GameSwitchList::didSelectRowAtIndexPath(table, indexPath);
  // The overlay is removed after the block has run, so the block still finds it in the window.
  removeFromSuperview();
}

// ---- The second list ----

std::shared_ptr<TVQGameToolGameListView> TVQGameToolGameListView::gameListViewWithDataSouce(const Games& games) {
  auto window = ui::Application::shared()->keyWindow();
  // When there is no key window, the screen bounds are used instead.
  auto view = std::make_shared<TVQGameToolGameListView>(window ? window->bounds() : ui::Screen::main().bounds());
  // Setting dataSource_ directly skips the marking and the resize that setDataSource performs.
  view->dataSource_ = games;
  view->addSubview(view->tableView());
  return view;
}

std::shared_ptr<ui::TableView> TVQGameToolGameListView::makeTable() {
  // Uses the list's bounds, so the frame must be set before the first tableView() call, as the
  // factory's constructor does.
  auto table = ui::TableView::make(bounds(), ui::TableViewStyle::Plain);
  table->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
  table->setSeparatorInset(ui::EdgeInsets());
  table->setLayoutMargins(ui::EdgeInsets());
  table->registerClass<TVQGameToolGameListCell>(kCellIdentifier);
  return table;
}

void TVQGameToolGameListView::gamesDidChange() {
  auto list = tableView();
  auto frame = list->frame();
  // Example: 2 games give 128, raised to 200; 5 games give 320.
  frame.size.height = std::max(kMinimumHeight, static_cast<double>(dataSource_.size()) * kRowHeight);
  list->setFrame(frame);
  list->reloadData();
}

ui::TableViewCellPtr TVQGameToolGameListView::cellForRowAtIndexPath(ui::TableView& table,
                                                                   const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<TVQGameToolGameListCell>(table.dequeueReusableCell(kCellIdentifier, indexPath));
  if (cell) {
    // The insets are cleared on every dequeue so separators run the full width in reused cells
    // too.
    cell->setSeparatorInset(ui::EdgeInsets());
    cell->setLayoutMargins(ui::EdgeInsets());
    cell->setGame(gameAt(indexPath));
  }
  return cell;
}
