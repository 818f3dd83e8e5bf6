/*
 * Builds the recharge screens in code: a list controller whose rows come from the fixed channel
 * table, with a balance header above them; a web page controller that loads the payment address
 * for the chosen channel; and a separate balance page. Selecting a row looks its channel up by row
 * index and pushes a payment page that carries the channel's resource and channel values plus the
 * game type. The payment page builds its address and sets the request before the web controller's
 * own viewDidLoad runs. The header and the balance page both switch between loading, error and
 * card states by hiding and showing their labels and stopping or starting their spinners.
 */
#include "kestrel/games/recharge/tvq_recharge_controller.h"

#include <cstdio>

#include "kestrel/core/additions/uiimage_additions.h"
#include "kestrel/core/common/account_session.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/core/skin/theme_colors.h"
#include "kestrel/uikit/cells/base_cells.h"
#include "platform/base/codec.h"
#include "platform/base/config.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/views/layer.h"
#include "platform/ui/window/screen.h"

namespace {

// The table registers its cell class under this identifier in viewDidLoad, and
// cellForRowAtIndexPath dequeues with the same one, so the two must stay equal.
constexpr const char* kRechargeCellIdentifier = "TVQRechargeSupplierCellID";

// Shared label factory for the header and the balance page: a system font of the given size, one
// colour and the starting text.
std::shared_ptr<ui::Label> rechargeLabel(const ui::Rect& frame, double size, const ui::Color& colour,
                                         const std::string& text) {
  auto label = ui::Label::make(frame);
  label->setFont(ui::Font::system(size));
  label->setTextColor(colour);
  label->setText(text);
  return label;
}

// "%02d<h>%02d<m>%02d<s>" of whole seconds.
std::string rechargeClock(int totalSeconds, const char* format) {
  // Hours are not capped at 24, and %02d is only a minimum width, so 100 hours prints as "100".
  // Example: 3725 gives hours 1, minutes 62 - 60 = 2, seconds 5, so "01时02分05秒" with the header's
  // format.
  const int hours = totalSeconds / 3600;
  const int minutes = totalSeconds / 60 - hours * 60;
  const int seconds = totalSeconds % 60;
  char text[64];
  std::snprintf(text, sizeof text, format, hours, minutes, seconds);
  return text;
}

}  // namespace

// ---- Header --------------------------------------------------------------------------------

std::shared_ptr<TVQRechargeHeaderView> TVQRechargeHeaderView::viewFromNib() {
  // Widths come from the main screen, not from the table the header is put in.
  const double width = ui::Screen::main().bounds().width();
  auto header = std::make_shared<TVQRechargeHeaderView>(ui::Rect(0, 0, width, kHeight));
  header->setBackgroundColor(Configuration::mainBackgroundColor());
  // The image is inset 10 points on every side, so for a 375-point screen it is 355 by 130.
  header->rechargeBg = std::make_shared<ui::ImageView>(ui::Rect(10, 10, width - 20, kHeight - 20));
  header->rechargeBg->setImage(ui::Image::named("recharge_background"));
  header->rechargeBg->setContentMode(ui::ContentMode::ScaleToFill);
  header->rechargeBg->setClipsToBounds(true);
  header->rechargeBg->layer()->setCornerRadius(6);
  header->addSubview(header->rechargeBg);

  // backView has the same frame as the background image, so its labels use coordinates inside the
  // card.
  header->backView = ui::View::make(ui::Rect(10, 10, width - 20, kHeight - 20));
  header->backView->setBackgroundColor(ui::Color::clear());
  const ui::Color white = ui::Color::white();
  const ui::Color faint = ui::Color::white(1, 0.8);
  header->cardName = rechargeLabel(ui::Rect(15, 12, 200, 20), 15, white, "玄石一卡通");
  // x = width - 135 with width 100 ends the label 15 points short of backView's right edge
  // (375-point screen: 240 to 340 inside a 355-wide card), mirroring the 15-point left margin.
  header->area = rechargeLabel(ui::Rect(width - 20 - 115, 12, 100, 20), 13, faint, "霜庭旧梦");
  header->area->setTextAlignment(ui::TextAlignment::Right);
  header->label = rechargeLabel(ui::Rect(15, 45, 200, 18), 12, faint, "帐户余额（点）");
  header->count = rechargeLabel(ui::Rect(15, 63, width - 50, 34), 28, white, "0");
  header->time = rechargeLabel(ui::Rect(15, 100, width - 50, 18), 12, faint, "剩余时长 00时00分00秒");
  // The five card labels live in backView, so hiding backView hides the whole card in one step
  // while the background image stays visible.
  for (const auto& label : {header->cardName, header->area, header->label, header->count, header->time}) {
    header->backView->addSubview(label);
  }
  header->addSubview(header->backView);

  // y = 150 / 2 - 10 = 65 with height 20 centres the message vertically in the header.
  header->netWorkErrorLabel = rechargeLabel(ui::Rect(10, kHeight / 2 - 10, width - 20, 20), 14, white,
                                            "网络不给力，余额暂时无法查看");
  header->netWorkErrorLabel->setTextAlignment(ui::TextAlignment::Center);
  header->netWorkErrorLabel->setHidden(true);
  header->addSubview(header->netWorkErrorLabel);
  header->activityIndicatorView = ui::ActivityIndicatorView::make(ui::ActivityIndicatorStyle::White);
  // The spinner sits at the header's centre, where the error label also sits; hidesWhenStopped
  // means stopping it also removes it from view.
  header->activityIndicatorView->setCenter(ui::Point(width / 2, kHeight / 2));
  header->activityIndicatorView->setHidesWhenStopped(true);
  header->addSubview(header->activityIndicatorView);
  return header;
}

void TVQRechargeHeaderView::startRequest() {
  // Loading state: the error and the card are hidden together so only the spinner shows.
  netWorkErrorLabel->setHidden(true);
  activityIndicatorView->startAnimating();
  backView->setHidden(true);
}

void TVQRechargeHeaderView::setNetworkError() {
  // Error state: the spinner stops and hides, and the card stays hidden behind the message.
  activityIndicatorView->stopAnimating();
  netWorkErrorLabel->setHidden(false);
  backView->setHidden(true);
}

std::string TVQRechargeHeaderView::timeFormatted(int totalSeconds) {
  return rechargeClock(totalSeconds, "%02d时%02d分%02d秒");
}

// ---- Supplier row --------------------------------------------------------------------------

TVQRechargeSupplierCell::TVQRechargeSupplierCell(ui::TableViewCellStyle style, std::string reuse)
    : ui::TableViewCell(style, std::move(reuse)) {
  const double width = ui::Screen::main().bounds().width();
  setFrame(ui::Rect(0, 0, width, kCellHeight));
  contentView()->setFrame(bounds());
  // y 13 with height 30 centres the icon in the 56-point row, and the title starts at 58 = 15 + 30
  // + 13.
  icon = std::make_shared<ui::ImageView>(ui::Rect(15, 13, 30, 30));
  icon->setContentMode(ui::ContentMode::ScaleAspectFit);
  // The title spans the full row height, so its text is placed vertically by the label rather than
  // by the frame.
  title = rechargeLabel(ui::Rect(58, 0, width - 100, kCellHeight), 15, ui::Color::white(0.2), "");
  contentView()->addSubview(icon);
  contentView()->addSubview(title);
  setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
  setExclusiveTouch(true);
  UITableViewCellTVQUtilities::setSelectedBackGround(*this);
}

void TVQRechargeSupplierCell::setImage(const std::string& imageName, const std::string& titleText) {
  icon->setImage(ui::Image::named(imageName));
  title->setText(titleText);
}

// ---- List ----------------------------------------------------------------------------------

const std::vector<TVQRechargeController::Channel>& TVQRechargeController::channels() {
  // The static local is built once on first call; the row index in the table is the index into
  // this vector, so order here is display order.
  static const std::vector<Channel> list = {
      {"recharge_payfor.png", "支付宝网页版", "alipay91/selectalipay91", "87_2"},
      {"recharge_bankpay.png", "银行卡充值", "bank/selectbank", "87_2"},
      {"recharge_dunmarsh.png", "玄石一卡通", "kcard/selectkcard", "87_2"},
      {"recharge_phonecash.png", "手机卡充值", "mcard/selectmcard", "88"},
  };
  return list;
}

void TVQRechargeController::viewDidLoad() {
  TVQBaseViewController::viewDidLoad();
  setTitle(std::string(kTitle));
  view()->setBackgroundColor(Configuration::mainBackgroundColor());
  tableView_ = ui::TableView::make(view()->bounds(), ui::TableViewStyle::Plain);
  tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleSize);
  tableView_->setBackgroundColor(Configuration::mainBackgroundColor());
  tableView_->registerClass<TVQRechargeSupplierCell>(kRechargeCellIdentifier);
  // shared_from_this requires the controller to already be owned by a std::shared_ptr when
  // viewDidLoad runs; otherwise it throws std::bad_weak_ptr.
  auto me = std::static_pointer_cast<TVQRechargeController>(shared_from_this());
  tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
  tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
  // The header is built with the screen width and kept in headerView_ so callers can drive its
  // loading and error states.
  headerView_ = TVQRechargeHeaderView::viewFromNib();
  tableView_->setTableHeaderView(headerView_);
  tableView_->setTableFooterView(ui::View::make(ui::Rect()));
  view()->addSubview(tableView_);
}

long TVQRechargeController::numberOfRowsInSection(ui::TableView&, long) { return static_cast<long>(channels().size()); }

ui::TableViewCellPtr TVQRechargeController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<TVQRechargeSupplierCell>(table.dequeueReusableCell(kRechargeCellIdentifier));
  // A fallback for when dequeueing yields nothing or a cell of another class.
  if (!cell) cell = std::make_shared<TVQRechargeSupplierCell>(ui::TableViewCellStyle::Default, kRechargeCellIdentifier);
  // at() throws on a row outside the four channels instead of reading past the vector.
  const auto& row = channels().at(static_cast<size_t>(indexPath.row));
  cell->setImage(row.icon, row.title);
  return cell;
}

std::optional<double> TVQRechargeController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  // Every row has the same fixed height, matching the frame the cell gives itself.
  return TVQRechargeSupplierCell::cellHeight();
}

void TVQRechargeController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  // The row is deselected before the range check, so even an ignored row loses its highlight.
  table.deselectRowAtIndexPath(indexPath, true);
  if (indexPath.row < 0 || indexPath.row >= static_cast<long>(channels().size())) return;
  const auto& row = channels()[static_cast<size_t>(indexPath.row)];
  // Only resource and channel vary by row; kGameType is the same for every channel.
  auto page = TVQRechargeCenterViewController::initWithResource(row.resource, row.channel, kGameType);
  // Without a navigation controller the new page is dropped and nothing is shown.
  if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

// ---- Payment page --------------------------------------------------------------------------

std::shared_ptr<TVQRechargeCenterViewController> TVQRechargeCenterViewController::initWithResource(
    std::string resource, std::string channel, std::string gameType) {
  auto page = std::make_shared<TVQRechargeCenterViewController>();
  page->resource = std::move(resource);
  page->channel = std::move(channel);
  page->gameType = std::move(gameType);
  return page;
}

std::string TVQRechargeCenterViewController::baseAddress() {
  // A configured value is used as is; otherwise "recharge" is appended directly to the pages
  // service address.
  if (auto base = base::Config::get(kBaseAddressSetting)) return *base;
  return base::Config::serviceAddress("pages") + "recharge";
}

std::string TVQRechargeCenterViewController::paymentAddress() const {
  // Every value is percent-encoded: an account name or a resource may hold "&", "#" or "=".
  auto value = [](const std::string& text) { return base::codec::percentEncode(text); };
  // Query order is r, game, channel, account; with nobody logged in the account value is empty but
  // the key is still sent.
  return baseAddress() + "/?r=" + value(resource) + "&game=" + value(gameType) + "&channel=" + value(channel) +
         "&account=" + value(AccountSession::currentAccountName().value_or(""));
}

void TVQRechargeCenterViewController::viewDidLoad() {
  net::Request request;
  // The request must be set before ActivityWebViewController::viewDidLoad runs so that it is
  // already in place when that method executes.
  request.url = paymentAddress();
  setRequest(request);
  ActivityWebViewController::viewDidLoad();
  setTitle(std::string(kTitle));
}

// ---- Balance page --------------------------------------------------------------------------

void TVQBalanceViewController::viewDidLoad() {
  TVQBaseViewController::viewDidLoad();
  setTitle(std::string(kTitle));
  const double width = view()->bounds().width();
  view()->setBackgroundColor(Configuration::mainBackgroundColor());
  coinBg = std::make_shared<ui::ImageView>(ui::Rect(0, 0, width, 180));
  // The gradient image is drawn at coinBg's bounds, so it is made after the 180-point frame is
  // set.
  coinBg->setImage(UIImageTVQUtilities::imageWithGradientColors(
      {UIColorTVQUtilities::colorFromHexRGB(std::string("f25133")),
       UIColorTVQUtilities::colorFromHexRGB(std::string("da1c12"))},
      coinBg->bounds()));
  view()->addSubview(coinBg);
  const ui::Color white = ui::Color::white();
  const ui::Color faint = ui::Color::white(1, 0.8);
  cardName = rechargeLabel(ui::Rect(15, 15, width - 30, 20), 15, white, "玄石一卡通");
  // The caption is not kept as a member, so the loading and error methods never hide it.
  auto caption = rechargeLabel(ui::Rect(15, 40, width - 30, 18), 12, faint, "帐户余额（点）");
  view()->addSubview(caption);
  count = rechargeLabel(ui::Rect(15, 60, width - 30, 40), 34, white, "0");
  time = rechargeLabel(ui::Rect(15, 110, width - 30, 20), 13, faint, "剩余时长 00:00:00");
  // The two error labels take the same area as count and time (y 60 to 130), so showNetError hides
  // those to avoid overlap.
  netError1 = rechargeLabel(ui::Rect(15, 60, width - 30, 24), 16, white, "网络不给力");
  netError2 = rechargeLabel(ui::Rect(15, 88, width - 30, 20), 13, faint, "余额暂时无法查看，请稍后再试");
  for (const auto& label : {cardName, count, time, netError1, netError2}) view()->addSubview(label);
  netError1->setHidden(true);
  netError2->setHidden(true);
  activity1 = ui::ActivityIndicatorView::make(ui::ActivityIndicatorStyle::White);
  // activity1 sits at y 80, the middle of the count label (60 to 100), and activity2 at y 120, the
  // middle of the time label (110 to 130).
  activity1->setCenter(ui::Point(width / 2, 80));
  activity2 = ui::ActivityIndicatorView::make(ui::ActivityIndicatorStyle::White);
  activity2->setCenter(ui::Point(width / 2, 120));
  for (const auto& spinner : {activity1, activity2}) {
    spinner->setHidesWhenStopped(true);
    view()->addSubview(spinner);
  }
}

void TVQBalanceViewController::showLoading() {
  // Every state label is hidden, so only the card name, the caption and the spinners show while
  // loading.
  for (const auto& label : {count, time, netError1, netError2}) label->setHidden(true);
  activity1->startAnimating();
  activity2->startAnimating();
}

void TVQBalanceViewController::hideLoading() {
  netError1->setHidden(true);
  netError2->setHidden(true);
  activity1->stopAnimating();
  activity2->stopAnimating();
  // Undoes showLoading: spinners stop and the balance labels come back, with the error labels
  // hidden.
  count->setHidden(false);
  time->setHidden(false);
}

void TVQBalanceViewController::showNetError() {
  // The error labels replace count and time; the spinners are not touched here.
  netError1->setHidden(false);
  netError2->setHidden(false);
  count->setHidden(true);
  time->setHidden(true);
}

std::string TVQBalanceViewController::timeFormatted(int totalSeconds) {
  // Example: 59 seconds gives "00:00:59".
  return rechargeClock(totalSeconds, "%02d:%02d:%02d");
}
