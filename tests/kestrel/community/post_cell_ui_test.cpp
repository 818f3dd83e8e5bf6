// The post cell: the row height a list computes from a post alone is the height the cell lays
// out, at each phone width; what the author row, the band and the bar show; and the counts
// that follow the post detail's notifications.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/community/views/tvq_game_channel_tweet_table_view_cell.h"
#include "kestrel/community/views/tvq_game_tweet_multiple_view.h"
#include "kestrel/community/views/tvq_tweet_photos_display_view.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/core/models/translator_helper.h"
#include "platform/base/notification_center.h"
#include "platform/ui/window/screen.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

using nlohmann::json;

// Builds a post from a base of feed 7, type "0", 3 likes, 1 comment, author 1001 in group 版主 and
// channel 1 titled 攻略, then overlays `fields`; the result is translated with the models that SetUp
// registers.
std::shared_ptr<TVQGameFeedItem> post(json fields) {
  json base = {{"feed_id", 7},
               {"feed_type", "0"},
               {"publish_time", "1699990000"},
               {"digg_count", 3},
               {"comment_count", 1},
               {"user_info", {{"uid", 1001}, {"uname", "霜庭"}, {"user_group", json::array({{{"user_group_name", "版主"}}})}}},
               {"channel_info", {{"channel_id", 1}, {"title", "攻略"}}}};
  // update replaces whole top-level keys instead of merging into them, so a `user_info` passed in
  // drops the base's `user_group`, as the `plain` post below relies on.
  base.update(fields);
  return TranslatorHelper::translateModelFromJSON<TVQGameFeedItem>(base, "TVQGameFeedItem");
}

// Gives `count` image entries with distinct urls p0, p1 and so on; a count of zero gives an empty
// array.
json pictures(int count) {
  json list = json::array();
  for (int i = 0; i < count; ++i) list.push_back({{"url", "http://media.example/p" + std::to_string(i) + ".png"}});
  return list;
}

// Concatenates `piece` `times` times; zero or fewer gives an empty string.
std::string repeated(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

class PostCellTest : public test::UITest {
 protected:
  // The base setup runs first; the core models are registered afterwards so that post() can
  // translate its JSON.
  void SetUp() override {
    UITest::SetUp();
    registerCoreModels();
  }
};

TEST_F(PostCellTest, RowHeightIsTheLaidOutCellAtEachWidth) {
  struct Case {
    const char* name;
    json fields;
    double heightAt375;
  };
  // Each expected height is written as a sum of parts at 375; for example, text only is 44 + 10 +
  // 25 + 55 = 134, which is also the expected height of pictures sent without has_attach.
  const std::vector<Case> cases = {
      {"text only, friends feed", {{"feed_content", "一行字"}}, 44 + 10 + 25 + 55},
      {"text only, with a band", {{"feed_type", "2"}, {"feed_content", "一行字"}}, 44 + 10 + 25 + 55 + 36},
      {"text of 100 points or more shows 100", {{"feed_content", repeated("长", 120)}}, 44 + 110 + 55},
      {"voice clip alone",
       {{"feed_type", "1"}, {"has_attach", 1}, {"has_sound_attach", 1},
        {"attach_resources", {{"sound", json::array({{{"url", "http://media.example/v.wav"}, {"sound_time", "12"}}})}}}},
       44 + 40 + 55 + 36},
      {"one picture under text",
       {{"feed_content", "一行字"}, {"has_attach", 1}, {"has_image_attach", 1}, {"attach_resources", {{"image", pictures(1)}}}},
       44 + 35 + 10 + 124 + 55},
      {"nine pictures: one row of three",
       {{"has_attach", 1}, {"has_image_attach", 1}, {"attach_resources", {{"image", pictures(9)}}}}, 44 + 10 + 113 + 55},
      {"text, clip and four pictures",
       {{"feed_content", "一行字"}, {"has_attach", 1}, {"has_image_attach", 1}, {"has_sound_attach", 1},
        {"attach_resources", {{"image", pictures(4)}, {"sound", json::array({{{"url", "http://m/v.wav"}}})}}}},
       44 + 35 + 40 + 10 + 113 + 55},
      {"pictures without the attachment flag count nothing",
       {{"feed_content", "一行字"}, {"has_image_attach", 1}, {"attach_resources", {{"image", pictures(2)}}}}, 134},
      {"no text and nothing attached", {{"feed_content", ""}}, 44 + 55},
  };
  // Every case runs at each width with a main screen at scale 2; the case's post is built fresh
  // inside the loop, so no height kept from an earlier width is carried over.
  for (double width : {320.0, 375.0, 414.0}) {
    ui::Screen::setMain(ui::Size(width, 667), 2);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(static_cast<int>(width)));
      auto item = post(c.fields);
      ASSERT_TRUE(item);
      // The height is computed from the post before any cell exists and then becomes the cell's
      // frame, so the layout checks below compare the two.
      const double height = TVQGameChannelTweetTableViewCell::calculatorCellHeightWithItem(item);
      // The exact sum is checked only at 375; at 320 and 414 only the agreement between the
      // computed height and the laid-out cell is checked.
      if (width == 375) {
        EXPECT_DOUBLE_EQ(height, c.heightAt375);
      }
      auto cell = TVQGameChannelTweetTableViewCell::create();
      cell->setFrame(ui::Rect(0, 0, width, height));
      cell->setupItem(item, ui::IndexPath(0, 0));
      cell->layoutIfNeeded();
      const ui::Rect card = cell->tweetContainerView()->frame();
      const ui::Rect block = cell->tweetMultipleView()->frame();
      const ui::Rect bar = cell->tweetOperationView()->frame();
      // The bar ends the card, the card ends 5 above the row's end, and nothing pokes out.
      EXPECT_DOUBLE_EQ(bar.maxY(), card.height());
      EXPECT_DOUBLE_EQ(card.maxY() + 5, height);
      // The bar is 10 below the block, or below the avatar row when the block shows nothing.
      EXPECT_DOUBLE_EQ(bar.y(), (block.height() > 0 ? block.maxY() : 44) + 10);
      // Each visible part of the block must end within the block's height; the failure message
      // names the part's class.
      for (const auto& part : cell->tweetMultipleView()->subviews()) {
        const ui::View& shown = *part;
        if (!shown.isHidden()) {
          EXPECT_LE(shown.frame().maxY(), block.height()) << ui::className(typeid(shown));
        }
      }
      // The block is inset 32 in total, so at 375 it is 343 wide.
      EXPECT_DOUBLE_EQ(block.width(), width - 32);
      // Asked again, the row height is the one kept with the post.
      EXPECT_EQ(item->measures.count(static_cast<int>(width - 32)), 1u);
      EXPECT_DOUBLE_EQ(TVQGameChannelTweetTableViewCell::calculatorCellHeightWithItem(item), height);
    }
  }
}

// shouldShowFollowButton is set before setupItem because the follow button's visibility is checked
// right after setup.
TEST_F(PostCellTest, AuthorRowBandAndBar) {
  auto cell = TVQGameChannelTweetTableViewCell::create();
  cell->shouldShowFollowButton = true;
  // Type "2" brings in the 推荐 band, 25000 likes display as "999+", and is_follow 0 leaves the
  // follow button showing.
  auto item = post({{"feed_type", "2"}, {"feed_content", "你好"}, {"digg_count", 25000}, {"is_follow", 0}});
  cell->setupItem(item, ui::IndexPath(0, 0));
  EXPECT_FALSE(cell->feedTypeHeaderView()->isHidden());
  EXPECT_EQ(cell->feedTypeLabel()->text(), "推荐");
  EXPECT_EQ(cell->nickNameLabel()->text(), "霜庭");
  EXPECT_FALSE(cell->userGropButton()->isHidden());
  EXPECT_DOUBLE_EQ(cell->userGropButton()->frame().x(), cell->nickNameLabel()->frame().maxX() + 4);
  EXPECT_FALSE(cell->followButton()->isHidden());
  EXPECT_EQ(cell->tweetOperationView()->likeCountButton()->currentTitle(), "999+");
  // The tags title carries a space before the channel title.
  EXPECT_EQ(cell->tweetOperationView()->tagsButton()->currentTitle(), " 攻略");

  // This author has no group, is already followed and has an empty channel title, so the badge,
  // the follow button and the tags all hide.
  auto plain = post({{"feed_content", "你好"}, {"is_follow", 1}, {"channel_info", {{"title", ""}}},
                     {"user_info", {{"uid", 1002}, {"uname", "路人"}}}});
  // The same cell is reused, so every part shown by the first post has to be hidden again here.
  cell->setupItem(plain, ui::IndexPath(1, 0));
  EXPECT_TRUE(cell->feedTypeHeaderView()->isHidden());
  EXPECT_TRUE(cell->userGropButton()->isHidden());
  EXPECT_TRUE(cell->followButton()->isHidden());
  EXPECT_TRUE(cell->tweetOperationView()->tagsButton()->isHidden());

  // Something that is not a post changes nothing; no post leaves an invisible row.
  cell->setupItem(std::string("not a post"), ui::IndexPath(2, 0));
  // The string payload is ignored, and the cell keeps `plain` as its post.
  EXPECT_EQ(cell->feedItem(), plain);
  // An empty std::any hides the card, so no post leaves a blank row.
  cell->setupItem(std::any(), ui::IndexPath(3, 0));
  EXPECT_TRUE(cell->tweetContainerView()->isHidden());
}

// The nickname is fitted to its text within 200 × 16 (an empty one keeps 16), the badge stands
// beside it as high, and the time sits 5 below at its own 12-point height, on every phone.
TEST_F(PostCellTest, TheAuthorRowKeepsTheNicknameWithin16PointsAndTheTimeAtItsOwnHeight) {
  // Thirty-two characters, wide enough that the 200 cap is reached (checked below).
  const std::string longName = repeated("霜庭旧梦", 8);
  for (double width : {320.0, 375.0, 414.0}) {
    ui::Screen::setMain(ui::Size(width, 667), 2);
    // A long, a short and an empty nickname, each at all three widths.
    for (const std::string& name : {longName, std::string("霜庭"), std::string()}) {
      SCOPED_TRACE(name + " at " + std::to_string(static_cast<int>(width)));
      auto item = post({{"feed_content", "你好"},
                        {"user_info", {{"uid", 1001}, {"uname", name}, {"user_group", json::array({{{"user_group_name", "版主"}}})}}}});
      auto cell = TVQGameChannelTweetTableViewCell::create();
      cell->setFrame(ui::Rect(0, 0, width, TVQGameChannelTweetTableViewCell::calculatorCellHeightWithItem(item)));
      cell->setupItem(item, ui::IndexPath(0, 0));
      cell->layoutIfNeeded();
      const ui::Rect nick = cell->nickNameLabel()->frame();
      // The nickname starts at (51, 13) whatever the screen width.
      EXPECT_EQ(nick.origin, ui::Point(51, 13));
      EXPECT_DOUBLE_EQ(nick.height(), 16);
      EXPECT_LE(nick.width(), 200);
      if (name == longName) {
        EXPECT_GT(cell->nickNameLabel()->sizeThatFits(ui::Size(1e6, 16)).width, 200) << "the cap is met";
      }
      const ui::Rect badge = cell->userGropButton()->frame();
      EXPECT_DOUBLE_EQ(badge.x(), nick.maxX() + 4);
      EXPECT_DOUBLE_EQ(badge.y(), nick.y());
      EXPECT_DOUBLE_EQ(badge.height(), 16);
      const auto time = cell->timeLabel();
      EXPECT_EQ(time->frame().origin, ui::Point(51, nick.maxY() + 5));
      EXPECT_DOUBLE_EQ(time->frame().height(), 12);
      // The time label's width is its own fitted width at a height of 12, with no cap.
      EXPECT_DOUBLE_EQ(time->frame().width(), time->sizeThatFits(ui::Size(1e6, 12)).width);
      // The author row stays above the content block.
      EXPECT_LE(time->frame().maxY(), cell->tweetMultipleView()->frame().y());
    }
  }
}

// One thumbnail's size for a count, asked with either flag: up to two pictures share the width
// left beside the post (S − 32), the comment (S − 76) or the profile (S − 34) in halves 8/11 as
// high, more in squares of a third. The profile's photo row is laid out at the profile size.
TEST_F(PostCellTest, ThumbnailSizesFollowTheCountAndWhereThePicturesShow) {
  using Row = TVQTweetPhotosDisplayView;
  // For each screen and picture count, the expected thumbnail size in a post, in a comment and on
  // a profile.
  struct Case {
    double screen;
    size_t count;
    ui::Size post, comment, profile;
  };
  // At 375 with two pictures, a post thumbnail is 170.5 wide and 170.5 × 8 / 11 = 124 high, the
  // same 124 as in the one-picture row-height case above.
  const Case cases[] = {
      {320, 1, {143, 104}, {121, 88}, {142, 142.0 * 8 / 11}},
      {320, 3, {284.0 / 3, 284.0 / 3}, {80, 80}, {94, 94}},
      {375, 2, {170.5, 170.5 * 8 / 11}, {148.5, 108}, {169.5, 169.5 * 8 / 11}},
      {414, 5, {126, 126}, {111.33333333333333, 111.33333333333333}, {125.33333333333333, 125.33333333333333}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " pictures at " + std::to_string(static_cast<int>(c.screen)));
    ui::Screen::setMain(ui::Size(c.screen, 667), 2);
    // The profile variant called with false must give the post size and with true the profile
    // size; the multiple view's own method must agree with the post size.
    const std::pair<ui::Size, ui::Size> asked[] = {
        {Row::perImageSizeForCount(c.count, false), c.post},
        {Row::perImageSizeForCount(c.count, true), c.comment},
        {Row::perImageSizeForCountIsUsedForUserProfile(c.count, false), c.post},
        {Row::perImageSizeForCountIsUsedForUserProfile(c.count, true), c.profile},
        {TVQGameTweetMultipleView::perImageSizeForCount(c.count, false), c.post},
    };
    for (const auto& [size, expected] : asked) {
      EXPECT_NEAR(size.width, expected.width, 1e-9);
      EXPECT_NEAR(size.height, expected.height, 1e-9);
    }
    // Each of the posts carries one picture, so the photo row holds `count` pictures and its
    // height is the profile thumbnail height, while rowHeightForImagesCount is the post height
    // plus 20.
    auto cell = TVQPhotosDisplayCell::create();
    cell->setFrame(ui::Rect(0, 0, c.screen, TVQPhotosDisplayCell::rowHeightForImagesCount(c.count)));
    std::vector<std::shared_ptr<TVQGameFeedItem>> posts;
    for (size_t i = 0; i < c.count; ++i)
      posts.push_back(post({{"has_attach", 1}, {"has_image_attach", 1}, {"attach_resources", {{"image", pictures(1)}}}}));
    cell->setPhotoItemsArray(posts);
    EXPECT_NEAR(cell->photosView()->frame().height(), c.profile.height, 1e-9);
    EXPECT_NEAR(TVQPhotosDisplayCell::rowHeightForImagesCount(c.count), c.post.height + 20, 1e-9);
  }
}

// Notifications carry a post as a void pointer, and the cell reacts only to one whose feed id
// matches its own (7 here).
TEST_F(PostCellTest, CountsFollowTheNotificationsForTheirOwnPost) {
  auto cell = TVQGameChannelTweetTableViewCell::create();
  auto item = post({{"feed_content", "你好"}});
  cell->setupItem(item, ui::IndexPath(0, 0));
  auto& center = base::NotificationCenter::defaultCenter();
  auto bar = cell->tweetOperationView();

  // Feed 8 differs from the cell's 7, so neither notification, nor the one carrying no post at
  // all, moves the like count from "3".
  auto other = post({{"feed_id", 8}, {"digg_count", 50}, {"comment_count", 9}});
  center.post("notification_tweet_detail_dig_success", std::static_pointer_cast<void>(other));
  center.post("notification_comment_success", std::static_pointer_cast<void>(other));
  center.post("notification_tweet_detail_dig_success");
  EXPECT_EQ(bar->likeCountButton()->currentTitle(), "3");

  // This post keeps the base feed id 7, so the notifications update both the bar and the cell's
  // own post object: item's isDigg and commentCount change in place.
  auto liked = post({{"digg_count", 4}, {"is_digg", 1}, {"comment_count", 2}});
  center.post("notification_tweet_detail_dig_success", std::static_pointer_cast<void>(liked));
  EXPECT_EQ(bar->likeCountButton()->currentTitle(), "4");
  EXPECT_TRUE(item->isDigg);
  center.post("notification_comment_success", std::static_pointer_cast<void>(liked));
  EXPECT_EQ(bar->commentCountButton()->currentTitle(), "2");
  EXPECT_EQ(item->commentCount.description(), "2");
}

}  // namespace
