/*
 * Provides three gift-bag table rows and registers the builders that make them by name. Each
 * loadNib call instantiates the last view its builder returns; the builder creates the subviews in
 * code and stores them in the cell's weak outlets. The "我的礼包" row shows text set through its
 * setters and copies its lower line. The claimable bag row draws its state from a detail item. Its
 * claim button requests an activation code, marks the bag claimed, posts
 * kGiftBagReloadNotification with the bag's id and code for the lists, and redraws the row if it
 * still exists.
 */
#include "kestrel/games/gifts/gift_code_cells.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/common/account_session.h"
#include "kestrel/core/common/tvq_game_common.h"
#include "kestrel/core/models/tool_models.h"
#include "kestrel/core/network/request_serializers.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/core/skin/web_images.h"
#include "kestrel/core/helpers/reply_page.h"
#include "kestrel/games/data/tvq_game_game_data_source.h"
#include "kestrel/games/gifts/tvq_my_gift_bag_view_controller.h"
#include "kestrel/uikit/controls/control_request.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "platform/base/notification_center.h"
#include "platform/base/pasteboard.h"
#include "platform/ui/controllers/nib.h"
#include "platform/ui/geometry/path.h"
#include "platform/ui/views/layer.h"
#include "platform/ui/window/screen.h"

namespace {

// Builds a label with the given frame, system font size and text colour.
std::shared_ptr<ui::Label> giftCellLabel(const ui::Rect& frame, double size, const ui::Color& colour) {
  auto label = ui::Label::make(frame);
  label->setFont(ui::Font::system(size));
  label->setTextColor(colour);
  return label;
}

// A layout file's row: the screen's width, `height` high, a white content view.
template <class Cell>
std::shared_ptr<Cell> giftNibRow(std::shared_ptr<Cell> cell, double height) {
  // The content view is given the cell's full bounds, so subviews placed by absolute x line up
  // with the cell.
  cell->setFrame(ui::Rect(0, 0, ui::Screen::main().bounds().width(), height));
  cell->contentView()->setFrame(cell->bounds());
  cell->contentView()->setBackgroundColor(ui::Color::white());
  return cell;
}

// "复制" in white on the theme tint.
std::shared_ptr<ui::Button> giftCopyButton(const ui::Rect& frame, double fontSize) {
  auto copy = ui::Button::make(ui::ButtonType::Custom, frame);
  copy->setBackgroundColor(Configuration::mainTintColor());
  copy->setTitle(std::string("复制"), ui::ControlState::Normal);
  copy->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
  copy->titleLabel()->setFont(ui::Font::system(fontSize));
  return copy;
}

// Widens the row to the screen width after it is loaded from its layout file, keeping its height.
void giftCellScreenWide(ui::View& cell) {
  auto frame = cell.frame();
  frame.size.width = ui::Screen::main().bounds().width();
  cell.setFrame(frame);
}

}  // namespace

// ---- A section of card information --------------------------------------------------------------

std::shared_ptr<TVQGiftBagDetailCell> TVQGiftBagDetailCell::loadNib() {
  // The builder returns exactly one view, so the last view is the cell.
  return ui::Nib::instantiateLast<TVQGiftBagDetailCell>(kNibName);
}

void TVQGiftBagDetailCell::setCellWithTitle(const std::string& title, const std::string& detail) {
  // Outlets are weak; if a label no longer exists, its text is skipped.
  if (auto label = titleLabel.lock()) label->setText(title);
  if (auto label = detaiLabel.lock()) label->setText(detail);
}

// ---- "我的礼包"'s row from its layout file ----------------------------------------------------

TVQGameMyGameGiftCell::TVQGameMyGameGiftCell(NibForm) : BaseTableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {}

std::shared_ptr<TVQGameMyGameGiftCell> TVQGameMyGameGiftCell::loadNib() {
  return ui::Nib::instantiateLast<TVQGameMyGameGiftCell>(kNibName);
}

void TVQGameMyGameGiftCell::awakeFromNib() {
  BaseTableViewCell::awakeFromNib();
  // Shows the placeholder until setGameImageStr sets a named image.
  if (auto picture = gameAvatarImage.lock()) picture->setImage(ui::Image::named("game_placeholder.png"));
  giftCellScreenWide(*this);
}

void TVQGameMyGameGiftCell::setGameImageStr(const std::string& name) {
  gameImageStr_ = name;
  if (auto picture = gameAvatarImage.lock()) picture->setImage(ui::Image::named(name));
}

void TVQGameMyGameGiftCell::setGameName(const std::string& name) {
  gameName_ = name;
  if (auto label = nameLabel.lock()) label->setText(name);
}

void TVQGameMyGameGiftCell::setUpStr(const std::string& text) {
  upStr_ = text;
  if (auto label = subTitle_up.lock()) label->setText(text);
}

void TVQGameMyGameGiftCell::setDownStr(const std::string& text) {
  downStr_ = text;
  if (auto label = subTitle_down.lock()) label->setText(text);
}

void TVQGameMyGameGiftCell::copyCodeClicked() {
  // Copies whatever text the lower line shows, which is expected to be the code.
  if (auto label = subTitle_down.lock()) base::Pasteboard::general()->setString(label->text());
}

// ---- A bag with its own claim -------------------------------------------------------------------

std::shared_ptr<TVQGameMyGameGiftDetailCell> TVQGameMyGameGiftDetailCell::loadNib() {
  return ui::Nib::instantiateLast<TVQGameMyGameGiftDetailCell>(kNibName);
}

// Relies on the cell being owned by a shared_ptr, which the nib builder provides.
std::shared_ptr<TVQGameMyGameGiftDetailCell> TVQGameMyGameGiftDetailCell::self() {
  return std::static_pointer_cast<TVQGameMyGameGiftDetailCell>(shared_from_this());
}

void TVQGameMyGameGiftDetailCell::awakeFromNib() {
  ui::TableViewCell::awakeFromNib();
  if (auto picture = avatarImageView.lock()) {
    picture->layer()->setCornerRadius(4);
    picture->setClipsToBounds(true);
  }
  if (auto button = getCodeBtn.lock()) button->layer()->setCornerRadius(4);
  if (auto button = duplicatingButton.lock()) {
    button->layer()->setCornerRadius(5);
    // Only the right corners are rounded, because the copy button sits flush against the code
    // label on its left (its x is the label's maxX).
    button->layer()->setMaskedCorners(ui::kCornerTopRight | ui::kCornerBottomRight);
    button->setClipsToBounds(true);
  }
  giftCellScreenWide(*this);
}

void TVQGameMyGameGiftDetailCell::setDetailItem(std::shared_ptr<TVQGameGameGiftBagDetailItem> item) {
  detailItem_ = std::move(item);
  // A null item is stored, but the row keeps whatever it showed before.
  if (!detailItem_) return;
  setGameImageStr(detailItem_->img_url.description());
  setGameName(detailItem_->game_name.description());
  setCodeStr(detailItem_->code.description());
  // setUserGet chooses between the claim button and the code with its copy button; the title below
  // is set even when the button ends up hidden.
  setUserGet(detailItem_->user_get);
  auto button = getCodeBtn.lock();
  if (!button) return;
  // A non-zero card_status disables the button: -3 shows "已领完", -2 "已结束", -1 "未开始", and any other
  // value, e.g. 5, shows "已领取". A status of 0 depends on user_get.
  const long long status = detailItem_->card_status.longLongValue();
  if (status != 0) {
    setupDisableStatus();
    button->setTitle(std::string(status == -3   ? "已领完"
                                 : status == -2 ? "已结束"
                                 : status == -1 ? "未开始"
                                                : "已领取"),
                     ui::ControlState::Normal);
    button->setEnabled(false);
  } else if (detailItem_->user_get) {
    // Disabled without calling setupDisableStatus; setUserGet has already hidden this button.
    button->setTitle(std::string("已领取"), ui::ControlState::Normal);
    button->setEnabled(false);
  } else {
    setupNormalStatus();
    button->setTitle(std::string("领取"), ui::ControlState::Normal);
    button->setEnabled(true);
  }
}

void TVQGameMyGameGiftDetailCell::setGameImageStr(const std::string& url) {
  gameImageStr_ = url;
  // Loads the image from the URL and shows the placeholder until it arrives.
  UIImageViewAdditions::setImageWithURLString(avatarImageView.lock(), ModelValue(url),
                                              ui::Image::named("game_placeholder.png"));
}

void TVQGameMyGameGiftDetailCell::setGameName(const std::string& name) {
  gameName_ = name;
  if (auto label = nameLabel.lock()) label->setText(name);
}

void TVQGameMyGameGiftDetailCell::setCodeStr(const std::string& code) {
  codeStr_ = code;
  if (auto label = codeLabel.lock()) label->setText(code);
}

void TVQGameMyGameGiftDetailCell::setUserGet(bool userGet) {
  if (auto button = getCodeBtn.lock()) button->setHidden(userGet);
  if (auto button = CodeCopyBtn.lock()) button->setHidden(!userGet);
  if (auto label = codeLabel.lock()) label->setHidden(!userGet);
}

void TVQGameMyGameGiftDetailCell::setGiftStatus(const std::string& status) {
  giftStatus_ = status;
  // Only a status text of value 1 hides the claim button; other values leave it as it is.
  if (auto button = getCodeBtn.lock(); button && textIntegerValue(status) == 1) button->setHidden(true);
}

void TVQGameMyGameGiftDetailCell::setupNormalStatus() {
  if (auto button = getCodeBtn.lock()) {
    // Shared claim styling first, then a 1-point border on top of it.
    GiftBagClaims::setupNormalStatus(*button);
    button->layer()->setBorderWidth(1);
  }
}

void TVQGameMyGameGiftDetailCell::setupDisableStatus() {
  if (auto button = getCodeBtn.lock()) {
    GiftBagClaims::setupDisableStatus(*button);
    button->layer()->setBorderWidth(1);
  }
}

void TVQGameMyGameGiftDetailCell::copyBtnClicked() {
  if (auto label = codeLabel.lock()) base::Pasteboard::general()->setString(label->text());
}

void TVQGameMyGameGiftDetailCell::getGiftBtnClicked() { getUserActivityCodeWithItem(detailItem_); }

// Uses the same token source as the gift bag page.
std::optional<std::string> TVQGameMyGameGiftDetailCell::loadToken() {
  return TVQGameGiftBagTableViewController::loadToken();
}

void TVQGameMyGameGiftDetailCell::getUserActivityCodeWithItem(const std::shared_ptr<TVQGameGameGiftBagDetailItem>& item) {
  // A bag without an id has nothing to claim.
  if (!item || item->giftBagId.isNil() || item->giftBagId.description().empty()) return;
  auto token = loadToken();
  if (!token) {
    // Without a token, only the login check runs; its result is ignored, so the claim is not
    // retried after login.
    TVQGameCommon::checkLoginStatusCompletion([](bool) {}, container);
    return;
  }
  // The spinner lets touches through: a claim of this bag still out takes no second tap.
  auto pass = GiftBagClaims::hold(ControlRequest::hold(*this, item->giftBagId.description()), item->giftBagId.description());
  if (!pass) return;
  nlohmann::json parameters = {{"card_id", item->giftBagId.description()}, {"_token", *token}};
  // The container is captured now, so the HUD that starts here is the one that stops, even if the
  // cell changes containers.
  auto page = container;
  if (page) UIViewControllerAdditions::startLoadingHUDWithText(*page, "领取中...", true);
  std::weak_ptr<TVQGameMyGameGiftDetailCell> weak = self();
  TVQGameGameDataSource::shared()->getGameUserActivateCodeDataSourceRequestSerializer(
      BaseRequestSerializer::initRequestSerializerWithParameters(parameters, 1),
      [weak, page, item, pass](const std::shared_ptr<BaseResponseSerialization>& result,
                               const std::optional<base::Error>& error) {
        // The pass is released before any other step, so a bag can be claimed again after both
        // failure and success.
        pass.release();
        if (page) UIViewControllerAdditions::stopLoadingHUD(*page);
        // On error, only the error text is shown; the item and row stay unchanged.
        if (error) return GiftBagClaims::showErrorText(error);
        // Another account's claim marks no bag in the lists now shown to the current one.
        if (!ReplyPage::askedAccountIsCurrent()) return;
        // The code is read only if dataSource holds a std::string; otherwise the bag is still
        // marked claimed and keeps its old code.
        const auto* code = result ? std::any_cast<std::string>(&result->dataSource) : nullptr;
        item->user_get = true;
        // The code is kept with the bag: the row shows it with its copy button from now on.
        if (code) item->code = *code;
        // The gift bag lists know a bag by its id, claimed and with its code.
        auto bag = std::make_shared<TVQGameGameGiftBagItem>();
        bag->giftBagId = item->giftBagId;
        bag->user_get = true;
        bag->code = item->code;
        // The notification carries a new bag item, not the detail item, with just the id, the
        // claimed flag and the code.
        base::NotificationCenter::defaultCenter().post(kGiftBagReloadNotification, nullptr, {{"item", bag}});
        // A cell that has gone away is skipped; the item itself was updated above in any case.
        if (auto cell = weak.lock()) cell->setDetailItem(item);
        // Shows the code in the success message, or nothing after "激活码：" when the reply had no
        // code.
        UIViewControllerAdditions::showHUDInWindow("领取成功，请注意查收\n激活码：" + (code ? *code : std::string()));
      });
}

// ---- Layout files -------------------------------------------------------------------------------

void registerGiftCodeCellNibs() {
  ui::Nib::registerBuilder(TVQGiftBagDetailCell::kNibName, [](const std::shared_ptr<ui::Responder>&) {
    auto cell = giftNibRow(std::make_shared<TVQGiftBagDetailCell>(), 64);
    // The labels keep 15-point margins on both sides. Example: a 375-wide screen gives labels 345
    // wide.
    const double width = cell->bounds().width() - 30;
    auto title = giftCellLabel(ui::Rect(15, 8, width, 20), 15, ui::Color::white(0.2));
    title->setFont(ui::Font::boldSystem(15));
    auto detail = giftCellLabel(ui::Rect(15, 32, width, 24), 14, ui::Color::white(0.5));
    // Any number of lines, and the label grows with the row's height.
    detail->setNumberOfLines(0);
    detail->setAutoresizingMask(ui::Autoresizing::FlexibleHeight);
    cell->contentView()->addSubview(title);
    cell->contentView()->addSubview(detail);
    cell->titleLabel = title;
    cell->detaiLabel = detail;
    return std::vector<ui::ViewPtr>{cell};
  });

  ui::Nib::registerBuilder(TVQGameMyGameGiftCell::kNibName, [](const std::shared_ptr<ui::Responder>&) {
    auto cell = giftNibRow(std::make_shared<TVQGameMyGameGiftCell>(TVQGameMyGameGiftCell::NibForm{}),
                           TVQMyGiftBagViewController::kRowHeight);
    const double width = cell->bounds().width();
    auto picture = ui::ImageView::make(ui::Rect(10, 12, 50, 50));
    auto name = giftCellLabel(ui::Rect(70, 10, width - 80, 20), 14, ui::Color::white(0.151));
    auto up = giftCellLabel(ui::Rect(70, 31, width - 80, 16), 12, ui::Color::white(160.0 / 255));
    // The lower line ends 140 from the right edge to leave room for the copy button. Example: at
    // width 375 it spans 70–305 and the button spans 313–365.
    auto down = giftCellLabel(ui::Rect(70, 50, width - 140, 16), 11, ui::Color::white(160.0 / 255));
    auto copy = giftCopyButton(ui::Rect(width - 62, 48, 52, 20), 11);
    std::weak_ptr<TVQGameMyGameGiftCell> weak = cell;
    copy->addTarget(
        [weak](ui::Control&, const ui::Event*) {
          if (auto row = weak.lock()) row->copyCodeClicked();
        },
        ui::ControlEvent::TouchUpInside);
    for (const ui::ViewPtr& view : std::vector<ui::ViewPtr>{picture, name, up, down, copy}) {
      cell->contentView()->addSubview(view);
    }
    cell->gameAvatarImage = picture;
    cell->nameLabel = name;
    cell->subTitle_up = up;
    cell->subTitle_down = down;
    return std::vector<ui::ViewPtr>{cell};
  });

  ui::Nib::registerBuilder(TVQGameMyGameGiftDetailCell::kNibName, [](const std::shared_ptr<ui::Responder>&) {
    auto cell = giftNibRow(std::make_shared<TVQGameMyGameGiftDetailCell>(), TVQGameMyGameGiftDetailCell::kRowHeight);
    const double width = cell->bounds().width();
    auto picture = ui::ImageView::make(ui::Rect(10, 12, 50, 50));
    picture->setContentMode(ui::ContentMode::ScaleAspectFill);
    auto name = giftCellLabel(ui::Rect(70, 12, width - 150, 20), 14, ui::Color::white(0.151));
    // The code label and the copy button together end at width-62, while the claim button starts
    // at width-70. They overlap by 8 points, but setUserGet shows only one side at a time.
    auto code = giftCellLabel(ui::Rect(70, 40, width - 187, 22), 12, ui::Color::white(126.0 / 255));
    code->setBackgroundColor(ui::Color::white(223.0 / 255));
    code->setTextAlignment(ui::TextAlignment::Center);
    auto copy = giftCopyButton(ui::Rect(code->frame().maxX(), 40, 55, 22), 12);
    auto claim = ui::Button::make(ui::ButtonType::Custom, ui::Rect(width - 70, 24, 55, 27));
    claim->titleLabel()->setFont(ui::Font::system(12));
    claim->setTitle(std::string("领取"), ui::ControlState::Normal);
    std::weak_ptr<TVQGameMyGameGiftDetailCell> weak = cell;
    copy->addTarget(
        [weak](ui::Control&, const ui::Event*) {
          if (auto row = weak.lock()) row->copyBtnClicked();
        },
        ui::ControlEvent::TouchUpInside);
    claim->addTarget(
        [weak](ui::Control&, const ui::Event*) {
          if (auto row = weak.lock()) row->getGiftBtnClicked();
        },
        ui::ControlEvent::TouchUpInside);
    for (const ui::ViewPtr& view : std::vector<ui::ViewPtr>{picture, name, code, copy, claim}) {
      cell->contentView()->addSubview(view);
    }
    cell->avatarImageView = picture;
    cell->nameLabel = name;
    cell->codeLabel = code;
    // Both outlets point to the same button: duplicatingButton is used for its corner styling and
    // CodeCopyBtn for its visibility.
    cell->duplicatingButton = copy;
    cell->CodeCopyBtn = copy;
    cell->getCodeBtn = claim;
    return std::vector<ui::ViewPtr>{cell};
  });
}
