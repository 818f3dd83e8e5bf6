#pragma once
// What the missions, experience-history and sign-in pages share: the addresses of the rules pages
// on the publisher's web site (the class names they are registered and opened by are
// kestrel/uikit/navigation/page_names.h's).
#include <optional>
#include <string>

#include "platform/base/error.h"

// The level rules and the sign-in rules, paths on the publisher's web site.
inline constexpr const char* kLevelRulesPath = "/m/2015/06/11/tvqapprule/index.html";
inline constexpr const char* kSignRulesPath = "/index.php?m=content&c=index&a=lists&catid=1270";

// The path on the web site: the setting "content.web_host" when set, else the pages service.
std::string missionRulesAddress(const std::string& path);

// Shows a refusal's message (an error of the missions service's domain) as a window notice; a
// failed transfer shows nothing here (the pages show their failure view for both).
void showMissionRefusal(const std::optional<base::Error>& error);

// Registers the three pages by their class names, their layouts and their models (once).
void registerPersonalMissions();
