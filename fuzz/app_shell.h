#pragma once
// The launched app for the targets that route outside input through it (links, pushes): the
// whole shell stands once per process, and each input starts from its tabs with nothing
// presented or pushed.
#include <memory>

class AppDelegate;

namespace fuzz {

// The app, launched on first use (every class registered, no welcome page left standing).
const std::shared_ptr<AppDelegate>& launchedApp();
// Lets transitions finish, then notes (fuzz::note) the selected tab and the screen on top of it,
// or the one presented.
void noteTopScreen();
// Dismisses what is presented, pops every tab to its root and lets the run loop settle.
void returnToTabs();

}  // namespace fuzz
