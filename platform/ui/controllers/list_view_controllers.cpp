/*
 * Builds and resets the views of the two list controllers. loadView makes a table or collection
 * view the size of the main screen that resizes with its parent, with the controller itself as
 * data source and delegate. viewWillAppear deselects every selected row or item while clearing is
 * on.
 */
#include "platform/ui/controllers/list_view_controllers.h"

#include "platform/ui/window/screen.h"

namespace ui {

// view() loads the view if needed; a view set through setView that is not a TableView makes this
// return null.
std::shared_ptr<TableView> TableViewController::tableView() { return std::dynamic_pointer_cast<TableView>(view()); }

void TableViewController::setTableView(std::shared_ptr<TableView> table) { setView(std::move(table)); }

void TableViewController::loadView() {
  auto table = TableView::make(Screen::main().bounds(), style_);
  table->setAutoresizingMask(Autoresizing::FlexibleSize);
  table->setDataSource(sharedAs<TableViewDataSource>());
  table->setDelegate(sharedAs<TableViewDelegate>());
  setView(table);
}

void TableViewController::viewWillAppear(bool animated) {
  // viewIfLoaded is used so that clearing a selection never loads the view; an unloaded view or
  // one of another type is skipped.
  if (!clearsSelection_) return;
  if (auto table = std::dynamic_pointer_cast<TableView>(viewIfLoaded()))
    for (const auto& p : table->indexPathsForSelectedRows()) table->deselectRowAtIndexPath(p, animated);
}

CollectionViewController::CollectionViewController(CollectionViewLayoutPtr layout) : layout_(std::move(layout)) {
  // A null layout falls back to a new flow layout, so loadView always has a layout to pass on.
  if (!layout_) layout_ = CollectionViewFlowLayout::make();
}

std::shared_ptr<CollectionView> CollectionViewController::collectionView() {
  return std::dynamic_pointer_cast<CollectionView>(view());
}

void CollectionViewController::loadView() {
  auto collection = CollectionView::make(Screen::main().bounds(), layout_);
  collection->setAutoresizingMask(Autoresizing::FlexibleSize);
  collection->setDataSource(sharedAs<CollectionViewDataSource>());
  collection->setDelegate(sharedAs<CollectionViewDelegate>());
  setView(collection);
}

void CollectionViewController::viewWillAppear(bool animated) {
  if (!clearsSelection_) return;
  if (auto collection = std::dynamic_pointer_cast<CollectionView>(viewIfLoaded()))
    for (const auto& p : collection->indexPathsForSelectedItems()) collection->deselectItemAtIndexPath(p, animated);
}

}  // namespace ui
