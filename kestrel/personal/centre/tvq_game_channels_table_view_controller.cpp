/*
 * Lists the current user's channels one page at a time, joined or created depending on the tab
 * item. loadDataSource asks the community data manager for the page given by listPageRequest. A
 * reply that is still current replaces or extends dataSource_, or shows a HUD on failure, and then
 * ends the page on the next main-loop turn. Rows also follow channel changes observed elsewhere,
 * and a tap pushes the channel's detail page.
 */
#include "kestrel/personal/centre/tvq_game_channels_table_view_controller.h"

#include <cstdlib>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/community/data/tvq_game_community_data_source_manager.h"
#include "kestrel/community/views/channel_rows.h"
#include "kestrel/community/views/post_cell_actions.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/personal/centre/personal_list_reply.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/menu/tab_items.h"
#include "kestrel/uikit/navigation/route_targets.h"
#include "platform/base/run_loop.h"
#include "platform/ui/table/table_view.h"

TVQGameChannelsTableViewController::TVQGameChannelsTableViewController() { loadMoreRefreshed = true; }

bool TVQGameChannelsTableViewController::listsJoinedChannels() const {
  auto tab = UIViewControllerTVQTabItemProtocol::tabItem(*this);
  // A missing tab item or eventId, a non-numeric text, or "0" all read as 0 and list the created
  // channels; for example, "3" lists the joined ones.
  return tab && tab->eventId && std::atoll(tab->eventId->c_str()) != 0;
}

std::shared_ptr<TVQGameChannelItem> TVQGameChannelsTableViewController::channelAt(long row) const {
  // Returns null past either end of the rows, or when the row's model is not a channel.
  return personalRowModel<TVQGameChannelItem>(dataSource_, row);
}

void TVQGameChannelsTableViewController::viewDidLoad() {
  TVQBasePullDownRefreshTableViewController::viewDidLoad();
  auto table = tableView();
  TVQBaseTableSettings::configuraTableViewNormalSeparatorInset(*table);
  TVQBaseTableSettings::configuraNoneSepatorLineOnFooter(*table);
  table->setRowHeight(kRowHeight);
  table->registerCellBuilder(TVQGameChannelTableViewCell::kIdentifier,
                             [] { return TVQGameChannelTableViewCell::loadChannelTableViewCell(); });
  // A post published in a listed channel or deleted from it anywhere: its row counts it.
  std::weak_ptr<TVQGameChannelsTableViewController> weak =
      std::static_pointer_cast<TVQGameChannelsTableViewController>(shared_from_this());
  // applyToRows answers whether any row changed, so the table reloads only then. The page is held
  // weakly so the observer does not keep it alive.
  TVQGameChannelChanges::observe(shared_from_this(), [weak](const SharedChange::Change& change) {
    auto self = weak.lock();
    if (self && TVQGameChannelChanges::applyToRows(self->dataSource_, change)) self->tableView()->reloadData();
  });
}

void TVQGameChannelsTableViewController::loadDataSource() {
  // A signed-out user sends a default ModelValue as the id.
  auto me = TVQGameUserAccountManager::sharedUserAccountManager()->currentUser();
  // The request is captured so the reply can be checked against the page's generation when it
  // arrives.
  const ListPageRequest asked = listPageRequest(*this);
  const long long page = asked.page;
  std::weak_ptr<TVQGameChannelsTableViewController> weak =
      std::static_pointer_cast<TVQGameChannelsTableViewController>(shared_from_this());
  TVQGameCommunityDataSourceManager::requestChannelsWithUserID(
      me ? me->uid : ModelValue(), listsJoinedChannels(), static_cast<long>(page),
      [weak, asked, page](const std::shared_ptr<TVQGameListHttpResponseResult>& result, const std::optional<base::Error>&) {
        auto self = weak.lock();
        // A reply for a page that is gone, or one older than a later pull-down, is dropped whole.
        if (!self || !listReplyHolds(*self, asked)) return;
        UIViewControllerAdditions::hideBlankView(*self);
        const bool succeeded = result && result->succeed;
        if (succeeded) {
          // Page 0 replaces the rows and later pages append, so the row count grows toward the
          // reply's total.
          if (page == 0) self->dataSource_.clear();
          if (auto* rows = std::any_cast<std::vector<std::shared_ptr<JSONModel>>>(&result->parseResponseObject)) {
            self->dataSource_.insert(self->dataSource_.end(), rows->begin(), rows->end());
          }
          self->tableView()->reloadData();
        } else {
          const std::string message = result && !result->message.isNil() ? result->message.description() : "";
          // Without a server message, the no-network text is shown.
          UIViewControllerAdditions::showHUD(*self, message.empty() ? kTVQNoNetworkMessage : message, true);
        }
        const long long total = succeeded ? result->totalCount : 0;
        // endListPage runs on the next main-loop turn and reads the row count at that point, with
        // the weak page locked again.
        base::RunLoop::main().async([weak, page, succeeded, total] {
          if (auto self = weak.lock()) {
            endListPage(*self, page, succeeded, static_cast<long long>(self->dataSource_.size()), total, kEndMessage);
          }
        });
        // The empty state is decided at once, from the rows as they stand after this reply.
        UIViewControllerAdditions::showEmptyListState(*self, self->dataSource_.empty(), !succeeded, self->pullDownAgain());
      });
}

ui::TableViewCellPtr TVQGameChannelsTableViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                               const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<TVQGameChannelTableViewCell>(
      table.dequeueReusableCell(TVQGameChannelTableViewCell::kIdentifier, indexPath));
  if (!cell) cell = TVQGameChannelTableViewCell::loadChannelTableViewCell();
  // The bookmark button is hidden each time a cell is configured, whether it was dequeued or new.
  cell->favoriteButton()->setHidden(true);
  cell->setupItem(channelAt(indexPath.row), indexPath);
  return cell;
}

void TVQGameChannelsTableViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  if (auto channel = channelAt(indexPath.row)) {
    // Nothing is pushed when the row has no channel or the detail page cannot be made.
    if (auto page = TVQGameChannelDetailTableViewController::initWithChannelItem(channel)) pushNewController(page);
  }
}
