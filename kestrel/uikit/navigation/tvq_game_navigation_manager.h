#pragma once
// The in-app navigation router: class methods any screen calls to open the movie player, the
// in-app web page, a post, a channel, the target of a message item or of the widget's banner,
// from whatever controller it is on. It holds no state of its own. Main thread.
//
// A "container" is the controller on whose behalf a page is opened: when it is a navigation
// controller the page is pushed on it, otherwise on the container's own navigation
// controller; nothing happens when it has none.
//
// Declared here so that the kit's lists can call it; the composition root implements it
// (kestrel/app/tvq_game_navigation_manager.cpp), opening the pages of every subsystem. A page
// whose class is not registered is logged and nothing opens.
#include <memory>
#include <string>

namespace ui {
class ViewController;
}
class TVQGameVideoItem;
class TVQGameChannelItem;
class TVQGameMessageItem;

// Posted as the movie player opens: the pagers record the page they show.
inline constexpr const char* kRecordPageIndexNotificationName = "TVQGameRecordPageIndexNotificationKey";

class TVQGameNavigationManager {
 public:
  using Container = std::shared_ptr<ui::ViewController>;

  // Presents the movie player for the video modally from `container` (after posting
  // kRecordPageIndexNotificationName and allowing every orientation); with
  // `shouldHistory` the video joins the watch history on disk.
  static void navigationToMoviceContainerWithItem(const std::shared_ptr<TVQGameVideoItem>& item, bool shouldHistory,
                                                  const Container& container);
  // The player for an article's video address; without an address the notice "无视频地址".
  // The history flag is ignored.
  static void navigationToMoviceContainerWithArticleItem(const std::shared_ptr<TVQGameVideoItem>& item,
                                                         bool shouldHistory, const Container& container);
  // The in-app web page: "http://" goes in front of an address that does not begin with
  // "http", then white space at both ends is trimmed.
  static void navigationToWebViewControllerWithURLString(const std::string& urlString, const std::string& title,
                                                         const Container& container);
  // The post of that id.
  static void navigationToTweetDetailWithURLString(const std::string& feedID, const std::string& title,
                                                   const Container& container);
  // The channel of that id.
  static void navigationToChannelWithURLString(const std::string& channelID, const std::string& title,
                                               const Container& container);
  static void navigationToChannelWithChannelItem(const std::shared_ptr<TVQGameChannelItem>& item,
                                                 const Container& container);
  // The item's target, from the key window's tab bar controller.
  static void navigationWithMessageItem(const std::shared_ptr<TVQGameMessageItem>& item);
  // The widget's banner item by its urlType (1 web page, 2 movie, 3 shake lottery after the
  // login gate, 4 game detail, 5 channel, 6 post, 7 tab and pager page from tabType), from the
  // key window's tab bar controller. Other types open nothing.
  static void navigationWithBannerItem(const std::shared_ptr<TVQGameVideoItem>& item);
  // The same from a page's own place: pages are pushed on the container's navigation
  // controller and a tab is chosen on its tab bar controller (a tab it lacks opens nothing).
  // `hidesBottomBarWhenPushed`: the pages of types 3 to 6 hide the tab bar (the community
  // home's banner pushes them so).
  static void navigationWithBannerItem(const std::shared_ptr<TVQGameVideoItem>& item, const Container& container,
                                       bool hidesBottomBarWhenPushed = false);
};
