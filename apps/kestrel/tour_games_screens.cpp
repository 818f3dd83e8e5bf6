// The tour's games stops: the games list with its banner, then the tools tab's pieces laid out
// as the tab lays them out (the chosen game's picture, its tool grid and the game cards), and
// the game switch pop-up over them. The pieces come from kestrel-services like the app's.
#include <cstdio>

#include "apps/kestrel/kestrel_program.h"
#include "kestrel/core/models/content_models.h"
#include "kestrel/core/models/tool_models.h"
#include "kestrel/core/network/request_serializers.h"
#include "kestrel/core/skin/web_images.h"
#include "kestrel/games/controllers/tvq_game_games_table_view_controller.h"
#include "kestrel/games/data/tvq_app_game_data_source.h"
#include "kestrel/games/data/tvq_game_tool_data_source.h"
#include "kestrel/games/games_registration.h"
#include "kestrel/games/views/game_list_view.h"
#include "kestrel/games/views/game_scroll_view.h"
#include "kestrel/games/views/tvq_game_tool_menu_view.h"
#include "kestrel/shell/app/app_delegate.h"
#include "kestrel/shell/app/tvq_base_tab_bar_controller.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/window/screen.h"

namespace kestrel_program {

namespace {

bool gamesTourWait(const std::function<bool()>& done, double seconds = 20) {
  base::RunLoop::main().runUntil(done, seconds);
  return done();
}

// The tools tab's pieces on one page, in the tab's order.
class GamesToolPiecesPage : public ui::ViewController {
 public:
  void viewDidLoad() override {
    ui::ViewController::viewDidLoad();
    setTitle("游戏工具");
    setEdgesForExtendedLayout(0);
    view()->setBackgroundColor(ui::Color::rgb255(238, 238, 238));
    const double width = ui::Screen::main().bounds().width();
    banner = std::make_shared<ui::ImageView>(ui::Rect(0, 0, width, width * 0.4));
    banner->setContentMode(ui::ContentMode::ScaleAspectFill);
    banner->setClipsToBounds(true);
    grid = TVQGameToolMenuView::defaultToolMenuView();
    cards = GameScrollView::defaultGameScrollView();
    for (const ui::ViewPtr& part : std::vector<ui::ViewPtr>{banner, grid, cards}) view()->addSubview(part);
  }
  void show(const std::shared_ptr<TVQGameToolGameInfoItem>& game, const std::vector<std::shared_ptr<TVQGameToolItem>>& tools,
            const TVQAppGameDataSource::Games& games) {
    UIImageViewAdditions::setImageWithURLString(banner, game->gameBanner, nullptr, false);
    grid->setDataSource(tools);
    double height = grid->collectionView()->frame().height();
    grid->setFrame(ui::Rect(0, banner->frame().maxY(), banner->frame().width(), height));
    cards->setFrame(ui::Rect(0, grid->frame().maxY() + 8, cards->frame().width(), cards->frame().height()));
    cards->setDataSource(games);
  }
  std::shared_ptr<ui::ImageView> banner;
  std::shared_ptr<TVQGameToolMenuView> grid;
  std::shared_ptr<GameScrollView> cards;
};

}  // namespace

bool tourGamesScreens(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot) {
  registerGames();
  long start = 0;
  auto navigation = showToolsTab(app, &start);
  if (!navigation) return false;
  bool ok = true;

  auto list = std::make_shared<TVQGameGamesTableViewController>();
  list->setTitle("游戏");
  list->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(list, false);
  if (!gamesTourWait([&] { return !list->games().empty() && !list->bannerDataSource().empty(); })) {
    std::fprintf(stderr, "kestrel: the tour's games list stayed empty\n");
    ok = false;
  }
  settle(1.5);
  ok = shootLoggedIn(app, shoot, "games-list") && ok;
  navigation->popToRootViewController(false);

  // What the tools tab asks for: the switch list, the first game's tools and the game cards.
  auto source = TVQGameToolDataSource::shared();
  std::optional<TVQGameToolDataSource::GameList> switchList;
  source->requestGameToolSwitchGameListCompletion([&](const auto& games, const auto&) {
    switchList = games.value_or(TVQGameToolDataSource::GameList{});
  });
  std::shared_ptr<TVQGameMenuItem> menu;
  bool menuCame = false;
  source->requestGameToolWithGameID(TVQGameToolDataSource::kFlagshipGame, [&](const auto& holder, const auto&) {
    if (holder) menu = std::any_cast<std::shared_ptr<TVQGameMenuItem>>(holder->dataSource);
    menuCame = true;
  });
  std::optional<TVQAppGameDataSource::Games> games;
  TVQAppGameDataSource::shared()->getTvqAppGameListDataSourcesWithRequestSerializer(
      TVQAppGameDataSource::gameListRequestForPage(0), [&](const auto& result, const auto&) {
        const auto* found = result ? std::any_cast<TVQAppGameDataSource::Games>(&result->dataSource) : nullptr;
        games = found ? *found : TVQAppGameDataSource::Games{};
      });
  if (!gamesTourWait([&] { return switchList && menuCame && games; }) || switchList->empty() || !menu ||
      !menu->toolList || games->empty()) {
    std::fprintf(stderr, "kestrel: the tour's games pieces did not load\n");
    app->tabBarController()->setSelectedIndex(start);
    return false;
  }
  auto pieces = std::make_shared<GamesToolPiecesPage>();
  pieces->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(pieces, false);
  settle(0.3);
  pieces->show(switchList->front(), *menu->toolList, *games);
  settle(1.5);
  ok = shootLoggedIn(app, shoot, "games-tool-grid-and-cards") && ok;

  auto switcher = GameListView::make(ui::Rect(0, 0, GameListView::kListWidth, ui::Screen::main().bounds().height() - 200));
  switcher->setSelectedIndex(0);
  switcher->setDataSource(*switchList);
  switcher->showGameListView();
  settle(1.5);
  ok = shootLoggedIn(app, shoot, "games-switch-list") && ok;
  switcher->removeFromSuperview();
  navigation->popToRootViewController(false);
  settle(0.3);
  app->tabBarController()->setSelectedIndex(start);
  return ok;
}

}  // namespace kestrel_program
