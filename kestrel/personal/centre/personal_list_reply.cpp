/*
 * Applies one list reply to a personal-centre page. It first checks that the reply still belongs
 * to the page's current generation, then reports a failure, merges the rows, and finally closes
 * the page's paging state and its empty-state view.
 */
#include "kestrel/personal/centre/personal_list_reply.h"

#include "kestrel/core/common/failure_text.h"
#include "kestrel/core/models/json_model.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "platform/ui/table/table_view.h"

bool applyPersonalListReply(TVQBasePullDownRefreshTableViewController& page, const ListPageRequest& asked,
                            const std::shared_ptr<TVQGameListHttpResponseResult>& result,
                            const std::optional<base::Error>& error, bool reload) {
  // A stale reply returns before touching the blank view, so a newer load's state is left alone.
  if (!listReplyHolds(page, asked)) return false;
  UIViewControllerAdditions::hideBlankView(page);
  const bool succeeded = result && result->succeed;
  // A failed page says so: a refusal its message, a failed transfer that it failed.
  if (!succeeded) {
    UIViewControllerAdditions::showHUDInWindow(failureText(
        error, result && !result->message.isNil() ? result->message.description() : "", kPersonalListLoadFailedMessage));
  }
  std::vector<std::shared_ptr<JSONModel>> models;
  if (succeeded) {
    if (auto* list = std::any_cast<std::vector<std::shared_ptr<JSONModel>>>(&result->parseResponseObject)) models = *list;
  }
  auto& rows = page.dataSource();
  if (succeeded) {
    // Page 0 or a reload replaces the rows, and a later page appends to them; for example, 10 rows
    // shown plus 10 received gives 20 rows reported to endListPage.
    if (asked.page == 0 || reload) rows.clear();
    rows.insert(rows.end(), models.begin(), models.end());
  }
  // A failed reload of the pages loaded keeps them: the page stays where it was.
  endListPage(page, asked.page, succeeded, static_cast<long long>(rows.size()),
              succeeded ? result->totalCount : 0, kPersonalListEndMessage, !reload);
  if (succeeded) page.tableView()->reloadData();
  UIViewControllerAdditions::showEmptyListState(page, rows.empty(), !succeeded, page.pullDownAgain());
  return succeeded;
}
