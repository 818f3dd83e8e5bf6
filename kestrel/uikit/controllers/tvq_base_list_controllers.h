#pragma once
// The bases of the app's lists: a table view controller, a plain screen that adds its own
// table, and a collection view controller, each with the same separators, the back button
// rule, a mutable row array and an empty fetch hook (loadDataSource). Also the tab item that
// a pager gives any controller it shows (UIViewControllerTVQTabItemProtocol).
#include <any>
#include <memory>
#include <vector>

#include "kestrel/uikit/controllers/tvq_base_view_controller.h"
#include "platform/ui/controllers/list_view_controllers.h"

class TVQGameTabItem;

// Rows of a list: any model objects.
using TVQListRows = std::vector<std::shared_ptr<void>>;

// The table settings every base offers (UITableView helpers applied to its own table).
namespace TVQBaseTableSettings {
// White 0.917: the separators of every list.
ui::Color separatorColor();
void willDisplayCell(ui::TableViewCell& cell);
bool validateSeparatorInsetWithTableView(const ui::TableView& table);
void configuraTableViewNormalSeparatorInset(ui::TableView& table);
void configuraSectionIndexBackgroundColorWithTableView(ui::TableView& table);
void configuraNoneSepatorLineOnFooter(ui::TableView& table);
void configuraTableViewNoneSeparator(ui::TableView& table);
void configuraNormalGroupedWithBackGroundColor(ui::TableView& table, const ui::Color& color);
}  // namespace TVQBaseTableSettings

class TVQBaseTableViewController : public ui::TableViewController, public FollowsAccount {
 public:
  using ui::TableViewController::TableViewController;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // The list's fetch; empty here.
  virtual void loadDataSource() {}
  // Loads the list again, shown for another account than it was loaded for (ShownAccount);
  // nothing here.
  virtual void reloadForAccount() {}
  void followAccount() override;
  // Created empty on first read.
  std::vector<std::any>& dataSource() { return dataSource_; }

  long numberOfSections(ui::TableView&) override { return 1; }
  long numberOfRowsInSection(ui::TableView&, long) override { return static_cast<long>(dataSource_.size()); }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return nullptr; }
  void willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath&) override;
  void pushNewController(const ui::ViewControllerPtr& controller);

 protected:
  std::vector<std::any> dataSource_;

 private:
  ShownAccount shownAccount_;
};

class TVQBaseCustomTableViewController : public TVQBaseViewController,
                                         public ui::TableViewDataSource,
                                         public ui::TableViewDelegate {
 public:
  using TVQBaseViewController::TVQBaseViewController;
  void viewDidLoad() override;
  virtual void loadDataSource() {}
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  // Read in viewDidLoad: set them before.
  ui::TableViewStyle tableViewStyle() const { return tableViewStyle_; }
  void setTableViewStyle(ui::TableViewStyle style) { tableViewStyle_ = style; }
  ui::EdgeInsets contentInset() const { return contentInset_; }
  void setContentInset(const ui::EdgeInsets& inset) { contentInset_ = inset; }
  std::vector<std::any>& dataSource() { return dataSource_; }

  long numberOfSections(ui::TableView&) override { return 1; }
  long numberOfRowsInSection(ui::TableView&, long) override { return static_cast<long>(dataSource_.size()); }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return nullptr; }
  void willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath&) override;

 protected:
  std::shared_ptr<ui::TableView> tableView_;
  ui::TableViewStyle tableViewStyle_ = ui::TableViewStyle::Plain;
  ui::EdgeInsets contentInset_;
  std::vector<std::any> dataSource_;
};

class TVQBaseCollectionViewController : public ui::CollectionViewController {
 public:
  // The plain cell's reuse identifier.
  static constexpr const char* kCellIdentifier = "Cell";
  using ui::CollectionViewController::CollectionViewController;
  void viewDidLoad() override;
  virtual void loadDataSource() {}
  std::vector<std::any>& dataSource() { return dataSource_; }
  ui::CollectionViewCellPtr cellForItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override {
    return nullptr;
  }

 protected:
  std::vector<std::any> dataSource_;
};

// What a pager's page offers: the tab it is shown under.
class BasePagerProtocol {
 public:
  virtual ~BasePagerProtocol() = default;
  virtual std::shared_ptr<TVQGameTabItem> tabItem() const = 0;
  virtual void setTabItem(std::shared_ptr<TVQGameTabItem> item) = 0;
};

namespace UIViewControllerTVQTabItemProtocol {
// The tab item kept on the controller (null when none).
std::shared_ptr<TVQGameTabItem> tabItem(const ui::ViewController& controller);
void setTabItem(ui::ViewController& controller, std::shared_ptr<TVQGameTabItem> item);
}  // namespace UIViewControllerTVQTabItemProtocol
