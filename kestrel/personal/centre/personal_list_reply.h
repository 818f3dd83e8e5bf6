#pragma once
// How the personal centre's server-backed lists take a reply (bookmarked channels and posts,
// the comment lists, the likes received): page 0 replaces the rows, a later page appends; the
// list ends ("没有更多数据了") once it holds the reply's total. A failed transfer shows its text
// (or "加载数据失败\n请检查网络情况或者稍后再试") in the window; a reply the server refused shows
// nothing. A failed page keeps the rows and leaves paging open: a later page steps back so the
// next load-more asks it again (a failed reload of the pages loaded never steps). An empty list
// shows the blank view. Main thread.
#include <any>
#include <memory>
#include <optional>
#include <vector>

#include "kestrel/core/network/response_results.h"
#include "kestrel/uikit/controllers/tvq_pull_down_refresh_controllers.h"
#include "platform/base/error.h"

inline constexpr const char* kPersonalListEndMessage = "没有更多数据了";
inline constexpr const char* kPersonalListLoadFailedMessage = "加载数据失败\n请检查网络情况或者稍后再试";

// Applies the reply to the page's rows (its dataSource(), each a std::shared_ptr<JSONModel>)
// as the page it was asked for (`asked`, listPageRequest when the load was sent). A reply of
// an older generation (a pull-down since) changes nothing and says nothing (listReplyHolds).
// With `reload` the reply holds every page loaded so far: on success it replaces the rows, and
// a failure keeps the rows and the page (nothing steps back). Answers whether the reply
// succeeded and was taken.
bool applyPersonalListReply(TVQBasePullDownRefreshTableViewController& page, const ListPageRequest& asked,
                            const std::shared_ptr<TVQGameListHttpResponseResult>& result,
                            const std::optional<base::Error>& error, bool reload = false);

// The model of a row of such a list as a T (null past the end or for another kind).
template <class T>
std::shared_ptr<T> personalRowModel(const std::vector<std::any>& rows, long row) {
  if (row < 0 || row >= static_cast<long>(rows.size())) return nullptr;
  const auto* model = std::any_cast<std::shared_ptr<JSONModel>>(&rows[static_cast<size_t>(row)]);
  return model ? std::dynamic_pointer_cast<T>(*model) : nullptr;
}
