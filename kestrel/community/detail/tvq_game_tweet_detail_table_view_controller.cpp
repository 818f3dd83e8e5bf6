/*
 * Drives the post page: a table whose header shows the post and whose rows are its comments, with
 * a comment input bar placed in the key window rather than in the page's view. It keeps two
 * records of the post: feedItem from whoever opened the page, and feedDetailItem_ read by
 * loadDataSource, where page 0 replaces the detail and every page appends comments. Likes,
 * bookmarks and comment counts are written into both records. Changes made elsewhere arrive
 * through notifications and SharedChange, subscribed once by startObserving, and askOrder with the
 * liked_ and marked_ records keeps a stale read from undoing a later like or bookmark. Likes,
 * bookmarks, comments and deletes run behind a login check or a held pass, and the delegate is
 * told afterwards.
 */
#include "kestrel/community/detail/tvq_game_tweet_detail_table_view_controller.h"
#include "kestrel/community/detail/tvq_game_tweet_detail_parts.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/community/data/tvq_game_community_data_source_manager.h"
#include "kestrel/community/publishing/tvq_game_post_tweet_view_controller.h"
#include "kestrel/community/views/tvq_game_tweet_comment_input_bar_view.h"
#include "kestrel/community/publishing/tvq_game_tweet_upload_manager.h"
#include "kestrel/core/helpers/reply_page.h"
#include "kestrel/core/helpers/count_step.h"
#include "kestrel/community/views/post_cell_actions.h"
#include "kestrel/core/helpers/shared_change.h"
#include "kestrel/core/additions/tvq_game_date_formater_manager.h"
#include "kestrel/core/audio/bh_audio_player_manager.h"
#include "kestrel/core/common/failure_text.h"
#include "kestrel/core/common/tvq_game_common.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/message_models.h"
#include "kestrel/core/skin/skin_views.h"
#include "kestrel/core/skin/web_images.h"
#include "kestrel/core/statistics/tvq_game_statics_manager.h"
#include "kestrel/core/views/block_alerts.h"
#include "kestrel/media/views/tvq_game_voice_view.h"
#include "kestrel/uikit/controls/control_request.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/navigation/tvq_base_navigation_controller.h"
#include "kestrel/community/detail/tvq_game_channel_user_profile_view_controller.h"
#include "kestrel/uikit/navigation/tvq_game_navigation_manager.h"
#include "platform/base/class_registry.h"
#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"
#include "platform/base/text.h"
#include "platform/ui/components/marquee_label.h"
#include "platform/ui/components/particle_burst_button.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/keyboard.h"
#include "platform/ui/window/screen.h"
#include "platform/ui/window/window.h"

namespace {

using PostPage = TVQGameTweetDetailTableViewController;

// The record whose counts the page shows: the post as its first page came, else the opener's.
std::shared_ptr<TVQGameFeedItem> countsShown(const PostPage& page) {
  // A loaded post wins over the opener's record, so counts are read from what the header shows.
  if (auto detail = page.detailItem()) return detail;
  return page.feedItem;
}
using post_page::confirmDelete;
using post_page::deleteRefused;
using post_page::event;
using post_page::isCurrentUser;
using post_page::messageOf;
using ListResult = std::shared_ptr<TVQGameListHttpResponseResult>;
using SingleResult = std::shared_ptr<TVQGameNormalHttpResponseResult>;

// The reply code that loadDataSource treats as the post being gone.
constexpr long long kDeletedCode = -7;
// Reply codes: kLiked and kUnliked come from a comment like, kMarked and kUnmarked from a bookmark
// request.
constexpr long long kLiked = 11, kUnliked = 12, kMarked = 13, kUnmarked = 14;
// Passed to endListPage as the text shown when the comments run out.
constexpr const char* kNoMoreComments = "没有数据了";
// Seconds between a gone post's reply and leaving the page; touches are off meanwhile.
constexpr double kDeletedExitDelay = 0.3;

// A text on the key window that lets touches pass: under 16 characters as the label for 2 s,
// longer as the detail for 3 s.
void windowText(const std::string& text) {
  auto window = ui::Application::shared()->keyWindow();
  // An empty text shows nothing, so a failure with no message passes silently.
  if (!window || text.empty()) return;
  auto hud = ui::ProgressHUD::showHUDAddedTo(window, true);
  hud->setMode(ui::ProgressHUDMode::Text);
  hud->setUserInteractionEnabled(false);
  // The length is counted in UTF-16 units against kHUDLabelMaxLength.
  const bool shortText = base::text::utf16Length(text) < UIViewControllerAdditions::kHUDLabelMaxLength;
  if (shortText) {
    hud->setLabelText(text);
  } else {
    hud->setDetailsLabelText(text);
  }
  hud->hide(true, shortText ? 2 : 3);
}

// The bar's like count: its like button's title, hidden while nobody likes the post.
void showDiggCount(TVQGameTweetCommentInputBarView& bar, long long count) {
  bar.setDiggCount(static_cast<long>(count));
  // Only the title is hidden, so the button stays; a count of 0 shows no number.
  bar.likeButton()->titleLabel()->setHidden(count == 0);
}

long long codeOf(const std::shared_ptr<BaseHttpResponseResult>& result) {
  // A missing reply counts as code 0, which matches none of the codes above.
  return result ? result->errorcode.longLongValue() : 0;
}

std::string idText(const std::shared_ptr<TVQGameFeedItem>& item) { return item ? item->feedID.description() : ""; }

std::shared_ptr<TVQGameCommentItem> commentAt(const std::vector<std::any>& rows, long row) {
  // An index outside the rows, or a row holding something other than a comment, gives null, and
  // callers check for it.
  if (row < 0 || row >= static_cast<long>(rows.size())) return nullptr;
  const auto* comment = std::any_cast<std::shared_ptr<TVQGameCommentItem>>(&rows[static_cast<size_t>(row)]);
  return comment ? *comment : nullptr;
}

}  // namespace

namespace post_page {

void event(const std::string& name) { TVQGameStaticsManager::sharedManager()->event(name); }

std::string messageOf(const std::shared_ptr<BaseHttpResponseResult>& result) {
  // A nil message gives an empty string, which some callers replace with the no-network text.
  return result && !result->message.isNil() ? result->message.description() : std::string();
}

// A delete the server did not do: its message (or the no-network text) in the window.
bool deleteRefused(const std::shared_ptr<TVQGameNormalHttpResponseResult>& result) {
  // A null reply or succeed false counts as refused; only a succeeded reply returns false, and it
  // shows nothing.
  if (result && result->succeed) return false;
  UIViewControllerAdditions::showHUDInWindow(messageOf(result).empty() ? kTVQNoNetworkMessage : messageOf(result));
  return true;
}

void confirmDelete(RequestGate::Pass pass, std::function<void(RequestGate::Pass)> confirmed) {
  // A missing pass means a delete of the same thing is already asked or out.
  if (!pass) {
    // The sheet or menu that asked has gone by now: a tap that does nothing says why.
    UIViewControllerAdditions::showHUDInWindow(kDeleteOutText);
    return;
  }
  // The pass is copied into both blocks: the confirm block hands it to the request and the cancel
  // block frees it, so it stays held while the alert is up.
  UIAlertViewAdditions::showAlertViewWithTitle("提示", "确定要删除吗？", "取消", {"确定"}, nullptr,
                                               [confirmed, pass](long) { confirmed(pass); },
                                               [pass] { pass.release(); }, nullptr);
}

bool isCurrentUser(const ModelValue& uid) {
  auto me = TVQGameUserAccountManager::sharedUserAccountManager()->currentUser();
  // The uids are compared as integers; no logged-in user, or a nil uid on either side, is never a
  // match.
  return me && !me->uid.isNil() && !uid.isNil() && me->uid.longLongValue() == uid.longLongValue();
}

}  // namespace post_page

// startObserving calls shared_from_this, which needs the page already owned by a shared_ptr, so
// observing starts here and not in the constructor.
std::shared_ptr<PostPage> PostPage::initWithFeedItem(std::shared_ptr<TVQGameFeedItem> item) {
  auto page = std::make_shared<PostPage>();
  page->feedItem = std::move(item);
  page->startObserving();
  return page;
}

// Points the page at another post and listener. The observers stay those registered once, and they
// read feedItem's id as each change comes, so they follow the new post.
void PostPage::showPost(std::shared_ptr<TVQGameFeedItem> item,
                        std::weak_ptr<TVQGameTweetDetailTableViewControllerDelegate> listener) {
  feedItem = std::move(item);
  delegate = std::move(listener);
  startObserving();
}

void PostPage::startObserving() {
  // Several entry points call this; the flag keeps each observer from being registered twice.
  if (observing_) return;
  observing_ = true;
  std::weak_ptr<PostPage> weak = sharedAs<PostPage>();
  auto& center = base::NotificationCenter::defaultCenter();
  // Registered with this as the token, so the destructor's removeObserver(this) drops them
  // together with the keyboard observer.
  center.addObserver(this, kCommentSuccessNotification, nullptr, [weak](const base::Notification& n) {
    if (auto self = weak.lock()) self->didCommentSuccess(n);
  });
  center.addObserver(this, kTweetDetailDigSuccessNotification, nullptr, [weak](const base::Notification& n) {
    if (auto self = weak.lock()) self->didDigSuccess(n);
  });
  center.addObserver(this, kVoiceClipReadyForDictationNotification, nullptr, [weak](const base::Notification&) {
    if (auto self = weak.lock()) self->fanyiAction();
  });
  // A comment of the post written or deleted anywhere, this page's own among them: the count
  // follows on the reads from before it (the post read again since has it).
  SharedChange::observe(shared_from_this(), SharedChange::Kind::PostComments, [weak](const SharedChange::Change& change) {
    auto self = weak.lock();
    if (!self || change.key != idText(self->feedItem)) return;
    bool moved = false;
    // The apply sits to the left of ||, so both records get the change, not just the first one
    // that moved.
    for (const auto& read : {std::static_pointer_cast<TVQGameFeedItem>(self->feedDetailItem_), self->feedItem}) {
      moved = (read && TVQGamePostChanges::apply(*read, change)) || moved;
    }
    // When either record moved, the count shown is rewritten from countsShown through
    // writeCommentCount, which also tells the delegate.
    if (moved) self->writeCommentCount(countsShown(*self)->commentCount.longLongValue());
  });
  // A comment liked or its like withdrawn anywhere, on this page among them: its rows count it,
  // once (a row that shows the like already is not counted again).
  SharedChange::observe(shared_from_this(), SharedChange::Kind::CommentLike, [weak](const SharedChange::Change& change) {
    auto self = weak.lock();
    if (!self) return;
    // Every held comment gets the change, but only visible rows whose comment id equals the key
    // are set up again; other rows redraw when they scroll in.
    for (const auto& comment : self->comments()) {
      if (comment) TVQGameCommentChanges::apply(*comment, change);
    }
    // Before the view loads there is no table to refresh.
    if (!self->isViewLoaded()) return;
    for (const auto& cell : self->tableView()->visibleCells()) {
      auto row = std::dynamic_pointer_cast<TVQGameTweetCommentTableViewCell>(cell);
      if (row && row->commentItem() && row->indexPath() && row->commentItem()->commentID.description() == change.key) {
        row->setupItem(row->commentItem(), *row->indexPath());
      }
    }
  });
  // The post's bookmark set or taken off anywhere (the bookmark lists among them).
  SharedChange::observe(shared_from_this(), SharedChange::Kind::Bookmark, [weak](const SharedChange::Change& change) {
    auto self = weak.lock();
    // Bookmark keys join a type and the post id: "2" is the type favoriteTweet sends, and a value
    // of "1" means marked.
    if (!self || !self->feedItem || change.key != "2:" + idText(self->feedItem)) return;
    const bool marked = change.value == "1";
    if (self->feedDetailItem_) self->feedDetailItem_->isMark = marked;
    self->feedItem->isMark = marked;
    if (self->header_) self->header_->setIsFavorite(marked);
  });
}

PostPage::TVQGameTweetDetailTableViewController() {
  loadMoreRefreshed = true;
  // Its rows are the comments under the post: a post that could not be opened shows its own
  // failure view.
  failureViewOverEmptyList = false;
}

PostPage::~TVQGameTweetDetailTableViewController() {
  // The bar lives in the key window, so it has to be taken out of it by hand.
  base::NotificationCenter::defaultCenter().removeObserver(this);
  if (bar_) bar_->removeFromSuperview();
}

std::vector<std::shared_ptr<TVQGameCommentItem>> PostPage::comments() const {
  // One entry per row, with null where the row is not a comment, so the indexes match dataSource_.
  std::vector<std::shared_ptr<TVQGameCommentItem>> out;
  for (size_t i = 0; i < dataSource_.size(); ++i) out.push_back(commentAt(dataSource_, static_cast<long>(i)));
  return out;
}

const std::shared_ptr<TVQGameTweetCommentInputBarView>& PostPage::tweetCommentInputBarView() {
  // Built once: its frame is kHeight tall at the bottom of the main screen, and the like button
  // calls likeAction through a weak page.
  if (!bar_) {
    bar_ = TVQGameTweetCommentInputBarView::loadTweetCommentInputBarView();
    bar_->currentController = sharedAs<ui::ViewController>();
    bar_->feedItem = feedItem;
    // Until the post itself comes (or when it cannot), the bar shows what the opener's record
    // says of its likes; a bare record says no count at all rather than a false 0.
    if (feedItem) {
      bar_->likeButton()->setSelected(feedItem->isDigg);
      // Example: a nil diggCount is shown as 0, which hides the title.
      showDiggCount(*bar_, feedItem->diggCount.isNil() ? 0 : feedItem->diggCount.longLongValue());
    }
    const auto screen = ui::Screen::main().bounds();
    bar_->setFrame(ui::Rect(0, screen.height() - TVQGameTweetCommentInputBarView::kHeight, screen.width(),
                            TVQGameTweetCommentInputBarView::kHeight));
    std::weak_ptr<PostPage> weak = sharedAs<PostPage>();
    bar_->likeButton()->addTarget(
        [weak](ui::Control& control, const ui::Event*) {
          auto self = weak.lock();
          if (self && self->bar_) self->likeAction(self->bar_->likeButton());
          (void)control;
        },
        ui::ControlEvent::TouchUpInside);
  }
  return bar_;
}

const std::shared_ptr<TVQGameTweetDetailMultipleView>& PostPage::tweetDetailMultipleView() {
  // Built once, as wide as the screen and 200 high; each block holds the page weakly so the header
  // does not keep the page alive.
  if (header_) return header_;
  header_ = TVQGameTweetDetailMultipleView::create(ui::Rect(0, 0, ui::Screen::main().bounds().width(), 200));
  header_->setBackgroundColor(ui::Color::white());
  std::weak_ptr<PostPage> weak = sharedAs<PostPage>();
  header_->avatarImageViewClickedOperationBlock = [weak](TVQGameTweetUserInfoView&) {
    // The avatar needs the loaded post; before it comes, a tap does nothing.
    if (auto self = weak.lock(); self && self->feedDetailItem_) self->openProfile(self->feedDetailItem_->userID.description());
  };
  header_->deleteClickedOperationCompletion = [weak] {
    if (auto self = weak.lock()) self->deleteFeedAction();
  };
  header_->didSelectedPhotoAtIndexCompletion = [weak](long index) {
    if (auto self = weak.lock()) self->showPhotoBrowserWithIndex(index);
  };
  header_->didLongTagCompletion = [weak] {
    if (auto self = weak.lock()) self->displayText();
  };
  header_->didClickedLinkCompletion = [weak](const std::string& link) {
    if (auto self = weak.lock()) self->didClickLink(link);
  };
  header_->didFavoriteCompletion = [weak](bool) {
    if (auto self = weak.lock()) self->favoriteTweet();
  };
  header_->didClickedTagsCompletion = [weak] {
    if (auto self = weak.lock()) {
      self->navigationToChannelDetail();
      event("Topic2CHN");
    }
  };
  return header_;
}

void PostPage::viewDidLoad() {
  // Does nothing when observing is already on, and covers pages built without initWithFeedItem.
  startObserving();
  TVQBasePullDownRefreshTableViewController::viewDidLoad();
  if (feedItem && feedItem->channelItem && !feedItem->channelItem->title.isNil()) {
    setTitle(feedItem->channelItem->title.description());
  }
  setEdgesForExtendedLayout(ui::RectEdge::None);
  auto table = tableView();
  table->setTableFooterView(ui::View::make());
  TVQBaseTableSettings::configuraTableViewNormalSeparatorInset(*table);
  std::weak_ptr<PostPage> weak = sharedAs<PostPage>();
  navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withImage(
      ui::Image::named("icon_navigation_bar_more"), ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
        if (auto self = weak.lock()) self->moreAction();
      }));
  table->registerCellBuilder(TVQGameTweetCommentTableViewCell::kReuseIdentifier,
                             [] { return TVQGameTweetCommentTableViewCell::create(); });
  if (!barHidden_) {
    // The bar goes into the key window rather than the table, so it does not scroll with the rows.
    if (auto window = ui::Application::shared()->keyWindow()) window->addSubview(tweetCommentInputBarView());
  }
  // This observer shares the page's token and is dropped by removeObserver(this) in the
  // destructor.
  base::NotificationCenter::defaultCenter().addObserver(this, ui::kKeyboardWillChangeFrameNotification, nullptr,
                                                        [weak](const base::Notification& n) {
                                                          if (auto self = weak.lock()) self->keyboardNotification(n);
                                                        });
}

void PostPage::keyboardNotification(const base::Notification& notification) {
  auto end = notification.userInfo.find(ui::kKeyboardFrameEndUserInfoKey);
  const auto* keyboard = end == notification.userInfo.end() ? nullptr : std::any_cast<ui::Rect>(&end->second);
  if (!keyboard || barHidden_ || !bar_) return;
  // The bottom inset is at least two bar heights, or the keyboard plus the bar while the
  // keyboard's top is above the screen's bottom. Example: a 300 keyboard and a 50 bar give
  // totalKeybordHeight_ 350 and an inset of 350; with the keyboard gone the inset is 100.
  totalKeybordHeight_ = keyboard->height() + TVQGameTweetCommentInputBarView::kHeight;
  auto window = view()->window();
  if (!window) return;
  const double windowHeight = window->bounds().height();
  // While the keyboard is up the last comments can scroll above it too.
  auto table = tableView();
  auto insets = table->contentInset();
  const bool keyboardShown = keyboard->minY() < ui::Screen::main().bounds().height() - 1;
  insets.bottom = std::max(2 * TVQGameTweetCommentInputBarView::kHeight, keyboardShown ? totalKeybordHeight_ : 0.0);
  table->setContentInset(insets);
  if (!bar_->shouldAdjustTableView() || !currentIndexPath) return;
  // The row picked for a reply may be gone after a reload; then nothing scrolls.
  if (currentIndexPath->row < 0 || currentIndexPath->row >= table->numberOfRowsInSection(0)) return;
  const ui::Rect row = table->convertRectTo(table->rectForRowAtIndexPath(*currentIndexPath), nullptr);
  const ui::Point offset = table->contentOffset();
  // Moves the picked row's bottom to just above the keyboard and bar. Example: window 800, total
  // 350, row bottom at 600 in window coordinates and offset 100 give y = 600 - 450 + 100 = 250. A
  // row already above gives a negative value, which is clamped to 0.
  const double y = std::max(0.0, row.maxY() - (windowHeight - totalKeybordHeight_) + offset.y);
  table->setContentOffset(ui::Point(offset.x, y), true);
}

void PostPage::scrollViewWillBeginDragging(ui::ScrollView&) {
  // Dragging the list puts the keyboard away.
  if (bar_ && !barHidden_ && bar_->isEditing()) bar_->endEditing(true);
}

void PostPage::viewWillAppear(bool animated) {
  TVQBasePullDownRefreshTableViewController::viewWillAppear(animated);
  setAutomaticallyAdjustsScrollViewInsets(false);
  if (navigationController()) navigationController()->setNavigationBarHidden(false, animated);
  // The clip's text line paused as the page left: it scrolls again.
  ui::MarqueeLabel::restartLabels(*view());
  auto insets = tableView()->contentInset();
  // The inset returns to two bar heights until a keyboard frame says otherwise.
  insets.bottom = 2 * TVQGameTweetCommentInputBarView::kHeight;
  tableView()->setContentInset(insets);
  if (barHidden_ || !bar_) return;
  // While shareViewController() returns a sheet the bar stays hidden; the sheet's dismiss block
  // shows it.
  if (!shareViewController()) bar_->setHidden(false);
  bar_->showKeyBoardIfNeeded();
}

void PostPage::viewDidAppear(bool animated) {
  TVQBasePullDownRefreshTableViewController::viewDidAppear(animated);
  ui::MarqueeLabel::restartLabels(*view());
}

void PostPage::viewWillDisappear(bool animated) {
  TVQBasePullDownRefreshTableViewController::viewWillDisappear(animated);
  if (header_) header_->stopAutoScrollText();
  // Leaving cancels any recognition, drops the page as delegate and resets all parameters, so
  // recogniseClip sets its per-run ones again.
  if (speechRecognizer_) {
    speechRecognizer_->cancel();
    speechRecognizer_->setDelegate({});
    speechRecognizer_->setParameter("", sdk::kSpeechParameterAll);
  }
  BHAudioPlayerManager::sharedAudioPlayerManager()->stop();
  if (!bar_) return;
  // The bar is in the window, so it would stay over the next page unless hidden.
  bar_->setHidden(true);
  bar_->hideKeyBoardIfNeeded();
}

// Loading.

void PostPage::loadDataSource() {
  // Asks for one page of the post with its comments. The reply is dropped when listReplyHolds
  // rejects it for asked. read is this ask's order, compared below with the last like and
  // bookmark.
  if (!feedItem) return;
  const ListPageRequest asked = listPageRequest(*this);
  const long long page = asked.page;
  std::weak_ptr<PostPage> weak = sharedAs<PostPage>();
  TVQGameCommunityDataSourceManager::requestTweetDetailWithFeedID(
      feedItem->feedID, static_cast<long>(page),
      [weak, asked, page, read = askOrder()](const ListResult& result, const std::optional<base::Error>&) {
        auto self = weak.lock();
        if (!self || !listReplyHolds(*self, asked)) return;
        const bool succeeded = result && result->succeed;
        std::shared_ptr<TVQGameFeedDetailItem> detail;
        if (succeeded) {
          // The parsed body arrives as a JSONModel; one that is not a detail counts as no detail.
          if (auto* one = std::any_cast<std::shared_ptr<JSONModel>>(&result->parseResponseObject)) {
            detail = std::dynamic_pointer_cast<TVQGameFeedDetailItem>(*one);
          }
        }
        if (detail) {
          // The channel title fills the title only when none was set, for example when the
          // opener's record had no channel.
          if ((!self->title() || self->title()->empty()) && detail->channelItem) self->setTitle(detail->channelItem->title.description());
          if (page == 0) {
            // A detail without an id does not replace the shown post, yet the rows are still
            // cleared.
            if (!detail->feedID.isNil()) {
              // Read before a like or a bookmark that has answered since: what it set stands.
              if (const auto& before = self->feedDetailItem_) {
                // Example: a like answered after this read was asked makes liked_ newer, so
                // readIsNewer(read) is false and the like's state and count are kept over the
                // stale read.
                if (!self->liked_.readIsNewer(read)) {
                  detail->isDigg = before->isDigg;
                  detail->diggCount = before->diggCount;
                }
                if (!self->marked_.readIsNewer(read)) detail->isMark = before->isMark;
              }
              self->feedDetailItem_ = detail;
              self->reloadFeedInfo();
            }
            self->dataSource_.clear();
          }
          // Comments are appended after the rows already held; null entries are skipped.
          for (const auto& comment : detail->comments.value_or(std::vector<std::shared_ptr<TVQGameCommentItem>>{})) {
            if (comment) self->dataSource_.push_back(comment);
          }
          self->tableView()->reloadData();
        } else if (codeOf(result) == kDeletedCode) {
          // The post is gone: leave, saying so.
          self->view()->setUserInteractionEnabled(false);
          base::RunLoop::main().after(kDeletedExitDelay, [weak] {
            auto page = weak.lock();
            if (!page) return;
            page->view()->setUserInteractionEnabled(true);
            auto navigation = page->navigationController();
            if (!navigation) return;
            navigation->popViewController(true);
            // The notice goes to the navigation controller because the page itself has just left.
            UIViewControllerAdditions::showHUD(*navigation, kDeletedMessage, true);
          });
        } else {
          // Any other failure keeps what is shown and puts the message, or the no-network text,
          // over the page.
          UIViewControllerAdditions::showHUD(*self, messageOf(result).empty() ? kTVQNoNetworkMessage : messageOf(result),
                                             true);
        }
        // A post that could not be opened says so over the blank page, with a tap to load it again.
        if (!detail && codeOf(result) != kDeletedCode && !self->feedDetailItem_) {
          UIViewControllerAdditions::showNetFailedView(*self, self->pullDownAgain());
        } else {
          UIViewControllerAdditions::hideNetFailedView(*self);
        }
        const long long total = result ? result->totalCount : 0;
        // endRefreshing runs on a later main-queue turn, after the table reload above; ok says
        // whether a detail came.
        base::RunLoop::main().async([weak, page, total, ok = static_cast<bool>(detail)] {
          if (auto self = weak.lock()) self->endRefreshing(page, total, ok);
        });
      });
}

void PostPage::endRefreshing(long long page, long long total, bool succeeded) {
  // The rows held and the reply's total decide whether more comments are offered; kNoMoreComments
  // is the text for the end.
  endListPage(*this, page, succeeded, static_cast<long long>(dataSource_.size()), total, kNoMoreComments);
}

// Fills the header from the loaded post, rebinds the bar to it and sets the table header; then
// fanyiAction starts recognising the post's clip.
void PostPage::reloadFeedInfo() {
  auto detail = feedDetailItem_;
  if (!detail) return;
  auto header = tweetDetailMultipleView();
  header->feedDetailItem = detail;
  auto info = header->tweetUserInfoView();
  const auto& author = detail->userItem;
  // The placeholder is skinned before the avatar loads over it.
  UIViewAdditions::changeSkinIfNeededWithImageName(UIImageViewAdditions::placeholderImageView(info->avatarImageView()),
                                                   "small_avatar_placeholder");
  UIImageViewAdditions::setImageWithURLStringNewPlaceholderImage(
      info->avatarImageView(), author ? author->avatar_middle : ModelValue(),
      UIViewAdditions::skinImageWithImageName("small_avatar_placeholder"));
  info->nickNameLabel()->setText(author ? author->uname.description() : std::string());
  info->timeLabel()->setText(TVQGameDateFormaterManager::sharedDateFormaterManager()->timeAgoStringWithCTime(detail->publishTime));
  auto group = author ? author->loadFirstUserGrop() : nullptr;
  auto groupName = group ? group->user_group_name.text() : std::nullopt;
  // The user-group button shows only when the author's first group has a non-empty name.
  info->userGropButton()->setHidden(!groupName || groupName->empty());
  info->userGropButton()->setTitle(groupName && !groupName->empty() ? groupName : std::nullopt, ui::ControlState::Normal);

  if (!barHidden_) {
    auto bar = tweetCommentInputBarView();
    // A comment from the bar raises the count of the post shown (the opener's record may hold
    // only the post's id).
    bar->feedItem = detail;
    // From here the like state and count follow the loaded post, not the opener's record.
    bar->likeButton()->setSelected(detail->isDigg);
    showDiggCount(*bar, detail->diggCount.longLongValue());
  }
  header->hasAttach = detail->hasAttach;
  header->hasImageAttach = detail->hasImageAttach;
  header->hasSoundAttach = detail->hasSoundAttach;
  header->setIsFavorite(detail->isMark);
  header->contentLabel()->setText(detail->feedContent.description());
  header->commentCountButton()->setTitle(std::to_string(detail->commentCount.longLongValue()), ui::ControlState::Normal);
  header->voiceView()->setSoundItem(detail->attachResourceItem ? detail->attachResourceItem->soundItem : nullptr);
  header->photos = detail->attachResourceItem && detail->attachResourceItem->imageItems
                       ? *detail->attachResourceItem->imageItems
                       : std::vector<std::shared_ptr<TVQGameImageItem>>{};
  const std::string channel = detail->channelItem ? detail->channelItem->title.description() : std::string();
  // The channel name is padded by two spaces on each side; no channel hides the button.
  header->tagsButton()->setTitle("  " + channel + "  ", ui::ControlState::Normal);
  header->tagsButton()->setHidden(channel.empty());
  header->reloadData();
  header->contentLabel()->layoutText(detail->feedContent.description());
  tableView()->setTableHeaderView(header);
  fanyiAction();
}

void PostPage::writeCommentCount(long long count) {
  // A count pushed below zero shows 0. It is stored as text on both records and the header, then
  // the delegate is told with the opener's record.
  count = std::max(0LL, count);
  if (feedDetailItem_) feedDetailItem_->commentCount = std::to_string(count);
  if (feedItem) feedItem->commentCount = std::to_string(count);
  if (header_) header_->setCommentCount(std::to_string(count));
  tellDelegate([&](auto& d) { d.didReloadFeedItem(feedItem); });
}

// Likes and bookmarks.

void PostPage::likeAction(const std::shared_ptr<ui::Button>& button) {
  std::weak_ptr<PostPage> weak = sharedAs<PostPage>();
  // The login check runs on the picture browser when one is shown, otherwise on the page.
  TVQGameCommon::checkLoginStatusCompletion(
      [weak, button](bool loggedIn) {
        auto self = weak.lock();
        // A like needs the loaded post, and liking_ keeps a second tap out while one is out; the
        // button is also disabled until the reply.
        if (!self || !loggedIn || !self->feedDetailItem_ || self->liking_) return;
        const bool wasLiked = self->feedDetailItem_->isDigg;
        self->liking_ = true;
        if (button) button->setEnabled(false);
        TVQGameCommunityDataSourceManager::requestLiekWithFeedID(
            self->feedItem->feedID,
            [weak, button, wasLiked, step = CountStep<TVQGameFeedItem>(self->feedDetailItem_)](
                const SingleResult& result, const std::optional<base::Error>&) {
              auto self = weak.lock();
              // The button is enabled again even when the page is gone.
              if (button) button->setEnabled(true);
              if (!self) return;
              self->liking_ = false;
              // A like of another account than the current one changes nothing shown.
              if (!ReplyPage::askedAccountIsCurrent()) return;
              auto detail = self->feedDetailItem_;
              if (!result || !result->succeed || !detail) {
                // A failed like with no message shows nothing, since windowText skips empty text.
                windowText(messageOf(result));
                return;
              }
              if (!step.holds(detail)) {
                // The post was loaded again meanwhile: its count and state came after the like
                // and stand as they are (the change is not counted twice).
                self->feedItem->diggCount = detail->diggCount;
                self->feedItem->isDigg = detail->isDigg;
                self->tellDelegate([&](auto& d) { d.didReloadFeedItem(self->feedItem); });
                return;
              }
              // Recording the like's order keeps a page-0 read asked before it from undoing this
              // state.
              self->liked_.acted(step.order());
              detail->isDigg = !wasLiked;
              if (button) button->setSelected(!wasLiked);
              if (wasLiked) {
                self->tellDelegate([&](auto& d) { d.didCancelDiggingATweetWithFeedItem(self->feedItem); });
                if (self->bar_) self->bar_->disLikeAnimation();
              } else {
                result->showTaskHUD();
                if (self->bar_) self->bar_->likeAnimation();
              }
              // Example: with 7 likes and no like before, take moves the count by +1 and 8 is
              // shown; unliking from 8 gives 7.
              const long long count = step.take(detail, &TVQGameFeedItem::diggCount, wasLiked ? -1 : 1);
              self->feedItem->diggCount = detail->diggCount;
              self->feedItem->isDigg = detail->isDigg;
              if (self->bar_) showDiggCount(*self->bar_, count);
              self->tellDelegate([&](auto& d) { d.didReloadFeedItem(self->feedItem); });
              event(wasLiked ? "Unliked_CHN" : "Liked_CHN");
              event(wasLiked ? "UnlikedBTN" : "LikedBTN");
              if (auto browser = self->photoBrowserController()) browser->setFeedItem(detail);
              // Other pages of the same post adopt this detail through didDigSuccess; this page
              // ignores its own object there.
              base::NotificationCenter::defaultCenter().post(kTweetDetailDigSuccessNotification,
                                                             std::static_pointer_cast<TVQGameFeedItem>(detail));
            });
      },
      photoBrowserController() ? std::static_pointer_cast<ui::ViewController>(photoBrowserController())
                               : sharedAs<ui::ViewController>());
}

void PostPage::didDigSuccess(const base::Notification& notification) {
  // Another page's detail of the same post, matched by id, replaces this page's own, so both pages
  // then share one object.
  if (!notification.object) return;
  auto other = std::dynamic_pointer_cast<TVQGameFeedDetailItem>(std::static_pointer_cast<TVQGameFeedItem>(notification.object));
  // The same object as ours, a non-detail, or another post is ignored.
  if (!other || other == feedDetailItem_ || idText(other) != idText(feedItem)) return;
  feedDetailItem_ = other;
  if (auto browser = photoBrowserController()) browser->setFeedItem(feedDetailItem_);
}

void PostPage::favoriteTweet() {
  // Login is checked on the browser when one is shown.
  auto container = photoBrowserController() ? std::static_pointer_cast<ui::ViewController>(photoBrowserController())
                                            : sharedAs<ui::ViewController>();
  std::weak_ptr<PostPage> weak = sharedAs<PostPage>();
  TVQGameCommon::checkLoginStatusCompletion(
      [weak](bool loggedIn) {
        auto self = weak.lock();
        if (!self || !loggedIn || !self->feedItem) return;
        auto header = self->tweetDetailMultipleView();
        // The bookmark flips at the server on each request: one at a time, from the header or
        // the share sheet.
        auto pass = ControlRequest::hold(*header);
        if (!pass) return;
        const bool before = header->isFavorite();
        // The header flips at once. The reply confirms the flip or, on failure, puts it back; a
        // succeeded reply with another code leaves the flip as it is.
        header->setIsFavorite(!before);
        TVQGameCommunityDataSourceManager::requestUserBookMarkWithType(
            std::string("2"), self->feedItem->feedID,
            [weak, before, pass, asked = askOrder()](const SingleResult& result, const std::optional<base::Error>& error) {
              // The pass is freed first, so even a reply for a gone page lets the next bookmark
              // through.
              pass.release();
              auto self = ReplyPage::forReply(weak);
              if (!self) return;
              auto header = self->tweetDetailMultipleView();
              const long long code = codeOf(result);
              if (error || !result || !result->succeed) {
                // Not confirmed: the bookmark is as it was.
                header->setIsFavorite(before);
                if (error) {
                  windowText(failureText(*error));
                } else {
                  UIViewControllerAdditions::showHUD(*self, messageOf(result), true);
                }
                return;
              }
              if (code == kMarked || code == kUnmarked) {
                const bool marked = code == kMarked;
                // The reply's own task text is shown in place of the plain success text.
                if (result->hasTaskString()) {
                  result->showTaskHUD();
                } else {
                  windowText(marked ? "收藏成功" : "取消收藏");
                }
                // A page-0 read asked before this bookmark no longer overwrites isMark.
                self->marked_.acted(asked);
                header->setIsFavorite(marked);
                if (self->feedDetailItem_) self->feedDetailItem_->isMark = marked;
                self->feedItem->isMark = marked;
                // Only a removal is reported to the delegate.
                if (!marked) self->tellDelegate([&](auto& d) { d.didUnmarkFeedItem(self->feedItem); });
                event(marked ? "Topic_BookmarkBTN" : "Topic_BookmarkCancelBTN");
              }
            });
      },
      container);
}

// Writing comments.

void PostPage::commentAction() {
  // No comment id means a comment on the post itself.
  createPostTweetWithCommentID(std::nullopt, "");
  event("CommentBTN");
}

void PostPage::createPostTweetWithCommentID(const std::optional<std::string>& commentID, const std::string& placeHolder) {
  createPostTweetWithCommentID(commentID, placeHolder, sharedAs<ui::ViewController>());
}

// container is the page or the picture browser; the composer is presented on it inside a
// navigation controller. Nothing opens before the post is loaded or while isTimeIntervalAvaliable
// is false.
void PostPage::createPostTweetWithCommentID(const std::optional<std::string>& commentID, const std::string& placeHolder,
                                        const ui::ViewControllerPtr& container) {
  std::weak_ptr<PostPage> weak = sharedAs<PostPage>();
  std::weak_ptr<ui::ViewController> weakContainer = container;
  TVQGameCommon::checkLoginStatusCompletion(
      [weak, weakContainer, commentID, placeHolder](bool loggedIn) {
        auto self = weak.lock();
        auto container = weakContainer.lock();
        if (!self || !container || !loggedIn || !self->feedDetailItem_) return;
        if (!TVQGamePostTweetViewController::isTimeIntervalAvaliable()) return;
        auto composer = std::make_shared<TVQGamePostTweetViewController>();
        // tweetType 1 with the post's id as target; to_comment_ID stays empty when no comment is
        // answered.
        composer->tweetType = 1;
        composer->targetID = self->feedDetailItem_->feedID.description();
        composer->to_comment_ID = commentID.value_or("");
        composer->setPlaceHolderString(placeHolder);
        composer->feedItem = self->feedDetailItem_;
        container->presentViewController(std::make_shared<TVQBaseNavigationController>(composer), true);
      },
      container);
}

void PostPage::startReply(const std::shared_ptr<TVQGameCommentItem>& comment, const std::optional<ui::IndexPath>& indexPath) {
  // A comment with no author, as a deleted one shows, cannot be answered.
  if (!comment || !comment->userItem) {
    UIViewControllerAdditions::showHUDInWindow("不能回复已删除的评论");
    return;
  }
  // The row is kept so that keyboardNotification can scroll it above the keyboard.
  if (indexPath) currentIndexPath = indexPath;
  std::weak_ptr<PostPage> weak = sharedAs<PostPage>();
  const std::string id = comment->commentID.description();
  // A row names its floor; the stacked replies' button, which names no row, only the author.
  const std::string prompt = indexPath ? "回复" + comment->floorNumber.description() + "楼:" + comment->userItem->uname.description()
                                       : "回复:" + comment->userItem->uname.description();
  TVQGameCommon::checkLoginStatusCompletion(
      [weak, id, prompt](bool loggedIn) {
        auto self = weak.lock();
        // With the bar hidden for good, replying does nothing.
        if (self && loggedIn && !self->barHidden_) self->tweetCommentInputBarView()->showWithCommentId(id, prompt);
      },
      sharedAs<ui::ViewController>());
}

void PostPage::didCommentSuccess(const base::Notification& notification) {
  if (!notification.object) return;
  auto post = std::static_pointer_cast<TVQGameFeedItem>(notification.object);
  // Comments on other posts are ignored.
  if (idText(post) != idText(feedItem)) return;
  // The count came with the comment's change (a post read again since the comment left counts it
  // already): the page shows its own.
  writeCommentCount(countsShown(*this)->commentCount.longLongValue());

  // Load the end of the list again: a partial last page is dropped and asked again, a full one
  // asks for the next page. What lies before the page asked is never dropped.
  const auto held = static_cast<long long>(dataSource_.size());
  // Example with kCommentsPerPage at 20: 45 rows with requestCurrentPage 2 are partial, so rows
  // from 40 are dropped and page 2 is asked again. 40 rows with requestCurrentPage 1 are full, so
  // page 2 is asked. With no rows, the current page is asked again.
  if (held % kCommentsPerPage != 0) {
    const auto from = std::min(held, requestCurrentPage * kCommentsPerPage);
    dataSource_.erase(dataSource_.begin() + from, dataSource_.end());
    tableView()->reloadData();
  } else if (held != 0) {
    ++requestCurrentPage;
  }
  loadDataSource();
  // The browser gets the loaded post with its new count.
  if (auto browser = photoBrowserController()) browser->setFeedItem(feedDetailItem_);
}

// Comment rows.

ui::TableViewCellPtr PostPage::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<TVQGameTweetCommentTableViewCell>(
      table.dequeueReusableCell(TVQGameTweetCommentTableViewCell::kReuseIdentifier, indexPath));
  if (!cell) cell = TVQGameTweetCommentTableViewCell::create();
  // The delegate is set on every use because cells are reused.
  cell->delegate = std::static_pointer_cast<TVQGameTweetCommentTableViewCellDelegate>(sharedAs<PostPage>());
  // A row that is not a comment leaves the cell as it was dequeued.
  if (auto comment = commentAt(dataSource_, indexPath.row)) cell->setupItem(comment, indexPath);
  return cell;
}

std::optional<double> PostPage::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
  auto comment = commentAt(dataSource_, indexPath.row);
  // Rows that are not comments take no height.
  return comment ? TVQGameTweetCommentTableViewCell::calculatorCellHeightWithItem(comment) : 0;
}

void PostPage::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  event("ReplyCMT");
  startReply(commentAt(dataSource_, indexPath.row), indexPath);
}

void PostPage::openProfile(const std::string& uid) {
  // An empty uid opens nothing.
  if (uid.empty()) return;
  if (auto page = TVQGameChannelUserProfileViewController::initWithUidString(uid)) pushNewController(page);
}

void PostPage::didClickAvatarImageViewInCell(TVQGameTweetCommentTableViewCell& cell) {
  auto comment = cell.commentItem();
  // A deleted comment's author is not opened.
  if (comment && !comment->isDelete) openProfile(comment->userID.description());
}

void PostPage::didClickReplyButton(ui::Button&, const ui::IndexPath&, const std::shared_ptr<TVQGameCommentItem>& comment) {
  // The reply button opens the profile of the comment's sourceUid.
  if (comment) openProfile(comment->sourceUid.description());
}

void PostPage::didClickPhotos(const std::vector<std::shared_ptr<TVQGameImageItem>>& photos, long selectedIndex) {
  showPhotoBrowserWithImageItems(photos, selectedIndex);
}

void PostPage::didLoadMoreClicked() {
  event("ReplyCMT");
  // Answers the first row's comment with no index path, so the prompt names only the author and
  // nothing scrolls.
  startReply(commentAt(dataSource_, 0), std::nullopt);
}

void PostPage::didClickLike(bool, TVQGameTweetCommentTableViewCell& cell) {
  if (!cell.indexPath()) return;
  auto comment = commentAt(dataSource_, cell.indexPath()->row);
  // isDiggCommenting on the comment keeps a second tap out until the reply, and it is cleared even
  // if the page is gone.
  if (!comment || comment->isDiggCommenting) return;
  comment->isDiggCommenting = true;
  std::weak_ptr<PostPage> weak = sharedAs<PostPage>();
  std::weak_ptr<TVQGameTweetCommentTableViewCell> weakCell =
      std::static_pointer_cast<TVQGameTweetCommentTableViewCell>(cell.sharedAs<ui::TableViewCell>());
  TVQGameCommunityDataSourceManager::requestDiggCommentWithCommentID(
      comment->commentID, [weak, weakCell, comment](const SingleResult& result, const std::optional<base::Error>& error) {
        comment->isDiggCommenting = false;
        auto self = ReplyPage::forReply(weak);
        if (!self) return;
        if (error) {
          windowText(failureText(*error));
          return;
        }
        if (!result || !result->succeed) {
          windowText(messageOf(result));
          return;
        }
        auto cell = weakCell.lock();
        if (cell && cell->commentItem() != comment) cell = nullptr;  // reused for another comment
        // The like's count came with its change, on every row of the comment (a row read again
        // since shows it already): the row plays it.
        if (codeOf(result) == kLiked) {
          if (cell) cell->likeAnimation();
          result->showTaskHUD();
          event("Liked_CMT");
          event("LikedBTN");
        } else if (codeOf(result) == kUnliked) {
          if (cell) cell->disLikeAnimaiton();
          // Only a withdrawal is reported to the delegate.
          self->tellDelegate([&](auto& d) { d.didCancelDiggingACommentInTweetWithFeedItem(self->feedItem); });
          event("Unliked_CMT");
          event("UnlikedBTN");
        }
      });
}

void PostPage::didDeleteCommentiAtItem(const std::shared_ptr<TVQGameCommentItem>& item, const ui::IndexPath&) {
  deleteCommentActionWithCommentItem(item);
}

void PostPage::deleteCommentActionWithCommentItem(const std::shared_ptr<TVQGameCommentItem>& item) {
  if (!item) return;
  std::weak_ptr<PostPage> weak = sharedAs<PostPage>();
  // The pass is keyed on the table and the comment id, so one comment's delete blocks a second
  // delete of that comment but not of others.
  confirmDelete(ControlRequest::hold(*tableView(), item->commentID.description()), [weak, item](RequestGate::Pass pass) {
        auto self = weak.lock();
        auto post = self ? self->feedItem : nullptr;
        // With the page or post gone, the pass is freed and nothing is asked.
        if (!post) return pass.release();
        // The post's comment count is everyone's: the call says it one less, and this page takes
        // it as every screen does (on the count it showed when the delete left, never on a count
        // read again since), whether it is still there or not.
        TVQGameCommunityDataSourceManager::requestDeleteCommentWithCommentID(
            item->commentID,
            [weak, item, pass](const SingleResult& result, const std::optional<base::Error>&) {
              // Freed before anything else, so a refused delete, or one whose page is gone, can be
              // tried again.
              pass.release();
              auto self = weak.lock();
              // (A refusal's notice is dropped by itself when the page is gone.)
              if (deleteRefused(result)) return;
              if (!self) return;
              auto& rows = self->dataSource_;
              long found = -1;
              // Rows are matched by object, and the loop keeps the last match.
              for (size_t i = 0; i < rows.size(); ++i) {
                if (commentAt(rows, static_cast<long>(i)) == item) found = static_cast<long>(i);
              }
              if (found >= 0) rows.erase(rows.begin() + found);
              // The count is rewritten whether or not the row was still held, taken from the
              // loaded post when there is one.
              self->writeCommentCount(countsShown(*self)->commentCount.longLongValue());
              if (found >= 0) {
                // The row leaves dataSource_ before deleteRows, so the table's row count agrees
                // with the data.
                self->tableView()->deleteRows({ui::IndexPath(0, found)}, ui::TableViewRowAnimation::Automatic);
              }
              self->tellDelegate([](auto& d) { d.didDeleteSomeComment(); });
              event("DEL_Comment");
            },
            idText(post));
      });
}

// Links, pictures, the channel.

void PostPage::didClickLink(const std::string& link) {
  // A plain link opens a web view; an action link never does.
  if (!action_link::isActionLink(link)) {
    navigateToWebViewWithLink(link);
    return;
  }
  // An action link is routed only when it makes a message the router knows.
  if (auto message = action_link::messageItem(link)) TVQGameNavigationManager::navigationWithMessageItem(message);
}

void PostPage::navigateToWebViewWithLink(const std::string& link) {
  TVQGameNavigationManager::navigationToWebViewControllerWithURLString(link, "", sharedAs<ui::ViewController>());
}

void PostPage::navigationToChannelDetail() {
  if (!feedDetailItem_ || !feedDetailItem_->channelItem) return;
  TVQGameNavigationManager::navigationToChannelWithChannelItem(feedDetailItem_->channelItem, sharedAs<ui::ViewController>());
}

void PostPage::showPhotoBrowserWithIndex(long index) {
  if (!feedDetailItem_ || !feedDetailItem_->attachResourceItem || !feedDetailItem_->attachResourceItem->imageItems) return;
  showPhotoBrowserWithImageItems(*feedDetailItem_->attachResourceItem->imageItems, index);
}

void PostPage::showPhotoBrowserWithImageItems(const std::vector<std::shared_ptr<TVQGameImageItem>>& items, long index) {
  std::vector<std::string> urls, thumbs, captions;
  // Null items are skipped, a missing thumbnail becomes an empty string, and every caption is
  // empty, so the three lists stay the same length.
  for (const auto& item : items) {
    if (!item) continue;
    urls.push_back(item->url.description());
    thumbs.push_back(item->thubUrl().value_or(""));
    captions.emplace_back();
  }
  // With no usable picture, no browser opens.
  if (urls.empty()) return;
  auto shown = UIViewControllerAdditions::showAndReturnPhotoBrowserWithPhotoURLs(*this, urls, thumbs, captions,
                                                                                feedDetailItem_, index);
  // Only a VRPhotoBrowserController is wired to this page.
  if (auto browser = std::dynamic_pointer_cast<VRPhotoBrowserController>(shown)) setupPhotoBrowser(browser);
}

void PostPage::displayText() {
  auto detail = feedDetailItem_;
  auto sound = detail && detail->attachResourceItem ? detail->attachResourceItem->soundItem : nullptr;
  auto page = std::make_shared<TVQGameTextDisplayViewController>();
  // No clip gives an empty text.
  page->displayText = sound ? sound->soundContent.description() : std::string();
  page->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
  presentViewController(page, true);
}

// Serving a picture browser.

std::shared_ptr<TVQGameFeedItem> PostPage::feedDetailItem() const { return feedDetailItem_; }

void PostPage::setFeedItem(std::shared_ptr<TVQGameFeedItem> item) {
  // Setting the post also starts observing, guarded like every other entry point.
  feedItem = std::move(item);
  startObserving();
}

void PostPage::setFeedDetailItem(std::shared_ptr<TVQGameFeedItem> item) {
  // A page with no post yet takes this record as its feedItem too.
  if (!feedItem) setFeedItem(item);
  if (auto detail = std::dynamic_pointer_cast<TVQGameFeedDetailItem>(item)) {
    feedDetailItem_ = detail;
    return;
  }
  if (!item) {
    feedDetailItem_ = nullptr;
    return;
  }
  // A list's post serves as the detail: the same fields under the detail's type.
  auto detail = std::make_shared<TVQGameFeedDetailItem>();
  // The base part is copied over a fresh detail, and the detail's own fields keep their defaults.
  static_cast<TVQGameFeedItem&>(*detail) = *item;
  feedDetailItem_ = detail;
}

void PostPage::setOperationDelegate(std::weak_ptr<ui::ViewController> container) {
  operationDelegate_ = container;
  // The container becomes the delegate only if it implements the delegate interface; otherwise the
  // old delegate stays.
  if (auto list = std::dynamic_pointer_cast<TVQGameTweetDetailTableViewControllerDelegate>(container.lock())) {
    delegate = list;
  }
}

void PostPage::hideCommentInputBar() {
  // Set before the bar is touched: once it is true, viewDidLoad, reloadFeedInfo, viewWillAppear
  // and startReply all skip the bar. An existing bar is collapsed to an empty frame and stops
  // taking touches.
  barHidden_ = true;
  if (bar_) {
    bar_->setFrame(ui::Rect());
    bar_->setHidden(true);
    bar_->setAlpha(0);
    bar_->setUserInteractionEnabled(false);
  }
}

void PostPage::setupPhotoBrowser(const std::shared_ptr<VRPhotoBrowserController>& browser) {
  if (!browser) return;
  // browser_ holds the browser, and each of its buttons runs the page's own action through a weak
  // page.
  browser_ = browser;
  std::weak_ptr<PostPage> weak = sharedAs<PostPage>();
  browser->likeButtonClickedOperation = [weak] {
    // The bar's like button is passed so it is disabled during the like, unless the bar is hidden.
    if (auto self = weak.lock()) self->likeAction(self->barHidden_ ? nullptr : self->tweetCommentInputBarView()->likeButton());
  };
  browser->commentButtonClickedOperation = [weak](VRPhotoBrowserController& from) {
    // Comment and share are presented on the browser that was tapped, not on the page under it.
    if (auto self = weak.lock()) self->createPostTweetWithCommentID(std::nullopt, "", from.sharedAs<ui::ViewController>());
  };
  browser->collectButtonClickedOperation = [weak] {
    if (auto self = weak.lock()) self->favoriteTweet();
  };
  browser->shareButtonClickedOperation = [weak](VRPhotoBrowserController& from) {
    if (auto self = weak.lock()) self->shareActionInContainerController(from.sharedAs<ui::ViewController>());
  };
  browser->deleteButtonClickedOperation = [weak] {
    if (auto self = weak.lock()) self->deleteFeedAction();
  };
}

void registerTweetDetailPage() {
  // A function-local static runs its initialiser once, even with concurrent first calls, so the
  // class is registered under its name only once.
  static const bool registered = [] {
    base::ClassRegistry::add<ui::ViewController, PostPage>("TVQGameTweetDetailTableViewController");
    return true;
  }();
  (void)registered;
}
