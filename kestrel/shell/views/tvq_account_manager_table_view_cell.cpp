/*
 * Lays out one account row and fills it from a user model. The constructor builds six subviews,
 * and layoutSubviews places the labels and the check mark against the content width. setupItem
 * fills the row from a user, adding the check mark only when shouldInAccountManager is set.
 * updateAddAccount turns the same cell into the add-account row. prepareForReuse blanks every
 * image and text, so a reused cell shows nothing from its earlier row.
 */
#include "kestrel/shell/views/tvq_account_manager_table_view_cell.h"

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/skin/skin_views.h"
#include "kestrel/core/skin/theme_colors.h"
#include "kestrel/core/skin/web_images.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/image/image.h"

namespace {

using AccountRowUser = std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel>;

// A nil value becomes empty text rather than its description.
std::string accountRowText(const ModelValue& value) { return value.isNil() ? std::string() : value.description(); }

}  // namespace

std::string TVQAccountManagerTableViewCell::accountOf(const AccountRowUser& user) {
  return user ? accountRowText(user->account) : std::string();
}

bool TVQAccountManagerTableViewCell::isCurrentAccount(const AccountRowUser& user) {
  auto current = TVQGameUserAccountManager::sharedUserAccountManager()->currentUser();
  // Users match by their account text only; a null user, or no logged-in user, never matches.
  return user && current && accountOf(user) == accountOf(current);
}

TVQAccountManagerTableViewCell::TVQAccountManagerTableViewCell(ui::TableViewCellStyle style,
                                                               std::string reuseIdentifier)
    : BaseTableViewCell(style, std::move(reuseIdentifier)) {
  auto content = contentView();
  // The avatar and the plug icon share the same 72-point frame at the left. A corner radius of 36,
  // half the side, makes the avatar round.
  avatarImageView_ = std::make_shared<ui::ImageView>(ui::Rect(15, 10, 72, 72));
  avatarImageView_->layer()->setCornerRadius(36);
  avatarImageView_->setClipsToBounds(true);
  avatarImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  // Centred and not scaled, so the plug icon keeps its own size inside the avatar's frame.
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
  // Labels start at x 102, which is 15 past the 15 + 72 avatar, and leave 150 of the width; on a
  // 375-wide content view each label is 225 wide. The check mark's 22 points end 15 before the
  // right edge. A y of 35 centres 22-high items in the 92-point row.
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
  const auto* user = std::any_cast<AccountRowUser>(&item);
  // Anything but a non-null user leaves the cell untouched, including any add-account content set
  // earlier.
  if (!user || !*user) return;
  // Clears the add-row parts in case updateAddAccount ran on this cell before.
  plugImageView_->setImage(nullptr);
  addAccountTipsLabel_->setText("");
  std::string account = accountRowText((*user)->account);
  std::string name = accountRowText((*user)->uname);
  accountLabel_->setText(account);
  // The name comes first, then the account, then the login prompt when both are empty.
  nickNameLabel_->setText(!name.empty() ? name : !account.empty() ? account : std::string("点击登录"));
  // Undoes the hiding that updateAddAccount does.
  avatarImageView_->setHidden(false);
  // The placeholder gets the same round clipping and the skin's avatar image, so the row looks
  // alike before and after the picture loads.
  auto placeholderView = UIImageViewAdditions::placeholderImageView(avatarImageView_);
  placeholderView->layer()->setCornerRadius(36);
  placeholderView->setClipsToBounds(true);
  UIViewAdditions::changeSkinIfNeededWithImageName(placeholderView, "avatar_placeholder");
  UIImageViewAdditions::setImageWithURLStringNewPlaceholderImage(avatarImageView_, (*user)->avatar_middle,
                                                                 UIViewAdditions::skinImageWithImageName("avatar_placeholder"));
  if (shouldInAccountManager) {
    setupAccountManagerWithItem(*user);
  } else {
    // Outside the account page the check mark is cleared, so a reused cell never shows one.
    accountCheckImageView_->setImage(nullptr);
  }
}

void TVQAccountManagerTableViewCell::setupAccountManagerWithItem(const AccountRowUser& user) {
  accountCheckImageView_->setImage(isCurrentAccount(user) ? ui::Image::named("icon_check_account") : nullptr);
}

void TVQAccountManagerTableViewCell::updateAddAccount() {
  // The avatar is hidden, not only cleared, so the plug icon in the same frame shows alone;
  // setupItem shows the avatar again.
  accountCheckImageView_->setImage(nullptr);
  avatarImageView_->setImage(nullptr);
  avatarImageView_->setHidden(true);
  nickNameLabel_->setText("");
  accountLabel_->setText("");
  plugImageView_->setImage(ui::Image::named("icon_plug"));
  addAccountTipsLabel_->setText("添加帐号");
}
