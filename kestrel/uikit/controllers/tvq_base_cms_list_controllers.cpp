/*
 * Loads paged content lists for a table controller and a collection controller through shared
 * template code. loadDataSource calls requestPage, which builds the request for the asked page. It
 * sends that request to the network, and for page 0 also to the stored data. Each completion holds
 * the controller and calls handleReplyFor with the load it answers. handle drops replies whose
 * load no longer holds and filters store replies. On failure it steps the page back. Otherwise it
 * ends the refresh UI, merges the rows into dataSource_ by column status and reloads. The
 * TVQCMSListing helpers keep each section slot as a TVQGameVideoManagerItem.
 */
#include "kestrel/uikit/controllers/tvq_base_cms_list_controllers.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/managers/tvq_game_app_manager.h"
#include "kestrel/core/network/http_clients.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/navigation/tvq_game_navigation_manager.h"

namespace TVQCMSListing {

// An index out of range and a slot holding another type both yield null, so the row and item
// counts fall back to 0.
std::shared_ptr<TVQGameVideoManagerItem> section(const std::vector<std::any>& sections, size_t index) {
  if (index >= sections.size()) return nullptr;
  // The pointer form of any_cast returns null on a type mismatch instead of throwing.
  auto item = std::any_cast<std::shared_ptr<TVQGameVideoManagerItem>>(&sections[index]);
  return item ? *item : nullptr;
}

void updateMoreSection(std::vector<std::any>& sections, const TVQGameVideoManagerItems& rows, bool hasLoadMore) {
  // A first page replaces every section, while a later page appends its columns: 3 sections plus 2
  // new rows give 5.
  if (!hasLoadMore) sections.clear();
  for (const auto& row : rows) sections.emplace_back(row);
}

void updateOneSection(std::vector<std::any>& sections, const TVQGameVideoManagerItems& rows, bool hasLoadMore) {
  // A reply without a column changes nothing (there is nothing to show or extend).
  if (rows.empty() || !rows.back()) return;
  // Only the reply's last column is used; any earlier columns are ignored.
  auto column = rows.back();
  if (hasLoadMore) {
    // On a later page, an empty list or a last slot that is not an item is handled like a first
    // page: it is replaced by the column.
    auto held = sections.empty() ? nullptr : section(sections, sections.size() - 1);
    if (!held) {
      sections.clear();
      sections.emplace_back(column);
      return;
    }
    // Appends the new page's videos to the held section, so 10 held and 10 arriving make 20 rows.
    held->videoItems.insert(held->videoItems.end(), column->videoItems.begin(), column->videoItems.end());
    // Then keeps only that last section and drops any before it, so this mode always leaves
    // exactly one section.
    sections.erase(sections.begin(), sections.end() - 1);
    return;
  }
  sections.clear();
  sections.emplace_back(column);
}

}  // namespace TVQCMSListing

namespace {

std::shared_ptr<BaseRequestSerializer> makeRequest(long long page, const std::shared_ptr<TVQGameTabItem>& tab,
                                                   std::optional<bool> hasFetchLimit) {
  // The offset is page × kPageSize, so page 2 asks for start 20, count 10.
  nlohmann::json parameters = {{"start", page * TVQCMSListing::kPageSize}, {"count", TVQCMSListing::kPageSize}};
  // Optional keys are sent only when present. A null tab sends only the paging pair.
  if (tab && tab->eventId) parameters["eventId"] = *tab->eventId;
  if (tab && tab->gameSrc) parameters["gameSrc"] = *tab->gameSrc;
  if (hasFetchLimit) parameters["hasFetchLimit"] = *hasFetchLimit;
  return BaseRequestSerializer::initRequestSerializerWithParameters(std::move(parameters), 1);
}

// Sends page 0 to the store and every page to the network; both answers reach `handle` with
// the load they answer.
template <class Controller>
void requestPage(Controller& controller, std::optional<bool> hasFetchLimit) {
  // The asked load is captured once, so both completions answer the same page even if the
  // controller's counters move on.
  const ListPageRequest asked = listPageRequest(controller);
  auto request = makeRequest(asked.page, controller.tabItem(), hasFetchLimit);
  // Copying the strong pointer into each completion keeps the controller alive until its reply is
  // handled. shared_from_this requires shared ownership.
  std::shared_ptr<Controller> self = std::dynamic_pointer_cast<Controller>(controller.shared_from_this());
  auto source = controller.videoDataSource();
  // Each completion holds the controller until it has run.
  if (asked.page == 0) {
    // Only page 0 reads the store first. Its reply reaches handle with fromStore set to true.
    source->getDatabaseDataSourceWithRequestSerializer(
        request, [self, asked](std::shared_ptr<BaseResponseSerialization> reply, std::optional<base::Error> error) {
          self->handleReplyFor(asked, reply, error, true);
        });
  }
  // Every page, page 0 included, is also fetched from the network.
  source->getNetworkDataSourcesWithRequestSerializer(
      request, [self, asked](std::shared_ptr<BaseResponseSerialization> reply, std::optional<base::Error> error) {
        self->handleReplyFor(asked, reply, error, false);
      });
}

// The reply to the load `asked`, taken as that page while the list's generation holds: stored
// columns fill an empty list (or replace it offline); a failed transfer or a refused reply
// steps back and leaves paging open; status 2 merges sections, status 1 the one section.
template <class Controller>
void handle(Controller& controller, const ListPageRequest& asked, const std::shared_ptr<BaseResponseSerialization>& reply,
            const std::optional<base::Error>& error, bool fromStore) {
  // A reply whose load no longer holds, such as one that a newer pull-down has replaced, is
  // dropped with no UI change.
  if (!listReplyHolds(controller, asked)) return;
  auto serialization = std::dynamic_pointer_cast<TVQGameResponseSerialization>(reply);
  // rows is null when the reply is not a TVQGameResponseSerialization or its dataSource holds
  // another type. That case takes the refused-reply path below.
  const TVQGameVideoManagerItems* rows =
      serialization ? std::any_cast<TVQGameVideoManagerItems>(&serialization->dataSource) : nullptr;
  if (fromStore) {
    // A store reply without rows is ignored outright, with no message.
    if (!rows || rows->empty()) return;
    // While the network is reachable, stored rows only fill an empty list. Offline they also
    // replace rows already shown.
    if (TVQGameAppManager::manager()->isReachable() && !controller.dataSource().empty()) return;
  }
  // Every page after 0 counts as a load-more.
  bool hasLoadMore = asked.page != 0;
  auto endWithoutTheEnd = [&] {
    // The page is asked again by the next load-more (unless another was asked since).
    if (hasLoadMore && controller.requestCurrentPage == asked.page) --controller.requestCurrentPage;
    if (hasLoadMore) {
      controller.endLoadMoreRefreshing();
    } else {
      controller.endPullDownRefreshing();
    }
  };
  if (error || !rows) {
    // A failed transfer, or a reply that did not succeed: "网络不给力", the sections stay and the
    // list reloads, the page stepped back, never the end of the list. A first page that failed
    // with nothing shown shows the network-failure view.
    controller.handleError();
    endWithoutTheEnd();
    // After a transfer error the list is not reloaded; only a refused reply reloads it.
    if (!error) controller.reloadList();
    // Only a first page reaches endFirstPage on this path. A failed load-more leaves that state as
    // it was.
    if (!hasLoadMore) endFirstPage(controller, false, controller.dataSource().empty());
    return;
  }
  // Page 0's store reply also comes through here. It ends the pull-down, and in the collection it
  // can show the end message before the network reply arrives.
  bool hasNext = serialization->hasNextPage;
  controller.updateHUDWithHasLoadMore(hasLoadMore, hasNext);
  // The first page is marked successful before its rows are merged.
  if (!hasLoadMore) endFirstPage(controller, true, false);
  // Any other status merges nothing, but the list is still reloaded below.
  if (serialization->videoColumnStatus == 2) {
    controller.updateMoreSectionNewDataSource(*rows, hasLoadMore, hasNext);
  } else if (serialization->videoColumnStatus == 1) {
    controller.updateOneSectionNewDataSource(*rows, hasLoadMore, hasNext);
  }
  controller.reloadList();
}

}  // namespace

// ---- Table ------------------------------------------------------------------------------

TVQBaseCMSDataSourceTableViewController::TVQBaseCMSDataSourceTableViewController(ui::TableViewStyle style)
    : TVQBasePullDownRefreshTableViewController(style) {
  hasTabItemMenu = true;
  loadMoreRefreshed = true;
}

void TVQBaseCMSDataSourceTableViewController::viewDidLoad() {
  TVQBasePullDownRefreshTableViewController::viewDidLoad();
  tableView()->setBackgroundColor(ui::Color::white());
}

void TVQBaseCMSDataSourceTableViewController::viewDidAppear(bool animated) {
  TVQBasePullDownRefreshTableViewController::viewDidAppear(animated);
  // Pulls down when the view appears only if the list is empty, the flag allows it and
  // firstPageOut is false. A list that is already filled is not reloaded when it reappears.
  if (dataSource_.empty() && shouldAppearStartPullDown && !firstPageOut(*this)) startPullDownRefreshing();
}

long TVQBaseCMSDataSourceTableViewController::numberOfRowsInSection(ui::TableView&, long section) {
  // Each section maps to one dataSource_ slot, and each row is one video of that column.
  auto item = TVQCMSListing::section(dataSource_, static_cast<size_t>(section));
  return item ? static_cast<long>(item->videoItems.size()) : 0;
}

std::shared_ptr<TVQGameTabItem> TVQBaseCMSDataSourceTableViewController::tabItem() const {
  return UIViewControllerTVQTabItemProtocol::tabItem(*this);
}

void TVQBaseCMSDataSourceTableViewController::setTabItem(std::shared_ptr<TVQGameTabItem> item) {
  UIViewControllerTVQTabItemProtocol::setTabItem(*this, std::move(item));
}

const std::shared_ptr<TVQGameCMSDataSource>& TVQBaseCMSDataSourceTableViewController::videoDataSource() {
  // Created on first use and then shared by every request of this list.
  if (!videoDataSource_) videoDataSource_ = std::make_shared<TVQGameCMSDataSource>();
  return videoDataSource_;
}

// The table never sends hasFetchLimit; the collection sends its own flag.
void TVQBaseCMSDataSourceTableViewController::loadDataSource() { requestPage(*this, std::nullopt); }

void TVQBaseCMSDataSourceTableViewController::handleReply(const ListPageRequest& asked,
                                                          const std::shared_ptr<BaseResponseSerialization>& reply,
                                                          const std::optional<base::Error>& error, bool fromStore) {
  handle(*this, asked, reply, error, fromStore);
}

void TVQBaseCMSDataSourceTableViewController::updateHUDWithHasLoadMore(bool hasLoadMore, bool hasNextPage) {
  // For a first page the table only ends the pull-down and never shows the end message.
  if (!hasLoadMore) {
    endPullDownRefreshing();
  } else if (hasNextPage) {
    endLoadMoreRefreshing();
  } else {
    // When a later page is the last one, the end message is shown instead of load-more being ended
    // normally.
    endMoreOverWithMessage(TVQCMSListing::kEndMessage);
  }
}

void TVQBaseCMSDataSourceTableViewController::handleError() {
  // The table shows the message over the window; the collection shows it on its own controller.
  UIViewControllerAdditions::showHUDInWindow(TVQCMSListing::kNetworkErrorMessage);
}

void TVQBaseCMSDataSourceTableViewController::updateOneSectionNewDataSource(const TVQGameVideoManagerItems& rows,
                                                                            bool hasLoadMore, bool) {
  TVQCMSListing::updateOneSection(dataSource_, rows, hasLoadMore);
}

void TVQBaseCMSDataSourceTableViewController::updateMoreSectionNewDataSource(const TVQGameVideoManagerItems& rows,
                                                                             bool hasLoadMore, bool) {
  TVQCMSListing::updateMoreSection(dataSource_, rows, hasLoadMore);
}

void TVQBaseCMSDataSourceTableViewController::navigationToNewsDetailViewControllerWithItem(
    const std::shared_ptr<TVQGameVideoItem>& item) {
  if (!item) return;
  std::string url = item->url.description();
  // An address that does not start with "http" (which also covers https) is treated as relative to
  // the content server's base URL.
  if (url.rfind("http", 0) != 0) {
    std::string host = TVQGameCMSAPI::manager()->baseURL();
    // Removes one doubled slash: "h/" plus "/a" becomes "h/a". If neither side has a slash, none
    // is added.
    if (!host.empty() && host.back() == '/' && !url.empty() && url.front() == '/') host.pop_back();
    url = host + url;
  }
  // The item's title becomes the page title, and this controller is the one that navigates.
  TVQGameNavigationManager::navigationToWebViewControllerWithURLString(
      url, item->title.description(), std::dynamic_pointer_cast<ui::ViewController>(shared_from_this()));
}

void TVQBaseCMSDataSourceTableViewController::reloadList() { tableView()->reloadData(); }

// ---- Collection -------------------------------------------------------------------------

TVQBaseCMSDataSourceCollectionViewController::TVQBaseCMSDataSourceCollectionViewController(
    ui::CollectionViewLayoutPtr layout)
    : TVQBasePullDownRefreshCollectionViewController(std::move(layout)) {}

long TVQBaseCMSDataSourceCollectionViewController::numberOfItemsInSection(ui::CollectionView&, long section) {
  // Uses the same slot-to-section mapping as the table, with null slots counting as 0 items.
  auto item = TVQCMSListing::section(dataSource_, static_cast<size_t>(section));
  return item ? static_cast<long>(item->videoItems.size()) : 0;
}

std::shared_ptr<TVQGameTabItem> TVQBaseCMSDataSourceCollectionViewController::tabItem() const {
  return UIViewControllerTVQTabItemProtocol::tabItem(*this);
}

void TVQBaseCMSDataSourceCollectionViewController::setTabItem(std::shared_ptr<TVQGameTabItem> item) {
  UIViewControllerTVQTabItemProtocol::setTabItem(*this, std::move(item));
}

const std::shared_ptr<TVQGameCMSDataSource>& TVQBaseCMSDataSourceCollectionViewController::videoDataSource() {
  if (!videoDataSource_) videoDataSource_ = std::make_shared<TVQGameCMSDataSource>();
  return videoDataSource_;
}

// Passes hasFetchLimit, which is true by default, so stored reads are limited.
void TVQBaseCMSDataSourceCollectionViewController::loadDataSource() { requestPage(*this, hasFetchLimit); }

void TVQBaseCMSDataSourceCollectionViewController::handleReply(
    const ListPageRequest& asked, const std::shared_ptr<BaseResponseSerialization>& reply,
    const std::optional<base::Error>& error, bool fromStore) {
  handle(*this, asked, reply, error, fromStore);
}

void TVQBaseCMSDataSourceCollectionViewController::updateHUDWithHasLoadMore(bool hasLoadMore, bool hasNextPage) {
  if (!hasLoadMore) {
    endPullDownRefreshing();
    // Unlike the table, a first page with no next page also shows the end message at once.
    if (!hasNextPage) endMoreOverWithMessage(TVQCMSListing::kEndMessage);
  } else if (hasNextPage) {
    endLoadMoreRefreshing();
  } else {
    endMoreOverWithMessage(TVQCMSListing::kEndMessage);
  }
}

void TVQBaseCMSDataSourceCollectionViewController::handleError() {
  UIViewControllerAdditions::showHUD(*this, TVQCMSListing::kNetworkErrorMessage, true);
}

void TVQBaseCMSDataSourceCollectionViewController::updateOneSectionNewDataSource(const TVQGameVideoManagerItems& rows,
                                                                                 bool hasLoadMore, bool) {
  // Both merge helpers ignore hasNextPage; paging state is handled by updateHUDWithHasLoadMore.
  TVQCMSListing::updateOneSection(dataSource_, rows, hasLoadMore);
}

void TVQBaseCMSDataSourceCollectionViewController::updateMoreSectionNewDataSource(const TVQGameVideoManagerItems& rows,
                                                                                  bool hasLoadMore, bool) {
  TVQCMSListing::updateMoreSection(dataSource_, rows, hasLoadMore);
}

void TVQBaseCMSDataSourceCollectionViewController::reloadList() { collectionView()->reloadData(); }
