#pragma once
// The paging bases of the app's lists: pulling down (or opening the screen) reloads page 0,
// scrolling more than 30 points past the end loads the next page, and the screen says when
// nothing more comes. A list screen implements loadDataSource for requestCurrentPage
// (0-based) and answers every load with one of the end calls.
//
// Flags are read in viewDidLoad: set them in the subclass's constructor (or before calling
// the base's viewDidLoad). The three variants: the table view controller's own table, a table
// added to a plain screen, and a collection view controller's grid (load-more off while a
// pull-down runs, on after every endPullDownRefreshing).
#include <functional>
#include <memory>
#include <string>

#include "kestrel/uikit/controllers/tvq_base_list_controllers.h"
#include "kestrel/uikit/refresh/refresh_control.h"
#include "kestrel/uikit/refresh/vr_refresh_header_view.h"

class BaseHttpResponseResult;

// The room a pager's tab menu takes above a list.
inline constexpr double kTabItemMenuHeight = 36;

class TVQBasePullDownRefreshTableViewController : public TVQBaseTableViewController {
 public:
  explicit TVQBasePullDownRefreshTableViewController(ui::TableViewStyle style = ui::TableViewStyle::Plain);
  ~TVQBasePullDownRefreshTableViewController() override;
  void viewDidLoad() override;

  bool hasTabItemMenu = false;
  bool pullDownRefreshed = true;
  bool loadMoreRefreshed = false;
  // A load-more that starts while a pull-down runs is ignored (and ended at once).
  bool shouldNeedControllRefresing = false;
  bool isPulldownrefresing = false;
  long long requestCurrentPage = 0;
  // How often the list started again from page 0 (resetDefaultPage): a reply to a load asked
  // before the latest start is for rows no longer shown.
  long long pageZeroStarts = 0;

  const std::shared_ptr<RefreshControl>& loadMoreControl() const { return loadMoreControl_; }
  std::shared_ptr<VRRefreshHeaderView> refreshHeader() const { return refreshHeader_.lock(); }

  virtual void startPullDownRefreshing();
  // A block that starts the pull-down again while the list lives (the tap of its network-failure
  // view): it holds the list weakly.
  std::function<void()> pullDownAgain();
  virtual void endPullDownRefreshing();
  virtual void endLoadMoreRefreshing();
  virtual void endMoreOverWithMessage(const std::string& message);
  virtual void endMoreOverWithRefreshButtonAndMessage(const std::string& message);
  void resetDefaultPage();
  virtual void handleLoadMoreError() {}
  // Fills the list from a community list reply: page 0 replaces the rows, later pages
  // append. The list ends when the rows held before this page reach the reply's
  // "data"."total". A failed reply steps the page back and leaves paging open.
  void handleSueccesWithListResponseResult(const std::shared_ptr<BaseHttpResponseResult>& result);

 protected:
  // The control's start block: the next page.
  void loadMoreStarted();
  std::shared_ptr<RefreshControl> loadMoreControl_;
  std::weak_ptr<VRRefreshHeaderView> refreshHeader_;
};

class TVQBaseCustomPullDownRefreshTableViewController : public TVQBaseCustomTableViewController {
 public:
  TVQBaseCustomPullDownRefreshTableViewController() = default;
  ~TVQBaseCustomPullDownRefreshTableViewController() override;
  void viewDidLoad() override;

  bool hasTabItemMenu = false;
  bool pullDownRefreshed = true;
  bool loadMoreRefreshed = false;
  long long requestCurrentPage = 0;

  const std::shared_ptr<RefreshControl>& loadMoreControl() const { return loadMoreControl_; }
  std::shared_ptr<VRRefreshHeaderView> refreshHeader() const { return refreshHeader_.lock(); }

  virtual void startPullDownRefreshing();
  virtual void endPullDownRefreshing();
  virtual void endLoadMoreRefreshing();
  virtual void endMoreOverWithMessage(const std::string& message);
  virtual void handleLoadMoreError() {}

 protected:
  std::shared_ptr<RefreshControl> loadMoreControl_;
  std::weak_ptr<VRRefreshHeaderView> refreshHeader_;
};

class TVQBasePullDownRefreshCollectionViewController : public TVQBaseCollectionViewController {
 public:
  explicit TVQBasePullDownRefreshCollectionViewController(ui::CollectionViewLayoutPtr layout = nullptr);
  ~TVQBasePullDownRefreshCollectionViewController() override;
  void viewDidLoad() override;

  bool hasTabItemMenu = false;
  bool pullDownRefreshed = true;
  // Whether load-more starts enabled (every endPullDownRefreshing enables it).
  bool loadMoreRefreshed = false;
  double contentTopInset = 0;
  long long requestCurrentPage = 0;

  const std::shared_ptr<RefreshControl>& loadMoreControl() const { return loadMoreControl_; }
  std::shared_ptr<VRRefreshHeaderView> refreshHeader() const { return refreshHeader_.lock(); }

  virtual void startPullDownRefreshing();
  virtual void endPullDownRefreshing();
  virtual void endLoadMoreRefreshing();
  virtual void endMoreOverWithMessage(const std::string& message);
  virtual void handleLoadMoreError() {}

 protected:
  std::shared_ptr<RefreshControl> loadMoreControl_;
  std::weak_ptr<VRRefreshHeaderView> refreshHeader_;
};

// The paging steps that end a list's load of `page` (the requestCurrentPage it was asked for),
// for any of the three bases: page 0 ends the pull-down, a later page the load-more. A later
// page that failed steps requestCurrentPage back (unless another page was asked since, or
// `stepBack` is off) so that the next load-more asks it again. A page that succeeded with the
// list holding `total` rows or more ends paging with `endMessage`; a failure says nothing of
// the total, so paging stays open.
template <class List>
void endListPage(List& list, long long page, bool succeeded, long long rows, long long total,
                 const std::string& endMessage, bool stepBack = true) {
  if (page != 0) {
    if (!succeeded && stepBack && list.requestCurrentPage == page) list.requestCurrentPage = page > 0 ? page - 1 : 0;
    list.endLoadMoreRefreshing();
  } else {
    list.endPullDownRefreshing();
  }
  if (succeeded && rows >= total) list.endMoreOverWithMessage(endMessage);
}
