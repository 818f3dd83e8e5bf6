/*
 * Drives the pager screens. It builds a tab menu lazily over the view, creates children by class
 * name from tab dictionaries, and keeps the menu selection and the shown page in step in both
 * directions. shouldUpdateButtonBarView is the shared flag between the two directions: a menu tap
 * clears it, so the pager's own indicator reports do not move the menu during the move, and the
 * end of the container's scrolling animation sets it again. On appearance, and on an account
 * change while shown, each loaded page that follows the account is asked to recheck it. A
 * notification records the current page index, and restoreRecordedPage moves back to that page
 * once.
 */
#include "kestrel/uikit/controllers/tvq_base_pager_tab_controllers.h"

#include <algorithm>

#include "kestrel/core/helpers/account_change.h"
#include "kestrel/core/skin/theme_colors.h"
#include "kestrel/uikit/controllers/tvq_base_list_controllers.h"
#include "platform/base/notification_center.h"
#include "platform/ui/scroll/scroll_view.h"
#include "platform/ui/window/screen.h"

namespace {
// A missing key gives an empty string instead of failing, so a dictionary without "title" yields a
// tab with an empty title.
std::string valueOf(const TabDictionary& item, const char* key) {
  auto it = item.find(key);
  return it == item.end() ? std::string() : it->second;
}
}  // namespace

TVQBasePagerTabViewController::TVQBasePagerTabViewController() = default;

TVQBasePagerTabViewController::~TVQBasePagerTabViewController() {
  // Removes the registration made in observeRecordPageIndex, which is keyed on this pointer.
  base::NotificationCenter::defaultCenter().removeObserver(this);
}

void TVQBasePagerTabViewController::setup() {
  shouldUpdateButtonBarView = true;
  // Both values are set before the pager's own viewDidLoad runs. This override point is where
  // subclasses change them.
  setSkipIntermediateViewControllers(false);
}

void TVQBasePagerTabViewController::viewWillAppear(bool animated) {
  ui::PagerTabStripViewController::viewWillAppear(animated);
  followAccountOnPages();
}

void TVQBasePagerTabViewController::followAccountOnPages() {
  for (const auto& page : pagerTabStripChildViewControllers()) {
    // Pages whose view is not loaded are skipped, so no view is loaded here. Such a page records
    // the current account in its own viewDidLoad anyway.
    if (auto follows = std::dynamic_pointer_cast<FollowsAccount>(page); follows && page->isViewLoaded()) {
      follows->followAccount();
    }
  }
}

void TVQBasePagerTabViewController::viewDidLoad() {
  // A constructor cannot reach a subclass's override: setup runs here, before the pager reads
  // what it sets.
  setup();
  // Account changes reach the pages at once only while the pager stands appeared; otherwise the
  // viewWillAppear pass catches up. The handler receives the pager registered here, which is why
  // the static_cast back to this class matches.
  AccountChange::observe(sharedAs<ui::ViewController>(), [](ui::ViewController& pager) {
    if (pager.appearanceState() != ui::AppearanceState::Appeared) return;
    static_cast<TVQBasePagerTabViewController&>(pager).followAccountOnPages();
  });
  ui::PagerTabStripViewController::viewDidLoad();
  // Content starts below the bars rather than under them.
  setEdgesForExtendedLayout(ui::RectEdge::None);
  view()->setBackgroundColor(ui::Color::white());
}

ui::Color TVQBasePagerTabViewController::menuIndicatorColor() const {
  return UIColorTVQUtilities::colorFromHexRGB("33c3be");
}

ui::Color TVQBasePagerTabViewController::menuBackgroundColor() const {
  return UIColorTVQUtilities::colorFromHexRGB("f1f1f1");
}

const std::shared_ptr<TabScrollMenu>& TVQBasePagerTabViewController::tabScrollMenu() {
  // The menu is built once, on first read, as wide as the view is at that moment and kMenuHeight
  // tall. Later reads return the same menu unless setTabScrollMenu has replaced it.
  if (!menu_) {
    auto root = view();
    menu_ = TabScrollMenu::make(ui::Rect(0, 0, root->bounds().size.width, kMenuHeight));
    menu_->shouldUniformizeMenus = true;
    menu_->hasShadowForBoth = false;
    menu_->tabIndicatorPositionType = TabIndicatorPosition::Bottom;
    // The menu reports taps to this pager through scrollMenuDidSelected.
    menu_->delegate = std::dynamic_pointer_cast<TabScrollMenuDelegate>(shared_from_this());
    menu_->setIndicatorTintColor(menuIndicatorColor());
    menu_->setBackgroundColor(menuBackgroundColor());
    root->addSubview(menu_);  // over the pager's container
  }
  return menu_;
}

void TVQBasePagerTabViewController::setupTabItems(std::vector<std::shared_ptr<TabItem>>& tabItems,
                                                  std::vector<ui::ViewControllerPtr>& childViewControllers,
                                                  const TabDictionary& item) {
  // eventID is passed only when the key is present. A key that is present but holds an empty value
  // still gives an optional holding an empty string, not nullopt.
  auto eventID = item.count("eventID") ? std::optional<std::string>(valueOf(item, "eventID")) : std::nullopt;
  auto tab = TVQGameTabItem::initailzerTabItemWithTitle(valueOf(item, "title"), eventID);
  // The child gets the same tab item that goes into tabItems. When no controller is created for
  // the class name, the tab item is still appended, without a child.
  if (auto child = ui::ViewController::create(valueOf(item, "className"))) {
    UIViewControllerTVQTabItemProtocol::setTabItem(*child, tab);
    childViewControllers.push_back(child);
  }
  tabItems.push_back(tab);
}

void TVQBasePagerTabViewController::updateSelectedIndex(size_t index) {
  // This does nothing until the menu exists, and it never builds the menu.
  if (menu_) menu_->setSelectedIndex(index, true, false);
}

void TVQBasePagerTabViewController::observeRecordPageIndex() {
  // The block holds only a weak pointer, so a notification that arrives after the pager is gone
  // does nothing and does not keep the pager alive.
  std::weak_ptr<TVQBasePagerTabViewController> weak =
      std::dynamic_pointer_cast<TVQBasePagerTabViewController>(shared_from_this());
  base::NotificationCenter::defaultCenter().addObserver(this, kRecordPageIndexNotificationName, nullptr,
                                                        [weak](const base::Notification&) {
                                                          if (auto self = weak.lock()) self->recordPageIndexAction();
                                                        });
}

void TVQBasePagerTabViewController::recordPageIndexAction() {
  shouldResetContentOffset = true;
  // Records the shown index and arms a one-shot restore for the next restoreRecordedPage.
  recordPageIndex = static_cast<long>(currentIndex());
}

std::optional<size_t> TVQBasePagerTabViewController::restoreRecordedPage() {
  if (!shouldResetContentOffset) return std::nullopt;
  shouldResetContentOffset = false;
  // A recorded index out of range clears the request without moving. For example, index 3 after
  // the pager has dropped to three pages (0 to 2) is out of range.
  if (recordPageIndex < 0 || static_cast<size_t>(recordPageIndex) >= pagerTabStripChildViewControllers().size()) {
    return std::nullopt;
  }
  const auto index = static_cast<size_t>(recordPageIndex);
  moveToViewControllerAtIndex(index, false);
  if (auto container = containerView()) {
    // Each page is one screen wide, so page 2 sits at x = 2 × screen width, which is 750 on a
    // 375-point-wide screen.
    container->setContentOffset(ui::Point(static_cast<double>(index) * ui::Screen::main().bounds().width(), 0), true);
  }
  return index;
}

void TVQBasePagerTabViewController::scrollMenuDidSelected(TabScrollMenu&, size_t menuIndex) {
  // The flag is cleared so the indicator reports the pager sends while moving to the tapped page
  // do not select other tabs on the way. scrollViewDidEndScrollingAnimation sets it again.
  shouldUpdateButtonBarView = false;
  moveToViewControllerAtIndex(menuIndex, true);
  if (PageIndexChangedBlock) PageIndexChangedBlock(menuIndex);
}

void TVQBasePagerTabViewController::updateIndicatorToViewController(ui::PagerTabStripViewController&,
                                                                    const ui::ViewControllerPtr& to,
                                                                    const ui::ViewControllerPtr&) {
  if (!shouldUpdateButtonBarView) return;
  const auto& pages = pagerTabStripChildViewControllers();
  // The destination is found by pointer among the pager's children. A page that is not held there
  // leaves the menu unchanged.
  auto it = std::find(pages.begin(), pages.end(), to);
  if (it != pages.end()) updateSelectedIndex(static_cast<size_t>(it - pages.begin()));
}

void TVQBasePagerTabViewController::scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) {
  ui::PagerTabStripViewController::scrollViewDidEndScrollingAnimation(scrollView);
  // Only the end of the container's own animation re-enables menu updates. The end of any other
  // scroll view's animation that reaches this method leaves the flag as it is.
  if (&scrollView == containerView().get()) shouldUpdateButtonBarView = true;
}

void BHBasePagerTabViewController::setupTabItems(std::vector<std::shared_ptr<TabItem>>& tabItems,
                                                 std::vector<ui::ViewControllerPtr>& childViewControllers,
                                                 const TabDictionary& item) {
  // Builds plain tab items with fixed colours and a 15-point system font, and never attaches a tab
  // item to the child.
  auto tab = std::make_shared<TabItem>();
  tab->title = valueOf(item, "title");
  tab->titleNormalColor = ui::Color::rgb255(51, 51, 51);
  tab->titleSelectedColor = ui::Color::rgb255(51, 194, 190);
  tab->titleFont = ui::Font::system(15);
  if (auto child = ui::ViewController::create(valueOf(item, "className"))) childViewControllers.push_back(child);
  tabItems.push_back(tab);
}

ui::Color BHBasePagerTabViewController::menuIndicatorColor() const { return ui::Color::rgb255(51, 195, 190); }

ui::Color BHBasePagerTabViewController::menuBackgroundColor() const { return ui::Color::rgb255(241, 241, 241); }
