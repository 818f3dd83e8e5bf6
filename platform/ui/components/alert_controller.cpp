#include "platform/ui/components/alert_controller.h"

#include "platform/ui/components/alert_view.h"

#include "platform/ui/window/screen.h"

namespace ui {

namespace {
constexpr double kAlertWidth = 270;
constexpr double kPadding = 16;
}  // namespace

AlertController::AlertController(std::optional<std::string> title, std::optional<std::string> message,
                                 AlertControllerStyle style)
    : style_(style), message_(std::move(message)) {
  setTitle(std::move(title));
  setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
  setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);
}

void AlertController::setMessage(std::optional<std::string> message) {
  message_ = std::move(message);
  if (messageLabel_) messageLabel_->setText(message_.value_or(""));
}

void AlertController::addAction(const AlertActionPtr& action) {
  if (!action) return;
  actions_.push_back(action);
  if (isViewLoaded()) build();
}

void AlertController::addTextField(const std::function<void(TextField&)>& configure) {
  if (style_ != AlertControllerStyle::Alert) return;
  auto field = TextField::make(Rect(0, 0, kAlertWidth - 2 * kPadding, 25));
  field->setBorderStyle(TextBorderStyle::Line);
  if (configure) configure(*field);
  fields_.push_back(field);
  if (isViewLoaded()) build();
}

void AlertController::loadView() {
  auto v = View::make(Screen::main().bounds());
  v->setAutoresizingMask(Autoresizing::FlexibleSize);
  v->setBackgroundColor(Color::black().withAlpha(0.4));
  box_ = View::make();
  box_->setBackgroundColor(Color::white(0.8));
  box_->layer()->setCornerRadius(12);
  box_->setClipsToBounds(true);
  v->addSubview(box_);
  titleLabel_ = AlertPanel::makeTextLabel(Font::boldSystem(17));
  messageLabel_ = AlertPanel::makeTextLabel(Font::system(13));
  box_->addSubview(titleLabel_);
  box_->addSubview(messageLabel_);
  setView(v);
  build();
}

void AlertController::build() {
  titleLabel_->setText(title().value_or(""));
  messageLabel_->setText(message_.value_or(""));
  for (const auto& b : buttons_) b->removeFromSuperview();
  buttons_.clear();
  std::weak_ptr<AlertController> weak = sharedAs<AlertController>();
  for (size_t i = 0; i < actions_.size(); ++i) {
    auto button = Button::make(ButtonType::System);
    button->setTitle(actions_[i]->title(), ControlState::Normal);
    button->setBackgroundColor(Color::white(0.97));
    bool bold = actions_[i]->style() == AlertActionStyle::Cancel || actions_[i] == preferred_;
    button->titleLabel()->setFont(bold ? Font::boldSystem(17) : Font::system(17));
    if (actions_[i]->style() == AlertActionStyle::Destructive)
      button->setTitleColor(Color(1, 59.0 / 255, 48.0 / 255), ControlState::Normal);
    button->setEnabled(actions_[i]->isEnabled());
    long index = static_cast<long>(i);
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
  double width = sheet ? b.width() - 16 : kAlertWidth;
  // Sheets stack every action; alerts put two side by side.
  double height = AlertPanel::layoutAlertContent(width, *titleLabel_, *messageLabel_, fields_, buttons_, -1, !sheet);
  double top = sheet ? b.height() - 8 - height : (b.height() - height) / 2;
  box_->setFrame(Rect((b.width() - width) / 2, top, width, height));
}

void AlertController::tapActionAtIndex(long index) {
  if (index < 0 || index >= static_cast<long>(actions_.size())) return;
  auto action = actions_[static_cast<size_t>(index)];
  if (!action->isEnabled()) return;
  auto keep = sharedAs<AlertController>();
  dismissViewController(true);
  action->run();
}

}  // namespace ui
