// The plain bases, the list bases and the controller helpers: back button, curtain, empty
// placeholder, HUD texts and hints, the network-failure view, reuse identifiers and the
// grid header's skin tint.
#include <gtest/gtest.h>

#include "kestrel/core/skin/current_skin.h"
#include "kestrel/core/views/bh_task_hud.h"
#include "kestrel/core/views/block_alerts.h"
#include "kestrel/core/views/text_notice.h"
#include "kestrel/uikit/cells/base_cells.h"
#include "kestrel/uikit/controllers/tvq_base_list_controllers.h"
#include "kestrel/uikit/controllers/tvq_base_view_controller.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/hud/loading_view.h"
#include "kestrel/uikit/hud/tvq_refresh_view.h"
#include "kestrel/uikit/views/tvq_skin_tint_color.h"
#include "platform/base/notification_center.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/window.h"
#include "tests/kestrel/uikit/uikit_test_support.h"

namespace {

namespace H = UIViewControllerAdditions;

// Adds nothing to test::UIKitTest; the tests rely on its showInNavigation, settle, runUntilIdle
// and window.
class BaseControllersTest : public test::UIKitTest {};

TEST_F(BaseControllersTest, OnlyPagesAboveTheRootGetTheBackButtonAndPushedPagesHideTheTabBar) {
  auto root = std::make_shared<TVQBaseViewController>();
  auto navigation = showInNavigation(root);
  // The root page of a navigation stack gets no left items at all, so no back button.
  EXPECT_TRUE(root->navigationItem()->leftBarButtonItems().empty());

  auto page = std::make_shared<TVQBaseViewController>();
  root->pushNewController(page);
  // Lets the push finish before the stack is counted and the pushed page's items are read.
  settle();
  EXPECT_TRUE(page->hidesBottomBarWhenPushed());
  ASSERT_EQ(navigation->viewControllers().size(), 2u);
  const auto& items = page->navigationItem()->leftBarButtonItems();
  // Two left items: a negative-width spacer that pulls the next item toward the edge, then the
  // back button.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->width(), -8);  // the spacer comes first
  EXPECT_EQ(page->view()->backgroundColor(), ui::Color::rgb255(240, 240, 240));

  // Popping returns the stack to the root alone, so the count drops from 2 to 1.
  page->popSelf();
  settle();
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(BaseControllersTest, TheEmptyPlaceholderKeepsItsFirstLookAndGoesWithTheCurtain) {
  auto screen = std::make_shared<TVQBaseViewController>();
  showInNavigation(screen);
  screen->showEmptyView("blank_view", "暂无内容");
  auto first = screen->emptyView();
  // The second call changes neither the view nor its text: the label still reads the first call's
  // words.
  screen->showEmptyView("404", "别的");
  EXPECT_EQ(screen->emptyView(), first);
  // The text label is the empty view's last subview; the cast fails if that last subview is not a
  // label.
  auto label = std::dynamic_pointer_cast<ui::Label>(first->subviews().back());
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), "暂无内容");
  EXPECT_FALSE(first->isUserInteractionEnabled());  // touches reach the screen below

  // Starting the curtain puts the loading view on top of the empty view. Stopping it removes the
  // curtain and hides the empty view too.
  screen->startLoading();
  EXPECT_EQ(screen->view()->subviews().back(), screen->loadingView());
  screen->stopLoading();
  EXPECT_FALSE(screen->loadingView()->superview());
  EXPECT_TRUE(first->isHidden());
}

TEST_F(BaseControllersTest, TheOlderBaseTakesItsCurtainAwayAfterFourSeconds) {
  auto screen = std::make_shared<BaseViewController>();
  showInNavigation(screen);
  // The curtain plays the frames it is given.
  const std::vector<ui::ImagePtr> frames{ui::Image::withColor(ui::Color::white(0.5)), ui::Image::withColor(ui::Color::black())};
  // The frames must be set before startLoading, which hands them to the loading image.
  screen->setLoadingGifArray(frames);
  screen->startLoading();
  EXPECT_EQ(screen->loadingImage()->animationImages(), frames);
  // 3.9 s and then 0.2 s more bracket the four-second limit: the curtain is still up at 3.9 s and
  // gone by 4.1 s.
  settle(3.9);
  EXPECT_TRUE(screen->loadingView()->superview());
  settle(0.2);
  EXPECT_FALSE(screen->loadingView()->superview());
  EXPECT_FALSE(screen->loadingImage()->isAnimating());
}

TEST_F(BaseControllersTest, TextHUDsPutShortTextsInTheLabelAndHideAfterOneSecond) {
  auto screen = std::make_shared<TVQBaseViewController>();
  showInNavigation(screen);
  struct Case {
    std::string text;
    bool inLabel;
  };
  // The split is at fifteen characters, counted as characters and not bytes. Fifteen Chinese
  // characters, 45 UTF-8 bytes, still go in the label, as do fifteen ASCII letters. Sixteen of
  // either go to the details label instead.
  for (const auto& c : {Case{"一二三四五六七八九十一二三四五", true}, Case{"一二三四五六七八九十一二三四五六", false},
                        Case{"abcdefghijklmno", true}, Case{"abcdefghijklmnop", false}}) {
    H::showHUD(*screen, c.text, true);
    auto hud = ui::ProgressHUD::HUDForView(screen->view());
    ASSERT_TRUE(hud) << c.text;
    EXPECT_EQ(hud->labelText().has_value(), c.inLabel) << c.text;
    EXPECT_EQ(hud->detailsLabelText().has_value(), !c.inLabel) << c.text;
    EXPECT_FALSE(hud->isUserInteractionEnabled());  // touches pass
    // 0.9 s then 0.5 s, 1.4 s in all, brackets the one-second hide plus its fade-out.
    settle(0.9);
    EXPECT_TRUE(hud->isShowing());
    settle(0.5);
    EXPECT_FALSE(hud->superview()) << c.text;
  }
}

TEST_F(BaseControllersTest, HintsAlwaysUseTheLabelAndLeaveTheWindowAfterTwoSeconds) {
  UIViewControllerHUD::showHint("一条很长很长很长很长很长很长很长很长的提示");
  // A hint hangs on the test window, not on a controller's view, so it is looked up there.
  auto hud = ui::ProgressHUD::HUDForView(window);
  ASSERT_TRUE(hud);
  EXPECT_TRUE(hud->labelText());
  EXPECT_FALSE(hud->detailsLabelText());
  EXPECT_EQ(hud->yOffset(), 180);
  // The same bracketing as for the text HUDs, around two seconds: still there at 1.9 s, gone by
  // 2.4 s.
  settle(1.9);
  EXPECT_TRUE(hud->superview());
  settle(0.5);
  EXPECT_FALSE(hud->superview());
}

// A failure with no words of its own (a refusal with an empty message) never shows an empty
// toast, whichever way it is shown: it says the app's sentence.
TEST_F(BaseControllersTest, AToastWithNoWordsSaysTheAppsFailureSentence) {
  auto screen = std::make_shared<TVQBaseViewController>();
  showInNavigation(screen);
  // Each way shows an empty text and returns the view its HUD hangs on, so HUDForView can find the
  // HUD afterwards.
  const std::pair<const char*, std::function<ui::ViewPtr()>> ways[] = {
      {"on the page", [&] { H::showHUD(*screen, "", true); return screen->view(); }},
      {"in the window", [] { H::showHUDInWindow(""); return ui::ViewPtr(ui::Application::shared()->keyWindow()); }},
      {"a hint", [] { UIViewControllerHUD::showHint(""); return ui::ViewPtr(ui::Application::shared()->keyWindow()); }},
      {"a notice", [] { showTextNoticeOnKeyWindow(""); return ui::ViewPtr(ui::Application::shared()->keyWindow()); }},
  };
  for (const auto& [way, show] : ways) {
    SCOPED_TRACE(way);
    auto over = show();
    auto hud = ui::ProgressHUD::HUDForView(over);
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->labelText().value_or(""), "网络不给力");
    // Removes the HUD at once and settles, so the next way starts with no HUD left from this one.
    ui::ProgressHUD::hideAllHUDsForView(over, false);
    settle(3);
  }
}

// While an alert is up, its window is the platform's key window: a notice the app puts on the
// key window meanwhile goes to the main window, and the player still sees it there once the
// alert is closed.
TEST_F(BaseControllersTest, ANoticeShownWhileAnAlertIsUpStaysOnTheMainWindowWhenTheAlertGoes) {
  auto screen = std::make_shared<TVQBaseViewController>();
  showInNavigation(screen);
  const std::pair<const char*, std::function<void()>> notices[] = {
      {"a text notice", [] { showTextNoticeOnKeyWindow("已复制"); }},
      {"a notice in the window", [] { H::showHUDInWindow("已复制"); }},
      {"a hint", [] { UIViewControllerHUD::showHint("已复制"); }},
      {"a reward toast", [] { BHTaskHUD::showTaskHUDWithText("+5米粒\n冻结保护账号"); }},
      {"a reward picture", [] { TVQTaskAlertView::showTaskAlertViewWithTitle("签到奖励", "+5米粒", 3); }},
  };
  for (const auto& [kind, show] : notices) {
    SCOPED_TRACE(kind);
    // A two-button alert, cancel and one more. Its window becomes key while it is up.
    auto alert = UIAlertViewAdditions::showAlertViewWithTitle("提示", "确定要解锁该帐号吗？", "取消", {"确定"}, nullptr,
                                                              nullptr, nullptr, nullptr);
    settle();
    ASSERT_EQ(ui::AlertPanel::visiblePanels().size(), 1u);
    // A snapshot of the main window's views, so that viewsShownSince counts only what the notice
    // added.
    const auto before = test::windowViews(*window);
    show();
    // Closes the alert through its cancel button, found by the alert's own cancel index.
    ASSERT_TRUE(ui::input::tap(alert->buttons()[static_cast<size_t>(alert->cancelButtonIndex())]));
    settle(0.3);
    ASSERT_TRUE(ui::AlertPanel::visiblePanels().empty());
    // Exactly one new view remains on the main window: the notice. It was neither lost with the
    // alert's window nor doubled.
    EXPECT_EQ(test::viewsShownSince(*window, before).size(), 1u);
    EXPECT_TRUE(window->isKeyWindow());
    settle(5);  // the notice has gone by itself
    EXPECT_TRUE(test::viewsShownSince(*window, before).empty());
  }
}

TEST_F(BaseControllersTest, TheSpinnerHUDIsOnePerControllerAndStaysUntilStopped) {
  auto screen = std::make_shared<TVQBaseViewController>();
  showInNavigation(screen);
  // Unlike the text HUDs, the spinner HUD takes touches, which blocks the screen below.
  H::startLoadingHUDWithText(*screen, "加载中", false);
  auto hud = H::getProgressHUD(*screen);
  EXPECT_TRUE(hud->isUserInteractionEnabled());
  // Ten seconds on, it is still showing: it has no timer and waits for stopLoadingHUD.
  settle(10);
  EXPECT_TRUE(hud->isShowing());
  // A second start reuses the same HUD, and starting with no text clears the earlier label.
  H::startLoadingHUD(*screen, true);
  EXPECT_EQ(H::getProgressHUD(*screen), hud);
  EXPECT_FALSE(hud->labelText());
  H::stopLoadingHUD(*screen);
  settle();
  EXPECT_FALSE(hud->isShowing());
}

// It retries on a tap anywhere, and takes no tap while it retries: its screen's reload is out
// until the screen shows or hides it again.
TEST_F(BaseControllersTest, TheNetworkFailureViewKeepsItsFirstFrameAndBlockAndRetriesOnAnyTap) {
  auto screen = std::make_shared<TVQBaseViewController>();
  showInNavigation(screen);
  int first = 0, second = 0;
  // A zero-width rect makes the view fill the screen's bounds.
  H::showNetFailedView(*screen, ui::Rect(0, 0, 0, 100), [&] { ++first; });
  auto view = H::netFailedView(*screen);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->frame(), screen->view()->bounds());  // a zero width covers the screen
  // A second show keeps the first view and also its first retry block: the tap below counts in
  // first, not in second.
  H::showNetFailedView(*screen, ui::Rect(0, 0, 100, 100), [&] { ++second; });
  EXPECT_EQ(H::netFailedView(*screen), view);

  // Anywhere on the view, not only on its button.
  ui::input::tapAt(ui::input::screenPoint(*view, ui::Point(20, 20)));
  runUntilIdle();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_TRUE(view->label()->isHidden());
  EXPECT_EQ(view->button()->title(ui::ControlState::Normal), "正在努力加载...");
  EXPECT_TRUE(view->imageView()->isAnimating());
  // While it retries, neither the button nor the view takes a tap, so first stays at 1.
  ui::input::tap(view->button());
  ui::input::tapAt(ui::input::screenPoint(*view, ui::Point(20, 20)));
  EXPECT_EQ(first, 1);

  // Hiding and showing again resets the idle look and arms the view once more. The tap then still
  // runs the first block, which brings first to 2.
  H::hideNetFailedView(*screen);
  H::showNetFailedView(*screen, [] {});
  EXPECT_FALSE(view->isHidden());
  EXPECT_FALSE(view->label()->isHidden());
  EXPECT_EQ(view->button()->title(ui::ControlState::Normal), "点我刷新~");
  EXPECT_FALSE(view->imageView()->isAnimating());
  ASSERT_TRUE(ui::input::tap(view));
  EXPECT_EQ(first, 2);
}

TEST_F(BaseControllersTest, TheLoadingCurtainRestartsOnATapOnlyAfterAFailure) {
  int restarts = 0;
  auto curtain = LoadingView::make(ui::Rect(0, 0, 375, 600), "霜庭", [&] { ++restarts; });
  window->addSubview(curtain);
  // The curtain is transparent until startLoading fades it in.
  EXPECT_EQ(curtain->alpha(), 0);
  curtain->startLoading();
  curtain->startLoading();  // the same as once
  EXPECT_TRUE(curtain->spinnerView()->isAnimating());
  // During loading the restart block is not called.
  curtain->handleTap();
  EXPECT_EQ(restarts, 0);  // loading: a tap does nothing

  // A network error stops the spinner and shows the tap-to-reload tip. Only in this state does a
  // tap restart.
  curtain->handleNetworkError();
  EXPECT_FALSE(curtain->spinnerView()->isAnimating());
  EXPECT_EQ(curtain->loadingTipsLabel()->text(), "点击屏幕，重新加载");
  curtain->handleTap();
  EXPECT_EQ(restarts, 1);
  // The restart after the tap puts the curtain back into its animated state.
  EXPECT_TRUE(curtain->isAnimated());

  curtain->finishLoading();
  // 0.3 s lets the finish fade bring alpha back to 0.
  settle(0.3);
  EXPECT_EQ(curtain->alpha(), 0);
  // The error after finishLoading still sets the restart flag. A later tap would restart even
  // though nothing was loading.
  curtain->handleNetworkError();  // not loading: still the error state, armed
  EXPECT_TRUE(curtain->shouldRestarLoading());
}

class MyNewsCell : public BaseTableViewCell {};

TEST_F(BaseControllersTest, ReuseIdentifiersNameTheSubclassAndAFreshListIsEmpty) {
  // The identifier is the subclass's name with "ID" appended.
  EXPECT_EQ(UITableViewCellTVQUtilities::getReuseIdentifier<MyNewsCell>(), "MyNewsCellID");
  auto list = std::make_shared<TVQBaseTableViewController>();
  showInNavigation(list);
  // With no data, a fresh list reports one section holding zero rows.
  EXPECT_EQ(list->numberOfSections(*list->tableView()), 1);
  EXPECT_EQ(list->numberOfRowsInSection(*list->tableView(), 0), 0);
}

// Keeps every index path the header reports, in order, so the test can check how many taps arrived
// and for which section.
struct MoreRecorder : TVQBaseCollectionHeaderViewDelegate {
  std::vector<ui::IndexPath> taps;
  void didSelectedMoreButton(const ui::IndexPath& indexPath) override { taps.push_back(indexPath); }
};

TEST_F(BaseControllersTest, TheGridHeaderFollowsTheSkinTintAndReportsItsSection) {
  // TVQSkinTintColor returns an assignable value, which the header reads when it is built.
  TVQSkinTintColor() = ui::Color::rgb255(51, 194, 190);
  auto header = ui::Nib::instantiateFirst<TVQBaseCollectionHeaderView>(TVQBaseCollectionHeaderView::kNibName);
  ASSERT_TRUE(header);
  auto button = header->arrowButton.lock();
  EXPECT_EQ(button->backgroundColor(), TVQSkinTintColor());
  // A corner radius of half the height gives the arrow button round ends.
  EXPECT_EQ(button->layer()->cornerRadius(), button->bounds().size.height / 2);

  TVQSkinTintColor() = ui::Color::rgb255(227, 0, 37);
  // Posting the skin-change notification makes the header read the tint again: the button takes
  // the new red at once.
  base::NotificationCenter::defaultCenter().post(kChangeSkinNotificationKey);
  EXPECT_EQ(button->backgroundColor(), ui::Color::rgb255(227, 0, 37));

  header->indexPath = ui::IndexPath(2, 0);
  // With no delegate set, the tap is dropped without a crash.
  button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);  // no delegate: nothing
  auto recorder = std::make_shared<MoreRecorder>();
  header->delegate = recorder;
  button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  ASSERT_EQ(recorder->taps.size(), 1u);
  // The reported section is the one from the header's indexPath, here section 2.
  EXPECT_EQ(recorder->taps[0].section, 2);
}

}  // namespace
