#pragma once
// The app's small view helpers: frame accessors and setters, tap actions, the owning
// controller, corners, borders and separator lines, the red unread dot, stacking, the first
// responder and typed ancestors (UIViewAdditions; the overlapping categories UIViewSizes,
// UIViewUtilities and UIViewTVQUtilities name the same functions); label and button sizing
// to their text, button image-and-title layouts and the enlarged touch area of buttons; the
// direction of a pan; keyboard dismissal by a tap anywhere. Main thread.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/geometry/geometry.h"
#include "platform/ui/views/view.h"

namespace ui {
class Button;
class Label;
class PanGestureRecognizer;
class ViewControllerBase;
}  // namespace ui

namespace UIViewAdditions {

// ---- Frame (each setter changes one part of the frame and keeps the rest) -----------------
double left(const ui::View& view);
double top(const ui::View& view);
double width(const ui::View& view);
double height(const ui::View& view);
double right(const ui::View& view);   // left + width
double bottom(const ui::View& view);  // top + height
void setLeft(ui::View& view, double left);
void setTop(ui::View& view, double top);
void setWidth(ui::View& view, double width);
void setHeight(ui::View& view, double height);
// Moves the view so that its right (bottom) edge is at the value; the size is kept.
void setRight(ui::View& view, double right);
void setBottom(ui::View& view, double bottom);
ui::Point origin(const ui::View& view);
void setOrigin(ui::View& view, const ui::Point& origin);
ui::Size size(const ui::View& view);
void setSize(ui::View& view, const ui::Size& size);
double centerX(const ui::View& view);
void setCenterX(ui::View& view, double x);
double centerY(const ui::View& view);
void setCenterY(ui::View& view, double y);
inline void setViewLeft(ui::View& view, double v) { setLeft(view, v); }
inline void setViewTop(ui::View& view, double v) { setTop(view, v); }
inline void setViewWidth(ui::View& view, double v) { setWidth(view, v); }
inline void setViewHeight(ui::View& view, double v) { setHeight(view, v); }

// ---- Helpers ----------------------------------------------------------------------------
// Adds a one-tap recogniser calling the action and turns user interaction on.
void addTapAction(ui::View& view, std::function<void()> action);
// The first controller met walking up the responder chain from the superview; null when none.
std::shared_ptr<ui::ViewControllerBase> viewController(const ui::View& view);
// The layer's corner radius, with clipping.
void setCornerRadius(ui::View& view, double radius);
// The layer's border in a hexadecimal colour ("33c2be") and width.
void setBorderHexRGBColor(ui::View& view, const std::string& hexColor, double width);
// Two lines 0.5 point high from (x, y): black at alpha 0.15, and white half a point below.
void addSeperatorLine(ui::View& view, double x, double y, double width);

// The tag of the unread dot.
inline constexpr long kAlertDotTag = 2015061819;
// A red dot of 8 points (radius 4) at 10 points from the top and right edges, then moved by
// the insets; nothing when the view already has one.
void showAlertDotWithEdgeInsets(ui::View& view, const ui::EdgeInsets& insets);
// Moves the dot down by top + bottom and right by left + right.
void setAlertDotEdgeInsets(ui::View& view, const ui::EdgeInsets& insets);
void hideAlertDot(ui::View& view);

void sendToBack(const ui::ViewPtr& view);
void bringToFront(const ui::ViewPtr& view);
// The view itself when it is first responder, else the first answer of its subviews in
// order, depth first; null.
ui::ViewPtr findFirstResponder(const ui::ViewPtr& view);
// The nearest ancestor of the class (or a subclass); null.
template <class T>
std::shared_ptr<T> superviewOfType(const ui::View& view) {
  for (auto parent = view.superview(); parent; parent = parent->superview()) {
    if (auto typed = std::dynamic_pointer_cast<T>(parent)) return typed;
  }
  return nullptr;
}

}  // namespace UIViewAdditions

// The same functions under the other category names.
namespace UIViewSizes = UIViewAdditions;
namespace UIViewUtilities = UIViewAdditions;
namespace UIViewTVQUtilities = UIViewAdditions;

namespace UILabelAdditions {

// The frame's size becomes the text's size in the label's font (origin kept).
void resizablesWithDefaultMaxWidth(ui::Label& label, double maxWidth);
void resizablesWithDefaultMaxHeight(ui::Label& label, double maxHeight);
void resizablesWithDefaultMaxSize(ui::Label& label, const ui::Size& maxSize);
// The text's size within the width; the frame is unchanged.
ui::Size textSizeWithMaxWidth(const ui::Label& label, double maxWidth);

}  // namespace UILabelAdditions

namespace UILabelCellHelper {

// The text's height in the system font of that size within the width, rounded up, plus 16.
double heightString(const std::string& text, double width, double fontSize);
// The text's one-line width in the system font of that size, at most 100, rounded up.
double widthString(const std::string& text, double fontSize);

}  // namespace UILabelCellHelper

namespace UIButtonAdditions {

// The frame's size becomes the current title's size in the title font (origin kept).
void resizablesWithDefaultMaxWidth(ui::Button& button, double maxWidth);
void resizablesWithDefaultMaxHeight(ui::Button& button, double maxHeight);
void resizablesWithDefaultMaxSize(ui::Button& button, const ui::Size& maxSize);

// Image left of the title, `spacing` between them, both moved down by `top`.
void setupNormalTopSpacing(ui::Button& button, double top, double spacing);
void setupNormalWithHorizontalSpacing(ui::Button& button, double spacing);
// Image above the title, `spacing` apart (from the current image and title frames).
void setupTitleBottomWithSpacing(ui::Button& button, double spacing);
// Image right of the title and aligned to it, `spacing` apart.
void setupImageRightBottomWithSpacing(ui::Button& button, double spacing);

}  // namespace UIButtonAdditions

namespace UIButtonEnlargeArea {

// The touch area grows by the size on every side.
void setEnlargeEdge(ui::Button& button, double size);
void setEnlargeEdgeWithTop(ui::Button& button, double top, double right, double bottom, double left);
// The bounds grown by the four sizes once they are set, else the bounds.
ui::Rect enlargedRect(const ui::Button& button);

}  // namespace UIButtonEnlargeArea

namespace UIPanGestureRecognizerTVQUtilities {

enum PanDirection { Right = 1, Left = 2, Down = 3, Up = 4 };
// Right or left when the horizontal speed (whole points per second) is larger than the
// vertical one, else down or up; no horizontal speed counts as left, no vertical as up.
int panGestureDireciton(const ui::PanGestureRecognizer& pan);

}  // namespace UIPanGestureRecognizerTVQUtilities

namespace UIViewControllerDismissKeyboard {

// While the keyboard shows, a tap anywhere on the controller's view ends editing. The
// registrations end by themselves once the controller is gone.
void setupForDismissKeyboard(const std::shared_ptr<ui::ViewControllerBase>& controller);
void tapAnywhereToDismissKeyboard(ui::ViewControllerBase& controller);

}  // namespace UIViewControllerDismissKeyboard
