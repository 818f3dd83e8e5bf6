#pragma once
// The experience history "历史记录": day by day what the player earned experience ("米粒") for,
// ten records a page, under a header with the avatar, the name, a line on the next level and
// three figures (total, this month, still needed). "查看更多" asks for the next page while the
// server's total says more may come; while a page is out, it asks nothing, and a failed page's
// retry asks that page again. AddExpAlertView is an experience alert no screen shows. Main
// thread only.
#include <functional>
#include <memory>
#include <vector>

#include "kestrel/core/helpers/request_gate.h"
#include "kestrel/uikit/cells/base_cells.h"
#include "kestrel/uikit/controllers/tvq_base_view_controller.h"
#include "platform/ui/controllers/nib.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/table/table_view.h"

class TVQHistoryInfoItem;
class TVQHistoryRecordItem;

// One record, from the layout "HistoryTableViewCell": "<新手任务|成长任务>-<name>" and "+<exp>".
class HistoryTableViewCell : public BaseTableViewCell {
 public:
  static constexpr const char* kNibName = "HistoryTableViewCell";
  static constexpr const char* kIdentifier = "HistoryTableViewCellIdentifier";

  HistoryTableViewCell();
  void awakeFromNib() override;
  void setupItem(const std::any& item, const ui::IndexPath& indexPath) override;
  const std::shared_ptr<ui::View>& seperatorLine();

  std::shared_ptr<ui::Label> contentLabel, numberLabel;

 private:
  std::shared_ptr<ui::View> seperatorLine_;
};

// An alert with check, share and close buttons over a dimmed window; every button removes it and
// calls `onDissMissBlock`.
class AddExpAlertView : public ui::View, public ui::NibObject {
 public:
  static constexpr const char* kNibName = "AddExpAlertView";

  static std::shared_ptr<AddExpAlertView> alertViewWithTitle(const std::string& title, std::function<void()> LeftBtnBlock,
                                                             std::function<void()> RightBtnBlock,
                                                             std::function<void()> DismissBlock);
  void checkBtnClicked();
  void shareBtnClicked();
  void closeClicked();
  void didMoveToWindow() override;

  std::shared_ptr<ui::Label> titleLabel, subTitleLabel;
  std::shared_ptr<ui::View> maskView;
  std::function<void()> LeftBlock, RightBlock, onDissMissBlock;
};

class TVQHistoryRecordViewController : public BaseViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate {
 public:
  static constexpr long long kPageSize = 10;
  static constexpr double kHeaderHeight = 160;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void loadDataSource();
  void appendRecordsToDataSource();
  void sortRecordList(const std::vector<std::shared_ptr<TVQHistoryRecordItem>>& records);
  void setHeaderView();
  void loadMoreClicked();
  ui::ViewPtr createHeaderView();
  ui::ViewPtr createHeaderThumbViewWith(const std::shared_ptr<ui::Label>& value, const std::string& des);
  ui::ViewPtr createLineView();

  const std::shared_ptr<ui::TableView>& tableView();
  const std::shared_ptr<TVQHistoryInfoItem>& infoItem() const { return infoItem_; }
  long long currentPage() const { return currentPage_; }
  const std::vector<std::shared_ptr<TVQHistoryRecordItem>>& originArray() const { return originArray_; }
  const std::vector<std::vector<std::shared_ptr<TVQHistoryRecordItem>>>& dataSource() const { return dataSource_; }
  // Whether the last section ends with the "查看更多" button.
  bool showsLoadMore() const;

  std::shared_ptr<ui::ImageView> avatarImageView;
  std::shared_ptr<ui::Label> nameLabel, desLabel;
  std::shared_ptr<ui::Label> totalExpLabel, monthExpLabel, levelUpNeededLabel;

  long numberOfSections(ui::TableView&) override { return static_cast<long>(dataSource_.size()); }
  long numberOfRowsInSection(ui::TableView&, long section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 44.0; }
  std::optional<double> heightForHeaderInSection(ui::TableView&, long) override { return 36.0; }
  std::optional<double> heightForFooterInSection(ui::TableView&, long section) override;
  ui::ViewPtr viewForHeaderInSection(ui::TableView& table, long section) override;
  ui::ViewPtr viewForFooterInSection(ui::TableView& table, long section) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

 private:
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<TVQHistoryInfoItem> infoItem_;
  long long currentPage_ = 1;
  RequestGate pageGate_;
  std::vector<std::shared_ptr<TVQHistoryRecordItem>> originArray_;
  std::vector<std::vector<std::shared_ptr<TVQHistoryRecordItem>>> dataSource_;
};

// The layouts "HistoryTableViewCell" and "AddExpAlertView".
void registerHistoryNibs();
