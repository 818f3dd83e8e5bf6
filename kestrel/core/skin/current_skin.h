#pragma once
// The current skin's name: the resource bundle "<name>.bundle" that skinned pictures come
// from. The skin screen and the launch sequence set it; the skin lookup reads it at every
// lookup. A change is followed by storing the name under kChangeSkinNotificationKey in the
// user defaults and posting the notification of that name (no object). Main thread.
#include <string>

// The skin that holds every skinned picture, and the fall-back of every lookup.
inline constexpr const char* kNormalSkinName = "normal_skin";
// The user-defaults key of the chosen skin and the notification posted after a change.
inline constexpr const char* kChangeSkinNotificationKey = "ChangeSkinNotifacationKey";

// "normal_skin" until set.
std::string currentSkinName();
void setCurrentSkinName(std::string name);
