#pragma once
// "我的礼包": the gift bags the current account has claimed, each with its code ready to
// copy and its exchange period; an expired bag shows so instead of its code. A row opens the
// bag's detail page; the page keeps the gift bag list's reload notification. The personal
// centre opens it by its class name behind the login gate. Main thread only.
#include <memory>

#include "kestrel/games/gifts/tvq_game_gift_bag_table_view_controller.h"

// The row of "我的礼包", built in code; its layout-file form (loadNib, the layout file
// "TVQGameMyGameGiftCell") is a plain row of a game's picture, name and two lines, the lower one
// a code that its copy button puts on the pasteboard.
class TVQGameMyGameGiftCell : public BaseTableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "TVQGameMyGameGiftCell";
  static constexpr const char* kNibName = "TVQGameMyGameGiftCell";
  TVQGameMyGameGiftCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default, std::string reuse = {});
  // The layout file's cell: none of the code-built views.
  struct NibForm {};
  explicit TVQGameMyGameGiftCell(NibForm);

  std::shared_ptr<ui::ImageView> avatarImageView;
  std::shared_ptr<ui::Label> titleLabel, subLabel1, subLabel2, copyCodeView;
  std::shared_ptr<ui::Button> copyBtn, operationButton;

  void setupItem(const std::any& item, const ui::IndexPath& indexPath) override;
  void setupNormalStatus();
  void setupDisableStatus();
  void copyClicked();

  // ---- The layout-file form ----
  static std::shared_ptr<TVQGameMyGameGiftCell> loadNib();
  std::weak_ptr<ui::ImageView> gameAvatarImage;
  std::weak_ptr<ui::Label> nameLabel, subTitle_up, subTitle_down;
  const std::string& gameImageStr() const { return gameImageStr_; }
  const std::string& gameName() const { return gameName_; }
  const std::string& upStr() const { return upStr_; }
  const std::string& downStr() const { return downStr_; }
  // The picture of that name among the app's own pictures (not an address).
  void setGameImageStr(const std::string& name);
  void setGameName(const std::string& name);
  void setUpStr(const std::string& text);
  void setDownStr(const std::string& text);
  // Puts the lower line on the pasteboard, without a notice.
  void copyCodeClicked();
  void awakeFromNib() override;

 private:
  std::string gameImageStr_, gameName_, upStr_, downStr_;
};

class TVQMyGiftBagViewController : public TVQGameGiftBagTableViewController {
 public:
  static constexpr const char* kTitle = "我的礼包";
  static constexpr double kRowHeight = 74;
  static constexpr double kHeaderHeight = 36;
  explicit TVQMyGiftBagViewController(ui::TableViewStyle style = ui::TableViewStyle::Grouped);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void loadDataSource() override;
  const std::shared_ptr<ui::View>& headerView();

  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
  std::optional<double> heightForHeaderInSection(ui::TableView&, long) override { return kHeaderHeight; }
  ui::ViewPtr viewForHeaderInSection(ui::TableView&, long) override { return headerView(); }

 private:
  std::shared_ptr<ui::View> headerView_;
};
