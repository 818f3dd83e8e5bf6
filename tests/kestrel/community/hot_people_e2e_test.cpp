// The hot people page against kestrel-services: one tab per user group in the server's order,
// each tab the group's users with the caller's follow state, paged by 20, and a follow from a row.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "kestrel/community/detail/tvq_community_hot_controller.h"
#include "kestrel/uikit/navigation/route_targets.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "services/core/store.h"
#include "tests/kestrel/community/community_screens_support.h"

namespace {

using Pager = TVQCommunityHotController;
using Users = TVQCommunityHotUsersListController;

class HotPeopleTest : public test::CommunityScreensTest {
 protected:
  std::shared_ptr<Users> usersAt(const std::shared_ptr<Pager>& pager, size_t index) {
    const auto& pages = pager->pagerTabStripChildViewControllers();
    return index < pages.size() ? std::dynamic_pointer_cast<Users>(pages[index]) : nullptr;
  }
  static std::vector<std::string> uids(const std::shared_ptr<Users>& users) {
    std::vector<std::string> out;
    for (const auto& row : users->datas()) out.push_back(row->uid.description());
    return out;
  }
};

TEST_F(HotPeopleTest, EachGroupIsAPagedTabOfItsUsersAndARowFollows) {
  logIn("player2");
  services->context().store().run("DELETE FROM community_follows WHERE uid = 1002 AND follow_uid = 1011",
                                  nlohmann::json::array());
  // The community home opens the page by this name.
  auto pager = std::dynamic_pointer_cast<Pager>(makeRoutedPage("TVQCommunityHotController"));
  ASSERT_TRUE(pager);
  auto root = std::make_shared<ui::ViewController>();
  auto navigation = showInNavigation(root);
  navigation->pushViewController(pager, false);
  ASSERT_TRUE(pump([&] { return pager->pagerTabStripChildViewControllers().size() == 3; }));
  EXPECT_EQ(pager->title(), "热门人物");
  std::vector<std::string> titles;
  for (const auto& menu : pager->tabScrollMenu()->menus) titles.push_back(menu->title);
  EXPECT_EQ(titles, (std::vector<std::string>{"人气玩家", "攻略达人", "同人画手"}));
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(usersAt(pager, i)->userGroupId, std::to_string(i + 1));

  // The shown tab lists its group, most followed first, with player2's follow state, 20 to a
  // page: the first group's 24 come in two pages.
  auto first = usersAt(pager, 0);
  ASSERT_TRUE(pump([&] { return first->datas().size() == 20; }));
  EXPECT_FALSE(first->loadMoreControl()->noMoreDataForLoaded());
  first->loadMoreControl()->startLoadMoreRefreshing();
  ASSERT_TRUE(pump([&] { return first->datas().size() == 24; }));
  EXPECT_TRUE(first->loadMoreControl()->noMoreDataForLoaded());
  auto firstGroup = uids(first);
  EXPECT_EQ(std::set<std::string>(firstGroup.begin(), firstGroup.end()).size(), 24u) << "no row twice";
  pager->moveToViewControllerAtIndex(1, false);
  auto guides = usersAt(pager, 1);
  ASSERT_TRUE(pump([&] { return guides->datas().size() == 5; }));
  auto all = uids(guides);
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, (std::vector<std::string>{"1004", "1007", "1011", "1012", "1016"}));
  for (const auto& row : guides->datas()) {
    SCOPED_TRACE(row->uid.description());
    // Player2 follows 1007 in the seed, nobody else of this group.
    EXPECT_EQ(row->is_follow.longLongValue() >= 1, row->uid.description() == "1007");
  }

  // Following 1011 from its row: the server has it, the row says so.
  long index = -1;
  for (size_t i = 0; i < guides->datas().size(); ++i) {
    if (guides->datas()[i]->uid.description() == "1011") index = static_cast<long>(i);
  }
  ASSERT_GE(index, 0);
  guides->clickFollowButtonOfCellAtIndexPath(ui::IndexPath(0, index));
  ASSERT_TRUE(pump([&] { return guides->datas()[static_cast<size_t>(index)]->is_follow.longLongValue() >= 1; }));
  auto rows = services->context().store().query(
      "SELECT COUNT(*) AS n FROM community_follows WHERE uid = 1002 AND follow_uid = 1011", nlohmann::json::array());
  EXPECT_EQ(rows[0]["n"], 1);
  auto cell = std::dynamic_pointer_cast<TVQFansListControllerCell>(
      guides->cellForRowAtIndexPath(*guides->tableView(), ui::IndexPath(0, index)));
  ASSERT_TRUE(cell);
  EXPECT_NE(cell->likeButton()->currentTitle(), "+关注");  // followed, or both ways when 1011 follows back
}

}  // namespace
