/*
 * Builds the personal centre's two-page screens, whose pages switch through a segmented control
 * set as the navigation bar's title view. A pager's childViewControllersForPagerTabStrip turns its
 * page configuration into pages and the control. A change on the control reaches
 * segmentedControlChange through a weak-pointer closure, which moves the pager and sends a
 * statistics event. updateIndicatorToViewController maps a page the pager shows back to its
 * segment. The base class keeps the page list, the control and two event names, and the comments
 * and likes screens only supply these through its constructor; the channels screen repeats the
 * same flow on the plain pager with fixed pages.
 */
#include "kestrel/personal/centre/tvq_game_personal_segment_pagers.h"

#include <algorithm>

#include "kestrel/core/statistics/tvq_game_statics_manager.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/menu/tab_items.h"
#include "kestrel/uikit/navigation/page_names.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/image/image.h"
#include "platform/ui/scroll/scroll_view.h"

namespace {

using Base = TVQGamePersonalBasicSegmentController;

// The index of `to` among the pager's pages, or the page count.
size_t personalPageIndexOf(ui::PagerTabStripViewController& pager, const ui::ViewControllerPtr& to) {
  const auto& pages = pager.pagerTabStripChildViewControllers();
  // std::find yields end() when `to` is absent, so the result is then the page count, e.g. 2 for
  // two pages. updateSelectedIndex rejects any index not below the segment count, so a page
  // outside the list leaves the selection as it is.
  return static_cast<size_t>(std::find(pages.begin(), pages.end(), to) - pages.begin());
}

// Builds the pages of `config` through the pager's tab-item rule and the segmented control over them.
std::vector<ui::ViewControllerPtr> buildPersonalPages(TVQBasePagerTabViewController& pager,
                                                      const std::vector<TabDictionary>& config,
                                                      std::shared_ptr<ui::SegmentedControl>& control,
                                                      std::function<void()> changed) {
  std::vector<std::shared_ptr<TabItem>> tabItems;
  std::vector<ui::ViewControllerPtr> pages;
  // Each configuration entry goes to setupTabItems with both vectors, in configuration order, so
  // the pages and segments follow that order.
  for (const auto& item : config) pager.setupTabItems(tabItems, pages, item);
  std::vector<std::string> titles;
  // Segment i takes the title of tabItems[i]. The control is written through the reference, so the
  // caller's member holds it before the pages are returned.
  for (const auto& tab : tabItems) titles.push_back(tab->title);
  control = makePersonalSegmentedControl(pager, titles, std::move(changed));
  return pages;
}

}  // namespace

std::shared_ptr<ui::SegmentedControl> makePersonalSegmentedControl(ui::ViewController& pager,
                                                                   const std::vector<std::string>& titles,
                                                                   std::function<void()> changed) {
  // This sets the appearance tint shared by every bar button item, not only this pager's. The base
  // class sets it back to black in viewWillDisappear; the channels screen does not.
  ui::BarButtonItem::appearance().tintColor = ui::Color::white(0.603);
  auto control = ui::SegmentedControl::make(titles);
  // Each segment is 80 points wide, with a minimum of one segment: two titles give a 160 by 29
  // frame, and an empty title list still gives 80.
  control->setFrame(ui::Rect(0, 0, 80.0 * static_cast<double>(std::max<size_t>(titles.size(), 1)), 29));
  // The unselected titles take the tint; the selected one is white on it.
  control->setTintColor(ui::Color::white(0.264));
  control->setSelectedSegmentIndex(0);
  // The target keeps the callback. An empty callback is skipped, so a change then only moves the
  // selection.
  control->addTarget([changed = std::move(changed)](ui::Control&, const ui::Event*) { if (changed) changed(); },
                     ui::ControlEvent::ValueChanged);
  // Setting the control as the title view is what puts it on screen; the returned pointer is the
  // same object.
  pager.navigationItem()->setTitleView(control);
  return control;
}

// ---- The base -----------------------------------------------------------------------------

void Base::viewDidLoad() {
  TVQBasePagerTabViewController::viewDidLoad();
  observeRecordPageIndex();
  // With scrolling off, swipes do not change the page and only the control does. A missing
  // container is tolerated.
  if (containerView()) containerView()->setScrollEnabled(false);
  setDefaultBackBarItem();
}

void Base::viewWillAppear(bool animated) {
  TVQBasePagerTabViewController::viewWillAppear(animated);
  // A recorded index, when there is one, becomes the selected segment; an index past the segments
  // is ignored by updateSelectedIndex.
  if (auto index = restoreRecordedPage()) updateSelectedIndex(*index);
  // The pagers of the personal centre show the navigation bar the personal tab hides.
  if (auto navigation = navigationController(); navigation && firstSegmentEvent_) navigation->setNavigationBarHidden(false, animated);
}

void Base::viewWillDisappear(bool animated) {
  TVQBasePagerTabViewController::viewWillDisappear(animated);
  // This undoes the grey tint that makePersonalSegmentedControl set for all bar button items.
  ui::BarButtonItem::appearance().tintColor = ui::Color::black();
}

std::vector<ui::ViewControllerPtr> Base::childViewControllersForPagerTabStrip(ui::PagerTabStripViewController&) {
  // The closure stored in the control holds only a weak pointer, because the control is owned by
  // this controller and a strong capture would keep both alive. shared_from_this requires the
  // controller to be held by a shared_ptr already.
  std::weak_ptr<Base> weak = std::dynamic_pointer_cast<Base>(shared_from_this());
  return buildPersonalPages(*this, childControllersConfigDictionaryArray, segmentedControl_, [weak] {
    if (auto self = weak.lock()) self->segmentedControlChange();
  });
}

void Base::updateIndicatorToViewController(ui::PagerTabStripViewController& pager, const ui::ViewControllerPtr& to,
                                           const ui::ViewControllerPtr&) {
  updateSelectedIndex(personalPageIndexOf(pager, to));
}

void Base::segmentedControlChange() {
  // A missing control or a selected index of -1 (no segment) neither moves the pager nor sends an
  // event.
  if (!segmentedControl_ || segmentedControl_->selectedSegmentIndex() < 0) return;
  moveToViewControllerAtIndex(static_cast<size_t>(segmentedControl_->selectedSegmentIndex()), true);
  // Segment 0 sends the first event and any other segment sends the other. A null name, as after
  // the default constructor, sends nothing.
  const char* event = segmentedControl_->selectedSegmentIndex() == 0 ? firstSegmentEvent_ : otherSegmentEvent_;
  if (event) TVQGameStaticsManager::sharedManager()->event(event);
}

void Base::updateSelectedIndex(size_t index) {
  // The index is checked against the segment count before the signed cast, so the page count
  // returned by personalPageIndexOf never selects a segment.
  if (segmentedControl_ && index < segmentedControl_->numberOfSegments()) {
    segmentedControl_->setSelectedSegmentIndex(static_cast<long>(index));
  }
}

void Base::setDefaultBackBarItem() { UIViewControllerBackBarItem::setDefaultBackBarItem(*this); }

void Base::backClicked() { UIViewControllerBackBarItem::backClicked(*this); }

void Base::setupClearallRightButtonItem() {
  // As in the page builder, a weak capture keeps the bar item from holding the controller.
  // clearAllDataSource does nothing unless a subclass overrides it.
  std::weak_ptr<Base> weak = std::dynamic_pointer_cast<Base>(shared_from_this());
  navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withImage(
      ui::Image::named("icon_clearall_navigation_bar"), ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
        if (auto self = weak.lock()) self->clearAllDataSource();
      }));
}

// This removes any right item, including the clear-all one.
void Base::setupNoneRightButtonItem() { navigationItem()->setRightBarButtonItem(nullptr); }

// ---- Comments and likes ---------------------------------------------------------------------

TVQGamePersonalBasicSegmentController::TVQGamePersonalBasicSegmentController(const char* title, std::vector<TabDictionary> pages,
                                                                             const char* firstEvent, const char* otherEvent)
    : childControllersConfigDictionaryArray(std::move(pages)), firstSegmentEvent_(firstEvent), otherSegmentEvent_(otherEvent) {
  // The pages are kept as configuration only; they are built when the pager asks through
  // childViewControllersForPagerTabStrip.
  setTitle(title);
}

// Segment 0 reports MYComment_receive and segment 1 reports MYComment_send, each after the move.
TVQGamePersonalMyCommentsSegmentController::TVQGamePersonalMyCommentsSegmentController()
    : Base("我的评论",
           {{{"title", "收到的评论"}, {"className", page_names::kCommentsReceived}},
            {{"title", "发出的评论"}, {"className", page_names::kCommentsSent}}},
           "MYComment_receive", "MYComment_send") {}

TVQGameCommunityAppreciationsSegmentController::TVQGameCommunityAppreciationsSegmentController()
    : Base("我的赞",
           {{{"title", "收到的赞"}, {"className", page_names::kLikesReceived}},
            {{"title", "发出的赞"}, {"className", page_names::kLikesGiven}}},
           "MYLiked_receive", "MYLiked_send") {}

// ---- My channels ----------------------------------------------------------------------------

TVQGameChannelsHomeViewController::TVQGameChannelsHomeViewController() { setTitle("我的频道"); }

void TVQGameChannelsHomeViewController::viewDidLoad() {
  TVQBasePagerTabViewController::viewDidLoad();
  // Unlike the base, the container's scrolling is left as the pager sets it, and
  // updateIndicatorToViewController keeps the control on the page shown.
  UIViewControllerBackBarItem::setDefaultBackBarItem(*this);
}

void TVQGameChannelsHomeViewController::viewWillAppear(bool animated) {
  TVQBasePagerTabViewController::viewWillAppear(animated);
  // The navigation controller's view is painted white on every appearance, and nothing here
  // restores it.
  if (auto navigation = navigationController()) navigation->view()->setBackgroundColor(ui::Color::white());
}

std::vector<ui::ViewControllerPtr> TVQGameChannelsHomeViewController::childViewControllersForPagerTabStrip(
    ui::PagerTabStripViewController&) {
  std::weak_ptr<TVQGameChannelsHomeViewController> weak =
      std::dynamic_pointer_cast<TVQGameChannelsHomeViewController>(shared_from_this());
  // Both pages use the same page class and differ only in their "eventID" value; titles come from
  // the tab items as in the base.
  return buildPersonalPages(*this,
                            {{{"title", "我参与的"}, {"className", page_names::kChannelsJoinedOrCreated}, {"eventID", "1"}},
                             {{"title", "我创建的"}, {"className", page_names::kChannelsJoinedOrCreated}, {"eventID", "0"}}},
                            segmentedControl_, [weak] {
                              if (auto self = weak.lock()) self->segmentedControlChange();
                            });
}

void TVQGameChannelsHomeViewController::updateIndicatorToViewController(ui::PagerTabStripViewController& pager,
                                                                        const ui::ViewControllerPtr& to,
                                                                        const ui::ViewControllerPtr&) {
  updateSelectedIndex(personalPageIndexOf(pager, to));
}

void TVQGameChannelsHomeViewController::segmentedControlChange() {
  if (!segmentedControl_ || segmentedControl_->selectedSegmentIndex() < 0) return;
  const long index = segmentedControl_->selectedSegmentIndex();
  // Here the event is sent before the move, the reverse of the base: index 0 sends MYCHN_Engage
  // and any other index sends MYCHN_Creat.
  TVQGameStaticsManager::sharedManager()->event(index != 0 ? "MYCHN_Creat" : "MYCHN_Engage");
  moveToViewControllerAtIndex(static_cast<size_t>(index), true);
}

void TVQGameChannelsHomeViewController::updateSelectedIndex(size_t index) {
  // This is the same bound check as the base, so an index not found among the pages is ignored.
  if (segmentedControl_ && index < segmentedControl_->numberOfSegments()) {
    segmentedControl_->setSelectedSegmentIndex(static_cast<long>(index));
  }
}
