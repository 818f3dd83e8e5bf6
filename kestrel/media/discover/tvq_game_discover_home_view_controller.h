#pragma once
// The discover tab's root (news, videos, activities) and the video home pager (hot now,
// animation). Both remember the page shown when a video player opens
// ("TVQGameRecordPageIndexNotificationKey") and show it again when they reappear; the discover
// pager also sends a statistics event for each page shown and colours its tab menu in the
// running skin's tint.
#include <vector>

#include "kestrel/uikit/controllers/tvq_base_pager_tab_controllers.h"

// What both pagers share: the fixed page list and the recorded page.
class TVQGameRecordingPagerViewController : public TVQBasePagerTabViewController {
 public:
  explicit TVQGameRecordingPagerViewController(std::vector<TabDictionary> pages) : pages_(std::move(pages)) {}
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  std::vector<ui::ViewControllerPtr> childViewControllersForPagerTabStrip(ui::PagerTabStripViewController&) override;

 protected:
  virtual void willBuildPages() {}

 private:
  std::vector<TabDictionary> pages_;
};

class TVQGameDiscoverHomeViewController : public TVQGameRecordingPagerViewController {
 public:
  TVQGameDiscoverHomeViewController();
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void updateIndicatorToViewController(ui::PagerTabStripViewController& pager, const ui::ViewControllerPtr& to,
                                       const ui::ViewControllerPtr& from) override;

 protected:
  void willBuildPages() override;
};

class TVQGameVideoHomeViewController : public TVQGameRecordingPagerViewController {
 public:
  TVQGameVideoHomeViewController();
};
