#pragma once
// The draft box page: the kept drafts, newest first. A row is resent through the upload
// queue, opened in the composer to edit or publish, swiped away, or chosen with others in
// editing mode and deleted with the delete bar. Drafts are matched by `tweetID` throughout; a
// read of the drafts asked before a delete is dropped for one asked after it.
#include <memory>
#include <vector>

#include "kestrel/community/publishing/tvq_game_draft_box_table_view_cell.h"
#include "kestrel/uikit/controllers/tvq_pull_down_refresh_controllers.h"

namespace base {
struct Notification;
}

class TVQGameDraftBoxTableViewController : public TVQBasePullDownRefreshTableViewController,
                                           public TVQGameDraftBoxTableViewCellDelegate {
 public:
  static constexpr double kRowHeight = 86;
  static constexpr double kDeleteBarHeight = 42;
  // What a tap on a draft that is on its way says instead of opening it.
  static constexpr const char* kSendingNotice = "草稿发送中，发送结束后才能编辑";
  // A draft written by another account than the one logged in is neither sent nor edited.
  static constexpr const char* kOtherAccountNotice = "该草稿属于其他帐号，请登录该帐号后再发送";

  TVQGameDraftBoxTableViewController();
  ~TVQGameDraftBoxTableViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void loadDataSource() override;

  void didReuploadClicked(TVQGameDraftBoxTableViewCell& cell) override;
  void didUploadItemSuccess(const base::Notification& notification);
  void didUploadItemFailure(const base::Notification& notification);
  void updateEditTweet(const base::Notification& notification);
  void removeSelectedTweetItems();
  void editingAction();
  // Each row shows whether its draft is on its way now (waiting or uploading in the queue).
  void refreshUploadingRows();

  std::vector<std::shared_ptr<TVQGameDraftBoxCellModel>> rows() const;
  bool isEditingDrafts() const { return editing_; }
  const std::shared_ptr<ui::Button>& removeDraftButton();

  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  bool canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return !editing_; }
  std::string titleForDeleteConfirmationButton(ui::TableView&, const ui::IndexPath&) override { return "删除草稿"; }
  void commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle style, const ui::IndexPath& indexPath) override;

 private:
  std::shared_ptr<TVQGameDraftBoxCellModel> modelAt(long row) const;
  void setEditingDrafts(bool editing);
  // The delete bar takes taps while editing with a draft chosen.
  void updateRemoveDraftButton();
  void showBlankIfEmpty();
  // After a delete, while a read of the drafts is out: reads them again (loadDataSource).
  void readAgainAfterDeleting();

  bool editing_ = false;
  int readsOut_ = 0;  // reads of the drafts not yet applied
  std::shared_ptr<TVQGameTweetItem> selectedTweetItem_;
  std::shared_ptr<ui::Button> removeDraftButton_;
};
