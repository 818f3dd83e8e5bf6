#pragma once
// The four tab roots, created by class name. A feature registers its root under its name
// (ui::ViewController::registerClass); until it does, the name makes an empty base screen
// with the tab's title and pictures.
#include <array>
#include <string>
#include "kestrel/uikit/navigation/page_names.h"

struct ShellTab {
  const char* className;
  const char* title;
  const char* imageName;       // "tabbar_square": "_nor" and "_selected" pictures of the skin
  const char* statisticsEvent;  // sent when the tab is selected
};

inline constexpr std::array<ShellTab, 4> kShellTabs{{
    {page_names::kCommunityHome, "社区", "tabbar_square", "TAB_GAME_PV"},
    {page_names::kDiscoverHome, "发现", "tabbar_find", "TAB_DISCOVER_CLICK_COUNT"},
    {page_names::kToolHome, "游戏", "tabbar_game", "TAB_TOOL_PV"},
    {page_names::kPersonalTab, "我", "tabbar_me", "PROFILE_PV"},
}};

// Registers the empty screens for the tab root names nobody registered yet.
void registerShellTabRoots();
