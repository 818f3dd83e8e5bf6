#pragma once
// The account management page: the game accounts bound on this device with a check mark on the
// current one, a tap switches to an account, a swipe deletes any account but the current one,
// and the last row adds an account through the login screen. Its row cell also shows the
// current user on the personal tab, without the check mark.
#include <memory>
#include <vector>

#include "kestrel/uikit/cells/base_cells.h"
#include "kestrel/uikit/controllers/tvq_pull_down_refresh_controllers.h"

class TVQGameChannelUserProfileChannelUserInfoModel;
namespace ui {
class ImageView;
class Label;
}  // namespace ui

class TVQAccountManagerTableViewCell : public BaseTableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "TVQAccountManagerTableViewCellIdentifier";
  static constexpr double kRowHeight = 92;

  explicit TVQAccountManagerTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                          std::string reuseIdentifier = kReuseIdentifier);

  // The item is a user (std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel>).
  void setupItem(const std::any& item, const ui::IndexPath& indexPath) override;
  void setupAccountManagerWithItem(const std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel>& user);
  void updateAddAccount();
  void prepareForReuse() override;
  void layoutSubviews() override;

  // YES on the account page; the personal tab sets NO (no check mark).
  bool shouldInAccountManager = true;

  const std::shared_ptr<ui::ImageView>& avatarImageView() const { return avatarImageView_; }
  const std::shared_ptr<ui::ImageView>& plugImageView() const { return plugImageView_; }
  const std::shared_ptr<ui::ImageView>& accountCheckImageView() const { return accountCheckImageView_; }
  const std::shared_ptr<ui::Label>& nickNameLabel() const { return nickNameLabel_; }
  const std::shared_ptr<ui::Label>& accountLabel() const { return accountLabel_; }
  const std::shared_ptr<ui::Label>& addAccountTipsLabel() const { return addAccountTipsLabel_; }

 private:
  std::shared_ptr<ui::ImageView> avatarImageView_;
  std::shared_ptr<ui::ImageView> plugImageView_;
  std::shared_ptr<ui::ImageView> accountCheckImageView_;
  std::shared_ptr<ui::Label> nickNameLabel_;
  std::shared_ptr<ui::Label> accountLabel_;
  std::shared_ptr<ui::Label> addAccountTipsLabel_;
};

class TVQAccountManagerTableViewController : public TVQBasePullDownRefreshTableViewController {
 public:
  using UserPtr = std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel>;

  TVQAccountManagerTableViewController();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void loadDataSource() override;

  long numberOfRowsInSection(ui::TableView&, long) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  bool canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
  void commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle style,
                          const ui::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void nvigationToAddAccount();

  const std::vector<UserPtr>& users() const { return users_; }

 private:
  std::vector<UserPtr> users_;
};
