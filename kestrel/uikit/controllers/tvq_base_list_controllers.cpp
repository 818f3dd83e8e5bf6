/*
 * Gives the three list bases their shared look and wiring. The free functions in
 * TVQBaseTableSettings pass straight through to UITableViewAdditions helpers, and each base's
 * willDisplayCell clears the cell's separator inset and layout margins. The table view controller
 * records the shown account on load, subscribes to account changes, and reloads through
 * reloadForAccount when viewWillAppear finds the account switched. The custom table controller
 * builds its own table in viewDidLoad from the style and inset set beforehand, and serves as that
 * table's delegate and data source. The tab item helpers keep a TVQGameTabItem on any controller
 * as an associated value under one key.
 */
#include "kestrel/uikit/controllers/tvq_base_list_controllers.h"

#include "kestrel/core/views/table_additions.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "platform/ui/controllers/navigation_controller.h"

namespace TVQBaseTableSettings {

ui::Color separatorColor() { return ui::Color::white(0.917); }

void willDisplayCell(ui::TableViewCell& cell) {
  // Both are zeroed so every cell starts its separator from the same zero inset, whatever margins
  // the cell brings.
  cell.setSeparatorInset(ui::EdgeInsets());
  cell.setLayoutMargins(ui::EdgeInsets());
}

bool validateSeparatorInsetWithTableView(const ui::TableView& table) {
  return UITableViewAdditions::validateSeparatorInset(table);
}

void configuraTableViewNormalSeparatorInset(ui::TableView& table) {
  UITableViewAdditions::configuraTableViewNormalSeparatorInset(table);
}

void configuraSectionIndexBackgroundColorWithTableView(ui::TableView& table) {
  UITableViewAdditions::configuraClearBackgroundColorForSectionIndex(table);
}

void configuraNoneSepatorLineOnFooter(ui::TableView& table) { UITableViewAdditions::configuraNoneSepatorLineOnFooter(table); }

void configuraTableViewNoneSeparator(ui::TableView& table) { UITableViewAdditions::configuraTableViewNoneSeparator(table); }

void configuraNormalGroupedWithBackGroundColor(ui::TableView& table, const ui::Color& color) {
  UITableViewAdditions::configuraNormalGroupedWithBackGroundColor(table, color);
}

}  // namespace TVQBaseTableSettings

void TVQBaseTableViewController::viewDidLoad() {
  ui::TableViewController::viewDidLoad();
  // This must run before any followAccount call. Until it runs, ShownAccount::changed has no
  // account to compare and always answers false.
  shownAccount_.loaded();
  // The subscription lets an account switch reach this controller at once while it stands
  // appeared. Otherwise the check waits for the next viewWillAppear.
  FollowsAccount::followChanges(sharedAs<ui::ViewController>());
  tableView()->setSeparatorColor(TVQBaseTableSettings::separatorColor());
  // The first controller of a navigation stack gets no back item. Every other controller,
  // including one outside any stack, gets the default one.
  if (!TVQBaseControllers::isNavigationRoot(*this)) UIViewControllerBackBarItem::setDefaultBackBarItem(*this);
}

void TVQBaseTableViewController::viewWillAppear(bool animated) {
  ui::TableViewController::viewWillAppear(animated);
  followAccount();
}

void TVQBaseTableViewController::followAccount() {
  // changed also stores the new account, so one switch reloads once. For example, loaded under A
  // and switched to B: the first call reloads, and later calls answer false until the account
  // changes again.
  if (shownAccount_.changed()) reloadForAccount();
}

void TVQBaseTableViewController::willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath&) {
  TVQBaseTableSettings::willDisplayCell(cell);
}

void TVQBaseTableViewController::pushNewController(const ui::ViewControllerPtr& controller) {
  // A null controller is ignored. Without a navigation controller, only the flag is set and
  // nothing is pushed.
  if (!controller) return;
  controller->setHidesBottomBarWhenPushed(true);
  if (auto navigation = navigationController()) navigation->pushViewController(controller, true);
}

void TVQBaseCustomTableViewController::viewDidLoad() {
  TVQBaseViewController::viewDidLoad();
  // The table takes the view's bounds and the style as they stand now. setTableViewStyle after
  // this point does not change the built table. Only the height is flexible, so the width stays at
  // its load-time value.
  tableView_ = std::make_shared<ui::TableView>(view()->bounds(), tableViewStyle_);
  tableView_->setContentInset(contentInset_);
  // The scroll indicators get the same inset so they line up with the inset content.
  tableView_->setScrollIndicatorInsets(contentInset_);
  tableView_->setSeparatorColor(TVQBaseTableSettings::separatorColor());
  tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleHeight);
  // The controller's own shared pointer is cast to each protocol, so the table refers to this same
  // object as both its delegate and its data source.
  auto self = std::dynamic_pointer_cast<TVQBaseCustomTableViewController>(shared_from_this());
  tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  view()->addSubview(tableView_);
}

void TVQBaseCustomTableViewController::willDisplayCell(ui::TableView&, ui::TableViewCell& cell,
                                                       const ui::IndexPath&) {
  TVQBaseTableSettings::willDisplayCell(cell);
}

void TVQBaseCollectionViewController::viewDidLoad() {
  ui::CollectionViewController::viewDidLoad();
  // The view bounces vertically even when the content is shorter than the view, so a short or
  // empty list still scrolls.
  collectionView()->setAlwaysBounceVertical(true);
  // Registering the plain cell under kCellIdentifier lets dequeues that use that identifier find a
  // class.
  collectionView()->registerClass<ui::CollectionViewCell>(kCellIdentifier);
  if (!TVQBaseControllers::isNavigationRoot(*this)) UIViewControllerBackBarItem::setDefaultBackBarItem(*this);
}

namespace UIViewControllerTVQTabItemProtocol {

constexpr const char* kTabItemKey = "tabItem";

std::shared_ptr<TVQGameTabItem> tabItem(const ui::ViewController& controller) {
  // When nothing is stored under the key, the lookup is empty and null is returned. A stored null
  // item also comes back as null.
  auto value = controller.associated<std::shared_ptr<TVQGameTabItem>>(kTabItemKey);
  return value ? *value : nullptr;
}

void setTabItem(ui::ViewController& controller, std::shared_ptr<TVQGameTabItem> item) {
  // The item is moved into the controller's associated storage, where tabItem reads it back under
  // the same key.
  controller.setAssociatedValue(kTabItemKey, std::move(item));
}

}  // namespace UIViewControllerTVQTabItemProtocol
