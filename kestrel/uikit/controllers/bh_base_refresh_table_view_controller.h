#pragma once
// The base of the chat screens' lists: a full-size table, a row array, a keyed row
// dictionary, a page counter and optional pull-down and pull-up refresh components. The
// subclass loads in the trigger hooks and ends with tableViewDidFinishTriggerHeader.
#include <any>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/table/table_view.h"

class BHBaseRefreshTableViewController : public ui::ViewController,
                                         public ui::TableViewDataSource,
                                         public ui::TableViewDelegate {
 public:
  explicit BHBaseRefreshTableViewController(ui::TableViewStyle style = ui::TableViewStyle::Plain) : style_(style) {}
  void viewDidLoad() override;

  ui::TableViewStyle style() const { return style_; }
  // Built on first read over the whole view.
  const std::shared_ptr<ui::TableView>& tableView();
  std::vector<std::any>& dataArray() { return dataArray_; }
  std::map<std::string, std::any>& dataDictionary() { return dataDictionary_; }
  const ui::ViewPtr& defaultFooterView();
  std::vector<ui::BarButtonItemPtr> rightItems;
  int page = 0;

  bool showRefreshHeader() const { return showRefreshHeader_; }
  // YES installs a new header whose trigger calls tableViewDidTriggerHeaderRefresh (once per
  // change); NO removes nothing.
  void setShowRefreshHeader(bool show);
  bool showRefreshFooter() const { return showRefreshFooter_; }
  void setShowRefreshFooter(bool show);
  bool showTableBlankView() const { return showTableBlankView_; }
  void setShowTableBlankView(bool show) { showTableBlankView_ = show; }

  virtual void tableViewDidTriggerHeaderRefresh() {}
  virtual void tableViewDidTriggerFooterRefresh() {}
  void autoTriggerHeaderRefresh();
  // On the next turn of the main queue: reloads when asked, then ends the header (or footer).
  void tableViewDidFinishTriggerHeader(bool isHeader, bool reload);

  long numberOfSections(ui::TableView&) override { return 1; }
  long numberOfRowsInSection(ui::TableView&, long) override { return 0; }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath&) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 50; }

 private:
  ui::TableViewStyle style_;
  std::shared_ptr<ui::TableView> tableView_;
  std::vector<std::any> dataArray_;
  std::map<std::string, std::any> dataDictionary_;
  ui::ViewPtr defaultFooterView_;
  bool showRefreshHeader_ = false, showRefreshFooter_ = false, showTableBlankView_ = false;
};
