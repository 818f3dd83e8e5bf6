/*
 * Runs the community home tab: a table whose header holds a banner carousel and the hot channel
 * strip, one section of hot posts under its own header, and a footer asking to log in or to follow
 * people. The pull-down and load-more machinery of the base class drives loadDataSource with
 * requestCurrentPage. Each call refetches the banner and requests one page of posts; the ids for
 * later pages are cut from feedIdList_, which page 0's reply supplies. Only the newest reply is
 * applied: handleReply fills tweetDataSources_ and finishPage settles paging. Shared follow and
 * post changes, notifications and tab taps patch the list or restyle the bars, and the navigation
 * bar fades from clear to opaque as the list scrolls past the banner.
 */
#include "kestrel/community/home/tvq_game_community_table_view_controller.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/community/detail/tvq_game_channel_user_profile_view_controller.h"
#include "kestrel/community/detail/tvq_game_tweet_detail_table_view_controller.h"
#include "kestrel/community/data/tvq_game_channel_user_profile_view_data_source.h"
#include "kestrel/community/data/tvq_game_community_data_source_manager.h"
#include "kestrel/community/skin_tint.h"
#include "kestrel/community/views/post_cell_actions.h"
#include "kestrel/core/helpers/shared_change.h"
#include "kestrel/core/audio/bh_audio_player_manager.h"
#include "kestrel/core/common/account_session.h"
#include "kestrel/core/common/failure_text.h"
#include "kestrel/core/common/tvq_game_common.h"
#include "kestrel/core/database/tvq_game_cms_data_source.h"
#include "kestrel/core/managers/tvq_game_app_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/content_models.h"
#include "kestrel/core/network/request_serializers.h"
#include "kestrel/core/network/response_results.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/core/skin/current_skin.h"
#include "kestrel/core/skin/skin_views.h"
#include "kestrel/core/skin/tab_bar_pictures.h"
#include "kestrel/core/skin/web_images.h"
#include "kestrel/core/statistics/tvq_game_statics_manager.h"
#include "kestrel/games/views/tvq_game_recommend_activity_manager.h"
#include "kestrel/media/views/vr_photo_browser_controller.h"
#include "kestrel/uikit/guide/tvq_game_guide_page_manager.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/navigation/page_names.h"
#include "kestrel/uikit/navigation/route_targets.h"
#include "kestrel/uikit/navigation/tvq_base_navigation_controller.h"
#include "kestrel/uikit/navigation/tvq_game_navigation_manager.h"
#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"
#include "platform/ui/components/popup_menu.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controllers/bars.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "platform/ui/image/image.h"
#include "platform/ui/table/table_view.h"
#include "platform/ui/window/screen.h"
#include "platform/ui/window/window.h"

namespace {

using FeedPtr = std::shared_ptr<TVQGameFeedItem>;

// Used twice: the table is pulled up by this much so the banner starts under the bar, and it is
// the scroll distance over which the bar fades in. For example, an offset of 32 gives a background
// alpha of 32 / 64 = 0.5.
constexpr double kBarHeight = 64;
constexpr double kInsetAnimationSeconds = 0.2;
constexpr const char* kBannerEventId = "1173";
// Posted by the tab bar with the tapped item's index.
constexpr const char* kTabBarSelectItemNotification = "BaseTabBarControllerTabBarSelectItemNotification";
// Tab picture stems in tab order. setupTabBar prefixes "<skin>.bundle/" and appends "_nor" or
// "_selected", so only the first four tab items are re-skinned.
const char* const kTabImageNames[] = {"tabbar_square", "tabbar_find", "tabbar_game", "tabbar_me"};

}  // namespace

TVQGameCommunityTableViewController::TVQGameCommunityTableViewController()
    : homeTint_(TVQSkinTintColorForSkin(currentSkinName())) {
  // The tab roots are made at launch: the tint of the running skin is there before a tab shown
  // before this one (发现) reads it.
  updateTVQSkinTintColorForCurrentSkin();
  loadMoreRefreshed = true;
  // A load-more that starts while the first page loads is ignored.
  shouldNeedControllRefresing = true;
  // Title and tab item are set in the constructor rather than in viewDidLoad, so the tab bar can
  // show them before this view has loaded.
  setTitle(std::string("社区"));
  setTabBarItem(ui::TabBarItem::make(std::string("社区"), UIViewAdditions::skinTabBarImage("tabbar_square_nor"),
                                     UIViewAdditions::skinTabBarImage("tabbar_square_selected")));
}

// Removes the observers that observeNotifications registered under this pointer. Their blocks hold
// only a weak reference, so this drops the entries from the centre.
TVQGameCommunityTableViewController::~TVQGameCommunityTableViewController() {
  base::NotificationCenter::defaultCenter().removeObserver(this);
}

void TVQGameCommunityTableViewController::viewDidLoad() {
  auto table = tableView();
  table->registerCellBuilder(kFeedCellIdentifier,
                             [] { return TVQGameChannelTweetTableViewCell::create(kFeedCellIdentifier); });
  TVQBasePullDownRefreshTableViewController::viewDidLoad();
  // The negative top inset lets the banner start under the translucent bar, and the scroll
  // indicator moves by the same amount. viewDidAppear later animates any non-zero top inset, this
  // one included, back to 0.
  table->setContentInset(ui::EdgeInsets(-kBarHeight, 0, 0, 0));
  table->setScrollIndicatorInsets(ui::EdgeInsets(-kBarHeight, 0, 0, 0));
  TVQBaseTableSettings::configuraTableViewNoneSeparator(*table);
  TVQBaseTableSettings::configuraTableViewNormalSeparatorInset(*table);
  buildNavigationBar();
  table->setBackgroundColor(Configuration::mainBackgroundColor());
  buildTableHeader();
  // A follow made anywhere (a profile, a fans list) shows on every post of the player.
  std::weak_ptr<TVQGameCommunityTableViewController> weak =
      std::static_pointer_cast<TVQGameCommunityTableViewController>(shared_from_this());
  // A change's key is compared with each post's userID text, and a value of "1" means followed
  // while anything else means not followed. For example, key "42" with value "1" sets is_follow to
  // 1 on every post by user 42. The table reloads once, and only if some post matched.
  SharedChange::observe(shared_from_this(), SharedChange::Kind::Follow, [weak](const SharedChange::Change& change) {
    auto self = weak.lock();
    if (!self) return;
    bool changed = false;
    for (const auto& item : self->tweetDataSources_) {
      if (!item || item->userID.description() != change.key) continue;
      item->is_follow = change.value == "1" ? 1 : 0;
      changed = true;
    }
    if (changed) self->tableView()->reloadData();
  });
  // So does a post deleted, liked or commented on anywhere, the page that did it there or gone.
  TVQGamePostChanges::observe(shared_from_this(), [weak](const SharedChange::Change& change) {
    auto self = weak.lock();
    if (self && TVQGamePostChanges::applyToList(self->tweetDataSources_, change)) self->tableView()->reloadData();
  });
  // Until this flag is set, loadDataSource resets the page to 0 and sends nothing, so a refresh
  // the base class starts earlier is a no-op.
  isShouldViewDidloaded_ = true;
  // When the tool guide has not been shown yet, the activity run loop starts later instead, on
  // kGuideDismissAllMainNotification.
  if (TVQGameGuidePageManager::showToolGuided()) {
    TVQGameRecommendActivityManager::sharedRecommnedActivityManager()->startRunloop();
  }
  observeNotifications();
  // Applies the current skin's tab pictures and tints now; a skin-change notification runs it
  // again.
  setupTabBar();
  // The first page comes from the base's own first refresh, once the list is laid out.
}

void TVQGameCommunityTableViewController::observeNotifications() {
  auto& center = base::NotificationCenter::defaultCenter();
  std::weak_ptr<TVQGameCommunityTableViewController> weak =
      std::static_pointer_cast<TVQGameCommunityTableViewController>(shared_from_this());
  // Each handler runs only while the controller is alive. Every observer is registered with this
  // as its token, so the destructor's single removeObserver call clears them all.
  auto on = [&](const char* name, std::function<void(TVQGameCommunityTableViewController&, const base::Notification&)> f) {
    center.addObserver(this, name, nullptr, [weak, f](const base::Notification& n) {
      if (auto self = weak.lock()) f(*self, n);
    });
  };
  // A failed token triggers a refresh from page 0.
  on(kTVQTokenFailedNotification, [](auto& self, auto&) { self.startPullDownRefreshing(); });
  on(kGuideShowMenuNotification, [](auto& self, auto&) { self.showMenu(); });
  on(kGuideHideMenuNotification, [](auto&, auto&) { ui::PopupMenu::dismissMenu(); });
  on(kGuideDismissAllMainNotification,
     [](auto&, auto&) { TVQGameRecommendActivityManager::sharedRecommnedActivityManager()->startRunloop(); });
  on(kChangeSkinNotificationKey, [](auto& self, auto&) { self.setupTabBar(); });
  // The tab bar posts the tapped index as the notification's object; tabBarSelected reads it.
  on(kTabBarSelectItemNotification, [](auto& self, auto& n) { self.tabBarSelected(n); });
}

void TVQGameCommunityTableViewController::buildNavigationBar() {
  auto item = navigationItem();
  auto search = searchBarView();
  std::weak_ptr<TVQGameCommunityTableViewController> weak =
      std::static_pointer_cast<TVQGameCommunityTableViewController>(shared_from_this());
  // Logs "SRC_Click" and pushes the channel-search page, doing nothing more when makeRoutedPage
  // returns no page.
  search->didClickedBlock = [weak] {
    auto self = weak.lock();
    if (!self) return;
    TVQGameStaticsManager::sharedManager()->event("SRC_Click");
    if (auto page = makeRoutedPage(page_names::kChannelSearch)) self->pushNewController(page);
  };
  // The negative fixed spaces pull the custom views toward the screen edges, here and on the right
  // side.
  item->setLeftBarButtonItems({ui::BarButtonItem::fixedSpace(-10), ui::BarButtonItem::withCustomView(search)});
  auto more = ui::Button::make(ui::ButtonType::Custom, ui::Rect(0, 0, 30, 30));
  more->setImage(ui::Image::named("icon_more_white.png"), ui::ControlState::Normal);
  more->addTarget(
      [weak](ui::Control&, const ui::Event*) {
        if (auto self = weak.lock()) self->showMenu();
      },
      ui::ControlEvent::TouchUpInside);
  item->setRightBarButtonItems({ui::BarButtonItem::fixedSpace(-8), ui::BarButtonItem::withCustomView(more)});
  // An empty title view takes the place of the "社区" title, so no title text is drawn in the bar.
  item->setTitleView(ui::View::make(ui::Rect()));
}

void TVQGameCommunityTableViewController::buildTableHeader() {
  const double width = ui::Screen::main().bounds().width();
  auto banner = bannerView();
  auto strip = recomentView();
  // The header is sized from the two views' own frames. For example, on a 375-point screen the
  // banner is 375 / 2.3 ≈ 163 high and the strip goes directly below it.
  auto header = ui::View::make(ui::Rect(0, 0, width, banner->frame().height() + strip->frame().height()));
  header->addSubview(banner);
  // The 20% black veil covers only the banner. It does not take touches, so taps still reach the
  // carousel beneath it.
  auto veil = ui::View::make(banner->frame());
  veil->setBackgroundColor(ui::Color::white(0, 0.2));
  veil->setUserInteractionEnabled(false);
  header->addSubview(veil);
  ui::Rect stripFrame = strip->frame();
  stripFrame.origin.y = banner->frame().height();
  strip->setFrame(stripFrame);
  header->addSubview(strip);
  tableView()->setTableHeaderView(header);
}

const std::shared_ptr<CycleScrollView>& TVQGameCommunityTableViewController::bannerView() {
  if (!bannerView_) {
    auto self = std::static_pointer_cast<TVQGameCommunityTableViewController>(shared_from_this());
    const double width = ui::Screen::main().bounds().width();
    // The controller acts as both the carousel's delegate and its data source, through
    // cycleScrollView and collectionViewCell below. The banner is made lazily, so it is first
    // built inside viewDidLoad, when shared_from_this is valid.
    bannerView_ = CycleScrollView::cycleScrollViewWithFrame(ui::Rect(0, 0, width, width / 2.3),
                                                            std::static_pointer_cast<CycleScrollViewDelegate>(self),
                                                            std::static_pointer_cast<CycleScrollViewDataSource>(self));
    bannerView_->setHidesForSinglePage(true);
  }
  return bannerView_;
}

const std::shared_ptr<TVQGameRecommentChannelView>& TVQGameCommunityTableViewController::recomentView() {
  if (!recomentView_) {
    recomentView_ = TVQGameRecommentChannelView::defaultRecommentChannelView();
    // delegate is a weak_ptr, so the strip does not keep the controller alive.
    recomentView_->delegate = std::static_pointer_cast<TVQGameCommunityTableViewController>(shared_from_this());
  }
  return recomentView_;
}

const std::shared_ptr<TVQGameHotTweetHeaderView>& TVQGameCommunityTableViewController::hotTweetHeaderView() {
  if (!hotTweetHeaderView_) {
    hotTweetHeaderView_ = TVQGameHotTweetHeaderView::loadHotTweetHeaderView();
    std::weak_ptr<TVQGameCommunityTableViewController> weak =
        std::static_pointer_cast<TVQGameCommunityTableViewController>(shared_from_this());
    hotTweetHeaderView_->didFollowMoreClickedBlock = [weak] {
      // "Follow more" in the section header opens the same hot-people page as the follow footer
      // does.
      if (auto self = weak.lock()) self->pushFollowMore();
    };
  }
  return hotTweetHeaderView_;
}

const std::shared_ptr<TVQGameSearchBarView>& TVQGameCommunityTableViewController::searchBarView() {
  if (!searchBarView_) searchBarView_ = TVQGameSearchBarView::defaultSearchBarView();
  return searchBarView_;
}

std::shared_ptr<TVQAlertFooter> TVQGameCommunityTableViewController::alertFooter() {
  // Returns null once the footer has been removed, or when the table's footer is some other view.
  return std::dynamic_pointer_cast<TVQAlertFooter>(tableView()->tableFooterView());
}

// ---- Appearance ------------------------------------------------------------------------------

void TVQGameCommunityTableViewController::viewWillAppear(bool animated) {
  TVQBasePullDownRefreshTableViewController::viewWillAppear(animated);
  auto navigation = navigationController();
  if (!navigation) return;
  auto bar = navigation->navigationBar();
  bar->setBarStyle(ui::BarStyle::Default);
  setupNavBarBackgroundImage();
  bar->setTranslucent(true);
  bar->setBackgroundColor(ui::Color::clear());
  navigation->view()->setBackgroundColor(ui::Color::white());
  // This value is overridden at once by the scrollViewDidScroll call below.
  bar->setBackgroundAlpha(1);
  // White status bar text over the dark banner.
  if (auto base = std::dynamic_pointer_cast<TVQBaseNavigationController>(navigation)) {
    base->setStatusBarStyle(ui::StatusBarStyle::LightContent);
  }
  // Applies the fade for the current offset, so a list left scrolled down comes back with an
  // opaque bar and a clear search field.
  scrollViewDidScroll(*tableView());
}

void TVQGameCommunityTableViewController::viewDidAppear(bool animated) {
  TVQBasePullDownRefreshTableViewController::viewDidAppear(animated);
  TVQGameGuidePageManager::manager()->showChannelListGuide();
  // lastSelectedTabbarButtonIndex_ is recorded when the view disappears, so the event is logged
  // when the tab last left from was not index 0.
  if (lastSelectedTabbarButtonIndex_ != 0) TVQGameStaticsManager::sharedManager()->event("Community_menu");
  // The banner back at the top (a refresh left running, say, kept its header's room).
  if (auto table = tableView(); table->contentInset().top != 0) {
    ui::EdgeInsets top = table->contentInset();
    top.top = 0;
    ui::View::animate(kInsetAnimationSeconds, [table, top] { table->setContentInset(top); });
  }
  auto footer = alertFooter();
  // Only the login footer (type 1) is dropped once an account is logged in; the follow footer
  // stays.
  if (footer && footer->type() == 1 && TVQGameUserAccountManager::sharedUserAccountManager()->isLogin()) {
    tableView()->setTableFooterView(nullptr);
  }
}

// The bar is put back into its plain opaque style for the pages pushed from here, which also
// undoes the zero alpha that a pull-down may have left.
void TVQGameCommunityTableViewController::viewWillDisappear(bool animated) {
  TVQBasePullDownRefreshTableViewController::viewWillDisappear(animated);
  if (auto navigation = navigationController()) {
    auto bar = navigation->navigationBar();
    bar->setBarStyle(ui::BarStyle::Default);
    bar->setBackgroundImage(ui::Image::named("navigationbar_background_image.png"));
    bar->setTranslucent(false);
    bar->setBackgroundColor(ui::Color::rgb255(245, 245, 245));
    bar->setBackgroundAlpha(1);
    bar->setAlpha(1);
    navigation->setNavigationBarHidden(false);
    if (auto base = std::dynamic_pointer_cast<TVQBaseNavigationController>(navigation)) {
      base->setStatusBarStyle(ui::StatusBarStyle::Default);
    }
  }
  // Any audio a post cell started stops when the home is left.
  BHAudioPlayerManager::sharedAudioPlayerManager()->stop();
}

void TVQGameCommunityTableViewController::viewDidDisappear(bool animated) {
  TVQBasePullDownRefreshTableViewController::viewDidDisappear(animated);
  if (auto tabs = tabBarController()) lastSelectedTabbarButtonIndex_ = tabs->selectedIndex();
}

void TVQGameCommunityTableViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
  TVQBasePullDownRefreshTableViewController::scrollViewDidScroll(scrollView);
  const double y = scrollView.contentOffset().y;
  // The navigation bar is shared with pushed pages, so it is only touched while this controller is
  // on top.
  if (auto navigation = navigationController(); navigation && navigation->topViewController().get() == this) {
    auto bar = navigation->navigationBar();
    // While pulling down (y < 0) the whole bar is hidden. Otherwise its background alpha is y / 64
    // clamped to 0…1: for example y = 100 gives 1 and y = -20 gives 0.
    bar->setAlpha(y < 0 ? 0 : 1);
    bar->setBackgroundAlpha(std::min(std::max(y / kBarHeight, 0.0), 1.0));
  }
  // The search bar gets the unclamped ratio, even when the navigation controller is absent.
  if (searchBarView_) searchBarView_->setSearchBackGroundAlpha(y / kBarHeight);
}

void TVQGameCommunityTableViewController::setupNavBarBackgroundImage() {
  auto navigation = navigationController();
  if (!navigation) return;
  const std::string skin = currentSkinName();
  // Any skin other than the two named ones gets the blue bar.
  const char* name = skin == "spring_skin"      ? "icon_navbar_red"
                     : skin == "valentine_skin" ? "icon_navbar_pink"
                                                : "icon_navbar_blue";
  navigation->navigationBar()->setBackgroundImage(ui::Image::named(name));
}

void TVQGameCommunityTableViewController::setupTabBar() {
  updateTVQSkinTintColorForCurrentSkin();
  // homeTint_ is refreshed here before the tab titles, cells, strip and section header are redrawn
  // with it.
  homeTint_ = TVQSkinTintColorForSkin(currentSkinName());
  if (auto tabs = tabBarController()) {
    const auto& items = tabs->tabBar()->items();
    const std::string skin = currentSkinName();
    for (size_t i = 0; i < items.size() && i < std::size(kTabImageNames); ++i) {
      auto picture = [&](const char* state) {
        auto image = ui::Image::named(skin + ".bundle/" + kTabImageNames[i] + state);
        // A missing picture yields null, and that tab item then keeps its current image.
        return image ? image->withRenderingMode(ui::ImageRenderingMode::AlwaysOriginal) : nullptr;
      };
      if (auto image = picture("_nor")) items[i]->setImage(image);
      if (auto image = picture("_selected")) items[i]->setSelectedImage(image);
      items[i]->setTitleTextAttributes({std::nullopt, homeTint_}, ui::ControlState::Selected);
    }
  }
  // The reload redraws the post cells in the new tint.
  if (!tweetDataSources_.empty()) tableView()->reloadData();
  // Passing the strip its own channels rebuilds the tiles in the new skin. The channels are copied
  // into the by-value parameter before the strip stores them.
  recomentView()->setDataSource(recomentView()->dataSource());
  hotTweetHeaderView()->setupMainTintColor(homeTint_);
  recomentView()->setupHeaderViewMainTintColor(homeTint_);
  setupNavBarBackgroundImage();
}

void TVQGameCommunityTableViewController::tabBarSelected(const base::Notification& notification) {
  // A tap on the selected tab, and that tab is the home's own (a tap on another tab's selected
  // item leaves the home, out of sight, as it is).
  auto index = std::static_pointer_cast<long>(notification.object);
  auto tabs = tabBarController();
  // The notification is acted on only when it carries an index, that index is the one already
  // selected, and the view is loaded.
  if (!index || !tabs || *index != tabs->selectedIndex() || !isViewLoaded()) return;
  auto selected = tabs->selectedViewController();
  if (!selected || (selected.get() != this && selected != navigationController())) return;
  std::weak_ptr<TVQGameCommunityTableViewController> weak =
      std::static_pointer_cast<TVQGameCommunityTableViewController>(shared_from_this());
  // The refresh starts 0.1 s later, on the main loop, and does nothing if the controller has gone
  // by then.
  base::RunLoop::main().after(0.1, [weak] {
    auto self = weak.lock();
    if (!self) return;
    auto header = self->refreshHeader();
    if (!header) {
      self->startPullDownRefreshing();
      return;
    }
    // The header refreshes as after a pull: it holds the list's room for it while the load runs
    // and gives it back when the load ends, whether it succeeded or failed (a refresh under way
    // is left to end).
    if (header->state() == ui::RefreshViewState::Refreshing) return;
    // The offset reveals the whole header above the current inset: with a top inset of 0 and a
    // 60-point header the list scrolls to -60. The Refreshing state is set after the offset.
    self->tableView()->setContentOffset(ui::Point(0, -(self->tableView()->contentInset().top + header->frame().height())), true);
    header->setState(ui::RefreshViewState::Refreshing);
  });
}

// ---- Loading ---------------------------------------------------------------------------------

void TVQGameCommunityTableViewController::startPullDownRefreshing() {
  TVQBasePullDownRefreshTableViewController::startPullDownRefreshing();
  // Every refresh is counted, including those started by a token failure, the menu or a tab tap.
  TVQGameStaticsManager::sharedManager()->event("Refresh");
}

// Turns a page number into the comma-separated ids to ask for. Page 0 sends an empty list, and
// page p covers the ids from (p - 1) × kPageSize. For example, with a page size of 10 and 25 ids,
// page 3 gives ids 20–24 and page 4 (offset 30 > 25) gives an empty string. With exactly 20 ids,
// page 3's offset equals the count and gives nullopt, which loadDataSource treats as the end.
std::optional<std::string> TVQGameCommunityTableViewController::feedIdListTextForPage(const std::vector<std::string>& ids,
                                                                                      long long page) {
  if (page <= 0) return std::string();
  const long long offset = (page - 1) * kPageSize;
  const long long n = static_cast<long long>(ids.size());
  if (offset == n) return std::nullopt;
  if (offset > n) return std::string();
  std::string text;
  for (long long i = offset; i < std::min(n, offset + kPageSize); ++i) {
    text += (text.empty() ? "" : ",") + ids[static_cast<size_t>(i)];
  }
  return text;
}

void TVQGameCommunityTableViewController::loadDataSource() {
  if (!isShouldViewDidloaded_) {
    // The page is reset so that the first load after viewDidLoad starts from page 0.
    requestCurrentPage = 0;
    return;
  }
  const long long page = requestCurrentPage;
  // The banner is refetched with every page, load-more pages included.
  loadBannerDataSource();
  auto ids = feedIdListTextForPage(feedIdList_, page);
  if (!ids) {
    // No request is sent: paging ends with the no-more message.
    endMoreOverWithRefreshButtonAndMessage(kNoMoreMessage);
    return;
  }
  // Each request is stamped with a new count; only a reply whose stamp is still the latest is
  // applied.
  const long long stamp = ++pagesSent_;
  std::weak_ptr<TVQGameCommunityTableViewController> weak =
      std::static_pointer_cast<TVQGameCommunityTableViewController>(shared_from_this());
  TVQGameCommunityDataSourceManager::requestHotChannelsWithPage(
      page, changeRandomTokened_, *ids,
      [weak, page, stamp, asked = AskedAccount()](const std::shared_ptr<TVQGameListHttpResponseResult>& result,
                                                  const std::optional<base::Error>&) {
        auto self = weak.lock();
        // A reply overtaken by a newer request (a refresh during paging) would mix two batches.
        if (!self || stamp != self->pagesSent_) return;
        // The posts followed by the account asked for: another account current by now keeps what
        // is shown, and the same page loads again.
        if (!asked.isCurrent()) {
          self->endPage(page);
          return;
        }
        self->handleReply(page, result);
      });
}

void TVQGameCommunityTableViewController::endPage(long long page) {
  // Page 0 ends the pull-down refresh and scrolls the list back to the top.
  if (page == 0) {
    endPullDownRefreshing();
    scrollBackToTop();
  } else {
    // A later page puts the counter back on the last page that arrived: page 3 failing sets
    // requestCurrentPage to 2.
    requestCurrentPage = page - 1;
    endLoadMoreRefreshing();
  }
}

void TVQGameCommunityTableViewController::handleReply(long long page,
                                                      const std::shared_ptr<TVQGameListHttpResponseResult>& result) {
  // A reply counts as a success only when it succeeded and its parsed object is a
  // TVQGameSquareItem held as a shared_ptr<JSONModel>; anything else takes the failure path below.
  const auto* square = result && result->succeed ? std::any_cast<std::shared_ptr<JSONModel>>(&result->parseResponseObject)
                                                 : nullptr;
  auto item = square ? std::dynamic_pointer_cast<TVQGameSquareItem>(*square) : nullptr;
  if (item) {
    // On page 0, null channels and null posts are dropped. The strip keeps its old channels if
    // none came, and the id list is replaced only by a non-empty one. The posts are cleared only
    // after a good reply, so a failed refresh keeps them.
    if (page == 0) {
      TVQGameRecommentChannelView::Channels channels;
      for (const auto& channel : item->hotChannelLists.value_or(TVQGameRecommentChannelView::Channels{})) {
        if (channel) channels.push_back(channel);
      }
      if (!channels.empty()) recomentView()->setDataSource(std::move(channels));
      if (item->feedIDLists && !item->feedIDLists->empty()) feedIdList_ = *item->feedIDLists;
      tweetDataSources_.clear();
    }
    // Later pages append to the posts already shown.
    for (const auto& feed : item->feedLists.value_or(std::vector<FeedPtr>{})) {
      if (feed) tweetDataSources_.push_back(feed);
    }
    setFooterForLogin();
    tableView()->reloadData();
    std::weak_ptr<TVQGameCommunityTableViewController> weak =
        std::static_pointer_cast<TVQGameCommunityTableViewController>(shared_from_this());
    // finishPage runs on a later turn of the main loop, after this reload.
    base::RunLoop::main().async([weak, page] {
      if (auto self = weak.lock()) self->finishPage(page);
    });
    if (page == 0) scrollBackToTop();
    return;
  }
  // A failed page keeps what is shown and leaves paging open: the same page loads again. A first
  // page that failed with no post shown shows the network-failure view.
  const bool expired = result && result->errorcode.longLongValue() == -90001;
  UIViewControllerAdditions::showHUD(*this, expired ? "您的登入状态已过期，请重新登录!"
                         : (result ? result->message.description() : std::string(kNetworkFailureText)),
          true);
  endPage(page);
  if (page == 0) endFirstPage(*this, false, tweetDataSources_.empty());
}

void TVQGameCommunityTableViewController::scrollBackToTop() {
  // The banner goes back under the bar, the refresh header above it, once a refresh ends either way.
  std::weak_ptr<TVQGameCommunityTableViewController> weak =
      std::static_pointer_cast<TVQGameCommunityTableViewController>(shared_from_this());
  // The list scrolls back to offset (0, 0), animated, 0.1 s later.
  base::RunLoop::main().after(0.1, [weak] {
    if (auto self = weak.lock()) self->tableView()->setContentOffset(ui::Point(0, 0), true);
  });
}

void TVQGameCommunityTableViewController::finishPage(long long page) {
  // Paging is judged by comparing the posts shown with the ids known. For example, 20 posts shown
  // against 25 ids leaves load-more open, while 25 or more closes it.
  const size_t shown = tweetDataSources_.size(), ids = feedIdList_.size();
  if (page == 0) {
    endPullDownRefreshing();
    endFirstPage(*this, true, shown == 0);
    // A first page that already covers every id closes paging straight away.
    if (shown >= ids) endMoreOverWithRefreshButtonAndMessage(kNoMoreMessage);
  } else if (shown < ids) {
    endLoadMoreRefreshing();
    // "RefreshBTN" is logged only when a later page leaves more posts to load.
    TVQGameStaticsManager::sharedManager()->event("RefreshBTN");
  } else {
    endMoreOverWithRefreshButtonAndMessage(kNoMoreMessage);
  }
}

void TVQGameCommunityTableViewController::setFooterForLogin() {
  const bool loggedIn = TVQGameUserAccountManager::sharedUserAccountManager()->isLogin();
  // A logged-in account with posts gets no footer. A logged-in account with an empty list gets the
  // follow footer (type 0), and a logged-out user always gets the login footer (type 1).
  if (loggedIn && !tweetDataSources_.empty()) {
    tableView()->setTableFooterView(nullptr);
    return;
  }
  // The footer is built once and reused, and its block is attached only when it is built.
  if (!footer_) {
    footer_ = TVQAlertFooter::make();
    std::weak_ptr<TVQGameCommunityTableViewController> weak =
        std::static_pointer_cast<TVQGameCommunityTableViewController>(shared_from_this());
    footer_->buttonClickedBlock = [weak](long type) {
      auto self = weak.lock();
      if (!self) return;
      if (type == 0) {
        self->pushFollowMore();
        return;
      }
      TVQGameCommon::checkLoginStatusCompletion(
          [weak](bool loggedIn) {
            auto me = weak.lock();
            if (!me || !loggedIn) return;
            me->tableView()->setTableFooterView(nullptr);
            // After logging in, the footer goes and the current page loads again.
            me->loadDataSource();
          },
          self);
    };
  }
  footer_->setType(loggedIn ? 0 : 1);
  tableView()->setTableFooterView(footer_);
}

void TVQGameCommunityTableViewController::loadBannerDataSource() {
  auto request = BaseRequestSerializer::initRequestSerializerWithParameters(
      {{"start", 0}, {"count", 5}, {"eventId", kBannerEventId}, {"shouldCanNotCached", 1}}, 1);
  std::weak_ptr<TVQGameCommunityTableViewController> weak =
      std::static_pointer_cast<TVQGameCommunityTableViewController>(shared_from_this());
  std::make_shared<TVQGameCMSDataSource>()->getNetworkDataSourcesWithRequestSerializer(
      request, [weak](std::shared_ptr<BaseResponseSerialization> reply, std::optional<base::Error> error) {
        auto self = weak.lock();
        // Any error, missing reply or unreachable network leaves the current banner as it is.
        if (!self || error || !reply || !TVQGameAppManager::manager()->isReachable()) return;
        const auto* columns = std::any_cast<TVQGameVideoManagerItems>(&reply->dataSource);
        // Only the last column of the reply is used, and only if it has items.
        if (!columns || columns->empty() || !columns->back() || columns->back()->videoItems.empty()) return;
        self->bannerDataSource_ = columns->back()->videoItems;
        self->bannerView()->reloadData();
      });
}

// ---- Table -----------------------------------------------------------------------------------

FeedPtr TVQGameCommunityTableViewController::postAt(long row) const {
  // Out-of-range rows give null: that row's height is 0 and a tap on it is ignored.
  if (row < 0 || row >= static_cast<long>(tweetDataSources_.size())) return nullptr;
  return tweetDataSources_[static_cast<size_t>(row)];
}

ui::TableViewCellPtr TVQGameCommunityTableViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                               const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<TVQGameChannelTweetTableViewCell>(
      table.dequeueReusableCell(kFeedCellIdentifier, indexPath));
  // If dequeue gives nothing, or a cell of another type, a fresh cell is created.
  if (!cell) cell = TVQGameChannelTweetTableViewCell::create(kFeedCellIdentifier);
  cell->shouldShowFollowButton = true;
  // The delegate and the follow-button flag are set again on every reuse, before the cell is
  // filled in.
  cell->delegate = std::static_pointer_cast<TVQGameCommunityTableViewController>(shared_from_this());
  cell->setupItem(postAt(indexPath.row), indexPath);
  return cell;
}

std::optional<double> TVQGameCommunityTableViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                                  const ui::IndexPath& indexPath) {
  auto post = postAt(indexPath.row);
  return post ? TVQGameChannelTweetTableViewCell::calculatorCellHeightWithItem(post) : 0.0;
}

std::optional<double> TVQGameCommunityTableViewController::heightForHeaderInSection(ui::TableView&, long) {
  // The header and its height serve every section the table asks about.
  return TVQGameHotTweetHeaderView::kHeight;
}

ui::ViewPtr TVQGameCommunityTableViewController::viewForHeaderInSection(ui::TableView&, long) {
  return hotTweetHeaderView();
}

void TVQGameCommunityTableViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  auto post = postAt(indexPath.row);
  if (!post) return;
  auto page = TVQGameTweetDetailTableViewController::initWithFeedItem(post);
  // The detail page reports a deleted post back through didDeleteFeedItem.
  page->delegate = std::static_pointer_cast<TVQGameCommunityTableViewController>(shared_from_this());
  pushNewController(page);
}

void TVQGameCommunityTableViewController::didDeleteFeedItem(const FeedPtr& item) {
  // Posts are matched by pointer, and only the first match is removed; a post not in the list
  // changes nothing.
  auto it = std::find(tweetDataSources_.begin(), tweetDataSources_.end(), item);
  if (it == tweetDataSources_.end()) return;
  tweetDataSources_.erase(it);
  tableView()->reloadData();
}

// ---- Banner ----------------------------------------------------------------------------------

void TVQGameCommunityTableViewController::collectionViewCell(PageCollectionViewCell& cell, long page, CycleScrollView&) {
  // Skips pages out of range and null entries; a missing image shows the placeholder.
  if (page < 0 || page >= static_cast<long>(bannerDataSource_.size()) || !bannerDataSource_[page]) return;
  UIImageViewAdditions::setImageWithURLString(cell.imageView(), bannerDataSource_[static_cast<size_t>(page)]->litPic,
                                              ui::Image::named("video_new_item_placeholder"));
}

void TVQGameCommunityTableViewController::cycleScrollView(CycleScrollView&, long page) {
  if (page < 0 || page >= static_cast<long>(bannerDataSource_.size())) return;
  auto entry = bannerDataSource_[static_cast<size_t>(page)];
  if (!entry) return;
  // The pages it opens (types 3 to 6) hide the tab bar, as the home's own pushes do.
  TVQGameNavigationManager::navigationWithBannerItem(entry, sharedAs<ui::ViewController>(), true);
  // The event label is "1、" followed by the entry's title.
  TVQGameStaticsManager::sharedManager()->event("BANNER", "1、" + entry->title.description());
}

// ---- Taps ------------------------------------------------------------------------------------

void TVQGameCommunityTableViewController::didClickAvatarImageViewInCell(TVQGameChannelTweetTableViewCell& cell) {
  auto post = cell.feedItem();
  if (!post) return;
  // The profile is pushed only if a page can be made from the author's uid.
  if (auto page = TVQGameChannelUserProfileViewController::initWithUidString(post->userID.description())) {
    pushNewController(page);
  }
}

void TVQGameCommunityTableViewController::didClickTagsButtonInCell(TVQGameChannelTweetTableViewCell& cell) {
  auto post = cell.feedItem();
  // A post without a channel opens nothing.
  if (!post || !post->channelItem) return;
  if (auto page = TVQGameChannelDetailTableViewController::initWithChannelItem(post->channelItem)) {
    pushNewController(page);
  }
}

void TVQGameCommunityTableViewController::didClickPhotoInCell(TVQGameChannelTweetTableViewCell& cell, long photoIndex) {
  if (auto post = cell.feedItem()) {
    VRPhotoBrowserController::showPhotoBrowserWithFeedItem(post, photoIndex, std::static_pointer_cast<ui::ViewController>(shared_from_this()));
  }
}

void TVQGameCommunityTableViewController::didFollowButtonClickedInCell(TVQGameChannelTweetTableViewCell& cell) {
  auto post = cell.feedItem();
  if (!post) return;
  std::weak_ptr<TVQGameCommunityTableViewController> weak =
      std::static_pointer_cast<TVQGameCommunityTableViewController>(shared_from_this());
  TVQGameCommon::checkLoginStatusCompletion(
      [weak, post](bool loggedIn) {
        auto self = weak.lock();
        if (!self || !loggedIn) return;
        // The loading HUD appears only after a confirmed login and stops on any reply.
        UIViewControllerAdditions::startLoadingHUD(*self, false);
        const std::string uid = post->userID.description();
        TVQGameChannelUserProfileViewDataSource::followOrUnfollowUserWithWithParameters(
            {{"follow_uid", uid}}, true,
            [weak](const std::shared_ptr<TVQGameNormalHttpResponseResult>& result, const std::optional<base::Error>&) {
              auto self = weak.lock();
              if (!self) return;
              // Followed now, or already: every loaded post of the author shows it (the follow's
              // shared change). A failure shows nothing.
              UIViewControllerAdditions::stopLoadingHUD(*self);
              // The list itself is not touched here: the follow's shared change, observed in
              // viewDidLoad, updates every post by that author.
              if (result && result->succeed) UIViewControllerAdditions::showHUDInWindow("关注成功");
            });
      },
      std::static_pointer_cast<ui::ViewController>(shared_from_this()));
}

void TVQGameCommunityTableViewController::hotChannelClickedAtIndex(long index) {
  const auto& channels = recomentView()->dataSource();
  // Taps outside the strip's current channels, or on a null channel, are ignored.
  if (index < 0 || index >= static_cast<long>(channels.size()) || !channels[static_cast<size_t>(index)]) return;
  if (auto page = TVQGameChannelDetailTableViewController::initWithChannelItem(channels[static_cast<size_t>(index)])) {
    pushNewController(page);
  }
}

void TVQGameCommunityTableViewController::moreHotChannelClicked() {
  if (auto page = makeRoutedPage(page_names::kChannelRanking)) pushNewController(page);
  // The "MORE" event is logged even when no ranking page could be made.
  TVQGameStaticsManager::sharedManager()->event("MORE");
}

void TVQGameCommunityTableViewController::pushFollowMore() {
  if (auto page = makeRoutedPage(page_names::kHotPeople)) pushNewController(page);
}

void TVQGameCommunityTableViewController::showMenu() {
  std::weak_ptr<TVQGameCommunityTableViewController> weak =
      std::static_pointer_cast<TVQGameCommunityTableViewController>(shared_from_this());
  const auto colour = ui::Color::fromRGB(0x333333);
  std::vector<ui::PopupMenuItem> items = {
      {"换一批", ui::Image::named("icon_change_tweet"),
       [weak] {
         auto self = weak.lock();
         if (!self) return;
         self->startPullDownRefreshing();
         TVQGameStaticsManager::sharedManager()->event("CHG_CHN");
       },
       colour, ui::TextAlignment::Left},
      {"创建频道", ui::Image::named("icon_create_channel"),
       [weak] {
         if (auto self = weak.lock()) self->openCreateChannel();
       },
       colour, ui::TextAlignment::Left},
  };
  // These setters are called on PopupMenu itself rather than on this menu, so they also apply to
  // any later menu.
  ui::PopupMenu::setTintColor(ui::Color::white());
  ui::PopupMenu::setHasShadow(true);
  ui::PopupMenu::setTitleFont(ui::Font::system(12));
  // Anchored in the window: the home's view is the scrolling table, whose coordinates move with
  // the feed.
  auto window = view()->window();
  // Without a window (the tab out of sight when a guide asks for the menu, say) no menu is shown.
  if (!window) return;
  // The anchor is a 50-wide, zero-high rect at the view's right edge, 50 points down, just under
  // the more button.
  ui::PopupMenu::showMenuInView(window, ui::Rect(view()->bounds().width() - 50, 50, 50, 0), std::move(items));
}

void TVQGameCommunityTableViewController::openCreateChannel() {
  // Logged before the login check, so declined logins are counted too.
  TVQGameStaticsManager::sharedManager()->event("CRT_CHN");
  std::weak_ptr<TVQGameCommunityTableViewController> weak =
      std::static_pointer_cast<TVQGameCommunityTableViewController>(shared_from_this());
  TVQGameCommon::checkLoginStatusCompletion(
      [weak](bool loggedIn) {
        auto self = weak.lock();
        if (!self || !loggedIn) return;
        if (auto page = makeRoutedPage(page_names::kCreateChannel)) self->pushNewController(page);
      },
      std::static_pointer_cast<ui::ViewController>(shared_from_this()));
}
