// A player's roads through the discover tab's videos, in the whole app against kestrel-services,
// by taps where the controls are and typing on the keyboard: a seeded video from "发现 → 视频"
// plays (its time runs and its seeded danmaku fly across), a danmaku is sent from the drawn
// keyboard's "send" key, and a video bookmarked with the player's heart is found in
// "我的收藏 → 视频" and at the services, the heart showing it the next time and taking it off both;
// and "发现" shown before "社区" wears the skin's tint.
#include <cmath>

#include <nlohmann/json.hpp>

#include "kestrel/media/discover/tvq_game_discover_home_view_controller.h"
#include "kestrel/media/lists/tvq_game_video_table_view_controller.h"
#include "kestrel/media/player/movie_container_viewer.h"
#include "kestrel/personal/centre/tvq_game_personal_my_collections.h"
#include "kestrel/personal/tab/tvq_game_person_info_table_vc.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/uikit/views/tvq_skin_tint_color.h"
#include "kestrel/uikit/menu/tab_scroll_menu.h"
#include "platform/media/video/video_player.h"
#include "platform/ui/collection/collection_view.h"
#include "kestrel/uikit/controllers/tvq_base_pager_tab_controllers.h"
#include "platform/ui/controllers/bars.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/table/table_view.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/window/keyboard.h"
#include "platform/ui/window/system_keyboard_view.h"
#include "services/core/context.h"
#include "services/core/store.h"
#include "services/kestrel_services.h"
#include "tests/kestrel/crawl/crawl_app.h"

namespace {

class MediaJourneysTest : public crawl::DeadControlsTest {
 protected:
  std::shared_ptr<TVQBaseTabBarController> tabs() { return app()->tabBarController(); }
  bool tapTab(size_t index) {
    const auto& buttons = tabs()->tabBar()->buttons();
    return index < buttons.size() && ui::input::tap(buttons[index]);
  }
  // A pager's page in the window where the pager has moved to it.
  static bool onScreen(ui::ViewController& page) {
    return page.isViewLoaded() && page.view()->window() &&
           std::abs(page.view()->convertRectTo(page.view()->bounds(), nullptr).minX()) < 1;
  }
  // The page of a pager's strip titled `title`, tapped.
  static bool tapStrip(TVQBasePagerTabViewController& pager, const std::string& title) {
    auto strip = pager.tabScrollMenu();
    for (size_t i = 0; strip && i < strip->menus.size(); ++i) {
      if (strip->menus[i]->title == title) return ui::input::tap(strip->menuButtonAtIndex(i));
    }
    return false;
  }
  // "发现", then "视频" on its strip: the video grid, once it shows its columns.
  std::shared_ptr<TVQGameVideoTableViewController> openVideoGrid() {
    if (!tapTab(1)) return nullptr;
    std::shared_ptr<TVQGameDiscoverHomeViewController> home;
    if (!waitFor([&] {
          auto stack = navigation(1);
          home = stack ? std::dynamic_pointer_cast<TVQGameDiscoverHomeViewController>(stack->topViewController()) : nullptr;
          return home != nullptr;
        })) {
      return nullptr;
    }
    if (!tapStrip(*home, "视频")) return nullptr;
    std::shared_ptr<TVQGameVideoTableViewController> grid;
    waitFor([&] {
      for (const auto& page : home->pagerTabStripChildViewControllers()) {
        auto candidate = std::dynamic_pointer_cast<TVQGameVideoTableViewController>(page);
        if (candidate && onScreen(*candidate) && !candidate->dataSource().empty()) grid = candidate;
      }
      return grid != nullptr;
    });
    return grid;
  }
  // The grid's first video ("高光时刻第一期", article 20038) tapped: the player, playing.
  std::shared_ptr<MovieContainerViewer> openFirstVideo(TVQGameVideoTableViewController& grid) {
    auto cell = grid.collectionView()->cellForItemAtIndexPath({0, 0});
    if (!cell || !ui::input::tap(cell)) return nullptr;
    std::shared_ptr<MovieContainerViewer> player;
    waitFor([&] {
      player = std::dynamic_pointer_cast<MovieContainerViewer>(tabs()->presentedViewController());
      return player && player->player() && player->player()->isPlaying();
    });
    return player;
  }
  bool closePlayer(MovieContainerViewer& player) {
    if (!ui::input::tap(player.moviePlaerTopBarView()->closeButton())) return false;
    return waitFor([&] { return !tabs()->presentedViewController(); });
  }
  long long bookmarksAtServer(const std::string& aid) {
    auto rows = services().context().store().query(
        "SELECT COUNT(*) AS n FROM community_bookmarks WHERE type = 4 AND mark_id = ?", nlohmann::json::array({aid}));
    return rows.empty() ? -1 : rows[0]["n"].get<long long>();
  }
  // The titles of the danmaku on the overlay now.
  static std::vector<std::string> flying(MovieContainerViewer& player) {
    std::vector<std::string> texts;
    for (const auto& view : player.moviePlayerBarrageView()->subviews()) {
      if (auto item = std::dynamic_pointer_cast<VRBarrageView>(view)) texts.push_back(item->textLabel()->text());
    }
    return texts;
  }
};

// 发现 shown before 社区 ever was: its strip's selected title and indicator wear the skin's tint.
TEST_F(MediaJourneysTest, DiscoverShownBeforeTheCommunityWearsTheSkinsTint) {
  // As at launch: no tint taken yet, new tab roots.
  TVQSkinTintColor().reset();
  app()->setupNewRootViewController();
  ASSERT_TRUE(waitFor([&] { return tapTab(1); }));
  std::shared_ptr<TVQGameDiscoverHomeViewController> home;
  ASSERT_TRUE(waitFor([&] {
    auto stack = navigation(1);
    home = stack ? std::dynamic_pointer_cast<TVQGameDiscoverHomeViewController>(stack->topViewController()) : nullptr;
    return home && home->view()->window();
  }));
  auto strip = home->tabScrollMenu();
  ASSERT_TRUE(strip);
  const ui::Color tint = Configuration::mainTintColor();
  EXPECT_EQ(strip->indicatorView()->backgroundColor(), std::optional<ui::Color>(tint));
  auto selected = strip->menuButtonAtIndex(strip->selectedIndex());
  ASSERT_TRUE(selected && selected->isSelected());
  EXPECT_EQ(selected->currentTitleColor(), tint);
}

TEST_F(MediaJourneysTest, ASeededVideoPlaysWithItsDanmakuAndADanmakuIsSentFromTheKeyboard) {
  auto grid = openVideoGrid();
  ASSERT_TRUE(grid);
  auto player = openFirstVideo(*grid);
  ASSERT_TRUE(player) << "the seeded video does not play";
  EXPECT_EQ(player->sourceId, "20038");

  // The time runs, and the seeded danmaku of its first seconds cross the picture.
  ASSERT_TRUE(waitFor([&] { return player->player()->currentPlaybackTime() > 1.6; }));
  EXPECT_NE(player->moviePlayerBottomBarView()->readDurationLabel()->text(), "00:00");
  auto shown = flying(*player);
  EXPECT_NE(std::find(shown.begin(), shown.end(), "前方高能！"), shown.end());
  auto first = std::dynamic_pointer_cast<VRBarrageView>(player->moviePlayerBarrageView()->subviews().front());
  ASSERT_TRUE(first);
  const double x = first->layer()->presentationFrame().minX();
  advance(1);
  EXPECT_LT(first->layer()->presentationFrame().minX(), x);

  // The danmaku button opens the input over the keyboard, whose return key says "send".
  ASSERT_TRUE(ui::input::tap(player->moviePlayerBottomBarView()->favoritesButton()));
  ASSERT_TRUE(waitFor([&] { return player->moviePlayerBarrageInputView()->inputTextField()->isFirstResponder(); }));
  ASSERT_TRUE(ui::input::typeText("666"));
  auto keyboard = std::dynamic_pointer_cast<ui::SystemKeyboardView>(ui::Keyboard::shared().systemKeyboardView());
  ASSERT_TRUE(keyboard && keyboard->window());
  EXPECT_FALSE(keyboard->key("return"));
  auto send = keyboard->key("send");
  ASSERT_TRUE(send);
  ui::input::tapAt(ui::input::screenPoint(*keyboard, send->frame.center()));
  // Sent: shown at once with the own-item border, and kept by the danmaku service.
  ASSERT_TRUE(waitFor([&] {
    auto texts = flying(*player);
    return std::find(texts.begin(), texts.end(), "666") != texts.end();
  }));
  EXPECT_TRUE(player->moviePlayerBarrageInputView()->inputTextField()->text().empty());
  auto rows = services().context().store().query("SELECT COUNT(*) AS n FROM danmaku_items WHERE res_id = '20038' AND content = '666'",
                                                 nlohmann::json::array());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["n"].get<long long>(), 1);
  EXPECT_TRUE(closePlayer(*player));
}

TEST_F(MediaJourneysTest, ABookmarkedVideoIsInMyCollectionsAndAtTheServicesAndItsHeartTakesItOffBoth) {
  auto grid = openVideoGrid();
  ASSERT_TRUE(grid);
  auto player = openFirstVideo(*grid);
  ASSERT_TRUE(player);
  auto heart = player->moviePlaerTopBarView()->favoritesButton();
  EXPECT_FALSE(heart->isSelected());
  ASSERT_TRUE(ui::input::tap(heart));
  ASSERT_TRUE(waitFor([&] { return bookmarksAtServer("20038") == 1; }));
  EXPECT_TRUE(heart->isSelected());
  ASSERT_TRUE(closePlayer(*player));

  // "我" → "我的收藏" → "视频": the video is there.
  ASSERT_TRUE(tapTab(3));
  std::shared_ptr<TVQGamePersonInfoTableVC> personal;
  ASSERT_TRUE(waitFor([&] {
    personal = std::dynamic_pointer_cast<TVQGamePersonInfoTableVC>(navigation(3)->topViewController());
    return personal != nullptr;
  }));
  const ui::IndexPath collections(1, 6);
  personal->tableView()->scrollToRowAtIndexPath(collections, ui::TableViewScrollPosition::Middle, false);
  crawl::letTimePass(0.3);
  ASSERT_TRUE(ui::input::tap(personal->tableView()->cellForRowAtIndexPath(collections)));
  std::shared_ptr<TVQGamePersonalMyCollectionsPagerController> pager;
  ASSERT_TRUE(waitFor([&] {
    pager = std::dynamic_pointer_cast<TVQGamePersonalMyCollectionsPagerController>(navigation(3)->topViewController());
    return pager != nullptr;
  }));
  crawl::letTimePass(1);  // slid in: it takes taps
  ASSERT_TRUE(tapStrip(*pager, "视频"));
  std::shared_ptr<TVQGamePersonalMyCollectionsTableViewController> videos;
  ASSERT_TRUE(waitFor([&] {
    const auto& pages = pager->pagerTabStripChildViewControllers();
    videos = pages.size() > 2 ? std::dynamic_pointer_cast<TVQGamePersonalMyCollectionsTableViewController>(pages[2]) : nullptr;
    return videos && onScreen(*videos) && videos->tableView()->numberOfRowsInSection(0) == 1;
  }));

  // Opened again, the heart shows the bookmark; a tap takes it off the device and the services.
  ASSERT_TRUE(ui::input::tap(videos->tableView()->cellForRowAtIndexPath({0, 0})));
  ASSERT_TRUE(waitFor([&] {
    player = std::dynamic_pointer_cast<MovieContainerViewer>(tabs()->presentedViewController());
    return player && player->moviePlaerTopBarView()->favoritesButton()->isSelected();
  }));
  ASSERT_TRUE(ui::input::tap(player->moviePlaerTopBarView()->favoritesButton()));
  ASSERT_TRUE(waitFor([&] { return bookmarksAtServer("20038") == 0; }));
  EXPECT_FALSE(player->moviePlaerTopBarView()->favoritesButton()->isSelected());
  ASSERT_TRUE(closePlayer(*player));
  ASSERT_TRUE(waitFor([&] { return videos->tableView()->numberOfRowsInSection(0) == 0; }));
}

}  // namespace
