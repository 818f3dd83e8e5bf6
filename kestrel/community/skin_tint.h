#pragma once
// How the community tab sets TVQSkinTintColor: the theme tint when the tab is created, and
// at every tab-bar set-up the colour of the current skin (red 227/0/37 for "spring_skin",
// 240/75/122 for "valentine_skin", else the theme tint).
#include <string>

#include "platform/ui/geometry/color.h"

ui::Color TVQSkinTintColorForSkin(const std::string& skinName);
// Writes the colour of the current skin.
void updateTVQSkinTintColorForCurrentSkin();
