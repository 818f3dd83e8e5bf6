#pragma once
// The page of one post: the post as the table's header, its comments 20 to a page, and the
// comment bar fixed to the bottom of the window. From here the player likes the post and its
// comments, bookmarks, shares, reports and deletes the post (delete only for its author),
// deletes their own comments, answers the post or a comment, and opens profiles, the channel,
// the pictures and the links of the text; the post's voice clip, once played and cached, is
// turned into text by the speech recogniser and shown in the clip's bubble. A place that knows
// only a post's id opens the page with a record that has only `feedID`. A list that opened the
// page may listen as its delegate (TVQGameTweetDetailTableViewControllerDelegate); other
// subsystems open it by class name through makePostPage (kestrel/uikit/navigation/route_targets.h).
// The page is written in three files: loading, likes, comments and links here
// (tvq_game_tweet_detail_table_view_controller.cpp), the share sheet with bookmarking,
// reporting and deleting (tvq_game_tweet_detail_sharing.cpp), and the clip's speech-to-text
// (tvq_game_tweet_detail_speech.cpp). Main thread.
#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/community/detail/tvq_game_tweet_comment_table_view_cell.h"
#include "kestrel/community/detail/tvq_game_tweet_detail_multiple_view.h"
#include "kestrel/media/views/vr_photo_browser_controller.h"
#include "kestrel/core/helpers/count_step.h"
#include "kestrel/uikit/controllers/tvq_pull_down_refresh_controllers.h"
#include "kestrel/uikit/navigation/route_targets.h"
#include "platform/sdk/speech_recognizer.h"

class TVQGameFeedItem;
class TVQGameFeedDetailItem;
class TVQGameCommentItem;
class TVQGameTweetCommentInputBarView;
class TVQGameCommunityShareViewController;
class TVQGameSoundItem;
namespace base {
struct Notification;
}

inline constexpr const char* kTweetDetailDigSuccessNotification = "notification_tweet_detail_dig_success";

class TVQGameTweetDetailTableViewController : public TVQBasePullDownRefreshTableViewController,
                                              public TVQGameTweetCommentTableViewCellDelegate,
                                              public VRPhotoBrowserOperationPage,
                                              public TVQGamePostPageTarget,
                                              public sdk::SpeechRecognizerDelegate {
 public:
  static constexpr long kCommentsPerPage = 20;
  static constexpr const char* kDeletedMessage = "该帖子已被删除";

  static std::shared_ptr<TVQGameTweetDetailTableViewController> initWithFeedItem(std::shared_ptr<TVQGameFeedItem> item);
  // The same for a page made by class name, with the list that hears it.
  void showPost(std::shared_ptr<TVQGameFeedItem> item,
                std::weak_ptr<TVQGameTweetDetailTableViewControllerDelegate> listener) override;
  TVQGameTweetDetailTableViewController();
  ~TVQGameTweetDetailTableViewController() override;

  std::weak_ptr<TVQGameTweetDetailTableViewControllerDelegate> delegate;
  std::shared_ptr<TVQGameFeedItem> feedItem;
  // The comment row last tapped for a reply: kept above the keyboard while it is answered.
  std::optional<ui::IndexPath> currentIndexPath;
  // The keyboard's height and the bar's, from the last keyboard frame change.
  double totalKeybordHeight() const { return totalKeybordHeight_; }

  std::shared_ptr<TVQGameFeedDetailItem> detailItem() const { return feedDetailItem_; }
  const std::shared_ptr<TVQGameTweetCommentInputBarView>& tweetCommentInputBarView();
  const std::shared_ptr<TVQGameTweetDetailMultipleView>& tweetDetailMultipleView();
  std::shared_ptr<TVQGameCommunityShareViewController> shareViewController() const { return share_.lock(); }
  std::shared_ptr<VRPhotoBrowserController> photoBrowserController() const { return browser_.lock(); }
  // The comments shown, in the server's order.
  std::vector<std::shared_ptr<TVQGameCommentItem>> comments() const;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void loadDataSource() override;

  void reloadFeedInfo();
  void moreAction();
  void shareAction();
  void shareActionInContainerController(const ui::ViewControllerPtr& container);
  void likeAction(const std::shared_ptr<ui::Button>& button);
  void favoriteTweet();
  void deleteFeedAction();
  void reportAction();
  void commentAction();
  // The full composer for a comment on the post (on a comment when an id is given), presented by
  // the container; the first form by this page.
  void createPostTweetWithCommentID(const std::optional<std::string>& commentID, const std::string& placeHolder);
  void createPostTweetWithCommentID(const std::optional<std::string>& commentID, const std::string& placeHolder,
                                    const ui::ViewControllerPtr& container);
  void deleteCommentActionWithCommentItem(const std::shared_ptr<TVQGameCommentItem>& item);
  void displayText();
  // Turns the post's voice clip into text when its bytes are in the clip cache (after the clip
  // was played, and at every refill of the header); a clip whose text is the empty text is not
  // recognised again.
  void fanyiAction();
  // The words of one recognition result ({"ws": [{"cw": [{"w": ...}]}]}) joined; "" for text
  // that is no such result.
  static std::string stringFromJson(const std::string& json);
  const std::string& resultString() const { return resultString_; }
  void showPhotoBrowserWithIndex(long index);
  void showPhotoBrowserWithImageItems(const std::vector<std::shared_ptr<TVQGameImageItem>>& items, long index);
  void navigateToWebViewWithLink(const std::string& link);
  void navigationToChannelDetail();
  void didCommentSuccess(const base::Notification& notification);
  void didDigSuccess(const base::Notification& notification);
  // The keyboard will change its frame: while the bar answers a comment on the system keyboard,
  // the answered row scrolls to just above keyboard and bar.
  void keyboardNotification(const base::Notification& notification);

  // Table.
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  // Dragging the comments puts the writer away.
  void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;

  // Comment rows.
  void didClickAvatarImageViewInCell(TVQGameTweetCommentTableViewCell& cell) override;
  void didDeleteCommentiAtItem(const std::shared_ptr<TVQGameCommentItem>& item, const ui::IndexPath& indexPath) override;
  void didClickLink(const std::string& link) override;
  void didClickPhotos(const std::vector<std::shared_ptr<TVQGameImageItem>>& photos, long selectedIndex) override;
  void didClickLike(bool flag, TVQGameTweetCommentTableViewCell& cell) override;
  void didClickReplyButton(ui::Button& button, const ui::IndexPath& indexPath,
                           const std::shared_ptr<TVQGameCommentItem>& commentItem) override;
  void didLoadMoreClicked() override;

  // The speech recogniser (its errors are ignored).
  void onResults(const sdk::SpeechResultBatch& results, bool isLast) override;
  void onCompleted(const std::optional<base::Error>&) override {}

  // Serving a picture browser.
  std::shared_ptr<TVQGameFeedItem> feedDetailItem() const override;
  void setFeedItem(std::shared_ptr<TVQGameFeedItem> item) override;
  void setFeedDetailItem(std::shared_ptr<TVQGameFeedItem> item) override;
  void setOperationDelegate(std::weak_ptr<ui::ViewController> container) override;
  void hideCommentInputBar() override;
  void setupPhotoBrowser(const std::shared_ptr<VRPhotoBrowserController>& browser) override;

 private:
  template <class F>
  void tellDelegate(F&& call) {
    if (auto target = delegate.lock()) call(*target);
  }
  void startObserving();
  void endRefreshing(long long page, long long total, bool succeeded);
  void openProfile(const std::string& uid);
  void writeCommentCount(long long count);
  void startReply(const std::shared_ptr<TVQGameCommentItem>& comment, const std::optional<ui::IndexPath>& indexPath);
  void recogniseClip(const std::shared_ptr<TVQGameSoundItem>& sound, const std::string& bytes);

  std::shared_ptr<TVQGameFeedDetailItem> feedDetailItem_;
  std::shared_ptr<TVQGameTweetCommentInputBarView> bar_;
  std::shared_ptr<TVQGameTweetDetailMultipleView> header_;
  std::weak_ptr<TVQGameCommunityShareViewController> share_;
  std::weak_ptr<VRPhotoBrowserController> browser_;
  std::weak_ptr<ui::ViewController> operationDelegate_;
  std::shared_ptr<sdk::SpeechRecognizer> speechRecognizer_;
  std::shared_ptr<TVQGameSoundItem> recognisedSound_;
  std::string resultString_;
  double totalKeybordHeight_ = 0;
  bool barHidden_ = false;  // serving a picture browser: the bar never shows
  bool liking_ = false;
  // A like or a bookmark answered: a read of the post asked before it keeps the state it set.
  ActOrder liked_, marked_;
  bool observing_ = false;
};

// Registers the page by its class name for the pages that open it by name (once per process).
void registerTweetDetailPage();
