/*
 * Runs one channel's page, as a table with the announcements, the pinned posts and one of two post
 * feeds (latest or hot), plus a header, a feed menu and two refresh controls. viewDidLoad builds
 * the views, wires the controls and change observers to the page through weak pointers, and starts
 * the first load. loadFeed stamps each request with a page-wide counter. handleReply drops any
 * reply whose stamp is no longer its feed's latest, fills that feed, and on a later main-loop turn
 * ends the refresh header and settles paging. switchToFeed swaps which Feed the table, the empty
 * notice and the load-more control reflect, keeping each feed's own page, list and offset.
 */
#include "kestrel/community/channel/tvq_game_channel_detail_table_view_controller.h"

#include <algorithm>

#include "kestrel/community/detail/tvq_game_channel_user_profile_view_controller.h"
#include "kestrel/community/detail/tvq_game_tweet_detail_table_view_controller.h"
#include "kestrel/community/data/tvq_game_community_data_source_manager.h"
#include "kestrel/community/publishing/tvq_game_post_tweet_view_controller.h"
#include "kestrel/community/publishing/tvq_game_tweet_upload_manager.h"
#include "kestrel/community/views/post_cell_actions.h"
#include "kestrel/core/helpers/reply_page.h"
#include "kestrel/core/helpers/shared_change.h"
#include "kestrel/core/audio/bh_audio_player_manager.h"
#include "kestrel/core/common/tvq_game_common.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/content_models.h"
#include "kestrel/core/network/response_results.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/core/statistics/tvq_game_statics_manager.h"
#include "kestrel/media/views/vr_photo_browser_controller.h"
#include "kestrel/uikit/controls/control_request.h"
#include "kestrel/uikit/guide/tvq_game_guide_page_manager.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/navigation/tvq_base_navigation_controller.h"
#include "kestrel/uikit/share/tvq_game_community_share_view_controller.h"
#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/image/image.h"
#include "platform/ui/window/screen.h"

namespace community {

namespace {

using FeedPtr = std::shared_ptr<TVQGameFeedItem>;
using Page = TVQGameChannelDetailTableViewController;

// The menu sits just below a header of this height until the list scrolls past it; the embedded
// layout uses kMenuTopEmbedded instead.
constexpr double kHeaderHeight = ChannelHeaderView::kHeight;

}  // namespace

Page::TVQGameChannelDetailTableViewController() = default;

// viewDidLoad registers the page for upload-success notifications, so it has to unregister here.
Page::~TVQGameChannelDetailTableViewController() { base::NotificationCenter::defaultCenter().removeObserver(this); }

void Page::viewDidLoad() {
  // shared_from_this needs the page to be owned by a shared_ptr before the view loads. Blocks
  // capture `weak` so that they do not keep the page alive.
  auto self = std::static_pointer_cast<Page>(shared_from_this());
  std::weak_ptr<Page> weak = self;
  // When embedded, the table starts below the menu's fixed slot because the header is not shown.
  const double top = embedded() ? kMenuTopEmbedded : 0;
  tableView_ = ui::TableView::make(ui::Rect(0, top, view()->bounds().width(), view()->bounds().height() - top),
                                   ui::TableViewStyle::Plain);
  tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
  tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  tableView_->setBackgroundColor(ui::Color::clear());
  header_ = ChannelHeaderView::loadChannelHeaderView();
  header_->delegate = std::static_pointer_cast<ChannelHeaderViewCellDelegate>(self);
  // Outside a game page, the header scrolls with the list as the table header.
  if (!embedded()) tableView_->setTableHeaderView(header_);
  auto inset = tableView_->contentInset();
  // The 90-point bottom inset keeps the last rows clear of the bottom edge. It is set before the
  // refresh header copies the insets.
  inset.bottom = 90;
  tableView_->setContentInset(inset);
  ::TVQGameChannelDetailTableViewController::viewDidLoad();
  // The back button appears only when this page is not the root of its navigation stack.
  if (navigationController() && navigationController()->viewControllers().size() > 1) {
    auto back = ui::BarButtonItem::withImage(ui::Image::named("icon_back"), ui::BarButtonItemStyle::Plain,
                                             [weak](ui::BarButtonItem&) {
                                               if (auto page = weak.lock()) page->backClicked();
                                             });
    // The negative fixed space pulls the back icon 8 points toward the edge.
    navigationItem()->setLeftBarButtonItems({ui::BarButtonItem::fixedSpace(-8), back});
  }
  tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  view()->addSubview(tableView_);

  refreshHeader_ = VRRefreshHeaderView::make();
  refreshHeader_->attachToScrollView(tableView_);
  refreshHeader_->setBackgroundColor(ui::Color::clear());
  // The refresh header returns to these insets, including the 90-point bottom, when it ends.
  refreshHeader_->setRestingInsets(tableView_->contentInset());
  refreshHeader_->setAction([weak] {
    if (auto page = weak.lock()) page->startPullDownRefreshing();
  });
  loadMoreControl_ = RefreshControl::make(tableView_, [weak] {
    if (auto page = weak.lock()) page->loadMore();
  });
  loadMoreControl_->setLoadMoreRefreshed(true);
  // The load-more button does not load a page. It starts the pull-down header and scrolls it into
  // view at y = -(inset top + header height), for example -(0 + 50) = -50.
  loadMoreControl_->setLoadMoreButtonClickedOperationBlock([weak] {
    auto page = weak.lock();
    if (!page) return;
    page->refreshHeader_->beginRefreshing();
    page->refreshHeader_->setState(ui::RefreshViewState::WillRefresh);
    page->tableView_->setContentOffset(
        ui::Point(0, -(page->tableView_->contentInset().top + page->refreshHeader_->frame().height())), true);
  });
  // This title comes from the item passed in; a first page of the latest feed replaces it with the
  // channel's title from the reply.
  if (channelItem && !channelItem->title.description().empty()) setTitle(channelItem->title.description());

  // Row 0 uses the announcement cell, row 1 the pinned cell, and rows 2 on the feed cell;
  // cellForRowAtIndexPath downcasts by these identifiers.
  tableView_->registerCellBuilder(TVQGameAnnounceCell::kIdentifier, [] { return std::make_shared<TVQGameAnnounceCell>(); });
  tableView_->registerCellBuilder(TVQGameTopCell::kIdentifier, [] { return std::make_shared<TVQGameTopCell>(); });
  tableView_->registerCellBuilder(kFeedCellIdentifier,
                                  [] { return TVQGameChannelTweetTableViewCell::create(kFeedCellIdentifier); });
  // A post uploaded anywhere makes the shown feed ask for its first page again.
  base::NotificationCenter::defaultCenter().addObserver(self, &Page::didUpdateTweetSuccess,
                                                        kUploadTweetSuccessNotification, nullptr);
  // A post of either feed deleted, liked or commented on anywhere (its page there or gone), and
  // this channel bookmarked anywhere, show here.
  TVQGamePostChanges::observe(self, [weak](const SharedChange::Change& change) {
    auto page = weak.lock();
    if (!page) return;
    // Both lists are patched before the check, so a change that touches both feeds reaches each of
    // them.
    const bool normal = TVQGamePostChanges::applyToList(page->normal_.items, change);
    const bool hot = TVQGamePostChanges::applyToList(page->hot_.items, change);
    if (normal || hot) page->tableView_->reloadData();
  });
  // A post published in the channel or deleted from it anywhere: the header's count follows,
  // on every read of the channel the page holds from before (a first page read since has it).
  TVQGameChannelChanges::observe(self, [weak](const SharedChange::Change& change) {
    auto page = weak.lock();
    if (!page) return;
    // The list holds the page's own channel and each feed's copy from its first page; the copy is
    // null for a feed with no detail yet.
    const bool moved = TVQGameChannelChanges::applyToList(
        {page->channelItem, page->normal_.detail ? page->normal_.detail->channelItem : nullptr,
         page->hot_.detail ? page->hot_.detail->channelItem : nullptr},
        change);
    if (!moved) return;
    // The header prefers the latest feed's copy and falls back to the channel the page was given.
    auto shown = page->normal_.detail && page->normal_.detail->channelItem ? page->normal_.detail->channelItem : page->channelItem;
    if (shown) page->header_->setupItem(shown);
    if (page->channelItem) page->header_->setIsFavorite(page->channelItem->isMark);  // as the page's channel keeps it
  });
  SharedChange::observe(self, SharedChange::Kind::Bookmark, [weak](const SharedChange::Change& change) {
    auto page = weak.lock();
    // Only a bookmark keyed "1:" plus this channel's ID applies. A value of "1" marks it; any
    // other value unmarks it.
    if (!page || !page->channelItem || change.key != "1:" + page->channelItem->channelID.description()) return;
    page->channelItem->isMark = change.value == "1";
    page->header_->setIsFavorite(page->channelItem->isMark);
  });

  // The menu starts below the header, or at the fixed embedded slot, and placeMenu moves it on
  // each scroll.
  menuView_ = ui::View::make(ui::Rect(0, embedded() ? kMenuTopEmbedded : kHeaderHeight, view()->bounds().width(),
                                      TVQGameChannelMenuView::kHeight));
  menuView_->setBackgroundColor(ui::Color::clear());
  menu_ = TVQGameChannelMenuView::channelMenuView();
  // The menu's index goes to switchToFeed: 1 chooses the hot feed, any other the latest.
  menu_->menuSelectBlock = [weak](long index) {
    if (auto page = weak.lock()) page->switchToFeed(index);
  };
  menuView_->addSubview(menu_);
  view()->addSubview(menuView_);
  if (channelItem) header_->setupItem(channelItem);
  // The first load goes through the header spinner (see refreshInView).
  refreshInView();
}

void Page::viewWillAppear(bool animated) {
  ::TVQGameChannelDetailTableViewController::viewWillAppear(animated);
  // The offset may have changed while the page was away, so the menu is placed again.
  placeMenu(tableView_->contentOffset().y);
}

void Page::viewDidAppear(bool animated) {
  ::TVQGameChannelDetailTableViewController::viewDidAppear(animated);
  // The statistics event is sent only when the page is embedded in a game's page.
  if (shouldCutBottom && gameDetailItem) {
    TVQGameStaticsManager::sharedManager()->event("GAME_CHN", gameDetailItem->game_src.description());
  }
}

void Page::viewWillDisappear(bool animated) {
  ::TVQGameChannelDetailTableViewController::viewWillDisappear(animated);
  // Audio stops when the page leaves the screen.
  BHAudioPlayerManager::sharedAudioPlayerManager()->stop();
}

void Page::viewDidLayoutSubviews() {
  ::TVQGameChannelDetailTableViewController::viewDidLayoutSubviews();
  if (!shouldCutBottom || !tableView_) return;
  // When embedded, the table is cut to the screen height minus the header and 64. For example, 667
  // - 200 - 64 = 403.
  const double height = ui::Screen::main().bounds().height() - kHeaderHeight - 64;
  // Skipping an unchanged height keeps each layout pass from setting the frame again.
  if (tableView_->frame().height() == height) return;
  ui::Rect frame = tableView_->frame();
  frame.size.height = height;
  tableView_->setFrame(frame);
  tableView_->setScrollIndicatorInsets(ui::EdgeInsets(0, 0, 10, 0));
}

// ---- Loading ---------------------------------------------------------------------------------

void Page::startPullDownRefreshing() {
  // A refresh restarts the shown feed from page 0 with paging reopened. The request's new stamp
  // makes any reply already out stale.
  Feed& feed = shown();
  feed.page = 0;
  feed.ended = false;
  feed.loadingMore = 0;  // its reply is for rows no longer wanted
  if (loadMoreControl_) loadMoreControl_->resetLoadMoreStatus(true);
  loadDataSource();
}

void Page::refreshInView() {
  // A first load, however slow, shows that it loads: the header spins over the list (its
  // refresh runs the load) until the page comes, as a pull-down's does.
  if (refreshHeader_ && tableView_ && refreshHeader_->state() != ui::RefreshViewState::Refreshing) {
    refreshHeader_->setState(ui::RefreshViewState::Refreshing);
    tableView_->setContentOffset(ui::Point(0, -tableView_->contentInset().top));
    return;
  }
  // When the header is already spinning, the load starts directly.
  startPullDownRefreshing();
}

void Page::loadMore() {
  Feed& feed = shown();
  // The page is advanced before asking; handleReply steps it back if the reply fails.
  feed.page += 1;
  // loadFeed returns without a request when there is no channel. An unchanged stamp detects that,
  // and the control is then settled right away.
  const long long before = feed.stamp;
  loadDataSource();
  if (feed.stamp != before) {
    feed.loadingMore = feed.stamp;
  } else {
    showPagingState();  // nothing was asked
  }
}

void Page::endPullDownRefreshing() {
  if (refreshHeader_) refreshHeader_->endRefreshing();
}

void Page::endLoadMoreRefreshing() {
  if (!loadMoreControl_) return;
  loadMoreControl_->endLoadMoreRefresing();
  loadMoreControl_->resetLoadMoreStatus(true);
}

void Page::endMoreOverWithMessage(const std::string& message) {
  if (loadMoreControl_) loadMoreControl_->endMoreOverWithMessage(message);
}

void Page::showPagingState() {
  if (!loadMoreControl_) return;
  const Feed& feed = shown();
  if (feed.ended) {
    endMoreOverWithMessage(kNoMoreMessage);
  } else if (feed.loadingMore != 0) {
    // Its page is still out: no second step for it until that reply.
    if (!loadMoreControl_->isLoading()) {
      loadMoreControl_->resetLoadMoreStatus(false);
      loadMoreControl_->loadMoreView()->startLoading();
    }
  } else {
    // When paging is open, the step ends and the control is reset for the next load-more.
    endLoadMoreRefreshing();
  }
}

// This loads whichever feed is shown, at that feed's current page.
void Page::loadDataSource() { loadFeed(isHot_); }

void Page::loadFeed(bool hot) {
  if (!channelItem) return;
  Feed& feed = hot ? hot_ : normal_;
  const long page = feed.page;
  // One counter serves both feeds, so stamps are unique on the page. Example: latest first load 1,
  // hot 2, latest pull-down 3; the reply stamped 1 is then dropped.
  const long long stamp = feed.stamp = ++requests_;
  // The anchor is the max_id of the feed's last first page. Before any first page, the value is
  // empty.
  ModelValue maxID = feed.detail ? feed.detail->max_id : ModelValue();
  std::weak_ptr<Page> weak = std::static_pointer_cast<Page>(shared_from_this());
  // The feed, page and stamp are captured at request time so that the reply is judged against
  // them. The error argument is ignored and result->succeed decides.
  auto completion = [weak, hot, page, stamp](const std::shared_ptr<TVQGameListHttpResponseResult>& result,
                                            const std::optional<base::Error>&) {
    if (auto self = weak.lock()) self->handleReply(hot, page, stamp, result);
  };
  if (hot) {
    TVQGameCommunityDataSourceManager::requestRecommendChannelWithChannelID(channelItem->channelID, page, maxID,
                                                                           completion);
  } else {
    TVQGameCommunityDataSourceManager::requestChannelDetailWithChannelID(channelItem->channelID, page, maxID,
                                                                        completion);
  }
}

void Page::handleReply(bool hot, long page, long long stamp, const std::shared_ptr<TVQGameListHttpResponseResult>& result) {
  Feed& feed = hot ? hot_ : normal_;
  // The load-more step ends with its reply, whatever became of the request.
  const bool step = stamp == feed.loadingMore;
  if (step) feed.loadingMore = 0;
  // A refresh or a later page asked since: this answer belongs to a list no longer wanted.
  if (stamp != feed.stamp) {
    // The control is touched only when it shows this feed.
    if (step && hot == isHot_) showPagingState();
    return;
  }
  // The pointer form of any_cast yields null when the response holds another type, which takes the
  // failure path.
  const auto* model = result && result->succeed ? std::any_cast<std::shared_ptr<JSONModel>>(&result->parseResponseObject)
                                                : nullptr;
  auto detail = model ? std::dynamic_pointer_cast<TVQGameChannelDetailItem>(*model) : nullptr;
  if (detail) {
    // A first page replaces the feed's detail and list; a later page appends to them.
    if (page == 0) {
      feed.detail = detail;
      // Only the latest feed's first page sets the bar buttons, the header and the bookmark state.
      if (!hot) {
        configNavigationBarWithChnanel(detail);
        if (detail->channelItem) {
          header_->setupItem(detail->channelItem);
          if (channelItem) channelItem->isMark = detail->channelItem->isMark;
        }
      }
      if (detail->channelItem && !detail->channelItem->title.description().empty()) {
        setTitle(detail->channelItem->title.description());
      }
      feed.items.clear();
    }
    // A missing post list counts as empty, and null posts are skipped.
    for (const auto& post : detail->feedItems.value_or(TVQGameFeedItems{})) {
      if (post) feed.items.push_back(post);
    }
    // A feed that is not shown is not reloaded here; switchToFeed reloads it.
    if (hot == isHot_) tableView_->reloadData();
    // The posting guide appears only outside a game page and when the channel allows posting.
    if (!embedded() && detail->allow_create_feed != 0) TVQGameGuidePageManager::manager()->showPostTweetGuide();
  } else {
    // The server's message is shown, or the fixed text when there is no result at all.
    UIViewControllerAdditions::showHUD(*this, result ? result->message.description() : std::string("网络不给力"), true);
    // A failed later page is asked again by the next load-more.
    if (page > 0) feed.page = page - 1;
  }
  // The failed flag decides between the empty notice and the network-failure view.
  feed.failed = !detail;
  if (hot == isHot_) showFeedState(feed);
  const bool failed = !detail;
  // totalCount is read only from a successful reply.
  const long long total = detail ? result->totalCount : 0;
  std::weak_ptr<Page> weak = std::static_pointer_cast<Page>(shared_from_this());
  // The header end and the paging state run on a later main-loop turn. The weak capture skips them
  // if the page has gone.
  base::RunLoop::main().async([weak, hot, stamp, page, failed, total] {
    auto self = weak.lock();
    if (!self) return;
    // The one header spins for either feed: a first page ends it even after a switch.
    if (page == 0) self->endPullDownRefreshing();
    Feed& feed = hot ? self->hot_ : self->normal_;
    if (stamp != feed.stamp) return;  // a newer load of the feed has the last word
    // A failure is never the end of the list.
    feed.ended = !failed && static_cast<long long>(feed.items.size()) >= total;
    // The one load-more control shows the shown feed; the other's state waits for its switch.
    if (hot == self->isHot_) self->showPagingState();
  });
}

void Page::didUpdateTweetSuccess(const base::Notification&) {
  // Only the page is reset here before the first page is asked for; the new stamp drops earlier
  // replies.
  shown().page = 0;
  loadDataSource();
}

void Page::switchToFeed(long index) {
  const bool hot = index == 1;
  if (hot == isHot_) return;
  // The outgoing feed's scroll position is kept so that switching back restores it.
  shown().offset = tableView_->contentOffset();
  isHot_ = hot;
  // The chosen feed's paging first: its kept offset (at its end) must not ask again for a page
  // it has out.
  showPagingState();
  // The restore is not animated so the kept offset shows at once.
  tableView_->setContentOffset(shown().offset, false);
  if (!hot) {
    // The latest feed shows its empty or failed overlay. The hot feed gets a first load when it
    // has no posts, otherwise its rows show as kept.
    showFeedState(normal_);
    tableView_->reloadData();
    return;
  }
  tableView_->reloadData();
  if (hot_.items.empty()) refreshInView();
}

void Page::placeMenu(double y) {
  if (!menuView_) return;
  ui::Rect frame = menuView_->frame();
  if (embedded()) {
    // Embedded, the menu stays at its slot and moves down only on a pull past the top. For
    // example, y = -20 gives 36 + 20 = 56.
    frame.origin.y = y >= 0 ? kMenuTopEmbedded : kMenuTopEmbedded - y;
  } else {
    // Otherwise the menu follows the header's bottom and then pins at 0. With a header of 200, y =
    // 50 gives 150 and y = 250 gives 0.
    frame.origin.y = y >= kHeaderHeight ? 0 : kHeaderHeight - y;
  }
  menuView_->setFrame(frame);
}

void Page::scrollViewDidScroll(ui::ScrollView& scrollView) { placeMenu(scrollView.contentOffset().y); }

void Page::showEmptyNoticeView() {
  if (!emptyNotice_) {
    // The notice is built once, below the menu, to cover the rest of the view; hideEmptyNoticeView
    // drops it, so the next show builds it again.
    const double top = menuView_->frame().maxY();
    emptyNotice_ = ui::View::make(ui::Rect(0, top, view()->bounds().width(), view()->bounds().height() - top));
    emptyNotice_->setBackgroundColor(ui::Color::white());
    auto picture = ui::ImageView::make();
    picture->setImage(ui::Image::named("blank_view"));
    picture->sizeToFit();
    const double h = emptyNotice_->bounds().height();
    // The picture's center is h / 2 + 35 - top in the notice's own coordinates. For example, h =
    // 500 and top = 100 give 185.
    picture->setCenter(ui::Point(emptyNotice_->bounds().width() / 2, h / 2 + 35 - top));
    emptyNotice_->addSubview(picture);
    auto label = std::make_shared<ui::Label>(ui::Rect(0, picture->frame().maxY() + 5, emptyNotice_->bounds().width(), 35));
    label->setText("这里什么都没有呢~");
    label->setTextColor(ui::Color::gray());
    label->setTextAlignment(ui::TextAlignment::Center);
    emptyNotice_->addSubview(label);
    // The notice is inserted at index 0, behind the clear table and the menu.
    view()->insertSubview(emptyNotice_, 0);
  }
  // The menu turns white while the notice shows and back to clear on hide.
  menuView_->setBackgroundColor(ui::Color::white());
}

void Page::showFeedState(const Feed& feed) {
  // The failure view is removed first, so at most one overlay remains.
  UIViewControllerAdditions::hideNetFailedView(*this);
  if (!feed.items.empty()) {
    hideEmptyNoticeView();
  } else if (!feed.failed) {
    showEmptyNoticeView();
  } else {
    hideEmptyNoticeView();
    const double top = menuView_->frame().maxY();
    std::weak_ptr<Page> weak = std::static_pointer_cast<Page>(shared_from_this());
    // A tap on the failure view reloads page 0 of whichever feed is shown at the time of the tap.
    UIViewControllerAdditions::showNetFailedView(
        *this, ui::Rect(0, top, view()->bounds().width(), view()->bounds().height() - top), [weak] {
          if (auto self = weak.lock()) {
            self->shown().page = 0;
            self->loadDataSource();
          }
        });
  }
}

void Page::hideEmptyNoticeView() {
  if (emptyNotice_) emptyNotice_->removeFromSuperview();
  emptyNotice_.reset();
  if (menuView_) menuView_->setBackgroundColor(ui::Color::clear());
}

// ---- Bar, posting, bookmarks, sharing ---------------------------------------------------------

void Page::configNavigationBarWithChnanel(const std::shared_ptr<TVQGameChannelDetailItem>& item) {
  std::weak_ptr<Page> weak = std::static_pointer_cast<Page>(shared_from_this());
  // The more (share) button is always there; the publish button is added only when the channel
  // allows posting.
  std::vector<ui::BarButtonItemPtr> items = {ui::BarButtonItem::withImage(
      ui::Image::named("icon_navigation_bar_more"), ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
        if (auto page = weak.lock()) page->shareAction();
      })};
  if (item && item->allow_create_feed != 0) {
    items.push_back(ui::BarButtonItem::withImage(ui::Image::named("icon_publish_tweet"), ui::BarButtonItemStyle::Plain,
                                                 [weak](ui::BarButtonItem&) {
                                                   if (auto page = weak.lock()) page->postMessageClicked();
                                                 }));
  }
  navigationItem()->setRightBarButtonItems(items);
}

void Page::postMessageClicked() {
  std::weak_ptr<Page> weak = std::static_pointer_cast<Page>(shared_from_this());
  TVQGameCommon::checkLoginStatusCompletion(
      [weak](bool loggedIn) {
        TVQGameStaticsManager::sharedManager()->event("LOGIN_FROM_SENDTOPIC");
        auto page = weak.lock();
        if (!page || !loggedIn || !page->channelItem) return;
        auto composer = std::make_shared<TVQGamePostTweetViewController>();
        composer->targetID = page->channelItem->channelID.description();
        // The composer targets this channel with tweet type 0.
        composer->tweetType = 0;
        page->presentViewController(std::make_shared<TVQBaseNavigationController>(composer), true);
      },
      std::static_pointer_cast<ui::ViewController>(shared_from_this()));
  TVQGameStaticsManager::sharedManager()->event("Post_TopicBTN");
}

void Page::didFavoriteClicked(bool) {
  std::weak_ptr<Page> weak = std::static_pointer_cast<Page>(shared_from_this());
  TVQGameCommon::checkLoginStatusCompletion(
      [weak](bool loggedIn) {
        TVQGameStaticsManager::sharedManager()->event("LOGIN_FROM_CHNBookmark");
        auto page = weak.lock();
        if (!page || !loggedIn || !page->channelItem) return;
        // The bookmark flips at the server on each request: the header holds one at a time.
        auto pass = ControlRequest::hold(*page->header_);
        // An empty pass means a bookmark request is already out, so this tap is dropped.
        if (!pass) return;
        TVQGameCommunityDataSourceManager::requestUserBookMarkWithType(
            std::string("1"), page->channelItem->channelID,
            [weak, pass](const std::shared_ptr<TVQGameNormalHttpResponseResult>& result, const std::optional<base::Error>&) {
              // The pass is released before anything else, so every reply, failed ones included,
              // frees the header for another tap.
              pass.release();
              auto self = ReplyPage::forReply(weak);
              if (!self || !result) return;
              if (!result->succeed) {
                UIViewControllerAdditions::showHUD(*self, result->message.description(), true);
                return;
              }
              const long long code = result->errorcode.longLongValue();
              // Only code 13 (marked) and 14 (unmarked) change state; any other code leaves
              // everything as it was.
              if (code != 13 && code != 14) return;
              const bool marked = code == 13;
              if (result->hasTaskString()) {
                result->showTaskHUD();
              } else {
                UIViewControllerHUD::showHint(marked ? "收藏成功" : "取消收藏");
              }
              self->header_->setIsFavorite(marked);
              self->channelItem->isMark = marked;
              if (marked) {
                TVQGameStaticsManager::sharedManager()->event("CHN_BookmarkBTN");
              } else {
                // The delegate hears only of unmarking, with the page's channel.
                if (auto d = self->delegate.lock()) d->didUnmarkChannelItem(self->channelItem);
                TVQGameStaticsManager::sharedManager()->event("CHN_BookmarkCancelBTN");
              }
            });
      },
      std::static_pointer_cast<ui::ViewController>(shared_from_this()));
}

void Page::shareAction() {
  auto share = std::make_shared<TVQGameCommunityShareViewController>();
  share->objectType = "channel";
  share->objectId = channelItem ? channelItem->channelID.description() : std::string();
  // The title comes only from the latest feed's first page, so it is empty before one arrives.
  const std::string title = normal_.detail && normal_.detail->channelItem ? normal_.detail->channelItem->title.description()
                                                                          : std::string();
  share->setShareTitle(title);
  share->contentToShare = "我发现“" + title + "”这个频道特别有趣哦，你也一起来high吧";
  share->imageToShare = header_->avatarImageView()->image();
  share->isMarked = channelItem && channelItem->isMark;
  std::weak_ptr<Page> weak = std::static_pointer_cast<Page>(shared_from_this());
  // The share sheet's bookmark button takes the same path as the header's; the state passed in is
  // not used by didFavoriteClicked.
  share->favoriteButtonClickedOperationBlock = [weak] {
    if (auto page = weak.lock()) page->didFavoriteClicked(page->header_->isFavorite());
  };
  share->setModalPresentationStyle(ui::ModalPresentationStyle::OverCurrentContext);
  share->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
  presentViewController(share, true);
}

void Page::backClicked() {
  auto navigation = navigationController();
  if (!navigation) return;
  const auto& stack = navigation->viewControllers();
  // When the page beneath this one in the stack is the search or create-channel page, back pops to
  // the root instead of to that page.
  auto it = std::find(stack.begin(), stack.end(), std::static_pointer_cast<ui::ViewController>(shared_from_this()));
  if (it != stack.end() && it != stack.begin()) {
    const auto& below = *(it - 1);
    const std::string name = below->className();
    if (name == "TVQGameSearchViewController" || name == "TVQGameCreateChannelViewController") {
      navigation->popToRootViewController(true);
      return;
    }
  }
  navigation->popViewController(true);
}

// ---- Rows ------------------------------------------------------------------------------------

FeedPtr Page::postAtRow(long row) const {
  const auto& list = dataSource();
  // Posts start at row 2, so row 2 maps to index 0. Rows 0 and 1, and rows past the list, give
  // null.
  if (row < 2 || row - 2 >= static_cast<long>(list.size())) return nullptr;
  return list[static_cast<size_t>(row - 2)];
}

double Page::announcementRowHeight() const {
  auto detail = shownDetail();
  // An empty shown list collapses row 0 entirely.
  if (dataSource().empty()) return 0;
  const double a = detail ? static_cast<double>(detail->announcementItems ? detail->announcementItems->size() : 0) : 0;
  const double b = detail ? static_cast<double>(detail->topItems ? detail->topItems->size() : 0) : 0;
  // With neither kind there is a 10-point spacer. With both, row 0 drops its spacer because row 1
  // adds one. With announcements only, there are 32 points each plus 10, so 2 give 74. With pinned
  // posts only, the height is 0.
  if (a == 0 && b == 0) return 10;
  if (a > 0 && b > 0) return 32 * a;
  if (a > 0) return 32 * a + 10;
  return 0;
}

double Page::topRowHeight() const {
  auto detail = shownDetail();
  const double b = detail ? static_cast<double>(detail->topItems ? detail->topItems->size() : 0) : 0;
  // Each pinned post takes 32 points plus one 10-point spacer, so 3 give 106.
  return b > 0 ? 32 * b + 10 : 0;
}

void Page::announceCellDidClicked(const FeedPtr& announcement) {
  if (announcement) navigationToTweetDetailWithFeedItem(announcement);
}

void Page::topCellDidClicked(const FeedPtr& post) {
  if (post) navigationToTweetDetailWithFeedItem(post);
}

ui::TableViewCellPtr Page::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  auto self = std::static_pointer_cast<Page>(shared_from_this());
  if (indexPath.row == 0) {
    auto cell = std::dynamic_pointer_cast<TVQGameAnnounceCell>(table.dequeueReusableCell(TVQGameAnnounceCell::kIdentifier, indexPath));
    cell->delegate = std::static_pointer_cast<TVQGameAnnounceCellDelegate>(self);
    cell->setupItem(shownDetail(), indexPath);
    return cell;
  }
  if (indexPath.row == 1) {
    auto cell = std::dynamic_pointer_cast<TVQGameTopCell>(table.dequeueReusableCell(TVQGameTopCell::kIdentifier, indexPath));
    cell->delegate = std::static_pointer_cast<TVQGameTopCellDelegate>(self);
    cell->setupItem(shownDetail(), indexPath);
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<TVQGameChannelTweetTableViewCell>(table.dequeueReusableCell(kFeedCellIdentifier, indexPath));
  cell->delegate = std::static_pointer_cast<TVQGameChannelTweetTableViewCellDelegate>(self);
  // A post row past the list passes null to the cell.
  cell->setupItem(postAtRow(indexPath.row), indexPath);
  return cell;
}

std::optional<double> Page::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
  if (indexPath.row == 0) return announcementRowHeight();
  if (indexPath.row == 1) return topRowHeight();
  auto post = postAtRow(indexPath.row);
  // A row without a post gets zero height.
  return post ? TVQGameChannelTweetTableViewCell::calculatorCellHeightWithItem(post) : 0.0;
}

ui::ViewPtr Page::viewForHeaderInSection(ui::TableView&, long) {
  // The band is 45 points tall, matching heightForHeaderInSection, with 1-point lines at y 0 and
  // 44.
  auto band = ui::View::make(ui::Rect(0, 0, view()->bounds().width(), 45));
  band->setBackgroundColor(ui::Color::white());
  auto top = ui::View::make(ui::Rect(0, 0, band->bounds().width(), 1));
  top->setBackgroundColor(ui::Color::rgb255(238, 238, 238));
  band->addSubview(top);
  auto bottom = ui::View::make(ui::Rect(0, 44, band->bounds().width(), 1));
  bottom->setBackgroundColor(ui::Color::rgb255(204, 204, 204));
  band->addSubview(bottom);
  return band;
}

void Page::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  // Rows 0 and 1 yield no post, so selecting them only deselects.
  if (auto post = postAtRow(indexPath.row)) navigationToTweetDetailWithFeedItem(post);
}

void Page::navigationToTweetDetailWithFeedItem(const FeedPtr& item) {
  auto detail = ::TVQGameTweetDetailTableViewController::initWithFeedItem(item);
  // As the detail's delegate, the page receives didDeleteFeedItem and didReloadFeedItem from it.
  detail->delegate = std::static_pointer_cast<Page>(shared_from_this());
  pushNewController(detail);
}

void Page::didClickAvatarImageViewInCell(TVQGameChannelTweetTableViewCell& cell) {
  auto post = cell.feedItem();
  if (!post) return;
  // The profile is pushed only when its init returns a page.
  if (auto page = TVQGameChannelUserProfileViewController::initWithUidString(post->userID.description())) {
    pushNewController(page);
  }
}

void Page::didClickPhotoInCell(TVQGameChannelTweetTableViewCell& cell, long photoIndex) {
  if (auto post = cell.feedItem()) VRPhotoBrowserController::showPhotoBrowserWithFeedItem(post, photoIndex, std::static_pointer_cast<ui::ViewController>(shared_from_this()));
}

void Page::didDeleteFeedItem(const FeedPtr& item) {
  // Only the shown list is searched, by pointer identity; a post not found changes nothing.
  auto& list = shown().items;
  auto it = std::find(list.begin(), list.end(), item);
  if (it == list.end()) return;
  list.erase(it);
  tableView_->reloadData();
}

void Page::didReloadFeedItem(const FeedPtr& item) {
  const auto& list = dataSource();
  auto it = std::find(list.begin(), list.end(), item);
  if (it == list.end()) return;
  // The table row is the list index plus the two fixed rows.
  tableView_->reloadRows({ui::IndexPath::forRow(static_cast<long>(it - list.begin()) + 2, 0)},
                         ui::TableViewRowAnimation::None);
}

}  // namespace community
