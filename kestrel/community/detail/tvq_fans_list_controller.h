#pragma once
// The users one user follows, or that user's fans, 20 to a page, each row with a follow button
// (hidden on the current user's own row; its reply shows on every row of that user the list
// holds when it comes). A tap on a row opens that user's profile. The
// current user's own followings or fans list tells the profile page of a follow through
// "kFollowOrUnfollowUserNotyfication". Main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/uikit/controllers/tvq_pull_down_refresh_controllers.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"

class TVQFansModel;
class TVQGameListHttpResponseResult;
namespace base {
struct Error;
}

inline constexpr const char* kFollowOrUnfollowUserNotification = "kFollowOrUnfollowUserNotyfication";

class TVQFansListControllerCell : public ui::TableViewCell {
 public:
  static constexpr double kRowHeight = 72;
  static constexpr const char* kReuseIdentifier = "TVQFansListControllerCell";

  explicit TVQFansListControllerCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                     std::string reuseIdentifier = kReuseIdentifier);
  static double rowHeight() { return kRowHeight; }

  std::shared_ptr<TVQFansModel> model() const { return model_; }
  void setModel(std::shared_ptr<TVQFansModel> model);
  // "+关注" for 0 or less, "√已关注" for 1, "√已互相关注" for 2 or more.
  void setLikeButtonSelectedWithFollowNum(long long follow);
  void likeButtonClicked();
  void layoutSubviews() override;

  ui::IndexPath indexPath;
  std::function<void(const ui::IndexPath&)> followButtonClicked;
  const std::shared_ptr<ui::ImageView>& iconView() const { return icon_; }
  const std::shared_ptr<ui::Label>& nameLabel() const { return name_; }
  const std::shared_ptr<ui::Button>& likeButton() const { return like_; }

 private:
  std::shared_ptr<TVQFansModel> model_;
  std::shared_ptr<ui::ImageView> icon_;
  std::shared_ptr<ui::Label> name_;
  std::shared_ptr<ui::Button> like_;
};

class TVQFansListController : public TVQBasePullDownRefreshTableViewController {
 public:
  // contentToShow 1: the users `uid` follows; 0: the users who follow `uid`.
  static std::shared_ptr<TVQFansListController> initWithUid(const std::string& uid, unsigned contentToShow);
  TVQFansListController();

  std::string uid;
  unsigned contentToShow = 0;
  const std::vector<std::shared_ptr<TVQFansModel>>& datas() const { return datas_; }

  void viewDidLoad() override;
  void loadDataSource() override;
  void clickFollowButtonOfCellAtIndexPath(const ui::IndexPath& indexPath);

  long numberOfRowsInSection(ui::TableView&, long) override { return static_cast<long>(datas_.size()); }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

 protected:
  using Rows = std::vector<std::shared_ptr<TVQFansModel>>;
  // Shows the reply to the load `asked`: its rows (the first page's replace the list) or the
  // transport error, then ends the refresh; a failed page is asked again by the next
  // load-more, and a list that holds the reply's total ends with "没有更多数据". A reply of an
  // older generation changes nothing (listReplyHolds).
  void showPage(const ListPageRequest& asked, const std::shared_ptr<TVQGameListHttpResponseResult>& result,
                const std::optional<base::Error>& error, const std::optional<Rows>& rows);

 private:
  Rows datas_;
};
