// The tab scroll menu (row layout, colours, shadows, selection), the category grid, and a
// pager whose menu follows its pages.
#include <gtest/gtest.h>

#include "kestrel/uikit/controllers/tvq_base_list_controllers.h"
#include "kestrel/uikit/controllers/tvq_base_pager_tab_controllers.h"
#include "kestrel/uikit/menu/tab_scroll_menu.h"
#include "kestrel/uikit/views/tvq_skin_tint_color.h"
#include "platform/ui/window/screen.h"
#include "tests/kestrel/uikit/uikit_test_support.h"

namespace {

// Keeps every index the menu passes to its delegate, in order, so a test can tell which selections
// reached the delegate and which stayed silent.
struct MenuRecorder : TabScrollMenuDelegate {
  std::vector<size_t> selections;
  void scrollMenuDidSelected(TabScrollMenu&, size_t index) override { selections.push_back(index); }
};

// Every menu and pager here is added to the fixture's window before it is reloaded or settled, and
// the expected frames are read only after that.
class MenuTest : public test::UIKitTest {
 protected:
  // A 320-point menu without shadows (its scroll view is as wide) of three 40-point tabs.
  std::shared_ptr<TabScrollMenu> menu(bool uniform, double height = 36) {
    auto m = TabScrollMenu::make(ui::Rect(0, 0, 320, height));
    m->shouldUniformizeMenus = uniform;
    m->hasShadowForBoth = false;
    m->tabIndicatorPositionType = TabIndicatorPosition::Bottom;
    // Each title is two wide characters, so at the 20-point font set below every button is 40
    // points wide, the figure all the expected frames rest on.
    for (const char* title : {"新闻", "视频", "活动"}) {
      auto item = TVQGameTabItem::initailzerTabItemWithTitle(title, std::nullopt);
      item->titleFont = ui::Font::system(20);  // two wide characters: 40 points
      m->menus.push_back(item);
    }
    window->addSubview(m);
    // Buttons, indicator and content size exist only after this reload, which builds them from the
    // items in menus.
    m->reloadData();
    return m;
  }
  // Left edges of the menu's buttons in order, used to compare whole layouts in one check.
  std::vector<double> xs(const TabScrollMenu& m) {
    std::vector<double> out;
    for (const auto& b : m.menuButtons()) out.push_back(b->frame().origin.x);
    return out;
  }
};

// Uniform tabs start 90 apart (40 wide plus a 50-point gap) from 50. Packed tabs start at 8 and
// step 70 (40 plus the 30-point gap), ending at 188 inside a 198-wide content. The indicator's y
// of 34 is the row height 36 minus its 2-point height.
TEST_F(MenuTest, TabsAreSpreadEvenlyWhenTheyFitElseSetThirtyPointsApart) {
  auto uniform = menu(true);
  EXPECT_EQ(xs(*uniform), (std::vector<double>{50, 140, 230}));
  EXPECT_EQ(uniform->scrollView()->contentSize().width, 280);
  auto packed = menu(false);
  EXPECT_EQ(xs(*packed), (std::vector<double>{8, 78, 148}));
  EXPECT_EQ(packed->scrollView()->contentSize().width, 198);
  // The indicator sits at the bottom of the 36-point row, under the first tab.
  EXPECT_EQ(packed->indicatorView()->frame(), ui::Rect(8, 34, 40, 2));
  EXPECT_EQ(packed->indicatorView()->alpha(), 1);
}

// The skin tint is set before the menu is built. A reload then replaces any indicator tint set by
// hand with it and also uses it for each selected title.
TEST_F(MenuTest, AReloadGivesTheSkinTintToSelectedTitlesAndTheIndicator) {
  TVQSkinTintColor() = ui::Color::rgb255(227, 0, 37);
  auto m = menu(true);
  m->setIndicatorTintColor(ui::Color::rgb255(0, 0, 255));
  EXPECT_EQ(m->indicatorView()->backgroundColor(), ui::Color::rgb255(0, 0, 255));
  m->reloadData();
  EXPECT_EQ(m->indicatorView()->backgroundColor(), ui::Color::rgb255(227, 0, 37));
  EXPECT_EQ(m->menuButtonAtIndex(1)->titleColor(ui::ControlState::Selected), ui::Color::rgb255(227, 0, 37));
}

// The third argument of setSelectedIndex decides whether the delegate is told. It is true at the
// start but has no effect because index 0 is already current, and false at the end, as in a pager
// swipe. A tap selects its button at once, but the delegate hears of it only after settling.
TEST_F(MenuTest, SelectingMovesTheIndicatorAndOnlyTapsOnOtherTabsTellTheDelegate) {
  auto m = menu(false);
  auto recorder = std::make_shared<MenuRecorder>();
  m->delegate = recorder;
  m->setSelectedIndex(0, true, true);  // the current one: nothing
  m->menuButtonAtIndex(0)->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  settle();
  EXPECT_TRUE(recorder->selections.empty());

  m->menuButtonAtIndex(2)->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_TRUE(m->menuButtonAtIndex(2)->isSelected());
  EXPECT_FALSE(m->menuButtonAtIndex(0)->isSelected());
  settle();
  EXPECT_EQ(recorder->selections, std::vector<size_t>{2});
  // 148 is the third packed tab's left edge, so the indicator has moved under the tapped tab.
  EXPECT_EQ(m->indicatorView()->frame().origin.x, 148);
  m->setSelectedIndex(1, true, false);  // what a pager's swipe does
  settle();
  EXPECT_EQ(recorder->selections.size(), 1u);
  EXPECT_EQ(m->selectedIndex(), 1u);
}

// Six default-font tabs overflow a 150-point menu. Unlike the fixture's menus, shadows are left at
// their default here.
TEST_F(MenuTest, EdgeShadowsShowWhereMoreTabsLie) {
  auto narrow = TabScrollMenu::make(ui::Rect(0, 0, 150, 36));
  for (int i = 0; i < 6; ++i) {
    narrow->menus.push_back(TVQGameTabItem::initailzerTabItemWithTitle("栏目", std::nullopt));
  }
  window->addSubview(narrow);
  narrow->reloadData();
  auto scroll = narrow->scrollView();
  EXPECT_TRUE(narrow->leftShadowView()->isHidden());
  EXPECT_FALSE(narrow->rightShadowView()->isHidden());
  // The largest offset, contentSize width minus bounds width, shows the last tab, so only the left
  // shadow should remain.
  scroll->setContentOffset(ui::Point(scroll->contentSize().width - scroll->bounds().size.width, 0));
  EXPECT_FALSE(narrow->leftShadowView()->isHidden());
  EXPECT_TRUE(narrow->rightShadowView()->isHidden());

  auto wide = TabScrollMenu::make(ui::Rect(0, 0, 320, 36));
  wide->menus.push_back(TVQGameTabItem::initailzerTabItemWithTitle("一个", std::nullopt));
  window->addSubview(wide);
  wide->reloadData();
  EXPECT_TRUE(wide->leftShadowView()->isHidden());
  EXPECT_TRUE(wide->rightShadowView()->isHidden());
}

// The main screen is set first because the grid's frame and button centres are checked against a
// 320-point width.
TEST_F(MenuTest, TheCategoryGridPlacesThreeToARowAndReportsTheTappedTitle) {
  ui::Screen::setMain(ui::Size(320, 568), 2);
  auto grid = TVQCategoryView::make({"全部", "攻略", "同人", "闲聊"});
  EXPECT_EQ(grid->frame().size.height, 111);
  auto fourth = std::dynamic_pointer_cast<ui::Button>(grid->subviews()[3]);
  // The fourth title starts the second row. Its x is 15 plus half of one third of 260, about
  // 58.33, the centre of the first column.
  EXPECT_EQ(fourth->center(), ui::Point(15 + (320 - 60) / 6.0, 79));
  EXPECT_EQ(grid->selectedBtn().get(), grid->subviews()[0].get());
  std::vector<std::pair<std::string, long>> picked;
  grid->setCompletionBlock([&](const std::string& title, long index) { picked.emplace_back(title, index); });
  fourth->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_EQ(picked, (std::vector<std::pair<std::string, long>>{{"闲聊", 3}}));
  EXPECT_FALSE(std::dynamic_pointer_cast<ui::Button>(grid->subviews()[0])->isSelected());
}

// ---- A pager ----------------------------------------------------------------------------

class PageA : public ui::ViewController {};
class PageB : public ui::ViewController {};

// For each dictionary, setupTabItems appends to both items and children. The menu is then given
// the items and reloaded, so its tabs match the pages returned.
class NewsPager : public TVQBasePagerTabViewController {
 public:
  std::vector<ui::ViewControllerPtr> childViewControllersForPagerTabStrip(ui::PagerTabStripViewController&) override {
    std::vector<std::shared_ptr<TabItem>> items;
    std::vector<ui::ViewControllerPtr> children;
    for (const auto& tab : std::vector<TabDictionary>{{{"title", "资讯"}, {"className", "PageA"}, {"eventID", "109"}},
                                                      {{"title", "视频"}, {"className", "PageB"}, {"eventID", "96"}},
                                                      {{"title", "活动"}, {"className", "PageA"}, {"eventID", "0"}}}) {
      setupTabItems(items, children, tab);
    }
    tabScrollMenu()->menus = items;
    tabScrollMenu()->reloadData();
    return children;
  }
};

// Both page classes are registered before the pager becomes root, because its children are made
// from the className strings when it loads.
TEST_F(MenuTest, APagersMenuFollowsSwipesAndATapMovesThePagerOnce) {
  ui::ViewController::registerClass<PageA>("PageA");
  ui::ViewController::registerClass<PageB>("PageB");
  auto pager = std::make_shared<NewsPager>();
  std::vector<size_t> blocks;
  pager->PageIndexChangedBlock = [&](size_t index) { blocks.push_back(index); };
  window->setRootViewController(pager);
  settle();
  ASSERT_EQ(pager->pagerTabStripChildViewControllers().size(), 3u);
  auto tab = UIViewControllerTVQTabItemProtocol::tabItem(*pager->pagerTabStripChildViewControllers()[1]);
  ASSERT_TRUE(tab);
  EXPECT_EQ(tab->eventId, "96");
  auto menu = pager->tabScrollMenu();
  EXPECT_EQ(menu->frame().size.height, 36);

  // A swipe to the second page selects tab 1 without telling anyone.
  auto container = pager->containerView();
  // A drag of 70% of the container's width to the left in 0.3 seconds is enough to land on the
  // next page.
  container->simulateDrag(ui::Point(-container->bounds().size.width * 0.7, 0), 0.3);
  settle(1);
  EXPECT_EQ(pager->currentIndex(), 1u);
  EXPECT_EQ(menu->selectedIndex(), 1u);
  EXPECT_TRUE(blocks.empty());

  // A tap on the third tab moves the pager there and calls the block once.
  menu->menuButtonAtIndex(2)->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  settle(1);
  EXPECT_EQ(pager->currentIndex(), 2u);
  EXPECT_EQ(blocks, std::vector<size_t>{2});
  EXPECT_EQ(menu->selectedIndex(), 2u);
  EXPECT_TRUE(pager->shouldUpdateButtonBarView);  // on again once the move has ended
}

// NoSuchPage is never registered, so its tab still gets a menu item while no child is made for it.
class ChatPager : public BHBasePagerTabViewController {
 public:
  std::vector<ui::ViewControllerPtr> childViewControllersForPagerTabStrip(ui::PagerTabStripViewController&) override {
    std::vector<std::shared_ptr<TabItem>> items;
    std::vector<ui::ViewControllerPtr> children;
    for (const auto& tab : std::vector<TabDictionary>{{{"title", "会话"}, {"className", "PageA"}},
                                                      {{"title", "好友"}, {"className", "NoSuchPage"}},
                                                      {{"title", "群组"}, {"className", "PageB"}}}) {
      setupTabItems(items, children, tab);
    }
    tabScrollMenu()->menus = items;
    tabScrollMenu()->reloadData();
    return children;
  }
};

// Three menu items but only two children show that the unregistered entry is skipped for pages
// only. These tabs are plain TabItems carrying this pager's own green and grey colours instead of
// the skin tint.
TEST_F(MenuTest, TheChatPagerHasPlainTabsInItsOwnColoursAndChildrenWithoutTabItems) {
  ui::ViewController::registerClass<PageA>("PageA");
  ui::ViewController::registerClass<PageB>("PageB");
  auto pager = std::make_shared<ChatPager>();
  window->setRootViewController(pager);
  settle();
  // A tab for every entry; a child only for the classes that exist, none with a tab item.
  auto menu = pager->tabScrollMenu();
  ASSERT_EQ(menu->menus.size(), 3u);
  ASSERT_EQ(pager->pagerTabStripChildViewControllers().size(), 2u);
  for (const auto& child : pager->pagerTabStripChildViewControllers()) {
    EXPECT_FALSE(UIViewControllerTVQTabItemProtocol::tabItem(*child));
  }
  EXPECT_FALSE(std::dynamic_pointer_cast<TVQGameTabItem>(menu->menus[0]));
  EXPECT_EQ(menu->menus[0]->titleSelectedColor, ui::Color::rgb255(51, 194, 190));
  EXPECT_EQ(menu->indicatorTintColor(), ui::Color::rgb255(51, 195, 190));
  EXPECT_EQ(menu->backgroundColor(), ui::Color::rgb255(241, 241, 241));
}

}  // namespace
