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

const ui::Color& switchRowTextColour() {
  static const ui::Color colour = UIColorTVQUtilities::colorFromHexRGB("555555");
  return colour;
}

const ui::Color& switchSeparatorColour() {
  static const ui::Color colour = UIColorTVQUtilities::colorFromHexRGB("EEEEEE");
  return colour;
}

// In a later turn of the main loop: keeps a copy of the games, marks the one at `index` and
// lets the list reload.
template <class ListView>
void setGamesLater(const std::shared_ptr<ListView>& list, const GameListView::Games& games,
                   void (*reload)(ListView&, GameListView::Games)) {
  std::weak_ptr<ListView> weak = list;
  base::RunLoop::main().async([weak, games, reload] {
    auto self = weak.lock();
    if (!self) return;
    if (self->selectedIndex() >= 0 && self->selectedIndex() < static_cast<long>(games.size())) {
      if (auto& game = games[static_cast<size_t>(self->selectedIndex())]) game->selected = true;
    }
    reload(*self, games);
  });
}

std::shared_ptr<TVQGameToolGameInfoItem> switchGameAt(const GameListView::Games& games, const ui::IndexPath& path) {
  if (path.row < 0 || path.row >= static_cast<long>(games.size())) return nullptr;
  return games[static_cast<size_t>(path.row)];
}

}  // namespace

// ---- The pop-up ----

GameListViewCell::GameListViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  iconView_ = std::make_shared<ui::ImageView>(ui::Rect(15, GameListView::kRowHeight / 2 - 25, 100, 50));
  iconView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  iconView_->setClipsToBounds(true);
  nameLabel_ = ui::Label::make(ui::Rect(120, 0, 200, 20));
  nameLabel_->setFont(ui::Font::system(15));
  nameLabel_->setTextColor(switchRowTextColour());
  nameLabel_->setText("我的");
  contentView()->addSubview(iconView_);
  contentView()->addSubview(nameLabel_);
}

void GameListViewCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  auto frame = nameLabel_->frame();
  nameLabel_->setCenter(ui::Point(frame.midX(), iconView_->center().y));
}

std::shared_ptr<GameListView> GameListView::make(const ui::Rect& frame) {
  auto view = std::make_shared<GameListView>(frame);
  view->setBackgroundColor(ui::Color(0, 0, 0, 0.4));
  view->addSubview(view->tableView());
  return view;
}

const std::shared_ptr<ui::TableView>& GameListView::tableView() {
  if (tableView_) return tableView_;
  tableView_ = ui::TableView::make(ui::Rect(0, 0, kListWidth, ui::Screen::main().bounds().height() * 0.6),
                                   ui::TableViewStyle::Grouped);
  tableView_->layer()->setCornerRadius(5);
  tableView_->setClipsToBounds(true);
  tableView_->setSeparatorColor(switchSeparatorColour());
  tableView_->setTableFooterView(ui::View::make());
  tableView_->registerClass<GameListViewCell>(kCellIdentifier);
  auto self = std::static_pointer_cast<GameListView>(shared_from_this());
  tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  return tableView_;
}

void GameListView::setDataSource(const Games& games) {
  setGamesLater<GameListView>(std::static_pointer_cast<GameListView>(shared_from_this()), games,
                              [](GameListView& self, Games kept) {
                                self.dataSource_ = std::move(kept);
                                self.reloadData();
                              });
}

void GameListView::showGameListView() {
  auto window = ui::Application::shared()->keyWindow();
  if (!window) return;
  removeFromSuperview();
  setFrame(window->bounds());
  window->addSubview(std::static_pointer_cast<ui::View>(shared_from_this()));
}

void GameListView::reloadData() { tableView()->reloadData(); }

void GameListView::layoutSubviews() {
  ui::View::layoutSubviews();
  auto list = tableView();
  list->setCenter(ui::Point(bounds().width() / 2, bounds().height() / 2));
}

void GameListView::touchesEnded(const ui::TouchSet& touches, const ui::Event& event) {
  ui::View::touchesEnded(touches, event);
  for (const auto& touch : touches) {
    if (touch && touch->view().get() == this) {
      removeFromSuperview();
      return;
    }
  }
}

ui::TableViewCellPtr GameListView::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<GameListViewCell>(table.dequeueReusableCell(kCellIdentifier, indexPath));
  auto game = switchGameAt(dataSource_, indexPath);
  if (cell && game) {
    cell->nameLabel()->setText(game->gameName.description());
    UIImageViewAdditions::setImageWithURLString(cell->iconView(), game->gameIcon, nullptr, false);
  }
  return cell;
}

ui::ViewPtr GameListView::viewForHeaderInSection(ui::TableView&, long) {
  auto header = ui::View::make(ui::Rect(0, 0, ui::Screen::main().bounds().width(), kHeaderHeight));
  header->setBackgroundColor(ui::Color::white());
  auto label = ui::Label::make(ui::Rect(15, (kHeaderHeight - 20) / 2, 100, 20));
  label->setFont(ui::Font::system(14));
  label->setTextColor(UIColorTVQUtilities::colorFromHexRGB("888888"));
  label->setText("选择游戏");
  header->addSubview(label);
  return header;
}

void GameListView::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, false);
  // The overlay goes even when the block drops the last other reference to it.
  auto keep = shared_from_this();
  if (DidSelectGameBlock) DidSelectGameBlock(indexPath.row);
  removeFromSuperview();
}

// ---- The second list ----

TVQGameToolGameListCell::TVQGameToolGameListCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  contentView()->setBackgroundColor(ui::Color::white());
  iconView_ = std::make_shared<ui::ImageView>(ui::Rect(15, 6, 100, 50));
  iconView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  iconView_->setClipsToBounds(true);
  titleLabel_ = ui::Label::make(ui::Rect(iconView_->frame().maxX() + 12, 22, 300, 20));
  titleLabel_->setFont(ui::Font::system(16));
  titleLabel_->setTextColor(switchRowTextColour());
  contentView()->addSubview(iconView_);
  contentView()->addSubview(titleLabel_);
}

void TVQGameToolGameListCell::setGame(const std::shared_ptr<TVQGameToolGameInfoItem>& game) {
  if (!game) return;
  UIImageViewAdditions::setImageWithURLString(iconView_, game->gameIcon, nullptr, false);
  titleLabel_->setText(game->gameName.description());
  titleLabel_->setTextColor(game->selected ? Configuration::mainTintColor() : switchRowTextColour());
}

std::shared_ptr<TVQGameToolGameListView> TVQGameToolGameListView::gameListViewWithDataSouce(const Games& games) {
  auto window = ui::Application::shared()->keyWindow();
  auto view = std::make_shared<TVQGameToolGameListView>(window ? window->bounds() : ui::Screen::main().bounds());
  view->dataSource_ = games;
  view->addSubview(view->tableView());
  return view;
}

const std::shared_ptr<ui::TableView>& TVQGameToolGameListView::tableView() {
  if (tableView_) return tableView_;
  tableView_ = ui::TableView::make(bounds(), ui::TableViewStyle::Plain);
  tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
  tableView_->setSeparatorColor(switchSeparatorColour());
  tableView_->setSeparatorInset(ui::EdgeInsets());
  tableView_->setLayoutMargins(ui::EdgeInsets());
  tableView_->setTableFooterView(ui::View::make());
  tableView_->registerClass<TVQGameToolGameListCell>(kCellIdentifier);
  auto self = std::static_pointer_cast<TVQGameToolGameListView>(shared_from_this());
  tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  return tableView_;
}

void TVQGameToolGameListView::setDataSource(const Games& games) {
  setGamesLater<TVQGameToolGameListView>(
      std::static_pointer_cast<TVQGameToolGameListView>(shared_from_this()), games,
      [](TVQGameToolGameListView& self, Games kept) {
        self.dataSource_ = std::move(kept);
        auto list = self.tableView();
        auto frame = list->frame();
        frame.size.height = std::max(kMinimumHeight, static_cast<double>(self.dataSource_.size()) * kRowHeight);
        list->setFrame(frame);
        list->reloadData();
      });
}

ui::TableViewCellPtr TVQGameToolGameListView::cellForRowAtIndexPath(ui::TableView& table,
                                                                   const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<TVQGameToolGameListCell>(table.dequeueReusableCell(kCellIdentifier, indexPath));
  if (cell) {
    cell->setSeparatorInset(ui::EdgeInsets());
    cell->setLayoutMargins(ui::EdgeInsets());
    cell->setGame(switchGameAt(dataSource_, indexPath));
  }
  return cell;
}

void TVQGameToolGameListView::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, false);
  if (DidSelectGameBlock) DidSelectGameBlock(indexPath.row);
}
