#pragma once
// Alert views and action sheets: a title, a message and buttons in a window of their own
// above the app (an alert also takes text fields). A panel comes with its animation (an alert
// fades in, a sheet slides up). A tap on a button — or tapButtonAtIndex from a test — tells the
// delegate (clicked, then will-dismiss), takes the panel away with its animation (an alert
// fades, a sheet slides down) and tells did-dismiss once it is gone; the block given to show
// runs after the delegate's clicked call. While a panel comes or goes, the application holds
// the touches: the second tap of a double tap neither lands on a button of the panel the first
// opened nor falls through to the page beneath one it closed.
//
// Button indices: an alert view numbers its cancel button 0 (when it has one) and the other
// buttons after it in order; an action sheet numbers its destructive button 0 (when it has
// one), the other buttons next and its cancel button last. An alert with two buttons shows
// them side by side (cancel on the left), otherwise one above the other, all on one panel.
// An action sheet shows its title and buttons on one panel and its cancel button on a
// panel of its own below.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/window/window.h"

namespace ui {

// The box behind an alert's or a sheet's content: rounded panels of one colour with
// hairlines between the buttons in them (above a button that does not start its panel,
// and left of one beside another). Buttons in it leave their own background clear.
class AlertBoxView : public View {
 public:
  static constexpr double kCornerRadius = 13;
  static Color panelColor() { return Color::white(0.97); }
  static Color hairlineColor() { return Color::white(0.8); }

  explicit AlertBoxView(const Rect& frame = Rect()) : View(frame) {}
  static std::shared_ptr<AlertBoxView> make() { return std::make_shared<AlertBoxView>(); }
  // The panels in the box's coordinates; none means one panel over the whole box.
  const std::vector<Rect>& panels() const { return panels_; }
  void setPanels(std::vector<Rect> panels);
  void draw(GraphicsContext& context, const Rect& rect) override;

 private:
  std::vector<Rect> panels_;
};

// What alerts and action sheets share: buttons, their window, and dismissal.
class AlertPanel : public View {
 public:
  using ClickBlock = std::function<void(AlertPanel& panel, long buttonIndex)>;

  // An alert's width and the margin of its texts and fields.
  static constexpr double kAlertWidth = 270;
  static constexpr double kPadding = 16;

  const std::optional<std::string>& title() const { return title_; }
  void setTitle(std::optional<std::string> title);
  const std::optional<std::string>& message() const { return message_; }
  void setMessage(std::optional<std::string> message);
  long numberOfButtons() const { return static_cast<long>(titles_.size()); }
  std::optional<std::string> buttonTitleAtIndex(long index) const;
  // -1 when there is none.
  long cancelButtonIndex() const { return cancelIndex_; }
  long destructiveButtonIndex() const { return destructiveIndex_; }

  // Shows the panel in its window (above everything but the keyboard), optionally with a
  // block that hears the clicked button.
  void show(ClickBlock onClick = nullptr);
  bool isVisible() const { return visible_; }
  // What a tap on button `index` does. Ignored when not visible or out of range.
  void tapButtonAtIndex(long index);
  // Takes the panel away as if the button had been tapped, without the clicked call; at once
  // unless animated.
  void dismissWithClickedButtonIndex(long index, bool animated);
  // How long a panel takes to go away (and to come).
  static constexpr double kAlertDismissDuration = 0.2;
  static constexpr double kSheetDismissDuration = 0.25;
  // The button views while shown (in index order).
  const std::vector<std::shared_ptr<Button>>& buttons() const { return buttons_; }
  const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<Label>& messageLabel() const { return messageLabel_; }
  // The box holding the content, in the panel.
  const std::shared_ptr<AlertBoxView>& box() const { return box_; }

  // The panels on screen now, oldest first (for tests).
  static std::vector<std::shared_ptr<AlertPanel>> visiblePanels();

  // What alerts share with the alert controller: a centred, wrapping label, and the layout
  // of a box `width` wide (title, message, text fields, then two buttons side by side when
  // asked, else the buttons stacked with the one at `lastIndex` last). Returns its height.
  static std::shared_ptr<Label> makeTextLabel(const Font& font);
  // A text field as alerts show them: white, with a light hairline border.
  static std::shared_ptr<TextField> makeTextField(double width);
  // A button as alerts show them: a system button with a 17-point title (bold when asked, red
  // when destructive) on the box's panel.
  static std::shared_ptr<Button> makeButton(const std::string& title, bool bold, bool destructive);
  static double layoutAlertContent(double width, Label& title, Label& message,
                                   const std::vector<std::shared_ptr<TextField>>& fields,
                                   const std::vector<std::shared_ptr<Button>>& buttons, long lastIndex,
                                   bool pairSideBySide);

 protected:
  AlertPanel();
  std::vector<std::string> titles_;
  long cancelIndex_ = -1, destructiveIndex_ = -1;
  virtual void clicked(long /*index*/) {}
  virtual void willDismiss(long /*index*/) {}
  virtual void didDismiss(long /*index*/) {}
  // Places the box and the buttons in the panel's bounds.
  virtual void layoutBox() = 0;
  // What moves as the panel goes away (an alert fades; a sheet slides its box down), and for
  // how long; it comes the other way over the same time.
  virtual void animateAway() { setAlpha(0); }
  virtual double dismissDuration() const { return kAlertDismissDuration; }
  void buildButtons();
  void finishDismiss(long index, bool animated);
  // Takes the panel out of its window and gives the key back (the end of a dismissal).
  void removePanel();
  void giveKeyBack();

  std::optional<std::string> title_, message_;
  std::shared_ptr<AlertBoxView> box_;
  std::shared_ptr<Label> titleLabel_, messageLabel_;
  std::vector<std::shared_ptr<Button>> buttons_;
  std::shared_ptr<Window> window_;
  std::weak_ptr<Window> previousKey_;
  ClickBlock onClick_;
  bool visible_ = false;
  // The dismissal under way, ended at once when the panel is shown again meanwhile.
  std::function<void()> goingAway_;

 public:
  void layoutSubviews() override;
};

class AlertView;
class ActionSheet;

// What a panel tells its delegate.
template <class Panel>
class PanelDelegate {
 public:
  virtual ~PanelDelegate() = default;
  virtual void clickedButtonAtIndex(Panel&, long /*index*/) {}
  virtual void willDismissWithButtonIndex(Panel&, long /*index*/) {}
  virtual void didDismissWithButtonIndex(Panel&, long /*index*/) {}
};
using AlertViewDelegate = PanelDelegate<AlertView>;
using ActionSheetDelegate = PanelDelegate<ActionSheet>;

// A panel that reports to a delegate of its own kind.
template <class Self>
class DelegatingPanel : public AlertPanel {
 public:
  using Delegate = PanelDelegate<Self>;
  std::shared_ptr<Delegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<Delegate> delegate) { delegate_ = std::move(delegate); }

 protected:
  explicit DelegatingPanel(std::weak_ptr<Delegate> delegate) : delegate_(std::move(delegate)) {}
  void clicked(long index) override {
    if (auto d = delegate()) d->clickedButtonAtIndex(static_cast<Self&>(*this), index);
  }
  void willDismiss(long index) override {
    if (auto d = delegate()) d->willDismissWithButtonIndex(static_cast<Self&>(*this), index);
  }
  void didDismiss(long index) override {
    if (auto d = delegate()) d->didDismissWithButtonIndex(static_cast<Self&>(*this), index);
  }

 private:
  std::weak_ptr<Delegate> delegate_;
};

enum class AlertViewStyle { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

class AlertView : public DelegatingPanel<AlertView> {
 public:
  AlertView(std::optional<std::string> title, std::optional<std::string> message,
            std::weak_ptr<AlertViewDelegate> delegate = {}, std::optional<std::string> cancelButtonTitle = std::nullopt,
            std::vector<std::string> otherButtonTitles = {});
  static std::shared_ptr<AlertView> make(std::optional<std::string> title, std::optional<std::string> message,
                                         std::weak_ptr<AlertViewDelegate> delegate = {},
                                         std::optional<std::string> cancelButtonTitle = std::nullopt,
                                         std::vector<std::string> otherButtonTitles = {}) {
    return std::make_shared<AlertView>(std::move(title), std::move(message), std::move(delegate),
                                       std::move(cancelButtonTitle), std::move(otherButtonTitles));
  }
  // Returns the new button's index.
  long addButtonWithTitle(const std::string& title);
  // The first button after the cancel button (-1 without other buttons).
  long firstOtherButtonIndex() const;
  AlertViewStyle alertViewStyle() const { return style_; }
  void setAlertViewStyle(AlertViewStyle style);
  // The text fields of the input styles (null outside them).
  std::shared_ptr<TextField> textFieldAtIndex(long index) const;

 protected:
  void layoutBox() override;

 private:
  AlertViewStyle style_ = AlertViewStyle::Default;
  std::vector<std::shared_ptr<TextField>> fields_;
};

class ActionSheet : public DelegatingPanel<ActionSheet> {
 public:
  ActionSheet(std::optional<std::string> title, std::weak_ptr<ActionSheetDelegate> delegate = {},
              std::optional<std::string> cancelButtonTitle = std::nullopt,
              std::optional<std::string> destructiveButtonTitle = std::nullopt,
              std::vector<std::string> otherButtonTitles = {});
  static std::shared_ptr<ActionSheet> make(std::optional<std::string> title, std::weak_ptr<ActionSheetDelegate> delegate = {},
                                           std::optional<std::string> cancelButtonTitle = std::nullopt,
                                           std::optional<std::string> destructiveButtonTitle = std::nullopt,
                                           std::vector<std::string> otherButtonTitles = {}) {
    return std::make_shared<ActionSheet>(std::move(title), std::move(delegate), std::move(cancelButtonTitle),
                                         std::move(destructiveButtonTitle), std::move(otherButtonTitles));
  }
  // Added before the cancel button (which stays last); returns the new button's index.
  long addButtonWithTitle(const std::string& title);
  // Shows the sheet over the view's window (the same as show()).
  void showInView(const ViewPtr& view, ClickBlock onClick = nullptr) { (void)view; show(std::move(onClick)); }

 protected:
  void layoutBox() override;
  void animateAway() override;
  double dismissDuration() const override { return kSheetDismissDuration; }
};

}  // namespace ui
