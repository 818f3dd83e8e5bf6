#pragma once
// Message items from remote pushes and the welcome page's activity: building one from a push
// payload and routing one to its page by message type (1 web page, 2 tab and pager page,
// 3 channel, 4 post, 5 message detail, 6 user profile, 7 shake lottery). Main thread.
#include <functional>
#include <memory>

#include <nlohmann/json_fwd.hpp>

class TVQGameMessageItem;
namespace ui {
class TabBarController;
class ViewController;
}  // namespace ui

class TVQGameNotificationManager {
 public:
  // The item of a push payload: "messageId", "messageType", "tabId", "subTabId", "title",
  // "url", "objectId", the "alert" of "aps" (when a dictionary) as content, and "codeForm" when
  // it is a list or a text holding a JSON list. Nothing is stored. Null for a payload that is
  // not a JSON object.
  static std::shared_ptr<TVQGameMessageItem> addMessageWithUserInfo(const nlohmann::json& userInfo);
  // The item made of the given values (a null one is left out); despite its name nothing is
  // stored, and the time does not reach the item.
  static std::shared_ptr<TVQGameMessageItem> addMessageToDatabaseWithMessageID(
      const nlohmann::json& messageID, const nlohmann::json& title, const nlohmann::json& content,
      const nlohmann::json& time, const nlohmann::json& messageType, const nlohmann::json& urlString,
      const nlohmann::json& tabId, const nlohmann::json& subTabId, const nlohmann::json& objectId,
      const nlohmann::json& codeForm);

  // Opens the item's target on the tab bar controller's selected tab. A tab or pager index
  // outside the app's tabs and pages selects nothing. Then the item is reported read (when it
  // has an id) and the app icon's badge goes down by one. The third argument is not used.
  static void handleNotificationWithMessageItem(const std::shared_ptr<TVQGameMessageItem>& item,
                                                const std::shared_ptr<ui::TabBarController>& tabBarController,
                                                const std::shared_ptr<ui::ViewController>& pagerTabViewController);

  // The web page of a type 1 item, on the tab bar controller's selected tab.
  static void showWebViewControllerWithMessageItem(const std::shared_ptr<TVQGameMessageItem>& item,
                                                   const std::shared_ptr<ui::TabBarController>& tabBarController);

  // The page of the item's type, opened on the container's navigation controller (the
  // container itself when it is one): 1 web page, 3 channel, 4 post, 5 message detail,
  // 6 profile, 7 shake lottery. Type 2 (a tab and its pager page, the ids read as integers)
  // goes to `tabAndPage`. Other types open nothing.
  using TabAndPage = std::function<void(long long tab, long long page)>;
  static void openMessageItem(const std::shared_ptr<TVQGameMessageItem>& item,
                              const std::shared_ptr<ui::ViewController>& container, const TabAndPage& tabAndPage);
  // Selects tab `tab` when the tab bar has it and, 0.3 seconds later, page `page` of the pager
  // then on top of that tab (a page the pager lacks, or a negative one, moves nothing).
  static void selectTabAndPage(const std::shared_ptr<ui::TabBarController>& tabBarController, long long tab,
                               long long page);
  // Tells the push-message service that the item was read: "messageId", and "account" when a
  // player with an account is logged in. Nothing without an id; the answer is not awaited, but
  // the same message's report for the same account is not sent again while one is out.
  static void reportMessageRead(const std::shared_ptr<TVQGameMessageItem>& item);
};
