/*
 * Lists the stored drafts in reverse of their stored order, deletes them by swipe or through an
 * editing mode with a delete bar laid on the key window, and resends them or reopens them in the
 * composer. loadDataSource reads the draft manager's cache and builds one cell model per draft on
 * the main run loop, holding a copy of the draft. The result applies only while listReplyHolds
 * still accepts the request snapshot; readsOut_ counts reads in flight so that deletes can start a
 * newer read. Upload notifications and isPublishing keep each row's sending flag current.
 * dataSource_ holds std::any values wrapping shared model pointers, so rows() and modelAt hand out
 * the same models the table shows.
 */
#include "kestrel/community/publishing/tvq_game_draft_box_table_view_controller.h"

#include <algorithm>


#include "kestrel/community/data/tvq_game_draft_box_manager.h"
#include "kestrel/community/publishing/tvq_game_post_tweet_view_controller.h"
#include "kestrel/community/publishing/tvq_game_tweet_upload_manager.h"
#include "kestrel/core/helpers/shared_change.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/statistics/tvq_game_statics_manager.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/navigation/tvq_base_navigation_controller.h"
#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/window.h"

namespace {

using Model = std::shared_ptr<TVQGameDraftBoxCellModel>;

// Empty for a null draft, so a missing draft matches no uploading id.
std::string draftRowID(const std::shared_ptr<TVQGameTweetItem>& item) { return item ? item->tweetID.description() : std::string(); }

// Archiving and unarchiving gives the row its own object, separate from the one the manager
// stores.
std::shared_ptr<TVQGameTweetItem> draftRowCopy(const std::shared_ptr<TVQGameTweetItem>& item) {
  return item ? JSONModel::unarchiveAs<TVQGameTweetItem>(item->archive()) : nullptr;
}

void recordEvent(const char* name) { TVQGameStaticsManager::sharedManager()->event(name); }

}  // namespace

TVQGameDraftBoxTableViewController::TVQGameDraftBoxTableViewController() { pullDownRefreshed = false; }

TVQGameDraftBoxTableViewController::~TVQGameDraftBoxTableViewController() {
  base::NotificationCenter::defaultCenter().removeObserver(this);
  if (removeDraftButton_) removeDraftButton_->removeFromSuperview();
}

// Copies the pointers, not the models: setting a flag on one changes the row it belongs to. A
// value of another type would make std::any_cast throw.
std::vector<Model> TVQGameDraftBoxTableViewController::rows() const {
  std::vector<Model> out;
  for (const auto& any : dataSource_) out.push_back(std::any_cast<Model>(any));
  return out;
}

Model TVQGameDraftBoxTableViewController::modelAt(long row) const {
  // An out-of-range row yields null rather than throwing.
  if (row < 0 || static_cast<size_t>(row) >= dataSource_.size()) return nullptr;
  return std::any_cast<Model>(dataSource_[static_cast<size_t>(row)]);
}

const std::shared_ptr<ui::Button>& TVQGameDraftBoxTableViewController::removeDraftButton() {
  if (!removeDraftButton_) {
    auto window = ui::Application::shared()->keyWindow();
    // Without a key window the bar is sized for a 320 by 568 screen.
    double width = window ? window->bounds().width() : 320, height = window ? window->bounds().height() : 568;
    removeDraftButton_ = ui::Button::make(ui::ButtonType::Custom);
    // Spans the window's bottom edge; it starts disabled and hidden until editing mode and a
    // selection enable it.
    removeDraftButton_->setFrame(ui::Rect(0, height - kDeleteBarHeight, width, kDeleteBarHeight));
    removeDraftButton_->setBackgroundColor(ui::Color::rgb255(245, 245, 245));
    removeDraftButton_->setImage(ui::Image::named("icon_trash"), ui::ControlState::Normal);
    removeDraftButton_->setTitle("删除草稿", ui::ControlState::Normal);
    removeDraftButton_->setTitleEdgeInsets(ui::EdgeInsets(0, 6, 0, 0));
    removeDraftButton_->titleLabel()->setFont(ui::Font::system(14));
    removeDraftButton_->setTitleColor(ui::Color::rgb255(148, 148, 148), ui::ControlState::Normal);
    removeDraftButton_->setTitleColor(ui::Color::rgb255(205, 205, 205), ui::ControlState::Disabled);
    removeDraftButton_->setEnabled(false);
    removeDraftButton_->setHidden(true);
    std::weak_ptr<TVQGameDraftBoxTableViewController> weak = sharedAs<TVQGameDraftBoxTableViewController>();
    removeDraftButton_->addTarget(
        [weak](ui::Control&, const ui::Event*) {
          if (auto s = weak.lock()) s->removeSelectedTweetItems();
        },
        ui::ControlEvent::TouchUpInside);
  }
  return removeDraftButton_;
}

void TVQGameDraftBoxTableViewController::viewDidLoad() {
  TVQBasePullDownRefreshTableViewController::viewDidLoad();
  setTitle("草稿箱");
  std::weak_ptr<TVQGameDraftBoxTableViewController> weak = sharedAs<TVQGameDraftBoxTableViewController>();
  navigationItem()->setRightBarButtonItem(
      ui::BarButtonItem::withTitle("编辑", ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
        if (auto s = weak.lock()) s->editingAction();
      }));
  auto table = tableView();
  table->setRowHeight(kRowHeight);
  auto inset = table->contentInset();
  // The bottom inset keeps the last row scrollable above the delete bar.
  inset.bottom = kDeleteBarHeight;
  table->setContentInset(inset);
  table->setBackgroundColor(ui::Color::white());
  table->setTableFooterView(std::make_shared<ui::View>());
  table->registerNib(TVQGameDraftBoxTableViewCell::kNibName, TVQGameDraftBoxTableViewCell::kReuseIdentifier);
  // Drafts kept or gone from elsewhere (a composer's draft, a failed post or comment, a resend):
  // the box reads them again when it lists another number.
  SharedChange::observe(shared_from_this(), SharedChange::Kind::Drafts, [weak](const SharedChange::Change& change) {
    auto self = weak.lock();
    // The change carries a count as text; with 3 rows a value of "3" causes no read, while "4"
    // re-reads the cache.
    if (self && change.value != std::to_string(self->rows().size())) self->loadDataSource();
  });
  loadDataSource();
}

void TVQGameDraftBoxTableViewController::viewWillAppear(bool animated) {
  TVQBasePullDownRefreshTableViewController::viewWillAppear(animated);
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
  if (auto window = ui::Application::shared()->keyWindow()) {
    // The bar lives on the window, not in the table, so it is added on each appearance and removed
    // in viewWillDisappear and the destructor.
    window->addSubview(removeDraftButton());
    removeDraftButton()->setHidden(!editing_);
  }
  auto& center = base::NotificationCenter::defaultCenter();
  // Removing first keeps repeated appearances from registering the same handlers twice.
  center.removeObserver(this);
  auto self = sharedAs<TVQGameDraftBoxTableViewController>();
  center.addObserver(self, &TVQGameDraftBoxTableViewController::didUploadItemSuccess, kUploadTweetSuccessNotification);
  center.addObserver(self, &TVQGameDraftBoxTableViewController::didUploadItemFailure, kUploadTweetFailureNotification);
  center.addObserver(self, &TVQGameDraftBoxTableViewController::updateEditTweet, "notification_update_tweet");
  // A draft handed to the upload queue (from a row or from the composer) shows as sending; a
  // comment refused by the server is no longer sending.
  std::weak_ptr<TVQGameDraftBoxTableViewController> weak = self;
  for (const char* name : {kUploadTweetQueuedNotification, kCommentFailureNotification}) {
    center.addObserver(this, name, nullptr, [weak](const base::Notification&) {
      if (auto s = weak.lock()) s->refreshUploadingRows();
    });
  }
  // Picks up uploads that started or ended while the page was hidden.
  refreshUploadingRows();
}

void TVQGameDraftBoxTableViewController::viewWillDisappear(bool animated) {
  TVQBasePullDownRefreshTableViewController::viewWillDisappear(animated);
  if (removeDraftButton_) removeDraftButton_->removeFromSuperview();
}

void TVQGameDraftBoxTableViewController::showBlankIfEmpty() {
  if (dataSource_.empty()) UIViewControllerAdditions::showBlankView(*this);
}

void TVQGameDraftBoxTableViewController::loadDataSource() {
  UIViewControllerAdditions::hideBlankView(*this);
  std::weak_ptr<TVQGameDraftBoxTableViewController> weak = sharedAs<TVQGameDraftBoxTableViewController>();
  // Snapshot of the request; readsOut_ goes back down even when the reply is dropped as stale.
  const ListPageRequest asked = listPageRequest(*this);
  ++readsOut_;
  auto apply = [weak, asked](std::optional<TVQGameDraftBoxManager::Items> items) {
    base::RunLoop::main().async([weak, asked, items] {
      auto self = weak.lock();
      if (!self) return;
      --self->readsOut_;
      if (!listReplyHolds(*self, asked)) return;
      // A failed read and an empty cache end alike: no rows and the blank view.
      if (!items || items->empty()) {
        self->dataSource_.clear();
        self->tableView()->reloadData();
        UIViewControllerAdditions::showBlankView(*self);
        return;
      }
      std::vector<std::any> models;
      // Reverse iteration, so row 0 is the last stored draft.
      for (auto it = items->rbegin(); it != items->rend(); ++it) {
        auto model = std::make_shared<TVQGameDraftBoxCellModel>();
        model->tweetItem = draftRowCopy(*it);
        model->editing = self->editing_;
        model->isUploading = TVQGameTweetUploadManager::manager()->isPublishing(draftRowID(model->tweetItem));
        models.emplace_back(model);
      }
      self->dataSource_ = std::move(models);
      self->updateRemoveDraftButton();
      self->tableView()->reloadData();
      self->endPullDownRefreshing();
    });
  };
  // Both outcomes go through apply: the cached items on success, nullopt on failure.
  TVQGameDraftBoxManager::manager()->getTweetCached([apply](const TVQGameDraftBoxManager::Items& items) { apply(items); },
                                                    [apply] { apply(std::nullopt); });
}

ui::TableViewCellPtr TVQGameDraftBoxTableViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                              const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<TVQGameDraftBoxTableViewCell>(
      table.dequeueReusableCell(TVQGameDraftBoxTableViewCell::kReuseIdentifier, indexPath));
  if (!cell) return nullptr;
  // Set on every dequeue because cells are reused; the cell holds it weakly.
  cell->delegate = std::static_pointer_cast<TVQGameDraftBoxTableViewCellDelegate>(sharedAs<TVQGameDraftBoxTableViewController>());
  cell->setCellModel(modelAt(indexPath.row));
  return cell;
}

void TVQGameDraftBoxTableViewController::updateRemoveDraftButton() {
  const auto shown = rows();
  // Enabled only in editing mode with at least one row selected.
  removeDraftButton()->setEnabled(
      editing_ && std::any_of(shown.begin(), shown.end(), [](const auto& model) { return model->selected; }));
}

void TVQGameDraftBoxTableViewController::setEditingDrafts(bool editing) {
  editing_ = editing;
  removeDraftButton()->setHidden(!editing);
  updateRemoveDraftButton();
  if (auto item = navigationItem()->rightBarButtonItem()) item->setTitle(editing ? "完成" : "编辑");
  // The models are shared with the rows, so reloadData redraws every cell in the new mode.
  for (const auto& model : rows()) model->editing = editing;
  tableView()->reloadData();
}

void TVQGameDraftBoxTableViewController::editingAction() {
  recordEvent("Drafts_EDIT");
  // With no rows the tap is still recorded but editing mode is not entered.
  if (dataSource_.empty()) return;
  setEditingDrafts(!editing_);
}

void TVQGameDraftBoxTableViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  auto model = modelAt(indexPath.row);
  if (!model) return;
  // Remembered so that updateEditTweet can later write the composer's edits to this draft.
  selectedTweetItem_ = model->tweetItem;
  if (editing_) {
    // In editing mode a tap only toggles the selection mark of that row.
    model->selected = !model->selected;
    table.reloadRows({indexPath}, ui::TableViewRowAnimation::None);
    updateRemoveDraftButton();
    return;
  }
  table.deselectRowAtIndexPath(indexPath, true);
  // A draft on its way cannot be edited: the queue would refuse what the composer publishes, and
  // the edits would be lost with it.
  if (TVQGameTweetUploadManager::manager()->isPublishing(draftRowID(model->tweetItem))) {
    UIViewControllerAdditions::showHUDInWindow(kSendingNotice);
    return;
  }
  if (TVQGameTweetUploadManager::belongsToAnotherAccount(*model->tweetItem)) {
    UIViewControllerAdditions::showHUDInWindow(kOtherAccountNotice);
    return;
  }
  model->tweetItem->isInDraftBox = true;
  auto composer = TVQGamePostTweetViewController::PostTweetViewControllerWithTweetItem(model->tweetItem);
  presentViewController(std::make_shared<TVQBaseNavigationController>(composer), true);
}

void TVQGameDraftBoxTableViewController::commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle style,
                                                            const ui::IndexPath& indexPath) {
  if (style != ui::TableViewCellEditingStyle::Delete) return;
  auto model = modelAt(indexPath.row);
  if (!model) return;
  // The row leaves the data source before deleteRows, so the table finds one row fewer, as it
  // expects.
  dataSource_.erase(dataSource_.begin() + indexPath.row);
  // By id: the rows are the reverse of the stored order.
  TVQGameDraftBoxManager::manager()->deleteFailTweetItem(model->tweetItem, nullptr);
  readAgainAfterDeleting();
  table.deleteRows({indexPath}, ui::TableViewRowAnimation::Left);
  recordEvent("Drafts_DEL");
  showBlankIfEmpty();
}

void TVQGameDraftBoxTableViewController::removeSelectedTweetItems() {
  TVQGameDraftBoxManager::Items chosen;
  std::vector<std::any> kept;
  // Splits the rows into selected drafts, which are deleted, and the rest, which stay shown.
  for (const auto& model : rows()) {
    if (model->selected) {
      chosen.push_back(model->tweetItem);
    } else {
      kept.emplace_back(model);
    }
  }
  dataSource_ = std::move(kept);
  if (dataSource_.empty()) {
    // Leaving editing mode when nothing is left also hides the bar and resets the button title.
    setEditingDrafts(false);
    UIViewControllerAdditions::showBlankView(*this);
  }
  updateRemoveDraftButton();
  tableView()->reloadData();
  TVQGameDraftBoxManager::manager()->deleteFailTweetItems(chosen, nullptr, nullptr);
  readAgainAfterDeleting();
  recordEvent("Drafts_EDITDEL");
}

void TVQGameDraftBoxTableViewController::readAgainAfterDeleting() {
  // A read queued before the delete would bring the deleted drafts back: it no longer applies,
  // and a read queued after the delete takes its place.
  if (readsOut_ == 0) return;
  ++listGeneration;
  loadDataSource();
}

void TVQGameDraftBoxTableViewController::didReuploadClicked(TVQGameDraftBoxTableViewCell& cell) {
  recordEvent("Drafts_Resend");
  auto model = cell.cellModel();
  // A draft already sending cannot be queued a second time from its row.
  if (!model || model->isUploading) return;
  // A draft is sent again only by the account that wrote it.
  if (TVQGameTweetUploadManager::belongsToAnotherAccount(*model->tweetItem)) {
    UIViewControllerAdditions::showHUDInWindow(kOtherAccountNotice);
    return;
  }
  model->tweetItem->isInDraftBox = true;
  TVQGameTweetUploadManager::manager()->addTweetItemToQueue(model->tweetItem);
  // Marks the row as sending at once instead of waiting for a queue notification.
  refreshUploadingRows();
}

void TVQGameDraftBoxTableViewController::refreshUploadingRows() {
  auto uploads = TVQGameTweetUploadManager::manager();
  std::vector<ui::IndexPath> changed;
  const auto shown = rows();
  // Only rows whose flag changed are reloaded; with 3 rows and only row 1 newly sending, just row
  // 1 redraws. Before the view loads the flags still change but nothing redraws.
  for (size_t row = 0; row < shown.size(); ++row) {
    const bool uploading = uploads->isPublishing(draftRowID(shown[row]->tweetItem));
    if (shown[row]->isUploading == uploading) continue;
    shown[row]->isUploading = uploading;
    changed.push_back(ui::IndexPath::forRow(static_cast<long>(row), 0));
  }
  if (!changed.empty() && isViewLoaded()) tableView()->reloadRows(changed, ui::TableViewRowAnimation::None);
}

void TVQGameDraftBoxTableViewController::didUploadItemSuccess(const base::Notification& notification) {
  // The notification's object is the sent draft's id; only the first matching row from the end is
  // removed.
  auto id = std::static_pointer_cast<std::string>(notification.object);
  if (!id) return;
  for (long row = static_cast<long>(dataSource_.size()) - 1; row >= 0; --row) {
    if (draftRowID(modelAt(row)->tweetItem) != *id) continue;
    dataSource_.erase(dataSource_.begin() + row);
    tableView()->deleteRows({ui::IndexPath::forRow(row, 0)}, ui::TableViewRowAnimation::Left);
    showBlankIfEmpty();
    return;
  }
}

void TVQGameDraftBoxTableViewController::didUploadItemFailure(const base::Notification&) {
  // The upload queue has had the stored draft take what was sent: the rows show it again.
  refreshUploadingRows();
  loadDataSource();
}

void TVQGameDraftBoxTableViewController::updateEditTweet(const base::Notification& notification) {
  auto item = std::static_pointer_cast<TVQGameTweetItem>(notification.object);
  // Does nothing unless a row was tapped before; the edit is written to that draft by its id, and
  // the box re-reads once the store has it.
  if (!item || !selectedTweetItem_) return;
  std::weak_ptr<TVQGameDraftBoxTableViewController> weak = sharedAs<TVQGameDraftBoxTableViewController>();
  TVQGameDraftBoxManager::manager()->updateTweetItem(draftRowID(selectedTweetItem_), item, [weak] {
    if (auto s = weak.lock()) s->loadDataSource();
  }, nullptr);
}
