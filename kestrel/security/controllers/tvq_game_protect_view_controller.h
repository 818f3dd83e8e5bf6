#pragma once
// The game protection page "游戏保护": binding the token to the current passport (the header
// switch), the passport's games that the dynamic password protects (one switch each, the
// rk7 game first), the dynamic trade password and the account lock. Every change passes the
// passport session check; the switches always show the flags the server last confirmed (a
// failed change reloads the table), and a status never read shows the header switch neither on
// nor off (a tap reads it again). While the token is not bound a guide covers the list.
//
// Cells: GameProtectTitleCell (a game with its switch), GameDynamicSubTitleCell (an icon,
// title and subtitle with a switch). Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kestrel/uikit/cells/base_cells.h"
#include "kestrel/uikit/controllers/tvq_base_view_controller.h"
#include "kestrel/uikit/controls/held_switch.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/switch.h"
#include "platform/ui/table/table_view.h"

class TVQGameToolGameInfoItem;
class TVQLoginVerifyAlertView;
using TVQGameInfoPtr = std::shared_ptr<TVQGameToolGameInfoItem>;

class GameProtectTitleCell : public ui::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "GameProtectTitleCell";
  static std::shared_ptr<GameProtectTitleCell> make();
  GameProtectTitleCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kIdentifier) {}

  const std::shared_ptr<ui::Switch>& switchView() const { return heldSwitch_->control(); }
  // The switch with the spinner that takes its place while the game's change is out.
  const std::shared_ptr<HeldSwitch>& heldSwitch() const { return heldSwitch_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  bool binded() const { return switchView()->isOn(); }
  void setBinded(bool binded, bool waiting = false) { heldSwitch_->show(binded, waiting); }
  void setSwichBlock(std::function<void(bool)> block) { SwichBlock_ = std::move(block); }
  void switchChanged();

 private:
  std::shared_ptr<HeldSwitch> heldSwitch_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::function<void(bool)> SwichBlock_;
};

class GameDynamicSubTitleCell : public BaseTableViewCell {
 public:
  static constexpr const char* kIdentifier = "GameDynamicPasswordCell";
  static std::shared_ptr<GameDynamicSubTitleCell> make();
  GameDynamicSubTitleCell() : BaseTableViewCell(ui::TableViewCellStyle::Default, kIdentifier) {}

  const std::shared_ptr<ui::ImageView>& avatarImageView() const { return avatarImageView_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Label>& subLabel() const { return subLabel_; }
  const std::shared_ptr<ui::Switch>& switchView() const { return heldSwitch_->control(); }
  const std::shared_ptr<HeldSwitch>& heldSwitch() const { return heldSwitch_; }
  bool switched() const { return switched_; }
  // `waiting`: the lock's change is out, a spinner stands in the switch's place.
  void setSwitched(bool switched, bool waiting = false);
  void setSwichBlock(std::function<void(bool)> block) { SwichBlock_ = std::move(block); }
  void switchChanged();

 private:
  std::shared_ptr<ui::ImageView> avatarImageView_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Label> subLabel_;
  std::shared_ptr<HeldSwitch> heldSwitch_;
  bool switched_ = false;
  std::function<void(bool)> SwichBlock_;
};

class TVQGameProtectViewController : public TVQBaseViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate {
 public:
  static constexpr double kHeaderHeight = 60;
  static constexpr double kRowHeight = 80;
  static constexpr const char* kRk7Code = "rk7gc";

  void checkToken();
  void initStatus();
  void checkStatus(std::function<void(bool tradeProtected)> block);
  void loadDataSource();
  void getBindedGames(std::function<void()> block);
  TVQGameInfoPtr findGameWithGameCode(const std::string& gameCode) const;
  void setGameLinked(const TVQGameInfoPtr& game, bool linked);
  void numberOfBindGames(std::function<void(long)> block);
  void validationSesstionIDCompletion(std::function<void(bool)> block);
  void bindAccount(std::function<void(bool)> block);
  void unBindAccountWithGameItem(const TVQGameInfoPtr& game, std::function<void(bool)> block);
  // A game's switch: `done` tells whether the server took the link or the unlink (a chain
  // that ends early drops it, which counts as not taken).
  void bindGameWithGameItem(const TVQGameInfoPtr& game, std::function<void(bool)> done);
  void unBindGameWithGameItem(const TVQGameInfoPtr& game, std::function<void(bool)> done);
  void trade(bool on);
  void lock(bool on);
  // The trade lock (`tradeLock`) or the account lock behind the session check: on success the
  // answer sets its flag, else the server's message shows; the table follows either way. The
  // passport takes one change per password period: the switch holds until the answer (a tap
  // meanwhile sends nothing), a spinner in its place.
  void passportSwitch(bool on, bool tradeLock);
  void bindSwitch();
  // The unbind confirmation: 0 "马上解绑", anything else cancels.
  void unbindSheetClickedButtonAtIndex(long index);
  void showBindAccountGuideViewAnimaton(bool animated);
  void hideBindAccountGuideViewAnimaton(bool animated);
  // Slides the guide (or puts it at once) so that its top is at `top`.
  void moveGuideTo(double top, bool animated);
  long findRK7Index() const;

  bool bindStatus() const { return bindStatus_; }
  bool tradeStatus() const { return tradeStatus_; }
  bool lockStatus() const { return lockStatus_; }
  bool lockEnable() const { return lockEnable_; }
  bool bindKnown() const { return bindKnown_; }
  const std::vector<TVQGameInfoPtr>& dataSource() const { return dataSource_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<ui::Button>& switchBtn() const { return switchBtn_; }
  const ui::ViewPtr& bindAcountGuideView() const { return bindAcountGuideView_; }
  const std::shared_ptr<TVQLoginVerifyAlertView>& alert() const { return alert_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // Shown again for another account: its switches and games are asked again for it.
  void reloadForAccount() override;

  long numberOfSections(ui::TableView&) override { return 2; }
  long numberOfRowsInSection(ui::TableView&, long section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
  std::optional<double> heightForFooterInSection(ui::TableView&, long section) override { return section == 0 ? 15 : 0; }
  ui::ViewPtr viewForFooterInSection(ui::TableView&, long section) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

 private:
  ui::ViewPtr createBindHeaderView();
  ui::ViewPtr createAreaHeaderView();
  const ui::ViewPtr& guideView();
  // The flags and the header switch, which always shows the bound flag.
  void applyStatus(bool bound, bool trade, bool locked, bool lockEnabled);
  // A change of the page's own answered: the flags it set stand over any status asked before.
  void changeAnswered() { ++statusChanges_; }
  // The header switch and the guide follow the bound flag.
  void showBoundLook(bool animated);
  // The header switch: on, off, or (the binding not known) its knob in the middle.
  void showSwitchLook();
  // The flags last read for the current account (TVQAuthTokenManager::lastReadStatus), or
  // none known.
  void showLastRead();
  void reload();
  std::weak_ptr<TVQGameProtectViewController> weakSelf() { return sharedAs<TVQGameProtectViewController>(); }

  std::shared_ptr<ui::TableView> tableView_;
  std::vector<TVQGameInfoPtr> dataSource_;
  std::shared_ptr<TVQLoginVerifyAlertView> alert_;
  std::shared_ptr<ui::Button> switchBtn_;
  ui::ViewPtr bindAcountGuideView_;
  bool bindStatus_ = false;
  bool tradeStatus_ = false;
  bool lockStatus_ = false;
  bool lockEnable_ = false;
  // Whether the flags above were read (or set by an answer) for the current account.
  bool bindKnown_ = false;
  // The changes this page made whose answers set the flags above: a status asked before the
  // latest of them answers for an older state and is not applied.
  unsigned long statusChanges_ = 0;
  // Whether the page's status is asked and not answered yet, and whether it was had at last ask.
  bool statusOut_ = false;
  bool statusHad_ = false;
  // A token came while the page was not shown: its status and games are asked when it is.
  bool askWhenShown_ = false;
  long rk7Index_ = 0;
};
