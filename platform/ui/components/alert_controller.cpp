/*
 * Builds an alert or action sheet as a presented controller: the constructor and the add methods
 * only store the title, message, actions and text fields, and nothing is drawn until loadView.
 * loadView creates a dimmed full-screen view, an AlertBoxView and the two labels, then calls
 * build. build turns every action into a button and attaches the text fields.
 * viewWillLayoutSubviews places them with AlertPanel's shared helpers. Every button tap goes
 * through tapActionAtIndex, which dismisses the controller and then runs the action.
 */
#include "platform/ui/components/alert_controller.h"

#include <algorithm>

#include "platform/ui/components/alert_view.h"

#include "platform/ui/window/screen.h"

namespace ui {

namespace {
// Height of a sheet's separate cancel panel.
constexpr double kCancelHeight = 44;
}  // namespace

AlertController::AlertController(std::optional<std::string> title, std::optional<std::string> message,
                                 AlertControllerStyle style)
    : style_(style), message_(std::move(message)) {
  // The title is kept by the ViewController base; build reads it back through title().
  setTitle(std::move(title));
  setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
  setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);
}

void AlertController::setMessage(std::optional<std::string> message) {
  message_ = std::move(message);
  // The label exists only after loadView; before that only message_ changes, and build picks it
  // up.
  if (messageLabel_) messageLabel_->setText(message_.value_or(""));
}

void AlertController::addAction(const AlertActionPtr& action) {
  if (!action) return;
  actions_.push_back(action);
  // Before the view loads, loadView's own build call includes this action.
  if (isViewLoaded()) build();
}

void AlertController::addTextField(const std::function<void(TextField&)>& configure) {
  // Action sheets ignore text fields without any signal.
  if (style_ != AlertControllerStyle::Alert) return;
  // 270 - 2 * 16 = 238, the same inner width layoutAlertContent gives fields.
  auto field = AlertPanel::makeTextField(AlertPanel::kAlertWidth - 2 * AlertPanel::kPadding);
  if (configure) configure(*field);
  fields_.push_back(field);
  if (isViewLoaded()) build();
}

void AlertController::loadView() {
  auto v = View::make(Screen::main().bounds());
  v->setAutoresizingMask(Autoresizing::FlexibleSize);
  v->setBackgroundColor(Color::black().withAlpha(0.4));
  box_ = AlertBoxView::make();
  v->addSubview(box_);
  bool sheet = style_ == AlertControllerStyle::ActionSheet;
  // A sheet's title and message are small and grey.
  titleLabel_ = AlertPanel::makeTextLabel(sheet ? Font::boldSystem(13) : Font::boldSystem(17));
  messageLabel_ = AlertPanel::makeTextLabel(Font::system(13));
  if (sheet) {
    titleLabel_->setTextColor(Color::white(0.56));
    messageLabel_->setTextColor(Color::white(0.56));
  }
  box_->addSubview(titleLabel_);
  box_->addSubview(messageLabel_);
  // The view must be set first, because build ends with viewIfLoaded()->setNeedsLayout().
  setView(v);
  build();
}

void AlertController::build() {
  titleLabel_->setText(title().value_or(""));
  messageLabel_->setText(message_.value_or(""));
  // build runs again on each add, so old buttons are removed first to avoid duplicates.
  for (const auto& b : buttons_) b->removeFromSuperview();
  buttons_.clear();
  std::weak_ptr<AlertController> weak = sharedAs<AlertController>();
  for (size_t i = 0; i < actions_.size(); ++i) {
    // The preferred action and the enabled flag are read only here, so later changes show after
    // the next rebuild.
    bool bold = actions_[i]->style() == AlertActionStyle::Cancel || actions_[i] == preferred_;
    auto button = AlertPanel::makeButton(actions_[i]->title(), bold, actions_[i]->style() == AlertActionStyle::Destructive);
    button->setEnabled(actions_[i]->isEnabled());
    long index = static_cast<long>(i);
    // Only a weak pointer is captured: the controller owns box_, which holds the button and its
    // target.
    button->addTarget([weak, index](Control&, const Event*) {
      if (auto a = weak.lock()) a->tapActionAtIndex(index);
    }, ControlEvent::TouchUpInside);
    box_->addSubview(button);
    buttons_.push_back(button);
  }
  for (const auto& f : fields_)
    if (f->superview() != box_) box_->addSubview(f);
  viewIfLoaded()->setNeedsLayout();
}

void AlertController::viewWillLayoutSubviews() {
  Rect b = viewIfLoaded()->bounds();
  bool sheet = style_ == AlertControllerStyle::ActionSheet;
  double width = sheet ? b.width() - 16 : AlertPanel::kAlertWidth;
  if (!sheet) {
    // Two actions side by side, more stacked.
    double height = AlertPanel::layoutAlertContent(width, *titleLabel_, *messageLabel_, fields_, buttons_, -1, true);
    box_->setFrame(Rect((b.width() - width) / 2, (b.height() - height) / 2, width, height));
    box_->setPanels({});
    return;
  }
  // Every action stacked; the first cancel action apart, below the others.
  std::vector<std::shared_ptr<Button>> stacked;
  std::shared_ptr<Button> cancel;
  for (size_t i = 0; i < buttons_.size() && i < actions_.size(); ++i) {
    if (!cancel && actions_[i]->style() == AlertActionStyle::Cancel) {
      cancel = buttons_[i];
    } else {
      stacked.push_back(buttons_[i]);
    }
  }
  // With nothing above and no stacked buttons the helper returns minus one hairline (-0.5 at scale
  // 2), so the result is clamped to 0.
  double height = std::max(0.0, AlertPanel::layoutAlertContent(width, *titleLabel_, *messageLabel_, {}, stacked, -1, false));
  std::vector<Rect> panels;
  if (height > 0) panels.push_back(Rect(0, 0, width, height));
  if (cancel) {
    // With 120 points of content the cancel panel starts at 128 and the box is 172 tall, placed 8
    // above the bottom.
    Rect own(0, height > 0 ? height + 8 : 0, width, kCancelHeight);
    cancel->setFrame(own);
    panels.push_back(own);
    height = own.maxY();
  }
  box_->setFrame(Rect((b.width() - width) / 2, b.height() - 8 - height, width, height));
  box_->setPanels(std::move(panels));
}

void AlertController::tapActionAtIndex(long index) {
  // Indices outside the action list are ignored.
  if (index < 0 || index >= static_cast<long>(actions_.size())) return;
  auto action = actions_[static_cast<size_t>(index)];
  if (!action->isEnabled()) return;
  // Dismissal may drop the presenter's last reference, so this keeps the controller alive until
  // the handler returns.
  auto keep = sharedAs<AlertController>();
  // The controller is already dismissing when the handler runs.
  dismissViewController(true);
  action->run();
}

}  // namespace ui
