// The walk-away check fails on a reply that pops whatever page is on top rather than its own,
// on a reply that sends its follow-up only while its page is still shown, and on a reply that
// writes on whatever page is on top: a page whose "举报" reports the seed's post 25 and, on the
// reply, takes the top page off its stack, bookmarks the post as well, or sets the top page's
// label. Walked away from, the first pops the page the player went back to; the second leaves
// the bookmark unmade where the same tap with the player staying makes it; the third changes the
// picture of the page the player went back to. The same page whose reply pops the page the app's
// way (a reply's pop takes its own page) passes.
//
// A reply that lists the report on the list under its page only while its page is still there:
// the player who walked back to the list sees it without the report, where one who stayed and
// then went back sees it with it; the same reply that lists the report whether its page is there
// or not passes (though the list walked back to changes as the reply lands). (A report says no
// change to other screens, so what a page walked to draws after it is the check's to judge.)
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kestrel/community/data/tvq_game_community_appreciation_data_manager.h"
#include "kestrel/community/data/tvq_game_community_data_source_manager.h"
#include "kestrel/core/helpers/reply_page.h"
#include "kestrel/uikit/controllers/tvq_base_list_controllers.h"
#include "kestrel/uikit/controllers/tvq_base_view_controller.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/table/table_view.h"
#include "platform/ui/table/table_view_cell.h"
#include "tests/kestrel/crawl/crawl_app.h"

namespace {

enum class Reply { PopsTheTop, FollowsUpWhileShown, PopsItself, RelabelsTheTop, ListsWhileShown, Lists };

// The reports made on the page over it, one row each, from a list both pages share.
class LikedList : public TVQBaseTableViewController {
 public:
  explicit LikedList(std::shared_ptr<std::vector<std::string>> liked) : liked_(std::move(liked)) {}
  long numberOfRowsInSection(ui::TableView&, long) override { return static_cast<long>(liked_->size()); }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& at) override {
    auto cell = ui::TableViewCell::make(ui::TableViewCellStyle::Default, "liked");
    cell->textLabel()->setText((*liked_)[static_cast<size_t>(at.row)]);
    return cell;
  }

 private:
  std::shared_ptr<std::vector<std::string>> liked_;
};

// A page that shows one label and asks nothing.
std::shared_ptr<TVQBaseViewController> labelledPage(const std::string& title) {
  auto page = std::make_shared<TVQBaseViewController>();
  page->setTitle(title);
  auto label = ui::Label::make(ui::Rect(20, 120, 200, 30));
  label->setText(title);
  page->view()->addSubview(label);
  return page;
}

// A page with one control, "举报", that reports post 25 and does what `reply` says with the answer
// (listing it in `liked` and on `list`, for the two that list it).
std::shared_ptr<TVQBaseViewController> likingPage(Reply reply, std::shared_ptr<std::vector<std::string>> liked = nullptr,
                                                  std::weak_ptr<LikedList> list = {}) {
  auto page = std::make_shared<TVQBaseViewController>();
  page->setTitle(std::string("举报"));
  auto like = ui::Button::make(ui::ButtonType::System, ui::Rect(100, 200, 80, 44));
  like->setTitle("举报", ui::ControlState::Normal);
  std::weak_ptr<TVQBaseViewController> weak = page;
  like->addTarget(
      [weak, reply, liked, list](ui::Control&, const ui::Event*) {
        auto self = weak.lock();
        if (!self) return;
        std::weak_ptr<ui::NavigationController> stack = self->navigationController();
        TVQGameChannelSendComplaintManager::requestSendComplaintWithParameters(
            {{"content", "广告"}, {"type", "1"}, {"object_id", "25"}}, [weak, stack, reply, liked, list](const auto&, const auto&) {
              const auto self = weak.lock();
              if (reply == Reply::ListsWhileShown || reply == Reply::Lists) {
                if (reply == Reply::ListsWhileShown && !self) return;  // the like listed only while the page is there
                liked->push_back("举报了 25");
                if (auto shown = list.lock()) shown->tableView()->reloadData();
                return;
              }
              if (reply == Reply::PopsTheTop) {
                // Whatever is on top goes, not the page that asked.
                if (auto navigation = stack.lock(); navigation && navigation->viewControllers().size() > 1) {
                  auto pages = navigation->viewControllers();
                  pages.pop_back();
                  navigation->setViewControllers(pages, false);
                }
                return;
              }
              if (reply == Reply::RelabelsTheTop) {
                // Whatever page is on top shows the answer, not the page that asked.
                auto navigation = stack.lock();
                auto top = navigation ? navigation->topViewController() : nullptr;
                for (const auto& view : top ? top->view()->subviews() : std::vector<ui::ViewPtr>{}) {
                  if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) label->setText("已举报");
                }
                return;
              }
              if (reply == Reply::PopsItself) {
                if (self && self->navigationController()) self->navigationController()->popViewController(false);
                return;
              }
              if (!self || !ReplyPage::isVisibleTop(*self)) return;  // the follow-up dropped with the page
              TVQGameCommunityDataSourceManager::requestUserBookMarkWithType(std::string("2"), std::string("25"),
                                                                           [](const auto&, const auto&) {});
            });
      },
      ui::ControlEvent::TouchUpInside);
  page->view()->addSubview(like);
  auto next = ui::Button::make(ui::ButtonType::System, ui::Rect(100, 300, 80, 44));
  next->setTitle("下一页", ui::ControlState::Normal);
  next->addTarget(
      [weak](ui::Control&, const ui::Event*) {
        auto self = weak.lock();
        if (auto stack = self ? self->navigationController() : nullptr) stack->pushViewController(labelledPage("下一页"), false);
      },
      ui::ControlEvent::TouchUpInside);
  page->view()->addSubview(next);
  return page;
}

// The liking page, pushed over a page of its own on the personal tab (so that going back from it
// leaves a page a wrong pop can take).
crawl::Stop likingStop(const std::string& name, Reply reply) {
  return {name, [reply](crawl::DeadControlsTest& test) {
            auto under = labelledPage("下面");
            return test.push(under, 3) && test.push(likingPage(reply), 3);
          }};
}

// The liking page over the list of its likes, on the personal tab.
crawl::Stop listingStop(const std::string& name, Reply reply) {
  return {name, [reply](crawl::DeadControlsTest& test) {
            auto liked = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"举报了 3"});
            auto list = std::make_shared<LikedList>(liked);
            list->setTitle(std::string("举报过的"));
            return test.push(list, 3) && test.push(likingPage(reply, liked, list), 3);
          }};
}

class WalkAwayPlantTest : public crawl::DeadControlsTest {};

TEST_F(WalkAwayPlantTest, AReplyThatListsItsChangeOnlyWhileItsPageIsThereFailsTheCheck) {
  ::testing::TestPartResultArray failures;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                                                         &failures);
    walkAwayStops({listingStop("planted listing", Reply::ListsWhileShown), listingStop("listing page", Reply::Lists)}, {});
  }
  std::string messages;
  for (int i = 0; i < failures.size(); ++i) messages += std::string(failures.GetTestPartResult(i).message()) + "\n";
  for (const char* expected : {"walked away from planted listing: ui::Button \"举报\"", "rows 1,; became 2,; after a stay"}) {
    EXPECT_NE(messages.find(expected), std::string::npos) << expected << " in:\n" << messages;
  }
  // A reply that lists its change whatever became of its page leaves the list as a stay does.
  EXPECT_EQ(messages.find("listing page"), std::string::npos) << messages;
}

TEST_F(WalkAwayPlantTest, AReplyThatPopsTheTopDropsItsFollowUpOrWritesOnTheTopFailsTheCheck) {
  ::testing::TestPartResultArray failures;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                                                         &failures);
    walkAwayStops({likingStop("planted pop", Reply::PopsTheTop), likingStop("planted follow-up", Reply::FollowsUpWhileShown),
                   likingStop("planted label", Reply::RelabelsTheTop), likingStop("liking page", Reply::PopsItself)},
                  {});
  }
  std::string messages;
  for (int i = 0; i < failures.size(); ++i) messages += std::string(failures.GetTestPartResult(i).message()) + "\n";
  for (const char* expected : {"walked away from planted pop: ui::Button \"举报\"", "popped TVQBaseViewController from under",
                               "walked away from planted follow-up: ui::Button \"举报\"", "differ from a stay's",
                               "walked away from planted label: ui::Button \"举报\"", "on TVQBaseViewController the picture changed"}) {
    EXPECT_NE(messages.find(expected), std::string::npos) << expected << " in:\n" << messages;
  }
  // A reply's pop takes its own page, wherever the player went.
  EXPECT_EQ(messages.find("liking page"), std::string::npos) << messages;
}

}  // namespace
