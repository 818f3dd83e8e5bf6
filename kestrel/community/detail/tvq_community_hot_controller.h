#pragma once
// The hot people page ("热门人物"): one tab per user group of the community server, each tab a
// list of that group's users, 20 to a page, with the followings list's rows (follow button,
// a tap opens the profile). Main thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "kestrel/community/detail/tvq_fans_list_controller.h"
#include "kestrel/uikit/controllers/tvq_base_pager_tab_controllers.h"

class TVQGameTabItem;

// The users of one group: the followings list's rows and follow toggle, filled from
// "hot_user_list" for its group.
class TVQCommunityHotUsersListController : public TVQFansListController {
 public:
  // The group's id as the server sent it; none asks for every user.
  std::optional<std::string> userGroupId;
  void loadDataSource() override;
};

class TVQCommunityHotController : public TVQBasePagerTabViewController {
 public:
  static constexpr double kTabStripHeight = 35;
  static constexpr const char* kGroupIdKey = "user_group_id";
  static constexpr const char* kGroupNameKey = "user_group_name";

  TVQCommunityHotController();
  ~TVQCommunityHotController() override;

  void setup() override;
  void viewDidLoad() override;
  // Asks for the groups; their arrival rebuilds the tabs.
  void loadGroupList();
  // The group dictionaries in the server's order (empty until they arrive).
  const std::vector<nlohmann::json>& groupList() const;

  // A tab titled by the group's name and a list of its users.
  void setupTabItems(std::vector<std::shared_ptr<TabItem>>& tabItems,
                     std::vector<ui::ViewControllerPtr>& childViewControllers, const TabDictionary& item) override;
  std::vector<ui::ViewControllerPtr> childViewControllersForPagerTabStrip(ui::PagerTabStripViewController&) override;

 private:
  struct Groups;
  std::unique_ptr<Groups> groups_;
};
