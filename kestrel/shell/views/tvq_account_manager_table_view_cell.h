#pragma once
// The row of an account: avatar, nickname and account name, with a check mark on the current
// account on the account management page (kestrel/shell/account) or an "add account" row;
// the older personal page shows the current user in it without the check mark.
#include <memory>
#include <string>

#include "kestrel/uikit/cells/base_cells.h"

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

  // Whether the user is the one logged in, and a user's account name ("" for none).
  static bool isCurrentAccount(const std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel>& user);
  static std::string accountOf(const std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel>& user);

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
