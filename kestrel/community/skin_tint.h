#pragma once
// How the community tab sets TVQSkinTintColor: when the tab is created (at launch, before any
// tab shows) and at every tab-bar set-up, the colour of the current skin (red 227/0/37 for
// "spring_skin", 240/75/122 for "valentine_skin", else the theme tint).
#include <string>

#include "platform/ui/geometry/color.h"

ui::Color TVQSkinTintColorForSkin(const std::string& skinName);
// Writes the colour of the current skin.
void updateTVQSkinTintColorForCurrentSkin();
