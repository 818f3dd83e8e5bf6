#pragma once
// The personal information pages of the logged-in player: avatar (camera or album, JPEG under
// 0.1 MB, uploaded to the image host), nickname, birthday, gender and the read-only passport
// account; the nickname editor and the gender chooser. Every change is one profile update of the
// community API, which updates the current user when it succeeds.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/uikit/controllers/tvq_pull_down_refresh_controllers.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/image/image.h"

class TVQGamePersonalInfoItem;
class TVQGameChannelUserProfileChannelUserInfoModel;
class TVQInputTableViewCell;
namespace ui {
class DatePicker;
class ImageView;
}  // namespace ui

class TVQGamePersonalInfomationTableViewController : public TVQBasePullDownRefreshTableViewController,
                                                     public ui::ActionSheetDelegate {
 public:
  using UserPtr = std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel>;
  TVQGamePersonalInfomationTableViewController();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void loadDataSource() override;

  // The current user, and whether a user is the current account.
  UserPtr targetUser() const;
  bool checkIsMyAccount(const UserPtr& user) const;

  long numberOfRowsInSection(ui::TableView&, long) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  // The normal separator insets and margins.
  void willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath&) override;

  void changeAvatar();
  void clickedButtonAtIndex(ui::ActionSheet& sheet, long index) override;
  // A picked picture: compressed, uploaded, then sent as the new avatar.
  void uploadAvatar(const ui::ImagePtr& image);
  void changeBirth();
  void changeDateSureButtonClick();
  void removeDatePickerContainerView();

  const std::vector<std::shared_ptr<TVQGamePersonalInfoItem>>& rows() const { return rows_; }
  const std::shared_ptr<ui::ImageView>& avatarImageView();
  std::optional<double> currentBirthDate() const { return currentBirthDate_; }
  std::shared_ptr<ui::View> datePickerContainerView() const { return datePickerContainerView_.lock(); }
  const std::shared_ptr<ui::DatePicker>& datePicker() const { return datePicker_; }
  const std::shared_ptr<ui::ActionSheet>& avatarSheet() const { return avatarSheet_; }

 private:
  void observeProfileChanges();
  std::vector<std::shared_ptr<TVQGamePersonalInfoItem>> rows_;
  std::shared_ptr<ui::ImageView> avatarImageView_;
  std::string avatarAddress_;  // the address whose picture the avatar view shows
  std::optional<double> currentBirthDate_;
  std::weak_ptr<ui::View> datePickerContainerView_;
  std::shared_ptr<ui::DatePicker> datePicker_;
  std::shared_ptr<ui::ActionSheet> avatarSheet_;
  std::shared_ptr<void> photographyHelper_;
};

class TVQGameUpdateUserNameTableViewController : public TVQBasePullDownRefreshTableViewController {
 public:
  TVQGameUpdateUserNameTableViewController();
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  long numberOfRowsInSection(ui::TableView&, long) override { return 1; }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 50; }
  void willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath&) override;

  void saveUserName();
  void updateUserName(const std::string& text);
  // 2 to 10 characters (UTF-16 units); else the notice "请输入2-10字符".
  bool checkUpdateWithText(const std::string& text);

  std::string originUserName;
  const std::shared_ptr<TVQInputTableViewCell>& userNameInputTableViewCell() const { return inputCell_; }

 private:
  std::shared_ptr<TVQInputTableViewCell> inputCell_;
};

class GenderItem {
 public:
  std::string title;
  bool checked = false;
  static std::shared_ptr<GenderItem> initializeGenderItemWithTitle(const std::string& title, bool checked);
  // Whether the sex (absent counts as 0) is the option: 0 and 2 compare as themselves, any other
  // option as 1.
  static bool checkGenderNumber(const std::optional<long long>& sex, long option);
};

class TVQGameUpdateGenderTableViewController : public TVQBasePullDownRefreshTableViewController {
 public:
  TVQGameUpdateGenderTableViewController();
  void viewDidLoad() override;
  void loadDataSource() override;
  long numberOfRowsInSection(ui::TableView&, long) override { return static_cast<long>(items_.size()); }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 44; }
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath&) override;
  const std::vector<std::shared_ptr<GenderItem>>& items() const { return items_; }

 private:
  std::vector<std::shared_ptr<GenderItem>> items_;
};
