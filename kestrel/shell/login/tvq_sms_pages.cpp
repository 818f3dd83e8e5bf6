/*
 * Builds the two SMS pages the login screen hands over to, on a shared base that lays out bordered
 * input rows, runs the resend countdown on the get-code button and offers a help alert that can
 * dial customer service. Every request names the account the account manager is logging in, and
 * holds its button through ControlRequest so a second tap cannot start a second request. A failed
 * reply releases the hold and shows the server's message. A confirmed code keeps the confirm
 * button's hold and passes it to dismiss, which lets TVQLoginRoad finish the login with the stored
 * handler.
 */
#include "kestrel/shell/login/tvq_sms_pages.h"

#include <cstdio>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/accounts/tvq_game_user_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/skin/theme_colors.h"
#include "kestrel/core/views/uiview_additions.h"
#include "kestrel/shell/login/login_road.h"
#include "kestrel/uikit/controls/control_request.h"
#include "platform/base/config.h"
#include "platform/base/run_loop.h"
#include "platform/base/text.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/screen.h"

namespace {

// The account of the user the account manager is logging in, or an empty string when there is
// none; each request on these pages sends this value.
std::string loginingAccount() {
  auto user = TVQGameUserAccountManager::sharedUserAccountManager()->loginingUser();
  return user ? user->account.description() : std::string();
}

}  // namespace

// Invalidates a running timer when the page is destroyed, so no tick arrives after the page is
// gone.
TVQLoginCodePage::~TVQLoginCodePage() { stopCountdown(); }

// Each number comes from its setting, with a built-in fallback when the setting is absent; the two
// methods are joined by a line break.
std::string TVQLoginCodePage::helpMessage() {
  std::string phone = base::Config::get("support.phone", "4006001234");
  std::string sms = base::Config::get("support.sms", "1069012345");
  return "方法一：请拨打" + phone +
         "，先选择【9 帐号安全】，再选择【3 玄石令牌服务】，向客服索要最后一次下发给你的手机验证码。\n"
         "方法二：编辑短信内容“DG”发送到" +
         sms + "后再试。";
}

// The counter starts full each time the view loads. The bar item and the tap gesture capture the
// page weakly, so closures held by its own views do not keep it alive.
void TVQLoginCodePage::viewDidLoad() {
  TVQBaseViewController::viewDidLoad();
  counter_ = kCountdownSeconds;
  view()->setBackgroundColor(ui::Color::rgb255(240, 240, 240));
  std::weak_ptr<TVQLoginCodePage> weak = std::static_pointer_cast<TVQLoginCodePage>(shared_from_this());
  navigationItem()->setRightBarButtonItem(
      ui::BarButtonItem::withTitle("收不到码", ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
        if (auto s = weak.lock()) s->rightButtonClicked();
      }));
  auto tap = ui::TapGestureRecognizer::make([weak](ui::GestureRecognizer&) {
    if (auto s = weak.lock()) s->tapClick();
  });
  // Lets taps still reach the buttons and fields under the gesture; the tap only ends editing.
  tap->setCancelsTouchesInView(false);
  view()->addGestureRecognizer(tap);
}

// The frame keeps a 20-point margin on each side and gives up rightInset more on the right; the
// field sits 10 points inside it. With a 375-point view and rightInset 120 the frame is 215 wide
// and the field 195. Each field is kept in fields_ so it can be resigned later.
std::shared_ptr<ui::TextField> TVQLoginCodePage::addInput(double y, const std::string& placeholder,
                                                          double rightInset) {
  const double width = view()->bounds().width();
  auto frame = std::make_shared<ui::View>(ui::Rect(20, y, width - 40 - rightInset, 44));
  frame->setBackgroundColor(ui::Color::white());
  UIViewTVQUtilities::setBorderHexRGBColor(*frame, "b3b3b3", 0.5);
  auto field = ui::TextField::make(ui::Rect(10, 0, frame->bounds().width() - 20, 44));
  field->setPlaceholder(placeholder);
  field->setFont(ui::Font::system(15));
  field->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(
      std::static_pointer_cast<TVQLoginCodePage>(shared_from_this())));
  frame->addSubview(field);
  view()->addSubview(frame);
  fields_.push_back(field);
  return field;
}

void TVQLoginCodePage::viewWillAppear(bool animated) {
  TVQBaseViewController::viewWillAppear(animated);
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
}

void TVQLoginCodePage::viewWillDisappear(bool animated) {
  TVQBaseViewController::viewWillDisappear(animated);
  resignFirstResponderForInputTextFields();
}

void TVQLoginCodePage::viewDidDisappear(bool animated) {
  TVQBaseViewController::viewDidDisappear(animated);
  // Going back to the login screen, or the login screen closing, ends the countdown with the page.
  auto navigation = navigationController();
  bool onStack = false;
  if (navigation) {
    for (const auto& controller : navigation->viewControllers()) onStack = onStack || controller.get() == this;
  }
  // Stops the countdown when the page is off its navigation stack, is being popped, or its
  // navigation controller is no longer presented (the login screen has closed). A page pushed over
  // this one leaves it on the stack, so the countdown keeps running.
  if (!onStack || isMovingFromParentViewController() || (navigation && !navigation->presentingViewController())) {
    stopCountdown();
  }
}

void TVQLoginCodePage::stopCountdown() {
  if (timer_) timer_->invalidate();
  timer_ = nullptr;
}

// Stopping first means two timers never drive the same button. The immediate changeTime shows the
// first number at once instead of one second later.
void TVQLoginCodePage::calculateNum() {
  stopCountdown();
  timer_ = base::Timer::scheduled(1, true, std::static_pointer_cast<TVQLoginCodePage>(shared_from_this()),
                                  &TVQLoginCodePage::onTick);
  changeTime();
}

void TVQLoginCodePage::onTick(base::Timer&) { changeTime(); }

// Each call shows the current count and then lowers it. From 60 the button reads "60秒" down to
// "1秒", and on the call that finds 0 it is enabled again, reads "重新发送" and the counter is back at
// 60, ready for the next send. The disabled title is set too because the button is disabled while
// it counts.
void TVQLoginCodePage::changeTime() {
  if (counter_ != 0) {
    std::string title = std::to_string(counter_) + "秒";
    authButton_->setTitle(title, ui::ControlState::Normal);
    authButton_->setTitle(title, ui::ControlState::Disabled);
    authButton_->setEnabled(false);
    --counter_;
  } else {
    stopCountdown();
    authButton_->setTitle("重新发送", ui::ControlState::Normal);
    authButton_->setEnabled(true);
    counter_ = kCountdownSeconds;
  }
}

bool TVQLoginCodePage::validateNumber(const std::string& text) {
  // Checks ASCII digits only, so full-width digits fail.
  return text.find_first_not_of("0123456789") == std::string::npos;
}

void TVQLoginCodePage::rightButtonClicked() {
  std::weak_ptr<ui::AlertViewDelegate> delegate =
      std::static_pointer_cast<ui::AlertViewDelegate>(std::static_pointer_cast<TVQLoginCodePage>(shared_from_this()));
  // The delegate is weak, so the alert does not keep the page alive; clickedButtonAtIndex acts
  // only on index 1.
  helpAlert_ = ui::AlertView::make("收不到码?", helpMessage(), delegate, "取消", {"呼叫客服"});
  helpAlert_->show();
  // Restyles the message right after showing, as the alert comes up.
  willPresentAlertView(*helpAlert_);
}

void TVQLoginCodePage::willPresentAlertView(ui::AlertView& alert) {
  const std::string message = alert.message().value_or("");
  // Walks the alert's whole view tree with a stack, since the message label can sit at any depth.
  std::vector<ui::ViewPtr> pending{alert.sharedAs<ui::View>()};
  while (!pending.empty()) {
    auto view = pending.back();
    pending.pop_back();
    if (auto label = std::dynamic_pointer_cast<ui::Label>(view); label && label->text() == message) {
      label->setTextColor(ui::Color::systemBlue());
      label->setFont(ui::Font::system(17));
    }
    for (const auto& sub : view->subviews()) pending.push_back(sub);
  }
  // The box is sized for the larger text.
  alert.setNeedsLayout();
  alert.layoutIfNeeded();
}

// Only index 1 dials. Models named here show a notice instead of opening the dialer, and every
// other device opens a tel: URL for the configured support number.
void TVQLoginCodePage::clickedButtonAtIndex(ui::AlertView&, long index) {
  if (index != 1) return;
  const std::string& model = ui::Device::current().model;
  if (model == "iPod touch" || model == "iPad" || model == "iPhone Simulator") {
    TVQLoginRoad::showRaised(*this, std::string("请确保电话功能可用"));
    return;
  }
  ui::Application::shared()->openURL("tel://" + base::Config::get("support.phone", "4006001234"));
}

void TVQLoginCodePage::tapClick() { view()->endEditing(true); }

void TVQLoginCodePage::resignFirstResponderForInputTextFields() {
  for (auto& field : fields_) {
    if (field->isFirstResponder()) field->resignFirstResponder();
  }
}

// Fields resign before the login road takes over; the pass is moved on, so the button stays held
// until finishLogin ends with it.
void TVQLoginCodePage::dismiss(RequestGate::Pass road) {
  resignFirstResponderForInputTextFields();
  TVQLoginRoad::finishLogin(std::static_pointer_cast<ui::ViewController>(shared_from_this()), std::move(road), handler_);
}

namespace {

std::shared_ptr<ui::Button> makeCodeButton(const ui::Rect& frame) {
  auto button = ui::Button::make(ui::ButtonType::Custom, frame);
  button->setTitle("获取验证码", ui::ControlState::Normal);
  button->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
  // The white disabled title keeps the countdown text readable while the button is disabled.
  button->setTitleColor(ui::Color::white(), ui::ControlState::Disabled);
  button->titleLabel()->setFont(ui::Font::system(14));
  button->layer()->setCornerRadius(5);
  button->setClipsToBounds(true);
  UIButtonTVQUtilities::setButtonBackgroundImage(*button);
  return button;
}

std::shared_ptr<ui::Button> makeSureButton(const ui::Rect& frame) {
  auto button = ui::Button::make(ui::ButtonType::Custom, frame);
  button->setTitle("确定", ui::ControlState::Normal);
  button->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
  button->titleLabel()->setFont(ui::Font::system(17));
  button->layer()->setCornerRadius(5);
  button->setClipsToBounds(true);
  UIButtonTVQUtilities::setButtonBackgroundImage(*button);
  return button;
}

}  // namespace

// ---- Phone binding ----

void TVQLoginCodePage::addCodeRow(double codeTop, double sureTop) {
  // The code field gives up 120 points on the right for the 110-point button placed 130 points
  // from the right edge, leaving a 10-point gap and a 20-point margin. With a 375-point view the
  // field frame spans 20 to 235 and the button 245 to 355.
  const double width = view()->bounds().width();
  authTf_ = addInput(codeTop, "手机验证码", 120);
  authTf_->setKeyboardType(ui::KeyboardType::NumberPad);
  std::weak_ptr<TVQLoginCodePage> weak = std::static_pointer_cast<TVQLoginCodePage>(shared_from_this());
  authButton_ = makeCodeButton(ui::Rect(width - 130, codeTop, 110, 44));
  // It counts the seconds to the next send down, and turns back to "重新发送", by design.
  authButton_->layer()->setRedrawsByDesign(true);
  // Both buttons capture the page weakly; the subclass's sendPhoneCode and sureButtonClicked do
  // the work.
  authButton_->addTarget([weak](ui::Control&, const ui::Event*) {
    if (auto s = weak.lock()) s->sendPhoneCode();
  }, ui::ControlEvent::TouchUpInside);
  view()->addSubview(authButton_);
  sureButton_ = makeSureButton(ui::Rect(20, sureTop, width - 40, 44));
  sureButton_->addTarget([weak](ui::Control&, const ui::Event*) {
    if (auto s = weak.lock()) s->sureButtonClicked();
  }, ui::ControlEvent::TouchUpInside);
  view()->addSubview(sureButton_);
}

void TVQBindViewController::viewDidLoad() {
  TVQLoginCodePage::viewDidLoad();
  setTitle("绑定手机号");
  const double width = view()->bounds().width();
  auto tip = ui::Label::make(ui::Rect(20, 16, width - 40, 20));
  tip->setText("该帐号未绑定手机，请验证身份后绑定");
  tip->setFont(ui::Font::system(13));
  tip->setTextColor(UIColorTVQUtilities::colorFromHexRGB("999999"));
  view()->addSubview(tip);
  // Rows sit 54 points apart (44 tall plus a 10-point gap), starting at 46; the code row follows
  // at 154 and the confirm button at 226.
  identTf_ = addInput(46, "身份证后4位");
  phoneTf_ = addInput(100, "手机号码");
  phoneTf_->setKeyboardType(ui::KeyboardType::NumberPad);
  addCodeRow(154, 226);
}

void TVQBindViewController::viewDidAppear(bool animated) {
  TVQLoginCodePage::viewDidAppear(animated);
  identTf_->becomeFirstResponder();
}

// Limits only the identity field, to 4 UTF-16 units after the edit: current length, minus the
// replaced range (capped at the length), plus the replacement. With "123", replacing one character
// with "45" gives 3-1+2=4 and is allowed, while "456" gives 5 and is refused.
bool TVQBindViewController::shouldChangeCharacters(ui::TextField& field, base::Range range,
                                                    const std::string& replacement) {
  if (&field != identTf_.get()) return true;
  size_t length = base::text::utf16Length(field.text());
  size_t after = length - std::min(range.length, length) + base::text::utf16Length(replacement);
  return after <= 4;
}

// Return walks identity to phone to code, and from the code field presses the confirm button as a
// tap would.
bool TVQBindViewController::shouldReturn(ui::TextField& field) {
  if (&field == identTf_.get()) {
    phoneTf_->becomeFirstResponder();
  } else if (&field == phoneTf_.get()) {
    authTf_->becomeFirstResponder();
  } else {
    ControlRequest::press(*sureButton_);
  }
  return true;
}

bool TVQBindViewController::identityAndPhoneGiven() {
  if (identTf_->text().empty()) {
    TVQLoginRoad::showRaised(*this, std::string("请输入身份证后4位"));
    return false;
  }
  if (phoneTf_->text().empty()) {
    TVQLoginRoad::showRaised(*this, std::string("请输入手机号码"));
    return false;
  }
  return true;
}

// The fields are checked before the button is held, so a missing field never blocks the button. A
// refused hold means a request from this button is still running, and nothing is sent.
void TVQBindViewController::sendPhoneCode() {
  if (!identityAndPhoneGiven()) return;
  auto pass = ControlRequest::hold(*authButton_);
  if (!pass) return;
  TVQLoginRoad::startWaiting(*this);
  std::weak_ptr<TVQBindViewController> weak = std::static_pointer_cast<TVQBindViewController>(shared_from_this());
  TVQGameUserManager::shareUserManager()->getPwdPhoneCode(
      loginingAccount(), identTf_->text(), phoneTf_->text(),
      [weak, pass](int status, const std::optional<std::string>& message) {
        // The hold is released before the page is looked up, so the button is freed even if the
        // page has gone.
        pass.release();
        auto self = weak.lock();
        if (!self) return;
        TVQLoginRoad::stopWaiting(*self);
        if (status != kAccountStatusSuccess) return TVQLoginRoad::showRaised(*self, message);
        TVQLoginRoad::showRaised(*self, std::string(kCodeSentText));
        // The countdown starts only after the server confirms the send.
        self->calculateNum();
      });
}

// Checks run in order: identity, phone, code present, then digits only; the first failure is the
// only message shown.
void TVQBindViewController::sureButtonClicked() {
  if (!identityAndPhoneGiven()) return;
  if (authTf_->text().empty()) return TVQLoginRoad::showRaised(*this, std::string("请输入手机验证码"));
  if (!validateNumber(authTf_->text())) return TVQLoginRoad::showRaised(*this, std::string("请输入正确的验证码"));
  auto pass = ControlRequest::hold(*sureButton_);
  if (!pass) return;
  TVQLoginRoad::startWaiting(*this);
  std::weak_ptr<TVQBindViewController> weak = std::static_pointer_cast<TVQBindViewController>(shared_from_this());
  TVQGameUserManager::shareUserManager()->accountPwdValid(
      loginingAccount(), phoneTf_->text(), authTf_->text(),
      [weak, pass](int status, const std::optional<std::string>& message) {
        auto self = weak.lock();
        if (!self) return;
        if (status != kAccountStatusSuccess) {
          pass.release();
          TVQLoginRoad::stopWaiting(*self);
          return TVQLoginRoad::showRaised(*self, message);
        }
        // The checked code is used: the button stays held until the login has finished.
        self->sureButton_->setEnabled(false);
        self->dismiss(pass);
      });
}

// ---- SMS check ----

void TVQAuthViewController::viewDidLoad() {
  TVQLoginCodePage::viewDidLoad();
  setTitle("手机验证码");
  const double width = view()->bounds().width();
  // Two lines with character wrapping leave room for the sentence that handlePhoneNum builds with
  // the phone number.
  phoneNumLabel_ = ui::Label::make(ui::Rect(20, 12, width - 40, 46));
  phoneNumLabel_->setNumberOfLines(2);
  phoneNumLabel_->setLineBreakMode(ui::LineBreakMode::CharWrap);
  phoneNumLabel_->setFont(ui::Font::system(15));
  phoneNumLabel_->setTextColor(UIColorTVQUtilities::colorFromHexRGB("999999"));
  view()->addSubview(phoneNumLabel_);
  // With no identity and phone rows here, the code row moves up to 66 and the confirm button to
  // 136.
  addCodeRow(66, 136);
}

void TVQAuthViewController::viewDidAppear(bool animated) {
  TVQLoginCodePage::viewDidAppear(animated);
  authTf_->becomeFirstResponder();
  // Every appearance asks for a code. If a request is still running, the held button refuses the
  // second call.
  sendPhoneCode();
}

bool TVQAuthViewController::shouldChangeCharacters(ui::TextField& field, base::Range range, const std::string&) {
  // Refuses edits in the code field that start at position 6 or later, which stops a seventh typed
  // character; edits earlier in the text, deletions included, still pass.
  return &field != authTf_.get() || range.location < 6;
}

bool TVQAuthViewController::shouldReturn(ui::TextField&) {
  // Return from any field on this page presses confirm.
  ControlRequest::press(*sureButton_);
  return true;
}

void TVQAuthViewController::sendPhoneCode() {
  auto pass = ControlRequest::hold(*authButton_);
  if (!pass) return;
  TVQLoginRoad::startWaiting(*this);
  std::weak_ptr<TVQAuthViewController> weak = std::static_pointer_cast<TVQAuthViewController>(shared_from_this());
  TVQGameUserManager::shareUserManager()->getPhoneCode(
      loginingAccount(),
      [weak, pass](const std::optional<std::string>& phone, int status, const std::optional<std::string>& message) {
        pass.release();
        auto self = weak.lock();
        if (!self) return;
        TVQLoginRoad::stopWaiting(*self);
        if (status != kAccountStatusSuccess) return TVQLoginRoad::showRaised(*self, message);
        // A successful reply without a phone number shows nothing more and starts no countdown.
        if (!phone) return;
        TVQLoginRoad::showRaised(*self, std::string(kCodeSentText));
        self->handlePhoneNum(*phone, true);
      });
}

// The phone's range is measured in UTF-16 units, as the attributed string counts them, so the
// number is darkened exactly after the leading text. An 11-character phone gets the range starting
// at the leading text's length with length 11.
void TVQAuthViewController::handlePhoneNum(const std::string& phone, bool countdown) {
  const std::string before = "为了帐号安全,请填写绑定手机号";
  ui::TextAttributes attributes;
  attributes.font = ui::Font::system(15);
  attributes.color = UIColorTVQUtilities::colorFromHexRGB("999999");
  ui::AttributedString sentence(before + phone + "收到的验证码", attributes);
  sentence.setColor(UIColorTVQUtilities::colorFromHexRGB("333333"),
                    base::Range{base::text::utf16Length(before), base::text::utf16Length(phone)});
  phoneNumLabel_->setAttributedText(sentence);
  if (countdown) calculateNum();
}

// Checks run before any request: code present, digits only, and six zeros refused locally.
void TVQAuthViewController::sureButtonClicked() {
  const std::string code = authTf_->text();
  if (code.empty()) return TVQLoginRoad::showRaised(*this, std::string("请输入手机验证码"));
  if (!validateNumber(code)) return TVQLoginRoad::showRaised(*this, std::string("请输入正确的验证码"));
  if (code == "000000") return TVQLoginRoad::showRaised(*this, std::string("验证码错误"));
  auto pass = ControlRequest::hold(*sureButton_);
  if (!pass) return;
  TVQLoginRoad::startWaiting(*this);
  std::weak_ptr<TVQAuthViewController> weak = std::static_pointer_cast<TVQAuthViewController>(shared_from_this());
  TVQGameUserManager::shareUserManager()->accountValid(
      loginingAccount(), code, [weak, pass](int status, const std::optional<std::string>& message) {
        auto self = weak.lock();
        if (!self) return;
        // On failure the hold is released and the message shown, so the player can correct the
        // code and confirm again.
        if (status != kAccountStatusSuccess) {
          pass.release();
          TVQLoginRoad::stopWaiting(*self);
          return TVQLoginRoad::showRaised(*self, message);
        }
        // The checked code is used: the button stays held until the login has finished.
        self->sureButton_->setEnabled(false);
        self->dismiss(pass);
      });
}
