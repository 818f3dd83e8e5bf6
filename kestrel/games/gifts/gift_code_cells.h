#pragma once
// Gift bag rows from layout files that no page of the app shows yet:
// - TVQGiftBagDetailCell ("TVQGiftBagDetailCell"): a title over a text, one section of a bag's
//   card information;
// - TVQGameMyGameGiftDetailCell ("TVQGameMyGameGiftDetailCell"): a bag with its game's picture
//   and name, its code with a copy button once claimed, else a claim button whose title says why
//   the bag cannot be claimed (none left, ended, not started, claimed). Its claim takes a code
//   for the current account (the login first when there is none), shows the code and tells the
//   gift bag lists ("notificaiton_reload_datasource", {"item": the bag}).
// The layout file of "我的礼包"'s row is registered here too. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "kestrel/uikit/cells/base_cells.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"

class TVQGameGameGiftBagDetailItem;
namespace ui {
class ViewController;
}

class TVQGiftBagDetailCell : public ui::TableViewCell {
 public:
  static constexpr const char* kNibName = "TVQGiftBagDetailCell";
  using ui::TableViewCell::TableViewCell;
  static std::shared_ptr<TVQGiftBagDetailCell> loadNib();
  std::weak_ptr<ui::Label> titleLabel, detaiLabel;
  void setCellWithTitle(const std::string& title, const std::string& detail);
};

class TVQGameMyGameGiftDetailCell : public ui::TableViewCell {
 public:
  static constexpr const char* kNibName = "TVQGameMyGameGiftDetailCell";
  static constexpr double kRowHeight = 74;
  using ui::TableViewCell::TableViewCell;
  static std::shared_ptr<TVQGameMyGameGiftDetailCell> loadNib();

  // The page that shows the claim's loading HUD and the login page.
  std::shared_ptr<ui::ViewController> container;
  std::weak_ptr<ui::ImageView> avatarImageView;
  std::weak_ptr<ui::Label> nameLabel, codeLabel;
  std::weak_ptr<ui::Button> duplicatingButton, getCodeBtn, CodeCopyBtn;

  const std::shared_ptr<TVQGameGameGiftBagDetailItem>& detailItem() const { return detailItem_; }
  void setDetailItem(std::shared_ptr<TVQGameGameGiftBagDetailItem> item);
  // An address of the game's picture.
  void setGameImageStr(const std::string& url);
  void setGameName(const std::string& name);
  void setCodeStr(const std::string& code);
  // Claimed: the code and its copy button; else the claim button.
  void setUserGet(bool userGet);
  // "1" hides the claim button.
  void setGiftStatus(const std::string& status);
  void setupNormalStatus();
  void setupDisableStatus();
  void getUserActivityCodeWithItem(const std::shared_ptr<TVQGameGameGiftBagDetailItem>& item);
  // The current account's login token, or nothing when nobody is logged in.
  static std::optional<std::string> loadToken();
  void getGiftBtnClicked();
  void copyBtnClicked();

  void awakeFromNib() override;

 private:
  std::shared_ptr<TVQGameMyGameGiftDetailCell> self();
  std::shared_ptr<TVQGameGameGiftBagDetailItem> detailItem_;
  std::string gameImageStr_, gameName_, codeStr_, giftStatus_;
};

// The layout files of the three rows (and of "我的礼包"'s row).
void registerGiftCodeCellNibs();
