// A pager's lists follow an account switch: a pager covered while another account becomes current
// and shown again shows, on the page shown and on the page kept beside it (which a swipe or a
// segment slides in), what it shows opened anew for that account; a reload the former account
// pulled and answered after the switch shows nothing over the new account's rows.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kestrel/app/app_classes.h"
#include "kestrel/community/detail/tvq_community_hot_controller.h"
#include "kestrel/personal/centre/tvq_game_personal_segment_pagers.h"
#include "kestrel/uikit/controllers/tvq_pull_down_refresh_controllers.h"
#include "kestrel/uikit/refresh/refresh_control.h"
#include "platform/ui/components/refresh_view.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "services/core/faults.h"
#include "tests/kestrel/community/community_screens_support.h"

namespace {

struct PagerCase {
  const char* name;
  std::function<std::shared_ptr<ui::PagerTabStripViewController>()> make;
};

void PrintTo(const PagerCase& c, std::ostream* out) { *out << c.name; }

class PagerListsAccountTest : public test::CommunityScreensTest, public ::testing::WithParamInterface<PagerCase> {
 protected:
  void SetUp() override {
    CommunityScreensTest::SetUp();
    registerKestrelClasses();
  }
  // The words the pager's pages show (labels, buttons), its lists' paging notices aside.
  static void words(const ui::View& view, std::vector<std::string>& out) {
    if (view.isHidden() || dynamic_cast<const LoadMoreView*>(&view) || dynamic_cast<const ui::RefreshView*>(&view)) return;
    if (auto label = dynamic_cast<const ui::Label*>(&view); label && !label->text().empty()) out.push_back(label->text());
    if (auto button = dynamic_cast<const ui::Button*>(&view)) {
      if (auto title = button->currentTitle(); title && !title->empty()) out.push_back(*title);
    }
    for (const auto& sub : view.subviews()) words(*sub, out);
  }
  // What the pager's first two pages show once their loads ended.
  std::vector<std::string> shown(const ui::PagerTabStripViewController& pager) {
    waitForRequests();
    std::vector<std::string> out;
    const auto& pages = pager.pagerTabStripChildViewControllers();
    for (size_t i = 0; i < 2 && i < pages.size(); ++i) {
      if (pages[i]->isViewLoaded()) words(*pages[i]->view(), out);
    }
    return out;
  }
  // The case's pager pushed, once it holds its pages.
  std::shared_ptr<ui::PagerTabStripViewController> open(const std::shared_ptr<ui::NavigationController>& navigation) {
    auto pager = GetParam().make();
    navigation->pushViewController(pager, false);
    return pump([&] { return pager->pagerTabStripChildViewControllers().size() >= 2; }) ? pager : nullptr;
  }
};

TEST_P(PagerListsAccountTest, ShownAgainForAnotherAccountBothPagesShowThatAccountsRows) {
  auto navigation = showInNavigation(std::make_shared<ui::ViewController>());
  logIn("player2");
  auto fresh = open(navigation);
  ASSERT_TRUE(fresh);
  const auto player2 = shown(*fresh);
  navigation->popToRootViewController(false);
  settle();

  logIn("player1");
  auto pager = open(navigation);
  ASSERT_TRUE(pager);
  ASSERT_NE(shown(*pager), player2) << "the pager shows the same for both players";

  // player1 pulls the shown list down; its answer is held at the services until the player,
  // covered by another page, has switched to player2 and come back.
  auto list = std::dynamic_pointer_cast<TVQBasePullDownRefreshTableViewController>(pager->pagerTabStripChildViewControllers()[0]);
  ASSERT_TRUE(list);
  services->injectFault("community", services::Fault{services::Fault::Kind::Delay, 1, "600"});
  pullDown(list->tableView());
  navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
  settle();
  logIn("player2");
  navigation->popViewController(false);
  settle();
  services->releaseDelays();
  EXPECT_EQ(shown(*pager), player2);
}

INSTANTIATE_TEST_SUITE_P(
    Pagers, PagerListsAccountTest,
    ::testing::Values(PagerCase{"Comments", [] { return std::make_shared<TVQGamePersonalMyCommentsSegmentController>(); }},
                      PagerCase{"Likes", [] { return std::make_shared<TVQGameCommunityAppreciationsSegmentController>(); }},
                      PagerCase{"MyChannels", [] { return std::make_shared<TVQGameChannelsHomeViewController>(); }},
                      PagerCase{"HotPeople", [] { return std::make_shared<TVQCommunityHotController>(); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
