#pragma once
// Pager screens: a 36-point tab menu over the top and one list per tab paging sideways under
// it. A pager's content is a list of tab dictionaries ("title", "className" and, for the app's
// pagers, "eventID"); each builds a tab item and a child created by class name.
//
// A tap on a tab moves the pager (and calls PageIndexChangedBlock); while that move runs the
// pager's own page reports do not move the menu. A swipe selects the tab without telling
// anyone.
//
// A pager that keeps its page while a video player covers it records the page shown when
// kRecordPageIndexNotificationName is posted and moves back to it when it reappears.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/uikit/menu/tab_scroll_menu.h"
#include "kestrel/uikit/navigation/tvq_game_navigation_manager.h"
#include "platform/ui/controllers/page_view_controller.h"

using TabDictionary = std::map<std::string, std::string>;

class TVQBasePagerTabViewController : public ui::PagerTabStripViewController, public TabScrollMenuDelegate {
 public:
  static constexpr double kMenuHeight = 36;
  TVQBasePagerTabViewController();
  ~TVQBasePagerTabViewController() override;
  void viewDidLoad() override;
  // Every page the pager holds with its view loaded follows an account switch as the pager
  // appears (FollowsAccount), the pages beside the shown one too; and at once, when the account
  // changes while the pager stands shown.
  void viewWillAppear(bool animated) override;
  // Called once, first thing in viewDidLoad: subclasses set their pager flags in an override.
  virtual void setup();
  // Every page held with its view loaded follows the current account (FollowsAccount).
  void followAccountOnPages();

  // Built on first read.
  const std::shared_ptr<TabScrollMenu>& tabScrollMenu();
  void setTabScrollMenu(std::shared_ptr<TabScrollMenu> menu) { menu_ = std::move(menu); }
  bool hasTabScrollMenu() const { return menu_ != nullptr; }

  std::function<void(size_t index)> PageIndexChangedBlock;
  bool shouldUpdateButtonBarView = true;

  // Appends the tab item of the dictionary and its child (when its class exists).
  virtual void setupTabItems(std::vector<std::shared_ptr<TabItem>>& tabItems,
                             std::vector<ui::ViewControllerPtr>& childViewControllers, const TabDictionary& item);
  void updateSelectedIndex(size_t index);

  // The recorded page: observeRecordPageIndex (in viewDidLoad) records the page shown at each
  // kRecordPageIndexNotificationName (recordPageIndexAction); restoreRecordedPage (in
  // viewWillAppear) moves back to it once after each record, scrolling the container to it, and
  // answers the page, or nothing when there was no record or the page is no more.
  void observeRecordPageIndex();
  void recordPageIndexAction();
  std::optional<size_t> restoreRecordedPage();
  long recordPageIndex = 0;
  bool shouldResetContentOffset = false;

  void scrollMenuDidSelected(TabScrollMenu& menu, size_t menuIndex) override;
  void updateIndicatorToViewController(ui::PagerTabStripViewController&, const ui::ViewControllerPtr& to,
                                       const ui::ViewControllerPtr& from) override;
  void scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) override;

 protected:
  // The menu's look (the chat pager's differs).
  virtual ui::Color menuIndicatorColor() const;
  virtual ui::Color menuBackgroundColor() const;
  std::shared_ptr<TabScrollMenu> menu_;
};

// The chat's conversation and friend pager: plain tab items in the chat's colours, children
// without tab items.
class BHBasePagerTabViewController : public TVQBasePagerTabViewController {
 public:
  void setupTabItems(std::vector<std::shared_ptr<TabItem>>& tabItems,
                     std::vector<ui::ViewControllerPtr>& childViewControllers, const TabDictionary& item) override;

 protected:
  ui::Color menuIndicatorColor() const override;
  ui::Color menuBackgroundColor() const override;
};
