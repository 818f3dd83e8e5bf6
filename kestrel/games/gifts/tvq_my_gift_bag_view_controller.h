#pragma once
// "我的礼包": the gift bags the current account has claimed, each with its code ready to
// copy and its exchange period; an expired bag shows so instead of its code. A row opens the
// bag's detail page; the page keeps the gift bag list's reload notification. The personal
// centre opens it by its class name behind the login gate. Main thread only.
#include <memory>

#include "kestrel/games/gifts/tvq_game_gift_bag_table_view_controller.h"

class TVQGameMyGameGiftCell : public BaseTableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "TVQGameMyGameGiftCell";
  TVQGameMyGameGiftCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default, std::string reuse = {});

  std::shared_ptr<ui::ImageView> avatarImageView;
  std::shared_ptr<ui::Label> titleLabel, subLabel1, subLabel2, copyCodeView;
  std::shared_ptr<ui::Button> copyBtn, operationButton;

  void setupItem(const std::any& item, const ui::IndexPath& indexPath) override;
  void setupNormalStatus();
  void setupDisableStatus();
  void copyClicked();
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
