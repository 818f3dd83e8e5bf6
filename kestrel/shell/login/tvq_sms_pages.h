#pragma once
// The two pages the login screen hands over to: TVQBindViewController binds a phone to an
// account that has none (identity-card digits, phone, SMS code), TVQAuthViewController checks
// the account's bound phone with an SMS code. Both share TVQLoginCodePage: the 60-second resend
// countdown on the get-code button, the digit check, the help alert with its call to customer
// service and the finishing step. The countdown timer stops when its page goes.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/core/helpers/request_gate.h"
#include "kestrel/uikit/controllers/tvq_base_view_controller.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/controls/text_field.h"

namespace base {
class Timer;
}
namespace ui {
class Button;
class Label;
}  // namespace ui

class TVQLoginCodePage : public TVQBaseViewController, public ui::TextFieldDelegate, public ui::AlertViewDelegate {
 public:
  using Handler = std::function<void(bool logined)>;
  static constexpr long kCountdownSeconds = 60;
  static constexpr const char* kCodeSentText = "验证码已发送";

  ~TVQLoginCodePage() override;

  const Handler& handler() const { return handler_; }
  void setHandler(Handler handler) { handler_ = std::move(handler); }
  bool shouldAddUser() const { return shouldAddUser_; }
  void setShouldAddUser(bool shouldAddUser) { shouldAddUser_ = shouldAddUser; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // Each field resigns before the page goes.
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // Starts the countdown: one tick now, then one a second. A running countdown is replaced and
  // goes on from its current value.
  void calculateNum();
  void changeTime();
  // Stops the countdown (the page is leaving).
  void stopCountdown();
  // Every character is a digit (an empty text passes).
  static bool validateNumber(const std::string& text);
  // The help alert "收不到码?".
  void rightButtonClicked();
  void clickedButtonAtIndex(ui::AlertView& alert, long index) override;
  // Every label of the alert that shows its message: system blue, the 17-point system font (run
  // as the alert comes up, before it is drawn).
  static void willPresentAlertView(ui::AlertView& alert);
  void tapClick();
  void resignFirstResponderForInputTextFields();
  // Finishes the login with the stored token: user info, bound accounts, closing; `road`, the
  // confirm button's hold, lasts until it ends.
  void dismiss(RequestGate::Pass road);

  virtual void sendPhoneCode() = 0;
  virtual void sureButtonClicked() = 0;

  long counter() const { return counter_; }
  const std::shared_ptr<base::Timer>& countdownTimer() const { return timer_; }
  const std::shared_ptr<ui::Button>& authButton() const { return authButton_; }
  const std::shared_ptr<ui::Button>& sureButton() const { return sureButton_; }
  const std::shared_ptr<ui::TextField>& authTf() const { return authTf_; }
  const std::shared_ptr<ui::AlertView>& helpAlert() const { return helpAlert_; }

  // The help message's two lines, with the customer-service and SMS numbers of the settings
  // "support.phone" and "support.sms".
  static std::string helpMessage();

 protected:
  // A bordered frame holding a field, placed at y.
  std::shared_ptr<ui::TextField> addInput(double y, const std::string& placeholder, double rightInset = 0);
  // The code field at codeTop with its "send code" button beside it, and the confirm button at
  // sureTop; the buttons call sendPhoneCode and sureButtonClicked.
  void addCodeRow(double codeTop, double sureTop);
  std::vector<std::shared_ptr<ui::TextField>> fields_;
  std::shared_ptr<ui::TextField> authTf_;
  std::shared_ptr<ui::Button> authButton_;
  std::shared_ptr<ui::Button> sureButton_;
  std::shared_ptr<ui::AlertView> helpAlert_;

 private:
  void onTick(base::Timer& timer);
  Handler handler_;
  bool shouldAddUser_ = false;
  long counter_ = kCountdownSeconds;
  std::shared_ptr<base::Timer> timer_;
};

class TVQBindViewController : public TVQLoginCodePage {
 public:
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void sendPhoneCode() override;
  void sureButtonClicked() override;
  bool shouldChangeCharacters(ui::TextField& field, base::Range range, const std::string& replacement) override;
  bool shouldReturn(ui::TextField& field) override;

  const std::shared_ptr<ui::TextField>& identTf() const { return identTf_; }
  const std::shared_ptr<ui::TextField>& phoneTf() const { return phoneTf_; }

 private:
  // Both the identity digits and the phone number are given; else says which is missing.
  bool identityAndPhoneGiven();

  std::shared_ptr<ui::TextField> identTf_;
  std::shared_ptr<ui::TextField> phoneTf_;
};

class TVQAuthViewController : public TVQLoginCodePage {
 public:
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void sendPhoneCode() override;
  void sureButtonClicked() override;
  // The sentence naming the phone the code went to; with `countdown` the countdown starts.
  void handlePhoneNum(const std::string& phone, bool countdown);
  bool shouldChangeCharacters(ui::TextField& field, base::Range range, const std::string& replacement) override;
  bool shouldReturn(ui::TextField& field) override;

  const std::shared_ptr<ui::Label>& phoneNumLabel() const { return phoneNumLabel_; }

 private:
  std::shared_ptr<ui::Label> phoneNumLabel_;
};
