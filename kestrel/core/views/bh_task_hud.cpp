/*
 * Shows task rewards in two forms. BHTaskHUD is a small toast with an icon and centred text.
 * TVQTaskAlertView is a full-window, touch-free overlay with a picture card. Batches from a JSON
 * array or from task items are spread over time with main-loop timers, and each notice picks its
 * form by its type (2 for the alert, 1 for the toast). Each view adds itself to the key window,
 * animates in, and is removed after a fixed delay. Timers hold the views weakly, so only the
 * window keeps them alive.
 */
#include "kestrel/core/views/bh_task_hud.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/models/message_models.h"
#include "kestrel/core/models/model_value.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/image/image.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/window.h"

namespace {

// Layout in points and timing in seconds. Icon and label are placed from the toast's top edge, and
// the card's labels from the picture's bottom edge.
constexpr double kIconWidth = 54;
constexpr double kIconHeight = 56;
constexpr double kIconTop = 11;
constexpr double kLabelTop = 80;
constexpr double kLabelInset = 10;
constexpr double kLabelFontSize = 16;
constexpr double kLineSpacing = 4;
constexpr double kHeightAboveText = 100;
constexpr double kAlertShowDuration = 3;
constexpr double kAlertCornerRadius = 5;
constexpr double kAlertTitleHeight = 45;
constexpr double kAlertContentHeight = 20;
constexpr double kAlertContentGap = 12;
constexpr double kAlertGrowDuration = 0.25;

// A nil value gives an empty string rather than its description.
std::string textOf(const ModelValue& value) { return value.isNil() ? std::string() : value.description(); }

ui::AffineTransform scaled(double factor) { return ui::AffineTransform::scale(factor, factor); }

std::shared_ptr<ui::Window> keyWindow() { return ui::Application::shared()->keyWindow(); }

// One task notice copied out of a task item, so a delayed block does not hold the item itself.
struct Notice {
  std::string msg;
  std::string reward;
  long long type = 0;
};

// Type 2 shows the picture alert, with msg as its title and reward as its content. Type 1 shows
// the toast with reward above msg on two lines. Any other type shows nothing.
void showNotice(const Notice& notice) {
  if (notice.type == 2) {
    TVQTaskAlertView::showTaskAlertViewWithTitle(notice.msg, notice.reward, kAlertShowDuration);
  } else if (notice.type == 1) {
    BHTaskHUD::showTaskHUDWithText(notice.reward + "\n" + notice.msg);
  }
}

std::shared_ptr<ui::Label> whiteLabel(const ui::Rect& frame, const std::string& text, double fontSize) {
  auto label = ui::Label::make(frame);
  label->setText(text);
  label->setTextColor(ui::Color(1, 1, 1));
  label->setFont(ui::Font::system(fontSize));
  label->setTextAlignment(ui::TextAlignment::Center);
  return label;
}

}  // namespace

// ---- Scheduling -------------------------------------------------------------------------------

void BHTaskHUD::showTaskHUDWithTimerPerElement(const nlohmann::json& elements) {
  // Input that is not an array is ignored. Each element gets its own slot, at 0, kShowDuration,
  // 2×kShowDuration and so on, so notices do not overlap. An element that is not an object still
  // takes its slot but shows nothing.
  if (!elements.is_array()) return;
  double delay = 0;
  for (const auto& element : elements) {
    // The timer carries the element itself, the fields its handler reads.
    base::Timer::scheduled(delay, false, [element](base::Timer&) {
      if (!element.is_object()) return;
      auto text = [&](const char* key) {
        const ModelValue value = ModelValue::fromJSON(element.value(key, nlohmann::json()));
        return value.isNil() ? std::string() : value.description();
      };
      const std::string msg = text("msg"), reward = text("reward");
      // A missing or nil "type" gives 0, which matches neither branch.
      const long long type = ModelValue::fromJSON(element.value("type", nlohmann::json())).longLongValue();
      if (type == 2) {
        TVQTaskAlertView::showTaskAlertViewWithTitle(msg, reward, kShowDuration);
      } else if (type == 1) {
        showTaskHUDWithText(msg + "," + reward);
      }
    });
    delay += kShowDuration;
  }
}

// The first item is shown on the next main-loop turn. Every later item is shown after a single
// kShowDuration, not after a growing delay, so those later items appear together.
void BHTaskHUD::showTaskHUDWithTasks(const std::vector<std::shared_ptr<TVQTaskItem>>& tasks) {
  for (const auto& task : tasks) {
    if (!task) continue;
    Notice notice{textOf(task->msg), textOf(task->reward), task->notice_type};
    // An item equal in every field to the first one counts as the first.
    bool first = false;
    // Only the first non-null item is compared; the loop stops there.
    for (const auto& other : tasks) {
      if (!other) continue;
      first = other == task || other->isEqual(*task);
      break;
    }
    if (first) {
      base::RunLoop::main().async([notice] { showNotice(notice); });
    } else {
      base::RunLoop::main().after(kShowDuration, [notice] { showNotice(notice); });
    }
  }
}

// ---- The toast --------------------------------------------------------------------------------

void BHTaskHUD::showTaskHUDWithText(const std::string& text) {
  // Empty text shows no toast; neither does a missing key window.
  if (text.empty()) return;
  auto window = keyWindow();
  if (!window) return;
  auto bounds = window->bounds();
  // The toast starts at kHeight around the window's centre; setText then changes its height from
  // the top edge, so the final box is no longer centred vertically.
  auto hud = std::make_shared<BHTaskHUD>(ui::Rect(bounds.midX() - kWidth / 2, bounds.midY() - kHeight / 2, kWidth, kHeight));
  hud->setText(text);
  window->addSubview(hud);
  hud->show();
  std::weak_ptr<BHTaskHUD> weak = hud;
  // The timer holds the toast weakly; the window's subview list is what keeps it alive.
  base::RunLoop::main().after(kShowDuration, [weak] {
    if (auto hud = weak.lock()) hud->hideAlertAction();
  });
}

BHTaskHUD::BHTaskHUD(const ui::Rect& frame) : ui::View(frame) {
  setBackgroundColor(ui::Color(52 / 255.0, 53 / 255.0, 54 / 255.0));
  setOpaque(true);
}

// Built lazily on first use, centred horizontally from the current bounds width.
const std::shared_ptr<ui::ImageView>& BHTaskHUD::iconImageView() {
  if (!iconImageView_) {
    iconImageView_ = ui::ImageView::make(ui::Rect((bounds().width() - kIconWidth) / 2, kIconTop, kIconWidth, kIconHeight));
    iconImageView_->setImage(ui::Image::named("icon_task"));
    addSubview(iconImageView_);
  }
  return iconImageView_;
}

// Starts with zero height; setText sizes it to its text.
const std::shared_ptr<ui::Label>& BHTaskHUD::desLabel() {
  if (!desLabel_) {
    desLabel_ = ui::Label::make(ui::Rect(kLabelInset, kLabelTop, bounds().width() - 2 * kLabelInset, 0));
    desLabel_->setTextColor(ui::Color(1, 1, 1));
    desLabel_->setFont(ui::Font::system(kLabelFontSize));
    desLabel_->setNumberOfLines(0);
    desLabel_->setTextAlignment(ui::TextAlignment::Center);
    addSubview(desLabel_);
  }
  return desLabel_;
}

// Calls the icon getter first so the icon exists and sits below the label in the subview order.
// The toast's height is then the fitted label height plus 100. For example, a label of 40 gives
// 140.
void BHTaskHUD::setText(const std::string& text) {
  iconImageView();
  auto& label = desLabel();
  ui::ParagraphStyle paragraph;
  paragraph.alignment = ui::TextAlignment::Center;
  paragraph.lineSpacing = kLineSpacing;
  ui::TextAttributes attributes;
  attributes.font = ui::Font::system(kLabelFontSize);
  attributes.color = ui::Color(1, 1, 1);
  attributes.paragraphStyle = paragraph;
  label->setAttributedText(ui::AttributedString(text, attributes));
  label->setFrame(ui::Rect(kLabelInset, kLabelTop, bounds().width() - 2 * kLabelInset, 0));
  label->sizeToFit();
  auto box = frame();
  box.size.height = label->frame().height() + kHeightAboveText;
  setFrame(box);
  setNeedsLayout();
}

// Re-centres both subviews horizontally after a resize and keeps their vertical positions.
void BHTaskHUD::layoutSubviews() {
  double middle = bounds().width() / 2;
  if (desLabel_) desLabel_->setCenter(ui::Point(middle, desLabel_->center().y));
  if (iconImageView_) iconImageView_->setCenter(ui::Point(middle, iconImageView_->center().y));
}

// Key frames are fractions of kAnimationDuration. The toast stays at 0.01 scale until 0.2, grows
// to 1.1 by 0.5, shrinks to 0.9 by 0.75, then settles at 1.
void BHTaskHUD::show() {
  ui::View::performWithoutAnimation([this] { setTransform(scaled(0.01)); });
  ui::View::animateKeyframes(kAnimationDuration, 0, ui::AnimationOption::CurveEaseInOut, [this] {
    ui::View::addKeyframe(0.2, 0.3, [this] { setTransform(scaled(1.1)); });
    ui::View::addKeyframe(0.5, 0.25, [this] { setTransform(scaled(0.9)); });
    ui::View::addKeyframe(0.75, 0.25, [this] { setTransform(ui::AffineTransform::identity()); });
  });
}

// Jumps to 1.1, returns to 1 by 0.5 of the animation and shrinks to 0.01 by the end. The
// completion holds a strong reference, so the view lives until it is hidden and removed.
void BHTaskHUD::hideAlertAction() {
  ui::View::performWithoutAnimation([this] { setTransform(scaled(1.1)); });
  auto self = std::static_pointer_cast<BHTaskHUD>(shared_from_this());
  ui::View::animateKeyframes(
      kAnimationDuration, 0, ui::AnimationOption::CurveEaseInOut,
      [this] {
        ui::View::addKeyframe(0.2, 0.3, [this] { setTransform(ui::AffineTransform::identity()); });
        ui::View::addKeyframe(0.5, 0.5, [this] { setTransform(scaled(0.01)); });
      },
      [self](bool) {
        self->setHidden(true);
        self->removeFromSuperview();
      });
}

// ---- The picture alert ------------------------------------------------------------------------

void TVQTaskAlertView::showTaskAlertViewWithTitle(const std::string& title, const std::string& content,
                                                  double disappearAfterTimeinterval) {
  // The alert must be owned by a shared_ptr before showAwardAlertWithTitle, because that call uses
  // shared_from_this. Without a key window the alert is never added, so only this local owns it
  // and the timer's lock later fails.
  auto alert = std::make_shared<TVQTaskAlertView>();
  alert->showAwardAlertWithTitle(title, content);
  std::weak_ptr<TVQTaskAlertView> weak = alert;
  base::RunLoop::main().after(disappearAfterTimeinterval, [weak] {
    if (auto alert = weak.lock()) alert->removeFromSuperview();
  });
}

// Covers the whole window with a transparent view that passes touches through, so the game stays
// usable under the card.
void TVQTaskAlertView::showAwardAlertWithTitle(const std::string& title, const std::string& content) {
  auto window = keyWindow();
  if (!window) return;
  setFrame(window->bounds());
  setBackgroundColor(ui::Color(0, 0, 0, 0));
  setUserInteractionEnabled(false);
  window->addSubview(std::static_pointer_cast<ui::View>(shared_from_this()));

  auto picture = ui::ImageView::make(ui::Rect(0, 0, kPictureSide, kPictureSide));
  picture->setCenter(ui::Point(bounds().midX(), bounds().midY()));
  picture->setImage(ui::Image::named("continuouslySignAward"));
  picture->layer()->setCornerRadius(kAlertCornerRadius);
  picture->setClipsToBounds(true);
  addSubview(picture);

  // The title fills the bottom 45 points of the card. The content is 20 points tall and ends 12
  // points above the title, so its top is at kPictureSide minus 77.
  double titleTop = kPictureSide - kAlertTitleHeight;
  picture->addSubview(whiteLabel(ui::Rect(0, titleTop, kPictureSide, kAlertTitleHeight), title, 15));
  picture->addSubview(whiteLabel(
      ui::Rect(0, titleTop - kAlertContentGap - kAlertContentHeight, kPictureSide, kAlertContentHeight), content, 16));

  // The card starts at 0.1 scale without animation and then grows to full size over 0.25 seconds
  // with ease-in.
  ui::View::performWithoutAnimation([&] { picture->setTransform(scaled(0.1)); });
  ui::View::animate(kAlertGrowDuration, 0, ui::AnimationOption::CurveEaseIn,
                    [picture] { picture->setTransform(ui::AffineTransform::identity()); });
}
