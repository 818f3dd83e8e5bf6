#include "kestrel/personal/tab/tvq_game_person_info_table_vc.h"

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/community/data/tvq_game_community_data_source_manager.h"
#include "kestrel/community/data/tvq_game_draft_box_manager.h"
#include "kestrel/core/common/failure_text.h"
#include "kestrel/core/common/tvq_game_common.h"
#include "kestrel/core/helpers/account_change.h"
#include "kestrel/core/helpers/shared_change.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/message_models.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/core/push/tvq_push_manager.h"
#include "kestrel/core/skin/skin_views.h"
#include "kestrel/core/skin/tab_bar_pictures.h"
#include "kestrel/core/skin/web_images.h"
#include "kestrel/core/statistics/tvq_game_statics_manager.h"
#include "kestrel/core/views/uiview_additions.h"
#include "kestrel/personal/data/tvq_game_message_date_manager.h"
#include "kestrel/personal/messages/personal_page_opening.h"
#include "kestrel/personal/messages/tvq_game_notification_manager.h"
#include "kestrel/personal/messages/tvq_message_info_controller.h"
#include "kestrel/uikit/navigation/page_names.h"
#include "kestrel/uikit/navigation/route_targets.h"
#include "platform/base/class_registry.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/image/image.h"
#include "platform/ui/controllers/nib.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/window.h"
#include "platform/ui/window/screen.h"

namespace {

// The counts the rows show: unread comments, likes, messages, whether a message is unread, and the
// drafts kept.
std::array<long long, 5> personalShownCounts(const TVQGamePersonInfoTableVC& tab) {
  return {tab.unreadCommentCount(), tab.unreadLikeCount(), tab.unreadMessageCount(), tab.hasUnreadMessage() ? 1 : 0,
          tab.draftCount()};
}

constexpr double kPersonHeaderHeight = 150;
constexpr double kPersonAvatarSize = 68;
constexpr const char* kPersonAvatarPlaceholder = "avatar_placeholder";
constexpr const char* kPersonLoginHint = "点击头像登陆";

// The menu, in reading order (index = section × 3 + row).
constexpr PersonalPageEntry kPersonalMenu[] = {
    {"账号管理", "icon_account_manager", page_names::kAccountManager, true, "MYID"},
    {"我要签到", "icon_sign-in", page_names::kSignIn, true, ""},
    {"等级任务", "icon_mission", page_names::kMissions, true, ""},
    {"我的频道", "icon_my_channel", page_names::kMyChannels, true, "MYCHN_CLICK_COUNT"},
    {"我的帖子", "icon_my_tweet", page_names::kMyPosts, true, "MYTopic"},
    {"我的评论", "my_comments", page_names::kMyComments, true, "MYComment"},
    {"我的赞", "my_appreciations", page_names::kMyLikes, true, "MYLiked"},
    {"我的消息", "icon_user_message", page_names::kMessages, false, "MYMSG_CLICK_COUNT"},
    {"我的礼包", "icon_bag", page_names::kMyGiftBags, true, "Mygift"},
    {"我的收藏", "icon_my_favorites", page_names::kMyCollections, true, "MyBookmark"},
    {"我的皮肤", "icon_my_skin", page_names::kSkinChooser, false, ""},
    {"草稿箱", "icon_draft_box", page_names::kDraftBox, true, ""},
};
constexpr long kPersonalMenuCount = static_cast<long>(std::size(kPersonalMenu));
constexpr long kSignInRow = 1, kCommentsRow = 5, kLikesRow = 6, kMessagesRow = 7, kDraftBoxRow = 11;

long personalRowIndex(const ui::IndexPath& indexPath) { return indexPath.section * 3 + indexPath.row; }

ui::Color personalGrey(int level) { return ui::Color::white(level / 255.0); }

// A reply's number or text as an integer (0 otherwise).
long long personalReplyInteger(const nlohmann::json& value) { return ModelValue::fromJSON(value).longLongValue(); }

// The current account's name, "" when nobody is logged in.
std::string personInfoTabAccount() {
  auto user = TVQGameUserAccountManager::sharedUserAccountManager()->currentUser();
  return user && !user->account.isNil() ? user->account.description() : std::string();
}

}  // namespace

// ---- Row ----

InfoTableViewCell::InfoTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  iconView_ = std::make_shared<ui::ImageView>(ui::Rect(10, 10, 20, 20));
  iconView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  titleLabel_ = ui::Label::make(ui::Rect(40, 10, 200, 20));
  titleLabel_->setFont(ui::Font::system(17));
  hotDot_ = ui::View::make(ui::Rect(0, 0, 7, 7));
  hotDot_->setBackgroundColor(ui::Color::rgb255(229, 89, 87));
  hotDot_->layer()->setCornerRadius(3.5);
  hotDot_->setHidden(true);
  desLabel_ = ui::Label::make();
  desLabel_->setFont(ui::Font::system(11));
  desLabel_->setTextColor(personalGrey(170));
  desLabel_->setTextAlignment(ui::TextAlignment::Right);
  arrowView_ = std::make_shared<ui::ImageView>(ui::Rect(0, 15, 8, 9));
  arrowView_->setImage(ui::Image::named("mossion_right.png"));
  separator_ = ui::View::make();
  separator_->setBackgroundColor(personalGrey(238));
  for (const ui::ViewPtr& part : std::vector<ui::ViewPtr>{iconView_, titleLabel_, hotDot_, desLabel_, arrowView_, separator_}) {
    contentView()->addSubview(part);
  }
}

void InfoTableViewCell::setFrame(const ui::Rect& frame) {
  ui::Rect inset = frame;
  inset.origin.x += 8;
  inset.size.width = std::max(0.0, inset.size.width - 16);
  ui::TableViewCell::setFrame(inset);
}

void InfoTableViewCell::setUpCellWithImage(const std::string& imageName, const std::string& title,
                                           const std::string& des, bool showHotDot) {
  iconView_->setImage(ui::Image::named(imageName));
  titleLabel_->setText(title);
  titleLabel_->sizeToFit();
  desLabel_->setText(des);
  hotDot_->setHidden(!showHotDot);
  hotDot_->setCenter(ui::Point(titleLabel_->frame().maxX() + 10, titleLabel_->frame().midY()));
}

void InfoTableViewCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double width = bounds().width();
  desLabel_->setFrame(ui::Rect(width - 75, 13, 55, 13));
  arrowView_->setFrame(ui::Rect(width - 18, 15, 8, 9));
  separator_->setFrame(ui::Rect(0, 42.5, width, 0.5));
  hotDot_->setCenter(ui::Point(titleLabel_->frame().maxX() + 10, titleLabel_->frame().midY()));
}

// ---- Tab ----

std::shared_ptr<TVQGamePersonInfoTableVC> TVQGamePersonInfoTableVC::make() {
  auto tab = std::make_shared<TVQGamePersonInfoTableVC>();
  tab->init();
  return tab;
}

TVQGamePersonInfoTableVC::TVQGamePersonInfoTableVC() {
  setTitle("我");
  setTabBarItem(ui::TabBarItem::make("我", UIViewAdditions::skinTabBarImage("tabbar_me_nor"),
                                     UIViewAdditions::skinTabBarImage("tabbar_me_selected")));
}

std::weak_ptr<TVQGamePersonInfoTableVC> TVQGamePersonInfoTableVC::weakSelf() {
  return std::static_pointer_cast<TVQGamePersonInfoTableVC>(sharedAs<ui::ViewController>());
}

void TVQGamePersonInfoTableVC::init() {
  timer_ = startPersonalChecks(weakSelf().lock(), kPollInterval, kTokenCheckDelay);
  AccountChange::observe(sharedAs<ui::ViewController>(), [](ui::ViewController& tab) {
    static_cast<TVQGamePersonInfoTableVC&>(tab).followAccountChange();
  });
  // The draft box row follows every draft kept, resent or deleted, wherever it happened: each
  // write of the box says how many it keeps.
  auto weak = weakSelf();
  SharedChange::observe(weak.lock(), SharedChange::Kind::Drafts, [weak](const SharedChange::Change& change) {
    auto self = weak.lock();
    if (!self) return;
    self->draftCount_ = std::strtol(change.value.c_str(), nullptr, 10);
    self->updateUI();
  });
}

void TVQGamePersonInfoTableVC::followAccountChange() {
  // Checked already for this account (as the tab appeared after a login through it): not again.
  if (marksAccount_ != personInfoTabAccount()) checkNewMessages();
  if (appearanceState() != ui::AppearanceState::Appeared) return;
  loadDataSource();
  if (!TVQGameUserAccountManager::sharedUserAccountManager()->currentUser()) resetHeader();
}

void TVQGamePersonInfoTableVC::viewDidLoad() {
  BaseViewController::viewDidLoad();
  view()->setBackgroundColor(personalGrey(238));
  if (auto navigation = navigationController()) navigation->navigationBar()->setTintColor(personalGrey(238));
  view()->addSubview(tableView());
  menuItems_.clear();
  for (const auto& row : kPersonalMenu) menuItems_.push_back(TVQGamePersonalItem::initWithTitle(row.title, row.icon, row.className));
}

const std::shared_ptr<ui::TableView>& TVQGamePersonInfoTableVC::tableView() {
  if (tableView_) return tableView_;
  const double width = ui::Screen::main().bounds().width();
  tableView_ = std::make_shared<ui::TableView>(ui::Rect(0, 0, width, view()->bounds().height()), ui::TableViewStyle::Grouped);
  tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleHeight);
  tableView_->setBackgroundColor(ui::Color::clear());
  tableView_->setContentInset(ui::EdgeInsets(130, 0, 20, 0));
  tableView_->setShowsVerticalScrollIndicator(false);
  tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  tableView_->registerClass<InfoTableViewCell>(InfoTableViewCell::kIdentifier);
  tableView_->registerClass<ui::TableViewCell>("cell");
  auto self = std::static_pointer_cast<TVQGamePersonInfoTableVC>(sharedAs<ui::ViewController>());
  tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  // The header scrolls with the menu, above its first section.
  tableView_->addSubview(headerBackImageView());
  tableView_->addSubview(tableHeaderView());
  return tableView_;
}

const std::shared_ptr<ui::ImageView>& TVQGamePersonInfoTableVC::headerBackImageView() {
  if (!headerBackImageView_) {
    const double width = ui::Screen::main().bounds().width();
    headerBackImageView_ = std::make_shared<ui::ImageView>(ui::Rect(0, -kPersonHeaderHeight, width, kPersonHeaderHeight));
    headerBackImageView_->setImage(ui::Image::named("icon_person_blur"));
    headerBackImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
    headerBackImageView_->setClipsToBounds(true);
  }
  return headerBackImageView_;
}

const std::shared_ptr<ui::View>& TVQGamePersonInfoTableVC::tableHeaderView() {
  if (!tableHeaderView_) {
    const double width = ui::Screen::main().bounds().width();
    tableHeaderView_ = ui::View::make(ui::Rect(0, -kPersonHeaderHeight, width, kPersonHeaderHeight));
    for (const ui::ViewPtr& part : std::vector<ui::ViewPtr>{avatarImageView(), nameLabel(), levelButton(), settingButton(),
                                                            infoButton()}) {
      tableHeaderView_->addSubview(part);
    }
  }
  return tableHeaderView_;
}

const std::shared_ptr<ui::ImageView>& TVQGamePersonInfoTableVC::avatarImageView() {
  if (!avatarImageView_) {
    const double width = ui::Screen::main().bounds().width();
    avatarImageView_ = std::make_shared<ui::ImageView>(
        ui::Rect((width - kPersonAvatarSize) / 2, 70 - kPersonAvatarSize / 2, kPersonAvatarSize, kPersonAvatarSize));
    avatarImageView_->layer()->setCornerRadius(kPersonAvatarSize / 2);
    avatarImageView_->layer()->setBorderWidth(2);
    avatarImageView_->layer()->setBorderColor(ui::Color::white());
    avatarImageView_->setClipsToBounds(true);
    avatarImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
    auto weak = weakSelf();
    UIImageViewAdditions::addTarget(*avatarImageView_, [weak] {
      if (auto self = weak.lock()) self->navigationPersonalInfo(true);
    });
    avatarImageView_->setImage(UIViewAdditions::skinImageWithImageName(kPersonAvatarPlaceholder));
    UIViewAdditions::changeSkinIfNeededWithImageName(avatarImageView_, kPersonAvatarPlaceholder);
  }
  return avatarImageView_;
}

const std::shared_ptr<ui::Label>& TVQGamePersonInfoTableVC::nameLabel() {
  if (!nameLabel_) {
    nameLabel_ = ui::Label::make(ui::Rect(0, 110, ui::Screen::main().bounds().width(), 20));
    nameLabel_->setTextAlignment(ui::TextAlignment::Center);
    nameLabel_->setFont(ui::Font::system(15));
    nameLabel_->setTextColor(personalGrey(51));
    nameLabel_->setText(kPersonLoginHint);
  }
  return nameLabel_;
}

const std::shared_ptr<ui::Button>& TVQGamePersonInfoTableVC::levelButton() {
  if (!levelButton_) {
    const double width = ui::Screen::main().bounds().width();
    levelButton_ = ui::Button::make(ui::ButtonType::Custom,
                                    ui::Rect(width * 0.5 + 35, avatarImageView()->frame().maxY() - 15, 40, 15));
    levelButton_->setBackgroundColor(ui::Color::rgb255(56, 191, 187));
    levelButton_->titleLabel()->setFont(ui::Font::system(11));
    levelButton_->layer()->setCornerRadius(2);
    // A badge: it has no tap of its own.
    levelButton_->setUserInteractionEnabled(false);
    levelButton_->setHidden(true);
  }
  return levelButton_;
}

const std::shared_ptr<ui::Button>& TVQGamePersonInfoTableVC::settingButton() {
  if (!settingButton_) {
    settingButton_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(10, 32, 20, 20));
    settingButton_->setImage(ui::Image::named("icon_navigation_bar_setting"), ui::ControlState::Normal);
    UIButtonEnlargeArea::setEnlargeEdge(*settingButton_, 20);
    auto weak = weakSelf();
    settingButton_->addTarget(
        [weak](ui::Control&, const ui::Event*) {
          if (auto self = weak.lock()) self->navigationToSetting();
        },
        ui::ControlEvent::TouchUpInside);
  }
  return settingButton_;
}

const std::shared_ptr<ui::Button>& TVQGamePersonInfoTableVC::infoButton() {
  if (!infoButton_) {
    const double width = ui::Screen::main().bounds().width();
    infoButton_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(width - 50, 34, 40, 17));
    infoButton_->setImage(ui::Image::named("icon_data"), ui::ControlState::Normal);
    infoButton_->titleLabel()->setFont(ui::Font::system(13));
    UIButtonEnlargeArea::setEnlargeEdgeWithTop(*infoButton_, 10, 0, 10, 0);
    auto weak = weakSelf();
    infoButton_->addTarget(
        [weak](ui::Control&, const ui::Event*) {
          if (auto self = weak.lock()) self->navigationPersonalInfo(false);
        },
        ui::ControlEvent::TouchUpInside);
  }
  return infoButton_;
}

void TVQGamePersonInfoTableVC::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, animated);
  // The drafts are counted on the device: shown as they are now.
  draftCount_ = TVQGameDraftBoxManager::manager()->numberOfFailureTweetItem();
  loadDataSource();
  // The counts shown stay until the checks answer: a check that fails takes nothing away.
  updateUI();
  checkNewMessages();
  TVQPushManager::setupAlias();
}

void TVQGamePersonInfoTableVC::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  auto navigation = navigationController();
  if (!navigation) return;
  // Another tab chosen: the tab stays on top of its stack and keeps the bar hidden.
  const auto& stack = navigation->viewControllers();
  if (!stack.empty() && std::dynamic_pointer_cast<TVQGamePersonInfoTableVC>(stack.back())) return;
  navigation->setNavigationBarHidden(false, animated);
}

void TVQGamePersonInfoTableVC::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  if (!TVQGameUserAccountManager::sharedUserAccountManager()->currentUser()) resetHeader();
}

void TVQGamePersonInfoTableVC::resetHeader() {
  avatarImageView()->setImage(UIViewAdditions::skinImageWithImageName(kPersonAvatarPlaceholder));
  nameLabel()->setText(kPersonLoginHint);
  levelButton()->setHidden(true);
}

void TVQGamePersonInfoTableVC::loadDataSource() {
  auto accounts = TVQGameUserAccountManager::sharedUserAccountManager();
  auto user = accounts->currentUser();
  if (!user) {
    levelButton()->setHidden(true);
    levelButton()->setTitle("", ui::ControlState::Normal);
    reloadRows();
    userInfoItem_.reset();
    return;
  }
  // A logged-in player is never shown as logged out: until the profile comes (or when it
  // cannot), the header shows what the device keeps of the account.
  if (nameLabel()->text() == kPersonLoginHint) showProfile(*user, false);
  // The reply is the profile of the account asked for: a switch or a logout before it comes
  // leaves it without effect, here and on the accounts.
  const std::string account = user->account.description();
  auto weak = weakSelf();
  TVQGameCommunityDataSourceManager::requestUserInfoRequestCompletion(
      [weak, account](const std::shared_ptr<TVQGameNormalHttpResponseResult>& result, const std::optional<base::Error>& error) {
        auto self = weak.lock();
        auto accounts = TVQGameUserAccountManager::sharedUserAccountManager();
        if (!self || !accounts->isCurrentAccount(account)) return;
        std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel> model;
        const auto* reply = result && result->succeed ? result->originResponseObject.get() : nullptr;
        if (reply && reply->is_object() && reply->contains("data") && (*reply)["data"].is_object()) {
          model = TranslatorHelper::translateModelFromJSON<TVQGameChannelUserProfileChannelUserInfoModel>(
              (*reply)["data"], "TVQGameChannelUserProfileChannelUserInfoModel");
        }
        if (!model) {
          // Failed or refused: said, and the header and the sign-in row keep what they show.
          UIViewControllerAdditions::showHUDInWindow(failureText(error, result ? result->message.description() : ""));
          return;
        }
        if (!accounts->applyProfileOfAccount(account, *model)) return;
        self->userInfoItem_ = model;
        self->showProfile(*model, true);
        self->reloadRows();
      });
}

void TVQGamePersonInfoTableVC::showProfile(const TVQGameChannelUserProfileChannelUserInfoModel& profile, bool withLevel) {
  UIImageViewAdditions::setImageWithURLString(avatarImageView(), profile.avatar_middle,
                                              UIViewAdditions::skinImageWithImageName(kPersonAvatarPlaceholder), true);
  nameLabel()->setText(!profile.uname.isNil() ? profile.uname.description() : profile.account.description());
  avatarImageView()->setHidden(false);
  if (!withLevel) return;
  const std::string level = profile.current_level.isNil() ? "0" : profile.current_level.description();
  levelButton()->setTitle("lv" + level, ui::ControlState::Normal);
  levelButton()->setHidden(false);
}

void TVQGamePersonInfoTableVC::checkToken() {
  // Only a current account has a login token to check: without one the server's answer would
  // read as an expired login.
  if (!TVQGameUserAccountManager::sharedUserAccountManager()->isLogin()) return;
  TVQGameCommunityDataSourceManager::requestUserInfoRequestCompletion(nullptr);
}

void TVQGamePersonInfoTableVC::checkNewMessages() {
  // Another account's marks (or a logged-out player's) never show: they go before the check.
  const std::string account = personInfoTabAccount();
  if (account != marksAccount_) {
    marksAccount_ = account;
    unreadCommentCount_ = unreadLikeCount_ = unreadMessageCount_ = 0;
    hasUnreadMessage_ = false;
    updateUI();
  }
  auto weak = weakSelf();
  // A reply counts only for the account it was asked for, while that account is current.
  auto asked = [weak, account]() -> std::shared_ptr<TVQGamePersonInfoTableVC> {
    auto self = weak.lock();
    if (!self || self->marksAccount_ != account || personInfoTabAccount() != account) return nullptr;
    return self;
  };
  TVQGameMessageDateManager::checkNewMessagesWithParameters(
      personalUnreadCheckParameters(), [asked](const std::optional<nlohmann::json>& reply, const std::optional<base::Error>&) {
        auto self = asked();
        if (!self || !reply) return;
        self->unreadMessageCount_ = 0;
        auto data = reply->is_object() ? reply->find("data") : reply->end();
        if (reply->is_object() && data != reply->end() && data->is_object()) {
          self->unreadMessageCount_ = personalReplyInteger(data->value("UnReadMessageCount", nlohmann::json()));
          self->hasUnreadMessage_ = ModelValue::fromJSON(data->value("hasUnReadMessage", nlohmann::json())).boolValue();
        }
        self->updateUI();
      });
  TVQGameMessageDateManager::checkNewAppreciationsAndCommentsCompletion(
      [asked](const std::optional<nlohmann::json>& reply, const std::optional<base::Error>&) {
        auto self = asked();
        if (!self || !reply || !reply->is_object()) return;
        auto data = reply->find("data");
        if (data != reply->end() && data->is_object()) {
          self->unreadCommentCount_ = personalReplyInteger(data->value("unreadCommentCount", nlohmann::json()));
          self->unreadLikeCount_ = personalReplyInteger(data->value("unreadDiggCount", nlohmann::json()));
        }
        self->updateUI();
      });
}

void TVQGamePersonInfoTableVC::updateUI() {
  setTabBarItemViewShowAlertDot(unreadCommentCount_ != 0 || unreadLikeCount_ != 0 || hasUnreadMessage_, kPersonalTabIndex);
  // The counts are checked every 15 s: rows whose counts (and the drafts') stayed the same are
  // not drawn again.
  if (personalShownCounts(*this) == shownCounts_) return;
  reloadRows();
}

void TVQGamePersonInfoTableVC::reloadRows() {
  shownCounts_ = personalShownCounts(*this);
  if (tableView_) tableView_->reloadData();
}

std::shared_ptr<ui::TabBarController> TVQGamePersonInfoTableVC::personalTabBar() const { return personalTabBarOf(*this); }

void TVQGamePersonInfoTableVC::setTabBarItemViewShowAlertDot(bool show, long index) {
  setPersonalTabButtonDot(personalTabBar(), show, index, kPersonalTabIndex, true);
}

void TVQGamePersonInfoTableVC::navigationToSetting() {
  TVQGameStaticsManager::sharedManager()->event("MORESET_CLICK_COUNT");
  pushNewController(makeRoutedPage(page_names::kSettings));
}

void TVQGamePersonInfoTableVC::pushPersonalPage(const ui::ViewControllerPtr& page) {
  if (!page) return;
  page->setHidesBottomBarWhenPushed(true);
  if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

void TVQGamePersonInfoTableVC::navigationPersonalInfo(bool fromAvatar) {
  const bool wasLoggedIn = TVQGameUserAccountManager::sharedUserAccountManager()->isLogin();
  TVQGameStaticsManager::sharedManager()->event("LOGIN_FROM_ME_PV");
  auto weak = weakSelf();
  TVQGameCommon::checkLoginStatusCompletion(
      [weak, fromAvatar, wasLoggedIn](bool loggedIn) {
        auto self = weak.lock();
        if (!self || !loggedIn) return;
        if (fromAvatar) {
          // A player who has only just logged in stays on the tab.
          if (!wasLoggedIn) return;
          auto user = TVQGameUserAccountManager::sharedUserAccountManager()->currentUser();
          if (user) self->pushPersonalPage(makeUserProfilePage(user->uid.description()));
        } else {
          self->pushPersonalPage(makeRoutedPage(page_names::kPersonalInformation));
        }
      },
      sharedAs<ui::ViewController>());
}

void TVQGamePersonInfoTableVC::draftBoxAction() {
  TVQGameStaticsManager::sharedManager()->event("Drafts");
  openPersonalPage(page_names::kDraftBox, true);
}

void TVQGamePersonInfoTableVC::levelButtonClicked() { pushNewController(ui::ViewController::create(page_names::kMissions)); }

void TVQGamePersonInfoTableVC::blurAvatarImage(const std::shared_ptr<const ui::Image>& image) {
  if (!image) return;
  const ui::Size size = image->size();
  if (size.width < 1 || size.height < 1) return;
  // Shrunk to an eighth and stretched back: a soft blur of the picture.
  auto small = image->scaledTo(ui::Size(std::max(1.0, size.width / 8), std::max(1.0, size.height / 8)));
  headerBackImageView()->setImage(small ? small->scaledTo(size) : nullptr);
}

void TVQGamePersonInfoTableVC::didDirectionToLevelOneSerialNumber(long long levelOne, long long levelTwo,
                                                                  TVQGameMessageTableViewController&) {
  if (auto navigation = navigationController()) navigation->popToRootViewController(false);
  TVQGameNotificationManager::selectTabAndPage(personalTabBar(), levelOne, levelTwo);
}

std::string TVQGamePersonInfoTableVC::rowDescription(long index) const {
  switch (index) {
    case kSignInRow:
      return userInfoItem_ && !userInfoItem_->is_today_check_in ? "今天未签到" : "";
    case kCommentsRow:
      return unreadCommentCount_ > 0 ? std::to_string(unreadCommentCount_) : "";
    case kLikesRow:
      return unreadLikeCount_ > 0 ? std::to_string(unreadLikeCount_) : "";
    case kMessagesRow:
      return unreadMessageCount_ > 0 ? std::to_string(unreadMessageCount_) : "";
    case kDraftBoxRow:
      return draftCount_ < 0 ? "" : std::to_string(draftCount_);
    default:
      return "";
  }
}

bool TVQGamePersonInfoTableVC::rowShowsDot(long index) const {
  switch (index) {
    case kCommentsRow:
      return unreadCommentCount_ > 0;
    case kLikesRow:
      return unreadLikeCount_ > 0;
    case kMessagesRow:
      return unreadMessageCount_ > 0 && hasUnreadMessage_;
    default:
      return false;
  }
}

ui::TableViewCellPtr TVQGamePersonInfoTableVC::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<InfoTableViewCell>(table.dequeueReusableCell(InfoTableViewCell::kIdentifier, indexPath));
  if (!cell) cell = std::make_shared<InfoTableViewCell>();
  const long index = personalRowIndex(indexPath);
  if (index >= 0 && index < kPersonalMenuCount) {
    const auto& row = kPersonalMenu[index];
    cell->setUpCellWithImage(row.icon, row.title, rowDescription(index), rowShowsDot(index));
  }
  return cell;
}

void TVQGamePersonInfoTableVC::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  const long index = personalRowIndex(indexPath);
  if (index < 0 || index >= kPersonalMenuCount) return;
  const auto& row = kPersonalMenu[index];
  openPersonalPage(row.className, row.loginGate);
  if (*row.event) TVQGameStaticsManager::sharedManager()->event(row.event);
}

void TVQGamePersonInfoTableVC::openPersonalPage(const std::string& className, bool loginGate) {
  openPersonalPageFrom(weakSelf().lock(), className, loginGate);
}

void registerPersonalTab() {
  base::runRegistrationOnce("kestrel.personal.tab", [] {
    base::ClassRegistry::add<ui::ViewController>(page_names::kPersonalTab, [] {
      return std::static_pointer_cast<ui::ViewController>(TVQGamePersonInfoTableVC::make());
    });
    ui::registerClassName(typeid(TVQGamePersonInfoTableVC), page_names::kPersonalTab);
    ui::ViewController::registerClass<TVQGameMessageTableViewController>(page_names::kMessages);
    ui::ViewController::registerClass<TVQMessageInfoController>(page_names::kMessageDetail);
    ui::Nib::registerBuilder(TVQLevelView::kNibName, [](const std::shared_ptr<ui::Responder>&) {
      return std::vector<ui::ViewPtr>{std::make_shared<TVQLevelView>()};
    });
  });
}
