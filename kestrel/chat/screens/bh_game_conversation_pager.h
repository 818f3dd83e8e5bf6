#pragma once
// The game-role pager, a two-page screen ("消息": the conversations page, "好友": the friend
// list) reached after a channel login or a role choice. Opening it switches on the game's
// message sync ("enable_app_sync") and sets the chat session's friend-push callbacks; its
// right bar button opens a menu to switch the role.
//
// Also here: the conversations page and its row, and BHGameTitleSegmentView, a title switch
// that no screen creates.
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "kestrel/chat/screens/bh_conversation_list_view_controller.h"
#include "kestrel/uikit/controllers/bh_base_refresh_table_view_controller.h"
#include "kestrel/uikit/controllers/tvq_base_pager_tab_controllers.h"
#include "platform/ui/components/popup_menu.h"
#include "platform/ui/controls/button.h"

class BHGameChannel;
class BHConversation;

class BHGameTitleSegmentViewDelegate {
 public:
  virtual ~BHGameTitleSegmentViewDelegate() = default;
  virtual void didSegmentViewClickedAtIndex(long /*index*/) {}
};

class BHGameTitleSegmentView : public ui::View {
 public:
  static constexpr double kHeight = 40;
  // As wide as the screen, 40 points high, the first title selected.
  static std::shared_ptr<BHGameTitleSegmentView> segmentViewWithtitles(const std::vector<std::string>& titles);
  BHGameTitleSegmentView(const ui::Rect& frame, std::vector<std::string> titles);

  std::shared_ptr<BHGameTitleSegmentViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<BHGameTitleSegmentViewDelegate> delegate) { delegate_ = std::move(delegate); }
  long selectedIndex() const { return selectedIndex_; }
  void setSelectedIndex(long index);
  const std::vector<std::string>& titles() const { return titles_; }
  const std::vector<std::shared_ptr<ui::Button>>& btnArray();
  const ui::ViewPtr& thumbView();
  void btnClicked(ui::Button& button);

 private:
  void setupButtons();
  std::weak_ptr<BHGameTitleSegmentViewDelegate> delegate_;
  long selectedIndex_ = 0;
  std::vector<std::string> titles_;
  std::vector<std::shared_ptr<ui::Button>> btnArray_;
  ui::ViewPtr thumbView_;
};

// A conversation row: no accessory, the system-message icon and a time on the right.
class BHGameConversationCell : public BHConversationCell {
 public:
  static constexpr const char* kIdentifier = "BHGameConversationCellIdentifier";
  BHGameConversationCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  // Built on first read: "19:20" right-aligned, 60 points in from the screen's right edge.
  const std::shared_ptr<ui::Label>& timeLabel();

 private:
  std::shared_ptr<ui::Label> timeLabel_;
};

// The pager's conversations page. Its role-list read leaves it empty (no row source is set).
class BHGameConversationViewController : public BHBaseRefreshTableViewController,
                                         public BHGameTitleSegmentViewDelegate {
 public:
  void viewDidLoad() override;
  void configNavBar();
  void loadDataSource();
  const std::shared_ptr<BHGameChannel>& gameChannel() const { return gameChannel_; }
  const std::vector<std::shared_ptr<BHConversation>>& dataSource() const { return dataSource_; }

  long numberOfRowsInSection(ui::TableView&, long) override { return 0; }
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 72; }
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void didSegmentViewClickedAtIndex(long) override {}

 private:
  std::shared_ptr<BHGameChannel> gameChannel_;
  std::vector<std::shared_ptr<BHConversation>> dataSource_;
};

class BHGameConversationPaperStripViewController : public BHBasePagerTabViewController {
 public:
  static constexpr const char* kAddFriendText = "add friend";
  static constexpr const char* kDeleteFriendText = "del friend";
  static constexpr const char* kChangeRoleTitle = "角色切换";
  static constexpr const char* kBlackListTitle = "屏蔽";

  BHGameConversationPaperStripViewController() = default;
  static std::shared_ptr<BHGameConversationPaperStripViewController> initWithGameChannel(
      std::shared_ptr<BHGameChannel> channel);

  void viewDidLoad() override;
  void setupBarButtons();
  void menuViewClicked();
  void hideMenu();
  void handleScreenEdgeGesture() {}
  void changedPlayRole();
  void PlayRoleBlackList() {}
  void backClicked();

  const std::shared_ptr<BHGameChannel>& gameChannel() const { return gameChannel_; }
  const std::vector<ui::PopupMenuItem>& menuItems();
  std::vector<std::any>& friendDataSource() { return friendDataSource_; }

  std::vector<ui::ViewControllerPtr> childViewControllersForPagerTabStrip(ui::PagerTabStripViewController&) override;

 private:
  std::shared_ptr<BHGameChannel> gameChannel_;
  std::vector<ui::PopupMenuItem> menuItems_;
  std::vector<std::any> friendDataSource_;
};
