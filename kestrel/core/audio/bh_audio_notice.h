#pragma once
// The app's usual text notice on the key window: touches pass through it, a text under 16
// characters is its label for 2 seconds, a longer one its detail for 3 seconds.
#include <string>

void showAudioTextNotice(const std::string& text);
