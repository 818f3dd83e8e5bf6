#pragma once
// The app's timed text notice: touches pass through it; an empty text says the app's failure
// sentence ("网络不给力", failure_text.h); a text of fewer than 16 characters
// is its label and stays 2 seconds, a longer one its detail text and stays 3 seconds; then it
// is removed. Characters are counted as a reader sees them (a flag, an emoji with its skin
// tone or a letter with its accents is one), as the label shows them.
#include <memory>
#include <string>

namespace ui {
class View;
}

// Over a view; nothing without one.
void showTextNotice(const std::shared_ptr<ui::View>& view, const std::string& text);
// Over the key window.
void showTextNoticeOnKeyWindow(const std::string& text);
