#pragma once
// The app's skins: the five named in the chooser, restoring the chosen one at launch, the
// February festival switch and a confirmed change (stored, applied, posted). The chosen name
// lives in the standard user defaults under "ChangeSkinNotifacationKey"; the festival flags
// "TVQ_CHECK_SKIN" and "TVQ_CHECK_SKIN_Valentine" make each festival skin apply once per
// installation. Main thread.
#include <string>
#include <vector>

namespace TVQSkins {

struct Skin {
  const char* name;     // the bundle "<name>.bundle"
  const char* title;    // shown in the chooser
  const char* preview;  // the chooser's preview picture
};

// The skins in the chooser's order.
const std::vector<Skin>& allSkins();

// Launch: the stored name (storing "normal_skin" when none is stored) becomes the current
// skin; when neither its bundle nor the normal one has the tab picture, this run uses
// "normal_skin" and the stored name stays.
void setupSkin();

// From 1 February up to 15 February 2016 (local time): "spring_skin", and from 14 February
// "valentine_skin", each applied and stored once; nothing is posted. Outside it nothing.
void checkThenChangeSkinIfNeeded();

// A confirmed choice: the name becomes current, is stored, and "ChangeSkinNotifacationKey" is
// posted so that every skinned view reloads its pictures.
void changeSkin(const std::string& name);

}  // namespace TVQSkins
