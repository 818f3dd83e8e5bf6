#pragma once
// A pop-up menu: a small rounded box of entries (an optional picture and a title each)
// that points at a rectangle of a view with an arrow (below the rectangle when the box
// fits there, else above it), and never outside the window. It shows over the view's whole window; a tap on an
// entry closes the menu and runs the entry's action, a tap anywhere else closes it. One
// menu at a time: showing another closes the first. The menu's tint (its box colour), title
// font and shadow are process-wide settings (reset with the process state).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controls/button.h"
#include "platform/ui/image/image.h"

namespace ui {

// Posted (no object) when a shown menu goes away, chosen from or not.
inline constexpr const char* kPopupMenuWillHideNotification = "PopupMenuWillHideNotification";

struct PopupMenuItem {
  std::string title;
  ImagePtr image;
  std::function<void()> action;
  std::optional<Color> foreColor;  // the title colour (white by default)
  TextAlignment alignment = TextAlignment::Center;
};

class PopupMenu {
 public:
  static constexpr double kItemHeight = 44;
  static constexpr double kArrowSize = 10;

  // Shows the items in the view's window, pointing at `fromRect` (in the view's coordinates).
  // Nothing shows without items or outside a window.
  static void showMenuInView(const ViewPtr& view, const Rect& fromRect, std::vector<PopupMenuItem> items);
  static void dismissMenu(bool animated = true);
  static bool isShowing();

  static void setTintColor(std::optional<Color> color);
  static std::optional<Color> tintColor();
  static void setTitleFont(std::optional<Font> font);
  static std::optional<Font> titleFont();
  static void setHasShadow(bool shadow);
  static bool hasShadow();

  // While shown: the box and the entries' buttons in item order (for tests).
  static ViewPtr menuView();
  static std::vector<std::shared_ptr<Button>> itemButtons();
};

}  // namespace ui
