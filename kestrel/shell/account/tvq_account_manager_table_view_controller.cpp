#include "kestrel/shell/account/tvq_account_manager_table_view_controller.h"

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/core/missions/tvq_task_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/skin/skin_views.h"
#include "kestrel/core/skin/theme_colors.h"
#include "kestrel/core/skin/web_images.h"
#include "kestrel/core/statistics/tvq_game_statics_manager.h"
#include "kestrel/security/manager/tvq_auth_token_manager.h"
#include "kestrel/shell/login/tvq_login_view_controller.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/image/image.h"
#include "platform/ui/table/table_view.h"

namespace {

using UserPtr = std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel>;

std::string text(const ModelValue& value) { return value.isNil() ? std::string() : value.description(); }

bool isCurrentAccount(const UserPtr& user) {
  auto current = TVQGameUserAccountManager::sharedUserAccountManager()->currentUser();
  return user && current && text(user->account) == text(current->account);
}

}  // namespace

// ---- Cell ----

TVQAccountManagerTableViewCell::TVQAccountManagerTableViewCell(ui::TableViewCellStyle style,
                                                               std::string reuseIdentifier)
    : BaseTableViewCell(style, std::move(reuseIdentifier)) {
  auto content = contentView();
  avatarImageView_ = std::make_shared<ui::ImageView>(ui::Rect(15, 10, 72, 72));
  avatarImageView_->layer()->setCornerRadius(36);
  avatarImageView_->setClipsToBounds(true);
  avatarImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  plugImageView_ = std::make_shared<ui::ImageView>(ui::Rect(15, 10, 72, 72));
  plugImageView_->setContentMode(ui::ContentMode::Center);
  nickNameLabel_ = ui::Label::make();
  nickNameLabel_->setFont(ui::Font::system(16));
  nickNameLabel_->setTextColor(UIColorTVQUtilities::colorFromHexRGB("1b1b1b"));
  accountLabel_ = ui::Label::make();
  accountLabel_->setFont(ui::Font::system(13));
  accountLabel_->setTextColor(UIColorTVQUtilities::colorFromHexRGB("9f9f9f"));
  addAccountTipsLabel_ = ui::Label::make();
  addAccountTipsLabel_->setFont(ui::Font::system(16));
  addAccountTipsLabel_->setTextColor(UIColorTVQUtilities::colorFromHexRGB("1b1b1b"));
  accountCheckImageView_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 22, 22));
  accountCheckImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  for (const ui::ViewPtr& part : std::vector<ui::ViewPtr>{avatarImageView_, plugImageView_, nickNameLabel_,
                                                          accountLabel_, addAccountTipsLabel_, accountCheckImageView_}) {
    content->addSubview(part);
  }
  setSelectionStyle(ui::TableViewCellSelectionStyle::Default);
}

void TVQAccountManagerTableViewCell::layoutSubviews() {
  BaseTableViewCell::layoutSubviews();
  const double width = contentView()->bounds().width();
  nickNameLabel_->setFrame(ui::Rect(102, 24, width - 150, 22));
  accountLabel_->setFrame(ui::Rect(102, 50, width - 150, 18));
  addAccountTipsLabel_->setFrame(ui::Rect(102, 35, width - 150, 22));
  accountCheckImageView_->setFrame(ui::Rect(width - 37, 35, 22, 22));
}

void TVQAccountManagerTableViewCell::prepareForReuse() {
  BaseTableViewCell::prepareForReuse();
  avatarImageView_->setImage(nullptr);
  plugImageView_->setImage(nullptr);
  nickNameLabel_->setText("");
  accountLabel_->setText("");
  accountCheckImageView_->setImage(nullptr);
  addAccountTipsLabel_->setText("");
}

void TVQAccountManagerTableViewCell::setupItem(const std::any& item, const ui::IndexPath& indexPath) {
  BaseTableViewCell::setupItem(item, indexPath);
  const auto* user = std::any_cast<UserPtr>(&item);
  if (!user || !*user) return;
  plugImageView_->setImage(nullptr);
  addAccountTipsLabel_->setText("");
  std::string account = text((*user)->account);
  std::string name = text((*user)->uname);
  accountLabel_->setText(account);
  nickNameLabel_->setText(!name.empty() ? name : !account.empty() ? account : std::string("点击登录"));
  avatarImageView_->setHidden(false);
  auto placeholderView = UIImageViewAdditions::placeholderImageView(avatarImageView_);
  placeholderView->layer()->setCornerRadius(36);
  placeholderView->setClipsToBounds(true);
  UIViewAdditions::changeSkinIfNeededWithImageName(placeholderView, "avatar_placeholder");
  UIImageViewAdditions::setImageWithURLStringNewPlaceholderImage(avatarImageView_, (*user)->avatar_middle,
                                                                 UIViewAdditions::skinImageWithImageName("avatar_placeholder"));
  if (shouldInAccountManager) {
    setupAccountManagerWithItem(*user);
  } else {
    accountCheckImageView_->setImage(nullptr);
  }
}

void TVQAccountManagerTableViewCell::setupAccountManagerWithItem(const UserPtr& user) {
  accountCheckImageView_->setImage(isCurrentAccount(user) ? ui::Image::named("icon_check_account") : nullptr);
}

void TVQAccountManagerTableViewCell::updateAddAccount() {
  accountCheckImageView_->setImage(nullptr);
  avatarImageView_->setImage(nullptr);
  avatarImageView_->setHidden(true);
  nickNameLabel_->setText("");
  accountLabel_->setText("");
  plugImageView_->setImage(ui::Image::named("icon_plug"));
  addAccountTipsLabel_->setText("添加帐号");
}

// ---- Page ----

TVQAccountManagerTableViewController::TVQAccountManagerTableViewController() { loadMoreRefreshed = false; }

void TVQAccountManagerTableViewController::viewDidLoad() {
  TVQBasePullDownRefreshTableViewController::viewDidLoad();
  setEdgesForExtendedLayout(0);
  setTitle("帐号管理");
  auto table = tableView();
  table->setTableFooterView(std::make_shared<ui::View>());
  table->registerClass<TVQAccountManagerTableViewCell>(TVQAccountManagerTableViewCell::kReuseIdentifier);
  loadDataSource();
}

void TVQAccountManagerTableViewController::viewWillAppear(bool animated) {
  TVQBasePullDownRefreshTableViewController::viewWillAppear(animated);
  if (auto navigation = navigationController()) {
    navigation->setNavigationBarHidden(false, animated);
    navigation->view()->setBackgroundColor(ui::Color::white());
  }
}

void TVQAccountManagerTableViewController::loadDataSource() {
  users_ = TVQGameUserAccountManager::sharedUserAccountManager()->usersArray();
  tableView()->reloadData();
  endPullDownRefreshing();
}

long TVQAccountManagerTableViewController::numberOfRowsInSection(ui::TableView&, long) {
  return static_cast<long>(users_.size()) + 1;
}

std::optional<double> TVQAccountManagerTableViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                                    const ui::IndexPath&) {
  return TVQAccountManagerTableViewCell::kRowHeight;
}

ui::TableViewCellPtr TVQAccountManagerTableViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                  const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<TVQAccountManagerTableViewCell>(
      table.dequeueReusableCell(TVQAccountManagerTableViewCell::kReuseIdentifier, indexPath));
  if (!cell) cell = std::make_shared<TVQAccountManagerTableViewCell>();
  cell->setEditing(false);
  if (indexPath.row >= static_cast<long>(users_.size())) {
    cell->updateAddAccount();
  } else {
    cell->setupItem(std::any(users_[indexPath.row]), indexPath);
  }
  return cell;
}

bool TVQAccountManagerTableViewController::canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
  if (indexPath.row >= static_cast<long>(users_.size())) return false;
  return !isCurrentAccount(users_[indexPath.row]);
}

void TVQAccountManagerTableViewController::commitEditingStyle(ui::TableView& table,
                                                              ui::TableViewCellEditingStyle style,
                                                              const ui::IndexPath& indexPath) {
  if (style != ui::TableViewCellEditingStyle::Delete) return;
  if (indexPath.row < 0 || indexPath.row >= static_cast<long>(users_.size())) return;
  auto user = users_[indexPath.row];
  if (isCurrentAccount(user)) return;
  TVQGameUserAccountManager::sharedUserAccountManager()->deleteUser(user);
  TVQAuthTokenManager::sharedManager()->removeSesstionIDWithAccount(text(user->account));
  users_.erase(users_.begin() + indexPath.row);
  table.deleteRows({indexPath}, ui::TableViewRowAnimation::Fade);
  TVQGameStaticsManager::sharedManager()->event("MYID_DEL");
}

void TVQAccountManagerTableViewController::didSelectRowAtIndexPath(ui::TableView& table,
                                                                   const ui::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  if (indexPath.row >= static_cast<long>(users_.size())) {
    TVQGameStaticsManager::sharedManager()->event("ADD_ID_CLICK_COUNT");
    nvigationToAddAccount();
    return;
  }
  UIViewControllerAdditions::startLoadingHUDWithText(*this, "切换中...", true);
  std::weak_ptr<TVQAccountManagerTableViewController> weak =
      std::static_pointer_cast<TVQAccountManagerTableViewController>(shared_from_this());
  TVQGameUserAccountManager::sharedUserAccountManager()->switchCurrentUser(users_[indexPath.row], [weak](bool ok) {
    if (ok) TVQTaskManager::doTaskWithActionName("custom_dunmarsh_login");
    auto self = weak.lock();
    if (!self) return;
    if (ok) {
      TVQAuthTokenManager::sharedManager()->reloadCurrentSesstionID();
      self->tableView()->reloadData();
      TVQGameStaticsManager::sharedManager()->event("MYID_EXChange");
    }
    UIViewControllerAdditions::stopLoadingHUD(*self);
  });
}

void TVQAccountManagerTableViewController::nvigationToAddAccount() {
  std::weak_ptr<TVQAccountManagerTableViewController> weak =
      std::static_pointer_cast<TVQAccountManagerTableViewController>(shared_from_this());
  TVQLoginViewController::showLogin(
      std::static_pointer_cast<ui::ViewController>(shared_from_this()),
      [weak](bool logined) {
        auto self = weak.lock();
        if (!self || !logined) return;
        self->startPullDownRefreshing();
      },
      true);
}
