#pragma once
// The app's usual text notice: touches pass through it, a text under 16 characters is its
// label for 2 seconds, a longer one its detail for 3 seconds.
#include <memory>
#include <string>

namespace ui {
class View;
}

// Over a view.
void showTextNotice(const std::shared_ptr<ui::View>& view, const std::string& text);
// Over the key window.
void showAudioTextNotice(const std::string& text);
