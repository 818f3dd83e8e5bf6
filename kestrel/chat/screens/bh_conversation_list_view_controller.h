#pragma once
// The message hub, the chat's entry screen: three fixed rows (system messages, my comments,
// my likes) and one row per game channel stored in the chat's object store. Loading it starts
// the chat session and, while the store holds no channel, seeds one demonstration channel with
// two conversations. A channel row logs the game in ("login_member") and opens the game-role
// pager when a role is chosen, else the role chooser; while that login is out, the channel
// rows send nothing.
#include <memory>
#include <string>

#include "kestrel/uikit/controllers/bh_base_refresh_table_view_controller.h"
#include "platform/store/object_store.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/table/table_view_cell.h"

class BHGameChannel;

// A hub row: avatar, title, subtitle and a red badge over the avatar's top right corner.
class BHConversationCell : public ui::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "BHConversationCellIdentifier";
  static constexpr double kHeight = 72;
  BHConversationCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

  const std::shared_ptr<ui::ImageView>& avatarImageView() const { return avatarImageView_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Label>& subTitleLabel() const { return subTitleLabel_; }
  const std::shared_ptr<ui::Label>& badgeLabel() const { return badgeLabel_; }
  // Rows 0 to 2 (channel null): the fixed row's icon and title; a channel row: its name,
  // description, unread count and the game icon.
  virtual void setupCellWith(const std::shared_ptr<BHGameChannel>& channel, const ui::IndexPath& indexPath);

 private:
  std::shared_ptr<ui::ImageView> avatarImageView_;
  std::shared_ptr<ui::Label> titleLabel_, subTitleLabel_, badgeLabel_;
};

// Optional receivers of the fixed rows' taps; when answered, nothing is pushed.
class BHConversationListViewControllerDelegate {
 public:
  virtual ~BHConversationListViewControllerDelegate() = default;
  virtual bool answersDidSelectSystemMessage() const { return false; }
  virtual void didSelectSystemMessage() {}
  virtual bool answersDidSelectMyComment() const { return false; }
  virtual void didSelectMyComment() {}
  virtual bool answersDidSelectMyDigg() const { return false; }
  virtual void didSelectMyDigg() {}
};

class BHConversationListViewController : public BHBaseRefreshTableViewController {
 public:
  static constexpr long kFixedRows = 3;
  static constexpr const char* kGameName = "九渊";
  static constexpr const char* kNoNetworkText = "网络未连接";
  static constexpr const char* kServerDownText = "九渊服务器正在维护，请稍后再试";
  static constexpr const char* kGameLoginText = "登陆游戏成功";

  BHConversationListViewController() = default;
  ~BHConversationListViewController() override;

  void viewDidLoad() override;
  void connectToHost();
  void configNavBar();
  void loadDataSource();
  void backClicked();
  void navigateToSystemMessage();
  void navigateToMyComment();
  void navigateToMyAppreciation();

  std::shared_ptr<BHConversationListViewControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<BHConversationListViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  const store::Results<BHGameChannel>& dataSource() const { return dataSource_; }
  // The "Network disconnection" strip; built on first use, shown nowhere.
  const ui::ViewPtr& networkStateView();

  long numberOfRowsInSection(ui::TableView&, long section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
    return BHConversationCell::kHeight;
  }
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

 private:
  void seedDemonstrationChannel();
  void channelLogin(long channelIndex);

  std::weak_ptr<BHConversationListViewControllerDelegate> delegate_;
  store::Results<BHGameChannel> dataSource_;
  store::NotificationToken notificationToken_;
  ui::ViewPtr networkStateView_;
};
