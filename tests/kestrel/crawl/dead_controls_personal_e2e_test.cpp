// The dead-control crawler over the personal centre: the player's posts, the bookmarks pager
// (channels, posts, videos, each in edit mode too), the bookmarked videos and watch history, the
// comments, likes and channels pagers on both pages, the missions with one opened, the
// experience history, the daily sign-in, the message centre and a message.
#include "kestrel/community/data/tvq_game_community_data_source_manager.h"
#include "kestrel/community/detail/tvq_game_channel_my_disscussion_table_view_controller.h"
#include "kestrel/core/managers/tvq_game_app_manager.h"
#include "kestrel/core/models/content_models.h"
#include "kestrel/core/models/message_models.h"
#include "kestrel/media/data/tvq_game_video_list_stores.h"
#include "kestrel/personal/centre/tvq_game_personal_my_collections.h"
#include "kestrel/personal/centre/tvq_game_personal_my_comments.h"
#include "kestrel/personal/centre/tvq_game_personal_my_videos.h"
#include "kestrel/personal/centre/tvq_game_personal_segment_pagers.h"
#include "kestrel/personal/messages/tvq_game_message_table_view_controller.h"
#include "kestrel/personal/missions/mission_pages.h"
#include "kestrel/personal/missions/tvq_game_sign_view_controller.h"
#include "kestrel/personal/missions/tvq_history_record_view_controller.h"
#include "kestrel/personal/missions/tvq_my_mission_view_controller.h"
#include "kestrel/uikit/controllers/tvq_base_list_controllers.h"
#include "kestrel/uikit/menu/tab_scroll_menu.h"
#include "kestrel/uikit/navigation/page_names.h"
#include "kestrel/uikit/navigation/route_targets.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/segmented_control.h"
#include "platform/ui/table/table_view.h"
#include "tests/kestrel/crawl/crawl_app.h"

namespace {

using crawl::DeadControlsTest;
using crawl::pushing;
using crawl::Stop;

bool pageHasRows(ui::PagerTabStripViewController& pager, size_t index) {
  const auto& pages = pager.pagerTabStripChildViewControllers();
  if (index >= pages.size()) return false;
  auto list = std::dynamic_pointer_cast<TVQBasePullDownRefreshTableViewController>(pages[index]);
  return !list || !list->dataSource().empty();
}

// A segmented pager of the personal centre on its page `index`.
template <class Pager>
Stop segmentPage(std::string name, size_t index) {
  return pushing<Pager>(
      std::move(name), 3, [] { return std::make_shared<Pager>(); }, [](auto& pager) { return pageHasRows(pager, 0); },
      [index](auto& pager, DeadControlsTest& test) {
        if (index == 0) return true;
        pager.segmentedControl()->setSelectedSegmentIndex(static_cast<long>(index));
        pager.segmentedControl()->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
        return test.waitFor([&] { return pageHasRows(pager, index); });
      });
}

// Whether the pager has come to rest on its page `index`. A page's rows can come in while the
// strip still scrolls to it, through the pages between: "编辑" then acts on the page it passes,
// whose edit mode ends as the strip leaves it.
bool pagerRestsOn(ui::PagerTabStripViewController& pager, size_t index) {
  const auto& container = pager.containerView();
  return pager.currentIndex() == index && container && !container->isScrollAnimating();
}

// Whether the page `index` is in edit mode with its delete bar up from the window's bottom.
bool deleteBarShown(TVQGamePersonalMyCollectionsPagerController& pager, size_t index) {
  const auto& pages = pager.pagerTabStripChildViewControllers();
  auto page = index < pages.size() ? std::dynamic_pointer_cast<TVQGamePersonalMyCollectionsTableViewController>(pages[index])
                                   : nullptr;
  if (!page || !page->shouldChooseItem()) return false;
  const auto& bar = page->deleteButton();
  auto window = bar->window();
  return window && !window->isHidden() && pager.rightItem()->title().value_or("") == "完成" &&
         bar->frame().maxY() == window->bounds().height();
}

// The bookmarks pager on its page `index`, in edit mode when asked.
Stop collectionsPage(std::string name, size_t index, bool editing) {
  return pushing<TVQGamePersonalMyCollectionsPagerController>(
      std::move(name), 3, [] { return std::make_shared<TVQGamePersonalMyCollectionsPagerController>(); },
      [](auto& pager) { return pageHasRows(pager, 0); },
      [index, editing](auto& pager, DeadControlsTest& test) {
        if (index > 0) {
          pager.tabScrollMenu()->setSelectedIndex(index, false, true);
          if (!test.waitFor([&] { return pagerRestsOn(pager, index) && pageHasRows(pager, index); })) return false;
        }
        if (!editing) return true;
        pager.rightBarButtonClicked();
        if (!test.waitFor([&] { return deleteBarShown(pager, index); })) return false;
        // The rows slide aside for their selection marks.
        crawl::letTimePass(1);
        return true;
      });
}

class DeadControlsPersonalTest : public DeadControlsTest {
 protected:
  void SetUp() override {
    DeadControlsTest::SetUp();
    // The player bookmarks three channels and two posts, and watched (and kept) two videos.
    int answered = 0;
    const std::pair<const char*, const char*> marks[] = {{"1", "1"}, {"1", "2"}, {"1", "18"}, {"2", "25"}, {"2", "3"}};
    for (const auto& [type, id] : marks) {
      TVQGameCommunityDataSourceManager::requestUserBookMarkWithType(type, ModelValue(id),
                                                                     [&answered](const auto&, const auto&) { ++answered; });
    }
    ASSERT_TRUE(waitFor([&] { return answered == 5; }));
    auto manager = TVQGameAppManager::manager();
    for (const auto& item : {crawl::seedVideo("20040", "竞技场名场面", "/media/cover-3.png"), crawl::seedVideo("20038", "高光时刻第一期", "/media/cover-1.png")}) {
      manager->watchHistoryDataSource()->addItemToDiskCache(item);
      manager->myChannelDataSource()->addItemToDiskCache(item);
    }
  }
};

TEST_P(DeadControlsPersonalTest, Lists) {
  crawlStops(
      {
          pushing<TVQGameChannelMyDisscussionTableViewController>(
              "my posts", 3, [] { return TVQGameChannelMyDisscussionTableViewController::initWithUid(""); },
              [](auto& list) { return !list.dataSource().empty(); }),
          collectionsPage("collections channels", 0, false),
          collectionsPage("collections posts", 1, false),
          collectionsPage("collections posts editing", 1, true),
          collectionsPage("collections videos", 2, false),
          collectionsPage("collections videos editing", 2, true),
          segmentPage<TVQGamePersonalMyChannelTableViewController>("video bookmarks", 0),
          segmentPage<TVQGamePersonalMyChannelTableViewController>("watch history", 1),
          segmentPage<TVQGamePersonalMyCommentsSegmentController>("comments received", 0),
          segmentPage<TVQGamePersonalMyCommentsSegmentController>("comments sent", 1),
          segmentPage<TVQGameCommunityAppreciationsSegmentController>("likes received", 0),
          segmentPage<TVQGameCommunityAppreciationsSegmentController>("likes given", 1),
          segmentPage<TVQGameChannelsHomeViewController>("channels joined", 0),
          segmentPage<TVQGameChannelsHomeViewController>("channels created", 1),
      },
      {});
}

std::shared_ptr<TVQMyMissionViewController> missionsPage() {
  return std::dynamic_pointer_cast<TVQMyMissionViewController>(makeRoutedPage(page_names::kMissions));
}

std::shared_ptr<TVQGameSignViewController> signPage() {
  return std::dynamic_pointer_cast<TVQGameSignViewController>(makeRoutedPage(page_names::kSignIn));
}

bool calendarReady(TVQGameSignViewController& sign) {
  return sign.signView() && !sign.signView()->dayButtons().empty() && sign.loadingCount() == 0;
}

std::shared_ptr<TVQGameMessageTableViewController> messagesPage() {
  return std::make_shared<TVQGameMessageTableViewController>();
}

TEST_P(DeadControlsPersonalTest, MissionsAndMessages) {
  // A tap that reads a message (its row, its unread dot) leaves the next opening's unread rows and
  // dots where they were (the unread come first).
  const auto reads = std::make_shared<crawl::KeptRows>(std::vector<std::string>{"push_message_reads"});
  crawlStops(
      {
          pushing<TVQMyMissionViewController>("missions", 3, missionsPage,
                                              [](auto& missions) { return !missions.dataSourceList().empty(); }),
          pushing<TVQMyMissionViewController>("missions detail", 3, missionsPage,
                                              [](auto& missions) { return !missions.dataSourceList().empty(); },
                                              [](auto& missions, DeadControlsTest&) {
                                                missions.didSelectRowAtIndexPath(*missions.tableView(), ui::IndexPath(0, 0));
                                                return true;
                                              }),
          pushing<TVQHistoryRecordViewController>(
              "missions history", 3, [] { return std::make_shared<TVQHistoryRecordViewController>(); },
              [](auto& history) { return !history.dataSource().empty(); }),
          pushing<TVQGameSignViewController>("sign in", 3, signPage, calendarReady),
          crawl::keeping(reads, pushing<TVQGameMessageTableViewController>(
              "messages", 3, messagesPage, [](auto& list) { return !list.dataSource().empty() && !list.isLoading(); })),
          crawl::keeping(reads, pushing<TVQGameMessageTableViewController>(
              "message detail", 3, messagesPage, [](auto& list) { return !list.dataSource().empty() && !list.isLoading(); },
              [](auto& list, DeadControlsTest&) {
                for (long row = 0; row < static_cast<long>(list.dataSource().size()); ++row) {
                  if (auto message = list.messageAt(row); message && message->messageType == "5") {
                    list.didSelectRowAtIndexPath(*list.tableView(), ui::IndexPath(0, row));
                    return true;
                  }
                }
                return false;
              })),
      },
      {},
      // No control is known to act twice on a double tap.
      {});
}

INSTANTIATE_CRAWL_CHECKS(DeadControlsPersonalTest);

}  // namespace
