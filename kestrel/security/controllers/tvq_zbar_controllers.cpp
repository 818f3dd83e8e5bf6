/*
 * Drives the QR scan login. The one shared TVQAVCaptureSessionManager owns the camera session, its
 * QR-only metadata output and the preview layer, and uses `handleing_` to let one code through at
 * a time. It hands each new code to its delegate, the scan page TVQZbarIos7ViewController, which
 * sends it with requestQrlogin. On success the scan page pushes TVQZbarLoginViewController with
 * the returned confirm id and serial, where the user confirms or cancels through confirmQrlogin.
 * TVQZbarView draws the scan window, its sweeping line and the button that switches the current
 * account.
 */
#include "kestrel/security/controllers/tvq_zbar_controllers.h"

#include <algorithm>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/core/common/account_session.h"
#include "kestrel/core/missions/tvq_task_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/skin/theme_colors.h"
#include "kestrel/core/views/block_alerts.h"
#include "kestrel/security/views/security_notices.h"
#include "kestrel/security/network/tvq_dimension_manager.h"
#include "kestrel/uikit/controls/control_request.h"
#include "platform/base/process_state.h"
#include "platform/media/video/video_view.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/window/screen.h"

namespace {

constexpr double kNotice = 2;
constexpr double kNavigationBarHeight = 64;

// Gives an empty string for a null user or an account that is not text; callers test for empty
// rather than null.
std::string accountOf(const TVQSecurityUserPtr& user) {
  return user && user->account.isText() ? user->account.string() : "";
}

}  // namespace

// ---- TVQAVCaptureSessionManager -----------------------------------------------------------------------

std::shared_ptr<TVQAVCaptureSessionManager> TVQAVCaptureSessionManager::sharedManager() {
  // Every scan page shares this one manager, so its session, preview and gate outlive any single
  // page.
  static base::SingletonSlot<TVQAVCaptureSessionManager> slot;
  return slot.get();
}

void TVQAVCaptureSessionManager::initSession() {
  // Set before the device checks, so a missing camera or input is not retried: `session_` stays
  // null and startRunning returns early every time after.
  initialised_ = true;
  auto device = media::CaptureDevice::defaultDevice();
  if (!device) return;
  auto input = media::CaptureDeviceInput::create(device);
  if (!input) return;
  session_ = media::CaptureSession::create();
  session_->addInput(*input.value);
  output_ = std::make_shared<media::CaptureMetadataOutput>();
  session_->addOutput(output_);
  // The output reports to the manager itself, which needs the manager held by a shared_ptr, as the
  // singleton slot does.
  output_->setDelegate(std::static_pointer_cast<media::CaptureMetadataOutputDelegate>(shared_from_this()));
  output_->setMetadataObjectTypes({media::kMetadataObjectTypeQRCode});
  preview_ = std::make_shared<media::CapturePreviewView>(session_);
  preview_->setVideoGravity(media::VideoGravity::ResizeAspectFill);
}

void TVQAVCaptureSessionManager::startRunning(const std::shared_ptr<ui::ViewController>& controller) {
  if (!initialised_) initSession();
  // Cleared before the null checks, so a new start always reopens the gate, even without a camera.
  handleing_ = false;
  if (!session_ || !controller) return;
  auto view = controller->view();
  preview_->setFrame(view->bounds());
  // Index 0 puts the preview beneath the page's other subviews, so the scan view's marks and
  // button stay on top.
  view->insertSubview(preview_, 0);
  session_->startRunning();
}

void TVQAVCaptureSessionManager::stopRunning() {
  // Closing the gate first drops any callback that arrives while stopping, until the next
  // startRunning.
  handleing_ = true;
  if (!session_) return;
  session_->stopRunning();
  preview_->removeFromSuperview();
}

void TVQAVCaptureSessionManager::captureOutputDidOutputMetadataObjects(
    media::CaptureMetadataOutput&, const std::vector<media::MetadataObject>& objects) {
  // The code passed on last stays in view while every frame since shows it; a frame without it
  // (a frame with no code is not reported, but counted) lets it be read again.
  const long frame = session_ ? session_->framesCaptured() : 0;
  // Example: a code passed at frame 10 shows again at frame 11, so it stays in view and is
  // skipped. If frame 12 had no code, the next sighting at frame 13 is not 11 + 1, so the record
  // is dropped and the code counts as new. This tracking runs before the gate check, so frames
  // seen while a code is being handled still break or extend the run.
  bool passedInView = false;
  if (passedCode_) {
    const bool seen = std::any_of(objects.begin(), objects.end(),
                                  [this](const media::MetadataObject& object) { return object.stringValue == *passedCode_; });
    passedInView = seen && frame == passedCodeFrame_ + 1;
    if (passedInView) {
      passedCodeFrame_ = frame;
    } else {
      passedCode_.reset();
    }
  }
  auto delegate = delegate_.lock();
  if (handleing_ || !delegate) return;
  std::vector<media::MetadataObject> fresh;
  for (const auto& object : objects) {
    // When `passedInView` is false the short-circuit skips the dereference, which matters because
    // `passedCode_` may have just been reset.
    if (!passedInView || object.stringValue != *passedCode_) fresh.push_back(object);
  }
  if (fresh.empty()) return;
  // The gate stays shut until the delegate or its notice reopens it; only the first new code is
  // remembered as passed.
  handleing_ = true;
  passedCode_ = fresh.front().stringValue;
  passedCodeFrame_ = frame;
  delegate->captureOutputDidOutputMetadataObjects(fresh);
}

// ---- TVQZbarView -----------------------------------------------------------------------------------------

std::shared_ptr<TVQZbarView> TVQZbarView::viewFromNib() {
  // Sized to the whole screen; the scan page later resizes it to its own bounds and to the screen
  // less the bar height.
  auto view = std::make_shared<TVQZbarView>(ui::Screen::main().bounds());
  view->setLayout();
  return view;
}

void TVQZbarView::setLayout() {
  setBackgroundColor(ui::Color::clear());
  scanImageView_ = ui::View::make(ui::Rect(0, kWindowTop, kWindowSize, kWindowSize));
  scanImageView_->setClipsToBounds(true);
  addSubview(scanImageView_);
  // The window's four corner marks.
  const double mark = 16, thick = 3;
  const ui::Color tint = ui::Color::rgb255(13, 210, 203);
  // `corner % 2` selects the right side (corners 1 and 3) and `corner / 2` the bottom (corners 2
  // and 3). For corner 3 the across bar sits at (kWindowSize-16, kWindowSize-3), 16 by 3, and the
  // down bar at (kWindowSize-3, kWindowSize-16), 3 by 16.
  for (int corner = 0; corner < 4; ++corner) {
    double x = corner % 2 ? kWindowSize - mark : 0, y = corner / 2 ? kWindowSize - mark : 0;
    auto across = ui::View::make(ui::Rect(x, corner / 2 ? kWindowSize - thick : 0, mark, thick));
    auto down = ui::View::make(ui::Rect(corner % 2 ? kWindowSize - thick : 0, y, thick, mark));
    across->setBackgroundColor(tint);
    down->setBackgroundColor(tint);
    scanImageView_->addSubview(across);
    scanImageView_->addSubview(down);
  }
  auto line = std::make_shared<ui::ImageView>(ui::Rect(0, 0, kWindowSize, 2));
  line->setImage(ui::Image::named("zbarline"));
  // Without the image the line is drawn in the corner tint, so it stays visible.
  if (!line->image()) line->setBackgroundColor(tint);
  line_ = line;
  scanImageView_->addSubview(line_);
  // The scan line sweeps the window by design: the part of the still scanner that redraws.
  scanImageView_->layer()->setRedrawsByDesign(true);

  selectAccountButton_ = ui::Button::make(ui::ButtonType::Custom);
  selectAccountButton_->layer()->setCornerRadius(5);
  selectAccountButton_->setClipsToBounds(true);
  selectAccountButton_->setBackgroundColor(ui::Color(1, 1, 1, 0.15));
  selectAccountButton_->titleLabel()->setFont(ui::Font::system(15));
  selectAccountButton_->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
  showCurrentAccount();
  // A weak capture keeps the button's target from holding the view alive.
  std::weak_ptr<TVQZbarView> weak = sharedAs<TVQZbarView>();
  selectAccountButton_->addTarget(
      [weak](ui::Control&, const ui::Event*) {
        if (auto self = weak.lock()) self->selectAccountButtonClicked();
      },
      ui::ControlEvent::TouchUpInside);
  addSubview(selectAccountButton_);
}

void TVQZbarView::showCurrentAccount() {
  // Without a current user the button still says what it is for.
  std::string account = accountOf(TVQGameUserAccountManager::sharedUserAccountManager()->currentUser());
  selectAccountButton_->setTitle(account.empty() ? std::string("选择登录帐号") : account, ui::ControlState::Normal);
}

void TVQZbarView::layoutSubviews() {
  double width = bounds().size.width;
  // The window is centred across the current width, and the account button runs 40 points below it
  // at the same width.
  scanImageView_->setFrame(ui::Rect((width - kWindowSize) / 2, kWindowTop, kWindowSize, kWindowSize));
  selectAccountButton_->setFrame(ui::Rect((width - kWindowSize) / 2, kWindowTop + kWindowSize + 40, kWindowSize, 40));
}

void TVQZbarView::animation1() {
  // Called by the scan page's timer every 0.02 s. The line moves one kLineStep per tick and
  // reverses once its offset reaches kWindowSize, which takes kWindowSize / kLineStep ticks
  // rounded up. It turns back down when num_ reaches 0.
  num_ += upOrDown_ ? -1 : 1;
  line_->setFrame(ui::Rect(0, kLineStep * static_cast<double>(num_), kWindowSize, 2));
  if (!upOrDown_ && kLineStep * static_cast<double>(num_) >= kWindowSize) upOrDown_ = true;
  if (upOrDown_ && num_ <= 0) upOrDown_ = false;
}

void TVQZbarView::selectAccountButtonClicked() {
  // With fewer than two accounts there is nothing to switch to, so an alert points to account
  // management instead of a sheet.
  if (accountArray_.size() < 2) {
    UIAlertViewAdditions::showAlertViewWithTitle(std::nullopt, std::string("请到帐号管理进行添加帐号"),
                                                 std::string("确定"), {}, nullptr, nullptr, nullptr, nullptr);
    return;
  }
  std::vector<std::string> titles;
  for (auto& user : accountArray_) titles.push_back(accountOf(user));
  auto current = TVQGameUserAccountManager::sharedUserAccountManager()->currentUser();
  std::weak_ptr<TVQZbarView> weak = sharedAs<TVQZbarView>();
  // The sheet's title shows the current account under the prompt, and its buttons list
  // `accountArray_` in order, which accountSheetClickedButtonAtIndex depends on.
  auto sheet = UIActionSheetAdditions::actionSheetWithTitle(
      "选择登录帐号\n" + accountOf(current), titles, sharedAs<TVQZbarView>(),
      [weak](long index) {
        if (auto self = weak.lock()) self->accountSheetClickedButtonAtIndex(index);
      },
      nullptr, nullptr, nullptr);
  if (sheet && sheet->titleLabel()) {
    sheet->titleLabel()->setTextColor(UIColorTVQUtilities::colorFromHexRGB(std::string("333333")));
    sheet->titleLabel()->setFont(ui::Font::system(14));
  }
}

void TVQZbarView::accountSheetClickedButtonAtIndex(long index) {
  // Index 0 is ignored and index n selects `accountArray_[n-1]`; an index beyond the array is
  // dropped.
  if (index <= 0 || static_cast<size_t>(index) > accountArray_.size()) return;
  auto user = accountArray_[static_cast<size_t>(index - 1)];
  std::weak_ptr<TVQZbarView> weak = sharedAs<TVQZbarView>();
  TVQGameUserAccountManager::sharedUserAccountManager()->switchCurrentUser(user, [weak, user](bool switched) {
    auto self = weak.lock();
    // The title changes only when the switch succeeds and the view still exists.
    if (self && switched) self->selectAccountButton_->setTitle(accountOf(user), ui::ControlState::Normal);
  });
}

// ---- TVQZbarIos7ViewController -------------------------------------------------------------------------

void TVQZbarIos7ViewController::viewDidLoad() {
  TVQBaseViewController::viewDidLoad();
  setTitle(std::string("安全登录"));
  setEdgesForExtendedLayout(0);
  view()->setBackgroundColor(ui::Color::black());
  zbarView_ = TVQZbarView::viewFromNib();
  zbarView_->setAccountArray(accountArray_);
  zbarView_->setBackgroundColor(ui::Color::black());
  view()->addSubview(zbarView_);
  // The manager keeps this delegate weakly and locks it for each frame, so a page that is gone
  // just stops receiving codes.
  TVQAVCaptureSessionManager::sharedManager()->setDelegate(
      std::static_pointer_cast<TVQAVCaptureSessionManagerDelegate>(sharedAs<TVQZbarIos7ViewController>()));
}

void TVQZbarIos7ViewController::reloadForAccount() {
  if (zbarView_) zbarView_->showCurrentAccount();
}

void TVQZbarIos7ViewController::viewWillLayoutSubviews() {
  if (zbarView_) zbarView_->setFrame(view()->bounds());
}

void TVQZbarIos7ViewController::viewWillAppear(bool animated) {
  TVQBaseViewController::viewWillAppear(animated);
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
  auto screen = ui::Screen::main().bounds().size;
  // The height leaves out the 64-point navigation bar shown above the page.
  zbarView_->setFrame(ui::Rect(0, 0, screen.width, screen.height - kNavigationBarHeight));
  zbarView_->setBackgroundColor(ui::Color::black());
}

void TVQZbarIos7ViewController::viewDidAppear(bool animated) {
  TVQBaseViewController::viewDidAppear(animated);
  // A timer is built only when none is held; viewWillDisappear invalidates and clears it, so each
  // appearance starts one. The timer invalidates itself once the view is gone.
  if (!zbarView_->timer()) {
    std::weak_ptr<TVQZbarView> weak = zbarView_;
    zbarView_->setTimer(base::Timer::scheduled(0.02, true, [weak](base::Timer& timer) {
      if (auto view = weak.lock()) {
        view->animation1();
      } else {
        timer.invalidate();
      }
    }));
  }
  startReading();
}

void TVQZbarIos7ViewController::viewWillDisappear(bool animated) {
  TVQBaseViewController::viewWillDisappear(animated);
  auto tabs = tabBarController();
  // The navigation bar is hidden again on leaving only when the tab bar's third tab is selected.
  if (tabs && tabs->selectedIndex() == 2) {
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, animated);
  }
  // Invalidating and then clearing the timer lets viewDidAppear build a fresh one, and stopReading
  // closes the capture gate.
  if (zbarView_->timer()) zbarView_->timer()->invalidate();
  zbarView_->setTimer(nullptr);
  stopReading();
}

void TVQZbarIos7ViewController::startReading() {
  // The clear background lets the preview, inserted beneath this view, show through.
  zbarView_->setBackgroundColor(ui::Color::clear());
  TVQAVCaptureSessionManager::sharedManager()->startRunning(sharedAs<TVQZbarIos7ViewController>());
}

void TVQZbarIos7ViewController::stopReading() { TVQAVCaptureSessionManager::sharedManager()->stopRunning(); }

void TVQZbarIos7ViewController::captureOutputDidOutputMetadataObjects(const std::vector<media::MetadataObject>& objects) {
  auto capture = TVQAVCaptureSessionManager::sharedManager();
  // An empty list reopens the gate at once, since there is nothing to send.
  if (objects.empty()) {
    capture->setHandleing(false);
    return;
  }
  auto hud = ui::ProgressHUD::showHUDAddedTo(view(), true);
  hud->setRemoveFromSuperViewOnHide(true);
  std::weak_ptr<TVQZbarIos7ViewController> weak = sharedAs<TVQZbarIos7ViewController>();
  // Taken when the request is sent and passed to the task manager only when the login succeeds.
  AskedAccount scanner;
  TVQDimensionManager::sharedManager()->requestQrlogin(
      objects.front().stringValue,
      [weak, hud, scanner](const std::optional<std::string>& confirmId, const std::optional<std::int64_t>& serial,
                  std::int32_t status, const TVQDimensionManager::Message& message) {
        // The spinner is hidden even if the page is gone. On success the gate stays shut: pushing
        // the confirm page makes this page disappear and stop reading, and only the next
        // startRunning reopens it.
        hud->hide(false);
        auto self = weak.lock();
        if (!self) return;
        if (status != 0) {
          // A code that got no answer is asked again while it stays in view; one the server
          // answered is not sent again until it is held up anew.
          if (status == TVQDimensionManager::kNoAnswer) TVQAVCaptureSessionManager::sharedManager()->readAgain();
          auto notice = ui::ProgressHUD::showHUDAddedTo(self->view(), true);
          notice->setMode(ui::ProgressHUDMode::Text);
          notice->setLabelText(message.value_or(""));
          notice->setRemoveFromSuperViewOnHide(true);
          // Scanning goes on once the notice is gone.
          notice->setCompletionBlock([] { TVQAVCaptureSessionManager::sharedManager()->setHandleing(false); });
          // The notice stays for kNotice (2) seconds, and its completion reopens the gate so
          // scanning resumes only after the message has been seen.
          notice->hide(true, kNotice);
          return;
        }
        TVQTaskManager::doTaskWithActionName("custom_scan_login", scanner);
        auto confirm = std::make_shared<TVQZbarLoginViewController>();
        confirm->setConfirmId(confirmId);
        confirm->setSerial(serial);
        if (auto navigation = self->navigationController()) navigation->pushViewController(confirm, true);
      });
}

// ---- TVQZbarLoginViewController -------------------------------------------------------------------------

void TVQZbarLoginViewController::viewWillAppear(bool animated) {
  TVQBaseViewController::viewWillAppear(animated);
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
  setEdgesForExtendedLayout(0);
}

void TVQZbarLoginViewController::viewDidLoad() {
  TVQBaseViewController::viewDidLoad();
  setTitle(std::string("确认登录"));
  double width = ui::Screen::main().bounds().size.width;
  auto icon = std::make_shared<ui::ImageView>(ui::Rect((width - 90) / 2, 60, 90, 90));
  icon->setImage(ui::Image::named("icon_scan_computer"));
  view()->addSubview(icon);
  auto hint = ui::Label::make(ui::Rect(20, 170, width - 40, 22));
  hint->setText("游戏客户端登录确认");
  hint->setFont(ui::Font::system(17));
  hint->setTextAlignment(ui::TextAlignment::Center);
  hint->setTextColor(ui::Color::white(0.2));
  view()->addSubview(hint);
  snLabel_ = ui::Label::make(ui::Rect(20, 200, width - 40, 20));
  snLabel_->setFont(ui::Font::system(14));
  snLabel_->setTextAlignment(ui::TextAlignment::Center);
  snLabel_->setTextColor(ui::Color::white(0.5));
  // With no serial the label reads "(null)".
  snLabel_->setText("序列号：" + (serial_ ? std::to_string(*serial_) : std::string("(null)")));
  view()->addSubview(snLabel_);
  confirmButton_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(30, 250, width - 60, 44));
  confirmButton_->layer()->setCornerRadius(5);
  confirmButton_->setClipsToBounds(true);
  UIButtonTVQUtilities::setButtonBackgroundImage(*confirmButton_);
  confirmButton_->setTitle("确认登录", ui::ControlState::Normal);
  confirmButton_->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
  std::weak_ptr<TVQZbarLoginViewController> weak = sharedAs<TVQZbarLoginViewController>();
  confirmButton_->addTarget(
      [weak](ui::Control&, const ui::Event*) {
        if (auto self = weak.lock()) self->confirmLoginButtonClicked();
      },
      ui::ControlEvent::TouchUpInside);
  view()->addSubview(confirmButton_);
  // Cancel goes through popSelf, which tells the server before leaving.
  navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withTitle("取消", ui::BarButtonItemStyle::Plain,
                                                                       [weak](ui::BarButtonItem&) {
                                                                         if (auto self = weak.lock()) self->popSelf();
                                                                       }));
}

// "取消" and "确认登录" are the page's one answer: while either is out, neither sends again.
void TVQZbarLoginViewController::popSelf() {
  // A falsy pass means an answer is already out, so this tap does nothing.
  auto pass = ControlRequest::hold(*this);
  if (!pass) return;
  std::weak_ptr<TVQZbarLoginViewController> weak = sharedAs<TVQZbarLoginViewController>();
  // The page pops whatever the status, and the pass is released in the callback even if the page
  // is already gone.
  TVQDimensionManager::sharedManager()->confirmQrlogin(false, confirmId_, [weak, pass](std::int32_t, const auto&) {
    pass.release();
    auto self = weak.lock();
    if (auto navigation = self ? self->navigationController() : nullptr) navigation->popViewController(true);
  });
}

void TVQZbarLoginViewController::confirmLoginButtonClicked() {
  // A falsy pass means an answer is already out.
  auto pass = ControlRequest::hold(*this);
  if (!pass) return;
  auto hud = ui::ProgressHUD::showHUDAddedTo(view(), true);
  hud->setRemoveFromSuperViewOnHide(true);
  std::weak_ptr<TVQZbarLoginViewController> weak = sharedAs<TVQZbarLoginViewController>();
  TVQDimensionManager::sharedManager()->confirmQrlogin(
      true, confirmId_, [weak, hud, pass](std::int32_t status, const TVQDimensionManager::Message& message) {
        // The pass is released before anything else, so after a failure the user can confirm
        // again.
        pass.release();
        hud->hide(false);
        auto self = weak.lock();
        if (!self) return;
        if (status == 0) {
          // On success the stack returns to its root, leaving both the confirm and scan pages. On
          // failure the page stays and shows the server's message.
          if (auto navigation = self->navigationController()) navigation->popToRootViewController(true);
          return;
        }
        SecurityNotices::showTimedNotice(self->view(), message);
      });
}
