#pragma once
// Controllers whose view is a list: a table view controller (its view is a table of the
// screen's size, the controller its data source and delegate) and a collection view
// controller (the same with a collection view and a layout). Both clear the list's
// selection when they appear, unless told not to.
#include <memory>

#include "platform/ui/collection/collection_view.h"
#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/table/table_view.h"

namespace ui {

class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
 public:
  explicit TableViewController(TableViewStyle style = TableViewStyle::Plain) : style_(style) {}
  TableViewStyle style() const { return style_; }
  // The table (loads the view).
  std::shared_ptr<TableView> tableView();
  void setTableView(std::shared_ptr<TableView> table);
  bool clearsSelectionOnViewWillAppear() const { return clearsSelection_; }
  void setClearsSelectionOnViewWillAppear(bool clears) { clearsSelection_ = clears; }

  void loadView() override;
  void viewWillAppear(bool animated) override;
  long numberOfRowsInSection(TableView&, long) override { return 0; }
  TableViewCellPtr cellForRowAtIndexPath(TableView&, const IndexPath&) override { return nullptr; }

 private:
  TableViewStyle style_;
  bool clearsSelection_ = true;
};

class CollectionViewController : public ViewController,
                                 public CollectionViewDataSource,
                                 public CollectionViewDelegateFlowLayout {
 public:
  explicit CollectionViewController(CollectionViewLayoutPtr layout = nullptr);
  // The collection view (loads the view).
  std::shared_ptr<CollectionView> collectionView();
  const CollectionViewLayoutPtr& collectionViewLayout() const { return layout_; }
  bool clearsSelectionOnViewWillAppear() const { return clearsSelection_; }
  void setClearsSelectionOnViewWillAppear(bool clears) { clearsSelection_ = clears; }

  void loadView() override;
  void viewWillAppear(bool animated) override;
  long numberOfItemsInSection(CollectionView&, long) override { return 0; }
  CollectionViewCellPtr cellForItemAtIndexPath(CollectionView&, const IndexPath&) override { return nullptr; }

 private:
  CollectionViewLayoutPtr layout_;
  bool clearsSelection_ = true;
};

}  // namespace ui
