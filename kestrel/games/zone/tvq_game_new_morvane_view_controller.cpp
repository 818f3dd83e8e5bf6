/*
 * Runs a game zone's home page as a grouped table. Its header holds a cycling banner and two
 * buttons; section 0 holds the single activity row and section 1 the activity's news rows.
 * loadDataSource fires the banner request and the activity request together. Each callback holds
 * the page weakly, stores what arrived, and reloads the banner or the table. The page is its own
 * banner data source and delegate, the picture row's delegate, and the player's delegate, so taps
 * on the banner, pictures and news all end here and navigate with the page as origin.
 * playingVideo_ carries a video opened from a picture through to later bookmark taps in the
 * player.
 */
#include "kestrel/games/zone/tvq_game_new_morvane_view_controller.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/common/failure_text.h"
#include "kestrel/core/managers/tvq_game_app_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/content_models.h"
#include "kestrel/core/models/tvq_game_game_article_item.h"
#include "kestrel/core/network/request_serializers.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/core/skin/skin_views.h"
#include "kestrel/core/skin/web_images.h"
#include "kestrel/core/statistics/tvq_game_statics_manager.h"
#include "kestrel/games/activity/tvq_game_activity_lists.h"
#include "kestrel/games/data/tvq_game_morvane_data_source.h"
#include "kestrel/media/data/tvq_game_video_list_stores.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/navigation/tvq_game_navigation_manager.h"
#include "platform/base/run_loop.h"
#include "platform/ui/window/screen.h"

namespace {

// Sends one named statistics event.
void zoneEvent(const std::string& name) { TVQGameStaticsManager::sharedManager()->event(name); }

}  // namespace

// The style argument is ignored; the base is always built grouped.
TVQGameNewMorvaneViewController::TVQGameNewMorvaneViewController(ui::TableViewStyle)
    : TVQBaseCMSDataSourceTableViewController(ui::TableViewStyle::Grouped) {
  shouldAppearStartPullDown = false;
  loadMoreRefreshed = false;
  // The page is pushed on its own, not a pager's page: no room for a tab menu.
  hasTabItemMenu = false;
}

// shared_from_this needs the page to be owned by a shared_ptr already, so this cannot be called
// from the constructor.
std::shared_ptr<TVQGameNewMorvaneViewController> TVQGameNewMorvaneViewController::self() {
  return std::static_pointer_cast<TVQGameNewMorvaneViewController>(shared_from_this());
}

void TVQGameNewMorvaneViewController::viewDidLoad() {
  TVQBaseCMSDataSourceTableViewController::viewDidLoad();
  auto table = tableView();
  table->setSeparatorColor(ui::Color::rgb255(238, 238, 238));
  table->setTableFooterView(ui::View::make());
  table->setBackgroundColor(Configuration::mainBackgroundColor());
  view()->setBackgroundColor(Configuration::mainBackgroundColor());
  setupHeader();
}

void TVQGameNewMorvaneViewController::setupHeader() {
  const double viewWidth = view()->bounds().width();
  const double screenWidth = ui::Screen::main().bounds().width();
  // For a 375-point view: buttons are (375 − 24) / 2 = 175.5 wide and 175.5 × 45 / 145 ≈ 54.47
  // tall.
  const double buttonWidth = (viewWidth - 24) / 2;
  const double buttonHeight = buttonWidth * 45 / 145;
  // On a 375-point screen the banner is 375 × 0.296875 ≈ 111.33 tall, so the header is 54.47 +
  // 111.33 + 8 ≈ 173.8 tall.
  const double bannerHeight = screenWidth * 0.296875;
  auto header = ui::View::make(ui::Rect(0, 0, viewWidth, buttonHeight + bannerHeight + 8));

  auto me = self();
  // The page is passed as both delegate and data source, so the banner draws from
  // bannerDataSource_ and reports taps back here.
  auto banner = CycleScrollView::cycleScrollViewWithFrame(ui::Rect(0, 0, screenWidth, bannerHeight),
                                                          std::static_pointer_cast<CycleScrollViewDelegate>(me),
                                                          std::static_pointer_cast<CycleScrollViewDataSource>(me));
  // Only a weak pointer is stored; the header view keeps the banner alive.
  bannerView_ = banner;
  header->addSubview(banner);

  // The page owns the table, which owns the header and buttons; weak captures keep the button
  // closures from owning the page back.
  std::weak_ptr<TVQGameNewMorvaneViewController> weak = me;
  leftButton_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(8, bannerHeight + 8, buttonWidth, buttonHeight));
  UIViewAdditions::changeSkinIfNeededWithImageName(leftButton_, "icon_review");
  leftButton_->addTarget(
      [weak](ui::Control&, const ui::Event*) {
        if (auto page = weak.lock()) page->leftButtonClicked();
      },
      ui::ControlEvent::TouchUpInside);
  // Placed 8 points after the left button: x = 8 + 175.5 + 8 = 191.5 on a 375-point view.
  rightButton_ =
      ui::Button::make(ui::ButtonType::Custom, ui::Rect(8 + buttonWidth + 8, bannerHeight + 8, buttonWidth, buttonHeight));
  UIViewAdditions::changeSkinIfNeededWithImageName(rightButton_, "icon_bbs");
  rightButton_->addTarget(
      [weak](ui::Control&, const ui::Event*) {
        if (auto page = weak.lock()) page->rightButtonClicked();
      },
      ui::ControlEvent::TouchUpInside);
  header->addSubview(leftButton_);
  header->addSubview(rightButton_);

  // A 1-point line along the header's bottom edge separates it from the first section.
  auto line = ui::View::make(ui::Rect(0, header->bounds().height() - 1, header->bounds().width(), 1));
  line->setBackgroundColor(ui::Color::rgb255(240, 240, 240));
  header->addSubview(line);
  tableView()->setTableHeaderView(header);
}

void TVQGameNewMorvaneViewController::leftButtonClicked() {
  auto review = TVQActivitiesReviewController::activitiesReviewControllerWithTitle(
      leftButton_->currentTitle().value_or(""), kReviewEventId);
  review->setTitle(std::string(kReviewTitle));
  pushNewController(review);
  zoneEvent("JVR_Review");
}

void TVQGameNewMorvaneViewController::rightButtonClicked() {
  auto channel = std::make_shared<TVQGameChannelItem>();
  channel->channelID = std::string(kChannelId);
  TVQGameNavigationManager::navigationToChannelWithChannelItem(channel, self());
  zoneEvent("MVNCHN_BTN");
}

// ---- Loading ----------------------------------------------------------------------------------

const std::shared_ptr<TVQGameCMSDataSource>& TVQGameNewMorvaneViewController::bannarCMSDataSource() {
  // Created on first use and then reused for every banner request.
  if (!bannarCMSDataSource_) bannarCMSDataSource_ = std::make_shared<TVQGameCMSDataSource>();
  return bannarCMSDataSource_;
}

void TVQGameNewMorvaneViewController::loadDataSource() {
  // The two requests are independent; whichever finishes first updates its part of the page.
  loadBanner();
  loadActivity();
}

void TVQGameNewMorvaneViewController::handleError() { UIViewControllerAdditions::showHUDInWindow(kNetworkFailureText); }

void TVQGameNewMorvaneViewController::loadBanner() {
  auto request = BaseRequestSerializer::initRequestSerializerWithParameters(
      {{"start", 0}, {"count", 5}, {"eventId", kBannerEventId}, {"shouldCanNotCached", 1}}, 1);
  std::weak_ptr<TVQGameNewMorvaneViewController> weak = self();
  bannarCMSDataSource()->getNetworkDataSourcesWithRequestSerializer(
      request, [weak](std::shared_ptr<BaseResponseSerialization> reply, std::optional<base::Error> error) {
        auto page = weak.lock();
        if (!page) return;
        // On error, shows the HUD and keeps whatever banner is already there.
        if (error) return page->handleError();
        auto serialization = std::dynamic_pointer_cast<TVQGameResponseSerialization>(reply);
        // any_cast on a pointer gives null when the stored type differs, so wrong data is skipped
        // rather than thrown on.
        const auto* columns =
            serialization ? std::any_cast<TVQGameVideoManagerItems>(&serialization->dataSource) : nullptr;
        // No columns, an empty list or no network leaves the current banner untouched.
        if (!columns || columns->empty() || !TVQGameAppManager::manager()->isReachable()) return;
        // Only when status is 1 and the last column exists are its items taken; otherwise the
        // existing items are redrawn.
        if (serialization->videoColumnStatus == 1 && columns->back()) {
          page->setBannerDataSource(columns->back()->videoItems);
        } else if (auto banner = page->bannerView()) {
          banner->reloadData();
        }
      });
}

void TVQGameNewMorvaneViewController::setBannerDataSource(std::vector<std::shared_ptr<TVQGameVideoItem>> items) {
  bannerDataSource_.clear();
  for (auto& item : items) {
    // Null entries are dropped, so the banner callbacks can dereference every item.
    if (item) bannerDataSource_.push_back(std::move(item));
  }
  if (auto banner = bannerView()) banner->reloadData();
}

void TVQGameNewMorvaneViewController::loadActivity() {
  std::weak_ptr<TVQGameNewMorvaneViewController> weak = self();
  // The data source is a temporary; the callback holds the page only weakly, so a closed page just
  // ignores the reply.
  TVQGameMorvaneDataSource().getMorvaneActivityDataSourceWithRequestSerializer(
      nullptr, [weak](const std::shared_ptr<BaseResponseSerialization>& result, const std::optional<base::Error>& error) {
        auto page = weak.lock();
        if (!page) return;
        const auto* activity =
            result && !error ? std::any_cast<std::shared_ptr<TVQGameMorvaneActivityItem>>(&result->dataSource) : nullptr;
        if (activity && *activity) {
          // A new activity replaces the old one, and the news list is rebuilt from its articles
          // with nulls skipped.
          page->activityItem_ = *activity;
          page->newsArray_.clear();
          for (const auto& news : (*activity)->activityArticleList.value_or(
                   std::vector<std::shared_ptr<TVQGameGameArticleItem>>{})) {
            if (news) page->newsArray_.push_back(news);
          }
          // The reload is posted to a later turn of the main loop, again through the weak pointer
          // in case the page closes first.
          base::RunLoop::main().async([weak] {
            if (auto later = weak.lock()) later->tableView()->reloadData();
          });
        } else {
          // Failed: said, the activity shown stays; with none the network-failure view loads again.
          UIViewControllerAdditions::showHUDInWindow(error ? failureText(*error) : std::string(kNetworkFailureText));
        }
        // Both success and failure end the pull-down and report to endFirstPage. It gets whether
        // this load succeeded and whether the page still has no activity at all.
        page->endPullDownRefreshing();
        endFirstPage(*page, activity && *activity, page->activityItem_ == nullptr);
      });
}

// ---- Table ------------------------------------------------------------------------------------

long TVQGameNewMorvaneViewController::numberOfRowsInSection(ui::TableView&, long section) {
  // Section 0 always has one row, even before any activity arrives.
  return section == 0 ? 1 : static_cast<long>(newsArray_.size());
}

std::shared_ptr<TVQMorvaneActivitiesCell> TVQGameNewMorvaneViewController::activitiesCell() {
  // A fresh cell is built on every call, not dequeued for reuse.
  auto cell = std::make_shared<TVQMorvaneActivitiesCell>();
  cell->setActivityItem(activityItem_);
  // The page becomes the picture row's delegate, held weakly by the row.
  cell->setImagesGroupViewDelegate(std::static_pointer_cast<MorvaneImagesGroupViewDelegate>(self()));
  return cell;
}

double TVQGameNewMorvaneViewController::activityViewHeight() const {
  // With no activity, the height is measured for an empty description.
  return TVQMorvaneActivitiesView::fixedHeightWithDescriptionSrting(activityItem_ ? activityItem_->desInfo.description()
                                                                                  : std::string());
}

ui::TableViewCellPtr TVQGameNewMorvaneViewController::cellForRowAtIndexPath(ui::TableView&,
                                                                             const ui::IndexPath& indexPath) {
  if (indexPath.section == 0) return activitiesCell();
  auto cell = TVQMorvaneNewsTableViewCell::cell();
  // A missing cell or an out-of-range row returns the cell without news.
  if (cell && indexPath.row >= 0 && indexPath.row < static_cast<long>(newsArray_.size())) {
    cell->setNews(newsArray_[static_cast<size_t>(indexPath.row)]);
  }
  return cell;
}

std::optional<double> TVQGameNewMorvaneViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                                const ui::IndexPath& indexPath) {
  // Section 0 uses the measured activity height; every news row is a fixed 40 points.
  return indexPath.section == 0 ? activityViewHeight() : TVQMorvaneNewsTableViewCell::kRowHeight;
}

ui::ViewPtr TVQGameNewMorvaneViewController::viewForHeaderInSection(ui::TableView& table, long section) {
  // A new header is built for each request, sized to the table's width and the fixed header
  // height.
  auto header = std::make_shared<TVQMorvaneSectionHeaderView>(ui::Rect(0, 0, table.bounds().width(), kSectionHeaderHeight));
  header->titleLabel()->setText(section == 0 ? kActivitySectionTitle : kNewsSectionTitle);
  header->thumbImageView()->setImage(
      ui::Image::named(section == 0 ? "icon_discover_activity.png" : "icon_discover_news.png"));
  return header;
}

std::string TVQGameNewMorvaneViewController::pageAddress(const std::string& url) {
  return TVQGameActivitysTableViewController::itemAddress(url);
}

void TVQGameNewMorvaneViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
  // Only news rows in range react; the activity row handles its taps through the picture delegate.
  if (indexPath.section != 1 || indexPath.row < 0 || indexPath.row >= static_cast<long>(newsArray_.size())) return;
  const auto& news = newsArray_[static_cast<size_t>(indexPath.row)];
  TVQGameNavigationManager::navigationToWebViewControllerWithURLString(pageAddress(news->url.description()),
                                                                      news->title.description(), self());
  zoneEvent("MVNNews");
  zoneEvent("ALLNews");
}

// ---- Banner -----------------------------------------------------------------------------------

void TVQGameNewMorvaneViewController::collectionViewCell(PageCollectionViewCell& cell, long page, CycleScrollView&) {
  // Pages outside the stored items get no image.
  if (page < 0 || page >= static_cast<long>(bannerDataSource_.size())) return;
  UIImageViewAdditions::setImageWithURLString(cell.imageView(), bannerDataSource_[static_cast<size_t>(page)]->litPic,
                                              ui::Image::named("video_new_item_placeholder"));
}

void TVQGameNewMorvaneViewController::cycleScrollView(CycleScrollView&, long page) {
  if (page < 0 || page >= static_cast<long>(bannerDataSource_.size())) return;
  // The item is copied so it stays alive through navigation, even if the banner reloads meanwhile.
  auto item = bannerDataSource_[static_cast<size_t>(page)];
  zoneEvent("MVN_BANNER_CLICK_COUNT");
  TVQGameNavigationManager::navigationWithBannerItem(item, self());
  zoneEvent("MVN_BANNER");
  // The second event tags the banner click with a prefix and the item's title.
  TVQGameStaticsManager::sharedManager()->event("BANNER", "2、" + item->title.description());
}

// ---- Pictures and the player ------------------------------------------------------------------

std::shared_ptr<TVQGameVideoItem> TVQGameNewMorvaneViewController::videoItemOfThumb(
    const TVQGameMorvaneActivityThumb& thumb) {
  // Copies the picture, address, caption and activity id into a fresh video item.
  auto video = std::make_shared<TVQGameVideoItem>();
  video->litPic = thumb.thumb;
  video->url = thumb.url;
  video->title = thumb.alt;
  video->aid = thumb.activityID;
  return video;
}

void TVQGameNewMorvaneViewController::imagesGroupViewDidClickImageAtIndex(TVQMorvaneImagesGroupView&, long index) {
  // Looks up the thumb in the page's current activity, not in the row's own copy; a missing list
  // or activity gives none.
  const auto thumbs = activityItem_ ? activityItem_->activityThumbList.value_or(MorvaneThumbs{}) : MorvaneThumbs{};
  // Out-of-range indexes and null thumbs do nothing, and selectedIndex_ is left unchanged.
  if (index < 0 || index >= static_cast<long>(thumbs.size()) || !thumbs[static_cast<size_t>(index)]) return;
  const auto& thumb = *thumbs[static_cast<size_t>(index)];
  selectedIndex_ = index;
  if (morvaneThumbIsVideo(thumb)) {
    playingVideo_ = videoItemOfThumb(thumb);
    // The item is kept in playingVideo_ so that bookmark taps from the player refer to it.
    TVQGameNavigationManager::navigationToMoviceContainerWithItem(playingVideo_, true, self());
  } else {
    TVQGameNavigationManager::navigationToWebViewControllerWithURLString(pageAddress(thumb.url.description()),
                                                                        thumb.alt.description(), self());
  }
  // Only the first two pictures send their own statistics events.
  if (index == 0) zoneEvent("MVN_PIC1");
  if (index == 1) zoneEvent("MVN_PIC2");
}

void TVQGameNewMorvaneViewController::didSelectedOperationButton(long operationType, bool selected) {
  // The video the player was opened with: the activity may have been read again meanwhile.
  if (operationType != kMoviePlayerOperationFavorites || !playingVideo_) return;
  std::weak_ptr<TVQGameNewMorvaneViewController> weak = self();
  // Bookmarks or removes the stored video depending on selected; a non-empty message from the
  // reply is shown as a HUD on the page if it is still open.
  TVQGameChannelDataSource::bookmarkVideoFromPlayer(
      playingVideo_, selected,
      [weak](const std::string& message) {
        auto page = weak.lock();
        if (page && !message.empty()) UIViewControllerAdditions::showHUD(*page, message, true);
      });
}
