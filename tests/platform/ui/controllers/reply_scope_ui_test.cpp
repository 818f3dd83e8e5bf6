// Replies kept to the page that asked, by default: a reply's scope is carried to what it queues,
// and while its page is not the one the player sees, what it would show (an alert, a pushed
// page, a view on the window) is dropped and its pop takes out its own page, wherever it is.
#include <gtest/gtest.h>

#include "platform/base/run_loop.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/page_reply_scope.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

// A page's scope that reaches the player while its page is the top of its navigation.
class TopPageScope : public ui::PageReplyScope {
 public:
  using ui::PageReplyScope::PageReplyScope;
  bool reachesUser() const override {
    auto asked = page();
    auto stack = asked ? asked->navigationController() : nullptr;
    return stack && stack->topViewController() == asked;
  }
};

class ReplyScopeTest : public test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    ui::PageReplyScope::install([](const ui::ViewControllerPtr& page) { return std::make_shared<TopPageScope>(page); });
    stack = std::make_shared<ui::NavigationController>(root);
    window->setRootViewController(stack);
    stack->pushViewController(asker, false);
  }
  void TearDown() override {
    ui::PageReplyScope::install(nullptr);
    UITest::TearDown();
  }
  // Runs `reply` as the asker's reply does, later, from a block its scope queued.
  void replyLater(std::function<void()> reply) {
    base::ReplyScope::Entered asked(ui::PageReplyScope::make(asker), true);
    base::RunLoop::main().after(0.3, std::move(reply));
  }
  std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
  std::shared_ptr<ui::ViewController> asker = std::make_shared<ui::ViewController>();
  std::shared_ptr<ui::NavigationController> stack;
};

TEST_F(ReplyScopeTest, AReplyShowsWhatItShowsWhileItsPageIsOnTop) {
  bool reply = false;
  replyLater([&] {
    reply = base::ReplyScope::isReply();
    ui::AlertView::make("提示", "已保存", {}, "好", {})->show();
  });
  advance(0.5);
  EXPECT_TRUE(reply);
  EXPECT_EQ(ui::AlertPanel::visiblePanels().size(), 1u);
}

TEST_F(ReplyScopeTest, AReplyWhosePageIsCoveredShowsNothingAndPopsOnlyItsOwnPage) {
  auto walkedTo = std::make_shared<ui::ViewController>();
  auto notice = ui::View::make(ui::Rect(0, 0, 100, 40));
  replyLater([&] {
    ui::AlertView::make("提示", "已保存", {}, "好", {})->show();
    stack->pushViewController(std::make_shared<ui::ViewController>(), false);
    window->addSubview(notice);
    stack->popViewController(false);
  });
  stack->pushViewController(walkedTo, false);
  advance(0.5);
  EXPECT_TRUE(ui::AlertPanel::visiblePanels().empty());
  EXPECT_FALSE(notice->superview());
  EXPECT_EQ(stack->viewControllers(), (std::vector<ui::ViewControllerPtr>{root, walkedTo}));

  // Its page gone, a second pop of the reply takes nothing.
  replyLater([&] { stack->popViewController(false); });
  advance(0.5);
  EXPECT_EQ(stack->topViewController(), walkedTo);
}

}  // namespace
