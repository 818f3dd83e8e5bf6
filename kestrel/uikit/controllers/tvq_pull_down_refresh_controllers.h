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

  const std::shared_ptr<RefreshControl>& loadMoreControl() const { return loadMoreControl_; }
  std::shared_ptr<VRRefreshHeaderView> refreshHeader() const { return refreshHeader_.lock(); }

  virtual void startPullDownRefreshing();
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
