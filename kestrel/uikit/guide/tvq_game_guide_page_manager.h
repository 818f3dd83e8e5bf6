#pragma once
// The first-run guide overlays: a picture of hints on a half-transparent black mask over the key
// window, gone with a tap anywhere. Each overlay shows at most once per installation (a
// user-defaults key written when it is tapped away), and some chain into sequences. The
// community home answers the notifications posted here. Main thread.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/views/view.h"

namespace ui {
class GestureRecognizer;
}

inline constexpr const char* kGuideHideMenuNotification = "com.tvgame.hidenMenu";
inline constexpr const char* kGuideDismissAllMainNotification = "com.tvgame.dismissAllMainGuide";
inline constexpr const char* kGuideShowMenuNotification = "com.tvqgame.showMenu";

class TVQGameGuidePageManager : public std::enable_shared_from_this<TVQGameGuidePageManager> {
 public:
  using Block = std::function<void()>;

  static constexpr const char* kChannelListKey = "showed_channel_list";
  static constexpr const char* kMoreCategoryKey = "show_more_category";
  static constexpr const char* kToolTapKey = "show_tool_tap";
  static constexpr const char* kAllToolKey = "show_all_tool";
  static constexpr const char* kGameSwitchKey = "show_game_switch";
  static constexpr const char* kCategoryKey = "show_category";
  static constexpr const char* kPostTweetKey = "show_post_tweet";
  static constexpr const char* kChangeChannelKey = "showed_change_channel";

  static std::shared_ptr<TVQGameGuidePageManager> manager();
  // Whether the last overlay of the community sequence was seen.
  static bool showToolGuided();

  void showChannelListGuide();
  void showMoreCategoryGuide();
  void showToolTapGuide();
  void showAllToolGuide();
  void showGameSwitchGuide(Block block);
  // Whether the guide is shown now (not when seen already, nor when a reply asked it while the
  // player was elsewhere: nothing reached the window).
  bool showCategoryGuide(Block block);
  void showPostTweetGuide();
  void showChangeChannelGuide();

  // A new mask: the key window's bounds, black at 50 %, a tap hides it.
  ui::ViewPtr maskView();
  // Puts the view on a new mask and the mask on top of the key window; whether it is there.
  bool addGuideView(const ui::ViewPtr& view);
  // Whether the overlay of the key was seen (dismissed) already.
  static bool seen(const std::string& key);
  // The mask's tap: marks the overlay seen, removes the mask and chains.
  void hideGuideView(ui::GestureRecognizer& recognizer);

  const std::string& currentKey() const { return currentKey_; }
  const Block& completionBlock() const { return completionBlock_; }
  void setCompletionBlock(Block block) { completionBlock_ = std::move(block); }

 private:
  // False when the key holds any object already, or when the overlay did not reach the window
  // (nothing shown).
  bool show(const std::string& key, const std::function<ui::ViewPtr()>& build);

  std::string currentKey_;
  Block completionBlock_;
};

// Declared for the guide of choosing channels; no screen shows it.
class TVQGameSelectGuideView : public ui::View {
 public:
  using ui::View::View;
  ui::ViewPtr collectionView;
};
