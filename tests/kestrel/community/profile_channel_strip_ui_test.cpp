// The profile's strip of joined channels: four fill its width without arrows; with more, the
// arrows show the way the list can still go; titles are cut to five characters; a tapped
// channel reaches the row's block with its cell.
#include <gtest/gtest.h>

#include "kestrel/community/detail/tvq_game_channel_user_profile_views.h"
#include "kestrel/core/models/community_models.h"
#include "platform/ui/testing/input.h"
#include "tests/kestrel/uikit/uikit_test_support.h"

namespace {

class ProfileChannelStripTest : public test::UIKitTest {
 protected:
  std::shared_ptr<TVQGameChannelUserProfileChannelListCell> strip(size_t count) {
    std::vector<std::shared_ptr<TVQGameChannelItem>> channels;
    for (size_t i = 0; i < count; ++i) {
      auto channel = std::make_shared<TVQGameChannelItem>();
      channel->channelID = ModelValue(std::to_string(i + 1));
      channel->title = ModelValue(i == 0 ? "霜庭旧梦新服开" : "星野");
      channels.push_back(channel);
    }
    auto row = std::make_shared<TVQGameChannelUserProfileChannelListCell>();
    row->setListItemModelsArray(channels);
    row->setFrame(ui::Rect(0, 100, 375, TVQGameChannelUserProfileChannelListCell::kRowHeight));
    window->addSubview(row);
    row->layoutIfNeeded();
    runUntilIdle();
    return row;
  }
  static double shownAlpha(const ui::Button& arrow) { return arrow.isHidden() ? 0 : arrow.alpha(); }
};

TEST_F(ProfileChannelStripTest, ArrowsShowOnlyWhereTheListCanStillGo) {
  auto four = strip(4);
  EXPECT_TRUE(four->leftArrow()->isHidden());
  EXPECT_TRUE(four->rightArrow()->isHidden());
  four->removeFromSuperview();

  auto row = strip(9);
  auto list = row->listView()->mainView();
  EXPECT_EQ(shownAlpha(*row->leftArrow()), 0) << "the list starts at its left end";
  EXPECT_EQ(shownAlpha(*row->rightArrow()), 1);
  // The right arrow moves one view width on: the list is between its ends.
  ASSERT_TRUE(ui::input::tap(row->rightArrow()));
  advance(1);
  runUntilIdle();
  EXPECT_GT(list->contentOffset().x, 0);
  EXPECT_EQ(shownAlpha(*row->leftArrow()), 1);
  EXPECT_EQ(shownAlpha(*row->rightArrow()), 1);
  // At its right end only the way back shows.
  list->setContentOffset(ui::Point(list->contentSize().width - list->bounds().width(), 0), false);
  EXPECT_EQ(shownAlpha(*row->leftArrow()), 1);
  EXPECT_EQ(shownAlpha(*row->rightArrow()), 0);
}

TEST_F(ProfileChannelStripTest, TitlesAreCutToFiveCharactersAndATapGivesTheChannelsCell) {
  auto row = strip(5);
  std::shared_ptr<TVQGameChannelItem> tapped;
  long tappedIndex = -1;
  row->itemClickedOperationBlock = [&](ui::CollectionViewCell& cell, long index) {
    tapped = dynamic_cast<TVQGameChannelUserProfileChannelListViewCell&>(cell).model();
    tappedIndex = index;
  };
  auto list = row->listView()->mainView();
  auto first = std::dynamic_pointer_cast<TVQGameChannelUserProfileChannelListViewCell>(
      list->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0)));
  auto second = std::dynamic_pointer_cast<TVQGameChannelUserProfileChannelListViewCell>(
      list->cellForItemAtIndexPath(ui::IndexPath::forItem(1, 0)));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->itemView()->currentTitle().value_or(""), "霜庭旧梦新");
  EXPECT_EQ(second->itemView()->currentTitle().value_or(""), "星野");
  // Four items fill the list's width.
  EXPECT_DOUBLE_EQ(second->frame().maxX() - first->frame().minX(), 2 * 65 + (list->bounds().width() - 4 * 65) / 3);
  ASSERT_TRUE(ui::input::tap(second));
  runUntilIdle();
  ASSERT_TRUE(tapped);
  EXPECT_EQ(tapped->channelID.description(), "2");
  EXPECT_EQ(tappedIndex, 1);
}

}  // namespace
