// The walk-away check fails on a reply that pops whatever page is on top rather than its own,
// on a reply that sends its follow-up only while its page is still shown, and on a reply that
// writes on whatever page is on top: a page whose "赞" likes the seed's post 25 and, on the
// reply, takes the top page off its stack, bookmarks the post as well, or sets the top page's
// label. Walked away from, the first pops the page the player went back to; the second leaves
// the bookmark unmade where the same tap with the player staying makes it; the third changes the
// picture of the page the player opened with the liking page's "下一页" meanwhile. The same page
// whose reply pops the page the app's way (a reply's pop takes its own page) passes.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kestrel/community/data/tvq_game_community_data_source_manager.h"
#include "kestrel/core/helpers/reply_page.h"
#include "kestrel/uikit/controllers/tvq_base_view_controller.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "tests/kestrel/crawl/crawl_app.h"

namespace {

enum class Reply { PopsTheTop, FollowsUpWhileShown, PopsItself, RelabelsTheTop };

// A page that shows one label and asks nothing.
std::shared_ptr<TVQBaseViewController> labelledPage(const std::string& title) {
  auto page = std::make_shared<TVQBaseViewController>();
  page->setTitle(title);
  auto label = ui::Label::make(ui::Rect(20, 120, 200, 30));
  label->setText(title);
  page->view()->addSubview(label);
  return page;
}

// A page with one control, "赞", that likes post 25 and does what `reply` says with the answer.
std::shared_ptr<TVQBaseViewController> likingPage(Reply reply) {
  auto page = std::make_shared<TVQBaseViewController>();
  page->setTitle(std::string("点赞"));
  auto like = ui::Button::make(ui::ButtonType::System, ui::Rect(100, 200, 80, 44));
  like->setTitle("赞", ui::ControlState::Normal);
  std::weak_ptr<TVQBaseViewController> weak = page;
  like->addTarget(
      [weak, reply](ui::Control&, const ui::Event*) {
        auto self = weak.lock();
        if (!self) return;
        std::weak_ptr<ui::NavigationController> stack = self->navigationController();
        TVQGameCommunityDataSourceManager::requestLiekWithFeedID(
            std::string("25"), [weak, stack, reply](const auto&, const auto&) {
              const auto self = weak.lock();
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
                  if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) label->setText("已赞");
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

class WalkAwayPlantTest : public crawl::DeadControlsTest {};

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
  for (const char* expected : {"walked away from planted pop: ui::Button \"赞\"", "popped TVQBaseViewController from under",
                               "walked away from planted follow-up: ui::Button \"赞\"", "differ from a stay's",
                               "walked away from planted label: ui::Button \"赞\"", "forward: on TVQBaseViewController the picture changed"}) {
    EXPECT_NE(messages.find(expected), std::string::npos) << expected << " in:\n" << messages;
  }
  // A reply's pop takes its own page, wherever the player went.
  EXPECT_EQ(messages.find("liking page"), std::string::npos) << messages;
}

}  // namespace
