#pragma once
// A community user's profile by uid: the header (background, avatar, level, name, gender,
// certification, followings, fans and posts), the channels the user joined, the user's photo
// works and the titles of the latest posts. Another user's profile has a follow button; the
// counts open the followings and fans lists and the posts list. On the player's own profile a tap
// on the background picture replaces it (picked, shown at once, uploaded; put back with a notice
// when the upload or the update fails). The page lies under a see-through navigation bar that fills
// in as the table scrolls. Other subsystems open it by class name through makeUserProfilePage
// (kestrel/uikit/navigation/route_targets.h). Main thread.
#include <memory>
#include <string>
#include <vector>

#include "kestrel/community/detail/tvq_game_channel_user_profile_views.h"
#include "kestrel/core/helpers/request_gate.h"
#include "kestrel/core/helpers/count_step.h"
#include "kestrel/uikit/controllers/tvq_pull_down_refresh_controllers.h"
#include "kestrel/uikit/navigation/route_targets.h"
#include "platform/ui/controllers/bars.h"
#include "platform/ui/controls/progress_views.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/window/window.h"

class TVQGameChannelItem;
class TVQGameFeedItem;
class TVQGameChannelUserProfileChannelUserInfoModel;
class TVQPhotosDisplayCell;
namespace ui {
class NavigationController;
}

class TVQGameChannelUserProfileViewController : public TVQBasePullDownRefreshTableViewController,
                                                public TVQGameUserProfilePageTarget {
 public:
  static std::shared_ptr<TVQGameChannelUserProfileViewController> initWithUidString(const std::string& uid);
  TVQGameChannelUserProfileViewController();
  ~TVQGameChannelUserProfileViewController() override;

  std::string uid;
  void showUser(const std::string& value) override { uid = value; }
  const std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel>& userInfoModel() const { return user_; }
  const std::vector<std::shared_ptr<TVQGameChannelItem>>& channelListArray() const { return channels_; }
  const std::vector<std::shared_ptr<TVQGameFeedItem>>& discussionTitlesArray() const { return posts_; }
  const std::vector<std::shared_ptr<TVQGameFeedItem>>& collections() const { return works_; }
  long long totalDiscussionsCount() const { return totalPosts_; }
  std::shared_ptr<TVQGameChannelUserProfileHeaderView> header() const { return header_; }
  const std::shared_ptr<ui::Button>& rightNavItemButton() const { return follow_; }

  static constexpr double kBarFillOffset = 50;
  static constexpr const char* kBackgroundUploadedMessage = "背景图片上传成功";
  static constexpr const char* kBackgroundFailedMessage = "背景图片上传失败";

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;
  void loadDataSource() override;
  // The bar's background alpha for a vertical offset: 0 above the top, filling in over 50 points.
  static double barAlphaForOffset(double offsetY);
  // The see-through look while the page shows, and the look it found when it goes.
  void hideNavigationBar();
  void showNavigationBar();
  // The own profile's background picture: the sheet of sources, then the picker.
  void changeBackgroundImage();
  // A picked picture: shown at once, uploaded, and made the profile's background; `pass`, the
  // header picture's hold, lasts until the upload and the update end.
  void uploadBackgroundImage(const ui::ImagePtr& image, RequestGate::Pass pass = {});
  std::shared_ptr<ui::ActivityIndicatorView> backgroundIndicator() const { return indicator_; }
  void followButtonCliked();
  void setRightNavItemButtonSelected(bool selected);
  // The owner prefix ("我的", "他的", "她的" or "Ta的") followed by the text.
  std::string controllerTitleWithText(const std::string& text) const;
  // The text of a post title row: the text, else "[图片]", else "[语音]".
  static std::string titleOfPost(const TVQGameFeedItem& post);
  // A section header's title: the prefix in dark grey, then the number in RGB 191, 82, 85.
  static ui::AttributedString sectionHeaderTitleWithPrefix(const std::string& prefix, long long itemNum);

  long numberOfSections(ui::TableView&) override;
  long numberOfRowsInSection(ui::TableView&, long section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  ui::ViewPtr viewForHeaderInSection(ui::TableView& table, long section) override;
  std::optional<double> heightForHeaderInSection(ui::TableView& table, long section) override;
  void willDisplayCell(ui::TableView& table, ui::TableViewCell& cell, const ui::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

 private:
  // The current account is the page's uid (the follow button) / the loaded user (titles, background).
  bool isOwnProfile() const;
  bool isOwnUser() const;
  bool hasWorks() const { return !works_.empty(); }
  void openPosts();
  void openImageCollection();
  void openFollowList(unsigned contentToShow, const std::string& word);
  // The header's counts, the follow button and the section numbers drawn again from `user_`.
  void showCounts();

  std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel> user_;
  ActOrder followed_;  // a follow answered: a load asked before it keeps its state
  std::vector<std::shared_ptr<TVQGameChannelItem>> channels_;
  std::vector<std::shared_ptr<TVQGameFeedItem>> posts_, works_;
  long long totalPosts_ = 0, totalWorks_ = 0;
  std::shared_ptr<TVQGameChannelUserProfileHeaderView> header_;
  std::shared_ptr<TVQGameChannelUserProfileChannelListCell> channelListCell_;
  std::shared_ptr<TVQPhotosDisplayCell> photosDisplayCell_;
  std::shared_ptr<ui::Button> follow_;
  std::weak_ptr<ui::NavigationController> everNavigationController_;
  std::optional<ui::StatusBarStyle> rememberedStatusBarStyle_;
  std::optional<ui::Color> rememberedBarTintColor_;
  ui::BarStyle rememberedBarStyle_ = ui::BarStyle::Default;
  bool rememberedLook_ = false;
  std::shared_ptr<ui::ActivityIndicatorView> indicator_;
  std::shared_ptr<void> pickerDelegate_;
};

// Registers the profile page by its class name (once per process).
void registerUserProfilePage();
