/*
 * Shows one user's profile as a table under a see-through navigation bar. A header shows the user,
 * followed by sections for joined channels, for works when there are any, and for up to three post
 * titles. loadDataSource reads the profile and fills user_, the lists and the totals. Replies to
 * the follow button and shared player or post changes then adjust the same user_ and counts.
 * askOrder and followed_ decide whether a read should keep the follow state already shown. The
 * page remembers the bar's look on first appearance, turns the bar dark and clear while shown, and
 * restores that look on leaving. For the player's own profile, a tap on the header background
 * picks, uploads and saves a new background picture, with ControlRequest passes stopping a second
 * attempt while one runs.
 */
#include "kestrel/community/detail/tvq_game_channel_user_profile_view_controller.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/community/data/tvq_game_channel_user_profile_view_data_source.h"
#include "kestrel/community/data/tvq_game_community_data_source_manager.h"
#include "kestrel/community/detail/tvq_fans_list_controller.h"
#include "kestrel/community/detail/tvq_game_channel_my_disscussion_table_view_controller.h"
#include "kestrel/community/detail/tvq_game_tweet_detail_table_view_controller.h"
#include "kestrel/community/detail/tvq_image_collection_controller.h"
#include "kestrel/community/views/post_cell_actions.h"
#include "kestrel/community/views/tvq_game_channel_tweet_table_view_cell.h"
#include "kestrel/core/common/failure_text.h"
#include "kestrel/core/common/tvq_game_common.h"
#include "kestrel/core/helpers/reply_page.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/core/network/upload/td_upload_service.h"
#include "kestrel/core/statistics/tvq_game_statics_manager.h"
#include "kestrel/core/views/table_additions.h"
#include "kestrel/core/additions/uiimage_additions.h"
#include "kestrel/core/skin/web_images.h"
#include "kestrel/media/views/vr_photo_browser_controller.h"
#include "kestrel/uikit/controls/control_request.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/navigation/route_targets.h"
#include "kestrel/uikit/pictures/picked_image_handler.h"
#include "kestrel/uikit/navigation/tvq_base_navigation_controller.h"
#include "platform/base/clock.h"
#include "platform/media/capture/camera_picker.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/base/class_registry.h"
#include "platform/base/notification_center.h"
#include "platform/net/image_downloader.h"
#include "platform/base/run_loop.h"
#include "platform/base/text.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/window/screen.h"

namespace {

using ProfilePage = TVQGameChannelUserProfileViewController;
using User = TVQGameChannelUserProfileChannelUserInfoModel;
using nlohmann::json;

// Above the header: the dark under a plain dark bar, under which the light status bar reads.
const ui::Color kTopBackdropColour = ui::Color::white(0.2);

// Shown in a window HUD when the profile read fails and failureText finds nothing better in the
// error.
constexpr const char* kLoadFailed = "加载数据失败\n请检查网络情况或者稍后再试";

template <class T>
std::vector<std::shared_ptr<T>> modelsOf(const json& data, const char* key, const char* className) {
  // Gives an empty list when the key is absent or translation fails. Models that are not of type T
  // are dropped rather than stored as null.
  std::vector<std::shared_ptr<T>> out;
  auto list = data.find(key);
  if (list == data.end()) return out;
  for (const auto& model : TranslatorHelper::translateCollectionFromJSON(*list, className).value_or(
           std::vector<std::shared_ptr<JSONModel>>{})) {
    if (auto typed = std::dynamic_pointer_cast<T>(model)) out.push_back(typed);
  }
  return out;
}

}  // namespace

std::shared_ptr<ProfilePage> ProfilePage::initWithUidString(const std::string& uid) {
  auto page = std::make_shared<ProfilePage>();
  page->uid = uid;
  return page;
}

ProfilePage::TVQGameChannelUserProfileViewController() = default;

// Removes every notification observer registered under this page's address, so none outlives it.
ProfilePage::~TVQGameChannelUserProfileViewController() { base::NotificationCenter::defaultCenter().removeObserver(this); }

bool ProfilePage::isOwnProfile() const {
  auto me = TVQGameUserAccountManager::sharedUserAccountManager()->currentUser();
  // Compares with the uid the page was opened with, so it can be decided before the profile loads.
  // isOwnUser compares with the loaded user instead, and is false until user_ is set.
  return me && !me->uid.isNil() && me->uid.description() == uid;
}

bool ProfilePage::isOwnUser() const {
  auto me = TVQGameUserAccountManager::sharedUserAccountManager()->currentUser();
  return me && user_ && !me->uid.isNil() && me->uid.description() == user_->uid.description();
}

void ProfilePage::viewDidLoad() {
  TVQBasePullDownRefreshTableViewController::viewDidLoad();
  TVQGameStaticsManager::sharedManager()->event("Read_PSNINF");
  // The page lies under the see-through bar.
  setAutomaticallyAdjustsScrollViewInsets(false);
  setEdgesForExtendedLayout(ui::RectEdge::Top);
  // Remembered weakly so that showNavigationBar and viewDidDisappear can reach the navigation
  // controller through everNavigationController_ instead of navigationController().
  everNavigationController_ = navigationController();
  if (auto navigation = navigationController()) {
    navigation->navigationBar()->setBackgroundImage(ui::Image::named("navigationbar_background_image.png"));
  }
  auto table = tableView();
  table->setSeparatorColor(ui::Color::rgb255(238, 238, 238));
  table->setShowsVerticalScrollIndicator(false);
  // Above the header (where a refresh pulls the table down, the first load's too) the page is
  // dark, as the header is: the light status bar and the bar's white arrow lie over it while the
  // profile loads, never over the table's light background.
  auto top = ui::View::make(ui::Rect(0, -ui::Screen::main().bounds().height(), ui::Screen::main().bounds().width(),
                                     ui::Screen::main().bounds().height()));
  top->setBackgroundColor(kTopBackdropColour);
  top->setUserInteractionEnabled(false);
  // Index 0 puts the backdrop behind the header and cells. With interaction disabled, touches on
  // it reach the table.
  table->insertSubview(top, 0);
  header_ = TVQGameChannelUserProfileHeaderView::headerView();
  std::weak_ptr<ProfilePage> weak = sharedAs<ProfilePage>();
  header_->didClickBackgroundImage = [weak] {
    if (auto self = weak.lock()) self->changeBackgroundImage();
  };
  header_->didClickFollowButton = [weak] {
    // 1 opens the users this user follows and 0 their fans, as contentToShow reads in
    // TVQFansListController.
    if (auto self = weak.lock()) self->openFollowList(1, "关注");
  };
  header_->didClickFansButton = [weak] {
    if (auto self = weak.lock()) self->openFollowList(0, "粉丝");
  };
  header_->didClickTweetButton = [weak] {
    if (auto self = weak.lock()) self->openPosts();
  };
  header_->iconImageViewClickedOperationBlock = [weak](ui::View&) {
    auto self = weak.lock();
    if (!self || !self->user_) return;
    auto browser = std::make_shared<VRPhotoBrowserController>();
    // The browser shows the full avatar, with the middle-sized one as its thumbnail.
    browser->imageURLStringsArray = {self->user_->avatar.description()};
    browser->thumbImageURLStringsArray = {self->user_->avatar_middle.description()};
    self->pushNewController(browser);
  };
  table->setTableHeaderView(header_);
  // A follow button is built only when the opened uid is not the player's own.
  if (!isOwnProfile()) {
    follow_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(0, 0, 50, 30));
    follow_->layer()->setCornerRadius(5);
    follow_->titleLabel()->setFont(ui::Font::system(14));
    follow_->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    follow_->setTitle("+关注", ui::ControlState::Normal);
    follow_->setTitle("已关注", ui::ControlState::Selected);
    follow_->addTarget([weak](ui::Control&, const ui::Event*) {
      if (auto self = weak.lock()) self->followButtonCliked();
    }, ui::ControlEvent::TouchUpInside);
    // Starts unselected, so the button's colour is the main tint until the profile says otherwise.
    setRightNavItemButtonSelected(false);
    // Whether the player follows this user comes with the profile: until it is read the button
    // is not offered, rather than saying "+关注" of a user the player may follow.
    follow_->setHidden(true);
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(follow_));
  }
  // A follow of this player or by them (when the profile is the player's own), and a post of
  // theirs published or deleted, made anywhere: the counts follow on the profile read from
  // before it (one read since has it in).
  TVQGamePlayerChanges::observe(shared_from_this(), [weak](const SharedChange::Change& change) {
    auto self = weak.lock();
    if (!self || !self->user_) return;
    auto me = TVQGameUserAccountManager::sharedUserAccountManager()->currentUser();
    const std::optional<std::string> myUid = me && !me->uid.isNil() ? std::optional(me->uid.description()) : std::nullopt;
    if (!TVQGamePlayerChanges::apply(*self->user_, myUid, change)) return;
    self->showCounts();
  });
  // A post of theirs deleted anywhere leaves its title and its picture.
  SharedChange::observe(shared_from_this(), SharedChange::Kind::PostDeleted, [weak](const SharedChange::Change& change) {
    auto self = weak.lock();
    if (!self) return;
    // Both lists are always tried, as two separate statements, so a post in both leaves both.
    const bool titles = TVQGamePostChanges::applyToList(self->posts_, change);
    const bool works = TVQGamePostChanges::applyToList(self->works_, change);
    if (titles || works) self->tableView()->reloadData();
  });
}

void ProfilePage::showCounts() {
  if (!user_) return;
  // A profile without feed_list_total keeps the count already shown.
  totalPosts_ = user_->feed_list_total.isNil() ? totalPosts_ : user_->feed_list_total.longLongValue();
  totalWorks_ = user_->collections_list_total;
  // is_follow above 0 counts as followed. Pages with no follow button skip this step.
  if (follow_) setRightNavItemButtonSelected(user_->is_follow.longLongValue() > 0);
  header_->setModel(user_);
  tableView()->reloadData();
}

// The bar look.

double ProfilePage::barAlphaForOffset(double offsetY) {
  // A pull-down, where the offset is below 0, leaves the bar clear. Scrolling fills the bar in
  // step with the offset until kBarFillOffset, after which it stays opaque. For example, an offset
  // of half kBarFillOffset gives alpha 0.5.
  return offsetY < 0 ? 0 : std::min(offsetY / kBarFillOffset, 1.0);
}

void ProfilePage::viewWillAppear(bool animated) {
  TVQBasePullDownRefreshTableViewController::viewWillAppear(animated);
  auto navigation = navigationController();
  if (!navigation) return;
  if (auto ever = navigation) everNavigationController_ = ever;
  // The look before this page is read only on the first appearance. Later appearances find the bar
  // already changed by this page, and reading it then would store the dark look as the one to
  // restore.
  if (!rememberedLook_) {
    rememberedLook_ = true;
    if (auto base = std::dynamic_pointer_cast<TVQBaseNavigationController>(navigation)) {
      // The status bar style is remembered only when the controller is a
      // TVQBaseNavigationController. Otherwise showNavigationBar falls back to Default.
      rememberedStatusBarStyle_ = base->statusBarStyle();
    }
    rememberedBarTintColor_ = navigation->navigationBar()->barTintColor();
    rememberedBarStyle_ = navigation->navigationBar()->barStyle();
  }
  if (auto base = std::dynamic_pointer_cast<TVQBaseNavigationController>(navigation)) {
    base->setStatusBarStyle(ui::StatusBarStyle::LightContent);
  }
  navigation->setNeedsStatusBarAppearanceUpdate();
  hideNavigationBar();
}

void ProfilePage::viewDidAppear(bool animated) {
  TVQBasePullDownRefreshTableViewController::viewDidAppear(animated);
  hideNavigationBar();
  // The bar's alpha is set for the current offset, since no scroll has happened since the page
  // appeared.
  scrollViewDidScroll(*tableView());
}

void ProfilePage::viewWillDisappear(bool animated) {
  TVQBasePullDownRefreshTableViewController::viewWillDisappear(animated);
  showNavigationBar();
}

void ProfilePage::viewDidDisappear(bool animated) {
  TVQBasePullDownRefreshTableViewController::viewDidDisappear(animated);
  // Asks the remembered navigation controller to update, so the status bar style restored in
  // showNavigationBar takes effect.
  if (auto navigation = everNavigationController_.lock()) navigation->setNeedsStatusBarAppearanceUpdate();
}

void ProfilePage::hideNavigationBar() {
  auto navigation = navigationController();
  if (!navigation) return;
  auto bar = navigation->navigationBar();
  // The black bar style, with clear background, white title and white tint, gives the see-through
  // bar over the dark header.
  bar->setBarStyle(ui::BarStyle::Black);
  bar->setTranslucent(true);
  bar->setBackgroundColor(ui::Color::clear());
  bar->setTitleTextAttributes({std::nullopt, ui::Color::white()});
  bar->setTintColor(ui::Color::white());
}

void ProfilePage::showNavigationBar() {
  auto navigation = everNavigationController_.lock();
  if (!navigation) return;
  auto bar = navigation->navigationBar();
  // The black bar style asks the navigation controller for a light status bar: it goes too, so
  // that the pages after this one keep dark status bar text on their light bar.
  bar->setBarStyle(rememberedBarStyle_);
  bar->setTitleTextAttributes({std::nullopt, ui::Color::black()});
  bar->setBackgroundAlpha(1);
  bar->setBarTintColor(rememberedBarTintColor_);
  bar->setTintColor(ui::Color::lightGray());
  if (auto base = std::dynamic_pointer_cast<TVQBaseNavigationController>(navigation)) {
    base->setStatusBarStyle(rememberedStatusBarStyle_.value_or(ui::StatusBarStyle::Default));
  }
  // The background image is the same one viewDidLoad sets, and the bar becomes opaque again for
  // the pages that follow.
  bar->setBackgroundImage(ui::Image::named("navigationbar_background_image.png"));
  bar->setTranslucent(false);
}

void ProfilePage::scrollViewDidScroll(ui::ScrollView& scrollView) {
  TVQBasePullDownRefreshTableViewController::scrollViewDidScroll(scrollView);
  auto navigation = navigationController();
  // Only while this page is on top, so a scroll during a push or pop never changes the bar alpha
  // of the page being shown.
  if (!navigation || navigation->topViewController().get() != this) return;
  navigation->navigationBar()->setBackgroundAlpha(barAlphaForOffset(scrollView.contentOffset().y));
}

// The background picture.

void ProfilePage::changeBackgroundImage() {
  // Only the player's own loaded profile may change its background. isOwnUser is false until the
  // profile has loaded.
  if (!isOwnUser() || !header_) return;
  // One background at a time: from the tap, through the sheet and the picker, until its upload
  // and update end, the header's picture opens nothing more.
  auto pass = ControlRequest::hold(*header_->topImageView());
  // A null pass means a change is already under way, so the tap does nothing.
  if (!pass) return;
  // With the camera and the photo library both there, "从相册选择" opens the library; else it is the
  // only choice and opens the saved photos.
  const bool camera = media::CameraPicker::isSourceTypeAvailable(media::ImagePickerSourceType::Camera) &&
                      media::CameraPicker::isSourceTypeAvailable(media::ImagePickerSourceType::PhotoLibrary);
  std::vector<std::string> buttons = camera ? std::vector<std::string>{"拍照", "从相册选择"}
                                            : std::vector<std::string>{"从相册选择"};
  auto sheet = ui::ActionSheet::make(std::nullopt, {}, "取消", std::nullopt, buttons);
  std::weak_ptr<ProfilePage> weak = sharedAs<ProfilePage>();
  sheet->showInView(view(), [weak, camera, pass](ui::AlertPanel& panel, long index) {
    auto self = weak.lock();
    // Cancelling, or a page already gone, releases the pass so that a later tap can try again.
    if (!self || index == panel.cancelButtonIndex()) return pass.release();
    // "拍照" appears only when camera is true. With a single button the index always means the
    // library choice.
    const bool takePhoto = camera && panel.buttonTitleAtIndex(index) == "拍照";
    auto picker = media::CameraPicker::create();
    picker->setSourceType(takePhoto ? media::ImagePickerSourceType::Camera
                          : camera  ? media::ImagePickerSourceType::PhotoLibrary
                                    : media::ImagePickerSourceType::SavedPhotosAlbum);
    picker->setAllowsEditing(true);
    // The pass moves to the handler, which hands it on to the upload through the callback.
    auto delegate = std::make_shared<PickedImageHandler>(pass, [weak](const ui::ImagePtr& image, RequestGate::Pass upload) {
      if (auto page = weak.lock()) page->uploadBackgroundImage(image, std::move(upload));
    });
    // Stored on the page so that the handler stays alive as long as the page does while the picker
    // is up.
    self->pickerDelegate_ = delegate;
    picker->setDelegate(delegate);
    self->presentViewController(picker, true);
  });
}

void ProfilePage::uploadBackgroundImage(const ui::ImagePtr& image, RequestGate::Pass pass) {
  if (!image || !header_) return;
  // What the header showed before: put back when the new picture does not become the background.
  auto previous = header_->topImageView()->image();
  // A spinner left from an earlier upload is removed before the new one is added.
  if (indicator_) indicator_->removeFromSuperview();
  indicator_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
  indicator_->setFrame(ui::Rect(0, 0, 50, 50));
  indicator_->setColor(ui::Color::black());
  indicator_->setCenter(ui::Point(view()->bounds().midX(), view()->bounds().midY()));
  view()->addSubview(indicator_);
  indicator_->startAnimating();
  // The picked picture is shown at once; a download of the old background still on its way
  // must not cover it when it lands.
  WebImages::downloader()->cancelLoad(header_->topImageView().get());
  header_->topImageView()->setImage(image);

  // The picture is compressed to at most 0.2 MB, as JPEG data to match the name's extension.
  auto data = UIImageAdditions::compressImageWithMaxFileSizeInMegas(image, 0.2);
  auto item = std::make_shared<TDUploadServiceItem>();
  item->data.assign(data.begin(), data.end());
  item->type = 1;
  // The name holds the current clock value truncated to a whole number, followed by a fixed
  // "_0.jpeg".
  item->name = "image_" + std::to_string(static_cast<long long>(base::Clock::now())) + "_0.jpeg";
  std::weak_ptr<ProfilePage> weak = sharedAs<ProfilePage>();
  // Every end takes the spinner away; any end but success puts the old picture back with a notice.
  auto finish = [weak, previous, pass](bool succeeded, const std::string& message) {
    // Every end runs on the main loop, since the upload and update callbacks may arrive elsewhere.
    // The pass is released even when the page is gone.
    base::RunLoop::main().async([weak, previous, succeeded, message, pass] {
      pass.release();
      auto self = weak.lock();
      if (!self) return;
      if (self->indicator_) {
        self->indicator_->stopAnimating();
        self->indicator_->removeFromSuperview();
        self->indicator_.reset();
      }
      // On success the picked picture, already shown, stays in place.
      if (!succeeded && self->header_) self->header_->topImageView()->setImage(previous);
      UIViewControllerAdditions::showHUDInWindow(message);
    });
  };
  // The background is the account's that picked it, whoever is current once the picture has
  // uploaded.
  auto me = TVQGameUserAccountManager::sharedUserAccountManager()->currentUser();
  TDUploadMultiService::uploadDatas(
      {item}, nullptr,
      [finish, account = me ? me->account.description() : std::string()](const std::vector<TDAttachment>& records) {
        // Only the last upload record is read. When there is none, or it is not a JSON object, the
        // upload counts as failed.
        if (records.empty() || !records.back().is_object()) {
          finish(false, kBackgroundFailedMessage);
          return;
        }
        const auto& record = records.back();
        // The saved picture's address is save_path followed directly by save_name, with no
        // separator added.
        const std::string address = ModelValue::fromJSON(record.value("save_path", json())).description() +
                                    ModelValue::fromJSON(record.value("save_name", json())).description();
        // Only the background argument is given. The std::nullopt arguments leave the other
        // profile fields unchanged.
        TVQGameCommunityDataSourceManager::modifyUserInfoWithAccountName(
            account, std::nullopt, std::nullopt, std::nullopt, std::nullopt, address,
            [finish](const std::shared_ptr<TVQGameNormalHttpResponseResult>& result, const std::optional<base::Error>& error) {
              // The server's own message is preferred to the local failure text when it has one.
              if (result && result->succeed) {
                finish(true, kBackgroundUploadedMessage);
              } else if (result && !result->message.isNil() && !result->message.description().empty()) {
                finish(false, result->message.description());
              } else {
                finish(false, failureText(error, "", kBackgroundFailedMessage));
              }
            });
      },
      [finish] { finish(false, kBackgroundFailedMessage); });
}

void ProfilePage::setRightNavItemButtonSelected(bool selected) {
  if (!follow_) return;
  follow_->setSelected(selected);
  // Followed shows a half-transparent white background and unfollowed the main tint colour.
  follow_->setBackgroundColor(selected ? ui::Color::white(0.6, 0.5) : Configuration::mainTintColor());
}

void ProfilePage::loadDataSource() {
  json parameters = json::object();
  // With no uid the request asks without one, and the pull-down controller's base code runs this
  // on each refresh.
  if (!uid.empty()) parameters["uid"] = uid;
  std::weak_ptr<ProfilePage> weak = sharedAs<ProfilePage>();
  TVQGameChannelUserProfileViewDataSource::requestUserInfoWithParameters(
      parameters, [weak, asked = askOrder()](const std::shared_ptr<TVQGameListHttpResponseResult>& result,
                                             const std::optional<base::Error>& error) {
        auto self = weak.lock();
        if (!self) return;
        // Asked for another account than the current one: its follow state is not this one's.
        if (!ReplyPage::askedAccountIsCurrent()) return self->endPullDownRefreshing();
        const json* reply = result ? result->originResponseObject.get() : nullptr;
        // Success here means code == 1 in the body, not only a transport without error.
        const bool ok = reply && reply->is_object() && ModelValue::fromJSON(reply->value("code", json())).longLongValue() == 1;
        if (ok) {
          // A missing or non-object "data" is read as an empty object, which gives a null user_
          // and empty lists.
          const json data = reply->contains("data") && (*reply)["data"].is_object() ? (*reply)["data"] : json::object();
          auto before = self->user_;
          self->user_ = TranslatorHelper::translateModelFromJSON<TVQGameChannelUserProfileChannelUserInfoModel>(
              data, "TVQGameChannelUserProfileChannelUserInfoModel");
          // Read before a follow that has answered since: the follow and its fan stand.
          if (self->user_ && before && !self->followed_.readIsNewer(asked)) {
            self->user_->is_follow = before->is_follow;
            self->user_->fans_num = before->fans_num;
          }
          self->channels_ = modelsOf<TVQGameChannelItem>(data, "join_channels", "TVQGameChannelItem");
          self->posts_ = modelsOf<TVQGameFeedItem>(data, "feed_list", "TVQGameFeedItem");
          self->works_ = modelsOf<TVQGameFeedItem>(data, "collections_list", "TVQGameFeedItem");
          self->totalPosts_ = ModelValue::fromJSON(data.value("feed_list_total", json(0))).longLongValue();
          self->totalWorks_ = ModelValue::fromJSON(data.value("collections_list_total", json(0))).longLongValue();
          // The works total is copied into the model too, since showCounts reads it from there
          // after a player change.
          if (self->user_) self->user_->collections_list_total = static_cast<std::int32_t>(self->totalWorks_);
          self->header_->setModel(self->user_);
          self->tableView()->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
          self->tableView()->reloadData();
          self->setRightNavItemButtonSelected(self->user_ && self->user_->is_follow.longLongValue() > 0);
          // The follow button is revealed only once a user has been read. It stays hidden when the
          // data gave no user.
          if (self->follow_) self->follow_->setHidden(!self->user_);
        } else {
          UIViewControllerAdditions::showHUDInWindow(failureText(error, "", kLoadFailed));
        }
        self->endPullDownRefreshing();
        // A profile never read shows no counts of nobody: the network-failure view asks again.
        endFirstPage(*self, ok, self->user_ == nullptr);
      });
}

// A player who is not logged in is sent through the login check first. The tap acts only when the
// check completes logged in.
void ProfilePage::followButtonCliked() {
  std::weak_ptr<ProfilePage> weak = sharedAs<ProfilePage>();
  TVQGameCommon::checkLoginStatusCompletion(
      [weak](bool loggedIn) {
        auto self = weak.lock();
        if (!self || !loggedIn || !self->follow_) return;
        // While a follow request is out, further taps on the button get no pass and do nothing.
        auto pass = ControlRequest::hold(*self->follow_);
        if (!pass) return;
        // The request asks for the opposite of what the button shows, so a selected button
        // unfollows.
        const bool follow = !self->follow_->isSelected();
        TVQGameChannelUserProfileViewDataSource::followOrUnfollowUserWithWithParameters(
            {{"follow_uid", self->uid}}, follow,
            [weak, pass, asked = askOrder()](const std::shared_ptr<TVQGameNormalHttpResponseResult>& result,
                                             const std::optional<base::Error>& error) {
              // The pass is released first, so every reply, including a dropped one, frees the
              // button.
              pass.release();
              auto self = ReplyPage::forReply(weak);
              if (!self) return;
              const json* reply = result ? result->originResponseObject.get() : nullptr;
              if (result && result->succeed && reply && reply->is_object() && reply->contains("data") &&
                  (*reply)["data"].is_object()) {
                // The state and the fans came with the follow's change (on the profile read
                // before it; one read since counts it already).
                const bool now = ModelValue::fromJSON((*reply)["data"].value("is_follow", json(0))).longLongValue() != 0;
                // Marks that a follow answered after asked. A profile read begun before this then
                // keeps the follow state shown rather than its own older one.
                self->followed_.acted(asked);
                self->setRightNavItemButtonSelected(now);
                // The HUD and header update run on a later main-loop pass. The weak reference is
                // checked again there.
                base::RunLoop::main().async([weak, now] {
                  auto self = weak.lock();
                  if (!self) return;
                  UIViewControllerAdditions::showHUDInWindow(now ? "关注成功" : "取消关注");
                  self->header_->setModel(self->user_);
                });
              } else if (result && result->errorcode.longLongValue() == kTVQAlreadyFollowedCode) {
                self->followed_.acted(asked);
                if (self->user_) self->user_->is_follow = ModelValue::integer(1);
                self->setRightNavItemButtonSelected(true);
              } else if (result && !result->message.isNil() && !result->message.description().empty()) {
                UIViewControllerAdditions::showHUDInWindow(result->message.description());
              } else if (error) {
                UIViewControllerAdditions::showHUDInWindow(failureText(*error));
              }
            });
      },
      sharedAs<ui::ViewController>());
}

std::string ProfilePage::controllerTitleWithText(const std::string& text) const {
  if (isOwnUser()) return "我的" + text;
  const long long sex = user_ ? user_->sex.longLongValue() : 0;
  // sex 1 gives "他的", 2 gives "她的", and any other value, or no loaded user, gives "Ta的". For
  // example, "粉丝" for a user of sex 2 becomes "她的粉丝".
  return (sex == 1 ? "他的" : sex == 2 ? "她的" : "Ta的") + text;
}

std::string ProfilePage::titleOfPost(const TVQGameFeedItem& post) {
  const std::string text = post.feedContent.isNil() ? std::string() : post.feedContent.description();
  if (!text.empty()) return text;
  // A post without text is named by its picture, then by its sound, and otherwise by an empty
  // title.
  if (post.hasImageAttach) return "[图片]";
  if (post.hasSoundAttach) return "[语音]";
  return "";
}

void ProfilePage::openFollowList(unsigned contentToShow, const std::string& word) {
  // Follow lists need the loaded user's uid, so taps before the profile loads do nothing.
  if (!user_) return;
  auto list = TVQFansListController::initWithUid(user_->uid.description(), contentToShow);
  list->setTitle(controllerTitleWithText(word));
  pushNewController(list);
}

void ProfilePage::openImageCollection() {
  if (!user_) return;
  pushNewController(TVQImageCollectionController::imageCollectionControllerWithUid(
      uid.empty() ? user_->uid.description() : uid, user_->avatar_middle.description(), user_->uname.description(),
      totalWorks_));
}

void ProfilePage::openPosts() {
  TVQGameStaticsManager::sharedManager()->event("PSNINF_Topic");
  // Unlike the follow lists, this also works before the profile loads, using the opened uid.
  auto list = TVQGameChannelMyDisscussionTableViewController::initWithUid(user_ ? user_->uid.description() : uid);
  list->setTitle(controllerTitleWithText("帖子"));
  pushNewController(list);
}

// Channels come first, then works only when hasWorks(), then posts last, so 3 sections mean
// section 1 is works.
long ProfilePage::numberOfSections(ui::TableView&) { return hasWorks() ? 3 : 2; }

long ProfilePage::numberOfRowsInSection(ui::TableView&, long section) {
  // The posts section shows at most the first three titles. Every other section has a single row.
  if (section == numberOfSections(*tableView()) - 1) return static_cast<long>(std::min<size_t>(posts_.size(), 3));
  return 1;
}

std::optional<double> ProfilePage::heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  if (indexPath.section == 0) return TVQGameChannelUserProfileChannelListCell::kRowHeight;
  // The works row grows with the number of works it holds.
  if (indexPath.section == 1 && numberOfSections(table) == 3) return TVQPhotosDisplayCell::rowHeightForImagesCount(works_.size());
  return 44;
}

void ProfilePage::willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath&) {
  UITableViewCellAdditions::configuraTableViewNormalSeparatorInset(cell);
}

ui::TableViewCellPtr ProfilePage::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  std::weak_ptr<ProfilePage> weak = sharedAs<ProfilePage>();
  if (indexPath.section == 0) {
    // The channel and photo cells are each built once and kept, so their tap handlers are set only
    // once.
    if (!channelListCell_) {
      channelListCell_ = std::make_shared<TVQGameChannelUserProfileChannelListCell>();
      channelListCell_->itemClickedOperationBlock = [weak](ui::CollectionViewCell& cell, long) {
        auto self = weak.lock();
        auto* tile = dynamic_cast<TVQGameChannelUserProfileChannelListViewCell*>(&cell);
        if (!self || !tile || !tile->model()) return;
        TVQGameStaticsManager::sharedManager()->event("PSNINF_CHN");
        if (auto page = TVQGameChannelDetailTableViewController::initWithChannelItem(tile->model())) {
          self->pushNewController(page);
        }
      };
    }
    // The list is handed over only when it has changed, so a plain reload does not reset the
    // channel strip.
    if (channelListCell_->listItemModelsArray() != channels_) channelListCell_->setListItemModelsArray(channels_);
    return channelListCell_;
  }
  if (indexPath.section == 1 && numberOfSections(table) == 3) {
    if (!photosDisplayCell_) {
      photosDisplayCell_ = TVQPhotosDisplayCell::create("photos");
      photosDisplayCell_->didClickItemAtIndex = [weak](long index) {
        auto self = weak.lock();
        if (!self || index < 0 || index >= static_cast<long>(self->works_.size())) return;
        VRPhotoBrowserController::showPhotoBrowserWithFeedItem(self->works_[static_cast<size_t>(index)], 0, self);
      };
    }
    photosDisplayCell_->setPhotoItemsArray(works_);
    return photosDisplayCell_;
  }
  // Post title rows reuse cells by "disscussionTitle". A row with no post behind it shows an empty
  // title.
  auto cell = std::dynamic_pointer_cast<TVQUserProfileTweetListCell>(table.dequeueReusableCell("disscussionTitle"));
  if (!cell) cell = std::make_shared<TVQUserProfileTweetListCell>(ui::TableViewCellStyle::Default, "disscussionTitle");
  const auto row = static_cast<size_t>(indexPath.row);
  cell->textLabel()->setText(row < posts_.size() && posts_[row] ? titleOfPost(*posts_[row]) : std::string());
  cell->textLabel()->setTextColor(ui::Color::darkGray());
  cell->textLabel()->setFont(ui::Font::system(15));
  return cell;
}

ui::ViewPtr ProfilePage::viewForHeaderInSection(ui::TableView& table, long section) {
  auto header = TVQGameChannelUserProfileSectionHeaderView::sectionHeader();
  header->section = static_cast<unsigned long>(section);
  header->tableView = std::static_pointer_cast<ui::TableView>(table.shared_from_this());
  const bool last = section == numberOfSections(table) - 1;
  std::string prefix;
  long long number = 0;
  if (section == 0) {
    prefix = "参与的频道 ";
    number = static_cast<long long>(channels_.size());
    header->rightButton()->setHidden(true);
  } else if (!last) {
    prefix = "作品 ";
    number = totalWorks_;
  } else {
    prefix = "发表的帖子 ";
    number = totalPosts_;
  }
  // The numbers come with the profile: a profile not yet read says none.
  auto title = sectionHeaderTitleWithPrefix(prefix, number);
  // Before the profile loads, the number and the space before it are cut off. For example, "作品 0"
  // becomes "作品", since the prefix is three UTF-16 units long and two are kept.
  if (!user_) title = title.substring(ui::Range{0, base::text::utf16Length(prefix) - 1});
  header->leftLabel()->setAttributedText(title);
  std::weak_ptr<ProfilePage> weak = sharedAs<ProfilePage>();
  header->rightButtonClickedOperationBlock = [weak, section, last](ui::Button&) {
    auto self = weak.lock();
    // Section 0 has its button hidden. The last section opens posts and the middle section opens
    // works.
    if (!self || section == 0) return;
    if (last) {
      self->openPosts();
    } else {
      self->openImageCollection();
    }
  };
  return header;
}

ui::AttributedString ProfilePage::sectionHeaderTitleWithPrefix(const std::string& prefix, long long itemNum) {
  const std::string number = std::to_string(itemNum);
  ui::AttributedString title(prefix + number);
  title.setFont(ui::Font::system(15));
  title.setColor(ui::Color::rgb255(51, 51, 51));
  // Only the number is coloured red. Its range starts after the prefix in UTF-16 units, and digits
  // take one unit each. For example, "作品 " with 12 colours the range {3, 2}.
  title.setColor(ui::Color::rgb255(191, 82, 85), ui::Range{base::text::utf16Length(prefix), number.size()});
  return title;
}

std::optional<double> ProfilePage::heightForHeaderInSection(ui::TableView&, long) {
  return TVQGameChannelUserProfileSectionHeaderView::kHeight;
}

void ProfilePage::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  // Only post title rows open anything. Rows in the channel and works sections are handled by
  // their own cells.
  if (indexPath.section != numberOfSections(table) - 1) return;
  table.deselectRowAtIndexPath(indexPath, true);
  const auto row = static_cast<size_t>(indexPath.row);
  // A row past the loaded posts does nothing.
  if (row >= posts_.size()) return;
  TVQGameStaticsManager::sharedManager()->event("PSNINF_Topic");
  pushNewController(TVQGameTweetDetailTableViewController::initWithFeedItem(posts_[row]));
}

void registerUserProfilePage() {
  // The static local runs its initializer once, so repeated calls register the class name only
  // once.
  static const bool registered = [] {
    base::ClassRegistry::add<ui::ViewController, ProfilePage>("TVQGameChannelUserProfileViewController");
    return true;
  }();
  (void)registered;
}
