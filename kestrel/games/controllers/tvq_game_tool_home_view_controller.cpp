// The tools home: its layout, its loading and the game switching. The tools, the strip and
// the account actions are in tvq_game_tool_home_tools.cpp.
#include "kestrel/games/controllers/tvq_game_tool_home_view_controller.h"

#include <algorithm>

#include "kestrel/core/common/account_session.h"
#include "kestrel/core/device/uidevice_additions.h"
#include "kestrel/core/helpers/fetch_again.h"
#include "kestrel/core/models/content_models.h"
#include "kestrel/core/models/tool_models.h"
#include "kestrel/core/network/request_serializers.h"
#include "kestrel/core/skin/skin_views.h"
#include "kestrel/core/skin/tab_bar_pictures.h"
#include "kestrel/core/skin/web_images.h"
#include "kestrel/games/data/tvq_app_game_data_source.h"
#include "kestrel/games/data/tvq_game_tool_data_source.h"
#include "kestrel/games/views/game_list_view.h"
#include "kestrel/games/views/game_scroll_view.h"
#include "kestrel/games/views/tvq_game_tool_menu_view.h"
#include "kestrel/security/manager/tvq_auth_token_manager.h"
#include "kestrel/security/views/tvq_game_secret_tool_view.h"
#include "kestrel/uikit/guide/tvq_game_guide_page_manager.h"
#include "kestrel/shell/version/tvq_game_appreview_manager.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/hud/tvq_refresh_view.h"
#include "kestrel/uikit/navigation/page_names.h"
#include "kestrel/uikit/navigation/route_targets.h"
#include "platform/base/run_loop.h"
#include "platform/base/user_defaults.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controllers/bars.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/window/screen.h"

namespace {

using Home = TVQGameToolHomeViewController;

// Built once, on the first call, and shared by the table's background and the header's background.
const ui::Color& homeGrey() {
  static const ui::Color grey = ui::Color::rgb255(238, 238, 238);
  return grey;
}

// Read from the main screen on every call, so each caller gets the current size rather than a
// cached one.
ui::Size homeScreen() { return ui::Screen::main().bounds().size; }

// The height is fixed at 20 and only the width and font size vary. configNavigationBar uses it for
// the empty title view and setGameName for the game's name.
std::shared_ptr<ui::Label> whiteTitleLabel(double width, double fontSize) {
  auto label = ui::Label::make(ui::Rect(0, 0, width, 20));
  label->setFont(ui::Font::system(fontSize));
  label->setTextColor(ui::Color::white());
  label->setTextAlignment(ui::TextAlignment::Center);
  return label;
}

// Does nothing outside a navigation controller. The bar is made transparent while this page shows
// and opaque again as it leaves, so pages pushed over it get a solid bar.
void setBarBackgroundAlpha(ui::ViewController& controller, double alpha) {
  if (auto navigation = controller.navigationController()) navigation->navigationBar()->setBackgroundAlpha(alpha);
}

}  // namespace

// The title and the tab item share kTitle. The tab item carries a normal and a selected skin
// picture.
TVQGameToolHomeViewController::TVQGameToolHomeViewController() {
  setTitle(std::string(kTitle));
  setTabBarItem(ui::TabBarItem::make(std::string(kTitle), UIViewAdditions::skinTabBarImage("tabbar_game_nor"),
                                     UIViewAdditions::skinTabBarImage("tabbar_game_selected")));
}

// Relies on shared_from_this, so the controller must already be owned by a shared_ptr before any
// method that calls this runs. Every weak capture in this controller comes from here.
std::shared_ptr<TVQGameToolHomeViewController> TVQGameToolHomeViewController::self() {
  return std::static_pointer_cast<TVQGameToolHomeViewController>(shared_from_this());
}

// ---- Parts ---------------------------------------------------------------------------------

const std::shared_ptr<ui::TableView>& TVQGameToolHomeViewController::tableView() {
  // Created lazily on first use. On a 375 by 667 screen the frame is (0, -64, 375, 731): shifted
  // up 64 points and made 64 taller so it fills the space behind the 64-point bar.
  if (!tableView_) {
    auto screen = homeScreen();
    // It runs up under the transparent navigation bar.
    tableView_ = ui::TableView::make(ui::Rect(0, -64, screen.width, screen.height + 64), ui::TableViewStyle::Plain);
    // The bottom inset of 128 keeps the last content clear of the tab bar when scrolled to the
    // end.
    tableView_->setContentInset(ui::EdgeInsets{0, 0, 128, 0});
    tableView_->setBackgroundColor(homeGrey());
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView_->setRowHeight(80);
    // The controller itself serves as both the table's data source and its delegate.
    auto me = self();
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
  }
  return tableView_;
}

// The picture's height is the screen width times kPictureRatio. Aspect fill with clipping crops
// the banner to that box instead of letting it spill.
const std::shared_ptr<ui::ImageView>& TVQGameToolHomeViewController::gameBackGrouImageView() {
  if (!gameBackGrouImageView_) {
    const double width = homeScreen().width;
    gameBackGrouImageView_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, width, width * kPictureRatio));
    gameBackGrouImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
    gameBackGrouImageView_->setClipsToBounds(true);
  }
  return gameBackGrouImageView_;
}

// A card tap reaches didSelectGameCard through a weak pointer, so the view's block does not keep
// the controller alive. Once the controller is gone, a tap does nothing.
const std::shared_ptr<GameScrollView>& TVQGameToolHomeViewController::gameScrollView() {
  if (!gameScrollView_) {
    gameScrollView_ = GameScrollView::defaultGameScrollView();
    std::weak_ptr<Home> weak = self();
    gameScrollView_->setDidSelectGameBlock([weak](const std::shared_ptr<TVQGameGameInfoItem>& game) {
      if (auto me = weak.lock()) me->didSelectGameCard(game);
    });
  }
  return gameScrollView_;
}

// As tall as the screen less kSwitchListInset. The row a player taps goes to didSelectGameAtIndex,
// which checks the row's range itself.
const std::shared_ptr<GameListView>& TVQGameToolHomeViewController::gameListView() {
  if (!gameListView_) {
    gameListView_ = GameListView::make(ui::Rect(0, 0, GameListView::kListWidth, homeScreen().height - kSwitchListInset));
    std::weak_ptr<Home> weak = self();
    gameListView_->setDidSelectGameBlock([weak](long row) {
      if (auto me = weak.lock()) me->didSelectGameAtIndex(row);
    });
  }
  return gameListView_;
}

// ---- Life cycle ----------------------------------------------------------------------------

void TVQGameToolHomeViewController::viewDidLoad() {
  // The table is added before the header is built, because configTableHeaderView sizes the header
  // from the table's frame. Both loads start only after the header exists, so their answers always
  // find the strip and grid in place.
  TVQBaseViewController::viewDidLoad();
  setEdgesForExtendedLayout(0);
  deviceResolution_ = UIDeviceResolutions::currentResolution();
  view()->addSubview(tableView());
  configNavigationBar();
  configTableHeaderView();
  TVQGameSecretToolViews::connectTokenRenewal(secretToolView());
  loadDataSource();
  std::weak_ptr<Home> weak = self();
  // A token that comes later (its download failed at launch): the strip's protection line is
  // asked again with it.
  FetchAgain::observe(self(), TVQAuthTokenManager::kTokenFetch, [weak] {
    if (auto me = weak.lock()) me->refreshSecretStatus();
  });
  // A store-review flag answered late (the launch's ask failed) hides or shows the cards at once.
  FetchAgain::observe(self(), TVQGameAppreviewManager::kFetch, [weak] {
    if (auto me = weak.lock()) me->configTableHeaderView();
  });
  // The preference sheet is offered once, after kPreferenceSheetDelay. It shows only if the
  // controller still exists by then.
  base::RunLoop::main().after(kPreferenceSheetDelay, [weak] {
    if (auto me = weak.lock()) me->showPreferenceControllerIfNeeded();
  });
}

void TVQGameToolHomeViewController::viewWillAppear(bool animated) {
  TVQBaseViewController::viewWillAppear(animated);
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
  // The strip's text is refreshed and its read is restarted on every showing, not only on the
  // first.
  refreshSecretStatus();
  // The tools shown depend on the store-review flag: a launch that could not ask it asks again.
  TVQGameAppreviewManager::sharedAppreviewManager()->needAgain();
  // The bar is made transparent again here and in viewDidAppear, since another page may have left
  // it opaque.
  setBarBackgroundAlpha(*this, 0);
  // What failed to load is asked again as the tab shows again: the tab does not stay empty for
  // the session (its first showing comes with its first loads).
  if (UIViewControllerAdditions::showsAgain(*this)) loadWhatFailed();
}

// Cards are reloaded only when their last load failed. The tools' own retry rule is left to
// loadToolsAgain.
void TVQGameToolHomeViewController::loadWhatFailed() {
  if (cardsFailed_) loadCards();
  loadToolsAgain();
}

// A failed game list is retried first, because a menu needs a game code that comes from the list.
// A failed menu is retried only if some code was asked for before.
void TVQGameToolHomeViewController::loadToolsAgain() {
  if (gameListFailed_) {
    loadGameListDataSource();
  } else if (menuFailed_ && requestedMenuCode_) {
    loadGameToolMenuViewWithGameCode(*requestedMenuCode_, false);
  }
}

// Worked case: tools empty and failed, cards shown. Then nothingShown is false and
// toolsFailureShown is true, so the grid takes kFailedToolsRows times side. On a 375-wide screen
// side is 93, giving 186 for two rows.
void TVQGameToolHomeViewController::showLoadState() {
  // Below the password strip (which needs no network): the tools and the cards. With neither
  // shown after a failed load, the network-failure view there loads again what failed; with one
  // of them shown, the other's failure view stands in its own place (the tools' grid, the cards),
  // so that a game switched to whose tools failed is no blank grid.
  if (!isViewLoaded()) return;
  // The tools count comes from the grid's own data source, the cards count from dataSource_, which
  // loadCards fills.
  const bool noTools = menuView()->dataSource().empty(), noCards = dataSource_.empty();
  const bool toolsFailed = gameListFailed_ || menuFailed_;
  const bool nothingShown = noTools && noCards;
  // This is the strip's bottom edge in the controller view's coordinates. The rect below it is
  // clamped to zero height when that edge lies past the view's bottom.
  const double top = secretToolView()->convertRectTo(secretToolView()->bounds(), view()).maxY();
  const ui::Rect below(0, top, view()->bounds().width(), std::max(0.0, view()->bounds().height() - top));
  std::weak_ptr<Home> weak = self();
  // The whole-area failure view covers only what lies below the strip. Its retry reloads every
  // part that failed.
  UIViewControllerAdditions::showLoadState(
      *this, nothingShown, cardsFailed_ || toolsFailed,
      [weak] {
        if (auto me = weak.lock()) me->loadWhatFailed();
      },
      below);
  // The tools' failure takes the room of a grid of two rows while it shows.
  const bool toolsFailureShown = !nothingShown && noTools && toolsFailed;
  // The width is divided by 4 and truncated to a whole number of points, the same way
  // setupMenuViewWithMenuItem sizes its cells.
  const long side = static_cast<long>(homeScreen().width / 4);
  const double gridHeight = static_cast<double>(noTools ? (toolsFailureShown ? kFailedToolsRows * side : 0)
                                                        : menuView()->rows() * side);
  // The header is rebuilt only when the grid's height actually changes, because
  // configTableHeaderView replaces the whole header each time.
  if (menuView()->frame().height() != gridHeight) {
    auto grid = menuView();
    grid->setFrame(ui::Rect(grid->frame().x(), grid->frame().y(), grid->frame().width(), gridHeight));
    configTableHeaderView();
  }
  // The two part views appear only while the other part is shown. When nothing at all is shown,
  // the whole-area view already covers them.
  UIViewControllerAdditions::showPartLoadState(*this, *menuView(), !nothingShown && noTools, toolsFailed, [weak] {
    if (auto me = weak.lock()) me->loadToolsAgain();
  });
  UIViewControllerAdditions::showPartLoadState(*this, *gameScrollView(), !nothingShown && noCards, cardsFailed_, [weak] {
    if (auto me = weak.lock()) me->loadCards();
  });
}

// The game account's state is re-read each time the tab appears, since a lock or kick may have
// been made elsewhere.
void TVQGameToolHomeViewController::viewDidAppear(bool animated) {
  TVQBaseViewController::viewDidAppear(animated);
  loadNetworkGameStatus();
  setBarBackgroundAlpha(*this, 0);
}

// Restores an opaque bar for whatever page comes next.
void TVQGameToolHomeViewController::viewWillDisappear(bool animated) {
  TVQBaseViewController::viewWillDisappear(animated);
  setBarBackgroundAlpha(*this, 1);
}

// ---- Layout --------------------------------------------------------------------------------

void TVQGameToolHomeViewController::configNavigationBar() {
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false);
  // Both bar buttons are 30 by 64. The negative fixed spaces pull them toward the screen edges,
  // and the chat picture's -13 right inset moves it further right.
  switchGameButton_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(0, 0, 30, 64));
  switchGameButton_->setImage(ui::Image::named("icon_switch_game"), ui::ControlState::Normal);
  std::weak_ptr<Home> weak = self();
  switchGameButton_->addTarget(
      [weak](ui::Control&, const ui::Event*) {
        if (auto me = weak.lock()) me->showGameListView();
      },
      ui::ControlEvent::TouchUpInside);
  navigationItem()->setLeftBarButtonItems(
      {ui::BarButtonItem::fixedSpace(-12), ui::BarButtonItem::withCustomView(switchGameButton_)});
  chatButton_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(0, 0, 30, 64));
  chatButton_->setImage(ui::Image::named("icon_chat_msg_center"), ui::ControlState::Normal);
  chatButton_->setImageEdgeInsets(ui::EdgeInsets(0, 0, 0, -13));
  chatButton_->addTarget(
      [weak](ui::Control&, const ui::Event*) {
        if (auto me = weak.lock()) me->navigateToGameChat();
      },
      ui::ControlEvent::TouchUpInside);
  navigationItem()->setRightBarButtonItems(
      {ui::BarButtonItem::fixedSpace(-5), ui::BarButtonItem::withCustomView(chatButton_)});
  // A blank label holds the title spot until setGameName puts the game's name there.
  auto empty = whiteTitleLabel(100, 14);
  navigationItem()->setTitleView(empty);
}

// Nothing is pushed when no page is registered under the chat hub's name.
void TVQGameToolHomeViewController::navigateToGameChat() {
  if (auto hub = ui::ViewController::create(page_names::kChatHub)) pushNewController(hub);
}

// A fresh header is built on every call. The picture goes at the top, the strip overlaps the
// picture's bottom by its own height, the grid sits under the strip at its current height, and the
// cards sit under the grid. The header ends at the cards' bottom.
void TVQGameToolHomeViewController::configTableHeaderView() {
  auto table = tableView();
  auto header = ui::View::make(ui::Rect(0, 0, table->frame().width(), 0));
  header->setBackgroundColor(homeGrey());
  auto picture = gameBackGrouImageView();
  header->addSubview(picture);
  auto strip = secretToolView();
  strip->setFrame(ui::Rect(0, picture->frame().maxY() - TVQGameSecretToolView::kHeight, picture->frame().width(),
                           TVQGameSecretToolView::kHeight));
  header->addSubview(strip);
  auto grid = menuView();
  grid->setFrame(ui::Rect(0, strip->frame().maxY(), grid->frame().width(), grid->frame().height()));
  header->addSubview(grid);
  auto cards = gameScrollView();
  // In store review the cards take no room.
  bool reviewing = TVQGameAppreviewManager::sharedAppreviewManager()->appReviewing();
  // While the store-review flag is set, the cards get zero height and are hidden, so the header
  // ends at the grid.
  double cardsHeight = reviewing ? 0 : GameScrollView::defaultGameScrollView()->frame().height();
  cards->setFrame(ui::Rect(0, grid->frame().maxY(), cards->frame().width(), cardsHeight));
  cards->setHidden(reviewing);
  header->addSubview(cards);
  header->setFrame(ui::Rect(0, 0, table->frame().width(), cards->frame().maxY()));
  table->setTableHeaderView(header);
}

// Every section's footer is 3 points on PhoneHigh devices and 20 on the others.
std::optional<double> TVQGameToolHomeViewController::heightForFooterInSection(ui::TableView&, long) {
  return deviceResolution_ == ui::DeviceResolution::PhoneHigh ? 3 : 20;
}

// An empty, clear view whose size comes from heightForFooterInSection.
ui::ViewPtr TVQGameToolHomeViewController::viewForFooterInSection(ui::TableView&, long) {
  auto footer = ui::View::make(ui::Rect());
  footer->setBackgroundColor(ui::Color::clear());
  return footer;
}

// ---- Loading -------------------------------------------------------------------------------

void TVQGameToolHomeViewController::loadDataSource() {
  // The two loads are independent and run side by side. Each calls showLoadState when its answer
  // arrives.
  loadCards();
  loadGameListDataSource();
}

void TVQGameToolHomeViewController::loadCards() {
  // The failure flag is cleared before the ask, so a load still in flight shows no failure.
  cardsFailed_ = false;
  std::weak_ptr<Home> weak = self();
  TVQAppGameDataSource::shared()->getTvqAppGameListDataSourcesWithRequestSerializer(
      TVQAppGameDataSource::gameListRequestForPage(requestCurrentPage_),
      [weak](const std::shared_ptr<BaseResponseSerialization>& result, const std::optional<base::Error>& error) {
        auto me = weak.lock();
        if (!me) return;
        // The result's payload is a std::any. A missing result or a payload of another type yields
        // null and counts as a failure.
        const auto* games = result ? std::any_cast<TVQAppGameDataSource::Games>(&result->dataSource) : nullptr;
        // A failed load keeps the cards shown.
        me->cardsFailed_ = error.has_value() || !games;
        // Any list that did come replaces the cards, dropping null games. Even with an error, a
        // list replaces them, though the cards are still marked failed.
        if (games) {
          me->dataSource_.clear();
          for (const auto& game : *games) {
            if (game) me->dataSource_.push_back(game);
          }
          me->tableView()->reloadData();
          me->gameScrollView()->setDataSource(me->dataSource_);
        }
        me->showLoadState();
      });
}

void TVQGameToolHomeViewController::loadGameListDataSource() {
  gameListFailed_ = false;
  std::weak_ptr<Home> weak = self();
  TVQGameToolDataSource::shared()->requestGameToolSwitchGameListCompletion(
      [weak](const std::optional<TVQGameToolDataSource::GameList>& list, const std::optional<base::Error>& error) {
        auto me = weak.lock();
        if (!me) return;
        // An empty list counts as a failure just like an error. The window message appears only
        // for a real error.
        if (error || !list || list->empty()) {
          me->gameListFailed_ = true;
          if (error) UIViewControllerAdditions::showHUDInWindow(TVQGameToolDataSource::messageOfFailure(*error));
          me->showLoadState();
          return;
        }
        me->gameList_ = *list;
        auto defaults = base::UserDefaults::standard();
        long long stored = defaults->integerForKey(kGameToolIndexKey);
        // The stored index is kept only when it lies between 1 and the list's size less one;
        // anything else gives 0. For example, a stored 5 with 3 games gives 0.
        me->selectedGameToolIndex_ =
            stored > 0 && stored < static_cast<long long>(list->size()) ? static_cast<long>(stored) : 0;
        auto switcher = me->gameListView();
        switcher->setSelectedIndex(me->selectedGameToolIndex_);
        switcher->setDataSource(*list);
        auto storedCode = defaults->stringForKey(kGameCodeKey);
        auto game = me->itemForGameCode(storedCode);
        // The shown game is the one whose code was stored, or else the list's first.
        me->setupGameWithItem(game ? game : list->front());
        me->tabBarItem()->setTitle(std::string(kTitle));
        // A set kFirstTimeShowKey means this is not the first run. The stored game's menu is
        // loaded, or no menu at all when no code was stored.
        if (defaults->boolForKey(kFirstTimeShowKey)) {
          if (storedCode) me->loadGameToolMenuViewWithGameCode(*storedCode, false);
          return;
        }
        // The first run: the first game.
        const auto& first = list->front()->gameId();
        // If the first game has no id, no menu is asked for. The switch list still opens and the
        // first-run flag is still set.
        if (!first.isNil()) {
          me->loadGameToolMenuViewWithGameCode(first.description(), true);
          defaults->setString(kGameCodeKey, first.description());
        }
        me->showGameSwithListView();
        defaults->setBool(kFirstTimeShowKey, true);
        defaults->synchronize();
      });
}

void TVQGameToolHomeViewController::loadGameToolMenuViewWithGameCode(const std::string& gameCode, bool isFirstIndex) {
  // The requested code is recorded before the ask, so an answer for any earlier code is dropped
  // once it comes back.
  requestedMenuCode_ = gameCode;
  menuFailed_ = false;
  std::weak_ptr<Home> weak = self();
  TVQGameToolDataSource::shared()->requestGameToolWithGameID(
      gameCode, [weak, gameCode, isFirstIndex](const std::shared_ptr<BaseResponseSerialization>& holder,
                                               const std::optional<base::Error>& error) {
        auto me = weak.lock();
        // Another game was asked for since: its menu is the one to show.
        if (!me || me->requestedMenuCode_ != gameCode) return;
        me->menuFailed_ = error.has_value();
        if (error) {
          // A failed menu keeps the game's tools shown; another game's go.
          UIViewControllerAdditions::showHUDInWindow(TVQGameToolDataSource::messageOfFailure(*error));
          // A failure for the game already shown keeps its grid. A failure for a newly picked game
          // empties the grid and forgets which menu is shown.
          if (me->shownMenuCode_ != gameCode) {
            me->currentMenuItem_.reset();
            me->setupMenuViewWithMenuItem(nullptr);
            me->shownMenuCode_.reset();
          }
          me->showLoadState();
          return;
        }
        std::shared_ptr<TVQGameMenuItem> menu;
        // A missing holder or a payload of another type leaves the menu null. That empties the
        // grid, yet the code still counts as shown.
        if (holder) {
          if (const auto* found = std::any_cast<std::shared_ptr<TVQGameMenuItem>>(&holder->dataSource)) menu = *found;
        }
        me->currentMenuItem_ = menu;
        // A gameId of -1 in the answer sends the player back to the first game's menu.
        if (menu && menu->gameId == -1) {
          me->fallBackToFirstGameMenu(isFirstIndex);
          return;
        }
        // The state read for this account shows on the new menu's lock tool at once (or that
        // none is known).
        me->showLockState(menu);
        me->setupMenuViewWithMenuItem(menu);
        me->shownMenuCode_ = gameCode;
        me->showLoadState();
      });
}

void TVQGameToolHomeViewController::fallBackToFirstGameMenu(bool askedAsFirst) {
  // Only the index resets to 0. The first game's item itself is not marked selected here.
  selectedGameToolIndex_ = 0;
  const auto& games = gameListView()->dataSource();
  // At most one fallback: a first-game request that finds nothing ends here.
  if (!games.empty() && !askedAsFirst && games.front() && !games.front()->gameId().isNil()) {
    loadGameToolMenuViewWithGameCode(games.front()->gameId().description(), true);
  }
  showGameSwithListView();
}

void TVQGameToolHomeViewController::setupMenuViewWithMenuItem(const std::shared_ptr<TVQGameMenuItem>& menu) {
  auto grid = menuView();
  // A null menu, or one without a tool list, gives an empty grid of zero height.
  grid->setDataSource(menu && menu->toolList ? *menu->toolList : TVQGameToolMenuView::Tools{});
  // The cells are square, a quarter of the screen width wide. The grid is rows() times that tall;
  // for example, rows() of 2 on a 375-wide screen gives 2 times 93, which is 186.
  const long side = static_cast<long>(homeScreen().width / 4);
  grid->setFrame(ui::Rect(grid->frame().x(), grid->frame().y(), grid->frame().width(),
                          static_cast<double>(grid->rows() * side)));
  configTableHeaderView();
}

void TVQGameToolHomeViewController::setupGameWithItem(const std::shared_ptr<TVQGameToolGameInfoItem>& game) {
  // A null game is ignored and the previously shown game stays.
  if (!game) return;
  shownGame_ = game;
  setGameName(game->gameName.description());
  // The placeholder picture shows until the banner at the game's address loads.
  UIImageViewAdditions::setImageWithURLString(gameBackGrouImageView(), game->gameBanner,
                                              UIViewAdditions::skinImageWithImageName("photo_placeholder"));
}

void TVQGameToolHomeViewController::setGameName(const std::string& name) {
  // A new label replaces the title view on each call, 200 wide with a 17-point font.
  gameNameLabel_ = whiteTitleLabel(200, 17);
  gameNameLabel_->setText(name);
  navigationItem()->setTitleView(gameNameLabel_);
}

std::shared_ptr<TVQGameToolGameInfoItem> TVQGameToolHomeViewController::itemForGameCode(
    const std::optional<std::string>& code) const {
  // Searches gameList_, the list last loaded, and compares each game's code with the stored code.
  // It returns null when no code is given or none matches.
  if (!code) return nullptr;
  for (const auto& game : gameList_) {
    if (game && game->gamecode() == std::string_view(*code)) return game;
  }
  return nullptr;
}

// ---- Switching -----------------------------------------------------------------------------

void TVQGameToolHomeViewController::showGameListView() { gameListView()->showGameListView(); }

void TVQGameToolHomeViewController::didSelectGameAtIndex(long row) {
  auto switcher = gameListView();
  const auto& games = switcher->dataSource();
  // Rows out of range, or rows holding a null item, are ignored.
  if (row < 0 || row >= static_cast<long>(games.size()) || !games[static_cast<size_t>(row)]) return;
  // The game shown with its tools, and no other asked for since, is chosen already: picked again
  // it sends nothing.
  const std::string picked = games[static_cast<size_t>(row)]->gameId().description();
  // A re-pick still sends a request when the game's menu failed or another game was asked for
  // since, because then shownMenuCode_ or requestedMenuCode_ differs from the picked id.
  if (row == selectedGameToolIndex_ && shownMenuCode_ == picked && requestedMenuCode_ == picked) return;
  auto defaults = base::UserDefaults::standard();
  defaults->setInteger(kGameToolIndexKey, row);
  // The previous game's selected mark is cleared only when its index is still within the list.
  if (row != selectedGameToolIndex_) {
    if (selectedGameToolIndex_ >= 0 && selectedGameToolIndex_ < static_cast<long>(games.size()) &&
        games[static_cast<size_t>(selectedGameToolIndex_)]) {
      games[static_cast<size_t>(selectedGameToolIndex_)]->selected = false;
    }
    selectedGameToolIndex_ = row;
  }
  auto game = games[static_cast<size_t>(row)];
  game->selected = true;
  // The controller's title becomes the game's name, and the tab item's title is set back to kTitle
  // right after.
  setTitle(game->gameName.description());
  tabBarItem()->setTitle(std::string(kTitle));
  switcher->reloadData();
  const std::string& code = picked;
  // The stored row and game are written to disk at once, so the next launch restores this pick.
  defaults->setString(kGameCodeKey, code);
  defaults->synchronize();
  loadGameToolMenuViewWithGameCode(code, false);
  setupGameWithItem(game);
}

void TVQGameToolHomeViewController::showPreferenceControllerIfNeeded() {
  // The sheet appears only when no preference data has ever been stored. A sheet that is not the
  // expected target type is not shown at all.
  if (base::UserDefaults::standard()->contains(kPreferenceDataKey)) return;
  auto sheet = makeRoutedPage(page_names::kPreferenceSheet);
  auto target = std::dynamic_pointer_cast<TVQGamePreferenceSheetTarget>(sheet);
  if (!target) return;
  std::weak_ptr<Home> weak = self();
  target->setWillDismissBlock([weak] {
    auto me = weak.lock();
    if (!me) return;
    // The game chosen on the sheet counts as a pick in the switch list: its name, picture
    // and tools all follow.
    auto game = me->itemForGameCode(base::UserDefaults::standard()->stringForKey(kGameCodeKey));
    const auto& games = me->gameListView()->dataSource();
    // std::find compares the shared pointers themselves, so a row is found only when the switch
    // list holds the very same item object.
    auto row = std::find(games.begin(), games.end(), game);
    if (game && row != games.end()) {
      me->didSelectGameAtIndex(static_cast<long>(row - games.begin()));
    } else {
      // When the game is not in the switch list, only its name and picture are set up; with no
      // matching game at all, nothing changes.
      me->setupGameWithItem(game);
    }
    TVQGameGuidePageManager::manager()->showAllToolGuide();
  });
  // The sheet is presented from the tab bar controller when there is one, and from this controller
  // otherwise.
  ui::ViewControllerPtr presenter = tabBarController();
  if (!presenter) presenter = self();
  // On systems from 8.0 up, the sheet shows over the current context with a cross-dissolve,
  // leaving the page beneath it visible.
  if (ui::Device::current().systemVersionNumber() >= 8.0) {
    sheet->setModalPresentationStyle(ui::ModalPresentationStyle::OverCurrentContext);
    sheet->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
    presenter->presentViewController(sheet, true);
    return;
  }
  // Older systems: the window's root presents over its current context for this one sheet.
  auto window = view()->window();
  auto root = window ? std::dynamic_pointer_cast<ui::ViewController>(window->rootViewController()) : nullptr;
  // On older systems the window's root presents over its current context for just this one call,
  // then returns to full screen for later presentations.
  if (root) root->setModalPresentationStyle(ui::ModalPresentationStyle::CurrentContext);
  presenter->presentViewController(sheet, true);
  if (root) root->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
}
