#pragma once
// The mission reward notices, shown over the key window: a small toast (BHTaskHUD) or a
// picture alert (TVQTaskAlertView). A reply that earned rewards hands its reward items to
// showTaskHUDWithTasks (BaseHttpResponseResult::showTaskHUD); the daily sign-in uses the two
// views with its own timing. Main thread.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/ui/views/view.h"

class TVQTaskItem;

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class BHTaskHUD : public ui::View {
 public:
  static constexpr double kWidth = 200;
  static constexpr double kHeight = 120;
  // How long a toast or a picture alert stays, and the delay of every reward after the first.
  static constexpr double kShowDuration = 3;
  // The growing and shrinking animations.
  static constexpr double kAnimationDuration = 0.4;

  // Shows the rewards: the first item, and any item equal to it in every field, at once; every
  // other item 3 seconds after the call (together, not one after another). Notice type 1 is a
  // toast "<reward>\n<msg>", type 2 the picture alert with the message as its title and the
  // reward as its content for 3 seconds; any other type, and an empty list, show nothing.
  static void showTaskHUDWithTasks(const std::vector<std::shared_ptr<TVQTaskItem>>& tasks);
  // One toast, centred on the key window, hidden after 3 seconds; nothing for an empty text or
  // without a key window.
  static void showTaskHUDWithText(const std::string& text);
  // One one-shot timer per element, element i after 3·i seconds; each shows the element's
  // "msg" and "reward" by its "type": 2 the picture alert for 3 seconds, 1 the toast
  // "<msg>,<reward>"; other elements show nothing. Nothing in the app calls it.
  static void showTaskHUDWithTimerPerElement(const nlohmann::json& elements);

  explicit BHTaskHUD(const ui::Rect& frame = ui::Rect(0, 0, kWidth, kHeight));

  // The "icon_task" picture (54 × 56, 11 from the top) and the text below it.
  const std::shared_ptr<ui::ImageView>& iconImageView();
  const std::shared_ptr<ui::Label>& desLabel();
  // Centred lines 4 points apart; the toast grows downwards to the label's height plus 100.
  void setText(const std::string& text);
  // Grows in from a point with a small overshoot.
  void show();
  // Shrinks away, then leaves its window.
  void hideAlertAction();

  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::ImageView> iconImageView_;
  std::shared_ptr<ui::Label> desLabel_;
};

class TVQTaskAlertView : public ui::View {
 public:
  static constexpr double kPictureSide = 190;

  // An alert over the whole key window (touches pass through it), removed after the interval.
  static void showTaskAlertViewWithTitle(const std::string& title, const std::string& content,
                                         double disappearAfterTimeinterval);
  // The "continuouslySignAward" picture in the centre, the title along its bottom and the
  // content above it; the picture grows in from a tenth of its size.
  void showAwardAlertWithTitle(const std::string& title, const std::string& content);
};
