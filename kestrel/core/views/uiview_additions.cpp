/*
 * Free helpers for views, labels, buttons, pan gestures and view controllers, each acting on the
 * object passed in. The frame getters and setters read or rewrite one part of the frame and keep
 * the rest; setRight and setBottom keep the size and move the origin. The alert dot is found again
 * by its tag, so showing, moving and hiding it need no stored reference. Label and button sizing
 * hand text and font to NSStringAdditions and apply the size it returns. The keyboard helper adds
 * and removes one tap recogniser as keyboard notifications arrive.
 */
#include "kestrel/core/views/uiview_additions.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "kestrel/core/additions/nsstring_additions.h"
#include "kestrel/core/skin/theme_colors.h"
#include "platform/base/notification_center.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/text/text_measure.h"
#include "platform/ui/window/keyboard.h"
#include "platform/ui/window/window.h"

namespace UIViewAdditions {

// Read from the frame, so the values are in the superview's coordinates; a frame at x 10 and 100
// wide gives right 110.
double left(const ui::View& view) { return view.frame().x(); }
double top(const ui::View& view) { return view.frame().y(); }
double width(const ui::View& view) { return view.frame().width(); }
double height(const ui::View& view) { return view.frame().height(); }
double right(const ui::View& view) { return left(view) + width(view); }
double bottom(const ui::View& view) { return top(view) + height(view); }

namespace {

// Reads the whole frame, lets the lambda change one field and writes it back, so the other fields
// keep their current values.
template <class Change>
void changeFrame(ui::View& view, Change change) {
  ui::Rect frame = view.frame();
  change(frame);
  view.setFrame(frame);
}

}  // namespace

void setLeft(ui::View& view, double left) { changeFrame(view, [&](ui::Rect& f) { f.origin.x = left; }); }
void setTop(ui::View& view, double top) { changeFrame(view, [&](ui::Rect& f) { f.origin.y = top; }); }
void setWidth(ui::View& view, double width) { changeFrame(view, [&](ui::Rect& f) { f.size.width = width; }); }
void setHeight(ui::View& view, double height) { changeFrame(view, [&](ui::Rect& f) { f.size.height = height; }); }

// Keeps the width: a view 100 wide set to right 300 gets left 200.
void setRight(ui::View& view, double right) { setLeft(view, right - width(view)); }

void setBottom(ui::View& view, double bottom) { setTop(view, bottom - height(view)); }

ui::Point origin(const ui::View& view) { return view.frame().origin; }

void setOrigin(ui::View& view, const ui::Point& origin) { changeFrame(view, [&](ui::Rect& f) { f.origin = origin; }); }

ui::Size size(const ui::View& view) { return view.frame().size; }

void setSize(ui::View& view, const ui::Size& size) { changeFrame(view, [&](ui::Rect& f) { f.size = size; }); }

double centerX(const ui::View& view) { return view.center().x; }
// Goes through the centre, so the frame's size is unchanged and only the position moves.
void setCenterX(ui::View& view, double x) { view.setCenter({x, view.center().y}); }
double centerY(const ui::View& view) { return view.center().y; }
void setCenterY(ui::View& view, double y) { view.setCenter({view.center().x, y}); }

void addTapAction(ui::View& view, std::function<void()> action) {
  // The action moves into the handler; an empty action makes taps do nothing. Each call adds
  // another recogniser and keeps the earlier ones.
  auto tap = ui::TapGestureRecognizer::make([action = std::move(action)](ui::GestureRecognizer&) {
    if (action) action();
  });
  tap->setNumberOfTapsRequired(1);
  view.addGestureRecognizer(tap);
  // Turned on because a view with interaction off would never deliver the tap.
  view.setUserInteractionEnabled(true);
}

std::shared_ptr<ui::ViewControllerBase> viewController(const ui::View& view) {
  // The search starts at the superview, so the view's own next responder is never checked; the
  // first ancestor whose next responder is a ViewControllerBase wins, and null comes back when
  // none is.
  for (auto next = view.superview(); next; next = next->superview()) {
    if (auto controller = std::dynamic_pointer_cast<ui::ViewControllerBase>(next->nextResponder())) return controller;
  }
  return nullptr;
}

void setCornerRadius(ui::View& view, double radius) {
  // Clipping is turned on so the view's contents are cut to the rounded corners.
  view.layer()->setCornerRadius(radius);
  view.setClipsToBounds(true);
}

void setBorderHexRGBColor(ui::View& view, const std::string& hexColor, double width) {
  view.layer()->setBorderColor(UIColorTVQUtilities::colorFromHexRGB(hexColor));
  view.layer()->setBorderWidth(width);
}

void addSeperatorLine(ui::View& view, double x, double y, double width) {
  // Two half-point lines, a faint dark one at y and a white one just below, one point tall
  // together, in the view's own coordinates.
  auto dark = ui::View::make({x, y, width, 0.5});
  dark->setBackgroundColor(ui::Color(0, 0, 0, 0.15));
  auto light = ui::View::make({x, y + 0.5, width, 0.5});
  light->setBackgroundColor(ui::Color::white());
  view.addSubview(dark);
  view.addSubview(light);
}

namespace {

ui::ViewPtr alertDot(ui::View& view) {
  // Each direct subview is asked for kAlertDotTag and the first match is returned; the view itself
  // is never asked.
  for (const auto& subview : view.subviews()) {
    if (auto dot = subview->viewWithTag(kAlertDotTag)) return dot;
  }
  return nullptr;
}

}  // namespace

void showAlertDotWithEdgeInsets(ui::View& view, const ui::EdgeInsets& insets) {
  // Only one dot per view: a second call returns here and does not apply its new insets.
  if (alertDot(view)) return;
  auto dot = ui::View::make({0, 0, 8, 8});
  dot->setBackgroundColor(ui::Color::red());
  setCornerRadius(*dot, 4);
  dot->setTag(kAlertDotTag);
  // An 8×8 dot 10 points from the top and from the right edge; for a view 100 wide its left is 82.
  // The insets then shift it.
  setLeft(*dot, width(view) - 8 - 10);
  setTop(*dot, 10);
  view.addSubview(dot);
  view.bringSubviewToFront(dot);
  setAlertDotEdgeInsets(view, insets);
}

void setAlertDotEdgeInsets(ui::View& view, const ui::EdgeInsets& insets) {
  auto dot = alertDot(view);
  if (!dot) return;
  // The bottom and right setters keep the size, so those insets also move the dot: top 2 and
  // bottom 3 take its top from 10 to 12, then to 15.
  setTop(*dot, top(*dot) + insets.top);
  setLeft(*dot, left(*dot) + insets.left);
  setBottom(*dot, bottom(*dot) + insets.bottom);
  setRight(*dot, right(*dot) + insets.right);
}

void hideAlertDot(ui::View& view) {
  if (auto dot = alertDot(view)) dot->removeFromSuperview();
}

void sendToBack(const ui::ViewPtr& view) {
  // Nothing happens for null or for a view without a superview.
  if (auto parent = view ? view->superview() : nullptr) parent->sendSubviewToBack(view);
}

void bringToFront(const ui::ViewPtr& view) {
  if (auto parent = view ? view->superview() : nullptr) parent->bringSubviewToFront(view);
}

// Depth-first: the view itself is checked before its subviews, and the first responder found is
// returned.
ui::ViewPtr findFirstResponder(const ui::ViewPtr& view) {
  if (!view) return nullptr;
  if (view->isFirstResponder()) return view;
  for (const auto& subview : view->subviews()) {
    if (auto found = findFirstResponder(subview)) return found;
  }
  return nullptr;
}

}  // namespace UIViewAdditions

namespace {

// Only the size changes; the origin stays.
void resizeTo(ui::View& view, const ui::Size& size) { UIViewAdditions::setSize(view, size); }

// A button with no current title is measured as an empty string.
std::string titleOf(const ui::Button& button) { return button.currentTitle().value_or(""); }

}  // namespace

namespace UILabelAdditions {

// The measured size replaces the label's size; the origin is kept.
void resizablesWithDefaultMaxWidth(ui::Label& label, double maxWidth) {
  resizeTo(label, NSStringAdditions::resizablesWithFontDefaultMaxWidth(label.text(), label.font(), maxWidth));
}

void resizablesWithDefaultMaxHeight(ui::Label& label, double maxHeight) {
  resizeTo(label, NSStringAdditions::resizablesWithFontDefaultMaxHeight(label.text(), label.font(), maxHeight));
}

void resizablesWithDefaultMaxSize(ui::Label& label, const ui::Size& maxSize) {
  resizeTo(label, NSStringAdditions::resizablesWithFont(label.text(), label.font(), maxSize));
}

ui::Size textSizeWithMaxWidth(const ui::Label& label, double maxWidth) {
  return NSStringAdditions::resizablesWithFontDefaultMaxWidth(label.text(), label.font(), maxWidth);
}

}  // namespace UILabelAdditions

namespace UILabelCellHelper {

double heightString(const std::string& text, double width, double fontSize) {
  ui::Rect rect = ui::boundingRect(text, {width, DBL_MAX}, ui::DrawingOptions::UsesLineFragmentOrigin,
                                   ui::Font::system(fontSize));
  // Unbounded height at the given width; a text 37.2 tall gives 38 plus 16, 54.
  return std::ceil(rect.height()) + 16;
}

double widthString(const std::string& text, double fontSize) {
  // Capped at 100 before rounding up: 57.3 gives 58, and 120.4 gives 100.
  return std::ceil(std::min(ui::textWidth(text, ui::Font::system(fontSize)), 100.0));
}

}  // namespace UILabelCellHelper

namespace UIButtonAdditions {

void resizablesWithDefaultMaxWidth(ui::Button& button, double maxWidth) {
  resizeTo(button, NSStringAdditions::resizablesWithFontDefaultMaxWidth(titleOf(button), button.titleLabel()->font(),
                                                                        maxWidth));
}

void resizablesWithDefaultMaxHeight(ui::Button& button, double maxHeight) {
  resizeTo(button, NSStringAdditions::resizablesWithFontDefaultMaxHeight(titleOf(button), button.titleLabel()->font(),
                                                                         maxHeight));
}

void resizablesWithDefaultMaxSize(ui::Button& button, const ui::Size& maxSize) {
  resizeTo(button, NSStringAdditions::resizablesWithFont(titleOf(button), button.titleLabel()->font(), maxSize));
}

void setupNormalTopSpacing(ui::Button& button, double top, double spacing) {
  // Both move down by top; the image is inset on its right and the title on its left by spacing,
  // so the two move apart.
  button.setImageEdgeInsets({top, 0, 0, spacing});
  button.setTitleEdgeInsets({top, spacing, 0, 0});
}

void setupNormalWithHorizontalSpacing(ui::Button& button, double spacing) { setupNormalTopSpacing(button, 0, spacing); }

void setupTitleBottomWithSpacing(ui::Button& button, double spacing) {
  // Uses the current frames, so the result follows the button's last layout.
  ui::Size image = button.imageView()->frame().size;
  ui::Size title = button.titleLabel()->frame().size;
  // With an image 20×20, a title 40×16 and spacing 4, the title gets (0, -20, -24, 0) and the
  // image (-20, 0, 0, -40), putting the image above the title.
  button.setTitleEdgeInsets({0, -image.width, -(image.height + spacing), 0});
  button.setImageEdgeInsets({-(title.height + spacing), 0, 0, -title.width});
}

void setupImageRightBottomWithSpacing(ui::Button& button, double spacing) {
  ui::Size image = button.imageView()->bounds().size;
  ui::Rect title = button.titleLabel()->frame();
  double titleRight = title.x() + title.width();
  // The image starts spacing points past the title's right edge and its top is lifted to the
  // title's top minus the image height; the title makes room with a right inset of image width
  // plus spacing.
  button.setImageEdgeInsets({title.y() - image.height, titleRight + spacing, 0,
                             button.bounds().width() - titleRight - spacing - image.width});
  button.setTitleEdgeInsets({0, 0, 0, image.width + spacing});
}

}  // namespace UIButtonAdditions

namespace UIButtonEnlargeArea {

namespace {
constexpr const char* kEnlargeKey = "enlargeEdges";
}

// The same outset on all four sides.
void setEnlargeEdge(ui::Button& button, double size) { setEnlargeEdgeWithTop(button, size, size, size, size); }

void setEnlargeEdgeWithTop(ui::Button& button, double top, double right, double bottom, double left) {
  // Kept as single-precision numbers, as the button stores them.
  ui::EdgeInsets edges(static_cast<float>(top), static_cast<float>(left), static_cast<float>(bottom),
                       static_cast<float>(right));
  // Stored on the button so enlargedRect can read the same edges back.
  button.setAssociatedValue(kEnlargeKey, edges);
  // The button's own hit test answers inside its touch area (visible, interactive buttons).
  button.setTouchAreaOutsets(edges);
}

ui::Rect enlargedRect(const ui::Button& button) {
  ui::Rect b = button.bounds();
  auto* edges = button.associated<ui::EdgeInsets>(kEnlargeKey);
  if (!edges) return b;
  // Bounds (0, 0, 40, 40) with every edge 10 give (-10, -10, 60, 60); without stored edges the
  // bounds are returned unchanged.
  return {b.x() - edges->left, b.y() - edges->top, b.width() + edges->left + edges->right,
          b.height() + edges->top + edges->bottom};
}

}  // namespace UIButtonEnlargeArea

namespace UIPanGestureRecognizerTVQUtilities {

int panGestureDireciton(const ui::PanGestureRecognizer& pan) {
  // Velocity is taken in the recogniser's own view and cut to whole numbers, so 0.7 counts as 0.
  ui::Point velocity = pan.velocityInView(pan.view());
  long horizontal = static_cast<long>(velocity.x);
  long vertical = static_cast<long>(velocity.y);
  // Horizontal only when strictly larger; ties and zero velocity go vertical, and zero vertical
  // speed gives Up.
  if (std::labs(horizontal) > std::labs(vertical)) return horizontal > 0 ? Right : Left;
  return vertical > 0 ? Down : Up;
}

}  // namespace UIPanGestureRecognizerTVQUtilities

namespace UIViewControllerDismissKeyboard {

void setupForDismissKeyboard(const std::shared_ptr<ui::ViewControllerBase>& controller) {
  if (!controller) return;
  // Held weakly, so the recogniser and the observers do not keep the controller alive.
  std::weak_ptr<ui::ViewControllerBase> weak = controller;
  auto tap = ui::TapGestureRecognizer::make([weak](ui::GestureRecognizer&) {
    if (auto c = weak.lock()) tapAnywhereToDismissKeyboard(*c);
  });
  auto& center = base::NotificationCenter::defaultCenter();
  // Both registrations are filed under the recogniser, which they hold, and end together
  // once the controller is gone.
  const void* key = tap.get();
  // Builds one handler per notification: will-show adds the tap to the controller's view and
  // will-hide removes it, so taps reach other controls while no keyboard is up.
  auto observe = [&center, weak, tap, key](bool show) {
    return [&center, weak, tap, key, show](const base::Notification&) {
      auto c = weak.lock();
      if (!c) {
        // The first notification after the controller is gone removes both registrations filed
        // under key.
        center.removeObserver(key);
        return;
      }
      if (show) {
        c->view()->addGestureRecognizer(tap);
      } else {
        c->view()->removeGestureRecognizer(tap);
      }
    };
  };
  // Each call registers a new pair with a new recogniser, so calling twice for one controller adds
  // two.
  center.addObserver(key, ui::kKeyboardWillShowNotification, nullptr, observe(true));
  center.addObserver(key, ui::kKeyboardWillHideNotification, nullptr, observe(false));
}

// The forced end of editing makes whichever subview is editing give up first responder, hiding the
// keyboard.
void tapAnywhereToDismissKeyboard(ui::ViewControllerBase& controller) { controller.view()->endEditing(true); }

}  // namespace UIViewControllerDismissKeyboard
