/*
 * Maps a skin name to a tint colour and writes the current skin's colour into the shared
 * TVQSkinTintColor slot; any other name falls back to the configuration's main tint.
 */
#include "kestrel/community/skin_tint.h"

#include "kestrel/core/skin/current_skin.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/uikit/views/tvq_skin_tint_color.h"

ui::Color TVQSkinTintColorForSkin(const std::string& skinName) {
  if (skinName == "spring_skin") return ui::Color::rgb255(227, 0, 37);
  if (skinName == "valentine_skin") return ui::Color::rgb255(240, 75, 122);
  return Configuration::mainTintColor();
}

void updateTVQSkinTintColorForCurrentSkin() { TVQSkinTintColor() = TVQSkinTintColorForSkin(currentSkinName()); }
