/*
 * Runs the three paging list bases: the table view controller's table, a table on a plain screen,
 * and a collection view controller's grid. Each viewDidLoad reserves room for a tab menu, attaches
 * a pull-down header that calls startPullDownRefreshing, and builds a load-more control that steps
 * requestCurrentPage up and calls loadDataSource. A pull-down sets the page to 0, starts a new
 * listGeneration and records the showing it was asked for, so replies to older loads are dropped.
 * The table base also parses community list replies itself in handleSueccesWithListResponseResult.
 */
#include "kestrel/uikit/controllers/tvq_pull_down_refresh_controllers.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "kestrel/core/models/json_model.h"
#include "kestrel/core/network/response_results.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/uikit/hud/tvq_refresh_view.h"
#include "platform/base/json.h"
#include "platform/base/run_loop.h"

namespace {

// Builds the header on the list; `refresh` is the owner's startPullDownRefreshing.
std::shared_ptr<VRRefreshHeaderView> attachHeader(const std::shared_ptr<ui::ScrollView>& list,
                                                  std::function<void()> refresh) {
  // The header takes the list's insets at this moment as its resting insets, so callers must set
  // the tab menu's inset before attaching it.
  auto header = VRRefreshHeaderView::make();
  header->attachToScrollView(list);
  header->setAction(std::move(refresh));
  header->setRestingInsets(list->contentInset());
  return header;
}

// Replaces only the top inset and keeps the other three; the scroll indicators get the same inset
// so they start below the menu.
void reserveTabMenu(ui::ScrollView& list, double top) {
  auto inset = list.contentInset();
  inset.top = top;
  list.setContentInset(inset);
  list.setScrollIndicatorInsets(inset);
}

// The controllers hold their header only weakly, so it is removed from its superview only if
// something else still keeps it.
void dropHeader(const std::weak_ptr<VRRefreshHeaderView>& weak) {
  if (auto header = weak.lock()) header->removeFromSuperview();
}

// The closure holds the controller weakly, so a call after the controller is gone does nothing.
// shared_from_this needs the controller to be owned by a shared_ptr already, so this is called
// from viewDidLoad and not from a constructor.
template <class Controller>
std::function<void()> weakCall(Controller* controller, void (Controller::*method)()) {
  std::weak_ptr<Controller> weak = std::dynamic_pointer_cast<Controller>(controller->shared_from_this());
  return [weak, method] {
    if (auto self = weak.lock()) ((*self).*method)();
  };
}

}  // namespace

namespace {
// Key of the associated value that stores the showing count for which page 0 was last asked.
constexpr const char* kFirstPageShowingKey = "kestrel.firstPageShowing";
// The showing under way, a load before the first showing counting for it.
long showingUnderWay(const ui::ViewController& list) { return std::max(1L, list.appearancesBegun()); }
}  // namespace

void markFirstPageAsked(ui::ViewController& list) { list.setAssociatedValue(kFirstPageShowingKey, showingUnderWay(list)); }

// False when nothing was ever marked. A later appearance raises the count, so a mark from an
// earlier showing no longer matches.
bool firstPageAskedThisShowing(const ui::ViewController& list) {
  const long* showing = list.associated<long>(kFirstPageShowingKey);
  return showing && *showing == showingUnderWay(list);
}

// ---- Table ------------------------------------------------------------------------------

TVQBasePullDownRefreshTableViewController::TVQBasePullDownRefreshTableViewController(ui::TableViewStyle style)
    : TVQBaseTableViewController(style) {}

// Releases the load-more control before taking the header off the list.
TVQBasePullDownRefreshTableViewController::~TVQBasePullDownRefreshTableViewController() {
  loadMoreControl_.reset();
  dropHeader(refreshHeader_);
}

void TVQBasePullDownRefreshTableViewController::viewDidLoad() {
  TVQBaseTableViewController::viewDidLoad();
  auto table = tableView();
  // Must run before attachHeader below, because the header records the list's insets when it is
  // attached.
  if (hasTabItemMenu) reserveTabMenu(*table, kTabItemMenuHeight);
  view()->setBackgroundColor(Configuration::mainBackgroundColor());
  if (pullDownRefreshed) {
    auto header = attachHeader(table, weakCall(this, &TVQBasePullDownRefreshTableViewController::startPullDownRefreshing));
    refreshHeader_ = header;
    // The flag is set before the header begins refreshing, so a load-more fired during the opening
    // refresh is ignored.
    if (shouldNeedControllRefresing) isPulldownrefresing = true;
    header->beginRefreshing();
  }
  if (loadMoreRefreshed) {
    loadMoreControl_ =
        RefreshControl::make(table, weakCall(this, &TVQBasePullDownRefreshTableViewController::loadMoreStarted));
    // The button block holds the controller weakly and does nothing once the controller or its
    // header is gone.
    std::weak_ptr<TVQBasePullDownRefreshTableViewController> weak =
        std::dynamic_pointer_cast<TVQBasePullDownRefreshTableViewController>(shared_from_this());
    loadMoreControl_->setLoadMoreButtonClickedOperationBlock([weak] {
      auto self = weak.lock();
      if (!self) return;
      auto header = self->refreshHeader();
      if (!header) return;
      header->beginRefreshing();
      header->setState(ui::RefreshViewState::WillRefresh);
      auto list = self->tableView();
      // Scrolls up until the whole header shows. For example, a top inset of 36 and a header 60
      // high give an offset of y = -96.
      list->setContentOffset(ui::Point(0, -(list->contentInset().top + header->bounds().size.height)), true);
    });
    loadMoreControl_->setLoadMoreRefreshed(loadMoreRefreshed);
  }
}

void TVQBasePullDownRefreshTableViewController::viewWillAppear(bool animated) {
  // The base's will-appear runs inside the helper, which may then start a pull-down after it.
  appearAskingAgainIfFailed(*this, [this, animated] { TVQBaseTableViewController::viewWillAppear(animated); });
}

void TVQBasePullDownRefreshTableViewController::loadMoreStarted() {
  if (shouldNeedControllRefresing && isPulldownrefresing) {
    // Ignored while page 0 loads; the control is ended at once so that it does not stay
    // busy (and silent) until the next pull-down.
    if (loadMoreControl_) loadMoreControl_->endLoadMoreRefresing();
    return;
  }
  // The page is raised before the load so that loadDataSource reads the page it must fetch, for
  // example 2 becomes 3.
  ++requestCurrentPage;
  loadDataSource();
}

void TVQBasePullDownRefreshTableViewController::startPullDownRefreshing() {
  if (!pullDownRefreshed) return;
  // The mark comes before the reset, so firstPageOut reports this showing's page as asked even
  // while its load is still running.
  markFirstPageAsked(*this);
  resetDefaultPage();
  if (shouldNeedControllRefresing) isPulldownrefresing = true;
  loadDataSource();
}

std::function<void()> TVQBasePullDownRefreshTableViewController::pullDownAgain() {
  return weakCall(this, &TVQBasePullDownRefreshTableViewController::startPullDownRefreshing);
}

void TVQBasePullDownRefreshTableViewController::resetDefaultPage() {
  // The new generation makes listReplyHolds drop every reply to a load asked before this reset.
  requestCurrentPage = 0;
  ++listGeneration;
  // The table bases pass true here, while the collection base passes false until
  // endPullDownRefreshing.
  if (loadMoreControl_) loadMoreControl_->resetLoadMoreStatus(true);
}

void TVQBasePullDownRefreshTableViewController::endPullDownRefreshing() {
  if (!pullDownRefreshed) return;
  // Clearing the flag lets load-more run again.
  if (shouldNeedControllRefresing) isPulldownrefresing = false;
  if (auto header = refreshHeader()) header->endRefreshing();
}

void TVQBasePullDownRefreshTableViewController::endLoadMoreRefreshing() {
  if (loadMoreControl_) loadMoreControl_->endLoadMoreRefresing();
}

void TVQBasePullDownRefreshTableViewController::endMoreOverWithMessage(const std::string& message) {
  if (loadMoreControl_) loadMoreControl_->endMoreOverWithMessage(message);
}

void TVQBasePullDownRefreshTableViewController::endMoreOverWithRefreshButtonAndMessage(const std::string& message) {
  if (loadMoreControl_) loadMoreControl_->endMoreOverWithRefreshButtonAndMessage(message);
}

void TVQBasePullDownRefreshTableViewController::handleSueccesWithListResponseResult(
    const ListPageRequest& asked, const std::shared_ptr<BaseHttpResponseResult>& result) {
  // A reply from an older generation, or for another account, stops here and leaves the rows
  // unchanged.
  if (!listReplyHolds(*this, asked)) return;
  long long total = 0;
  if (result && result->originResponseObject) {
    const auto& reply = *result->originResponseObject;
    if (reply.is_object() && reply.contains("data") && reply["data"].is_object()) {
      // total stays 0 when "data" is missing or is not an object.
      const auto& value = reply["data"].value("total", nlohmann::json());
      total = base::JSON::asInteger(value);
    }
  }
  // Counts the rows held before this page is appended. For example, holding 40 rows with a total
  // of 45 keeps paging open, while holding 60 ends it.
  auto held = static_cast<long long>(dataSource_.size());
  bool succeeded = result && result->succeed;
  if (succeeded) {
    if (asked.page == 0) dataSource_.clear();
    std::vector<std::shared_ptr<JSONModel>> models;
    // Rows are taken from an optional list or a plain list of models. Any other parsed type adds
    // no rows but still counts as success.
    if (auto list = std::any_cast<std::optional<std::vector<std::shared_ptr<JSONModel>>>>(&result->parseResponseObject)) {
      if (*list) models = **list;
    } else if (auto plain = std::any_cast<std::vector<std::shared_ptr<JSONModel>>>(&result->parseResponseObject)) {
      models = *plain;
    }
    for (auto& model : models) dataSource_.emplace_back(model);
    tableView()->reloadData();
  }
  if (asked.page == 0) {
    std::weak_ptr<TVQBasePullDownRefreshTableViewController> weak =
        std::dynamic_pointer_cast<TVQBasePullDownRefreshTableViewController>(shared_from_this());
    // Ending the header is deferred to a later turn of the main run loop and is skipped if the
    // controller is gone by then.
    base::RunLoop::main().async([weak] {
      if (auto self = weak.lock()) self->endPullDownRefreshing();
    });
    // Checked after the rows are filled, so a failed page 0 with no earlier rows shows the failure
    // view.
    endFirstPage(*this, succeeded, dataSource_.empty());
  } else if (!succeeded) {
    // A failed page is not the end: ask for the same page again on the next load-more.
    if (requestCurrentPage == asked.page) --requestCurrentPage;
    endLoadMoreRefreshing();
  } else if (held < total) {
    endLoadMoreRefreshing();
  } else {
    // Reached on success once the rows held before this page reach the total. With a total of 0,
    // every successful later page ends paging.
    endMoreOverWithMessage("加载完毕");
  }
}

// ---- Custom table -----------------------------------------------------------------------

TVQBaseCustomPullDownRefreshTableViewController::~TVQBaseCustomPullDownRefreshTableViewController() {
  // Same teardown as the table base: the control is released first, then the header is removed.
  loadMoreControl_.reset();
  dropHeader(refreshHeader_);
}

void TVQBaseCustomPullDownRefreshTableViewController::viewDidLoad() {
  TVQBaseCustomTableViewController::viewDidLoad();
  // The table is added to a plain screen, so its field is used directly instead of a tableView()
  // accessor.
  if (hasTabItemMenu) reserveTabMenu(*tableView_, kTabItemMenuHeight);
  view()->setBackgroundColor(Configuration::mainBackgroundColor());
  if (pullDownRefreshed) {
    auto header =
        attachHeader(tableView_, weakCall(this, &TVQBaseCustomPullDownRefreshTableViewController::startPullDownRefreshing));
    refreshHeader_ = header;
    header->beginRefreshing();
  }
  if (loadMoreRefreshed) {
    std::weak_ptr<TVQBaseCustomPullDownRefreshTableViewController> weak =
        std::dynamic_pointer_cast<TVQBaseCustomPullDownRefreshTableViewController>(shared_from_this());
    // This variant has no pull-down guard, so a load-more runs even while page 0 loads.
    loadMoreControl_ = RefreshControl::make(tableView_, [weak] {
      if (auto self = weak.lock()) {
        ++self->requestCurrentPage;
        self->loadDataSource();
      }
    });
    loadMoreControl_->setLoadMoreRefreshed(loadMoreRefreshed);
  }
}

void TVQBaseCustomPullDownRefreshTableViewController::viewWillAppear(bool animated) {
  appearAskingAgainIfFailed(*this, [this, animated] { TVQBaseCustomTableViewController::viewWillAppear(animated); });
}

void TVQBaseCustomPullDownRefreshTableViewController::startPullDownRefreshing() {
  if (!pullDownRefreshed) return;
  markFirstPageAsked(*this);
  // Repeats resetDefaultPage of the table base, with no busy flag.
  requestCurrentPage = 0;
  ++listGeneration;
  if (loadMoreControl_) loadMoreControl_->resetLoadMoreStatus(true);
  loadDataSource();
}

std::function<void()> TVQBaseCustomPullDownRefreshTableViewController::pullDownAgain() {
  return weakCall(this, &TVQBaseCustomPullDownRefreshTableViewController::startPullDownRefreshing);
}

void TVQBaseCustomPullDownRefreshTableViewController::endPullDownRefreshing() {
  if (!pullDownRefreshed) return;
  // Unlike the collection base, this leaves the load-more status as it is.
  if (auto header = refreshHeader()) header->endRefreshing();
}

void TVQBaseCustomPullDownRefreshTableViewController::endLoadMoreRefreshing() {
  if (loadMoreControl_) loadMoreControl_->endLoadMoreRefresing();
}

void TVQBaseCustomPullDownRefreshTableViewController::endMoreOverWithMessage(const std::string& message) {
  if (loadMoreControl_) loadMoreControl_->endMoreOverWithMessage(message);
}

// ---- Collection -------------------------------------------------------------------------

TVQBasePullDownRefreshCollectionViewController::TVQBasePullDownRefreshCollectionViewController(
    ui::CollectionViewLayoutPtr layout)
    : TVQBaseCollectionViewController(std::move(layout)) {}

TVQBasePullDownRefreshCollectionViewController::~TVQBasePullDownRefreshCollectionViewController() {
  loadMoreControl_.reset();
  dropHeader(refreshHeader_);
}

void TVQBasePullDownRefreshCollectionViewController::viewDidLoad() {
  TVQBaseCollectionViewController::viewDidLoad();
  auto grid = collectionView();
  // contentTopInset is used only together with the tab menu; without a menu the grid's top inset
  // is left alone.
  if (hasTabItemMenu) reserveTabMenu(*grid, contentTopInset + kTabItemMenuHeight);
  grid->setBackgroundColor(Configuration::mainBackgroundColor());
  std::weak_ptr<TVQBasePullDownRefreshCollectionViewController> weak =
      std::dynamic_pointer_cast<TVQBasePullDownRefreshCollectionViewController>(shared_from_this());
  // The control is always built, whatever loadMoreRefreshed is; the flag only sets whether it
  // starts enabled.
  loadMoreControl_ = RefreshControl::make(grid, [weak] {
    if (auto self = weak.lock()) {
      ++self->requestCurrentPage;
      self->loadDataSource();
    }
  });
  loadMoreControl_->setLoadMoreRefreshed(loadMoreRefreshed);
  if (pullDownRefreshed) {
    auto header =
        attachHeader(grid, weakCall(this, &TVQBasePullDownRefreshCollectionViewController::startPullDownRefreshing));
    refreshHeader_ = header;
    header->beginRefreshing();
  }
}

void TVQBasePullDownRefreshCollectionViewController::viewWillAppear(bool animated) {
  appearAskingAgainIfFailed(*this, [this, animated] { TVQBaseCollectionViewController::viewWillAppear(animated); });
}

void TVQBasePullDownRefreshCollectionViewController::startPullDownRefreshing() {
  if (!pullDownRefreshed) return;
  markFirstPageAsked(*this);
  requestCurrentPage = 0;
  ++listGeneration;
  // Load-more is turned off while page 0 loads, and endPullDownRefreshing turns it back on.
  if (loadMoreControl_) loadMoreControl_->resetLoadMoreStatus(false);
  loadDataSource();
}

std::function<void()> TVQBasePullDownRefreshCollectionViewController::pullDownAgain() {
  return weakCall(this, &TVQBasePullDownRefreshCollectionViewController::startPullDownRefreshing);
}

void TVQBasePullDownRefreshCollectionViewController::endPullDownRefreshing() {
  if (!pullDownRefreshed) return;
  if (auto header = refreshHeader()) header->endRefreshing();
  // Turns load-more back on after every pull-down, whether it succeeded or failed.
  if (loadMoreControl_) loadMoreControl_->resetLoadMoreStatus(true);
}

void TVQBasePullDownRefreshCollectionViewController::endLoadMoreRefreshing() {
  if (loadMoreControl_) loadMoreControl_->endLoadMoreRefresing();
}

void TVQBasePullDownRefreshCollectionViewController::endMoreOverWithMessage(const std::string& message) {
  if (loadMoreControl_) loadMoreControl_->endMoreOverWithMessage(message);
}
