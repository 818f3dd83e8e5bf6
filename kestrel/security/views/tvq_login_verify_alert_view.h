#pragma once
// The SMS verification dialog of the passport pages: a dimmed overlay with a white panel,
// the title "请输入短信验证码", a close button, an explanation and a six-cell code field.
// Once six characters are typed it hands them to readyForVerifyBlock; its caller verifies
// them and dismisses the dialog on success (a rejected code leaves it open for another).
// TVQLoginAlertViewTextField is the code field. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/text_field.h"

class TVQLoginAlertViewTextField : public ui::View, public ui::TextFieldDelegate {
 public:
  static constexpr size_t kLength = 6;
  using CompleteBlock = std::function<void(const std::string& code)>;

  static std::shared_ptr<TVQLoginAlertViewTextField> make(const ui::Rect& frame = ui::Rect());
  explicit TVQLoginAlertViewTextField(const ui::Rect& frame) : ui::View(frame) {}

  const std::shared_ptr<ui::TextField>& textField() const { return textField_; }
  const std::vector<std::shared_ptr<ui::Label>>& labelsArray() const { return labelsArray_; }
  const std::vector<ui::ViewPtr>& bordersArray() const { return bordersArray_; }
  const CompleteBlock& completeBlock() const { return completeBlock_; }
  void setCompleteBlock(CompleteBlock block) { completeBlock_ = std::move(block); }

  std::string text() const { return textField_->text(); }
  void beginEditing() { textField_->becomeFirstResponder(); }
  // The text field's editing-changed action.
  void valueChanged();
  bool shouldReturn(ui::TextField& field) override;
  void layoutSubviews() override;

 private:
  void setup();
  void updateLabels();

  std::shared_ptr<ui::TextField> textField_;
  std::vector<std::shared_ptr<ui::Label>> labelsArray_;
  std::vector<ui::ViewPtr> bordersArray_;
  CompleteBlock completeBlock_;
};

class TVQLoginVerifyAlertView : public ui::View {
 public:
  using ReadyBlock = std::function<void(const std::string& code)>;
  using Block = std::function<void()>;
  static constexpr double kPanelWidth = 300;
  static constexpr double kPanelBottomSpace = 270;

  // Shows a new dialog filling the view (the key window when there is none) with the code
  // field editing, and returns it.
  static std::shared_ptr<TVQLoginVerifyAlertView> showAlertViewWithReadyForVerifyBlock(ReadyBlock block);
  static std::shared_ptr<TVQLoginVerifyAlertView> showAlertViewInView(const ui::ViewPtr& view, ReadyBlock block);
  static std::shared_ptr<TVQLoginVerifyAlertView> make(const ui::Rect& frame);
  explicit TVQLoginVerifyAlertView(const ui::Rect& frame) : ui::View(frame) {}

  void setReadyForVerifyBlock(ReadyBlock block) { readyForVerifyBlock_ = std::move(block); }
  void setOnDismissBlock(Block block) { onDismissBlock_ = std::move(block); }

  const ui::ViewPtr& alertView() const { return alertView_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Button>& closeButton() const { return closeButton_; }
  const ui::ViewPtr& topLine() const { return topLine_; }
  const std::shared_ptr<ui::Label>& messageLabel() const { return messageLabel_; }
  const std::shared_ptr<TVQLoginAlertViewTextField>& numberView() const { return numberView_; }

  // A new view of the class (made by its `make`), added to the panel.
  template <class Subview>
  std::shared_ptr<Subview> initializeAlertViewSubviewWidtClass() {
    std::shared_ptr<Subview> subview = Subview::make();
    alertView_->addSubview(subview);
    return subview;
  }

  void dismiss() { removeFromSuperview(); }
  // Hides the keyboard.
  void tap() { endEditing(true); }
  // Runs onDismissBlock, then dismisses.
  void closeButtonClicked();
  void layoutSubviews() override;

 private:
  void setup();

  ReadyBlock readyForVerifyBlock_;
  Block onDismissBlock_;
  ui::ViewPtr alertView_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Button> closeButton_;
  ui::ViewPtr topLine_;
  std::shared_ptr<ui::Label> messageLabel_;
  std::shared_ptr<TVQLoginAlertViewTextField> numberView_;
};
