#include "kestrel/personal/older/tvq_game_personal_view_controller.h"

#include <nlohmann/json.hpp>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/community/data/tvq_game_community_data_source_manager.h"
#include "kestrel/core/common/tvq_game_common.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/model_value.h"
#include "kestrel/core/models/tvq_tool_item.h"
#include "kestrel/core/skin/skin_views.h"
#include "kestrel/core/skin/tab_bar_pictures.h"
#include "kestrel/core/statistics/tvq_game_statics_manager.h"
#include "kestrel/core/views/uiview_additions.h"
#include "kestrel/personal/data/tvq_game_message_date_manager.h"
#include "kestrel/personal/messages/personal_page_opening.h"
#include "kestrel/personal/messages/tvq_game_notification_manager.h"
#include "kestrel/shell/views/tvq_account_manager_table_view_cell.h"
#include "kestrel/uikit/navigation/page_names.h"
#include "kestrel/uikit/navigation/route_targets.h"
#include "platform/base/class_registry.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "platform/ui/image/image.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/screen.h"
#include "platform/ui/window/window.h"

namespace {

// The grid, in reading order.
constexpr PersonalPageEntry kOlderPersonalGrid[] = {
    {"账号管理", "icon_account_manager_old", page_names::kAccountManager, true, "MYID"},
    {"我的频道", "icon_my_channel_old", page_names::kMyChannels, true, "MYCHN_CLICK_COUNT"},
    {"我的帖子", "icon_my_tweet_old", page_names::kMyPosts, true, "MYTopic"},
    {"我的评论", "my_comments_old", page_names::kMyComments, true, "MYComment"},
    {"我的赞", "my_appreciations_old", page_names::kMyLikes, true, "MYLiked"},
    {"我的消息", "icon_user_message_old", page_names::kMessages, false, "MYMSG_CLICK_COUNT"},
    {"我的礼包", "icon_bag_old", page_names::kMyGiftBags, true, "Mygift"},
    {"我的收藏", "icon_my_favorites_old", page_names::kMyCollections, true, "MyBookmark"},
};
constexpr long kOlderPersonalGridCount = static_cast<long>(std::size(kOlderPersonalGrid));

// "data"."key" of a reply as an integer (0 when absent or not a number).
long long olderReplyCount(const std::optional<nlohmann::json>& reply, const char* key) {
  if (!reply || !reply->is_object()) return 0;
  auto data = reply->find("data");
  if (data == reply->end() || !data->is_object()) return 0;
  return ModelValue::fromJSON(data->value(key, nlohmann::json())).longLongValue();
}

}  // namespace

std::shared_ptr<TVQGamePersonalViewController> TVQGamePersonalViewController::make() {
  auto page = std::make_shared<TVQGamePersonalViewController>();
  page->init();
  return page;
}

TVQGamePersonalViewController::TVQGamePersonalViewController() {
  setTitle("我");
  setTabBarItem(ui::TabBarItem::make("我", UIViewAdditions::skinTabBarImage("tabbar_me_nor"),
                                     UIViewAdditions::skinTabBarImage("tabbar_me_selected")));
  pullDownRefreshed = false;
  loadMoreRefreshed = false;
}

TVQGamePersonalViewController::~TVQGamePersonalViewController() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

std::weak_ptr<TVQGamePersonalViewController> TVQGamePersonalViewController::weakSelf() {
  return std::static_pointer_cast<TVQGamePersonalViewController>(sharedAs<ui::ViewController>());
}

void TVQGamePersonalViewController::init() { timer_ = startPersonalChecks(weakSelf().lock(), kPollInterval, kTokenCheckDelay); }

void TVQGamePersonalViewController::viewDidLoad() {
  TVQBasePullDownRefreshTableViewController::viewDidLoad();
  auto weak = weakSelf();
  navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withTitle("草稿箱", ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
    if (auto self = weak.lock()) self->draftBoxAction();
  }));
  navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withImage(
      ui::Image::named("icon_navigation_bar_setting"), ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
        if (auto self = weak.lock()) self->navigationToSetting();
      }));
  auto table = tableView();
  table->setTableFooterView(toolItemMenuView());
  table->registerClass<TVQAccountManagerTableViewCell>(TVQAccountManagerTableViewCell::kReuseIdentifier);
}

const std::shared_ptr<TVQToolItemMenuView>& TVQGamePersonalViewController::toolItemMenuView() {
  if (toolItemMenuView_) return toolItemMenuView_;
  const double side = ui::Screen::main().bounds().width() / 3;
  toolItemMenuView_ = TVQToolItemMenuView::make(ui::Rect(0, 0, view()->bounds().width(), side * 3));
  toolItemMenuView_->collectionView()->setScrollEnabled(false);
  toolItemMenuView_->delegate = std::static_pointer_cast<TVQToolItemMenuViewDelegate>(weakSelf().lock());
  for (const auto& item : kOlderPersonalGrid) toolItemMenuView_->menuItems.push_back(TVQToolItem::initWithTitle(item.title, item.icon));
  toolItemMenuView_->reloadData();
  return toolItemMenuView_;
}

void TVQGamePersonalViewController::viewWillAppear(bool animated) {
  TVQBasePullDownRefreshTableViewController::viewWillAppear(animated);
  loadDataSource();
  for (long index : {kMessagesItem, kCommentsItem, kLikesItem}) setGridItemViewShowAlertDot(false, index);
  setTabBarItemViewShowAlertDot(false, kPersonalTabIndex);
}

void TVQGamePersonalViewController::viewDidAppear(bool animated) {
  TVQBasePullDownRefreshTableViewController::viewDidAppear(animated);
  setTabBarItemViewShowAlertDot(false, kPersonalTabIndex);
  checkNewMessages();
}

void TVQGamePersonalViewController::loadDataSource() {
  dataSource_.clear();
  auto user = TVQGameUserAccountManager::sharedUserAccountManager()->currentUser();
  if (!user) {
    if (isViewLoaded()) tableView()->reloadData();
    return;
  }
  dataSource_.push_back(user);
  if (isViewLoaded()) tableView()->reloadData();
  // Only the account asked for takes the reply, and only while it is current.
  const std::string account = user->account.description();
  auto weak = weakSelf();
  TVQGameCommunityDataSourceManager::requestUserInfoRequestCompletion(
      [weak, account](const std::shared_ptr<TVQGameNormalHttpResponseResult>& result, const std::optional<base::Error>& error) {
        auto self = weak.lock();
        if (!self || error || !result || !result->originResponseObject || !result->originResponseObject->is_object()) return;
        auto data = result->originResponseObject->find("data");
        if (data == result->originResponseObject->end() || !data->is_object()) return;
        auto field = [&](const char* key) { return ModelValue::fromJSON(data->value(key, nlohmann::json())); };
        TVQGameChannelUserProfileChannelUserInfoModel profile;
        profile.uname = field("uname");
        profile.sex = field("sex");
        profile.birth = field("birth");
        profile.avatar = field("avatar");
        profile.avatar_middle = field("avatar_middle");
        auto accounts = TVQGameUserAccountManager::sharedUserAccountManager();
        if (!accounts->applyProfileOfAccount(account, profile)) return;
        self->dataSource_.assign(1, accounts->currentUser());
        if (self->isViewLoaded()) self->tableView()->reloadData();
      });
}

void TVQGamePersonalViewController::checkToken() {
  // Only a current account has a login token to check: without one the server's answer would
  // read as an expired login.
  if (!TVQGameUserAccountManager::sharedUserAccountManager()->isLogin()) return;
  TVQGameCommunityDataSourceManager::requestUserInfoRequestCompletion(nullptr);
}

namespace {

std::string olderPageAccount() {
  auto user = TVQGameUserAccountManager::sharedUserAccountManager()->currentUser();
  return user && !user->account.isNil() ? user->account.description() : std::string();
}

}  // namespace

void TVQGamePersonalViewController::checkNewMessages() {
  auto weak = weakSelf();
  const unsigned check = ++checksStarted_;
  // Another account's marks (or a logged-out player's) never show: they go before the check.
  const std::string account = olderPageAccount();
  if (account != marksAccount_) {
    marksAccount_ = account;
    for (long index : {kMessagesItem, kCommentsItem, kLikesItem}) setGridItemViewShowAlertDot(false, index);
    setTabBarItemViewShowAlertDot(false, kPersonalTabIndex);
  }
  // A check only adds marks: a page that was read clears its own on the tap, and a reply to a
  // check that started before that tap tells of the time before it. A reply counts only for the
  // account it was asked for, while that account is current.
  auto mark = [check, account](const std::shared_ptr<TVQGamePersonalViewController>& self, long index) {
    if (self->marksAccount_ != account || olderPageAccount() != account) return;
    if (!self->tappedSinceCheck(check, index)) self->setGridItemViewShowAlertDot(true, index);
  };
  TVQGameMessageDateManager::checkNewMessagesWithParameters(
      personalUnreadCheckParameters(), [weak, mark](const std::optional<nlohmann::json>& reply, const std::optional<base::Error>&) {
        auto self = weak.lock();
        if (self && olderReplyCount(reply, "hasUnReadMessage") > 0) mark(self, kMessagesItem);
      });
  TVQGameMessageDateManager::checkNewAppreciationsAndCommentsCompletion(
      [weak, mark](const std::optional<nlohmann::json>& reply, const std::optional<base::Error>&) {
        auto self = weak.lock();
        if (!self) return;
        if (olderReplyCount(reply, "unreadCommentCount") > 0) mark(self, kCommentsItem);
        if (olderReplyCount(reply, "unreadDiggCount") > 0) mark(self, kLikesItem);
      });
}

void TVQGamePersonalViewController::draftBoxAction() {
  TVQGameStaticsManager::sharedManager()->event("Drafts");
  openPersonalPage(page_names::kDraftBox, true);
}

void TVQGamePersonalViewController::openPersonalPage(const std::string& className, bool loginGate) {
  openPersonalPageFrom(weakSelf().lock(), className, loginGate);
}

void TVQGamePersonalViewController::navigationToSetting() {
  TVQGameStaticsManager::sharedManager()->event("MORESET_CLICK_COUNT");
  pushNewController(makeRoutedPage(page_names::kSettings));
}

void TVQGamePersonalViewController::navigationPersonalInfo() {
  auto page = makeRoutedPage(page_names::kPersonalInformation);
  if (!page) return;
  page->setHidesBottomBarWhenPushed(true);
  if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

void TVQGamePersonalViewController::navigationToMessage() {
  auto list = std::make_shared<TVQGameMessageTableViewController>();
  list->delegate = std::static_pointer_cast<TVQGameMessageTableViewControllerDelegate>(weakSelf().lock());
  pushNewController(list);
}

bool TVQGamePersonalViewController::gridItemShowsDot(long index) {
  auto cell = toolItemMenuView()->itemViewAtIndex(index);
  return cell && cell->viewWithTag(UIViewAdditions::kAlertDotTag) != nullptr;
}

void TVQGamePersonalViewController::setGridItemViewShowAlertDot(bool show, long index) {
  auto cell = toolItemMenuView()->itemViewAtIndex(index);
  if (!cell) return;
  if (!show) {
    UIViewAdditions::hideAlertDot(*cell);
    return;
  }
  const double width = ui::Screen::main().bounds().width();
  const ui::EdgeInsets insets = width > 375 ? ui::EdgeInsets(25, -37, 0, 0)
                                : width > 320 ? ui::EdgeInsets(18, -29, 0, 0)
                                              : ui::EdgeInsets(10, -20, 0, 0);
  UIViewAdditions::showAlertDotWithEdgeInsets(*cell, insets);
  setTabBarItemViewShowAlertDot(true, kPersonalTabIndex);
}

std::shared_ptr<ui::TabBarController> TVQGamePersonalViewController::personalTabBar() const { return personalTabBarOf(*this); }

void TVQGamePersonalViewController::setTabBarItemViewShowAlertDot(bool show, long index) {
  setPersonalTabButtonDot(personalTabBar(), show, index, kPersonalTabIndex, false);
}

void TVQGamePersonalViewController::hideAlertDotAtItemIndex(long index) {
  setTabBarItemViewShowAlertDot(false, kPersonalTabIndex);
  setGridItemViewShowAlertDot(false, index);
}

bool TVQGamePersonalViewController::tappedSinceCheck(unsigned check, long index) const {
  auto tapped = lastCheckBeforeTap_.find(index);
  return tapped != lastCheckBeforeTap_.end() && check <= tapped->second;
}

void TVQGamePersonalViewController::toolItemDidSelected(const std::shared_ptr<TVQToolItem>&, long index) {
  if (index < 0 || index >= kOlderPersonalGridCount) return;
  lastCheckBeforeTap_[index] = checksStarted_;
  hideAlertDotAtItemIndex(index);
  const auto& item = kOlderPersonalGrid[index];
  openPersonalPage(item.className, item.loginGate);
  TVQGameStaticsManager::sharedManager()->event(item.event);
}

void TVQGamePersonalViewController::didDirectionToLevelOneSerialNumber(long long levelOne, long long levelTwo,
                                                                       TVQGameMessageTableViewController&) {
  if (auto navigation = navigationController()) navigation->popToRootViewController(false);
  TVQGameNotificationManager::selectTabAndPage(personalTabBar(), levelOne, levelTwo);
}

ui::TableViewCellPtr TVQGamePersonalViewController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<TVQAccountManagerTableViewCell>(
      table.dequeueReusableCell(TVQAccountManagerTableViewCell::kReuseIdentifier, indexPath));
  if (!cell) cell = std::make_shared<TVQAccountManagerTableViewCell>();
  cell->shouldInAccountManager = false;
  std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel> user;
  if (indexPath.row >= 0 && indexPath.row < static_cast<long>(dataSource_.size())) {
    if (auto held = std::any_cast<std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel>>(&dataSource_[static_cast<size_t>(indexPath.row)])) {
      user = *held;
    }
  }
  cell->setupAccountManagerWithItem(user);
  return cell;
}

ui::ViewPtr TVQGamePersonalViewController::viewForFooterInSection(ui::TableView&, long) {
  auto footer = ui::View::make(ui::Rect(0, 0, view()->bounds().width(), 20));
  footer->setBackgroundColor(ui::Color::clear());
  return footer;
}

void TVQGamePersonalViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  TVQGameStaticsManager::sharedManager()->event("LOGIN_FROM_ME_PV");
  auto weak = weakSelf();
  TVQGameCommon::checkLoginStatusCompletion(
      [weak](bool loggedIn) {
        auto self = weak.lock();
        if (self && loggedIn) self->navigationPersonalInfo();
      },
      sharedAs<ui::ViewController>());
}

void registerOlderPersonalPages() {
  base::runRegistrationOnce("kestrel.personal.older", [] {
    base::ClassRegistry::add<ui::ViewController>(TVQGamePersonalViewController::kClassName, [] {
      return std::static_pointer_cast<ui::ViewController>(TVQGamePersonalViewController::make());
    });
    ui::registerClassName(typeid(TVQGamePersonalViewController), TVQGamePersonalViewController::kClassName);
  });
}
