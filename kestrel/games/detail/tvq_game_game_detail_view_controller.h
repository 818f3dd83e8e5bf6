#pragma once
// A game's page: the game's row on top (picture, name, type and size, reward text, the
// open/download button) and below it a pager whose tabs the game's detail describes:
//   "api"/"gameCard"  the game's gift bags
//   "api"/"gameArea"  the game's news
//   "url"/"gameBbs"   the community channel whose id is the tab's url
//   "url"/any other   the tab's web page (TVQGameDetailWebViewController)
// A tab of any other kind is left out whole, title and page, so titles and pages stay aligned.
//
// The page starts from a game of the game list (header filled at once) or from a game that
// carries only its source code (header filled from the detail). It asks for the detail when it
// appears without one and no request is in flight; the pager is built once, from the first
// detail. A failed request, or a reply without a detail, shows the network-failure view, whose
// refresh asks again. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "kestrel/uikit/controllers/tvq_base_list_controllers.h"
#include "kestrel/uikit/controllers/tvq_base_pager_tab_controllers.h"
#include "kestrel/uikit/controllers/tvq_base_view_controller.h"
#include "kestrel/uikit/web/activity_web_view_controller.h"

class TVQGameGameDetailItem;
class TVQGameGameInfoItem;
class TVQGameGameTabItem;
class TVQGameGameTableViewCell;
class TVQGameTabItem;

class TVQGameDetailPagerTableViewController : public TVQBasePagerTabViewController {
 public:
  ~TVQGameDetailPagerTableViewController() override;
  // The page of one tab of `detail` (given `tabItem`), or null for a tab of unknown kind.
  static ui::ViewControllerPtr pageForTab(const TVQGameGameTabItem& tab, const std::shared_ptr<TVQGameTabItem>& tabItem,
                                          const std::shared_ptr<TVQGameGameDetailItem>& detail);
  std::vector<ui::ViewControllerPtr> childViewControllersForPagerTabStrip(ui::PagerTabStripViewController&) override;

  // Set before the view loads.
  std::shared_ptr<TVQGameGameDetailItem> gameDetailItem;
};

class TVQGameDetailWebViewController : public ActivityWebViewController, public BasePagerProtocol {
 public:
  static constexpr double kTopInset = 36;
  static constexpr double kBottomInset = 64;
  using ActivityWebViewController::ActivityWebViewController;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // A link tapped while shouldNewOpenFotClickAtWeb is set opens a new web page; everything else
  // loads in the tab (the script bridge does not answer here).
  bool shouldStartLoadWithRequest(ui::WebView& webView, const net::Request& request, ui::WebViewNavigationType type,
                                  bool mainFrame) override;

  std::shared_ptr<TVQGameTabItem> tabItem() const override { return tabItem_; }
  void setTabItem(std::shared_ptr<TVQGameTabItem> item) override { tabItem_ = std::move(item); }

  bool shouldNewOpenFotClickAtWeb = false;
  std::shared_ptr<TVQGameGameDetailItem> gameDetailItem;

 private:
  std::shared_ptr<TVQGameTabItem> tabItem_;
};

class TVQGameGameDetailViewController : public BaseViewController {
 public:
  // The header row's height; the pager starts under it.
  static constexpr double kHeaderHeight = 80;
  static std::shared_ptr<TVQGameGameDetailViewController> initWithGameInfoItem(std::shared_ptr<TVQGameGameInfoItem> item);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void backClicked();
  void loadDataSource();
  // Builds the pager from gameDetailItem (once).
  void setupDetailUI();

  std::shared_ptr<TVQGameGameInfoItem> gameInfoItem;
  std::shared_ptr<TVQGameGameDetailItem> gameDetailItem;
  std::shared_ptr<TVQGameGameTableViewCell> gameTableViewCell;
  std::shared_ptr<TVQGameDetailPagerTableViewController> detailPagerTableViewController;
  bool isLoading() const { return loading_; }

 private:
  void handleDetail(const std::shared_ptr<TVQGameGameDetailItem>& detail);
  bool loading_ = false;
};
