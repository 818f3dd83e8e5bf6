/*
 * Checks the navigation, tab bar, split view and custom containers by driving them through the
 * test window and comparing what Probe controllers log. Every Probe made through the fixture
 * appends "Name call" to one shared log. take() hands the log back and empties it, so each
 * expectation covers only the calls since the last take() or clear. Each step acts, then
 * runUntilIdle() or advance() lets animated transitions finish before the check. Further tests
 * check bar layout in points on a 375 by 667 window, touches during transitions, status bar
 * decisions, and creation by class name with nibs.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/run_loop.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/split_view_controller.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/scroll/scroll_view.h"
#include "platform/ui/testing/input.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

using namespace ui;
using Log = std::vector<std::string>;

// A controller that writes its lifecycle calls to a shared log as "Name call".
class Probe : public ViewController {
 public:
  Probe(std::string name, std::shared_ptr<Log> log) : name_(std::move(name)), log_(std::move(log)) {}
  // Builds the Probe in a shared_ptr, the form the containers and the window take.
  static std::shared_ptr<Probe> make(std::string name, std::shared_ptr<Log> log) {
    return std::make_shared<Probe>(std::move(name), std::move(log));
  }
  void viewDidLoad() override { note("load"); }
  void viewWillAppear(bool) override { note("willAppear"); }
  // A plain "didAppear" is logged only when the view is loaded and sits in a window, so an
  // appearance off-window breaks the expected logs instead of passing unnoticed.
  void viewDidAppear(bool) override {
    note(viewIfLoaded() && viewIfLoaded()->window() ? "didAppear" : "didAppear outside the window");
  }
  void viewWillDisappear(bool) override { note("willDisappear"); }
  void viewDidDisappear(bool) override { note("didDisappear"); }
  // A null parent marks removal, so pops and child removals log "willMove(null)" and
  // "didMove(null)".
  void willMoveToParentViewController(const ViewControllerPtr& p) override { note(p ? "willMove" : "willMove(null)"); }
  void didMoveToParentViewController(const ViewControllerPtr& p) override { note(p ? "didMove" : "didMove(null)"); }
  void didReceiveMemoryWarning() override { note("memoryWarning"); }

 private:
  // Entries read like "A willAppear", the form every expected Log below uses.
  void note(const std::string& what) { log_->push_back(name_ + " " + what); }
  std::string name_;
  std::shared_ptr<Log> log_;
};

class ControllersTest : public test::UITest {
 protected:
  // One log per test, shared by every probe made through probe().
  std::shared_ptr<Log> log = std::make_shared<Log>();
  std::shared_ptr<Probe> probe(const std::string& name) { return Probe::make(name, log); }
  // Copies, then clears the log, so each check sees only the calls since the previous take().
  Log take() {
    Log out = *log;
    log->clear();
    return out;
  }
};

TEST_F(ControllersTest, LifecycleOrdersOfPushPopPresentAndTabs) {
  // A navigation as the window's root: its page has appeared once the window holds it, before
  // any layout pass.
  auto first = probe("F");
  // The probe moves, loads and appears during setRootViewController itself; no runUntilIdle comes
  // before the check.
  window->setRootViewController(NavigationController::make(first));
  EXPECT_EQ(take(), (Log{"F willMove", "F didMove", "F load", "F willAppear", "F didAppear"}));
  // Removing the root and draining the loop clears the window before the tab setup, and the
  // disappearance calls this logs are discarded.
  window->setRootViewController(nullptr);
  runUntilIdle();
  log->clear();

  auto a = probe("A"), b = probe("B"), c = probe("C");
  auto nav = NavigationController::make(a);
  auto tabs = TabBarController::make();
  // Both children are adopted, so C logs its moves, but only the selected navigation's page A
  // loads and appears.
  tabs->setViewControllers({nav, c});
  window->setRootViewController(tabs);
  runUntilIdle();
  EXPECT_EQ(take(), (Log{"C willMove", "C didMove", "A willMove", "A didMove", "A load", "A willAppear", "A didAppear"}));

  // One action and the exact log it must produce after one simulated second.
  struct Case {
    const char* name;
    std::function<void()> act;
    Log expected;
  };
  // The cases run in order, each starting where the previous one left off: B pushed then popped, C
  // selected by tap then A again, B presented modally then dismissed. A push logs B's didMove
  // after B appeared; a present lets B appear fully before A disappears.
  const Case cases[] = {
      {"push", [&] { nav->pushViewController(b, true); },
       {"B willMove", "B load", "A willDisappear", "B willAppear", "A didDisappear", "B didAppear", "B didMove"}},
      {"pop", [&] { nav->popViewController(true); },
       {"B willMove(null)", "B willDisappear", "A willAppear", "B didDisappear", "A didAppear", "B didMove(null)"}},
      {"tab switch", [&] { input::tap(tabs->tabBar()->buttons()[1]); },
       {"A willDisappear", "C load", "C willAppear", "A didDisappear", "C didAppear"}},
      {"tab back", [&] { tabs->setSelectedIndex(0); },
       {"C willDisappear", "A willAppear", "C didDisappear", "A didAppear"}},
      {"present", [&] { a->presentViewController(b, true); },
       {"A willDisappear", "B willAppear", "B didAppear", "A didDisappear"}},
      {"dismiss", [&] { b->dismissViewController(true); },
       {"B willDisappear", "A willAppear", "A didAppear", "B didDisappear"}},
  };
  // SCOPED_TRACE names the failing case, and advance(1) lets the animated transition end before
  // the log is taken.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.act();
    advance(1);
    EXPECT_EQ(take(), c.expected);
  }
  // Presentations over the context leave the presenter on screen.
  b->setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
  // Over full screen, A logs nothing because it stays on screen, and the presenter turns out to be
  // the window's root rather than a.
  a->presentViewController(b, false);
  runUntilIdle();
  EXPECT_EQ(take(), (Log{"B willAppear", "B didAppear"}));
  EXPECT_EQ(b->presentingViewController(), tabs);  // presented from the root of the window
  EXPECT_EQ(a->presentedViewController(), b);
  b->dismissViewController(false);
  runUntilIdle();
  EXPECT_EQ(take(), (Log{"B willDisappear", "B didDisappear"}));
  // Dismissing clears a's presented controller as well.
  EXPECT_FALSE(a->presentedViewController());
}

TEST_F(ControllersTest, ATabSwitchVetoedByTheDelegate) {
  // Records each query and each finished selection, and refuses any controller whose title is
  // exactly "locked".
  struct Veto : TabBarControllerDelegate {
    std::vector<std::string> calls;
    bool shouldSelectViewController(TabBarController&, ViewController& vc) override {
      calls.push_back("should " + vc.className());
      // An untitled controller gives an empty optional, which differs from "locked" and is
      // allowed.
      return vc.title() != std::optional<std::string>("locked");
    }
    void didSelectViewController(TabBarController& t, ViewController&) override {
      calls.push_back("did " + std::to_string(t.selectedIndex()));
    }
  };
  // The hook's tapped item and the index selected as it hears of it.
  struct Tabs : TabBarController {
    // Pairs of the tapped item's index in the bar and the selectedIndex at the moment the hook
    // runs.
    std::vector<std::pair<long, long>> hooks;
    void tabBarDidSelectItem(TabBar& bar, TabBarItem& item) override {
      auto& items = bar.items();
      // The index is found by pointer identity among the bar's items; an item not in the bar would
      // give items.size().
      hooks.emplace_back(std::find_if(items.begin(), items.end(), [&](auto& i) { return i.get() == &item; }) - items.begin(),
                         selectedIndex());
    }
  };
  auto tabs = std::make_shared<Tabs>();
  auto veto = std::make_shared<Veto>();
  auto open = probe("Open"), locked = probe("Locked"), other = probe("Other");
  locked->setTitle("locked");
  auto nav = NavigationController::make(open);
  tabs->setViewControllers({nav, locked, other});
  tabs->setDelegate(veto);
  window->setRootViewController(tabs);
  runUntilIdle();
  take();
  // Three buttons share the 375-point width in 125-point slots, so the second one starts at x 125,
  // in a bar 49 points tall.
  auto frames = tabs->tabBar()->buttonFrames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[1], Rect(125, 0, 125, 49));

  // The delegate refuses the locked tab: the selection stays 0, no controller appears or
  // disappears, and the hook is not called.
  input::tap(tabs->tabBar()->buttons()[1]);
  EXPECT_EQ(tabs->selectedIndex(), 0);
  EXPECT_TRUE(take().empty());  // nothing appeared or disappeared
  EXPECT_TRUE(tabs->hooks.empty());

  // The selected tab again: its navigation stack goes back to the root.
  nav->pushViewController(probe("Deep"), false);
  runUntilIdle();
  // Tapping the already selected tab pops its navigation to the root, and the hook still runs,
  // with item 0 while index 0 is selected.
  input::tap(tabs->tabBar()->buttons()[0]);
  advance(1);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_EQ(tabs->hooks, (std::vector<std::pair<long, long>>{{0, 0}}));

  // Another tab: the hook hears of it while the tab left is still selected.
  input::tap(tabs->tabBar()->buttons()[2]);
  // The hook saw item 2 while selectedIndex was still 0, before the switch took effect.
  EXPECT_EQ(tabs->selectedIndex(), 2);
  EXPECT_EQ(tabs->hooks.back(), (std::pair<long, long>{2, 0}));
  // The delegate sees class names: the refused Probe, then the navigation on reselect followed by
  // "did 0", then Other and "did 2".
  EXPECT_EQ(veto->calls, (std::vector<std::string>{"should Probe", "should NavigationController", "did 0", "should Probe", "did 2"}));
}

TEST_F(ControllersTest, NavigationBarItemsBackButtonAndSwipeBack) {
  auto a = probe("A"), b = probe("B");
  a->setTitle("Home");
  auto nav = NavigationController::make(a);
  window->setRootViewController(nav);
  nav->pushViewController(b, false);
  runUntilIdle();
  auto bar = nav->navigationBar();
  // The bar sits below the 20-point status bar, 44 points tall across the full width.
  EXPECT_EQ(bar->frame(), Rect(0, 20, 375, 44));
  ASSERT_TRUE(bar->backButton());
  // The back button carries the previous page's title.
  EXPECT_EQ(bar->backButton()->currentTitle(), "Home");

  // A fixed space of -8 before an image item moves it 8 points left of the margin.
  int tapped = 0;
  // A 20 by 20 red image item whose action counts taps through the captured counter.
  auto back = BarButtonItem::withImage(Image::withColor(Color::red(), Size(20, 20)), BarButtonItemStyle::Plain,
                                       [&](BarButtonItem&) { ++tapped; });
  // Right item's maxX of 375 - 16 shows a 16-point margin; the fixed space of -8 pulls the image
  // item to 16 - 8 = 8.
  b->navigationItem()->setLeftBarButtonItems({BarButtonItem::fixedSpace(-8), back});
  auto title = View::make(Rect(0, 0, 100, 30));
  b->navigationItem()->setTitleView(title);
  auto right = BarButtonItem::withTitle("Done");
  b->navigationItem()->setRightBarButtonItem(right);
  bar->layoutIfNeeded();
  EXPECT_FALSE(bar->backButton());  // left items replace it
  EXPECT_EQ(back->view()->frame().x(), 8);
  EXPECT_EQ(right->view()->frame().maxX(), 375 - 16);
  // The title view is centred: (375 - 100) / 2 = 137.5 across, (44 - 30) / 2 = 7 down in bar
  // coordinates.
  EXPECT_EQ(title->frame(), Rect(137.5, 7, 100, 30));
  // tap() reports whether the touch reached the view.
  ASSERT_TRUE(input::tap(back->view()));
  EXPECT_EQ(tapped, 1);

  // Swipe back from the left edge pops; from the middle with the full-screen pop too, unless
  // the top controller refuses.
  input::drag({Point(5, 300), Point(250, 300)}, 0.3);
  // The drag started at x 5, on the left edge, so it pops to A.
  advance(1);
  EXPECT_EQ(nav->topViewController(), a);
  nav->pushViewController(b, false);
  runUntilIdle();
  // From x 100 the drag is no edge swipe. With interactive pop disabled B stays; once enabled, the
  // full-screen pop takes it.
  b->setInteractivePopDisabled(true);
  input::drag({Point(100, 300), Point(300, 300)}, 0.3);
  advance(1);
  EXPECT_EQ(nav->topViewController(), b);
  b->setInteractivePopDisabled(false);
  input::drag({Point(100, 300), Point(300, 300)}, 0.3);
  advance(1);
  EXPECT_EQ(nav->topViewController(), a);
}

// The platform's own words on the bars are those of a phone set to Chinese: the system items,
// and the back button of a page before an untitled one.
// A page remakes its bar item with every answer: an answer that comes while the finger is on the
// item's button leaves that button in the bar and the tap performs the new item; an item that looks
// otherwise comes with a button of its own.
TEST_F(ControllersTest, ABarItemRemadeUnderAFingerKeepsItsButtonAndTheTapActsOnTheNewItem) {
  auto page = probe("A");
  window->setRootViewController(NavigationController::make(page));
  std::vector<std::string> taps;
  // Each item's action records its name, captured by value so every item keeps its own.
  auto item = [&taps](std::string name, const char* title) {
    return BarButtonItem::withTitle(title, BarButtonItemStyle::Plain, [&taps, name](BarButtonItem&) { taps.push_back(name); });
  };
  page->navigationItem()->setRightBarButtonItems({item("first", "更多")});
  runUntilIdle();
  window->layoutIfNeeded();
  auto button = page->navigationItem()->rightBarButtonItem()->view();
  ASSERT_TRUE(button);
  // Scheduled 0.02 seconds ahead so the replacement runs while the tap below is still in progress.
  base::RunLoop::main().after(0.02, [&] { page->navigationItem()->setRightBarButtonItems({item("second", "更多")}); });
  ASSERT_TRUE(input::tap(button));
  // The replacement has the same title, so the bar keeps the old button, yet the tap performs the
  // new item.
  EXPECT_EQ(taps, std::vector<std::string>{"second"});
  EXPECT_EQ(page->navigationItem()->rightBarButtonItem()->view().get(), button.get());

  // A different title comes with a button of its own, and a tap on it performs the third item.
  page->navigationItem()->setRightBarButtonItems({item("third", "完成")});
  runUntilIdle();
  window->layoutIfNeeded();
  EXPECT_NE(page->navigationItem()->rightBarButtonItem()->view().get(), button.get());
  ASSERT_TRUE(input::tap(page->navigationItem()->rightBarButtonItem()->view()));
  EXPECT_EQ(taps, (std::vector<std::string>{"second", "third"}));
}

TEST_F(ControllersTest, TheSystemItemsAndTheBackButtonSpeakChinese) {
  const std::pair<BarButtonSystemItem, const char*> items[] = {
      {BarButtonSystemItem::Done, "完成"}, {BarButtonSystemItem::Cancel, "取消"}, {BarButtonSystemItem::Edit, "编辑"},
      {BarButtonSystemItem::Save, "存储"}, {BarButtonSystemItem::Undo, "撤销"},   {BarButtonSystemItem::Redo, "重做"}};
  // Each system item, made with no action, must carry exactly the paired words.
  for (const auto& [system, words] : items) {
    EXPECT_EQ(BarButtonItem::withSystemItem(system, {})->title(), words);
  }
  auto nav = NavigationController::make(probe("A"));
  window->setRootViewController(nav);
  nav->pushViewController(probe("B"), false);
  runUntilIdle();
  ASSERT_TRUE(nav->navigationBar()->backButton());
  // B has no title of its own, so the stock back title is expected.
  EXPECT_EQ(nav->navigationBar()->backButton()->currentTitle(), "返回");
}

// While an animated push or pop runs the stack takes no touches: a control that pushes, or the
// back button, tapped twice quickly moves one step; the tab bar stays live; once the transition
// ended the page takes taps again.
TEST_F(ControllersTest, ADoubleTapDuringAPushOrPopMovesTheStackOneStep) {
  auto a = probe("A"), other = probe("Other");
  a->setTitle("Home");
  auto nav = NavigationController::make(a);
  auto tabs = TabBarController::make();
  tabs->setViewControllers({nav, other});
  window->setRootViewController(tabs);
  runUntilIdle();
  auto opener = Button::make(ButtonType::System, Rect(100, 200, 100, 44));
  // Every touch-up pushes a fresh plain controller with animation.
  opener->addTarget([&nav](Control&, const Event*) { nav->pushViewController(ViewController::make(), true); },
                    ControlEvent::TouchUpInside);
  a->view()->addSubview(opener);
  // Two taps 0.05 seconds apart, the second arriving while the first push still animates.
  auto doubleTap = [this](const Point& at) {
    input::tapAt(at);
    advance(0.05);
    input::tapAt(at);
  };

  doubleTap(input::screenPoint(*opener));
  advance(1);
  // Only one push landed.
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  ASSERT_TRUE(nav->navigationBar()->backButton());
  // The back button tapped twice during the pop animation removes only one page.
  doubleTap(input::screenPoint(*nav->navigationBar()->backButton()));
  advance(1);
  EXPECT_EQ(nav->viewControllers().size(), 1u);

  // A tab chosen while the push runs is chosen.
  input::tapAt(input::screenPoint(*opener));
  // Checks that the push is still in flight when the tab is tapped.
  advance(0.05);
  ASSERT_TRUE(nav->isAnimatingTransition());
  ASSERT_TRUE(input::tap(tabs->tabBar()->buttons()[1]));
  EXPECT_EQ(tabs->selectedIndex(), 1);
  advance(1);
  // Back at the root without animation, a single tap pushes again, so the page takes touches once
  // no transition runs.
  tabs->setSelectedIndex(0);
  nav->popToRootViewController(false);
  runUntilIdle();
  ASSERT_TRUE(input::tap(opener));
  EXPECT_EQ(nav->viewControllers().size(), 2u);
}

// A title view leaves the bar with its item: popped, then another page with its own title view
// pushed in its place, the bar holds only the shown page's.
TEST_F(ControllersTest, APoppedPagesTitleViewLeavesTheBar) {
  auto root = probe("Root");
  root->setTitle("Home");
  auto nav = NavigationController::make(root);
  window->setRootViewController(nav);
  auto bar = nav->navigationBar();
  // Pushes a page with a 150 by 29 title view, settles the loop and lays out the bar, then returns
  // the title view.
  auto pushPager = [&](const char* name) {
    auto pager = probe(name);
    auto control = View::make(Rect(0, 0, 150, 29));
    pager->navigationItem()->setTitleView(control);
    nav->pushViewController(pager, false);
    runUntilIdle();
    bar->layoutIfNeeded();
    return control;
  };
  auto first = pushPager("First");
  EXPECT_EQ(first->superview(), bar);
  nav->popToRootViewController(false);
  auto second = pushPager("Second");
  EXPECT_EQ(second->superview(), bar);
  // The first title view left the bar when its page was popped; only the shown page's view is in
  // it.
  EXPECT_FALSE(first->superview());
  nav->popToRootViewController(false);
  runUntilIdle();
  bar->layoutIfNeeded();
  EXPECT_FALSE(second->superview());
  // With no title view left, the plain title label shows the root's title again.
  EXPECT_FALSE(bar->titleLabel()->isHidden());
  EXPECT_EQ(bar->titleLabel()->text(), "Home");
}

TEST_F(ControllersTest, ChildFramesFollowEdgesBarsAndHiddenBottomBar) {
  auto a = probe("A"), b = probe("B");
  auto table = ScrollView::make();
  a->setView(table);
  auto nav = NavigationController::make(a);
  auto tabs = TabBarController::make();
  tabs->setViewControllers({nav});
  window->setRootViewController(tabs);
  runUntilIdle();
  // Extending under the translucent bars: full screen, with the covered parts as insets.
  EXPECT_EQ(table->frame(), Rect(0, 0, 375, 667));
  // Top inset 64 = 20 status bar + 44 navigation bar, bottom inset 49 for the tab bar; the offset
  // of -64 puts the content's top just below the bars.
  EXPECT_EQ(table->contentInset(), EdgeInsets(64, 0, 49, 0));
  EXPECT_EQ(table->contentOffset(), Point(0, -64));

  // With no extended edges and the tab bar hidden, B's view starts under the 64 points of bars and
  // runs to the bottom: 667 - 64 tall.
  b->setEdgesForExtendedLayout(RectEdge::None);
  b->setHidesBottomBarWhenPushed(true);
  nav->pushViewController(b, false);
  runUntilIdle();
  EXPECT_TRUE(tabs->tabBar()->isHidden());
  EXPECT_EQ(b->view()->frame(), Rect(0, 64, 375, 667 - 64));
  nav->popViewController(false);
  runUntilIdle();
  EXPECT_FALSE(tabs->tabBar()->isHidden());
  // With the navigation bar hidden, only the 20-point status bar stays in the top inset.
  nav->setNavigationBarHidden(true);
  runUntilIdle();
  EXPECT_EQ(table->contentInset(), EdgeInsets(20, 0, 49, 0));
}

TEST_F(ControllersTest, ChildControllersByClassNameAndNibs) {
  struct Page : ViewController {
    std::shared_ptr<Label> label;  // an outlet
    bool awoke = false;
    void awakeFromNib() override { awoke = true; }
  };
  // The class name is what create() looks up and what className() returns.
  ViewController::registerClass<Page>("DemoPage");
  // The builder runs for the page's own name with the page as owner: it wires the label outlet and
  // installs the root as the page's view.
  Nib::registerBuilder("DemoPage", [](const std::shared_ptr<Responder>& owner) {
    auto page = std::dynamic_pointer_cast<Page>(owner);
    auto root = View::make(Rect(0, 0, 320, 480));
    auto label = Label::make();
    root->addSubview(label);
    page->label = label;
    page->setView(root);
    return std::vector<ViewPtr>{root};
  });
  auto made = std::dynamic_pointer_cast<Page>(ViewController::create("DemoPage"));
  ASSERT_TRUE(made);
  EXPECT_EQ(made->className(), "DemoPage");
  // Associated values are typed: the string stored under "tabItem" is not found when read as an
  // int.
  made->setAssociatedValue("tabItem", std::string("资讯"));
  ASSERT_TRUE(made->associated<std::string>("tabItem"));
  EXPECT_EQ(*made->associated<std::string>("tabItem"), "资讯");
  EXPECT_FALSE(made->associated<int>("tabItem"));
  EXPECT_FALSE(ViewController::create("NoSuchPage"));
  EXPECT_EQ(made->view()->frame(), Rect(0, 0, 320, 480));  // from the nib named like the class
  EXPECT_TRUE(made->awoke);
  ASSERT_TRUE(made->label);
  EXPECT_EQ(made->label->superview(), made->view());

  // A custom container: the child hears the hooks and appears with its view.
  auto parent = probe("P"), child = probe("C");
  window->setRootViewController(parent);
  take();
  // A parent already in the window: adding the child logs willMove, placing its view loads and
  // shows it, and the explicit didMove closes the sequence.
  parent->addChildViewController(child);
  parent->view()->addSubview(child->view());
  child->didMoveToParentViewController(parent);
  EXPECT_EQ(take(), (Log{"C willMove", "C load", "C willAppear", "C didAppear", "C didMove"}));
  EXPECT_EQ(child->parentViewController(), parent);
  // The responder chain runs from child to parent's view to parent.
  EXPECT_EQ(child->nextResponder(), parent->view());
  EXPECT_EQ(parent->view()->nextResponder(), parent);
  // Removal mirrors the addition: willMove(null), the view's disappearance, then didMove(null).
  child->willMoveToParentViewController(nullptr);
  child->view()->removeFromSuperview();
  child->removeFromParentViewController();
  EXPECT_EQ(take(), (Log{"C willMove(null)", "C willDisappear", "C didDisappear", "C didMove(null)"}));
  // The warning reaches the parent before its child.
  ViewController::simulateMemoryWarning();
  EXPECT_EQ(take(), (Log{"P memoryWarning", "C memoryWarning"}));
}

TEST_F(ControllersTest, StatusBarFollowsTheDecidingController) {
  struct Light : ViewController {
    StatusBarStyle preferredStatusBarStyle() const override { return StatusBarStyle::LightContent; }
    bool prefersStatusBarHidden() const override { return hidden; }
    bool hidden = false;
  };
  auto light = std::make_shared<Light>();
  auto nav = NavigationController::make(light);
  window->setRootViewController(nav);
  runUntilIdle();
  auto app = Application::shared();
  EXPECT_EQ(app->statusBarStyle(), StatusBarStyle::Default);  // the navigation controller decides the style
  // With a black bar, the navigation's style becomes light content; after the update request,
  // hiding follows the top child's prefersStatusBarHidden.
  nav->navigationBar()->setBarStyle(BarStyle::Black);
  light->hidden = true;
  nav->setNeedsStatusBarAppearanceUpdate();
  EXPECT_EQ(app->statusBarStyle(), StatusBarStyle::LightContent);
  EXPECT_TRUE(app->isStatusBarHidden());  // the top controller decides hiding
}

TEST_F(ControllersTest, SplitContainerCollapsesOnAPhone) {
  auto split = SplitViewController::make();
  auto master = probe("M"), detail = probe("D");
  auto nav = NavigationController::make(master);
  split->setViewControllers({nav, detail});
  window->setRootViewController(split);
  runUntilIdle();
  // At phone width the split view collapses: the master navigation fills the window and the detail
  // is never loaded.
  EXPECT_TRUE(split->isCollapsed());
  EXPECT_EQ(nav->view()->frame(), Rect(0, 0, 375, 667));
  EXPECT_FALSE(detail->isViewLoaded());
  // While collapsed, showing a detail pushes it onto the master navigation.
  split->showDetailViewController(probe("X"));
  advance(1);
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  take();

  // At 1024 by 768 it expands; the primary column is 0.4 of the width, 409.6 points, and the
  // detail takes the remaining 614.4 to its right.
  window->setFrame(Rect(0, 0, 1024, 768));
  runUntilIdle();
  EXPECT_FALSE(split->isCollapsed());
  double primary = 1024 * 0.4;
  EXPECT_EQ(split->primaryColumnWidth(), primary);
  Rect f = detail->view()->frame();
  EXPECT_NEAR(f.x(), primary, 1e-9);
  EXPECT_NEAR(f.width(), 1024 - primary, 1e-9);
  EXPECT_EQ(f.height(), 768);
  // The detail loads and appears only now that it is shown.
  EXPECT_EQ(take(), (Log{"D load", "D willAppear", "D didAppear"}));
}

}  // namespace
