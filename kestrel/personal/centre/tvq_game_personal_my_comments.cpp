/*
 * Two comment lists share one base controller: the received list and the written list. The base
 * builds each row from a comment model, sizes it, and opens either the commented post or the
 * commenter's profile. The row reuses the post cell but drops its operation bar, and adds a grey
 * label quoting the commented source plus a reply button. The received page keeps a comment input
 * bar on the key window, fills it when a row's reply is tapped, and scrolls that row above the
 * keyboard whenever the keyboard frame changes. The written page reloads by asking again for each
 * loaded page in turn and joining their rows into one reply.
 */
#include "kestrel/personal/centre/tvq_game_personal_my_comments.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "kestrel/community/views/post_cell_actions.h"
#include "kestrel/community/views/tvq_game_tweet_comment_input_bar_view.h"
#include "kestrel/core/audio/bh_audio_player_manager.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/core/skin/skin_views.h"
#include "kestrel/core/views/uiview_additions.h"
#include "kestrel/personal/centre/personal_list_reply.h"
#include "kestrel/personal/data/tvq_game_personal_data_managers.h"
#include "kestrel/uikit/cells/base_cells.h"
#include "platform/base/notification_center.h"
#include "platform/ui/table/table_view.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/keyboard.h"
#include "platform/ui/window/screen.h"
#include "platform/ui/window/window.h"

namespace {

using CommentPtr = std::shared_ptr<TVQGamePersonalMyCommentsModel>;

// Every list request asks for 20 rows and sends page asked.page + 1, so the zero-based page from
// listPageRequest becomes one-based for the server.
constexpr long kCommentsPerPage = 20;
constexpr double kCommentBarInitialTop = 750;

// A nil field gives "", so checks such as == "1" are simply false on a missing field, and text
// built from nil fields just leaves that part empty.
std::string commentText(const ModelValue& value) { return value.isNil() ? std::string() : value.description(); }

// A comment comes only from an item holding a shared_ptr<TVQGameFeedItem> whose object is a
// TVQGamePersonalMyCommentsModel. Any other content, or a null pointer, gives null, and every
// caller returns early on that.
CommentPtr commentOfItem(const std::any& item) {
  const auto* post = std::any_cast<std::shared_ptr<TVQGameFeedItem>>(&item);
  return post ? std::dynamic_pointer_cast<TVQGamePersonalMyCommentsModel>(*post) : nullptr;
}

}  // namespace

// ---- The row ----------------------------------------------------------------------------------

TVQGamePersonalMyCommentCell::TVQGamePersonalMyCommentCell(std::string reuseIdentifier)
    : TVQGameChannelTweetTableViewCell(std::move(reuseIdentifier)) {}

// Builds the base post cell first; the source label goes inside the card and the reply button goes
// on the content view, hidden until setupItem applies showReplyButton.
void TVQGamePersonalMyCommentCell::setUp() {
  TVQGameChannelTweetTableViewCell::setUp();
  // A comment has no like and comment bar.
  if (auto bar = TVQGameChannelTweetTableViewCell::tweetOperationView()) bar->removeFromSuperview();
  source_ = ui::Label::make(ui::Rect());
  source_->setBackgroundColor(ui::Color::rgb255(245, 245, 245));
  source_->setTextColor(ui::Color::rgb255(136, 136, 136));
  source_->setFont(ui::Font::system(13));
  source_->setNumberOfLines(1);
  tweetContainerView()->addSubview(source_);
  reply_ = ui::Button::make(ui::ButtonType::Custom);
  reply_->setTitle("回复", ui::ControlState::Normal);
  reply_->titleLabel()->setFont(ui::Font::system(12));
  reply_->setTitleColor(Configuration::mainTintColor(), ui::ControlState::Normal);
  reply_->layer()->setBorderWidth(1);
  reply_->layer()->setBorderColor(Configuration::mainTintColor());
  reply_->layer()->setCornerRadius(3);
  reply_->setHidden(true);
  reply_->addTarget(
      [this](ui::Control&, const ui::Event*) {
        // Fires only when the controller has set a block and the cell has an index path; it passes
        // the cell's current path, which stays right after the row is reused.
        if (replyBlock && indexPath()) replyBlock(*indexPath());
      },
      ui::ControlEvent::TouchUpInside);
  contentView()->addSubview(reply_);
}

void TVQGamePersonalMyCommentCell::setupItem(const std::any& item, const ui::IndexPath& indexPath) {
  auto comment = commentOfItem(item);
  const bool deleted = comment && commentText(comment->is_del) == "1";
  // For a deleted comment the avatar fields are cleared on the shared model before the base cell
  // reads the item, and the placeholder image is set after the base setup. The model keeps the
  // cleared fields for later displays.
  if (deleted && comment->userItem) {
    comment->userItem->avatar = ModelValue();
    comment->userItem->avatar_middle = ModelValue();
  }
  TVQGameChannelTweetTableViewCell::setupItem(item, indexPath);
  // The base setup runs for any item; only the comment-specific text and styling are skipped when
  // the item is not a comment.
  if (!comment) return;
  const std::string floor = commentText(comment->floor);
  // With floor "12" and uname "abc", a deleted comment shows "12楼" and a live one shows "12楼 abc".
  nickNameLabel()->setText(deleted ? floor + "楼" : floor + "楼 " + commentText(comment->uname));
  nickNameLabel()->setTextColor(ui::Color::rgb255(170, 170, 170));
  nickNameLabel()->setFont(ui::Font::system(13));
  UILabelAdditions::resizablesWithDefaultMaxWidth(*nickNameLabel(), 200);
  timeLabel()->setTextColor(nickNameLabel()->textColor());
  if (deleted) avatarImageView()->setImage(UIViewAdditions::skinImageWithImageName("small_avatar_placeholder"));
  // If the source is deleted, only its content is shown; otherwise "name : content" is shown. The
  // two leading spaces pad the text inside the grey label.
  source_->setText(commentText(comment->source_is_del) == "1"
                       ? "  " + commentText(comment->source_content)
                       : "  " + commentText(comment->source_uname) + " : " + commentText(comment->source_content));
  // The unread dot shows only when is_read is present and 0; a nil is_read counts as read.
  if (!comment->is_read.isNil() && comment->is_read.longLongValue() == 0) {
    UIViewAdditions::showAlertDotWithEdgeInsets(*nickNameLabel(), ui::EdgeInsets(-10, 18, 0, 0));
  } else {
    UIViewAdditions::hideAlertDot(*nickNameLabel());
  }
  reply_->setHidden(!showReplyButton);
  setNeedsLayout();
}

// A non-comment item measures 0. Otherwise the model's feed_type is set to "0" before the base
// cell measures it, and that value stays on the model. kExtraHeight is then added to the base
// height.
double TVQGamePersonalMyCommentCell::calculatorCellHeightWithItem(const std::any& item) {
  auto comment = commentOfItem(item);
  if (!comment) return 0;
  comment->feed_type = ModelValue("0");
  return TVQGameChannelTweetTableViewCell::calculatorCellHeightWithItem(item) + kExtraHeight;
}

void TVQGamePersonalMyCommentCell::layoutSubviews() {
  TVQGameChannelTweetTableViewCell::layoutSubviews();
  const auto card = tweetContainerView()->bounds();
  const auto block = tweetMultipleView()->frame();
  // When the photo block has no height, the source label is placed below kAvatarRow instead of
  // below the block.
  const double blockBottom = block.height() > 0 ? block.maxY() : kAvatarRow;
  // The label spans the card less 10 points on each side, with the width clamped at 0 for very
  // narrow cards.
  source_->setFrame(ui::Rect(10, blockBottom + 10, std::max(0.0, card.width() - 20), 35));
  const auto avatar = avatarImageView()->convertRectTo(avatarImageView()->bounds(), contentView());
  // The 50×20 button sits 75 points in from the screen's right edge, not the cell's, and is
  // centred vertically on the avatar converted into content-view coordinates.
  reply_->setFrame(ui::Rect(ui::Screen::main().bounds().width() - 75, avatar.midY() - 10, 50, 20));
}

// ---- What both pages share ---------------------------------------------------------------------

TVQGamePersonalCommentsListController::TVQGamePersonalCommentsListController() { loadMoreRefreshed = true; }

void TVQGamePersonalCommentsListController::viewDidLoad() {
  TVQBasePullDownRefreshTableViewController::viewDidLoad();
  auto table = tableView();
  table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  table->registerCellBuilder(cellIdentifier(), [] { return TVQGameChannelTweetTableViewCell::create<TVQGamePersonalMyCommentCell>(); });
}

// Stops any playing audio when either list leaves the screen.
void TVQGamePersonalCommentsListController::viewWillDisappear(bool animated) {
  TVQBasePullDownRefreshTableViewController::viewWillDisappear(animated);
  BHAudioPlayerManager::sharedAudioPlayerManager()->stop();
}

std::shared_ptr<TVQGamePersonalMyCommentsModel> TVQGamePersonalCommentsListController::commentAt(long row) const {
  return personalRowModel<TVQGamePersonalMyCommentsModel>(dataSource_, row);
}

ui::TableViewCellPtr TVQGamePersonalCommentsListController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                  const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<TVQGamePersonalMyCommentCell>(table.dequeueReusableCell(cellIdentifier(), indexPath));
  if (!cell) cell = TVQGameChannelTweetTableViewCell::create<TVQGamePersonalMyCommentCell>(cellIdentifier());
  // The delegate is the controller itself if it implements the cell delegate, and null otherwise.
  cell->delegate = std::dynamic_pointer_cast<TVQGameChannelTweetTableViewCellDelegate>(shared_from_this());
  cell->showReplyButton = showsReplyButton();
  // The reply block is installed only on pages that show the button. It holds the controller
  // weakly, so the cell does not keep it alive, and it does nothing unless the controller is the
  // received page.
  if (showsReplyButton()) {
    std::weak_ptr<TVQGamePersonalCommentsListController> weak =
        std::dynamic_pointer_cast<TVQGamePersonalCommentsListController>(shared_from_this());
    cell->replyBlock = [weak](const ui::IndexPath& path) {
      if (auto self = std::dynamic_pointer_cast<TVQGameCommunityCommentsToMeController>(weak.lock())) self->replyClick(path);
    };
  }
  // The row's model may be null here; it is wrapped as a feed item anyway, and setupItem then
  // skips the comment styling.
  cell->setupItem(std::shared_ptr<TVQGameFeedItem>(commentAt(indexPath.row)), indexPath);
  return cell;
}

std::optional<double> TVQGamePersonalCommentsListController::heightForRowAtIndexPath(ui::TableView&,
                                                                                     const ui::IndexPath& indexPath) {
  // The height is computed again on every call, and that computation writes feed_type on the row's
  // model.
  return TVQGamePersonalMyCommentCell::calculatorCellHeightWithItem(std::shared_ptr<TVQGameFeedItem>(commentAt(indexPath.row)));
}

void TVQGamePersonalCommentsListController::didClickAvatarImageViewInCell(TVQGameChannelTweetTableViewCell& cell) {
  auto comment = commentOfItem(cell.item());
  if (!comment) return;
  pushNewController(makeUserProfilePage(commentText(comment->uid)));
}

void TVQGamePersonalCommentsListController::didClickPhotoInCell(TVQGameChannelTweetTableViewCell& cell, long photoIndex) {
  TVQGamePostCellActions::openPhotos(*this, cell, photoIndex);
}

// The post page gets a fresh item that carries only the comment's source feed id. Only callers
// passing true register this controller as the post page's listener.
void TVQGamePersonalCommentsListController::openPostOfComment(const TVQGamePersonalMyCommentsModel& comment, bool asDelegate) {
  auto post = std::make_shared<TVQGameFeedItem>();
  post->feedID = comment.source_feed_id;
  std::weak_ptr<TVQGameTweetDetailTableViewControllerDelegate> listener;
  if (asDelegate) listener = std::dynamic_pointer_cast<TVQGameTweetDetailTableViewControllerDelegate>(shared_from_this());
  pushNewController(makePostPage(post, listener));
}

// ---- Received ---------------------------------------------------------------------------------

TVQGameCommunityCommentsToMeController::~TVQGameCommunityCommentsToMeController() {
  // The bar lives on the key window rather than in this controller's view, so without this it
  // would stay on screen after the page is gone.
  base::NotificationCenter::defaultCenter().removeObserver(this);
  if (bar_) bar_->removeFromSuperview();
}

void TVQGameCommunityCommentsToMeController::viewDidLoad() {
  TVQGamePersonalCommentsListController::viewDidLoad();
  // If there is no key window, the bar is still created and configured but never shown.
  bar_ = TVQGameTweetCommentInputBarView::loadTweetCommentInputBarView();
  if (auto window = ui::Application::shared()->keyWindow()) window->addSubview(bar_);
  bar_->setInitialTopValue(kCommentBarInitialTop);
  bar_->currentController = std::static_pointer_cast<ui::ViewController>(shared_from_this());
  std::weak_ptr<TVQGameCommunityCommentsToMeController> weak =
      std::static_pointer_cast<TVQGameCommunityCommentsToMeController>(shared_from_this());
  // The observer holds the controller weakly, so a notification arriving during teardown does
  // nothing.
  base::NotificationCenter::defaultCenter().addObserver(this, ui::kKeyboardWillChangeFrameNotification, nullptr,
                                                        [weak](const base::Notification& notification) {
                                                          if (auto self = weak.lock()) self->keyboardNotification(notification);
                                                        });
}

void TVQGameCommunityCommentsToMeController::viewWillAppear(bool animated) {
  TVQGamePersonalCommentsListController::viewWillAppear(animated);
  if (bar_) bar_->showKeyBoardIfNeeded();
}

void TVQGameCommunityCommentsToMeController::viewWillDisappear(bool animated) {
  TVQGamePersonalCommentsListController::viewWillDisappear(animated);
  if (bar_) bar_->hideKeyBoardIfNeeded();
}

// The received list is type 0. Its replies are applied without the reload flag.
void TVQGameCommunityCommentsToMeController::loadDataSource() {
  std::weak_ptr<TVQGameCommunityCommentsToMeController> weak =
      std::static_pointer_cast<TVQGameCommunityCommentsToMeController>(shared_from_this());
  const auto asked = listPageRequest(*this);
  TVQGamePersonalMyCommentsDataManager::requestCommentsListWithParas(
      {{"page", std::to_string(asked.page + 1)}, {"count", std::to_string(kCommentsPerPage)}}, 0,
      [weak, asked](const auto& result, const auto& error) {
        if (auto self = weak.lock()) applyPersonalListReply(*self, asked, result, error);
      });
}

// An unread comment is marked read only on the local model, and its row is reloaded so the dot
// disappears before the post opens.
void TVQGameCommunityCommentsToMeController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  auto comment = commentAt(indexPath.row);
  if (!comment) return;
  if (!comment->is_read.isNil() && comment->is_read.longLongValue() == 0) {
    comment->is_read = ModelValue("1");
    table.reloadRows({indexPath}, ui::TableViewRowAnimation::None);
  }
  openPostOfComment(*comment, false);
}

void TVQGameCommunityCommentsToMeController::scrollViewWillBeginDragging(ui::ScrollView& scrollView) {
  TVQGamePersonalCommentsListController::scrollViewWillBeginDragging(scrollView);
  // Starting a drag while typing ends the bar's editing, which dismisses the keyboard.
  if (bar_ && bar_->isEditing()) bar_->endEditing(true);
}

// Remembers the answered row for the keyboard adjustment and passes the post id and comment id to
// the bar. With floor "12" and uname "abc", the prompt reads "回复 12楼 abc".
void TVQGameCommunityCommentsToMeController::replyClick(const ui::IndexPath& indexPath) {
  auto comment = commentAt(indexPath.row);
  if (!comment || !bar_) return;
  answered_ = indexPath;
  bar_->setArgumentsdict({{"isInDraftBox", "0"},
                          {"targetID", commentText(comment->source_feed_id)},
                          {"to_comment_ID", commentText(comment->comment_id)}});
  bar_->showWithCommentId(commentText(comment->comment_id),
                          "回复 " + commentText(comment->floor) + "楼 " + commentText(comment->uname));
}

void TVQGameCommunityCommentsToMeController::keyboardNotification(const base::Notification& notification) {
  // The height to clear is the keyboard's end-frame height plus the bar's height; for example, 300
  // plus kHeight.
  keyboardTotalHeight_ = notification.value<ui::Rect>(ui::kKeyboardFrameEndUserInfoKey).height() +
                         TVQGameTweetCommentInputBarView::kHeight;
  // The table scrolls only when the bar asks for it and a row has been answered since the page
  // loaded.
  if (bar_ && bar_->shouldAdjustTableView() && answered_) adjustTableViewToFitKeyboardWithIndexPath(*answered_);
}

void TVQGameCommunityCommentsToMeController::adjustTableViewToFitKeyboardWithIndexPath(const ui::IndexPath& indexPath) {
  auto table = tableView();
  auto window = ui::Application::shared()->keyWindow();
  // Skips the scroll when the answered row is past the current end of the list, as after a reload
  // that returned fewer rows.
  if (!table || !window || indexPath.row >= table->numberOfRowsInSection(0)) return;
  const ui::Rect row = table->convertRectTo(table->rectForRowAtIndexPath(indexPath), window);
  const auto offset = table->contentOffset();
  // With a window 800 high and 350 to clear, rows stay visible down to 450. A row whose bottom is
  // at 600, with offset 100, gives y = 600 − 450 + 100 = 250, which puts the row's bottom at 450.
  // A row already visible would give a smaller value, clamped at 0.
  const double y = std::max(0.0, row.maxY() - (window->bounds().height() - keyboardTotalHeight_) + offset.y);
  table->setContentOffset(ui::Point(offset.x, y), true);
}

// ---- Written ------------------------------------------------------------------------------------

void TVQGameCommunityCommentsToOthersController::loadDataSource() {
  const auto asked = listPageRequest(*this);
  const long long page = asked.page;
  // A reload asks again for every page loaded so far, each as it was asked the first time: one
  // request for all of them could ask more rows than the services give at once.
  if (shouldReloadData && page > 0) return reloadLoadedPages(asked, 1, {});
  // The reload flag is captured before the request, so the reply is applied in the mode it was
  // asked in, even if the flag changes meanwhile.
  const bool reload = shouldReloadData;
  std::weak_ptr<TVQGameCommunityCommentsToOthersController> weak =
      std::static_pointer_cast<TVQGameCommunityCommentsToOthersController>(shared_from_this());
  TVQGamePersonalMyCommentsDataManager::requestCommentsListWithParas(
      {{"page", std::to_string(page + 1)}, {"count", std::to_string(kCommentsPerPage)}}, 1,
      [weak, reload, asked](const auto& result, const auto& error) {
        auto self = weak.lock();
        if (!self) return;
        // The flag is cleared only when the reply was actually applied, so a failed reload is
        // tried again on the next load.
        if (applyPersonalListReply(*self, asked, result, error, reload)) self->shouldReloadData = false;
      });
}

// Asks pages 1 to asked.page + 1 one after another, carrying the rows gathered so far. With
// asked.page = 2, it requests pages 1, 2 and 3, then applies all the rows as one reply.
void TVQGameCommunityCommentsToOthersController::reloadLoadedPages(const ListPageRequest& asked, long long next,
                                                                  Rows rows) {
  std::weak_ptr<TVQGameCommunityCommentsToOthersController> weak =
      std::static_pointer_cast<TVQGameCommunityCommentsToOthersController>(shared_from_this());
  TVQGamePersonalMyCommentsDataManager::requestCommentsListWithParas(
      {{"page", std::to_string(next)}, {"count", std::to_string(kCommentsPerPage)}}, 1,
      [weak, asked, next, rows = std::move(rows)](const std::shared_ptr<TVQGameListHttpResponseResult>& result,
                                                  const std::optional<base::Error>& error) mutable {
        auto self = weak.lock();
        if (!self) return;
        // A failed page fails the reload: the rows and the page stay, and the next load reloads.
        if (error || !result || !result->succeed) return void(applyPersonalListReply(*self, asked, result, error, true));
        // A page whose parsed object is not a row list adds no rows, but the reload still goes on
        // to the next page.
        if (const auto* models = std::any_cast<Rows>(&result->parseResponseObject)) {
          rows.insert(rows.end(), models->begin(), models->end());
        }
        if (next <= asked.page) return self->reloadLoadedPages(asked, next + 1, std::move(rows));
        // The last page's result is copied and its rows are replaced by the joined rows, so the
        // list is replaced once with every page in order.
        auto everything = std::make_shared<TVQGameListHttpResponseResult>(*result);
        everything->parseResponseObject = std::move(rows);
        if (applyPersonalListReply(*self, asked, everything, std::nullopt, true)) self->shouldReloadData = false;
      });
}

void TVQGameCommunityCommentsToOthersController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  // The written list opens the post with itself as the post page's listener.
  if (auto comment = commentAt(indexPath.row)) openPostOfComment(*comment, true);
}

// After a delete, every loaded page is asked for again through the reload path, not just the first
// page.
void TVQGameCommunityCommentsToOthersController::didDeleteSomeComment() {
  shouldReloadData = true;
  loadDataSource();
}
