#include "kestrel/personal/messages/tvq_game_notification_manager.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/common/account_session.h"
#include "kestrel/core/helpers/request_gate.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/message_models.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/personal/data/tvq_game_message_date_manager.h"
#include "kestrel/personal/messages/tvq_message_info_controller.h"
#include "kestrel/uikit/controllers/tvq_base_pager_tab_controllers.h"
#include "kestrel/uikit/navigation/route_targets.h"
#include "kestrel/uikit/navigation/tvq_game_navigation_manager.h"
#include "kestrel/uikit/navigation/page_names.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "platform/ui/window/application.h"

namespace {

constexpr double kMessageSubTabDelay = 0.3;

void pushMessagePage(const ui::ViewControllerPtr& page, const std::shared_ptr<ui::NavigationController>& navigation) {
  if (page && navigation) navigation->pushViewController(page, true);
}

// The container's navigation controller: the container itself when it is one.
std::shared_ptr<ui::NavigationController> routeNavigation(const ui::ViewControllerPtr& container) {
  if (!container) return nullptr;
  if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(container)) return navigation;
  return container->navigationController();
}

std::shared_ptr<ui::NavigationController> selectedTabNavigation(const std::shared_ptr<ui::TabBarController>& tabBar) {
  return tabBar ? std::dynamic_pointer_cast<ui::NavigationController>(tabBar->selectedViewController()) : nullptr;
}

void openMessageWebPage(const TVQGameMessageItem& item, const ui::ViewControllerPtr& container) {
  TVQGameNavigationManager::navigationToWebViewControllerWithURLString(item.url.description(), item.title.description(),
                                                                       container);
}

}  // namespace

void TVQGameNotificationManager::selectTabAndPage(const std::shared_ptr<ui::TabBarController>& tabBar, long long tab,
                                                  long long subTab) {
  if (!tabBar || tab < 0 || tab >= static_cast<long long>(tabBar->viewControllers().size())) return;
  tabBar->setSelectedIndex(static_cast<long>(tab));
  auto navigation = selectedTabNavigation(tabBar);
  auto top = navigation ? navigation->topViewController() : nullptr;
  if (subTab < 0 || !top) return;
  std::weak_ptr<ui::ViewController> weakTop = top;
  base::RunLoop::main().after(kMessageSubTabDelay, [weakTop, subTab] {
    // A page the pager does not have is ignored by the pager.
    if (auto pager = std::dynamic_pointer_cast<TVQBasePagerTabViewController>(weakTop.lock()))
      pager->moveToViewControllerAtIndex(static_cast<size_t>(subTab));
  });
}

std::shared_ptr<TVQGameMessageItem> TVQGameNotificationManager::addMessageWithUserInfo(const nlohmann::json& userInfo) {
  if (!userInfo.is_object()) return nullptr;
  auto value = [&](const char* key) { return userInfo.value(key, nlohmann::json()); };
  nlohmann::json content;
  auto aps = userInfo.find("aps");
  if (aps != userInfo.end() && aps->is_object()) content = aps->value("alert", nlohmann::json());
  nlohmann::json rows = value("codeForm");
  if (rows.is_string()) rows = nlohmann::json::parse(rows.get<std::string>(), nullptr, false);
  if (!rows.is_array()) rows = nullptr;
  return addMessageToDatabaseWithMessageID(value("messageId"), value("title"), content, value("time"),
                                           value("messageType"), value("url"), value("tabId"), value("subTabId"),
                                           value("objectId"), rows);
}

std::shared_ptr<TVQGameMessageItem> TVQGameNotificationManager::addMessageToDatabaseWithMessageID(
    const nlohmann::json& messageID, const nlohmann::json& title, const nlohmann::json& content,
    const nlohmann::json& /*time*/, const nlohmann::json& messageType, const nlohmann::json& urlString,
    const nlohmann::json& tabId, const nlohmann::json& subTabId, const nlohmann::json& objectId,
    const nlohmann::json& codeForm) {
  nlohmann::json record = nlohmann::json::object();
  const std::pair<const char*, const nlohmann::json*> fields[] = {
      {"messageId", &messageID}, {"title", &title}, {"content", &content},   {"messageType", &messageType},
      {"url", &urlString},       {"tabId", &tabId}, {"subTabId", &subTabId}, {"objectId", &objectId},
      {"codeForm", &codeForm},
  };
  for (const auto& [key, field] : fields) {
    if (!field->is_null()) record[key] = *field;
  }
  return TranslatorHelper::translateModelFromJSON<TVQGameMessageItem>(record, "TVQGameMessageItem");
}

void TVQGameNotificationManager::showWebViewControllerWithMessageItem(
    const std::shared_ptr<TVQGameMessageItem>& item, const std::shared_ptr<ui::TabBarController>& tabBarController) {
  if (item) openMessageWebPage(*item, selectedTabNavigation(tabBarController));
}

void TVQGameNotificationManager::openMessageItem(const std::shared_ptr<TVQGameMessageItem>& item,
                                                 const std::shared_ptr<ui::ViewController>& container,
                                                 const TabAndPage& tabAndPage) {
  if (!item) return;
  auto navigation = routeNavigation(container);
  switch (item->messageType.longLongValue()) {
    case 1:
      openMessageWebPage(*item, container);
      break;
    case 2:
      if (tabAndPage) tabAndPage(item->tabId.longLongValue(), item->subTabId.longLongValue());
      break;
    case 3: {
      auto channel = std::make_shared<TVQGameChannelItem>();
      channel->channelID = item->objectId;
      TVQGameNavigationManager::navigationToChannelWithChannelItem(channel, container);
      break;
    }
    case 4: {
      auto feed = std::make_shared<TVQGameFeedItem>();
      feed->feedID = item->objectId;
      auto page = makePostPage(feed);
      if (page) page->setHidesBottomBarWhenPushed(true);
      pushMessagePage(page, navigation);
      break;
    }
    case 5: {
      auto page = TVQMessageInfoController::make();
      if (page) {
        page->setTitle(item->title.description());
        page->desString = item->content.description();
        page->cardInfoArray = item->codeForm;
      }
      pushMessagePage(page, navigation);
      break;
    }
    case 6: {
      auto page = makeUserProfilePage(item->objectId.description());
      if (page) page->setHidesBottomBarWhenPushed(true);
      pushMessagePage(page, navigation);
      break;
    }
    case 7: {
      auto page = makeRoutedPage(page_names::kShakeLottery);
      if (page) {
        if (!item->title.isNil()) page->setTitle(item->title.description());
        page->setHidesBottomBarWhenPushed(true);
      }
      pushMessagePage(page, navigation);
      break;
    }
    default:
      break;
  }
}

void TVQGameNotificationManager::reportMessageRead(const std::shared_ptr<TVQGameMessageItem>& item) {
  if (!item || item->messageID.isNil()) return;
  static RequestGates reportsOut;  // by message and account
  const auto account = AccountSession::currentAccountName().value_or("");
  auto pass = reportsOut.enter(item->messageID.description() + '\n' + account);
  if (!pass) return;
  nlohmann::json parameters = {{"messageId", item->messageID.description()}};
  if (!account.empty()) parameters["account"] = account;
  TVQGameMessageDateManager::handleMessageWithParameters(
      parameters, [pass](const std::optional<nlohmann::json>&, const std::optional<base::Error>&) { pass.release(); });
}

void TVQGameNotificationManager::handleNotificationWithMessageItem(
    const std::shared_ptr<TVQGameMessageItem>& item, const std::shared_ptr<ui::TabBarController>& tabBarController,
    const std::shared_ptr<ui::ViewController>& /*pagerTabViewController*/) {
  if (!item) return;
  std::weak_ptr<ui::TabBarController> weakTabBar = tabBarController;
  if (item->messageType.longLongValue() == 1) {
    showWebViewControllerWithMessageItem(item, tabBarController);
  } else {
    openMessageItem(item, selectedTabNavigation(tabBarController), [weakTabBar](long long tab, long long subTab) {
      selectTabAndPage(weakTabBar.lock(), tab, subTab);
    });
  }
  reportMessageRead(item);
  auto application = ui::Application::shared();
  if (application->applicationIconBadgeNumber() > 0)
    application->setApplicationIconBadgeNumber(application->applicationIconBadgeNumber() - 1);
}
