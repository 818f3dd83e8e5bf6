/*
 * Runs the publisher's activity pages. The discover tab's web page asks the community API's
 * configuration for the list's address, loads that address in place and pushes any other
 * main-frame web page as a new page. The pull-down header, a reappearance over the failure view
 * and the failure view's tap all lead back to getURLResourceThenLoad. askingAddress_ is set while
 * that request is out, homeURLString_ holds the address last accepted, and the refresh header is
 * held weakly. The review page hosts a routed video grid, the activity grid opens columns and
 * items, and ActivityView builds its three subviews lazily.
 */
#include "kestrel/games/activity/tvq_game_activity_lists.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/common/failure_text.h"
#include "kestrel/core/models/content_models.h"
#include "kestrel/core/network/http_clients.h"
#include "kestrel/core/network/response_results.h"
#include "kestrel/core/network/tvq_game_parameters_manager.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/games/data/game_web_address.h"
#include "kestrel/uikit/controllers/tvq_pull_down_refresh_controllers.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/menu/tab_items.h"
#include "kestrel/uikit/navigation/page_names.h"
#include "kestrel/uikit/navigation/route_targets.h"
#include "kestrel/uikit/navigation/tvq_game_navigation_manager.h"
#include "kestrel/uikit/refresh/vr_refresh_header_view.h"
#include "platform/base/config.h"
#include "platform/base/error.h"
#include "platform/net/errors.h"
#include "platform/ui/collection/collection_view.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/image/image.h"
#include "platform/ui/controllers/nib.h"
#include "platform/ui/scroll/scroll_view.h"
#include "platform/ui/web/web_view.h"
#include "platform/ui/window/screen.h"

using nlohmann::json;

// ---- The discover tab's activity page -----------------------------------------------------

void TVQGameNewActivitiesViewController::viewDidLoad() {
  ActivityWebViewController::viewDidLoad();
  auto web = webView();
  // The page starts below the pager's tab strip.
  ui::Rect frame = web->frame();
  frame.size.height -= kTabItemMenuHeight;
  frame.origin.y = kTabItemMenuHeight;
  web->setFrame(frame);
  web->setBackgroundColor(Configuration::mainBackgroundColor());
  setupRefreshHeader();
}

void TVQGameNewActivitiesViewController::setupRefreshHeader() {
  auto scroll = webView()->scrollView();
  auto header = VRRefreshHeaderView::make();
  header->attachToScrollView(scroll);
  // The header rests at whatever inset the web view's scroll view already has, so ending a refresh
  // returns the page to that inset and not to zero.
  header->setRestingInsets(scroll->contentInset());
  // Captured weakly so that the header, which the scroll view keeps, does not keep this controller
  // alive; once the controller is gone a pull-down does nothing.
  std::weak_ptr<TVQGameNewActivitiesViewController> weak = sharedAs<TVQGameNewActivitiesViewController>();
  header->setAction([weak] {
    if (auto self = weak.lock()) self->getURLResourceThenLoad();
  });
  // Kept weakly, so endRefreshing does nothing once the header is gone.
  refreshHeader_ = header;
  header->beginRefreshing();
}

void TVQGameNewActivitiesViewController::viewWillAppear(bool animated) {
  // Read before the base class's appearance work, so the check sees the failure view as it was. An
  // address request already out is not sent a second time.
  const bool askAgain = !askingAddress_ && UIViewControllerAdditions::showsAgainOverNetFailure(*this);
  ActivityWebViewController::viewWillAppear(animated);
  if (askAgain) getURLResourceThenLoad();
}

void TVQGameNewActivitiesViewController::getURLResourceThenLoad() {
  // Set before the request goes out and cleared by either reply, so viewWillAppear cannot start a
  // second request meanwhile.
  askingAddress_ = true;
  json parameters = {{"env", "prod"}};
  auto signature = TVQGameParametersManager::signCommunityParameters(parameters, kConfigAct);
  // The signature is added only when the manager returns one; the request is sent either way.
  if (!signature.empty()) parameters["_sign"] = signature;
  std::weak_ptr<TVQGameNewActivitiesViewController> weak = sharedAs<TVQGameNewActivitiesViewController>();
  // Both replies capture the controller weakly. A reply that arrives after the controller is gone
  // is dropped.
  TVQGameCommunityAPI::manager()->POST(
      kConfigPath, parameters,
      [weak](const std::shared_ptr<net::HTTPOperation>&, const json& reply) {
        if (auto self = weak.lock()) {
          // Cleared before the reply is handled, so a failure view shown while handling it can ask
          // again at once.
          self->askingAddress_ = false;
          self->handleConfigReply(reply);
        }
      },
      [weak](const std::shared_ptr<net::HTTPOperation>&, const base::Error&) {
        if (auto self = weak.lock()) {
          self->askingAddress_ = false;
          self->showFailure(kNetworkFailure);
        }
      });
}

void TVQGameNewActivitiesViewController::handleConfigReply(const json& reply) {
  auto result = TVQGameNormalHttpResponseResult::parseJSONResponseObject(reply);
  // find is only called on an object. Any other reply counts as "no data" and takes the failure
  // branch.
  auto data = reply.is_object() ? reply.find("data") : reply.end();
  if (!result->succeed || data == reply.end() || !data->is_object()) {
    // Refused, or no configuration in the reply: said, and the list shown stays.
    return showFailure(result->message.isText() ? result->message.description() : "");
  }
  auto address = data->find("app_op_activity_list_page_url");
  // An address that is not text or not a web page leaves the page as it was.
  if (address != data->end() && address->is_string()) {
    const std::string url = address->get<std::string>();
    // homeURLString_ changes only for an accepted web address; shouldStartLoadWithRequest compares
    // against it to keep the list loading in place.
    if (GameWebAddress::isWebPageAddress(url)) {
      homeURLString_ = url;
      net::Request request;
      request.url = url;
      webView()->loadRequest(request);
    }
  }
  // The refresh ends whether or not the address was usable, so a bad address never leaves the
  // header spinning.
  endRefreshing();
}

void TVQGameNewActivitiesViewController::showFailure(const std::string& message) {
  UIViewControllerAdditions::showHUDInWindow(failureText(message));
  endRefreshing();
  stopLoadingAnimation();
  // With no list shown the network-failure view asks for the address and loads the list again.
  std::weak_ptr<TVQGameNewActivitiesViewController> weak = sharedAs<TVQGameNewActivitiesViewController>();
  // The failure view is shown only while the web view has no HTML. An already shown list stays
  // visible with just the HUD. The view's tap asks for the address again, through a weak capture.
  UIViewControllerAdditions::showLoadState(*this, webView()->pageHTML().empty(), true, [weak] {
    if (auto self = weak.lock()) self->getURLResourceThenLoad();
  });
}

void TVQGameNewActivitiesViewController::endRefreshing() {
  if (auto header = refreshHeader_.lock()) header->endRefreshing();
}

bool TVQGameNewActivitiesViewController::shouldStartLoadWithRequest(ui::WebView& webView, const net::Request& request,
                                                                    ui::WebViewNavigationType type, bool mainFrame) {
  // The base class's veto comes first: anything it refuses is refused here too.
  bool allowed = ActivityWebViewController::shouldStartLoadWithRequest(webView, request, type, mainFrame);
  if (!allowed) return false;
  const std::string address = request.url;
  // Without this check, the list's own address, being a web page, would be pushed as a new page
  // instead of loading here.
  if (!homeURLString_.empty() && address == homeURLString_) return true;
  // Only the main frame's loads open pages: a frame inside the list loads where it is.
  if (mainFrame && GameWebAddress::isWebPageAddress(address)) {
    // The load is refused after pushing, so this web view keeps showing the list. Without a
    // navigation controller the page is created and dropped.
    auto page = std::make_shared<ActivityWebViewController>(request);
    page->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController()) navigation->pushViewController(page, true);
    return false;
  }
  // Frames inside the page and non-web addresses load where they are.
  return allowed;
}

void TVQGameNewActivitiesViewController::webViewDidFinishLoad(ui::WebView&) {
  stopLoadingAnimation();
  // A finished load removes any failure view shown by an earlier failure.
  UIViewControllerAdditions::hideNetFailedView(*this);
}

void TVQGameNewActivitiesViewController::webViewDidFailLoadWithError(ui::WebView&, const base::Error& error) {
  // A load given up for another is no failure.
  if (error.domain == net::kErrorDomain && error.code == net::kErrorCancelled) return stopLoadingAnimation();
  // Any other error reports "网络不给力" through showFailure, including the failure view when no list
  // is shown.
  showFailure(kNetworkFailure);
}

// ---- The review page ------------------------------------------------------------------------

std::shared_ptr<TVQActivitiesReviewController> TVQActivitiesReviewController::activitiesReviewControllerWithTitle(
    const std::string& title, const std::string& eventId) {
  // Only stores the title and event id; viewDidLoad uses them to build the grid.
  auto page = std::make_shared<TVQActivitiesReviewController>();
  page->videoControllerTitle = title;
  page->eventId = eventId;
  return page;
}

void TVQActivitiesReviewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // When the routed page is not that grid class, the page stays empty.
  auto grid = std::dynamic_pointer_cast<TVQBaseGridItemCollectionViewController>(makeRoutedPage(page_names::kVideoGrid));
  if (!grid) return;
  grid->hasFetchLimit = false;
  grid->hasTabItemMenu = false;
  grid->setTitle(videoControllerTitle);
  grid->setTabItem(TVQGameTabItem::initailzerTabItemWithTitle(videoControllerTitle, eventId));
  grid->bottomContentInsetAdjustingValue = kBottomInset;

  // The scroll view is the size of the view, with content of the same size and scrolling off. It
  // only holds the grid; the grid's collection view does the scrolling.
  auto scroll = std::make_shared<ui::ScrollView>(view()->bounds());
  scroll->setContentSize(scroll->frame().size);
  scroll->setScrollEnabled(false);
  auto gridView = grid->collectionView();
  gridView->setFrame(scroll->bounds());
  scroll->addSubview(gridView);
  // The grid becomes a child controller, so it takes part in this controller's appearance calls.
  addChildViewController(grid);
  view()->addSubview(scroll);
}

// ---- The activity grid ----------------------------------------------------------------------

std::string TVQGameActivitysTableViewController::itemAddress(const std::string& url) {
  if (url.rfind("http", 0) == 0) return url;
  std::string base = base::Config::get(kContentWebBaseSetting, base::Config::serviceAddress("cms"));
  // One "/" between the two, however each is written.
  const bool baseSlash = !base.empty() && base.back() == '/';
  const bool urlSlash = !url.empty() && url.front() == '/';
  if (baseSlash && urlSlash) base.pop_back();
  if (!baseSlash && !urlSlash && !base.empty()) base += '/';
  return base + url;
}

void TVQGameActivitysTableViewController::didSelectedMoreButton(const ui::IndexPath& indexPath) {
  auto section = sectionItem(indexPath.section);
  // A section without a column item opens nothing.
  if (!section || !section->videoColumnItem) return;
  std::string name = section->videoColumnItem->name.description();
  auto more = std::make_shared<TVQGameActivitysTableViewController>();
  more->setTitle(name);
  more->hasTabItemMenu = false;
  // The new grid is keyed by the column's cid and titled with its name. hasTabItemMenu is off
  // because it stands alone.
  more->setTabItem(TVQGameTabItem::initailzerTabItemWithTitle(name, section->videoColumnItem->cid.description()));
  more->setHidesBottomBarWhenPushed(true);
  if (auto navigation = navigationController()) navigation->pushViewController(more, true);
}

void TVQGameActivitysTableViewController::didSelectItemAtIndexPath(ui::CollectionView&,
                                                                   const ui::IndexPath& indexPath) {
  // An index path with no video item opens nothing.
  auto item = videoItemAt(indexPath);
  if (!item) return;
  // The item's address goes through itemAddress, so relative paths open under the content host.
  TVQGameNavigationManager::navigationToWebViewControllerWithURLString(
      itemAddress(item->url.description()), item->title.description(),
      std::dynamic_pointer_cast<ui::ViewController>(shared_from_this()));
}

// ---- The sample view ------------------------------------------------------------------------

ActivityView::ActivityView(const ui::Rect& frame) : ui::View(frame) {
  setBackgroundColor(ui::Color::white());
  // The labels start at x 65 and are screen width minus 75 wide, leaving 10 points at the right
  // edge. On a 375-point screen they are 300 points wide.
  const double width = ui::Screen::main().bounds().width() - 75;
  // Each accessor call below creates its subview on first use, so all three exist once the
  // constructor returns.
  imageView()->setFrame(ui::Rect(10, 10, 51, 51));
  imageView()->setImage(ui::Image::named("homeScan"));
  titleLabel()->setFrame(ui::Rect(65, 100, width, 15));
  titleLabel()->setFont(ui::Font::system(14));
  titleLabel()->setTextColor(ui::Color::rgb255(52, 52, 52));
  titleLabel()->setText("我问问经济法可垃圾堆里封疆大吏");
  subLabel()->setFrame(ui::Rect(65, 30, width, 15));
  subLabel()->setFont(ui::Font::system(11));
  subLabel()->setTextColor(ui::Color::rgb255(170, 170, 170));
  subLabel()->setText("dkfjldjfdljfld");
}

const std::shared_ptr<ui::ImageView>& ActivityView::imageView() {
  // Created and added on the first call only; later calls return the same view, so it is never
  // added twice.
  if (!imageView_) {
    imageView_ = std::make_shared<ui::ImageView>();
    addSubview(imageView_);
  }
  return imageView_;
}

const std::shared_ptr<ui::Label>& ActivityView::titleLabel() {
  if (!titleLabel_) {
    titleLabel_ = std::make_shared<ui::Label>();
    addSubview(titleLabel_);
  }
  return titleLabel_;
}

const std::shared_ptr<ui::Label>& ActivityView::subLabel() {
  if (!subLabel_) {
    subLabel_ = std::make_shared<ui::Label>();
    addSubview(subLabel_);
  }
  return subLabel_;
}

ui::ViewPtr ActivityView::loadView() {
  // The returned view comes from the nib named "ActivityView", with this view as the nib's owner.
  // It is separate from the subviews built in code.
  return ui::Nib::instantiateLast<ui::View>("ActivityView", shared_from_this());
}
