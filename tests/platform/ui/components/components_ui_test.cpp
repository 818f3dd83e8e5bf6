/*
 * Exercises UI components through real taps and the test clock: alerts, action sheets and alert
 * controllers, a progress HUD, status bar notices, a popup menu, an infinite paging banner view, a
 * vertical caption carousel and a keyboard tracker. The delegates here are small recorders that
 * push one string per callback, so checks compare the order of calls as well as their values.
 * Time-based behaviour such as dismissal delays, auto-scrolling and fades is checked by advancing
 * the clock to just before and just after each deadline.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/components/alert_controller.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/components/caption_carousel.h"
#include "platform/ui/components/infinite_paging_scroll_view.h"
#include "platform/ui/components/keyboard_tracker.h"
#include "platform/ui/components/popup_menu.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/components/status_bar_notice.h"
#include "platform/ui/scroll/scroll_view.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/keyboard.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

using namespace ui;

class ComponentsTest : public test::UITest {};

// The using declarations keep the ActionSheetDelegate overloads visible; without them the
// AlertView overrides of the same names would hide them.
struct AlertLog : AlertViewDelegate, ActionSheetDelegate {
  using ActionSheetDelegate::didDismissWithButtonIndex;
  using ActionSheetDelegate::willDismissWithButtonIndex;
  std::vector<std::string> calls;
  void clickedButtonAtIndex(AlertView&, long i) override { calls.push_back("clicked " + std::to_string(i)); }
  void willDismissWithButtonIndex(AlertView&, long i) override { calls.push_back("will " + std::to_string(i)); }
  void didDismissWithButtonIndex(AlertView&, long i) override { calls.push_back("did " + std::to_string(i)); }
  void clickedButtonAtIndex(ActionSheet&, long i) override { calls.push_back("sheet " + std::to_string(i)); }
};

TEST_F(ComponentsTest, AlertsAnsweredByIndex) {
  auto log = std::make_shared<AlertLog>();
  // Arguments are title, message, delegate, cancel title and other titles.
  auto alert = AlertView::make("提示", "是否马上登录？", log, "晚点再说", {"登录"});
  // Cancel is index 0 and the others follow from 1, so an added button becomes 2.
  EXPECT_EQ(alert->cancelButtonIndex(), 0);
  EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
  EXPECT_EQ(alert->addButtonWithTitle("更多"), 2);
  std::vector<long> viaBlock;
  // The block receives the same index as the delegate's clicked call.
  alert->show([&](AlertPanel&, long i) { viaBlock.push_back(i); });
  ASSERT_EQ(AlertPanel::visiblePanels().size(), 1u);
  EXPECT_TRUE(alert->window()->isKeyWindow());
  // A real tap on the "登录" button: did-dismiss once the alert has faded away.
  ASSERT_TRUE(input::tap(alert->buttons()[1]));
  // Clicked and will-dismiss come at the tap itself; did-dismiss waits for the fade.
  EXPECT_EQ(log->calls, (std::vector<std::string>{"clicked 1", "will 1"}));
  EXPECT_FALSE(alert->isVisible());
  EXPECT_TRUE(Application::shared()->touchesHeld());  // nothing beneath takes a touch while it goes
  advance(AlertPanel::kAlertDismissDuration);
  EXPECT_EQ(log->calls, (std::vector<std::string>{"clicked 1", "will 1", "did 1"}));
  EXPECT_FALSE(Application::shared()->touchesHeld());
  EXPECT_EQ(viaBlock, std::vector<long>{1});
  EXPECT_FALSE(alert->window());
  EXPECT_TRUE(window->isKeyWindow());  // the app's window is key again
  // Once the alert is gone, a programmatic tap produces no calls.
  alert->tapButtonAtIndex(0);          // no longer shown: nothing
  EXPECT_EQ(log->calls.size(), 3u);

  // Action sheets: destructive first, cancel last.
  log->calls.clear();
  // Arguments are title, delegate, cancel title, destructive title and other titles.
  auto sheet = ActionSheet::make("分享", log, "取消", "删除", {"微信", "微博"});
  // The destructive button takes index 0, the others 1 and 2, and cancel 3.
  EXPECT_EQ(sheet->buttonTitleAtIndex(0), "删除");
  EXPECT_EQ(sheet->cancelButtonIndex(), 3);
  // An added button takes the slot before cancel, which moves to 4.
  EXPECT_EQ(sheet->addButtonWithTitle("QQ"), 3);
  EXPECT_EQ(sheet->cancelButtonIndex(), 4);
  sheet->showInView(window);
  // Index 4 is now cancel; only the sheet's clicked call is recorded.
  sheet->tapButtonAtIndex(4);
  EXPECT_EQ(log->calls, std::vector<std::string>{"sheet 4"});

  // Alert controllers run the action's handler as they go.
  auto root = ViewController::make();
  window->setRootViewController(root);
  auto controller = AlertController::make("提示", "删除这条草稿？");
  std::vector<std::string> handled;
  controller->addAction(AlertAction::make("取消", AlertActionStyle::Cancel, [&](AlertAction& a) { handled.push_back(a.title()); }));
  controller->addAction(AlertAction::make("删除", AlertActionStyle::Destructive, [&](AlertAction& a) { handled.push_back(a.title()); }));
  root->presentViewController(controller, true);
  // Advancing lets the presentation finish so the action buttons exist.
  advance(1);
  ASSERT_EQ(controller->actionButtons().size(), 2u);
  // Tapping the destructive button runs only its handler; a second later the controller has been
  // dismissed.
  ASSERT_TRUE(input::tap(controller->actionButtons()[1]));
  EXPECT_EQ(handled, std::vector<std::string>{"删除"});
  advance(1);
  EXPECT_FALSE(root->presentedViewController());
}

TEST_F(ComponentsTest, HudHidesAfterItsDelayAndGuardsTouches) {
  auto page = View::make(window->bounds());
  window->addSubview(page);
  int taps = 0;
  auto button = Button::make(ButtonType::Custom, Rect(10, 10, 100, 40));
  button->addTarget([&](Control&, const Event*) { ++taps; }, ControlEvent::TouchUpInside);
  page->addSubview(button);

  // Text mode with a 10-point margin and a y offset of 180 from the centre.
  auto hud = ProgressHUD::showHUDAddedTo(page, true);
  hud->setMode(ProgressHUDMode::Text);
  hud->setLabelText("网络不给力");
  hud->setMargin(10);
  hud->setYOffset(180);
  page->layoutIfNeeded();
  EXPECT_EQ(ProgressHUD::HUDForView(page), hud);
  Rect box = hud->box()->frame();
  // The box centre sits 180 points below the middle of the 667-point-tall page, and its height is
  // the label's plus the 10-point margin on each side.
  EXPECT_NEAR(box.midY(), 667 / 2.0 + 180, 1e-9);
  EXPECT_EQ(box.height(), hud->label()->frame().height() + 20);
  EXPECT_FALSE(input::tap(button));  // the HUD takes the touches
  // With interaction off, touches pass through to the button beneath.
  hud->setUserInteractionEnabled(false);
  EXPECT_TRUE(input::tap(button));  // now they pass
  EXPECT_EQ(taps, 1);

  bool completed = false;
  hud->setCompletionBlock([&] { completed = true; });
  // Waits 2 s before hiding, then fades for kAnimationDuration.
  hud->hide(true, 2);
  advance(1.9);
  EXPECT_TRUE(hud->isShowing());
  EXPECT_EQ(hud->superview(), page);
  // Past 2 s plus the fade the HUD is removed and its completion has run, so a second hide finds
  // no HUD and returns false.
  advance(0.2 + ProgressHUD::kAnimationDuration);
  EXPECT_FALSE(hud->isShowing());
  EXPECT_FALSE(hud->superview());
  EXPECT_TRUE(completed);
  EXPECT_FALSE(ProgressHUD::hideHUDForView(page, false));
}

TEST_F(ComponentsTest, StatusBarNoticesOneAtATime) {
  auto& notices = StatusBarNotice::shared();
  // The builder receives a copy of a starting style and returns the changed copy.
  notices.addStyle("failure", [](StatusBarNoticeStyle s) {
    s.barColor = Color::rgb255(222, 83, 83);
    s.textColor = Color::white();
    return s;
  });
  // An unknown style name falls back to the default style, reported as an empty name.
  notices.show("使劲发送中... 50%", "posttweet");  // unknown style: the default one
  EXPECT_TRUE(notices.isVisible());
  EXPECT_EQ(notices.styleName(), "");
  notices.show("帖子发送失败,已存入草稿箱", "failure", 2);
  EXPECT_EQ(notices.text(), "帖子发送失败,已存入草稿箱");
  EXPECT_EQ(notices.window()->backgroundColor(), Color::rgb255(222, 83, 83));
  EXPECT_EQ(notices.label()->textColor(), Color::white());
  advance(1);
  // Replacing at 1 s restarts the 2 s dismissal: the old one would have hidden at 2 s, yet the
  // notice is still up 1.5 s after this show and gone by 2.1 s.
  notices.show("(^_^)发送成功", "failure", 2);  // replaces it and its dismissal
  advance(1.5);
  EXPECT_TRUE(notices.isVisible());
  advance(0.6);
  EXPECT_FALSE(notices.isVisible());
  EXPECT_TRUE(notices.window()->isHidden());
}

TEST_F(ComponentsTest, PopupMenuRunsTheTappedEntry) {
  std::vector<std::string> chosen;
  PopupMenu::setTintColor(Color::white());
  PopupMenu::setHasShadow(true);
  // The anchor is a zero-height rectangle at the right edge of the 375-point-wide window; each
  // entry gives a title, a handler, an optional colour and an alignment.
  PopupMenu::showMenuInView(window, Rect(375 - 50, 50, 50, 0),
                            {{"换一批", nullptr, [&] { chosen.push_back("change"); }, Color::fromRGB(0x333333), TextAlignment::Left},
                             {"创建频道", nullptr, [&] { chosen.push_back("create"); }, std::nullopt, TextAlignment::Left}});
  ASSERT_TRUE(PopupMenu::isShowing());
  Rect box = PopupMenu::menuView()->frame();
  // The menu keeps at least 10 points from the right edge and starts one arrow size below the
  // anchor.
  EXPECT_LE(box.maxX(), 375 - 10);
  EXPECT_EQ(box.y(), 50 + PopupMenu::kArrowSize);
  // Tapping the second entry runs its handler and closes the menu.
  ASSERT_TRUE(input::tap(PopupMenu::itemButtons()[1]));
  EXPECT_EQ(chosen, std::vector<std::string>{"create"});
  EXPECT_FALSE(PopupMenu::isShowing());

  PopupMenu::showMenuInView(window, Rect(100, 100, 10, 10), {{"a", nullptr, [&] { chosen.push_back("a"); }, std::nullopt, TextAlignment::Center}});
  // A tap outside closes the menu without running any entry.
  input::tapAt(Point(300, 600));  // outside
  EXPECT_FALSE(PopupMenu::isShowing());
  EXPECT_EQ(chosen.size(), 1u);
}

// A rectangle whose view scrolled away (above or below the window) still shows a menu whose
// entries a finger reaches.
TEST_F(ComponentsTest, PopupMenuStaysInsideTheWindow) {
  auto list = std::make_shared<ScrollView>(window->bounds());
  list->setContentSize(Size(375, 5000));
  window->addSubview(list);
  for (double scrolled : {2000.0, -2000.0}) {
    SCOPED_TRACE(scrolled);
    std::vector<std::string> chosen;
    // The anchor sits at content y 2550; offsets of 4500 and 500 put it 1950 points above or 2050
    // points below the visible area.
    list->setContentOffset(Point(0, 2500 + scrolled), false);
    PopupMenu::showMenuInView(list, Rect(375 - 50, 2550, 50, 0),
                              {{"a", nullptr, [&] { chosen.push_back("a"); }, std::nullopt, TextAlignment::Center}});
    ASSERT_TRUE(PopupMenu::isShowing());
    EXPECT_TRUE(window->bounds().contains(PopupMenu::menuView()->frame())) << PopupMenu::menuView()->frame().y();
    ASSERT_TRUE(input::tap(PopupMenu::itemButtons()[0]));
    EXPECT_EQ(chosen, std::vector<std::string>{"a"});
  }
}

struct Banners : InfinitePagingDataSource, InfinitePagingDelegate {
  long count = 3;
  int made = 0;
  std::vector<std::string> events;
  long numberOfPagesInInfiniteScrollView(InfinitePagingScrollView&) override { return count; }
  ViewPtr pageAtIndex(InfinitePagingScrollView& v, long index) override {
    // Reuses a page the view gives back and builds one only when none is free; made counts the
    // builds.
    auto page = std::dynamic_pointer_cast<InfinitePage>(v.dequeueReusablePage());
    if (!page) {
      page = InfinitePage::make(v.bounds(), InfinitePageStyle::Picture);
      ++made;
    }
    page->setTag(index);
    return page;
  }
  void didScrollToNextPage(InfinitePagingScrollView& v) override { events.push_back("next " + std::to_string(v.currentPageIndex())); }
  void didScrollToPreviousPage(InfinitePagingScrollView& v) override {
    events.push_back("previous " + std::to_string(v.currentPageIndex()));
  }
  void didTapAtIndex(InfinitePagingScrollView&, long i) override { events.push_back("tap " + std::to_string(i)); }
};

TEST_F(ComponentsTest, InfinitePagingWrapsAroundAndReusesPages) {
  auto banners = std::make_shared<Banners>();
  auto view = InfinitePagingScrollView::make(Rect(0, 0, 375, 160));
  window->addSubview(view);
  view->setDataSource(banners);
  view->setDelegate(banners);
  view->setPageInterval(2);
  view->startAutoScroll();
  // With a 2 s interval the first turn comes at 2 s, to page 1.
  advance(2.5);
  EXPECT_EQ(view->currentPageIndex(), 1);
  // Turns at 4 s and 6 s move to 2 and then wrap to 0.
  advance(4);
  EXPECT_EQ(view->currentPageIndex(), 0);  // 2 → 0: round again
  // Dragging right goes back one page, wrapping from 0 to 2.
  view->scrollView()->simulateDrag(Point(250, 0), 0.3);  // back by hand
  advance(1);
  EXPECT_EQ(view->currentPageIndex(), 2);
  EXPECT_EQ(banners->events, (std::vector<std::string>{"next 1", "next 2", "next 0", "previous 2"}));
  // At most four page views cover the whole run, so pages are reused.
  EXPECT_LE(banners->made, 4);
  // pageViews()[1] holds the current page, here index 2.
  EXPECT_EQ(view->pageViews()[1]->tag(), 2);
  view->stopAutoScroll();
  banners->events.clear();
  input::tap(view);
  EXPECT_EQ(banners->events, std::vector<std::string>{"tap 2"});
  // With a single page the view stops scrolling and keeps one page view.
  banners->count = 1;
  view->reloadData();
  EXPECT_FALSE(view->scrollView()->isScrollEnabled());
  EXPECT_EQ(view->pageViews().size(), 1u);
}

TEST_F(ComponentsTest, CaptionCarouselTurnsVerticallyAndReportsTaps) {
  struct Taps : CaptionCarouselDelegate {
    std::vector<long> indices;
    void didSelectItemAtIndex(CaptionCarousel&, long i) override { indices.push_back(i); }
  };
  auto taps = std::make_shared<Taps>();
  auto carousel = CaptionCarousel::make(Rect(20, 100, 100, 20), taps);
  window->addSubview(carousel);
  carousel->setCaptionFont(Font::system(13));
  carousel->setCaptionHeight(14);
  carousel->setTitles({"活动一", "活动二"});
  runUntilIdle();
  EXPECT_EQ(carousel->scrollDirection(), InfinitePagingDirection::Vertical);
  // pageViews()[1] is the page being shown.
  auto current = CaptionCarousel::captionLabel(carousel->pagingView()->pageViews()[1]);
  ASSERT_TRUE(current);
  EXPECT_EQ(current->text(), "活动一");
  // The 14-point caption is centred in the 20-point-high carousel: (20 − 14) / 2 = 3.
  EXPECT_EQ(current->frame(), Rect(0, 3, 100, 14));
  advance(3.5);
  EXPECT_EQ(carousel->currentIndex(), 1);
  // After the turn the offset is one page height, 20 points.
  EXPECT_EQ(carousel->pagingView()->scrollView()->contentOffset(), Point(0, 20));
  input::tap(carousel);
  EXPECT_EQ(taps->indices, std::vector<long>{1});

  // Fewer titles (or none) replace the old ones without asking for pages that are gone.
  carousel->setTitles({"唯一"});
  EXPECT_EQ(CaptionCarousel::captionLabel(carousel->pagingView()->pageViews().at(0))->text(), "唯一");
  // With no titles there are no page views left.
  carousel->setTitles({});
  EXPECT_TRUE(carousel->pagingView()->pageViews().empty());
}

TEST_F(ComponentsTest, KeyboardTrackerFollowsTheKeyboard) {
  auto bar = View::make(Rect(0, 600, 375, 67));
  window->addSubview(bar);
  auto field = TextField::make(Rect(10, 10, 200, 30));
  bar->addSubview(field);
  std::vector<KeyboardChange> changes;
  {
    // Each change moves the bar just above the keyboard when it shows, or back to y 600 when it
    // hides, inside the change's own animation.
    KeyboardTracker tracker(bar, [&](const KeyboardChange& c) {
      changes.push_back(c);
      c.animate([&] { bar->setFrame(Rect(0, c.showing ? c.endFrame.y() - 67 : 600, 375, 67)); });
    });
    EXPECT_FALSE(tracker.isPanningEnabled());
    field->becomeFirstResponder();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(changes[0].showing);
    // The 216-point keyboard on a 667-point screen has its top at 451; in the bar's coordinates
    // that is 451 − 600 = −149.
    EXPECT_EQ(changes[0].endFrame, Rect(0, 667 - 216, 375, 216));
    EXPECT_EQ(changes[0].endFrameInView, Rect(0, 667 - 216 - 600, 375, 216));
    EXPECT_EQ(changes[0].duration, 0.25);
    // The bar's top becomes 451 − 67 = 384.
    EXPECT_EQ(bar->frame().y(), 667 - 216 - 67);
    field->resignFirstResponder();
    EXPECT_FALSE(changes.back().showing);
  }
  // With the tracker destroyed no change is reported, so the count stays at 2.
  field->becomeFirstResponder();  // the tracker is gone
  EXPECT_EQ(changes.size(), 2u);
}

}  // namespace
