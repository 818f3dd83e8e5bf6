// The bookmarked videos in the personal centre: the "视频" page lists the videos kept on the
// device, newest first, and its edit-mode delete takes off exactly the chosen videos; the
// two-page screen shows clear-all only on the watch history, which it empties.
#include <gtest/gtest.h>

#include "kestrel/core/managers/tvq_game_app_manager.h"
#include "kestrel/core/models/content_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/media/data/tvq_game_video_list_stores.h"
#include "kestrel/media/history/tvq_game_chanels_table_view_controller.h"
#include "kestrel/media/media_registration.h"
#include "kestrel/personal/centre/personal_centre_registration.h"
#include "kestrel/personal/centre/tvq_game_personal_my_videos.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/render/renderer.h"
#include "platform/ui/table/table_view.h"
#include "platform/ui/window/window.h"
#include "tests/kestrel/uikit/uikit_test_support.h"

namespace {

// cid is fixed; a null `from` leaves the source unset, which the row shows as the bare prefix.
std::shared_ptr<TVQGameVideoItem> video(const std::string& aid, const std::string& title, const char* from) {
  auto item = std::make_shared<TVQGameVideoItem>();
  item->aid = aid;
  item->title = title;
  item->cid = "961";
  if (from) item->from = std::string(from);
  return item;
}

class PersonalMyVideosTest : public test::UIKitTest {
 protected:
  void SetUp() override {
    UIKitTest::SetUp();
    registerCoreModels();
    registerMedia();
    registerPersonalCentre();
  }
  // Reads the store's disk cache with a null serializer; the callback may come later, so runUntil
  // waits for it, and if it never comes the EXPECT fails and the titles gathered so far (none) are
  // returned. The error argument is ignored.
  std::vector<std::string> storedTitles(TVQGameVideoListStore& store) {
    std::vector<std::string> titles;
    bool read = false;
    store.getDiskCacheDataSourceWithRequestSerializer(nullptr, [&](std::shared_ptr<BaseResponseSerialization> reply,
                                                                   std::optional<base::Error>) {
      for (const auto& item : TVQGameVideoListStore::videosOf(reply)) titles.push_back(item->title.description());
      read = true;
    });
    EXPECT_TRUE(runUntil([&] { return read; }));
    return titles;
  }
  // A missing cell, or one of another type, yields "<no row>", so a wrong row shows up in the
  // failure message instead of a null dereference; `source` picks the source label over the title.
  static std::string rowText(TVQGamePersonalMyVideosCollectionsTableViewController& page, long row,
                             bool source = false) {
    auto cell = std::dynamic_pointer_cast<TVQGamePersonalMyVideosCollectionsTableViewCell>(
        page.tableView()->cellForRowAtIndexPath(ui::IndexPath(0, row)));
    if (!cell) return "<no row>";
    return (source ? cell->sourceLabel() : cell->titleLabel())->text();
  }
};

TEST_F(PersonalMyVideosTest, TheVideosPageListsTheStoreAndDeletesExactlyTheChosenVideos) {
  auto store = TVQGameAppManager::manager()->myChannelDataSource();
  // Stored 1 to 4; the page lists newest first, so row 0 is 第四期 and row 2 is 第二期, the video
  // without a source.
  for (const auto& item : {video("1", "第一期", "官方"), video("2", "第二期", nullptr), video("3", "第三期", "官方"),
                           video("4", "第四期", "玩家投稿")}) {
    store->addItemToDiskCache(item);
  }
  auto page = std::make_shared<TVQGamePersonalMyVideosCollectionsTableViewController>();
  showInNavigation(page);
  // The page loads the store asynchronously; settle then lets the cells lay out before their
  // labels are read.
  ASSERT_TRUE(runUntil([&] { return page->dataSource().size() == 4; }));
  settle();
  EXPECT_EQ(rowText(*page, 0), "第四期");
  EXPECT_EQ(rowText(*page, 0, true), "来源: 玩家投稿");
  EXPECT_EQ(rowText(*page, 2), "第二期");
  EXPECT_EQ(rowText(*page, 2, true), "来源: ");  // no source: the prefix alone

  // A video bookmarked elsewhere shows when the page is shown again.
  store->addItemToDiskCache(video("5", "第五期", "官方"));
  // Called directly to make the page read the store again; 第五期 then makes five rows.
  page->viewDidAppear(false);
  ASSERT_TRUE(runUntil([&] { return page->dataSource().size() == 5; }));

  // With five rows, newest first (第五期, 第四期, 第三期, 第二期, 第一期), rows 3, 0 and 1 choose 第二期, 第五期 and
  // 第四期; the second tap on row 1 takes 第四期 off again.
  page->setShouldChooseItem(true);
  settle();
  for (long row : {3L, 0L, 1L}) page->didSelectRowAtIndexPath(*page->tableView(), ui::IndexPath(0, row));
  page->didSelectRowAtIndexPath(*page->tableView(), ui::IndexPath(0, 1));  // chosen again: no longer chosen
  settle();
  // A picture of the edit-mode screen with its chosen rows is written for inspection.
  EXPECT_TRUE(ui::Renderer::writePNG(*window, test::picturePath("personal_videos_editing")));
  // Deleting leaves edit mode and empties the selection; the store changes at once, leaving 第四期,
  // 第三期 and 第一期.
  page->deleteOperation();
  EXPECT_FALSE(page->shouldChooseItem());
  EXPECT_TRUE(page->selectedItemsArray().empty());
  EXPECT_EQ(storedTitles(*store), (std::vector<std::string>{"第四期", "第三期", "第一期"}));
  // The rows follow 0.2 seconds later.
  EXPECT_EQ(page->dataSource().size(), 5u);
  // Waits past the 0.2-second delay before the rows are checked.
  settle(0.3);
  ASSERT_TRUE(runUntil([&] { return page->dataSource().size() == 3; }));
  // The remaining rows, newest first, are 第四期, 第三期, 第一期, so row 1 is 第三期.
  EXPECT_EQ(rowText(*page, 1), "第三期");
}

TEST_F(PersonalMyVideosTest, TheBookmarksAndHistoryScreenClearsOnlyTheHistory) {
  auto manager = TVQGameAppManager::manager();
  // One video in each store, so each clear can be checked against the other store.
  manager->myChannelDataSource()->addItemToDiskCache(video("1", "收藏的", "官方"));
  manager->watchHistoryDataSource()->addItemToDiskCache(video("2", "看过的", "官方"));
  auto pager = std::make_shared<TVQGamePersonalMyChannelTableViewController>();
  showInNavigation(pager);
  settle();
  // The bookmarks page, index 0, is shown first and has no clear-all button.
  EXPECT_FALSE(pager->navigationItem()->rightBarButtonItem());
  pager->clearAllDataSource();  // on the bookmarks: nothing
  settle();
  EXPECT_EQ(storedTitles(*manager->myChannelDataSource()), (std::vector<std::string>{"收藏的"}));

  auto control = pager->segmentedControl();
  ASSERT_TRUE(control);
  // Setting the index alone is not enough: the ValueChanged event is what a tap would send to move
  // the pager.
  control->setSelectedSegmentIndex(1);
  control->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
  settle();
  EXPECT_EQ(pager->currentIndex(), 1u);
  // On the history page the clear-all button is present.
  ASSERT_TRUE(pager->navigationItem()->rightBarButtonItem());
  pager->clearAllDataSource();
  settle();
  // Clearing asks for confirmation; only the newest panel's "确定" button is tapped, and if it has
  // none the store checks below fail.
  auto panels = ui::AlertPanel::visiblePanels();
  ASSERT_FALSE(panels.empty());
  for (long i = 0; i < panels.back()->numberOfButtons(); ++i) {
    if (panels.back()->buttonTitleAtIndex(i) == "确定") panels.back()->tapButtonAtIndex(i);
  }
  settle();
  // The history is emptied while the bookmarks keep their one video.
  EXPECT_TRUE(storedTitles(*manager->watchHistoryDataSource()).empty());
  EXPECT_EQ(storedTitles(*manager->myChannelDataSource()), (std::vector<std::string>{"收藏的"}));
}

}  // namespace
