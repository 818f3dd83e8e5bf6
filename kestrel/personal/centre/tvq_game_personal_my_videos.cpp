/*
 * Implements the bookmarked-video row, the page listing those videos, and the two-tab screen that
 * holds the page beside the watch history. The page reads the videos from the app manager's
 * channel data source into its list every time it appears. A delete removes the selected items
 * from that source's disk cache and reads the list again after a short delay. Tapping a row opens
 * the video in the movie container and remembers it, so the player's favourite button can bookmark
 * or unbookmark it. The tab screen picks the right-hand button for each tab and passes clear-all
 * only to the history tab.
 */
#include "kestrel/personal/centre/tvq_game_personal_my_videos.h"

#include <algorithm>

#include "kestrel/core/managers/tvq_game_app_manager.h"
#include "kestrel/core/models/content_models.h"
#include "kestrel/core/statistics/tvq_game_statics_manager.h"
#include "kestrel/media/base/stored_video_list.h"
#include "kestrel/media/data/tvq_game_video_list_stores.h"
#include "kestrel/media/views/tvq_game_media_cells.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/navigation/tvq_game_navigation_manager.h"
#include "kestrel/uikit/navigation/page_names.h"
#include "kestrel/uikit/navigation/route_targets.h"
#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/table/table_view.h"

namespace {

using VideosPage = TVQGamePersonalMyVideosCollectionsTableViewController;
// The picture sits at (10, 10) and is 100 by 65, so its bottom at 75 leaves a 10-point margin in
// the 85-point row.
constexpr double kPictureWidth = 100;
constexpr double kPictureHeight = 65;
constexpr double kMargin = 10;
constexpr double kMostTitleHeight = 45;
constexpr double kSourceHeight = 15;

}  // namespace

// ---- The row ---------------------------------------------------------------------------------

TVQGamePersonalMyVideosCollectionsTableViewCell::TVQGamePersonalMyVideosCollectionsTableViewCell(std::string reuseIdentifier)
    : TVQGamePersonalSelectableCell(ui::TableViewCellStyle::Default,
                                    reuseIdentifier.empty() ? VideosPage::kCellIdentifier : std::move(reuseIdentifier)) {
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  picture_ = std::make_shared<ui::ImageView>(ui::Rect(kMargin, kMargin, kPictureWidth, kPictureHeight));
  picture_->setContentMode(ui::ContentMode::ScaleAspectFill);
  picture_->setClipsToBounds(true);
  title_ = ui::Label::make(ui::Rect());
  title_->setFont(ui::Font::system(15));
  title_->setTextColor(ui::Color::darkGray());
  title_->setNumberOfLines(0);
  source_ = ui::Label::make(ui::Rect());
  source_->setFont(ui::Font::system(12));
  source_->setTextColor(ui::Color::lightGray());
  for (const auto& view : {std::static_pointer_cast<ui::View>(picture_), std::static_pointer_cast<ui::View>(title_),
                           std::static_pointer_cast<ui::View>(source_)}) {
    contentView()->addSubview(view);
  }
  selection_.install(*this);
}

// Models that are not videos leave the cell unchanged. Missing or non-text title and source fields
// show as empty text rather than failing.
void TVQGamePersonalMyVideosCollectionsTableViewCell::setupModel(const std::shared_ptr<JSONModel>& model) {
  auto video = std::dynamic_pointer_cast<TVQGameVideoItem>(model);
  if (!video) return;
  setupItem(video, indexPath_);
  loadMediaCellPicture(picture_, *video, "video_item_placeholder");
  title_->setText(video->title.isText() ? video->title.string() : std::string());
  // The prefix is always shown, so a video with no source reads "来源: " alone.
  source_->setText("来源: " + (video->from.isText() ? video->from.string() : std::string()));
  setNeedsLayout();
}

void TVQGamePersonalMyVideosCollectionsTableViewCell::layoutSubviews() {
  BaseTableViewCell::layoutSubviews();
  const auto content = contentView()->bounds();
  const auto picture = picture_->frame();
  const double left = picture.maxX() + kMargin;
  // The content view's width: narrower beside the edit mark.
  const double width = std::max(0.0, content.width() - 30 - kPictureWidth);
  // Capping the title at 45 points keeps it from reaching the source line. The title spans y 13 to
  // 58, and the source spans y 60 to 75.
  const double titleHeight = std::min(kMostTitleHeight, title_->sizeThatFits(ui::Size(width, kMostTitleHeight)).height);
  title_->setFrame(ui::Rect(left, picture.minY() + 3, width, titleHeight));
  source_->setFrame(ui::Rect(left, picture.maxY() - kSourceHeight, width, kSourceHeight));
  // The selection mark's frame starts at the content view's right edge, in the room to its right.
  selection_.layout(*this, ui::Rect(content.maxX(), 0, TVQGamePersonalCollectionsSelection::kMarkRoom, content.height()));
}

// ---- The page --------------------------------------------------------------------------------

VideosPage::TVQGamePersonalMyVideosCollectionsTableViewController() { loadMoreRefreshed = false; }

ui::TableViewCellPtr VideosPage::makeCell() const {
  return std::make_shared<TVQGamePersonalMyVideosCollectionsTableViewCell>();
}

void VideosPage::viewDidLoad() {
  TVQGamePersonalMyCollectionsTableViewController::viewDidLoad();
  // The fixed row height must match the 85 points that the cell's layout assumes.
  tableView()->setRowHeight(TVQGamePersonalMyVideosCollectionsTableViewCell::kRowHeight);
  tableView()->setTableFooterView(ui::View::make());
}

void VideosPage::viewDidAppear(bool animated) {
  TVQGamePersonalMyCollectionsTableViewController::viewDidAppear(animated);
  // The list is read again on every appearance.
  loadDataSource();
}

void VideosPage::loadDataSource() {
  // Each stored video is wrapped as a JSONModel pointer inside std::any. This is the form that
  // setupModel and itemAt cast back to a video.
  readStoredVideosIntoList(std::dynamic_pointer_cast<TVQBasePullDownRefreshTableViewController>(shared_from_this()),
                           TVQGameAppManager::manager()->myChannelDataSource(),
                           [](const std::shared_ptr<TVQGameVideoItem>& video) { return std::any(std::shared_ptr<JSONModel>(video)); });
}

void VideosPage::deleteOperation() {
  // Without a data source, nothing is deleted, yet the selection is still cleared and success is
  // still reported.
  if (auto source = TVQGameAppManager::manager()->myChannelDataSource()) source->deleteDiskCacheWithItemsArray(selectedItemsArray());
  selectedItemsArray().clear();
  setShouldChooseItem(false);
  UIViewControllerAdditions::showHUDInWindow("删除成功");
  base::NotificationCenter::defaultCenter().post(kMyCollectionsDeleteOperationNotification);
  // A weak pointer lets a page that has already closed be released before the delayed reload runs.
  // The reload is then skipped.
  std::weak_ptr<VideosPage> weak = std::dynamic_pointer_cast<VideosPage>(shared_from_this());
  base::RunLoop::main().after(kReloadAfterDelete, [weak] {
    if (auto self = weak.lock()) self->loadDataSource();
  });
}

void VideosPage::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  TVQGamePersonalMyCollectionsTableViewController::didSelectRowAtIndexPath(table, indexPath);
  // While items are being chosen for deletion, a tap only goes to the base class and no video
  // opens.
  if (shouldChooseItem()) return;
  auto video = std::dynamic_pointer_cast<TVQGameVideoItem>(itemAt(indexPath.row));
  if (!video) return;
  // The item itself is kept rather than its row, because the list can be read again while the
  // video plays.
  playingVideo = video;
  TVQGameNavigationManager::navigationToMoviceContainerWithItem(video, false,
                                                               std::dynamic_pointer_cast<ui::ViewController>(shared_from_this()));
}

void VideosPage::didSelectedOperationButton(long operationType, bool selected) {
  auto video = playingVideo;
  // Only operation type 0 is handled. Nothing happens if no video has been opened from this page.
  if (operationType != 0 || !video) return;
  std::weak_ptr<ui::ViewController> weak = std::dynamic_pointer_cast<ui::ViewController>(shared_from_this());
  TVQGameChannelDataSource::bookmarkVideoFromPlayer(video, selected, [weak](const std::string& message) {
    // The message is shown only if the page still exists when the bookmark call finishes.
    if (auto self = weak.lock()) UIViewControllerAdditions::showHUD(*self, message, true);
  });
}

// ---- Bookmarked videos and watch history -----------------------------------------------------

TVQGamePersonalMyChannelTableViewController::TVQGamePersonalMyChannelTableViewController() {
  setTitle("我的收藏");
  // Tab 0 is the bookmarked-video list and tab 1 is the watch history. The indexes checked below
  // rely on this order.
  childControllersConfigDictionaryArray = {{{"title", "我的收藏"}, {"className", page_names::kBookmarkedVideos}},
                                           {{"title", "观看历史"}, {"className", page_names::kWatchHistory}}};
}

void TVQGamePersonalMyChannelTableViewController::viewWillAppear(bool animated) {
  TVQGamePersonalBasicSegmentController::viewWillAppear(animated);
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
}

void TVQGamePersonalMyChannelTableViewController::segmentedControlChange() {
  // A negative index means no segment is selected. Returning first keeps it from wrapping to a
  // huge size_t.
  if (!segmentedControl() || segmentedControl()->selectedSegmentIndex() < 0) return;
  moveToViewControllerAtIndex(static_cast<size_t>(segmentedControl()->selectedSegmentIndex()), true);
}

void TVQGamePersonalMyChannelTableViewController::updateSelectedIndex(size_t index) {
  TVQGamePersonalBasicSegmentController::updateSelectedIndex(index);
  TVQGameStaticsManager::sharedManager()->event(index == 1 ? "TAB_HISTORY_CLICK_COUNT" : "TAB_MYCHN_CLICK_COUNT");
  // Only the history tab gets the clear-all button. The bookmark tab gets none.
  if (index == 1) {
    setupClearallRightButtonItem();
  } else {
    setupNoneRightButtonItem();
  }
}

void TVQGamePersonalMyChannelTableViewController::clearAllDataSource() {
  TVQGameStaticsManager::sharedManager()->event("HISTORY_EMPTY_CLICK_COUNT");
  const auto& pages = pagerTabStripChildViewControllers();
  const size_t index = currentIndex();
  // Clear-all does nothing on the bookmark tab or for an index out of range. It reaches only pages
  // that are TVQGameClearableListTarget.
  if (index == 0 || index >= pages.size()) return;
  if (auto page = std::dynamic_pointer_cast<TVQGameClearableListTarget>(pages[index])) page->clearAllDataSource();
}
