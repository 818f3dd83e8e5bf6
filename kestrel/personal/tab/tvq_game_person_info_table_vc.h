#pragma once
// The personal tab ("我"), the root of tab 3: a header with the player's avatar, nickname and
// level, a setting button and a personal-information button over a grouped menu of twelve rows
// that open the personal pages by class name, most behind the login gate. From its creation at
// launch it polls the unread comments, likes (community API) and messages (push-message
// service) every 15 seconds and on each appearance; the counts show on the rows and as a red
// dot on the tab's button while another tab is selected. The marks are the current account's:
// a check finding another account (or none) clears them first, and a reply to a check made
// for an account no longer current is dropped; a change of the current account (a login by any
// road, a switch, a logout) checks them at once. One second after creation it checks
// the current login token once. Main thread.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "kestrel/personal/messages/tvq_game_message_table_view_controller.h"
#include "kestrel/uikit/controllers/tvq_base_view_controller.h"
#include "platform/ui/table/table_view.h"
#include "platform/ui/table/table_view_cell.h"

class TVQGamePersonalItem;
class TVQGameChannelUserProfileChannelUserInfoModel;
namespace base {
class Timer;
}
namespace ui {
class Button;
class Image;
class ImageView;
class Label;
class TabBarController;
}  // namespace ui

// A menu row: icon, title with an optional red dot at its end, a grey text and an arrow on the
// right, and its own hairline at the bottom. Inset by 8 points on both sides.
class InfoTableViewCell : public ui::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "InfoTableViewCellIdentifier";
  explicit InfoTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                             std::string reuseIdentifier = kIdentifier);

  void setUpCellWithImage(const std::string& imageName, const std::string& title, const std::string& des,
                          bool showHotDot);
  void setFrame(const ui::Rect& frame) override;
  void layoutSubviews() override;

  const std::shared_ptr<ui::ImageView>& iconView() const { return iconView_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::View>& hotDot() const { return hotDot_; }
  const std::shared_ptr<ui::Label>& desLabel() const { return desLabel_; }

 private:
  std::shared_ptr<ui::ImageView> iconView_, arrowView_;
  std::shared_ptr<ui::Label> titleLabel_, desLabel_;
  std::shared_ptr<ui::View> hotDot_, separator_;
};

class TVQGamePersonInfoTableVC : public BaseViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate,
                                 public TVQGameMessageTableViewControllerDelegate {
 public:
  static constexpr double kPollInterval = 15;
  static constexpr double kTokenCheckDelay = 1;
  static constexpr long kPersonalTabIndex = 3;
  static constexpr double kRowHeight = 43;

  // The tab as the tab bar creates it: titled, with its pictures, its token check scheduled
  // and its poll started.
  static std::shared_ptr<TVQGamePersonInfoTableVC> make();
  TVQGamePersonInfoTableVC();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidAppear(bool animated) override;

  void loadDataSource();
  void checkToken();
  void checkNewMessages();
  void updateUI();
  void setTabBarItemViewShowAlertDot(bool show, long index);
  void navigationToSetting();
  // The avatar's tap (`fromAvatar`) or the information button.
  void navigationPersonalInfo(bool fromAvatar);
  // Statistics event "Drafts", the login gate, then the draft box page (no control calls it).
  void draftBoxAction();
  // The missions page (the level badge has no tap action: nothing calls it).
  void levelButtonClicked();
  // Puts a blurred copy of the picture behind the header (nothing calls it).
  void blurAvatarImage(const std::shared_ptr<const ui::Image>& image);
  void didDirectionToLevelOneSerialNumber(long long levelOne, long long levelTwo,
                                          TVQGameMessageTableViewController& list) override;

  long numberOfSections(ui::TableView&) override { return 2; }
  long numberOfRowsInSection(ui::TableView&, long section) override { return section == 0 ? 3 : 9; }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
  std::optional<double> heightForHeaderInSection(ui::TableView&, long) override { return 5; }
  std::optional<double> heightForFooterInSection(ui::TableView&, long) override { return 0.1; }
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

  // A row's right-hand text and whether its title has the red dot (index = section × 3 + row).
  std::string rowDescription(long index) const;
  bool rowShowsDot(long index) const;

  const std::vector<std::shared_ptr<TVQGamePersonalItem>>& menuItems() const { return menuItems_; }
  const std::shared_ptr<ui::TableView>& tableView();
  const std::shared_ptr<ui::ImageView>& avatarImageView();
  const std::shared_ptr<ui::Label>& nameLabel();
  const std::shared_ptr<ui::Button>& levelButton();
  const std::shared_ptr<ui::Button>& settingButton();
  const std::shared_ptr<ui::Button>& infoButton();
  const std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel>& userInfoItem() const { return userInfoItem_; }
  const std::shared_ptr<base::Timer>& timer() const { return timer_; }
  long long unreadCommentCount() const { return unreadCommentCount_; }
  long long unreadLikeCount() const { return unreadLikeCount_; }
  long long unreadMessageCount() const { return unreadMessageCount_; }
  bool hasUnreadMessage() const { return hasUnreadMessage_; }
  // The drafts the box keeps, counted as the tab appears and told by every write of the box
  // (-1: not counted yet, the row shows no number).
  long draftCount() const { return draftCount_; }

 private:
  void init();
  // Another account made current, by whatever road: the marks (shown on the tab's button from
  // every tab) are checked for it at once, and the header is loaded for it while the tab stands
  // shown (as it appears otherwise).
  void followAccountChange();
  const std::shared_ptr<ui::View>& tableHeaderView();
  const std::shared_ptr<ui::ImageView>& headerBackImageView();
  void resetHeader();
  // The header for a profile: its avatar and name (the account's when it has none), and with
  // `withLevel` its level badge.
  void showProfile(const TVQGameChannelUserProfileChannelUserInfoModel& profile, bool withLevel);
  std::shared_ptr<ui::TabBarController> personalTabBar() const;
  void pushPersonalPage(const ui::ViewControllerPtr& page);
  // The page of that class, pushed (behind the login gate when asked); a message centre gets
  // the tab as its delegate.
  void openPersonalPage(const std::string& className, bool loginGate);
  std::weak_ptr<TVQGamePersonInfoTableVC> weakSelf();

  std::vector<std::shared_ptr<TVQGamePersonalItem>> menuItems_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::View> tableHeaderView_;
  std::shared_ptr<ui::ImageView> headerBackImageView_, avatarImageView_;
  std::shared_ptr<ui::Button> settingButton_, infoButton_, levelButton_;
  std::shared_ptr<ui::Label> nameLabel_;
  std::shared_ptr<base::Timer> timer_;
  std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel> userInfoItem_;
  long long unreadCommentCount_ = 0, unreadLikeCount_ = 0, unreadMessageCount_ = 0;
  bool hasUnreadMessage_ = false;
  // Reloads the rows, which then show the counts as they are now (comments, likes, messages,
  // unread): those are kept, so that a check bringing the same counts draws nothing.
  void reloadRows();
  std::array<long long, 5> shownCounts_{-1, -1, -1, -1, -1};
  long draftCount_ = -1;
  // The account the marks were counted for ("" for nobody).
  std::string marksAccount_;
};

// A plain view of the personal centre, built from the nib "TVQLevelView"; nothing loads it.
class TVQLevelView : public ui::View {
 public:
  static constexpr const char* kNibName = "TVQLevelView";
  using ui::View::View;
  // The nib's last top-level object, or null.
  static std::shared_ptr<TVQLevelView> loadNib();
};

// Registers the personal tab under the name the tab bar asks for, the message centre and the
// message detail, and the nib of TVQLevelView (once per process).
void registerPersonalTab();
