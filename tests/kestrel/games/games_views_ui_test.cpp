// The tools tab's pieces without a server: the tool grid's size, hairlines and icons, the
// wrap-around card strip, the game switch pop-up and the second switch list.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/core/models/content_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/core/models/tool_models.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/core/skin/web_images.h"
#include "kestrel/games/games_registration.h"
#include "kestrel/games/views/game_list_view.h"
#include "kestrel/games/views/game_scroll_view.h"
#include "kestrel/games/views/tvq_game_tool_menu_view.h"
#include "platform/net/image_downloader.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/image/image.h"
#include "platform/ui/testing/input.h"
#include "tests/kestrel/uikit/uikit_test_support.h"

namespace {

// Builds a tool of type "1" with the given target index, state, icon addresses and name, all set
// as strings.
std::shared_ptr<TVQGameToolItem> tool(const char* target, const char* state, const char* normal = "",
                                      const char* disabled = "", const char* name = "工具") {
  auto item = std::make_shared<TVQGameToolItem>();
  item->type = "1";
  item->targetIndex = target;
  item->state = state;
  item->iconNormal = normal;
  item->iconDisabled = disabled;
  item->name = name;
  return item;
}

// Makes one game per character of names, each with that character as its name, size "2048" and
// type "RPG".
std::vector<std::shared_ptr<TVQGameGameInfoItem>> gamesNamed(const std::string& names) {
  std::vector<std::shared_ptr<TVQGameGameInfoItem>> out;
  for (char c : names) {
    auto game = std::make_shared<TVQGameGameInfoItem>();
    game->game_name = std::string(1, c);
    game->gameSize = "2048";
    game->game_type = "RPG";
    out.push_back(game);
  }
  return out;
}

// The views are tested without services; only the model and games registrations are needed.
class GamesViewsTest : public test::UIKitTest {
 protected:
  void SetUp() override {
    UIKitTest::SetUp();
    registerCoreModels();
    registerGames();
  }
  // Joins the card names in strip order, so "DEABCDEAB" reads the copies and the real cards left
  // to right.
  std::string cardNames(const GameScrollView& strip) {
    std::string out;
    for (const auto& card : strip.cards()) out += card->gameNameLabel()->text();
    return out;
  }
};

TEST_F(GamesViewsTest, TheToolGridIsAsTallAsItsRowsWithHairlinesThroughEveryRow) {
  auto grid = TVQGameToolMenuView::defaultToolMenuView();
  window->addSubview(grid);
  const struct {
    size_t tools;
    double height;
    std::vector<double> rowLines;
  } cases[] = {{0, 0, {}}, {3, 93, {0}}, {5, 186, {93.75}}, {9, 279, {93.75, 187.5}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tools);
    // All entries share one tool object, since only the count matters here.
    std::vector<std::shared_ptr<TVQGameToolItem>> tools(c.tools, tool("2", "1"));
    grid->setDataSource(tools);
    EXPECT_EQ(grid->collectionView()->frame().height(), c.height);
    std::vector<double> rowLines;
    int columns = 0;
    for (const auto& line : grid->borderArray()) {
      ASSERT_EQ(line->superview(), grid->collectionView());
      // Column hairlines are told apart by their width. There are four in every case, even with no
      // tools, and each spans rows() × 93.75.
      if (line->frame().width() == TVQGameToolMenuView::kHairline) {
        ++columns;
        EXPECT_EQ(line->frame().height(), static_cast<double>(grid->rows()) * 93.75);
      } else {
        rowLines.push_back(line->frame().y());
      }
    }
    EXPECT_EQ(columns, 4);
    EXPECT_EQ(rowLines, c.rowLines);
  }
  // Redrawing takes the old hairlines away.
  auto old = grid->borderArray();
  grid->setDataSource({tool("1", "1")});
  for (const auto& line : old) EXPECT_FALSE(line->superview());
}

TEST_F(GamesViewsTest, AToolsIconFollowsItsStateAndNeverShowsAnotherToolsPicture) {
  const struct {
    std::shared_ptr<TVQGameToolItem> tool;
    const char* builtIn;      // the built-in picture shown, or none
    const char* loading;      // the address loading, or none
  } cases[] = {
      {tool("1", "1"), "icon_tool_lock", nullptr},
      {tool("1", "0"), "icon_tool_unlock", nullptr},
      {tool("4", "1"), "icon_tool_scan", nullptr},
      {tool("1", "0", "https://h.example/n.png", "https://h.example/d.png"), nullptr, "https://h.example/d.png"},
      {tool("1", "2", "https://h.example/n.png", ""), nullptr, "https://h.example/n.png"},
      {tool("0", "1"), nullptr, nullptr},
      {tool("9", "1"), nullptr, nullptr},  // past the built-in table
  };
  // One cell is reused for every case, so a case expecting no picture or no download catches
  // anything left over from the case before.
  auto cell = std::make_shared<TVQGameToolMenuViewCell>(ui::Rect(0, 0, 92.75, 93.75));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool->targetIndex.description() + "/" + c.tool->state.description());
    cell->setTool(c.tool);
    auto loading = WebImages::downloader()->loadingURL(cell->imageView().get());
    // The downloader is asked which address it is loading into this image view. An address is
    // expected only when the tool has one for its state: the disabled one for state "0", the
    // normal one for state "2".
    EXPECT_EQ(loading, c.loading ? std::optional<std::string>(c.loading) : std::nullopt);
    EXPECT_EQ(cell->imageView()->image(), c.builtIn ? ui::Image::named(c.builtIn) : nullptr);
    EXPECT_EQ(cell->titleLabel()->text(), "工具");
  }
  // The built-in picture exists, so expecting nullptr for targets "0" and "9" is not passing
  // merely because a picture is missing.
  EXPECT_TRUE(ui::Image::named("icon_tool_lock"));
  EXPECT_EQ(cell->imageView()->center(), ui::Point(46, 35));
}

TEST_F(GamesViewsTest, ATappedToolReachesTheBlock) {
  auto grid = TVQGameToolMenuView::defaultToolMenuView();
  window->addSubview(grid);
  grid->setFrame(ui::Rect(0, 100, 375, 186));
  auto kick = tool("2", "1", "", "", "踢号");
  // The second item, the kick tool, sits at index 1 of section 0, so the tap must hand that same
  // object to the block.
  grid->setDataSource({tool("1", "1"), kick});
  std::shared_ptr<TVQGameToolItem> tapped;
  grid->setMenuIndexDidClicked([&](const std::shared_ptr<TVQGameToolItem>& t) { tapped = t; });
  window->layoutIfNeeded();
  runUntilIdle();
  ASSERT_TRUE(ui::input::tap(grid->collectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(1, 0))));
  EXPECT_EQ(tapped, kick);
}

TEST_F(GamesViewsTest, TheCardStripWrapsAroundForTwoOrMoreGamesAndShowsOneAlone) {
  auto strip = GameScrollView::defaultGameScrollView();
  window->addSubview(strip);
  // C is one card's width; an offset of k × C puts card k at the left edge.
  const double C = GameScrollView::cardWidth();
  const struct {
    const char* games;
    const char* cards;
    double offset;
  } cases[] = {{"A", "A", 0}, {"AB", "ABABAB", 2 * C}, {"ABCDE", "DEABCDEAB", 2 * C}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.games);
    strip->setDataSource(gamesNamed(c.games));  // replaces the cards of the list before
    EXPECT_EQ(cardNames(*strip), c.cards);
    EXPECT_EQ(strip->scrollerView()->subviews().size(), strip->cards().size());
    EXPECT_EQ(strip->scrollerView()->contentOffset().x, c.offset);
    const long n = static_cast<long>(std::string(c.games).size());
    auto scroller = strip->scrollerView();
    // For "ABCDE", offset C shows the copy of E at index 1 and jumps to the real E at index n + 1
    // = 6. Offset 7C shows the copy of A and jumps back to 2C. With one game nothing is moved.
    scroller->setContentOffset(ui::Point(C, 0), false);  // the copy of the last game
    EXPECT_EQ(scroller->contentOffset().x, n == 1 ? C : C * static_cast<double>(n + 1));
    scroller->setContentOffset(ui::Point(C * static_cast<double>(n + 2), 0), false);  // the copy of the first
    EXPECT_EQ(scroller->contentOffset().x, n == 1 ? C * 3 : 2 * C);
    scroller->setContentOffset(ui::Point(C * 1.5, 0), false);  // between two cards: left alone
    EXPECT_EQ(scroller->contentOffset().x, C * 1.5);
  }
  // A copy card's "详情" hands over the same game as its own card.
  std::vector<std::string> chosen;
  strip->setDidSelectGameBlock([&](const auto& game) { chosen.push_back(game->game_name.description()); });
  // The strip still holds "DEABCDEAB". Cards 0 and 5 are both D, and card 8 is a copy of B, so the
  // block receives D, D, B.
  strip->detailButtonClicked(*strip->cards()[0]->detailButton());
  strip->detailButtonClicked(*strip->cards()[5]->detailButton());
  strip->detailButtonClicked(*strip->cards()[8]->detailButton());
  EXPECT_EQ(chosen, (std::vector<std::string>{"D", "D", "B"}));
  // An empty list changes nothing.
  strip->setDataSource({});
  EXPECT_EQ(cardNames(*strip), "DEABCDEAB");
}

TEST_F(GamesViewsTest, ACardShowsSizeRewardAndABadgeOnlyForARewardText) {
  auto games = gamesNamed("AB");
  games[0]->gameSize = "500";
  games[0]->rewardName = "礼包";
  games[0]->rewardDesc = "推荐";
  games[1]->rewardDesc = "";
  auto strip = GameScrollView::defaultGameScrollView();
  strip->setDataSource(games);
  // Card 2 is the first real card, A, after the two copies, and card 3 is B. 500 bytes reads
  // "500.00 bytes" and 2048 reads "2.00 KB".
  const auto& first = strip->cards()[2];
  EXPECT_EQ(first->typeLabel()->text(), "RPG | 500.00 bytes");
  EXPECT_EQ(first->activityLabel()->text(), "礼包");
  EXPECT_FALSE(first->welcomeTagView()->isHidden());
  EXPECT_EQ(first->welcomeTagView()->title(ui::ControlState::Normal), "推荐");
  EXPECT_EQ(strip->cards()[3]->typeLabel()->text(), "RPG | 2.00 KB");
  EXPECT_TRUE(strip->cards()[3]->welcomeTagView()->isHidden());
}

std::vector<std::shared_ptr<TVQGameToolGameInfoItem>> switchGames(int count) {
  std::vector<std::shared_ptr<TVQGameToolGameInfoItem>> out;
  for (int i = 0; i < count; ++i) {
    auto game = std::make_shared<TVQGameToolGameInfoItem>();
    game->gameName = "游戏" + std::to_string(i);
    out.push_back(game);
  }
  return out;
}

TEST_F(GamesViewsTest, TheSwitchPopUpMarksTheCurrentGameLaterAndClosesOnAChoiceOrOutside) {
  // The selected index is set before the data, and the data is applied only on the next turn of
  // the main loop. Marking games[1] therefore has to wait for runUntilIdle.
  auto list = GameListView::make(ui::Rect(0, 0, 270, 467));
  list->setSelectedIndex(1);
  auto games = switchGames(3);
  list->setDataSource(games);
  EXPECT_TRUE(list->dataSource().empty());  // until the next turn of the main loop
  runUntilIdle();
  EXPECT_EQ(list->dataSource().size(), 3u);
  EXPECT_TRUE(games[1]->selected);
  EXPECT_FALSE(games[0]->selected || games[2]->selected);

  // Showing twice adds the pop-up to the window once, sized to the window's bounds.
  list->showGameListView();
  list->showGameListView();
  long shown = 0;
  for (const auto& view : window->subviews()) shown += view == list;
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(list->frame(), window->bounds());
  window->layoutIfNeeded();
  runUntilIdle();
  std::vector<long> chosen;
  list->setDidSelectGameBlock([&](long index) { chosen.push_back(index); });
  // Choosing row 2 passes index 2 to the block and takes the pop-up out of the window.
  ASSERT_TRUE(ui::input::tap(list->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(2, 0))));
  EXPECT_EQ(chosen, std::vector<long>{2});
  EXPECT_FALSE(list->superview());

  list->showGameListView();
  window->layoutIfNeeded();
  // A tap on the dimmed area at (10, 20) also closes the pop-up, but without calling the block.
  ui::input::tapAt(ui::Point(10, 20));  // the dimmed area
  EXPECT_FALSE(list->superview());
  EXPECT_EQ(chosen.size(), 1u);

  // An index past the list marks nothing.
  auto others = switchGames(2);
  // An index of 2 over two games marks neither game.
  list->setSelectedIndex(2);
  list->setDataSource(others);
  runUntilIdle();
  EXPECT_FALSE(others[0]->selected || others[1]->selected);
}

TEST_F(GamesViewsTest, TheSecondListShowsTheCurrentGameInTheTintAndStaysOnAChoice) {
  auto games = switchGames(5);
  auto list = TVQGameToolGameListView::gameListViewWithDataSouce(games);
  window->addSubview(list);
  // This list sizes its table to five rows, 320 points, and drops to kMinimumHeight for a single
  // game.
  list->setSelectedIndex(3);
  list->setDataSource(games);
  runUntilIdle();
  EXPECT_EQ(list->tableView()->frame().height(), 320);
  window->layoutIfNeeded();
  runUntilIdle();
  auto current = std::dynamic_pointer_cast<TVQGameToolGameListCell>(
      list->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(3, 0)));
  ASSERT_TRUE(current);
  // The current game's row title uses the configured main tint colour.
  EXPECT_EQ(current->titleLabel()->textColor(), Configuration::mainTintColor());
  long chosen = -1;
  list->setDidSelectGameBlock([&](long index) { chosen = index; });
  ASSERT_TRUE(ui::input::tap(current));
  EXPECT_EQ(chosen, 3);
  // Unlike the pop-up, this list stays in the window after a choice.
  EXPECT_EQ(list->superview(), window);
  list->setDataSource(switchGames(1));
  runUntilIdle();
  EXPECT_EQ(list->tableView()->frame().height(), TVQGameToolGameListView::kMinimumHeight);
}

}  // namespace
