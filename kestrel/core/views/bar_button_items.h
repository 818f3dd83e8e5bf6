#pragma once
// The app's bar button items made of plain buttons (UIBarButtonItemTVQUtilities).
#include <functional>
#include <memory>
#include <string>

namespace ui {
class BarButtonItem;
}

namespace UIBarButtonItemTVQUtilities {

// A button of the named picture's size with the picture as its background; the action runs
// on touch up inside; exclusive touch.
std::shared_ptr<ui::BarButtonItem> imageButtonItem(const std::string& imageName, std::function<void()> action);
// An empty plain button.
std::shared_ptr<ui::BarButtonItem> emptyButtonItem();
// A button sized to the title in the system font of 16 points, in the title-bar colours.
std::shared_ptr<ui::BarButtonItem> titleButtonItem(const std::string& title, std::function<void()> action);

}  // namespace UIBarButtonItemTVQUtilities
