/*
 * Base list controller that owns one lazily built table and an optional pull-down header and
 * pull-up footer. The controller is the table's delegate and data source. By default it shows one
 * empty section of 50-high rows. Subclasses load data in the two trigger hooks, then call
 * tableViewDidFinishTriggerHeader, which reloads the table and ends the matching component on the
 * main run loop.
 */
#include "kestrel/uikit/controllers/bh_base_refresh_table_view_controller.h"

#include "platform/base/run_loop.h"
#include "platform/ui/components/refresh_controls.h"

void BHBaseRefreshTableViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setEdgesForExtendedLayout(ui::RectEdge::None);
  // Reading tableView() builds the table on first use, over the view's current bounds, before it
  // is added.
  view()->addSubview(tableView());
  // Resets paging and the three flags each time the view loads.
  page = 0;
  showRefreshHeader_ = false;
  showRefreshFooter_ = false;
  showTableBlankView_ = false;
}

const std::shared_ptr<ui::TableView>& BHBaseRefreshTableViewController::tableView() {
  if (!tableView_) {
    auto size = view()->bounds().size;
    // Sized to the view's bounds at first read; the flexible-size mask keeps it matched to them.
    tableView_ = std::make_shared<ui::TableView>(ui::Rect(0, 0, size.width, size.height), style_);
    tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleSize);
    // shared_from_this requires the controller to be owned by a shared_ptr already. The same
    // pointer serves as both delegate and data source.
    auto self = std::dynamic_pointer_cast<BHBaseRefreshTableViewController>(shared_from_this());
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    // defaultFooterView creates its view once and returns that same view on every later read.
    tableView_->setTableFooterView(defaultFooterView());
    tableView_->setSeparatorColor(ui::Color::rgb255(238, 238, 238));
    // Registers the identifier that the default cellForRowAtIndexPath dequeues.
    tableView_->registerClass<ui::TableViewCell>("UITableViewCell");
  }
  return tableView_;
}

const ui::ViewPtr& BHBaseRefreshTableViewController::defaultFooterView() {
  if (!defaultFooterView_) defaultFooterView_ = ui::View::make();
  return defaultFooterView_;
}

void BHBaseRefreshTableViewController::setShowRefreshHeader(bool show) {
  // Passing the current value returns at once, so repeated true calls install only one header.
  if (show == showRefreshHeader_) return;
  showRefreshHeader_ = show;
  // Turning the header off only clears the flag; a header already installed stays on the table.
  if (!show) return;
  std::weak_ptr<BHBaseRefreshTableViewController> weak =
      std::dynamic_pointer_cast<BHBaseRefreshTableViewController>(shared_from_this());
  auto table = tableView();
  // The header's block holds the controller weakly. After the hook runs, it puts the header into
  // its refreshing state.
  ui::RefreshComponent::setHeader(*table, ui::RefreshNormalHeader::make([weak] {
    auto self = weak.lock();
    if (!self) return;
    self->tableViewDidTriggerHeaderRefresh();
    if (auto header = ui::RefreshComponent::header(*self->tableView())) header->beginRefreshing();
  }));
}

void BHBaseRefreshTableViewController::setShowRefreshFooter(bool show) {
  if (show == showRefreshFooter_) return;
  showRefreshFooter_ = show;
  if (!show) return;
  std::weak_ptr<BHBaseRefreshTableViewController> weak =
      std::dynamic_pointer_cast<BHBaseRefreshTableViewController>(shared_from_this());
  auto table = tableView();
  ui::RefreshComponent::setFooter(*table, ui::RefreshBackNormalFooter::make([weak] {
    auto self = weak.lock();
    if (!self) return;
    self->tableViewDidTriggerFooterRefresh();
    if (auto footer = ui::RefreshComponent::footer(*self->tableView())) footer->beginRefreshing();
  }));
}

void BHBaseRefreshTableViewController::autoTriggerHeaderRefresh() {
  // Calls the hook directly, without the header's animation, and only while the header is enabled.
  if (showRefreshHeader_) tableViewDidTriggerHeaderRefresh();
}

void BHBaseRefreshTableViewController::tableViewDidFinishTriggerHeader(bool isHeader, bool reload) {
  std::weak_ptr<BHBaseRefreshTableViewController> weak =
      std::dynamic_pointer_cast<BHBaseRefreshTableViewController>(shared_from_this());
  // Posted to the main run loop. The block is skipped if the controller is freed before it runs.
  base::RunLoop::main().async([weak, isHeader, reload] {
    auto self = weak.lock();
    if (!self) return;
    if (reload) self->tableView()->reloadData();
    auto& table = *self->tableView();
    // isHeader chooses which component to end; if that component is missing, nothing happens.
    auto component = isHeader ? ui::RefreshComponent::header(table) : ui::RefreshComponent::footer(table);
    if (component) component->endRefreshing();
  });
}

ui::TableViewCellPtr BHBaseRefreshTableViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                            const ui::IndexPath&) {
  // Only a table that has registered "UITableViewCell", as tableView() does, yields a cell here.
  return table.dequeueReusableCell("UITableViewCell");
}
