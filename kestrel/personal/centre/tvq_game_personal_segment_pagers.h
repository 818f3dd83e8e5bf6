#pragma once
// The personal centre's two-page screens switched by a segmented control in the navigation bar
// (no tab strip): the base TVQGamePersonalBasicSegmentController, the comments pager ("收到的评论",
// "发出的评论") and the likes pager ("收到的赞", "发出的赞") built on it, and the my-channels pager
// ("我参与的", "我创建的"), which stands on the UI kit pager directly and also changes page on a
// swipe. Main thread.
//
// The base: only the control changes the page (the container does not scroll); a back button;
// bar button items tinted grey (white 0.603) while the pages are built and black again once the
// screen disappears; and the page that was current when the video player opened is shown again
// when the screen returns ("TVQGameRecordPageIndexNotificationKey").
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kestrel/uikit/controllers/tvq_base_pager_tab_controllers.h"
#include "platform/ui/controls/segmented_control.h"

class TVQGamePersonalBasicSegmentController : public TVQBasePagerTabViewController {
 public:
  TVQGamePersonalBasicSegmentController() = default;
  // A pager with its title, its pages and the statistics events of a change to the first page
  // and to another (sent after the move); such a pager also shows the navigation bar.
  TVQGamePersonalBasicSegmentController(const char* title, std::vector<TabDictionary> pages, const char* firstEvent,
                                        const char* otherEvent);

  // The pages in segment order ("title", "className", optional "eventID"); set by the subclass
  // before the view loads.
  std::vector<TabDictionary> childControllersConfigDictionaryArray;
  const std::shared_ptr<ui::SegmentedControl>& segmentedControl() const { return segmentedControl_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  std::vector<ui::ViewControllerPtr> childViewControllersForPagerTabStrip(ui::PagerTabStripViewController&) override;
  void updateIndicatorToViewController(ui::PagerTabStripViewController&, const ui::ViewControllerPtr& to,
                                       const ui::ViewControllerPtr& from) override;

  // Moves to the selected segment's page, then sends the page's statistics event.
  virtual void segmentedControlChange();
  // Selects the segment of the page shown.
  virtual void updateSelectedIndex(size_t index);
  void setDefaultBackBarItem();
  void backClicked();
  void setupClearallRightButtonItem();
  void setupNoneRightButtonItem();
  // Nothing here; a subclass that shows the clear-all button overrides it.
  virtual void clearAllDataSource() {}

 private:
  std::shared_ptr<ui::SegmentedControl> segmentedControl_;
  const char* firstSegmentEvent_ = nullptr;
  const char* otherSegmentEvent_ = nullptr;
};

// Builds the segmented control of a personal pager over the tab items' titles: grey bar button
// tint while built, titles white 0.264 and (selected) white, segment 0, the navigation title view.
std::shared_ptr<ui::SegmentedControl> makePersonalSegmentedControl(ui::ViewController& pager,
                                                                   const std::vector<std::string>& titles,
                                                                   std::function<void()> changed);

// "我的评论".
class TVQGamePersonalMyCommentsSegmentController : public TVQGamePersonalBasicSegmentController {
 public:
  TVQGamePersonalMyCommentsSegmentController();
};

// "我的赞".
class TVQGameCommunityAppreciationsSegmentController : public TVQGamePersonalBasicSegmentController {
 public:
  TVQGameCommunityAppreciationsSegmentController();
};

// "我的频道": joined and created channels; a swipe changes the page too.
class TVQGameChannelsHomeViewController : public TVQBasePagerTabViewController {
 public:
  TVQGameChannelsHomeViewController();
  const std::shared_ptr<ui::SegmentedControl>& segmentedControl() const { return segmentedControl_; }
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  std::vector<ui::ViewControllerPtr> childViewControllersForPagerTabStrip(ui::PagerTabStripViewController&) override;
  void updateIndicatorToViewController(ui::PagerTabStripViewController&, const ui::ViewControllerPtr& to,
                                       const ui::ViewControllerPtr& from) override;
  void segmentedControlChange();
  void updateSelectedIndex(size_t index);

 private:
  std::shared_ptr<ui::SegmentedControl> segmentedControl_;
};
