/*
 * Shows a pager with one tab per user group. `loadGroupList` fetches the groups into `groups_` and
 * reloads the pager on the main loop; the pager then calls `childViewControllersForPagerTabStrip`,
 * which turns each group dictionary into a `TabDictionary` and hands it to `setupTabItems` to make
 * the tab and its users list. Each users list pages through its group on its own and reuses the
 * fans list's `showPage` to merge rows and end the page. A failed group request shows a HUD and a
 * load-state view whose retry calls `loadGroupList` again.
 */
#include "kestrel/community/detail/tvq_community_hot_controller.h"

#include <nlohmann/json.hpp>

#include "kestrel/community/data/tvq_community_hot_data_manager.h"
#include "kestrel/core/common/failure_text.h"
#include "kestrel/core/helpers/collection_helpers.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/core/network/response_results.h"
#include "kestrel/uikit/controllers/tvq_base_list_controllers.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/menu/tab_items.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controllers/navigation_controller.h"

// ---- The users of a group ------------------------------------------------------------------------

void TVQCommunityHotUsersListController::loadDataSource() {
  // The request is captured so that `showPage` can drop a reply once the list has moved on. Pages
  // count from 0 here and from 1 on the server: page 0 asks for "page" 1.
  const ListPageRequest asked = listPageRequest(*this);
  const long long page = asked.page;
  nlohmann::json parameters = {{"page", page + 1}, {"count", 20}};
  if (userGroupId) parameters[TVQCommunityHotController::kGroupIdKey] = *userGroupId;
  std::weak_ptr<TVQCommunityHotUsersListController> weak = sharedAs<TVQCommunityHotUsersListController>();
  TVQCommunityHotDataManager::requestDataListWithParameters(
      parameters,
      [weak, asked](const std::shared_ptr<TVQGameListHttpResponseResult>& result, const std::optional<base::Error>& error) {
        auto self = weak.lock();
        if (!self) return;
        // The rows as the followings list shows them.
        std::optional<Rows> rows;
        // Rows stay empty (nothing) unless the reply succeeded with a "data" object; `showPage`
        // then leaves the list as it is but still ends the page. A missing "list" reads as an
        // empty array, so the page succeeds with no rows.
        if (result && result->succeed && result->originResponseObject) {
          const auto& reply = *result->originResponseObject;
          auto data = reply.find("data");
          if (data != reply.end() && data->is_object()) {
            rows.emplace();
            auto models = TranslatorHelper::translateCollectionFromJSON<TVQFansModel>(
                data->value("list", nlohmann::json::array()), "TVQFansModel");
            // A failed translation gives no rows, and null models are dropped.
            for (const auto& model : models.value_or(Rows{})) {
              if (model) rows->push_back(model);
            }
          }
        }
        self->showPage(asked, result, error, rows);
      });
}

// ---- The pager -----------------------------------------------------------------------------------

struct TVQCommunityHotController::Groups {
  std::vector<nlohmann::json> list;
};

// The group JSON lives behind `Groups`, so the header needs only the forward declaration of the
// JSON type.
TVQCommunityHotController::TVQCommunityHotController() : groups_(std::make_unique<Groups>()) {}
TVQCommunityHotController::~TVQCommunityHotController() = default;

const std::vector<nlohmann::json>& TVQCommunityHotController::groupList() const { return groups_->list; }

void TVQCommunityHotController::setup() {
  TVQBasePagerTabViewController::setup();
  setSkipIntermediateViewControllers(true);
}

void TVQCommunityHotController::viewDidLoad() {
  TVQBasePagerTabViewController::viewDidLoad();
  setTitle(std::string("热门人物"));
  // The back item is set only when the page is pushed onto a stack that it is not the root of.
  if (auto navigation = navigationController(); navigation && navigation->viewControllers().size() > 1 &&
                                                navigation->viewControllers().front().get() != this) {
    UIViewControllerBackBarItem::setDefaultBackBarItem(*this);
  }
  if (auto container = containerView()) {
    ui::Rect frame = container->frame();
    // The container moves down by the strip's 35 points and shrinks by as much; a frame at y 64
    // and 600 high becomes y 99 and 565 high.
    container->setFrame(ui::Rect(frame.x(), frame.y() + kTabStripHeight, frame.width(), frame.height() - kTabStripHeight));
  }
  tabScrollMenu();
  loadGroupList();
}

void TVQCommunityHotController::loadGroupList() {
  UIViewControllerAdditions::startLoadingHUDInWindow(*this, true);
  std::weak_ptr<TVQCommunityHotController> weak = sharedAs<TVQCommunityHotController>();
  TVQCommunityHotDataManager::requestGroupListCompletion(
      [weak](const std::optional<nlohmann::json>& list, const std::optional<base::Error>& error) {
        auto self = weak.lock();
        if (!self) return;
        // Only an array counts as a reply; anything else is handled as a failure, and the groups
        // already held stay.
        const bool read = list && list->is_array();
        if (read) {
          // An arriving list replaces the groups that were held before.
          self->groups_->list.assign(list->begin(), list->end());
          // The pager reloads on a later turn of the main loop and only if the page still exists;
          // the reload is what rebuilds the tabs from the new groups.
          base::RunLoop::main().async([weak] {
            if (auto me = weak.lock()) me->reloadPagerTabStripView();
          });
        } else {
          UIViewControllerAdditions::showHUD(*self, failureText(error, ""), true);
        }
        UIViewControllerAdditions::stopLoadingHUD(*self);
        // Without groups the page is empty: the network-failure view asks for them again.
        UIViewControllerAdditions::showLoadState(*self, self->groups_->list.empty(), !read, [weak] {
          if (auto me = weak.lock()) me->loadGroupList();
        });
      });
}

void TVQCommunityHotController::setupTabItems(std::vector<std::shared_ptr<TabItem>>& tabItems,
                                              std::vector<ui::ViewControllerPtr>& childViewControllers,
                                              const TabDictionary& item) {
  // A missing key reads as the empty text.
  auto value = [&](const char* key) {
    auto found = item.find(key);
    return found == item.end() ? std::string() : found->second;
  };
  auto tab = TVQGameTabItem::initailzerTabItemWithTitle(value(kGroupNameKey), std::nullopt);
  auto users = std::make_shared<TVQCommunityHotUsersListController>();
  // The id is set only when the key is present, which the caller does only for a non-null id.
  if (item.count(kGroupIdKey)) users->userGroupId = value(kGroupIdKey);
  UIViewControllerTVQTabItemProtocol::setTabItem(*users, tab);
  childViewControllers.push_back(users);
  tabItems.push_back(tab);
}

std::vector<ui::ViewControllerPtr> TVQCommunityHotController::childViewControllersForPagerTabStrip(
    ui::PagerTabStripViewController&) {
  std::vector<std::shared_ptr<TabItem>> items;
  std::vector<ui::ViewControllerPtr> children;
  for (const auto& entry : groups_->list) {
    // Entries that are not objects make no tab, so there can be fewer tabs than groups.
    if (!entry.is_object()) continue;
    // The server may send the id as a number.
    TabDictionary item = {{kGroupNameKey, NSDictionaryTVQUtilities::parseTextForKey(entry, kGroupNameKey).value_or("")}};
    if (entry.contains(kGroupIdKey) && !entry[kGroupIdKey].is_null()) {
      item[kGroupIdKey] = NSDictionaryTVQUtilities::parseTextForKey(entry, kGroupIdKey).value_or("");
    }
    setupTabItems(items, children, item);
  }
  // The menu is replaced on every call, so that the tabs stay in step with the children returned.
  tabScrollMenu()->menus = items;
  tabScrollMenu()->reloadData();
  return children;
}
