#pragma once
// Registers the chat's screens (the hub, the chat screen, the role chooser, the game-role
// pager and its pages) by class name, and the nibs of their rows and headers (once per process).
void registerChatScreens();
