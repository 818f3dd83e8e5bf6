#pragma once
// The games-and-tools tab's home, created by the tab bar under its class name: one table
// whose header stacks the chosen game's picture, the password strip over the picture's lower
// edge, the game's tool grid and the game cards, under a transparent navigation bar with the
// game-switch button and the game's name.
//
// Game switching: the switch list of the game configuration host; the picked row and game
// code are kept in the user defaults ("com.tvqgame.gametoolIndex", "com.tvqgame.gamecodekey")
// and the game comes back on the next launch. Only the menu of the game asked for last is
// shown: a reply for an earlier choice is dropped.
//
// Tools: a web tool opens its http(s) page; a native tool passes the login first and then
// runs by its target (lock or unlock, kick, server reminder, QR-code login, recharge notice,
// shake lottery). The game account's state is asked on every appearance, at every change of the
// current account (a login by any road) and again before the lock tool offers to lock or unlock;
// a state heard for another account is forgotten, a failed read keeps the state last read and is
// asked again by itself, and with none read the lock tool shows that it is not known.
//
// The strip shows the token's password (renewed when its countdown ends) and whether the
// passport is bound to this phone's token as last read for the current account, or that it does
// not know (read as the game account's state is); its label area and game-lock button open the
// token settings and the game protection pages behind the login gate.
//
// A load that fails keeps what the tab shows (the game, its tools, the cards) and says so (the
// switch list's and the menu's failures); what failed is asked again when the tab shows again, and
// while neither tools nor cards show, the network-failure view below the strip asks it again at
// a tap; with one of them shown, the other's own failure view stands in its place (a game switched
// to whose tools failed shows it in the grid). The game shown with its tools, picked again in the
// switch list, asks nothing. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/core/helpers/request_gate.h"
#include "kestrel/uikit/controllers/tvq_base_view_controller.h"
#include "platform/ui/table/table_view.h"
#include "platform/ui/window/screen.h"

class CycleScrollView;
class FetchAgain;
class GameListView;
class GameScrollView;
class TVQGameGameArticleItem;
class TVQGameGameInfoItem;
class TVQGameMenuItem;
class TVQGameSecretToolView;
class TVQGameToolGameInfoItem;
class TVQGameToolItem;
class TVQGameToolMenuView;

class TVQGameToolHomeViewController : public TVQBaseViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate {
 public:
  static constexpr const char* kGameToolIndexKey = "com.tvqgame.gametoolIndex";
  static constexpr const char* kGameCodeKey = "com.tvqgame.gamecodekey";
  static constexpr const char* kFirstTimeShowKey = "com.tvqgame.firstTimeshowGameToolKey";
  static constexpr const char* kPreferenceDataKey = "PreferenceDataKey";
  static constexpr const char* kTitle = "游戏";
  static constexpr const char* kRechargeClosedNotice = "充值系统已打烊，开放时间待定";
  static constexpr const char* kLockQuestion = "确定要踢号并且冻结帐号吗？";
  static constexpr const char* kUnlockQuestion = "确定要解锁该帐号吗？";
  static constexpr const char* kKickQuestion = "确定要强制该帐号下线吗？";
  static constexpr const char* kBoundText = "密保已开启";
  static constexpr const char* kUnboundText = "密保未开启";
  // The game picture's height over the screen's width.
  static constexpr double kPictureRatio = 0.7733333;
  static constexpr double kPreferenceSheetDelay = 0.5;
  static constexpr double kSwitchListInset = 200;
  // Rows of the grid's room that a failure of the tools takes beside the cards.
  static constexpr long kFailedToolsRows = 2;

  // The targets of the native tools.
  enum Target : long long { Lock = 1, Kick = 2, ServerReminder = 3, Scan = 4, Recharge = 5, ShakeLottery = 6 };

  TVQGameToolHomeViewController();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  // Another account made current while the tab stands shown (a login over the first-run sheet,
  // which gives the tab no appearance): the strip's binding and the game account's state are
  // read for it at once. Appearing, the tab reads both as it appears.
  void reloadForAccount() override;

  // ---- Parts, made on first use --------------------------------------------------------
  const std::shared_ptr<ui::TableView>& tableView();
  const std::shared_ptr<ui::ImageView>& gameBackGrouImageView();
  const std::shared_ptr<TVQGameSecretToolView>& secretToolView();
  const std::shared_ptr<TVQGameToolMenuView>& menuView();
  const std::shared_ptr<GameScrollView>& gameScrollView();
  const std::shared_ptr<GameListView>& gameListView();
  // The navigation bar's title label, once a game is shown.
  const std::shared_ptr<ui::Label>& gameNameLabel() const { return gameNameLabel_; }
  const std::shared_ptr<ui::Button>& switchGameButton() const { return switchGameButton_; }
  // The navigation bar's chat button: pushes the message hub without the tab bar.
  const std::shared_ptr<ui::Button>& chatButton() const { return chatButton_; }
  void navigateToGameChat();

  // ---- State ---------------------------------------------------------------------------
  const std::vector<std::shared_ptr<TVQGameGameInfoItem>>& dataSource() const { return dataSource_; }
  const std::vector<std::shared_ptr<TVQGameToolGameInfoItem>>& gameList() const { return gameList_; }
  long selectedGameToolIndex() const { return selectedGameToolIndex_; }
  const std::shared_ptr<TVQGameMenuItem>& currentMenuItem() const { return currentMenuItem_; }
  long long toolGameStatus() const { return toolGameStatus_; }
  // The game shown in the header, or null.
  const std::shared_ptr<TVQGameToolGameInfoItem>& shownGame() const { return shownGame_; }

  // ---- Loading and switching -----------------------------------------------------------
  // The game cards' list, then the switch list.
  void loadDataSource();
  // The game list of the cards.
  void loadCards();
  void loadGameListDataSource();
  void loadGameToolMenuViewWithGameCode(const std::string& gameCode, bool isFirstIndex);
  void setupMenuViewWithMenuItem(const std::shared_ptr<TVQGameMenuItem>& menu);
  void setupGameWithItem(const std::shared_ptr<TVQGameToolGameInfoItem>& game);
  void setGameName(const std::string& name);
  std::shared_ptr<TVQGameToolGameInfoItem> itemForGameCode(const std::optional<std::string>& code) const;
  void configNavigationBar();
  void configTableHeaderView();
  void showGameListView();
  void showGameSwithListView() {}
  // The switch list's choice of a row.
  void didSelectGameAtIndex(long row);
  void showPreferenceControllerIfNeeded();

  // ---- Tools and account actions -------------------------------------------------------
  // The grid's tap.
  void didSelectTool(const std::shared_ptr<TVQGameToolItem>& tool);
  void navigationWithTargetIndex(long long targetIndex);
  void staticsLoginInfo(long long targetIndex);
  void lockClient();
  void exitClient();
  void navigationToServerReminder();
  void navigationToScanning();
  // Asks the game account's state when somebody is logged in; a read that fails is asked again
  // by itself (FetchAgain) until the state comes.
  void loadNetworkGameStatus();
  void loginOutAccount();
  void navigateToGameProtect();
  void navigationToSecretViewController();
  // The cards' tap: the game's page.
  void didSelectGameCard(const std::shared_ptr<TVQGameGameInfoItem>& game);
  // The strip's refresh when the application becomes active: only while it is on screen.
  void refreshPasswordIfShown();

  // ---- Operations no control of the tab calls ------------------------------------------
  // The banner of the content server's banner articles (none in store review), hidden for
  // a single page; a tap opens a web article's page or plays a video article.
  const std::shared_ptr<CycleScrollView>& bannerView();
  void loadBannerDataSource();
  const std::vector<std::shared_ptr<TVQGameGameArticleItem>>& bannerItems() const { return bannerItems_; }
  void didSelectBannerAtIndex(long index);
  void navigationToAccountManager();
  void navigationToRecharge();
  // Once ("ShowBindTips"): the alert that offers the token settings page.
  void showBindTips();
  // Logs the current account out when the account server says its login token is no longer good.
  void checkCurrentUserTokenValid();

  // ---- Table: one section without rows ---------------------------------------------------
  long numberOfRowsInSection(ui::TableView&, long) override { return 0; }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return nullptr; }
  std::optional<double> heightForFooterInSection(ui::TableView&, long) override;
  ui::ViewPtr viewForFooterInSection(ui::TableView&, long) override;

 private:
  std::shared_ptr<TVQGameToolHomeViewController> self();
  // Applies a state reply: HUD, logout on -5, the lock tool's icon. A failed read keeps the
  // state last read.
  void applyGameStatus(long long status, const std::optional<std::string>& message);
  // Whether toolGameStatus holds a state read for the current account.
  bool statusKnown() const;
  // Sets the menu's lock tools to the state toolGameStatus holds; whether it has any.
  bool showLockState(const std::shared_ptr<TVQGameMenuItem>& menu);
  // Asks the state, then runs `then` with it unless the reply was a failure or a logout, when
  // `failed` runs instead (what the asking control held is let go there).
  void requestGameStatus(std::function<void(long long status)> then, std::function<void()> failed);
  // Forgets a state heard for another account than the current one.
  void forgetStatusOfOtherAccount();
  // The strip's label: whether the passport is bound to this phone's token; a read that fails is
  // asked again by itself (FetchAgain) until it comes.
  void refreshSecretStatus();
  // The two reads of the current account, and what sends each (the read's end tells `done`
  // whether it came; nobody logged in has nothing to read).
  const std::shared_ptr<FetchAgain>& gameStatusFetch();
  const std::shared_ptr<FetchAgain>& secretStatusFetch();
  std::shared_ptr<FetchAgain> makeAccountRead(const char* name,
                                              void (TVQGameToolHomeViewController::*read)(std::function<void(bool)>));
  void readGameStatus(std::function<void(bool got)> done);
  void readSecretStatus(std::function<void(bool got)> done);
  // The label's words for the current account: bound or not as last read, or not known.
  static std::string secretStatusText();
  // Confirms the action of the type with the question, then runs it.
  // Lock, unlock and kick hold the page's one account action from the tap to the action's end
  // (or the alert's cancel): one status request, one alert, one action.
  void confirmAction(long type, const std::string& question, RequestGate::Pass pass);
  void runAction(long type, RequestGate::Pass pass);
  // The fallback request when the host has no menu for the asked game.
  void fallBackToFirstGameMenu(bool askedAsFirst);
  // Asks again what failed to load (the cards, the switch list, the menu).
  void loadWhatFailed();
  // Asks again the switch list, or the menu, when it failed.
  void loadToolsAgain();
  // The network-failure view below the strip while neither tools nor cards show after a failure;
  // with one of them shown, the other's own in its place when its load failed.
  void showLoadState();

  std::shared_ptr<ui::TableView> tableView_;
  std::vector<std::shared_ptr<TVQGameGameInfoItem>> dataSource_;
  long long requestCurrentPage_ = 0;
  std::vector<std::shared_ptr<TVQGameToolGameInfoItem>> gameList_;
  long selectedGameToolIndex_ = 0;
  std::shared_ptr<TVQGameMenuItem> currentMenuItem_;
  long long toolGameStatus_ = 0;
  // The account whose state toolGameStatus holds (nothing: no state read yet, or the account
  // logged out).
  std::optional<std::string> statusAccount_;
  std::shared_ptr<FetchAgain> gameStatusFetch_, secretStatusFetch_;
  // While the tab itself asks the state (not a read asked again after a failure).
  bool statusAskedByTab_ = false;
  // The game code of the latest menu request; replies for another are dropped.
  std::optional<std::string> requestedMenuCode_;
  // The game code whose tools the grid shows.
  std::optional<std::string> shownMenuCode_;
  // What failed to load last time (the cards, the switch list, the menu): asked again when the
  // tab appears.
  bool cardsFailed_ = false, gameListFailed_ = false, menuFailed_ = false;
  std::shared_ptr<ui::ImageView> gameBackGrouImageView_;
  std::shared_ptr<TVQGameSecretToolView> secretToolView_;
  std::shared_ptr<TVQGameToolMenuView> menuView_;
  std::shared_ptr<GameScrollView> gameScrollView_;
  std::shared_ptr<GameListView> gameListView_;
  std::shared_ptr<ui::Label> gameNameLabel_;
  std::shared_ptr<ui::Button> switchGameButton_;
  std::shared_ptr<ui::Button> chatButton_;
  std::shared_ptr<TVQGameToolGameInfoItem> shownGame_;
  std::shared_ptr<CycleScrollView> bannerView_;
  std::shared_ptr<class ToolHomeBannerPages> bannerPages_;
  std::vector<std::shared_ptr<TVQGameGameArticleItem>> bannerItems_;
  ui::DeviceResolution deviceResolution_ = ui::DeviceResolution::PhoneTallHigh;
};
