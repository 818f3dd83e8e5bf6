/*
 * Shows the current account's gift bags in pages, with one row per bag. Each row shows the bag's
 * code with a copy button, or an expired state. The page reuses the gift bag table controller with
 * a grouped style, its own row type and a taller fixed row height. loadDataSource asks for 10
 * entries at a time, offset by the current page, and keeps a reply only while listReplyHolds
 * accepts the generation taken when it asked. cellForRowAtIndexPath fills each row from
 * dataSource_ by row index.
 */
#include "kestrel/games/gifts/tvq_my_gift_bag_view_controller.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/additions/nsdate_additions.h"
#include "kestrel/core/common/failure_text.h"
#include "kestrel/core/models/tool_models.h"
#include "kestrel/core/network/request_serializers.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/core/skin/theme_colors.h"
#include "kestrel/core/skin/web_images.h"
#include "kestrel/games/data/tvq_game_game_data_source.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "platform/base/pasteboard.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/views/layer.h"
#include "platform/ui/window/screen.h"

namespace {

// A label with the system font at the given size and the given text colour.
std::shared_ptr<ui::Label> myGiftLabel(const ui::Rect& frame, double size, const ui::Color& colour) {
  auto label = ui::Label::make(frame);
  label->setFont(ui::Font::system(size));
  label->setTextColor(colour);
  return label;
}

}  // namespace

// ---- Row -----------------------------------------------------------------------------------

TVQGameMyGameGiftCell::TVQGameMyGameGiftCell(ui::TableViewCellStyle style, std::string reuse)
    : BaseTableViewCell(style, std::move(reuse)) {
  // The frame is set to the screen's width and the row height up front, so the subviews below are
  // placed against it before the table sizes the cell.
  const double width = ui::Screen::main().bounds().width();
  setFrame(ui::Rect(0, 0, width, TVQMyGiftBagViewController::kRowHeight));
  contentView()->setFrame(bounds());
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  // Grey at 160/255, about 0.63 white.
  const ui::Color grey = ui::Color::white(160.0 / 255);
  avatarImageView = std::make_shared<ui::ImageView>(ui::Rect(10, 10, 50, 50));
  avatarImageView->setImage(ui::Image::named("game_placeholder.png"));
  titleLabel = myGiftLabel(ui::Rect(67, 10, 172, 21), 14, ui::Color::white(0.151));
  subLabel1 = myGiftLabel(ui::Rect(67, 28.5, 250, 21), 12, grey);
  subLabel2 = myGiftLabel(ui::Rect(67, 45, 250, 21), 11, grey);
  copyCodeView = myGiftLabel(ui::Rect(67, 48, 175, 18), 11, grey);
  copyCodeView->setBackgroundColor(ui::Color::white(229.0 / 255));
  copyCodeView->setTextAlignment(ui::TextAlignment::Center);
  // The button starts where the code label ends: 67 + 175 = 242, so it spans x 242 to 294.
  copyBtn = ui::Button::make(ui::ButtonType::Custom, ui::Rect(copyCodeView->frame().maxX(), 48, 52, 18));
  copyBtn->setBackgroundColor(Configuration::mainTintColor());
  copyBtn->setTitle(std::string("复制"), ui::ControlState::Normal);
  copyBtn->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
  copyBtn->setTitleColor(ui::Color::white(1, 0.6), ui::ControlState::Highlighted);
  copyBtn->titleLabel()->setFont(ui::Font::system(11));
  copyBtn->addTarget([this](ui::Control&, const ui::Event*) { copyClicked(); }, ui::ControlEvent::TouchUpInside);
  // Right-aligned with a 10-point margin: on a 375-point-wide screen it spans x 315 to 365.
  operationButton = ui::Button::make(ui::ButtonType::Custom, ui::Rect(width - 60, 22, 50, 27));
  operationButton->setTitle(std::string("已领取"), ui::ControlState::Normal);
  operationButton->titleLabel()->setFont(ui::Font::system(11));
  operationButton->layer()->setBackgroundColor(UIColorTVQUtilities::colorFromHexRGB(std::string("dddddd")));
  operationButton->layer()->setCornerRadius(4);
  for (const ui::ViewPtr& view :
       std::vector<ui::ViewPtr>{avatarImageView, titleLabel, subLabel1, subLabel2, copyCodeView, copyBtn, operationButton}) {
    contentView()->addSubview(view);
  }
  // Until an item arrives, the row shows the disabled look and the placeholder texts.
  setupDisableStatus();
  titleLabel->setText("礼包");
  subLabel1->setText("兑换日期");
  subLabel2->setText("该礼包已过期");
}

void TVQGameMyGameGiftCell::setupNormalStatus() { GiftBagClaims::setupNormalStatus(*operationButton); }

void TVQGameMyGameGiftCell::setupDisableStatus() { GiftBagClaims::setupDisableStatus(*operationButton); }

// The item must hold a shared_ptr to a TVQGameGameGiftBagItem. Any other type, or a null one,
// leaves the row as it was, placeholders or a previous bag's content.
void TVQGameMyGameGiftCell::setupItem(const std::any& item, const ui::IndexPath& indexPath) {
  BaseTableViewCell::setupItem(item, indexPath);
  const auto* found = std::any_cast<std::shared_ptr<TVQGameGameGiftBagItem>>(&item);
  if (!found || !*found) return;
  const auto& bag = *found;
  UIImageViewAdditions::setImageWithURLString(avatarImageView, bag->img_url, ui::Image::named("game_placeholder.png"));
  titleLabel->setText(bag->title.description());
  copyCodeView->setText(bag->code.description());
  // The start and stop times are each formatted as year-month-day and joined by a hyphen.
  subLabel1->setText("兑换期限: " + NSDateAdditions::dateStringWithFormat(bag->start_time.doubleValue(), "yyyy-MM-dd") +
                     "-" + NSDateAdditions::dateStringWithFormat(bag->stop_time.doubleValue(), "yyyy-MM-dd"));
  // The look and the expiry text are reset on every fill, since a reused cell may carry a previous
  // bag's state.
  setupDisableStatus();
  subLabel2->setText("该礼包已过期");
  // A card_status of -2 counts as expired. It shows the operation button and the expiry text and
  // hides the code and the copy button. Any other status does the reverse.
  const bool expired = bag->card_status.longLongValue() == -2;
  operationButton->setHidden(!expired);
  subLabel2->setHidden(!expired);
  copyCodeView->setHidden(expired);
  copyBtn->setHidden(expired);
}

// Copies the code label's text as it is shown, then shows a window HUD.
void TVQGameMyGameGiftCell::copyClicked() {
  base::Pasteboard::general()->setString(copyCodeView->text());
  UIViewControllerAdditions::showHUDInWindow("复制成功");
}

// ---- Page ----------------------------------------------------------------------------------

TVQMyGiftBagViewController::TVQMyGiftBagViewController(ui::TableViewStyle)
    : TVQGameGiftBagTableViewController(ui::TableViewStyle::Grouped) {}

// The base setup runs first. Then the top content inset is zeroed while its other sides are kept,
// the scroll indicator insets are cleared, and every row gets the fixed height.
void TVQMyGiftBagViewController::viewDidLoad() {
  TVQGameGiftBagTableViewController::viewDidLoad();
  setTitle(std::string(kTitle));
  auto table = tableView();
  auto inset = table->contentInset();
  table->setContentInset(ui::EdgeInsets{0, inset.left, inset.bottom, inset.right});
  table->setScrollIndicatorInsets(ui::EdgeInsets{0, 0, 0, 0});
  table->setRowHeight(kRowHeight);
}

void TVQMyGiftBagViewController::viewWillAppear(bool animated) {
  TVQGameGiftBagTableViewController::viewWillAppear(animated);
  // The navigation bar is shown again on each appearance, whatever state an earlier page left it
  // in.
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
}

// Built once and then returned as the same view; it is not added to the table here.
const std::shared_ptr<ui::View>& TVQMyGiftBagViewController::headerView() {
  if (!headerView_) {
    const double width = ui::Screen::main().bounds().width();
    headerView_ = ui::View::make(ui::Rect(0, 0, width, kHeaderHeight));
    headerView_->setBackgroundColor(ui::Color::white(230.0 / 255));
    auto label = myGiftLabel(ui::Rect(39, 0, 200, kHeaderHeight), 15, ui::Color::white(0.264));
    label->setText(kTitle);
    auto icon = std::make_shared<ui::ImageView>(ui::Rect(10, 8, 20, 20));
    icon->setImage(ui::Image::named("icon_bag"));
    headerView_->addSubview(label);
    headerView_->addSubview(icon);
  }
  return headerView_;
}

void TVQMyGiftBagViewController::loadDataSource() {
  // Pages of 10: page 2 asks with offset 20 and count 10.
  nlohmann::json parameters = {{"c", 10}, {"offset", requestCurrentPage * 10}, {"filter", "1"}};
  // The token is sent only when one is stored; otherwise the request goes without it.
  if (auto token = loadToken()) parameters["_token"] = *token;
  std::weak_ptr<TVQMyGiftBagViewController> weak = std::static_pointer_cast<TVQMyGiftBagViewController>(self());
  // The load's generation is captured here. A reply is dropped when the controller is gone or a
  // later load has been asked for since.
  const ListPageRequest asked = listPageRequest(*this);
  TVQGameGameDataSource::shared()->getGameGiftBagListDataSourceRequestSerializer(
      BaseRequestSerializer::initRequestSerializerWithParameters(parameters, 1),
      [weak, asked](const std::shared_ptr<BaseResponseSerialization>& result, const std::optional<base::Error>& error) {
        auto me = weak.lock();
        if (!me || !listReplyHolds(*me, asked)) return;
        UIViewControllerAdditions::hideBlankView(*me);
        // The login-expired code gets a fixed message, while other errors show their failure text,
        // each with a different HUD flag.
        if (error && error->code == TVQGameGameDataSource::kLoginExpiredStatus) {
          UIViewControllerAdditions::showHUD(*me, "您的登入状态已过期，请重新登录!", false);
        } else if (error) {
          UIViewControllerAdditions::showHUD(*me, failureText(*error), true);
        } else if (result) {
          me->showGiftBags(result->dataSource);
        }
        // Every kept reply ends the pull-down refresh. The empty state then counts the list as
        // empty when dataSource holds nothing, and as failed on an error or a missing result.
        me->endPullDownRefreshing();
        UIViewControllerAdditions::showEmptyListState(*me, me->dataSource().empty(), error || !result, me->pullDownAgain());
      });
}

ui::TableViewCellPtr TVQMyGiftBagViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                       const ui::IndexPath& indexPath) {
  // A dequeued cell of another type casts to null, and a new gift cell is made instead.
  auto cell = std::dynamic_pointer_cast<TVQGameMyGameGiftCell>(table.dequeueReusableCell(TVQGameMyGameGiftCell::kReuseIdentifier));
  if (!cell) cell = std::make_shared<TVQGameMyGameGiftCell>(ui::TableViewCellStyle::Default, TVQGameMyGameGiftCell::kReuseIdentifier);
  // A row outside dataSource_ gets the cell without an item, showing whatever it already held.
  if (indexPath.row >= 0 && indexPath.row < static_cast<long>(dataSource_.size())) {
    cell->setupItem(dataSource_[static_cast<size_t>(indexPath.row)], indexPath);
  }
  return cell;
}
