#pragma once
// What a screen may ask of the application delegate that owns the window: to build the
// tab-bar root afresh (after the first-run questionnaire, for one). The app shell's
// AppDelegate is the one host; a screen finds it as the application's delegate.
class TVQRootControllerHost {
 public:
  virtual ~TVQRootControllerHost() = default;
  // Puts a new tab bar with every tab root in the key window.
  virtual void setupNewRootViewController() = 0;
};
