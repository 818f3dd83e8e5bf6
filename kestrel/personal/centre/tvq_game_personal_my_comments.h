#pragma once
// "我的评论"'s two pages: the comments others wrote on the player's posts and comments (each with
// a "回复" button that answers it through the comment input bar, kept visible above the keyboard)
// and the comments the player wrote; and their row, the post cell showing a comment: floor and
// author, the quoted source, an unread dot, no like and comment bar. A row opens the post the
// comment belongs to. Main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/community/views/tvq_game_channel_tweet_table_view_cell.h"
#include "kestrel/uikit/controllers/tvq_pull_down_refresh_controllers.h"
#include "kestrel/uikit/navigation/route_targets.h"

class JSONModel;
struct ListPageRequest;

class TVQGamePersonalMyCommentsModel;
class TVQGameTweetCommentInputBarView;
namespace base {
struct Notification;
}

class TVQGamePersonalMyCommentCell : public TVQGameChannelTweetTableViewCell {
 public:
  static constexpr double kExtraHeight = 13;
  explicit TVQGamePersonalMyCommentCell(std::string reuseIdentifier = {});

  // The item: a std::shared_ptr<TVQGameFeedItem> that is a TVQGamePersonalMyCommentsModel.
  void setupItem(const std::any& item, const ui::IndexPath& indexPath) override;
  // The post cell's height of the comment (as a friend's post) plus 13 points.
  static double calculatorCellHeightWithItem(const std::any& item);
  std::shared_ptr<TVQGameTweetOperationView> tweetOperationView() const override { return nullptr; }
  void layoutSubviews() override;

  bool showReplyButton = false;
  std::function<void(const ui::IndexPath&)> replyBlock;
  const std::shared_ptr<ui::Label>& sourceLabel() const { return source_; }
  const std::shared_ptr<ui::Button>& replyButton() const { return reply_; }
  void setUp() override;

 private:
  std::shared_ptr<ui::Label> source_;
  std::shared_ptr<ui::Button> reply_;
};

// What the two comment pages share: the rows, the cell and the delegate answers.
class TVQGamePersonalCommentsListController : public TVQBasePullDownRefreshTableViewController,
                                              public TVQGameChannelTweetTableViewCellDelegate,
                                              public TVQGameTweetDetailTableViewControllerDelegate {
 public:
  TVQGamePersonalCommentsListController();
  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  std::shared_ptr<TVQGamePersonalMyCommentsModel> commentAt(long row) const;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void didClickAvatarImageViewInCell(TVQGameChannelTweetTableViewCell& cell) override;
  void didClickPhotoInCell(TVQGameChannelTweetTableViewCell& cell, long photoIndex) override;
  void clearAllDataSource() {}

 protected:
  virtual const char* cellIdentifier() const = 0;
  virtual bool showsReplyButton() const { return false; }
  // Pushes the post page for the comment's post.
  void openPostOfComment(const TVQGamePersonalMyCommentsModel& comment, bool asDelegate);
};

// "收到的评论".
class TVQGameCommunityCommentsToMeController : public TVQGamePersonalCommentsListController {
 public:
  static constexpr const char* kCellIdentifier = "CommentsToMeCellIdentifier";
  ~TVQGameCommunityCommentsToMeController() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void loadDataSource() override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;

  const std::shared_ptr<TVQGameTweetCommentInputBarView>& commentInputBarView() const { return bar_; }
  // Answers the comment of that row through the input bar.
  void replyClick(const ui::IndexPath& indexPath);
  void keyboardNotification(const base::Notification& notification);
  // Scrolls so the answered row stays above the keyboard.
  void adjustTableViewToFitKeyboardWithIndexPath(const ui::IndexPath& indexPath);

 protected:
  const char* cellIdentifier() const override { return kCellIdentifier; }
  bool showsReplyButton() const override { return true; }

 private:
  std::shared_ptr<TVQGameTweetCommentInputBarView> bar_;
  std::optional<ui::IndexPath> answered_;
  double keyboardTotalHeight_ = 0;
};

// "发出的评论".
class TVQGameCommunityCommentsToOthersController : public TVQGamePersonalCommentsListController {
 public:
  static constexpr const char* kCellIdentifier = "CommentssToOthersCellIdentifier";
  // Set when a comment was deleted on a post page: the next load asks again for every page
  // loaded so far and replaces the rows, staying on the same page.
  bool shouldReloadData = false;
  void loadDataSource() override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void didDeleteSomeComment() override;

 protected:
  const char* cellIdentifier() const override { return kCellIdentifier; }

 private:
  using Rows = std::vector<std::shared_ptr<JSONModel>>;
  // Asks pages `next` to asked.page + 1 (the services count from 1) one after another, then
  // puts the rows of them all in place.
  void reloadLoadedPages(const ListPageRequest& asked, long long next, Rows rows);
};
