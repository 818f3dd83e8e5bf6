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
#include <optional>
#include <string>

#include "kestrel/core/common/account_session.h"
#include "kestrel/uikit/controllers/tvq_base_list_controllers.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/refresh/refresh_control.h"
#include "kestrel/uikit/refresh/vr_refresh_header_view.h"

class BaseHttpResponseResult;

// The room a pager's tab menu takes above a list.
inline constexpr double kTabItemMenuHeight = 36;

// What a list's load asked for: its page, the list's generation then and the account then (a
// load carries the current account's token). Every list records it when it sends a load
// (listPageRequest) and hands it to its reply, which applies as that page and only while
// listReplyHolds; never read requestCurrentPage when a reply comes.
struct ListPageRequest {
  long long page = 0;
  long long generation = 0;
  std::optional<std::string> account;
};

class TVQBasePullDownRefreshTableViewController : public TVQBaseTableViewController {
 public:
  explicit TVQBasePullDownRefreshTableViewController(ui::TableViewStyle style = ui::TableViewStyle::Plain);
  ~TVQBasePullDownRefreshTableViewController() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  bool hasTabItemMenu = false;
  bool pullDownRefreshed = true;
  bool loadMoreRefreshed = false;
  // A load-more that starts while a pull-down runs is ignored (and ended at once).
  bool shouldNeedControllRefresing = false;
  bool isPulldownrefresing = false;
  long long requestCurrentPage = 0;
  // The list's generation: how often it started again from page 0 (resetDefaultPage). A reply
  // to a load asked in an older generation is for rows no longer shown (listReplyHolds).
  long long listGeneration = 0;
  // Whether a failed page 0 with no rows shows the network-failure view (endFirstPage).
  bool failureViewOverEmptyList = true;

  const std::shared_ptr<RefreshControl>& loadMoreControl() const { return loadMoreControl_; }
  std::shared_ptr<VRRefreshHeaderView> refreshHeader() const { return refreshHeader_.lock(); }

  virtual void startPullDownRefreshing();
  // Shown again for another account than the rows were loaded for: they load again.
  void reloadForAccount() override { startPullDownRefreshing(); }
  // A block that starts the pull-down again while the list lives (the tap of its network-failure
  // view): it holds the list weakly.
  std::function<void()> pullDownAgain();
  virtual void endPullDownRefreshing();
  virtual void endLoadMoreRefreshing();
  virtual void endMoreOverWithMessage(const std::string& message);
  virtual void endMoreOverWithRefreshButtonAndMessage(const std::string& message);
  void resetDefaultPage();
  virtual void handleLoadMoreError() {}
  // Fills the list from a community list reply to the load `asked`: page 0 replaces the rows,
  // later pages append. The list ends when the rows held before this page reach the reply's
  // "data"."total". A failed reply steps the page back and leaves paging open. A reply of an
  // older generation changes nothing (listReplyHolds).
  void handleSueccesWithListResponseResult(const ListPageRequest& asked,
                                           const std::shared_ptr<BaseHttpResponseResult>& result);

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
  void viewWillAppear(bool animated) override;

  bool hasTabItemMenu = false;
  bool pullDownRefreshed = true;
  bool loadMoreRefreshed = false;
  long long requestCurrentPage = 0;
  // Every pull-down starts a new generation (listReplyHolds).
  long long listGeneration = 0;
  // Whether a failed page 0 with no rows shows the network-failure view (endFirstPage).
  bool failureViewOverEmptyList = true;

  const std::shared_ptr<RefreshControl>& loadMoreControl() const { return loadMoreControl_; }
  std::shared_ptr<VRRefreshHeaderView> refreshHeader() const { return refreshHeader_.lock(); }

  virtual void startPullDownRefreshing();
  // The pull-down again while the list lives (the tap of its network-failure view).
  std::function<void()> pullDownAgain();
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
  void viewWillAppear(bool animated) override;

  bool hasTabItemMenu = false;
  bool pullDownRefreshed = true;
  // Whether load-more starts enabled (every endPullDownRefreshing enables it).
  bool loadMoreRefreshed = false;
  double contentTopInset = 0;
  long long requestCurrentPage = 0;
  // Every pull-down starts a new generation (listReplyHolds).
  long long listGeneration = 0;
  // Whether a failed page 0 with no rows shows the network-failure view (endFirstPage).
  bool failureViewOverEmptyList = true;

  const std::shared_ptr<RefreshControl>& loadMoreControl() const { return loadMoreControl_; }
  std::shared_ptr<VRRefreshHeaderView> refreshHeader() const { return refreshHeader_.lock(); }

  virtual void startPullDownRefreshing();
  // The pull-down again while the grid lives (the tap of its network-failure view).
  std::function<void()> pullDownAgain();
  virtual void endPullDownRefreshing();
  virtual void endLoadMoreRefreshing();
  virtual void endMoreOverWithMessage(const std::string& message);
  virtual void handleLoadMoreError() {}

 protected:
  std::shared_ptr<RefreshControl> loadMoreControl_;
  std::weak_ptr<VRRefreshHeaderView> refreshHeader_;
};

// What shows over a list once its load of page 0 ended: the network-failure view when it failed
// and the list shows none of its data (`nothingShown`; a tap pulls down again), nothing
// otherwise. A list whose rows are not all the page shows (a post's comments under the post)
// sets failureViewOverEmptyList off, and shows and hides the view itself.
template <class List>
void endFirstPage(List& list, bool succeeded, bool nothingShown) {
  if (!list.failureViewOverEmptyList) return;
  UIViewControllerAdditions::showLoadState(list, nothingShown, !succeeded, list.pullDownAgain());
}

// The showing a list's first page was last asked for (its load before its first showing counts
// for that showing), recorded by every start of a pull-down.
void markFirstPageAsked(ui::ViewController& list);
// Whether the list's first page was asked for the showing under way, answered, failed or not.
bool firstPageAskedThisShowing(const ui::ViewController& list);

// Whether the list's first page is asked and not yet answered (its header was begun from code or
// is refreshing), or was asked already for the showing under way, failed or not. A list shown
// meanwhile asks for no first page beside it: one tap that shows a list asks its first page once.
template <class List>
bool firstPageOut(const List& list) {
  auto header = list.refreshHeader();
  return (header && (header->isManualRefreshing() || header->state() == ui::RefreshViewState::Refreshing)) ||
         firstPageAskedThisShowing(list);
}

// Shown again over its network-failure view (its first page failed and it shows none of its
// data), a list asks its first page again by itself, unless showing it already started one (for
// another account); not on its first showing, whose first page was just asked
// (UIViewControllerAdditions::showsAgain). `appear` is the base's will-appear.
template <class List>
void appearAskingAgainIfFailed(List& list, const std::function<void()>& appear) {
  const bool askAgain = list.pullDownRefreshed && UIViewControllerAdditions::showsAgainOverNetFailure(list);
  const long long generation = list.listGeneration;
  appear();
  if (askAgain && generation == list.listGeneration) list.startPullDownRefreshing();
}

// The paging steps that end a list's load of `page` (the requestCurrentPage it was asked for),
// for any of the three bases: page 0 ends the pull-down, a later page the load-more. A later
// page that failed steps requestCurrentPage back (unless another page was asked since, or
// `stepBack` is off) so that the next load-more asks it again. A page that succeeded with the
// list holding `total` rows or more ends paging with `endMessage`; a failure says nothing of
// the total, so paging stays open.
//
// Page 0 also decides what shows over the list (endFirstPage): a list that failed to load and
// holds no rows shows the network-failure view, whose tap pulls down again.
template <class List>
void endListPaging(List& list, long long page, bool succeeded, bool stepBack = true) {
  if (page != 0) {
    if (!succeeded && stepBack && list.requestCurrentPage == page) list.requestCurrentPage = page > 0 ? page - 1 : 0;
    list.endLoadMoreRefreshing();
  } else {
    list.endPullDownRefreshing();
  }
}
template <class List>
void endListPage(List& list, long long page, bool succeeded, long long rows, long long total,
                 const std::string& endMessage, bool stepBack = true) {
  endListPaging(list, page, succeeded, stepBack);
  if (page == 0) endFirstPage(list, succeeded, rows == 0);
  if (succeeded && rows >= total) list.endMoreOverWithMessage(endMessage);
}

template <class List>
ListPageRequest listPageRequest(const List& list) {
  // The account the load goes for (a reply's reload is for the account the reply was asked for).
  return {list.requestCurrentPage, list.listGeneration, AskedAccount().account()};
}

// Whether a reply to `asked` still applies: the list has not started again from page 0 since,
// and the account it was asked for is still the current one. A reply that no longer applies is
// dropped with its spinner:
// - of an older generation: a load-more's footer stops (unless a newer load-more runs); a page
//   0's header belongs to the newer start, whose reply ends it;
// - asked for another account: it ends as a failed load (endListPage), its page asked again by
//   the next load.
template <class List>
bool listReplyHolds(List& list, const ListPageRequest& asked) {
  if (asked.generation != list.listGeneration) {
    const auto& control = list.loadMoreControl();
    if (asked.page != 0 && control && !control->isLoading()) list.endLoadMoreRefreshing();
    return false;
  }
  if (asked.account == AccountSession::currentAccountName()) return true;
  endListPaging(list, asked.page, false);
  return false;
}
