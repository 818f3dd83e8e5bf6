#pragma once
// "我的游戏", an earlier static page of the player's games and gift bags that nothing opens: two
// fixed sections, "最近在玩" with two game rows and "我的礼包" with one gift row, none of them
// filled; a row opens a gift bag's detail page. Main thread only.
#include <memory>
#include <string>

#include "kestrel/uikit/controllers/tvq_base_view_controller.h"
#include "platform/ui/table/table_view.h"

class TVQGameMyGameViewController : public BaseViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate {
 public:
  static constexpr double kGameRowHeight = 74;
  static constexpr double kGiftRowHeight = 78;
  static constexpr double kHeaderHeight = 36;

  void viewDidLoad() override;
  const std::shared_ptr<ui::TableView>& tableView();
  // A header 36 points high: the "about_logo.png" icon and the title in bold (the image name is
  // not used).
  ui::ViewPtr createHeaderWithTiele(const std::string& title, const std::string& image);

  long numberOfSections(ui::TableView&) override { return 2; }
  long numberOfRowsInSection(ui::TableView&, long section) override { return section == 0 ? 2 : 1; }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override {
    return indexPath.section == 0 ? kGameRowHeight : kGiftRowHeight;
  }
  std::optional<double> heightForHeaderInSection(ui::TableView&, long) override { return kHeaderHeight; }
  std::optional<double> heightForFooterInSection(ui::TableView&, long) override { return 0.1; }
  ui::ViewPtr viewForHeaderInSection(ui::TableView&, long section) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

 private:
  std::shared_ptr<ui::TableView> tableView_;
};
