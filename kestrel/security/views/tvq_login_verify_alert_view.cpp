/*
 * Builds the SMS code dialog and its six-cell code field. The field hides a real ui::TextField
 * under six labels: each edit runs valueChanged, which cuts the text back to six pieces, copies
 * one piece onto each label and, at exactly six, calls completeBlock_. The dialog sets that block
 * to close the keyboard and pass the code on to readyForVerifyBlock_; it never dismisses itself on
 * a code. Both classes are built by make(), which constructs the object and only then runs
 * setup(), because setup hands out references to the object through sharedAs.
 */
#include "kestrel/security/views/tvq_login_verify_alert_view.h"

#include "kestrel/core/additions/nsstring_additions.h"
#include "kestrel/core/skin/configuration.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/window.h"

namespace {
// Shared by the dividers between the code cells and the line under the dialog's title.
constexpr ui::Color kFieldLineGrey = ui::Color::white(0.9333);
}

// ---- TVQLoginAlertViewTextField -------------------------------------------------------------------

std::shared_ptr<TVQLoginAlertViewTextField> TVQLoginAlertViewTextField::make(const ui::Rect& frame) {
  // setup() runs after make_shared, not in the constructor, because it passes sharedAs of this
  // object to the text field as delegate and in a weak capture.
  auto field = std::make_shared<TVQLoginAlertViewTextField>(frame);
  field->setup();
  return field;
}

void TVQLoginAlertViewTextField::setup() {
  layer()->setBorderWidth(1);
  layer()->setBorderColor(ui::Color::white(0.8));
  layer()->setCornerRadius(5);
  setClipsToBounds(true);

  textField_ = std::make_shared<ui::TextField>();
  // The Done return key is what reaches shouldReturn below.
  textField_->setKeyboardType(ui::KeyboardType::NumberPad);
  textField_->setReturnKeyType(ui::ReturnKeyType::Done);
  textField_->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(sharedAs<TVQLoginAlertViewTextField>()));
  // The action captures a weak pointer, so the text field that holds the action does not keep its
  // parent view alive.
  std::weak_ptr<TVQLoginAlertViewTextField> weak = sharedAs<TVQLoginAlertViewTextField>();
  textField_->addTarget(
      [weak](ui::Control&, const ui::Event*) {
        if (auto self = weak.lock()) self->valueChanged();
      },
      ui::ControlEvent::EditingChanged);
  // The labels cover the field, which holds the code.
  addSubview(textField_);
  // kLength labels but only kLength − 1 dividers, one between each pair of neighbouring cells: six
  // cells get five dividers.
  for (size_t i = 0; i < kLength; ++i) {
    auto label = ui::Label::make();
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setTextColor(ui::Color::darkGray());
    label->setBackgroundColor(ui::Color::white());
    label->setFont(ui::Font::system(22));
    addSubview(label);
    labelsArray_.push_back(label);
    if (i > 0) {
      auto border = ui::View::make();
      border->setBackgroundColor(kFieldLineGrey);
      addSubview(border);
      bordersArray_.push_back(border);
    }
  }
}

void TVQLoginAlertViewTextField::layoutSubviews() {
  textField_->setFrame(bounds());
  // Each cell's width is the bounds width over the label count. At a width of 270, cells are 45
  // wide and the five dividers, each 1 wide, sit at x = 45, 90, 135, 180 and 225.
  double w = bounds().size.width / static_cast<double>(labelsArray_.size());
  double h = bounds().size.height;
  for (size_t i = 0; i < labelsArray_.size(); ++i) {
    labelsArray_[i]->setFrame(ui::Rect(static_cast<double>(i) * w, 0, w, h));
  }
  for (size_t i = 0; i < bordersArray_.size(); ++i) {
    bordersArray_[i]->setFrame(ui::Rect(static_cast<double>(i + 1) * w, 0, 1, h));
  }
}

void TVQLoginAlertViewTextField::valueChanged() {
  // Lengths are counted in the pieces NSStringAdditions::separateString returns, the same unit the
  // labels show.
  auto characters = NSStringAdditions::separateString(textField_->text());
  if (characters.size() == kLength) {
    // The block is copied before it is called, so the callback can replace completeBlock_ without
    // destroying the function that is running.
    if (completeBlock_) {
      auto block = completeBlock_;
      block(textField_->text());
    }
    updateLabels();
  } else if (characters.size() > kLength) {
    // Input that goes past six pieces, such as a paste, is cut to the first six: "1234567" becomes
    // "123456".
    std::string cut;
    for (size_t i = 0; i < kLength; ++i) cut += characters[i];
    textField_->setText(cut);
  } else {
    updateLabels();
  }
}

void TVQLoginAlertViewTextField::updateLabels() {
  auto characters = NSStringAdditions::separateString(textField_->text());
  for (size_t i = 0; i < labelsArray_.size(); ++i) {
    // Cells past the end of the text are cleared, so deleting a character empties its cell.
    labelsArray_[i]->setText(i < characters.size() ? characters[i] : "");
  }
}

bool TVQLoginAlertViewTextField::shouldReturn(ui::TextField&) {
  // Done sends the code again, but only when exactly six pieces are present. Any other length does
  // nothing, and the method returns false in every case.
  if (NSStringAdditions::separateString(textField_->text()).size() == kLength && completeBlock_) {
    auto block = completeBlock_;
    block(textField_->text());
  }
  return false;
}

// ---- TVQLoginVerifyAlertView ---------------------------------------------------------------------

std::shared_ptr<TVQLoginVerifyAlertView> TVQLoginVerifyAlertView::showAlertViewWithReadyForVerifyBlock(ReadyBlock block) {
  return showAlertViewInView(nullptr, std::move(block));
}

std::shared_ptr<TVQLoginVerifyAlertView> TVQLoginVerifyAlertView::showAlertViewInView(const ui::ViewPtr& view,
                                                                                      ReadyBlock block) {
  ui::ViewPtr container = view;
  if (!container) container = ui::Application::shared()->keyWindow();
  // With no view and no key window, the dialog gets an empty frame and is never added. It is still
  // returned, and its field is still asked to begin editing.
  auto alert = make(container ? container->bounds() : ui::Rect());
  alert->setReadyForVerifyBlock(std::move(block));
  if (container) {
    container->addSubview(alert);
    // FlexibleSize keeps the overlay covering the container when the container resizes.
    // layoutIfNeeded places the panel before the keyboard comes up.
    alert->setAutoresizingMask(ui::Autoresizing::FlexibleSize);
    alert->layoutIfNeeded();
  }
  alert->numberView_->beginEditing();
  return alert;
}

std::shared_ptr<TVQLoginVerifyAlertView> TVQLoginVerifyAlertView::make(const ui::Rect& frame) {
  auto alert = std::make_shared<TVQLoginVerifyAlertView>(frame);
  alert->setup();
  return alert;
}

void TVQLoginVerifyAlertView::setup() {
  // Every closure set up below captures this weak pointer, because the dialog owns the views that
  // hold those closures.
  std::weak_ptr<TVQLoginVerifyAlertView> weak = sharedAs<TVQLoginVerifyAlertView>();
  setBackgroundColor(ui::Color(0, 0, 0, 0.6));
  // A tap on the overlay only hides the keyboard; it does not close the dialog.
  addGestureRecognizer(ui::TapGestureRecognizer::make([weak](ui::GestureRecognizer&) {
    if (auto self = weak.lock()) self->tap();
  }));

  alertView_ = ui::View::make();
  alertView_->setBackgroundColor(ui::Color::white());
  alertView_->layer()->setCornerRadius(5);
  alertView_->setClipsToBounds(true);
  addSubview(alertView_);

  // Every subview is made by its class's make() and added to alertView_, so alertView_ must exist
  // before this point.
  titleLabel_ = initializeAlertViewSubviewWidtClass<ui::Label>();
  titleLabel_->setTextColor(Configuration::mainTintColor());
  titleLabel_->setText("请输入短信验证码");
  titleLabel_->setTextAlignment(ui::TextAlignment::Center);
  titleLabel_->setFont(ui::Font::system(18));

  closeButton_ = initializeAlertViewSubviewWidtClass<ui::Button>();
  closeButton_->layer()->setCornerRadius(12);
  closeButton_->setClipsToBounds(true);
  closeButton_->setBackgroundColor(ui::Color(0, 0, 0, 0.2));
  // The −3 top inset raises the "x" by 3 points inside the 24-point round button.
  closeButton_->setTitleEdgeInsets(ui::EdgeInsets(-3, 0, 0, 0));
  closeButton_->setTitle("x", ui::ControlState::Normal);
  closeButton_->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
  closeButton_->addTarget(
      [weak](ui::Control&, const ui::Event*) {
        if (auto self = weak.lock()) self->closeButtonClicked();
      },
      ui::ControlEvent::TouchUpInside);

  topLine_ = initializeAlertViewSubviewWidtClass<ui::View>();
  topLine_->setBackgroundColor(kFieldLineGrey);

  messageLabel_ = initializeAlertViewSubviewWidtClass<ui::Label>();
  messageLabel_->setText("为了您的账号安全，使用琉光密保锁需要手机验证，请填写手机号收到的验证码");
  messageLabel_->setTextColor(ui::Color::lightGray());
  messageLabel_->setFont(ui::Font::system(15));
  messageLabel_->setNumberOfLines(0);

  numberView_ = initializeAlertViewSubviewWidtClass<TVQLoginAlertViewTextField>();
  // Closes the keyboard, then hands the code on. The dialog stays shown, so a rejected code can be
  // typed again.
  numberView_->setCompleteBlock([weak](const std::string& code) {
    auto self = weak.lock();
    if (!self) return;
    self->endEditing(true);
    if (self->readyForVerifyBlock_) {
      auto block = self->readyForVerifyBlock_;
      block(code);
    }
  });
}

void TVQLoginVerifyAlertView::layoutSubviews() {
  ui::Rect area = bounds();
  // Inner width is 270, leaving a 15-point margin on each side.
  double inner = kPanelWidth - 30;
  titleLabel_->setFrame(ui::Rect(0, 0, kPanelWidth, 50));
  // The 24 × 24 button sits 10 from the right edge and is centred on the 50-high title row: y = 25
  // − 12 = 13.
  closeButton_->setFrame(ui::Rect(kPanelWidth - 10 - 24, 25 - 12, 24, 24));
  topLine_->setFrame(ui::Rect(0, 50, kPanelWidth, 2));
  // The 10000 height bound lets the label, which has unlimited lines, wrap to as many lines as its
  // text needs.
  double messageHeight = messageLabel_->sizeThatFits(ui::Size(inner, 10000)).height;
  messageLabel_->setFrame(ui::Rect(15, topLine_->frame().maxY() + 15, inner, messageHeight));
  numberView_->setFrame(ui::Rect(15, messageLabel_->frame().maxY() + 15, inner, 42));
  // The panel's height follows its content. With a 54-high message, the message spans 67–121, the
  // field spans 136–178, and the panel is 193 high. In a 375 × 667 container the panel is at x =
  // (375 − 300) / 2 = 37.5 and y = 667 − 270 − 193 = 204.
  double panelHeight = numberView_->frame().maxY() + 15;
  alertView_->setFrame(ui::Rect((area.size.width - kPanelWidth) / 2, area.size.height - kPanelBottomSpace - panelHeight,
                                kPanelWidth, panelHeight));
}

void TVQLoginVerifyAlertView::closeButtonClicked() {
  // onDismissBlock_ runs while the dialog is still in its superview; the dialog is removed only
  // after it returns.
  if (onDismissBlock_) {
    auto block = onDismissBlock_;
    block();
  }
  dismiss();
}
