// A user's image collection against kestrel-services: where the waterfall puts each tile, the
// pages of 20 until the total (and a failed page that keeps paging open), the bar's counts, and
// where a tile and its channel button lead; the profile's photo works open it; a post deleted from
// its tile leaves it and its count.
#include <nlohmann/json.hpp>

#include "kestrel/community/data/tvq_image_collection_cell_model.h"
#include "kestrel/community/detail/tvq_game_channel_user_profile_view_controller.h"
#include "kestrel/community/detail/tvq_game_tweet_detail_table_view_controller.h"
#include "kestrel/community/detail/tvq_image_collection_controller.h"
#include "kestrel/uikit/navigation/route_targets.h"
#include "platform/ui/collection/collection_view.h"
#include "services/core/store.h"
#include "tests/kestrel/community/community_screens_support.h"

namespace image_collection_e2e {
namespace {

using nlohmann::json;
using Collection = TVQImageCollectionController;

// Pixel size of a post's single image; a zero side stands for a picture with no size.
struct Picture {
  double width, height;
};

class ImageCollectionTest : public test::CommunityScreensTest {
 protected:
  // User 1008's picture posts become exactly these, the first one the newest.
  void givePictures(const std::vector<Picture>& pictures) {
    auto& store = services->context().store();
    // Removes every post of user 1008 first, so the collection holds only the pictures given.
    store.run("DELETE FROM community_feeds WHERE uid = 1008", json::array());
    // Ids count down from 9000 plus the count: two pictures get 9002 then 9001, and the last
    // picture is always 9001.
    long long id = 9000 + static_cast<long long>(pictures.size());
    for (const auto& picture : pictures) {
      json attachments = {{"image", json::array({{{"url", "/media/community-photo-01.png"},
                                                   {"width", picture.width},
                                                   {"height", picture.height}}})}};
      // Every post goes into channel 2 with the same publish time and one image attachment.
      store.run("INSERT INTO community_feeds (feed_id, channel_id, uid, feed_content, publish_time, attachments) "
                "VALUES (?, 2, 1008, '图', '1795000000', ?)",
                json::array({id--, attachments.dump()}));
    }
  }
  // The count is handed to the controller as the collection's total; the page is pushed over a
  // fresh root, so the tests can pop back to it.
  std::shared_ptr<Collection> open(long long count) {
    page = Collection::imageCollectionControllerWithUid("1008", "", "小鹿", count);
    navigation = showInNavigation(std::make_shared<ui::ViewController>());
    navigation->pushViewController(page, false);
    waitForRequests();
    return page;
  }
  void loadMore() {
    page->loadMoreControl()->startLoadMoreRefreshing();
    waitForRequests();
  }

  // Set by open and reused by loadMore and by the tests' navigation checks.
  std::shared_ptr<Collection> page;
  std::shared_ptr<ui::NavigationController> navigation;
};

TEST_F(ImageCollectionTest, EachTileGoesUnderTheShorterColumnAtItsPictureProportions) {
  // Two columns of (375 - 10 - 10 - 8) / 2 = 173.5 points; 47 points under each picture.
  struct Case {
    Picture picture;
    double x, y, height;
  } cases[] = {
      {{600, 600}, 10, 10, 173.5 + 47},           // square, left
      {{300, 600}, 191.5, 10, 347 + 47},          // tall, right
      {{600, 300}, 10, 240.5, 86.75 + 47},        // wide, under the first: the left is shorter
      {{0, 500}, 10, 384.25, 173.5 + 47},         // no width: shown square
      {{800, 0}, 191.5, 414, 173.5 + 47},         // no height: shown square, now the right is shorter
  };
  std::vector<Picture> pictures;
  for (const auto& c : cases) pictures.push_back(c.picture);
  givePictures(pictures);
  ASSERT_TRUE(open(5));
  // All five arrive in the first page because there are fewer than 20.
  ASSERT_EQ(page->datas().size(), std::size(cases));
  // Layout is forced and late requests are awaited before the frames are read; the PNG saves the
  // window as a picture.
  page->collectionView()->layoutIfNeeded();
  waitForRequests();
  settle(0.5);
  ASSERT_TRUE(ui::Renderer::writePNG(*window, test::picturePath("image_collection")));
  // Traced: tile 0 ends at 10+220.5=230.5; tile 1 sits right at 191.5 and ends at 404; the left is
  // shorter, so tile 2 goes left at 230.5+10=240.5 and ends at 374.25; tile 3 still goes left at
  // 384.25 and ends at 604.75; tile 4 goes right at 404+10=414.
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    auto placed = page->flowLayout()->layoutAttributesForItemAtIndexPath(ui::IndexPath(0, static_cast<long>(i)));
    ASSERT_TRUE(placed);
    EXPECT_DOUBLE_EQ(placed->frame.x(), cases[i].x);
    EXPECT_DOUBLE_EQ(placed->frame.y(), cases[i].y);
    EXPECT_DOUBLE_EQ(placed->frame.width(), 173.5);
    EXPECT_DOUBLE_EQ(placed->frame.height(), cases[i].height);
    // The model's image height is the tile's height less the 47 points under the picture.
    EXPECT_DOUBLE_EQ(page->datas()[i]->imageViewHeight(), cases[i].height - 47);
  }
  // The tile shows its picture over the channel button, which is as wide as the title and 22 more.
  auto tile = std::dynamic_pointer_cast<TVQImageCollectionCell>(page->collectionView()->cellForItemAtIndexPath(ui::IndexPath(0, 1)));
  // Tile 1 is the tall picture, so its image is 347 high and the channel button starts 12 below
  // it.
  ASSERT_TRUE(tile);
  tile->layoutIfNeeded();
  EXPECT_DOUBLE_EQ(tile->imageView()->frame().height(), 347);
  EXPECT_DOUBLE_EQ(tile->tagsButton()->frame().y(), 347 + 12);
  EXPECT_EQ(tile->tagsButton()->currentTitle().value_or(""), page->datas()[1]->channelTitle());
  EXPECT_FALSE(page->datas()[1]->channelTitle().empty());
  // The title is measured against a wide bound, so the expected width is its unwrapped width plus
  // 22.
  EXPECT_DOUBLE_EQ(tile->tagsButton()->frame().width(),
                   tile->tagsButton()->titleLabel()->sizeThatFits(ui::Size(1e4, 20)).width + 22);
}

TEST_F(ImageCollectionTest, PagesOfTwentyUntilTheTotalAndAFailedPageIsAskedAgain) {
  // Forty-five posts with ids 9045 down to 9001.
  givePictures(std::vector<Picture>(45, Picture{400, 300}));
  ASSERT_TRUE(open(45));
  EXPECT_EQ(page->datas().size(), 20u);
  // The next community request fails, so the load-more below gets no page.
  services->injectFault("community", services::Fault{services::Fault::Kind::Status, 1, "500"});
  loadMore();
  EXPECT_EQ(page->datas().size(), 20u);
  // The page index stays 0, so the next load-more asks for the same page again.
  EXPECT_EQ(page->requestCurrentPage, 0);
  EXPECT_FALSE(page->loadMoreControl()->noMoreDataForLoaded());
  // The two load-mores go 20 to 40, then 40 to 45.
  for (size_t expected : {40u, 45u}) {
    loadMore();
    EXPECT_EQ(page->datas().size(), expected);
  }
  // Pages 0, 1 and 2 make the 45 pictures; the last tile is post 9001, the last one given.
  EXPECT_EQ(page->requestCurrentPage, 2);
  EXPECT_TRUE(page->loadMoreControl()->noMoreDataForLoaded());
  EXPECT_EQ(page->collectionView()->numberOfItemsInSection(0), 45);
  EXPECT_EQ(page->datas().back()->feedID.description(), "9001");
}

TEST_F(ImageCollectionTest, TheBarCountsThePicturesAndTilesOpenThePostAndTheChannel) {
  // The bar's text is the count followed by "P", and its width grows with the digits: 40 for "5P",
  // 62 for "123P"; these controllers are never pushed.
  for (auto [count, text, width] : {std::tuple{5LL, "5P", 40.0}, std::tuple{123LL, "123P", 62.0}}) {
    auto made = Collection::imageCollectionControllerWithUid("1008", "", "小鹿", count);
    made->loadViewIfNeeded();
    ASSERT_TRUE(made->countLabel());
    EXPECT_EQ(made->countLabel()->text(), text);
    EXPECT_DOUBLE_EQ(made->countLabel()->frame().width(), width);
  }

  givePictures({{600, 600}, {600, 900}});
  ASSERT_TRUE(open(2));
  ASSERT_EQ(page->datas().size(), 2u);
  // Tile 1 is the second picture given, so it is post 9001.
  page->didSelectItemAtIndexPath(*page->collectionView(), ui::IndexPath(0, 1));
  settle(0.6);
  auto post = std::dynamic_pointer_cast<TVQGameTweetDetailTableViewController>(navigation->topViewController());
  ASSERT_TRUE(post);
  EXPECT_EQ(post->feedItem->feedID.description(), "9001");
  navigation->popViewController(false);
  settle(0.6);

  auto tile = std::dynamic_pointer_cast<TVQImageCollectionCell>(page->collectionView()->cellForItemAtIndexPath(ui::IndexPath(0, 0)));
  ASSERT_TRUE(tile);
  // Every post given sits in channel 2, so the channel button leads there.
  tile->didClickTagsButton();
  settle(0.6);
  auto channel = std::dynamic_pointer_cast<TVQGameChannelDetailTableViewController>(navigation->topViewController());
  ASSERT_TRUE(channel);
  EXPECT_EQ(channel->channelItem->channelID.description(), "2");
}

TEST_F(ImageCollectionTest, TheProfilesPhotoWorksOpenTheCollection) {
  givePictures({{600, 600}, {600, 900}, {300, 300}});
  auto profile = TVQGameChannelUserProfileViewController::initWithUidString("1008");
  navigation = showInNavigation(profile);
  waitForRequests();
  // The photo works header is section 1 of three; its right button must show before it is clicked.
  ASSERT_EQ(profile->numberOfSections(*profile->tableView()), 3);
  auto header = std::dynamic_pointer_cast<TVQGameChannelUserProfileSectionHeaderView>(
      profile->viewForHeaderInSection(*profile->tableView(), 1));
  ASSERT_TRUE(header);
  EXPECT_FALSE(header->rightButton()->isHidden());
  header->rightButtonClickedOperationBlock(*header->rightButton());
  settle(0.6);
  waitForRequests();
  auto collection = std::dynamic_pointer_cast<Collection>(navigation->topViewController());
  ASSERT_TRUE(collection);
  EXPECT_EQ(collection->uid, "1008");
  // The collection gets uid 1008 and the three pictures given as its total.
  EXPECT_EQ(collection->collectionsCount, 3);
  EXPECT_EQ(collection->countLabel()->text(), "3P");
  EXPECT_EQ(collection->datas().size(), 3u);
}

// The player's own picture post, opened from its tile and deleted on its page ("...", 删除, 确定):
// back on the collection, the tile is gone and the bar counts one picture less, as the services do.
TEST_F(ImageCollectionTest, APostDeletedFromItsTileLeavesTheCollectionAndItsCount) {
  givePictures({{600, 600}, {600, 900}});
  // The posts are moved to player2, so the logged-in player owns them and may delete them.
  services->context().store().run("UPDATE community_feeds SET uid = 1002 WHERE uid = 1008", json::array());
  logIn("player2");
  // Counts player2's undeleted posts with an image in the store, including any from the seed, so
  // the bar starts and ends on the server's number.
  const auto works = [&] {
    return number("SELECT COUNT(*) FROM community_feeds WHERE uid = 1002 AND is_del = 0 AND attachments LIKE '%\"image\"%'");
  };
  const long long before = works();
  page = Collection::imageCollectionControllerWithUid("1002", "", "玩家二", before);
  navigation = showInNavigation(std::make_shared<ui::ViewController>());
  navigation->pushViewController(page, false);
  waitForRequests();
  ASSERT_EQ(page->countLabel()->text(), std::to_string(before) + "P");
  const auto tiles = page->datas().size();

  // Laid out first so that tile 0 has a cell to tap.
  page->collectionView()->layoutIfNeeded();
  ASSERT_TRUE(ui::input::tap(page->collectionView()->cellForItemAtIndexPath(ui::IndexPath(0, 0))));
  settle(0.6);
  auto post = std::dynamic_pointer_cast<TVQGameTweetDetailTableViewController>(navigation->topViewController());
  ASSERT_TRUE(post);
  ASSERT_TRUE(pump([&] { return post->detailItem() != nullptr; }));
  settle();
  ASSERT_TRUE(deleteOnItsPage(*post));
  // Deleting on the post page brings the collection back on top.
  ASSERT_TRUE(pump([&] { return navigation->topViewController() == page; }));
  waitForRequests();
  ASSERT_EQ(works(), before - 1);
  EXPECT_EQ(page->countLabel()->text(), std::to_string(before - 1) + "P");
  // The collection drops the deleted tile from its data without a fresh load.
  EXPECT_EQ(page->datas().size(), tiles - 1);
}

}  // namespace
}  // namespace image_collection_e2e
