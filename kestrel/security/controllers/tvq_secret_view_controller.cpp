/*
 * Runs the token secret page: a serial line above a grouped table whose switch section holds the
 * account binding and the trade dynamic password, and whose token section holds the clock
 * calibration row and a row that opens the unbind page on the web. getStatus asks the token
 * manager for both flags. Each switch goes through the passport session gate first, then the bind,
 * unbind or trade-lock call, whose answer sets the flags and reloads the table. isBinding_ and
 * isTrading_ make a row show its spinner, and statusKnown_ decides between the switch and the
 * not-known button. A later token fetch refreshes the serial and asks the status again.
 */
#include "kestrel/security/controllers/tvq_secret_view_controller.h"

#include "kestrel/core/additions/nsdate_additions.h"
#include "kestrel/core/helpers/fetch_again.h"
#include "kestrel/core/helpers/reply_page.h"
#include "kestrel/core/missions/tvq_task_manager.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/core/skin/theme_colors.h"
#include "kestrel/core/statistics/tvq_game_statics_manager.h"
#include "kestrel/core/views/block_alerts.h"
#include "kestrel/core/views/table_additions.h"
#include "kestrel/security/views/security_notices.h"
#include "kestrel/security/controllers/tvq_passport_session_gate.h"
#include "kestrel/security/manager/tvq_auth_token_manager.h"
#include "kestrel/security/token/auth_app.h"
#include "kestrel/security/views/tvq_login_verify_alert_view.h"
#include "kestrel/uikit/cells/base_cells.h"
#include "kestrel/uikit/navigation/tvq_game_navigation_manager.h"
#include "platform/ui/text/text_measure.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/screen.h"

namespace {

// Room above the table for the serial label, which sits at y 20 with height 24; the table starts
// at this offset and loses the same amount of height.
constexpr double kHeaderHeight = 64;
const ui::Color kTextGrey = ui::Color::white(1.0 / 3);

}  // namespace

// ---- TVQBindCell -----------------------------------------------------------------------------------------

std::shared_ptr<TVQBindCell> TVQBindCell::make() {
  // build runs after make_shared because it takes a weak pointer to the cell through sharedAs for
  // its tap and switch handlers.
  auto cell = std::make_shared<TVQBindCell>();
  cell->build();
  return cell;
}

void TVQBindCell::build() {
  // Starts at the screen's width and kCellHeight, so the cell has a usable size before the table
  // sizes it.
  setFrame(ui::Rect(0, 0, ui::Screen::main().bounds().size.width, kCellHeight));
  setExclusiveTouch(true);
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  titleLabel_ = ui::Label::make();
  titleLabel_->setFont(ui::Font::system(16));
  titleLabel_->setTextColor(ui::Color::white(0.2));
  contentView()->addSubview(titleLabel_);
  detailTitleLabel_ = ui::Label::make();
  detailTitleLabel_->setFont(ui::Font::system(12));
  detailTitleLabel_->setTextColor(ui::Color::white(0.6));
  detailTitleLabel_->setNumberOfLines(2);
  detailTitleLabel_->setLineBreakMode(ui::LineBreakMode::CharWrap);
  detailTitleLabel_->setUserInteractionEnabled(true);
  std::weak_ptr<TVQBindCell> weak = sharedAs<TVQBindCell>();
  // Only a recognized tap acts; it opens the unbind address through the delegate.
  detailTitleLabel_->addGestureRecognizer(ui::TapGestureRecognizer::make([weak](ui::GestureRecognizer& recognizer) {
    auto self = ReplyPage::forReply(weak);
    if (self && recognizer.state() == ui::kGestureRecognized) self->handleTapGestureRecognizer();
  }));
  contentView()->addSubview(detailTitleLabel_);
  mySwitch_ = ui::Switch::make();
  mySwitch_->addTarget(
      [weak](ui::Control& sender, const ui::Event*) {
        if (auto self = ReplyPage::forReply(weak)) self->mySwithClicked(static_cast<ui::Switch&>(sender));
      },
      ui::ControlEvent::ValueChanged);
  contentView()->addSubview(mySwitch_);
  // The spinner starts out running; setTitle stops it whenever the row is not loading.
  testActivityIndicator_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
  testActivityIndicator_->startAnimating();
  contentView()->addSubview(testActivityIndicator_);
  // Hidden until setTitle gets no switch value; a tap runs unknownBlock_, which the page sets to
  // ask the status again.
  unknownButton_ = ui::Button::make(ui::ButtonType::Custom);
  unknownButton_->setTitle(kUnknownText, ui::ControlState::Normal);
  unknownButton_->titleLabel()->setFont(ui::Font::system(12));
  unknownButton_->setTitleColor(ui::Color::white(0.6), ui::ControlState::Normal);
  unknownButton_->setHidden(true);
  unknownButton_->addTarget(
      [weak](ui::Control&, const ui::Event*) {
        auto self = ReplyPage::forReply(weak);
        if (self && self->unknownBlock_) self->unknownBlock_();
      },
      ui::ControlEvent::TouchUpInside);
  contentView()->addSubview(unknownButton_);
}

void TVQBindCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  double width = contentView()->bounds().size.width;
  ui::Size switchSize = mySwitch_->sizeThatFits(ui::Size());
  // Right-aligned 15 points in from the edge and centred vertically in kCellHeight.
  mySwitch_->setFrame(ui::Rect(width - 15 - switchSize.width, (kCellHeight - switchSize.height) / 2, switchSize.width,
                               switchSize.height));
  ui::Size spinner = testActivityIndicator_->sizeThatFits(ui::Size());
  // The spinner stands where the switch would be: its right edge 30 points in, centred on the
  // switch's centre line.
  testActivityIndicator_->setFrame(
      ui::Rect(width - 30 - spinner.width, mySwitch_->center().y - spinner.height / 2, spinner.width, spinner.height));
  // A 64 by 30 button, right-aligned like the switch and centred on the same line.
  unknownButton_->setFrame(ui::Rect(width - 15 - 64, mySwitch_->center().y - 15, 64, 30));
  // Text gets the space left of the switch, less the 15-point left margin and a 10-point gap. With
  // a content width of 320 and a 51-point switch, the switch's x is 254 and the text width is 229.
  double textWidth = mySwitch_->frame().origin.x - 15 - 10;
  titleLabel_->setFrame(ui::Rect(15, 6, textWidth, 22));
  // The detail is rebuilt only when the width changes, because showDetail decides on its line
  // break from the label's width.
  bool resized = detailTitleLabel_->frame().width() != textWidth;
  detailTitleLabel_->setFrame(ui::Rect(15, 29, textWidth, 38));
  if (resized) showDetail();
}

// Splits detail_ around the unbind location. Without the location the text is plain; with it, the
// text before and after stays plain and the location takes the main tint colour.
void TVQBindCell::showDetail() {
  std::string location = TVQSecretViewController::unbindLocation();
  auto at = detail_.find(location);
  if (at == std::string::npos) {
    // The attributed text is cleared first, so a reused cell does not keep the tinted text of an
    // earlier detail.
    detailTitleLabel_->setAttributedText(std::nullopt);
    detailTitleLabel_->setText(detail_);
    return;
  }
  ui::TextAttributes plain;
  plain.font = detailTitleLabel_->font();
  plain.color = detailTitleLabel_->textColor();
  ui::TextAttributes link = plain;
  link.color = Configuration::mainTintColor();
  std::string before = detail_.substr(0, at);
  // The address starts a line of its own when the text does not fit on one: it is never cut
  // in two by the wrap.
  double width = detailTitleLabel_->bounds().width();
  // The break is added only when the width is known (above 0), there is text before the location,
  // and the whole detail measured on one line is wider than the label. A 229-point label with 400
  // points of text gets the break.
  if (width > 0 && !before.empty() && ui::textSize(detail_, detailTitleLabel_->font()).width > width) before += "\n";
  ui::AttributedString text(before, plain);
  text.append(ui::AttributedString(location, link));
  text.append(ui::AttributedString(detail_.substr(at + location.size()), plain));
  detailTitleLabel_->setAttributedText(text);
}

// While loading, both the switch and the not-known button hide and the spinner runs. Otherwise a
// value shows the switch at that position, and no value shows the not-known button.
void TVQBindCell::setTitle(const std::string& title, const std::string& detail, bool loading, std::optional<bool> switchOn) {
  titleLabel_->setText(title);
  detail_ = detail;
  showDetail();
  mySwitch_->setHidden(loading || !switchOn);
  unknownButton_->setHidden(loading || switchOn.has_value());
  if (loading) {
    testActivityIndicator_->startAnimating();
  } else {
    testActivityIndicator_->stopAnimating();
  }
  // The position is set even when the switch is hidden, so a reused cell never keeps an earlier
  // row's position.
  mySwitch_->setOn(switchOn.value_or(false));
}

// The page's handlers ignore the switch's value and act on their own flags.
void TVQBindCell::mySwithClicked(ui::Switch& sender) {
  if (switchBlock_) switchBlock_(sender);
}

void TVQBindCell::handleTapGestureRecognizer() {
  // The link opens the full unbindAddress, scheme included, although the label shows the location
  // without it.
  if (auto delegate = delegate_.lock()) delegate->didSelectedLink(TVQSecretViewController::unbindAddress());
}

// ---- TVQTimeCell ------------------------------------------------------------------------------------------

std::shared_ptr<TVQTimeCell> TVQTimeCell::make() {
  auto cell = std::make_shared<TVQTimeCell>();
  cell->setExclusiveTouch(true);
  // Only the caption, right-aligned date label and background are set here; the time itself comes
  // from setTimeText.
  UITableViewCellTVQUtilities::setSelectedBackGround(*cell);  // grey 226
  auto caption = ui::Label::make(ui::Rect(18, 14, 120, 20));
  caption->setText("校准时间");
  caption->setFont(ui::Font::system(14));
  caption->setTextColor(kTextGrey);
  cell->contentView()->addSubview(caption);
  cell->dateLabel_ = ui::Label::make(ui::Rect(0, 14, 0, 20));
  cell->dateLabel_->setFont(ui::Font::system(14));
  cell->dateLabel_->setTextColor(ui::Color::white(0.6));
  cell->dateLabel_->setTextAlignment(ui::TextAlignment::Right);
  cell->dateLabel_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
  // The date runs from x 140 to 15 points short of the right edge, and its flexible width follows
  // the cell's width.
  cell->dateLabel_->setFrame(ui::Rect(140, 14, cell->contentView()->bounds().size.width - 140 - 15, 20));
  cell->contentView()->addSubview(cell->dateLabel_);
  return cell;
}

std::string TVQTimeCell::timeString(double date) { return NSDateAdditions::dateStringWithFormat(date, "yyyy-MM-dd HH:mm"); }

void TVQTimeCell::setTimeText(double date) { dateLabel_->setText(timeString(date)); }

// ---- TVQUnbindCell ----------------------------------------------------------------------------------------

TVQUnbindCell::TVQUnbindCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kIdentifier) {
  avatarImageView_ = std::make_shared<ui::ImageView>(ui::Rect(18, 9, 32, 32));
  avatarImageView_->setImage(ui::Image::named("icon_unbind"));
  titleLabel_ = ui::Label::make(ui::Rect(67, 15, 300, 20));
  titleLabel_->setFont(ui::Font::system(14));
  titleLabel_->setText("前往官网解绑");
  contentView()->addSubview(avatarImageView_);
  contentView()->addSubview(titleLabel_);
}

// ---- TVQSecretViewController --------------------------------------------------------------------------------

std::string TVQSecretViewController::unbindAddress() {
  // A '/' is added only to a non-empty base that lacks one; an empty base gives "mkey/unbind"
  // alone.
  std::string base = AuthApp::tokenServiceAddress();
  if (!base.empty() && base.back() != '/') base += '/';
  return base + "mkey/unbind";
}

// Drops the scheme and its "://" when present, else returns the whole address. showDetail looks
// for this exact string in the detail text, so both derive from unbindAddress.
std::string TVQSecretViewController::unbindLocation() {
  std::string address = unbindAddress();
  auto scheme = address.find("://");
  return scheme == std::string::npos ? address : address.substr(scheme + 3);
}

void TVQSecretViewController::viewDidLoad() {
  TVQBaseViewController::viewDidLoad();
  setTitle(std::string("琉光密保锁"));
  view()->setBackgroundColor(UIColorTVQUtilities::colorFromHexRGB(std::string("efeff4")));
  double width = view()->bounds().size.width;
  snLabel_ = ui::Label::make(ui::Rect(15, 20, width - 30, 24));
  snLabel_->setFont(ui::Font::system(16));
  snLabel_->setTextColor(ui::Color::white(0.2));
  snLabel_->setTextAlignment(ui::TextAlignment::Center);
  view()->addSubview(snLabel_);
  // The table fills the view below the header offset.
  tableView_ = ui::TableView::make(ui::Rect(0, kHeaderHeight, width, view()->bounds().size.height - kHeaderHeight),
                                   ui::TableViewStyle::Grouped);
  tableView_->setBackgroundColor(ui::Color::clear());
  // The page is the table's data source and delegate.
  auto self = sharedAs<TVQSecretViewController>();
  tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  // These identifiers must match the ones cellForRowAtIndexPath dequeues.
  tableView_->registerCellBuilder("TVQBindCellID", [] { return TVQBindCell::make(); });
  tableView_->registerCellBuilder("TVQTimeCellID", [] { return TVQTimeCell::make(); });
  tableView_->registerCellBuilder(TVQUnbindCell::kIdentifier, [] { return std::make_shared<TVQUnbindCell>(); });
  view()->addSubview(tableView_);

  // Index 0 is the bind row and index 1 the trade row. The bind detail embeds unbindLocation so
  // the cell can find and tint it.
  titleArray_ = {"帐号绑定与解绑", "交易动态密码"};
  detailTitleArray_ = {"帐号绑定手机令牌，如出现绑定或解绑异常，请登录" + unbindLocation(), "游戏里交易时，是否使用动态密码"};
  // getStatus sets both rows spinning until its answer comes.
  showSerial();
  getStatus();
  // A token that comes later (its download failed at launch, the service answers again) shows
  // its serial and time here, and the status it could not ask is asked now.
  std::weak_ptr<TVQSecretViewController> weak = sharedAs<TVQSecretViewController>();
  FetchAgain::observe(sharedAs<TVQSecretViewController>(), TVQAuthTokenManager::kTokenFetch, [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->showSerial();
    self->tableView_->reloadData();
    // A status out (the page's own first ask downloaded the token) answers by itself.
    if (!self->statusShown_ && !self->isBinding_ && !self->isTrading_) self->getStatus();
  });
}

void TVQSecretViewController::showSerial() {
  auto token = TVQAuthTokenManager::sharedManager()->token();
  // Without a token yet the serial is being fetched: the line says so rather than "(null)".
  snLabel_->setText(token && token->SN ? "序列号：" + *token->SN : std::string("序列号：正在获取"));
}

// Repeats viewDidLoad's frames from the current bounds, so a resized view keeps the layout.
void TVQSecretViewController::viewWillLayoutSubviews() {
  ui::Rect bounds = view()->bounds();
  snLabel_->setFrame(ui::Rect(15, 20, bounds.size.width - 30, 24));
  tableView_->setFrame(ui::Rect(0, kHeaderHeight, bounds.size.width, bounds.size.height - kHeaderHeight));
}

void TVQSecretViewController::viewWillAppear(bool animated) {
  TVQBaseViewController::viewWillAppear(animated);
  // Coming back to the page asks for a token that is still missing.
  if (!TVQAuthTokenManager::sharedManager()->token()) TVQAuthTokenManager::sharedManager()->downLoadToken(nullptr);
  // The page shows the navigation bar, whatever the page before it did.
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
}

ui::TableViewCellPtr TVQSecretViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                    const ui::IndexPath& indexPath) {
  // Row 0 of the switch section is the binding; any other row there is the trade lock.
  if (indexPath.section == kSwitchSection) {
    auto cell = std::static_pointer_cast<TVQBindCell>(table.dequeueReusableCell("TVQBindCellID"));
    bool bindRow = indexPath.row == 0;
    // A state not read for this account shows as not known, never as a switch's default.
    std::optional<bool> shown;
    // With statusKnown_ false, shown stays empty and the cell shows its not-known button.
    if (statusKnown_) shown = bindRow ? bindStatus_ : tradeStatus_;
    cell->setTitle(titleArray_[bindRow ? 0 : 1], detailTitleArray_[bindRow ? 0 : 1], bindRow ? isBinding_ : isTrading_,
                   shown);
    // The delegate is set on each dequeue, so a reused cell always sends link taps to this page.
    cell->setDelegate(std::static_pointer_cast<TVQBindCellDelegate>(sharedAs<TVQSecretViewController>()));
    std::weak_ptr<TVQSecretViewController> weak = sharedAs<TVQSecretViewController>();
    // The row is captured when the cell is configured, so the block calls the handler for the row
    // it was built for.
    cell->setSwitchBlock([weak, bindRow](ui::Switch&) {
      auto self = ReplyPage::forReply(weak);
      if (!self) return;
      if (bindRow) {
        self->handleBind();
      } else {
        self->handleTrade();
      }
    });
    // The re-ask is skipped while either row spins, so two status requests are never out together.
    cell->setUnknownBlock([weak] {
      auto self = ReplyPage::forReply(weak);
      if (self && !self->isBinding_ && !self->isTrading_) self->getStatus();
    });
    return cell;
  }
  // Row 0 of the token section shows the calibrated time, and only when a token exists.
  if (indexPath.row == 0) {
    auto cell = std::static_pointer_cast<TVQTimeCell>(table.dequeueReusableCell("TVQTimeCellID"));
    auto token = TVQAuthTokenManager::sharedManager()->token();
    if (token) cell->setTimeText(token->fixedTime());
    return cell;
  }
  // Any other row of the token section opens the unbind page.
  return table.dequeueReusableCell(TVQUnbindCell::kIdentifier);
}

std::optional<double> TVQSecretViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
  // Switch rows use the bind cell's height; every other row uses the time cell's.
  return indexPath.section == kSwitchSection ? TVQBindCell::cellHeight() : TVQTimeCell::cellHeight();
}

void TVQSecretViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  // Selecting a switch row does nothing beyond the deselect.
  if (indexPath.section != kTokenSection) return;
  if (indexPath.row == 0) {
    fixTime();
  } else {
    navigateToWeb();
  }
}

// Marks both rows loading and reloads so they spin. On success the answer sets both flags and
// statusKnown_. A clock error starts a clock correction. Any other failure shows the server's
// message and falls back to the last read status. Every path except the clock path then clears
// both loading flags and reloads.
void TVQSecretViewController::getStatus() {
  isBinding_ = true;
  isTrading_ = true;
  // Guarded because the table exists only once viewDidLoad builds it; a call before that just sets
  // the flags.
  if (tableView_) tableView_->reloadData();
  std::weak_ptr<TVQSecretViewController> weak = sharedAs<TVQSecretViewController>();
  TVQAuthTokenManager::sharedManager()->checkAccountStatus(
      [weak](bool bound, bool trade, bool, bool, std::int32_t status, const TVQAuthTokenManager::Message& message) {
        auto self = ReplyPage::forReply(weak);
        if (!self) return;
        if (status == 0) {
          self->statusShown_ = true;
          self->statusKnown_ = true;
          self->bindStatus_ = bound;
          self->tradeStatus_ = trade;
        } else if (message == SecurityNotices::kClockError) {
          auto hud = SecurityNotices::showClockCorrection(self->view());
          TVQAuthTokenManager::sharedManager()->getNetTimeAndFix(
              [weak, hud](std::int32_t status, const TVQAuthTokenManager::Message& message) {
                SecurityNotices::finishClockCorrection(hud, status == 0 ? "校准成功" : message.value_or(""));
                auto self = ReplyPage::forReply(weak);
                if (!self) return;
                if (status == 0) {
                  // A successful correction asks again, and that ask keeps the rows spinning.
                  self->getStatus();
                } else {
                  // The rows would spin for ever: show the switches again.
                  self->isBinding_ = self->isTrading_ = false;
                  self->tableView_->reloadData();
                }
              });
          return;
        } else {
          SecurityNotices::showTimedNotice(self->view(), message);
          // A status not read: the page keeps what it knew, else what was last read for this
          // account, or shows that it does not know.
          if (!self->statusKnown_) self->showLastRead();
        }
        self->isBinding_ = false;
        self->isTrading_ = false;
        self->tableView_->reloadData();
      });
}

void TVQSecretViewController::showLastRead() {
  // Empty when nothing was read for the current account; statusKnown_ then becomes false and the
  // flags keep their values but are not shown.
  auto read = TVQAuthTokenManager::sharedManager()->lastReadStatus();
  statusKnown_ = read.has_value();
  if (!read) return;
  bindStatus_ = read->bound;
  tradeStatus_ = read->tradeProtected;
}

void TVQSecretViewController::reloadForAccount() {
  // Nothing of the former account's flags stays: the new account's last read, or not known.
  showLastRead();
  getStatus();
}

void TVQSecretViewController::fixTime() {
  // The HUD is hidden before the page check, so it goes away even when the page is gone.
  auto hud = ui::ProgressHUD::showHUDAddedTo(view(), true);
  std::weak_ptr<TVQSecretViewController> weak = sharedAs<TVQSecretViewController>();
  TVQAuthTokenManager::sharedManager()->getNetTimeAndFix(
      [weak, hud](std::int32_t status, const TVQAuthTokenManager::Message& message) {
        auto self = ReplyPage::forReply(weak);
        hud->hide(false);
        if (!self) return;
        // Only a successful calibration reloads, so the time row shows the new fixed time.
        if (status == 0) self->tableView_->reloadData();
        auto result = ui::ProgressHUD::showHUDAddedTo(self->view(), false);
        result->setMode(ui::ProgressHUDMode::Text);
        result->setLabelText(status == 0 ? std::string("校准成功") : message.value_or(""));
        // The result notice removes itself after SecurityNotices::kShortDuration.
        result->setRemoveFromSuperViewOnHide(true);
        result->hide(true, SecurityNotices::kShortDuration);
      });
}

void TVQSecretViewController::navigateToWeb() {
  TVQGameNavigationManager::navigationToWebViewControllerWithURLString(unbindAddress(), "",
                                                                      sharedAs<TVQSecretViewController>());
}

void TVQSecretViewController::didSelectedLink(const std::optional<std::string>& url) {
  // No address means no action.
  if (url) ui::Application::shared()->openURL(*url);
}

// isBinding_ drives the bind row's spinner; isTrading_ drives the trade row's in
// reloadTradingStatus.
void TVQSecretViewController::reloadBingStatus(bool binding) {
  isBinding_ = binding;
  tableView_->reloadData();
}

void TVQSecretViewController::reloadTradingStatus(bool trading) {
  isTrading_ = trading;
  tableView_->reloadData();
}

void TVQSecretViewController::handleBind() {
  // The bind row spins before the session check starts. A failed check stops it, and a closed
  // dialog stops it through the gate's closed hook.
  reloadBingStatus(true);
  std::weak_ptr<TVQSecretViewController> weak = sharedAs<TVQSecretViewController>();
  validationSesstionIDCompletion([weak](bool passed) {
    auto self = ReplyPage::forReply(weak);
    if (!self) return;
    if (!passed) return self->reloadBingStatus(false);
    // Bind or unbind is chosen from bindStatus_ when the check passes, not from the switch's
    // position.
    if (self->bindStatus_) {
      self->unbind();
    } else {
      self->bind();
    }
  });
}

void TVQSecretViewController::handleTrade() {
  // The trade lock needs a binding. The reload puts the switch back, since tradeStatus_ is
  // unchanged.
  if (!bindStatus_) {
    SecurityNotices::showTimedNotice(view(), std::string("请先绑定琉光密保"));
    tableView_->reloadData();  // the switch goes back
    return;
  }
  reloadTradingStatus(true);
  std::weak_ptr<TVQSecretViewController> weak = sharedAs<TVQSecretViewController>();
  validationSesstionIDCompletion([weak](bool passed) {
    auto self = ReplyPage::forReply(weak);
    if (!self) return;
    if (!passed) return self->reloadTradingStatus(false);
    // The request is the opposite of the trade flag the page holds.
    self->trade(!self->tradeStatus_);
  });
}

void TVQSecretViewController::bind() {
  TVQGameStaticsManager::sharedManager()->event("WANT_LOGIN_CLICK_COUNT");
  std::weak_ptr<TVQSecretViewController> weak = sharedAs<TVQSecretViewController>();
  // binder and asker are taken when the call starts and go into the answer's closure.
  AskedAccount binder;
  ReplyPage::Asker asker(*this);
  TVQAuthTokenManager::sharedManager()->bindAccount(
      [weak, binder, asker](bool bound, bool trade, std::int32_t status, const TVQAuthTokenManager::Message& message) {
        auto self = ReplyPage::forReply(weak);
        if (!self) return;
        // On success the bind task is reported, both flags come from the answer, and a notice
        // about restarting the game is shown through asker. Either way the row stops spinning.
        if (status == 0) {
          TVQTaskManager::doTaskWithActionName("custom_bind_liuguang_lock", binder);
          self->bindStatus_ = bound;
          self->tradeStatus_ = trade;
          asker.show([](ui::ViewController&) {
            UIAlertViewAdditions::showAlertViewWithTitle(std::string("注意"),
                                                         std::string("大侠，您绑定的新的琉光密保锁要在重启游戏后才能生效喔"),
                                                         std::string("朕知道了"), {}, nullptr, nullptr, nullptr, nullptr);
          });
        } else {
          SecurityNotices::showTimedNotice(self->view(), message);
        }
        self->reloadBingStatus(false);
      });
}

void TVQSecretViewController::unbind() {
  std::weak_ptr<TVQSecretViewController> weak = sharedAs<TVQSecretViewController>();
  TVQAuthTokenManager::sharedManager()->unBindAccount(
      [weak](bool stillBound, std::int32_t status, const TVQAuthTokenManager::Message& message) {
        auto self = ReplyPage::forReply(weak);
        if (!self) return;
        if (status == 0) {
          // The bound flag takes the server's stillBound, and the trade lock is cleared with it.
          self->bindStatus_ = stillBound;
          self->tradeStatus_ = false;
        } else {
          SecurityNotices::showTimedNotice(self->view(), message);
        }
        self->reloadBingStatus(false);
      });
}

void TVQSecretViewController::trade(bool on) {
  std::weak_ptr<TVQSecretViewController> weak = sharedAs<TVQSecretViewController>();
  TVQAuthTokenManager::sharedManager()->setAccountTradeLock(
      on, [weak, on](std::int32_t status, const TVQAuthTokenManager::Message& message) {
        auto self = ReplyPage::forReply(weak);
        if (!self) return;
        if (status == 0) {
          // The flag takes the requested value only once the server confirms it.
          self->tradeStatus_ = on;
        } else {
          SecurityNotices::showTimedNotice(self->view(), message);
        }
        self->reloadTradingStatus(false);
      });
}

// Runs the passport session gate with the dialog shown in this page's view. The gate has no failed
// or settled hook here: a failed check reaches block with false, and the handlers stop their
// spinner themselves.
void TVQSecretViewController::validationSesstionIDCompletion(std::function<void(bool)> block) {
  std::weak_ptr<TVQSecretViewController> weak = sharedAs<TVQSecretViewController>();
  TVQPassportSessionGate gate;
  gate.container = view();
  // Closing the dialog gives no answer to block, so this hook drops the kept dialog and stops both
  // rows' spinners.
  gate.closed = [weak] {
    if (auto self = ReplyPage::forReply(weak)) {
      self->alert_.reset();
      self->reloadBingStatus(false);
      self->reloadTradingStatus(false);
    }
  };
  // Keeps the dialog while it shows; after a passed verification the gate passes null and this
  // clears it.
  gate.keepAlert = [weak](const std::shared_ptr<TVQLoginVerifyAlertView>& alert) {
    if (auto self = ReplyPage::forReply(weak)) self->alert_ = alert;
  };
  gate.validate(sharedAs<TVQSecretViewController>(), std::move(block));
}
