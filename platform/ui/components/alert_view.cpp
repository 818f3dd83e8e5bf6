/*
 * Implements the shared machinery of alert views and action sheets. AlertPanel owns the window,
 * the box, the labels and the buttons. show builds one button per title, places the panel in a new
 * alert-level window, records it in a static list and animates it in. A tap or
 * dismissWithClickedButtonIndex notifies the delegate hooks and goes through finishDismiss. When
 * the dismissal is animated, finishDismiss defers the window's removal and didDismiss to a
 * one-shot closure. AlertView and ActionSheet fix how button indices are assigned, and they supply
 * layoutBox and the movement used for going away. AlertBoxView paints the rounded panels and the
 * hairlines that layout leaves room for.
 */
#include "platform/ui/components/alert_view.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "platform/base/process_state.h"
#include "platform/base/reply_scope.h"
#include "platform/ui/image/graphics_context.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/screen.h"

namespace ui {

namespace {

constexpr double kButtonHeight = 44;
const Color kDestructiveRed = Color(1, 59.0 / 255, 48.0 / 255);
// The dimming behind a panel.
const Color kBackdrop = Color::black().withAlpha(0.4);

// Holds weak entries only, so the list never keeps a panel alive. The static initializer registers
// the reset hook once, on the first call.
std::vector<std::weak_ptr<AlertPanel>>& shownPanels() {
  static std::vector<std::weak_ptr<AlertPanel>> list;
  // A shown panel and its window hold each other until it is dismissed; a reset takes every
  // panel still on screen out of its window, so nothing of it outlives the reset.
  static int hook = base::registerResetHook([] {
    // The loop works on a local copy, so the static list is already empty while panels are being
    // removed.
    auto panels = std::move(list);
    list.clear();
    for (const auto& w : panels)
      if (auto p = w.lock()) p->removeFromSuperview();
  });
  (void)hook;
  return list;
}

// A window for one panel: at the alert level, able to take the keyboard's text.
class PanelWindow : public Window {
 public:
  PanelWindow() { setWindowLevel(kWindowLevelAlert); }
};

// Empty text is given no height, without measuring.
double textHeight(const std::shared_ptr<Label>& label, double width) {
  if (label->text().empty()) return 0;
  return label->sizeThatFits(Size(width, 0)).height;
}

}  // namespace

// ---- AlertBoxView ------------------------------------------------------------------------

void AlertBoxView::setPanels(std::vector<Rect> panels) {
  panels_ = std::move(panels);
  setNeedsDisplay();
}

// Without panels set, the whole bounds are painted as one panel.
void AlertBoxView::draw(GraphicsContext& c, const Rect&) {
  std::vector<Rect> panels = panels_.empty() ? std::vector<Rect>{bounds()} : panels_;
  c.setFillColor(panelColor());
  for (const Rect& p : panels) {
    c.beginPath();
    c.addRoundedRect(p, kCornerRadius);
    c.fillPath();
  }
  const double hairline = 1 / Screen::main().scale();
  c.setFillColor(hairlineColor());
  for (const auto& v : subviews()) {
    if (v->isHidden() || !dynamic_cast<Button*>(v.get())) continue;
    Rect f = v->frame();
    // A button belongs to the panel that contains its centre; buttons outside every panel get no
    // lines.
    auto panel = std::find_if(panels.begin(), panels.end(), [&](const Rect& p) { return p.contains(f.center()); });
    if (panel == panels.end()) continue;
    // The 0.01 tolerance keeps a button that starts its panel from getting a line. Other buttons
    // get the line in the hairline of room layout left above or to their left.
    if (f.minY() > panel->minY() + 0.01) c.fillRect(Rect(f.minX(), f.minY() - hairline, f.width(), hairline));
    if (f.minX() > panel->minX() + 0.01) c.fillRect(Rect(f.minX() - hairline, f.minY(), hairline, f.height()));
  }
}

// ---- AlertPanel --------------------------------------------------------------------------

AlertPanel::AlertPanel() {
  // The box and the labels are created here but only attached by show.
  setBackgroundColor(kBackdrop);
  box_ = AlertBoxView::make();
  titleLabel_ = makeTextLabel(Font::boldSystem(17));
  messageLabel_ = makeTextLabel(Font::system(13));
}

std::shared_ptr<Label> AlertPanel::makeTextLabel(const Font& font) {
  auto label = Label::make();
  label->setFont(font);
  label->setTextAlignment(TextAlignment::Center);
  label->setNumberOfLines(0);
  return label;
}

std::shared_ptr<TextField> AlertPanel::makeTextField(double width) {
  // 25 tall, matching the row height layoutAlertContent gives each field.
  auto field = TextField::make(Rect(0, 0, width, 25));
  field->setBorderStyle(TextBorderStyle::None);
  field->setBackgroundColor(Color::white());
  field->setFont(Font::system(13));
  field->layer()->setBorderWidth(1 / Screen::main().scale());
  field->layer()->setBorderColor(Color::white(0.75));
  field->setLeftView(View::make(Rect(0, 0, 5, 25)));  // the text keeps off the border
  field->setLeftViewMode(TextFieldViewMode::Always);
  return field;
}

std::shared_ptr<Button> AlertPanel::makeButton(const std::string& title, bool bold, bool destructive) {
  auto button = Button::make(ButtonType::System);
  button->setTitle(title, ControlState::Normal);
  button->titleLabel()->setFont(bold ? Font::boldSystem(17) : Font::system(17));
  if (destructive) button->setTitleColor(kDestructiveRed, ControlState::Normal);
  return button;
}

double AlertPanel::layoutAlertContent(double width, Label& title, Label& message,
                                      const std::vector<std::shared_ptr<TextField>>& fields,
                                      const std::vector<std::shared_ptr<Button>>& buttons, long lastIndex,
                                      bool pairSideBySide) {
  // Worked example: width 270 gives inner 238. With a 21-point title, a 16-point message and no
  // fields, the title sits at y 20 and the message at 45. y becomes 81 after the bottom margin. At
  // scale 2 a pair of buttons is 134.75 wide each, at y 81.5, and the function returns 125.5.
  double inner = width - 2 * AlertPanel::kPadding;
  auto height = [inner](Label& l) { return l.text().empty() ? 0.0 : l.sizeThatFits(Size(inner, 0)).height; };
  double th = height(title), mh = height(message);
  // Without a title, a message or fields the buttons start the box.
  bool header = th > 0 || mh > 0 || !fields.empty();
  double y = header ? 20 : 0;
  title.setFrame(Rect(AlertPanel::kPadding, y, inner, th));
  y += th + (th > 0 ? 4 : 0);
  message.setFrame(Rect(AlertPanel::kPadding, y, inner, mh));
  y += mh;
  for (const auto& f : fields) {
    y += 8;
    f->setFrame(Rect(AlertPanel::kPadding, y, inner, 25));
    y += 25;
  }
  if (header) y += 20;
  // A hairline's room above each button (the box draws the line), none above the first
  // when nothing is above it.
  const double separator = 1 / Screen::main().scale();
  // With no header, one hairline is taken back so the first button starts at y 0 and gets no line
  // above it.
  if (!header) y -= separator;
  if (pairSideBySide && buttons.size() == 2) {
    double w = (width - separator) / 2;
    // A lastIndex of 1 swaps the pair, putting button 1 on the left.
    size_t left = lastIndex == 1 ? 1 : 0;
    buttons[left]->setFrame(Rect(0, y + separator, w, kButtonHeight));
    buttons[1 - left]->setFrame(Rect(w + separator, y + separator, w, kButtonHeight));
    return y + separator + kButtonHeight;
  }
  std::vector<size_t> order;
  for (size_t i = 0; i < buttons.size(); ++i)
    if (static_cast<long>(i) != lastIndex) order.push_back(i);
  // The button at lastIndex is moved to the end of the stack; -1 or an index out of range leaves
  // the order unchanged.
  if (lastIndex >= 0 && lastIndex < static_cast<long>(buttons.size())) order.push_back(static_cast<size_t>(lastIndex));
  for (size_t i : order) {
    buttons[i]->setFrame(Rect(0, y + separator, width, kButtonHeight));
    y += separator + kButtonHeight;
  }
  return y;
}

void AlertPanel::setTitle(std::optional<std::string> title) {
  title_ = std::move(title);
  titleLabel_->setText(title_.value_or(""));
  setNeedsLayout();
}

void AlertPanel::setMessage(std::optional<std::string> message) {
  message_ = std::move(message);
  messageLabel_->setText(message_.value_or(""));
  setNeedsLayout();
}

std::optional<std::string> AlertPanel::buttonTitleAtIndex(long index) const {
  // Out-of-range indices give nullopt rather than touching titles_.
  if (index < 0 || index >= numberOfButtons()) return std::nullopt;
  return titles_[static_cast<size_t>(index)];
}

std::vector<std::shared_ptr<AlertPanel>> AlertPanel::visiblePanels() {
  std::vector<std::shared_ptr<AlertPanel>> out;
  for (const auto& w : shownPanels())
    if (auto p = w.lock(); p && p->visible_) out.push_back(p);
  return out;
}

// Rebuilt on each show from titles_, so titles added while the panel is shown appear only on the
// next show.
void AlertPanel::buildButtons() {
  for (const auto& b : buttons_) b->removeFromSuperview();
  buttons_.clear();
  std::weak_ptr<AlertPanel> weak = sharedAs<AlertPanel>();
  for (size_t i = 0; i < titles_.size(); ++i) {
    long index = static_cast<long>(i);
    auto button = makeButton(titles_[i], index == cancelIndex_, index == destructiveIndex_);
    button->addTarget([weak, index](Control&, const Event*) {
      if (auto p = weak.lock()) p->tapButtonAtIndex(index);
    }, ControlEvent::TouchUpInside);
    box_->addSubview(button);
    buttons_.push_back(button);
  }
}

void AlertPanel::show(ClickBlock onClick) {
  auto self = sharedAs<AlertPanel>();
  // A second show while the panel is visible does nothing.
  if (!self || visible_) return;
  // A reply's alert shows only over the page that asked, while the player sees it.
  if (!base::ReplyScope::mayReachUser()) return;
  base::ReplyScope::Passed passed;
  // A dismissal still running is finished first. Otherwise its late end would remove the new
  // window and report didDismiss after the re-show.
  if (auto going = std::exchange(goingAway_, nullptr)) going();
  onClick_ = std::move(onClick);
  if (!box_->superview()) addSubview(box_);
  if (!titleLabel_->superview()) box_->addSubview(titleLabel_);
  if (!messageLabel_->superview()) box_->addSubview(messageLabel_);
  buildButtons();
  // Recorded before the new window becomes key, so giveKeyBack can restore it.
  previousKey_ = Application::shared()->platformKeyWindow();
  window_ = std::make_shared<PanelWindow>();
  setFrame(window_->bounds());
  setAutoresizingMask(Autoresizing::FlexibleSize);
  window_->addSubview(self);
  visible_ = true;
  auto& list = shownPanels();
  // Dead entries are pruned on each show, so the list does not grow.
  std::erase_if(list, [](const std::weak_ptr<AlertPanel>& w) { return w.expired(); });
  list.push_back(self);
  window_->makeKeyAndVisible();
  // The box is laid out in its final place first. animateAway then moves it to the start state,
  // and the animation takes it back.
  layoutIfNeeded();
  // It comes from where it goes to, the window taking no touch meanwhile.
  if (dismissDuration() > 0 && ViewAnimation::areAnimationsEnabled()) {
    View::performWithoutAnimation([this] { animateAway(); });
    View::animate(
        dismissDuration(),
        [this] {
          setAlpha(1);
          setBackgroundColor(kBackdrop);
          layoutBox();
        },
        [hold = Application::shared()->holdTouches()](bool) {});
  }
}

void AlertPanel::tapButtonAtIndex(long index) {
  // visible_ is cleared as a dismissal starts, so a second tap during the fade is ignored.
  if (!visible_ || index < 0 || index >= numberOfButtons()) return;
  // A delegate or block may drop the last reference to the panel; keep holds it until dismissal is
  // under way.
  auto keep = sharedAs<AlertPanel>();
  clicked(index);
  if (onClick_) onClick_(*this, index);
  willDismiss(index);
  finishDismiss(index, true);
}

void AlertPanel::dismissWithClickedButtonIndex(long index, bool animated) {
  if (!visible_) return;
  auto keep = sharedAs<AlertPanel>();
  // The clicked hook and the show block are skipped; only the dismissal notifications are sent.
  willDismiss(index);
  finishDismiss(index, animated);
}

void AlertPanel::finishDismiss(long index, bool animated) {
  if (!visible_) return;
  auto keep = sharedAs<AlertPanel>();
  // Cleared first, so anything re-entering tap or dismiss during the callbacks returns at once.
  visible_ = false;
  if (window_) endEditing(true);
  // Without animation, or with no visible window, the panel is removed and didDismiss is sent
  // synchronously.
  if (!animated || !window_ || window_->isHidden()) {
    removePanel();
    didDismiss(index);
    return;
  }
  // The panel stays in its window while it goes; the window takes no touch meanwhile, and the
  // key goes back at once (a page that asked for something is the visible one again). The end
  // runs once: when the animation stops, or at once when the panel is shown again before.
  giveKeyBack();
  auto end = std::make_shared<std::function<void()>>(
      [keep, index, hold = Application::shared()->holdTouches()]() mutable {
        // Touches are released before the end callbacks run. Alpha and backdrop are restored so
        // the next show starts from the shown state.
        hold.reset();
        keep->goingAway_ = nullptr;
        keep->removePanel();
        keep->setAlpha(1);
        keep->setBackgroundColor(kBackdrop);
        keep->setNeedsLayout();
        keep->didDismiss(index);
      });
  auto runEnd = [](const std::shared_ptr<std::function<void()>>& ending) {
    // The closure is swapped out for nullptr, so whichever path reaches it second finds nothing to
    // run.
    if (auto f = std::exchange(*ending, nullptr)) f();
  };
  // A weak pointer, so the member does not keep the closure alive, nor, through keep, the panel
  // itself.
  goingAway_ = [weak = std::weak_ptr(end), runEnd] {
    if (auto ending = weak.lock()) runEnd(ending);
  };
  View::animate(dismissDuration(), [this] { animateAway(); }, [end, runEnd](bool) { runEnd(end); });
}

void AlertPanel::removePanel() {
  // Only a panel still in a window is detached; the key window is given back in either case.
  if (window_) {
    removeFromSuperview();
    window_->setHidden(true);
    window_.reset();
  }
  giveKeyBack();
}

void AlertPanel::giveKeyBack() {
  // Focus is restored only to a window that still exists and is not hidden.
  if (auto previous = previousKey_.lock(); previous && !previous->isHidden()) previous->makeKeyWindow();
}

void AlertPanel::layoutSubviews() { layoutBox(); }

// ---- AlertView ---------------------------------------------------------------------------

AlertView::AlertView(std::optional<std::string> title, std::optional<std::string> message,
                     std::weak_ptr<AlertViewDelegate> delegate, std::optional<std::string> cancelButtonTitle,
                     std::vector<std::string> otherButtonTitles)
    : DelegatingPanel(std::move(delegate)) {
  setTitle(std::move(title));
  setMessage(std::move(message));
  if (cancelButtonTitle) {
    // The cancel button, when given, takes index 0 and the other titles follow it.
    titles_.push_back(*cancelButtonTitle);
    cancelIndex_ = 0;
  }
  for (auto& t : otherButtonTitles) titles_.push_back(std::move(t));
}

long AlertView::addButtonWithTitle(const std::string& title) {
  titles_.push_back(title);
  // Appended, so the new button comes after every existing index.
  return numberOfButtons() - 1;
}

long AlertView::firstOtherButtonIndex() const {
  // With a cancel button and two others this gives 1. With no buttons at all, 0 is not less than
  // 0, so it gives -1.
  long first = cancelIndex_ == 0 ? 1 : 0;
  return first < numberOfButtons() ? first : -1;
}

void AlertView::setAlertViewStyle(AlertViewStyle style) {
  style_ = style;
  // Changing the style replaces every field, so the old ones and what was typed in them are
  // dropped.
  for (const auto& f : fields_) f->removeFromSuperview();
  fields_.clear();
  // Login-and-password style gets two fields, the other input styles one, and Default none.
  int count = style == AlertViewStyle::Default ? 0 : (style == AlertViewStyle::LoginAndPasswordInput ? 2 : 1);
  for (int i = 0; i < count; ++i) {
    auto field = makeTextField(AlertPanel::kAlertWidth - 2 * AlertPanel::kPadding);
    // Secure style hides its only field; login-and-password hides only the second.
    bool secure = style == AlertViewStyle::SecureTextInput || (style == AlertViewStyle::LoginAndPasswordInput && i == 1);
    field->setSecureTextEntry(secure);
    // box_ exists from the constructor, so fields can be attached before show.
    box_->addSubview(field);
    fields_.push_back(field);
  }
  setNeedsLayout();
}

std::shared_ptr<TextField> AlertView::textFieldAtIndex(long index) const {
  if (index < 0 || index >= static_cast<long>(fields_.size())) return nullptr;
  return fields_[static_cast<size_t>(index)];
}

void AlertView::layoutBox() {
  // Two buttons: the cancel button on the left; stacked: the cancel button last.
  double height = layoutAlertContent(AlertPanel::kAlertWidth, *titleLabel_, *messageLabel_, fields_, buttons_,
                                     buttons_.size() == 2 && cancelIndex_ == 0 ? -1 : cancelIndex_, true);
  Rect b = bounds();
  box_->setFrame(Rect((b.width() - AlertPanel::kAlertWidth) / 2, (b.height() - height) / 2, AlertPanel::kAlertWidth, height));
  box_->setPanels({});
}

// ---- ActionSheet -------------------------------------------------------------------------

ActionSheet::ActionSheet(std::optional<std::string> title, std::weak_ptr<ActionSheetDelegate> delegate,
                         std::optional<std::string> cancelButtonTitle, std::optional<std::string> destructiveButtonTitle,
                         std::vector<std::string> otherButtonTitles)
    : DelegatingPanel(std::move(delegate)) {
  setTitle(std::move(title));
  if (destructiveButtonTitle) {
    // Button indices are assigned here: the destructive title takes 0, the other titles follow,
    // and cancel takes the last index.
    titles_.push_back(*destructiveButtonTitle);
    destructiveIndex_ = 0;
  }
  for (auto& t : otherButtonTitles) titles_.push_back(std::move(t));
  if (cancelButtonTitle) {
    titles_.push_back(*cancelButtonTitle);
    cancelIndex_ = numberOfButtons() - 1;
  }
  // A sheet's title is smaller and grey, unlike an alert's bold title.
  titleLabel_->setFont(Font::system(13));
  titleLabel_->setTextColor(Color::white(0.56));
}

long ActionSheet::addButtonWithTitle(const std::string& title) {
  if (cancelIndex_ >= 0) {
    // Inserted at the cancel index, which pushes cancel one place later. With [Delete, A, Cancel],
    // adding B returns 2 and cancel becomes 3.
    titles_.insert(titles_.begin() + cancelIndex_, title);
    return cancelIndex_++;
  }
  titles_.push_back(title);
  return numberOfButtons() - 1;
}

void ActionSheet::layoutBox() {
  Rect b = bounds();
  // An 8-point margin on each side.
  double width = b.width() - 2 * 8;
  const double separator = 1 / Screen::main().scale();
  double y = 0;
  double th = textHeight(titleLabel_, width - 2 * AlertPanel::kPadding);
  if (th > 0) {
    titleLabel_->setFrame(Rect(AlertPanel::kPadding, 14, width - 2 * AlertPanel::kPadding, th));
    // The title sits 14 down with 14 below it. A 16-point title puts the first button at y 44.
    y = th + 28;
  }
  for (size_t i = 0; i < buttons_.size(); ++i) {
    if (static_cast<long>(i) == cancelIndex_) continue;
    // No hairline's room above the first row when nothing is over it.
    double gap = y > 0 ? separator : 0;
    // Sheet rows are 57 tall (44 + 13). Two rows under that title end at 159 when a hairline is
    // 0.5.
    buttons_[i]->setFrame(Rect(0, y + gap, width, kButtonHeight + 13));
    y += gap + kButtonHeight + 13;
  }
  // The title and the buttons on one panel, the cancel button on its own below.
  std::vector<Rect> panels;
  if (y > 0) panels.push_back(Rect(0, 0, width, y));
  double total = y;
  // The check also covers a layout before buttons exist, when buttons_ is still empty.
  if (cancelIndex_ >= 0 && cancelIndex_ < static_cast<long>(buttons_.size())) {
    // 8 between the panels; with the rows ending at 159, cancel spans 167 to 224, and the box
    // rises 8 from the bottom.
    double top = y > 0 ? y + 8 : 0;
    Rect cancel(0, top, width, kButtonHeight + 13);
    buttons_[static_cast<size_t>(cancelIndex_)]->setFrame(cancel);
    panels.push_back(cancel);
    total = cancel.maxY();
  }
  box_->setFrame(Rect(8, b.height() - 8 - total, width, total));
  box_->setPanels(std::move(panels));
}

void ActionSheet::animateAway() {
  Rect below = box_->frame();
  // The box is moved just below the bottom edge and the dimming cleared. show plays this in
  // reverse to slide the sheet in.
  below.origin.y = bounds().height();
  box_->setFrame(below);
  setBackgroundColor(Color::clear());
}

}  // namespace ui
