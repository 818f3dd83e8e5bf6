/*
 * Implements the likes-given list. Notices are loaded in pages of kNoticesPerPage through the
 * appreciation data manager, kept in dataSource_ as std::any rows that hold appreciation cell
 * models, and shown in appreciation cells. A withdrawn like, whether it arrives through
 * SharedChange or through the post page's delegate calls, goes to reloadEverythingShown. That
 * method sets shouldReloadData and starts a new list generation, so loadDataSource asks for all
 * shown pages in one request. A reply is applied only while listReplyHolds accepts the request it
 * was made for.
 */
#include "kestrel/community/detail/tvq_game_community_appreciations_to_others_table_view_controller.h"

#include <nlohmann/json.hpp>

#include "kestrel/community/data/tvq_game_community_appreciation_data_manager.h"
#include "kestrel/community/detail/tvq_game_channel_user_profile_view_controller.h"
#include "kestrel/community/views/tvq_game_community_appreciation_cell.h"
#include "kestrel/core/audio/bh_audio_player_manager.h"
#include "kestrel/core/common/failure_text.h"
#include "kestrel/core/helpers/shared_change.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "platform/base/class_registry.h"

namespace {

using LikesGivenPage = TVQGameCommunityAppreciationsToOthersTableViewController;
// Fallback text passed to failureText when the request reports an error.
constexpr const char* kLikesGivenLoadFailed = "加载数据失败\n请检查网络情况或者稍后再试";

}  // namespace

LikesGivenPage::TVQGameCommunityAppreciationsToOthersTableViewController() { loadMoreRefreshed = true; }

// Rows whose std::any holds another type are skipped, so the result can be shorter than
// dataSource_.
std::vector<std::shared_ptr<TVQGameCommunityAppreciationCellModel>> LikesGivenPage::notices() const {
  std::vector<std::shared_ptr<TVQGameCommunityAppreciationCellModel>> out;
  for (const auto& row : dataSource_) {
    if (const auto* notice = std::any_cast<std::shared_ptr<TVQGameCommunityAppreciationCellModel>>(&row)) {
      out.push_back(*notice);
    }
  }
  return out;
}

std::shared_ptr<TVQGameCommunityAppreciationCellModel> LikesGivenPage::noticeAt(long row) const {
  // Out-of-range rows give null, for example row 25 with 20 rows loaded; callers return early on
  // null.
  if (row < 0 || row >= static_cast<long>(dataSource_.size())) return nullptr;
  const auto* notice = std::any_cast<std::shared_ptr<TVQGameCommunityAppreciationCellModel>>(&dataSource_[static_cast<size_t>(row)]);
  return notice ? *notice : nullptr;
}

void LikesGivenPage::viewDidLoad() {
  TVQBasePullDownRefreshTableViewController::viewDidLoad();
  auto table = tableView();
  table->setRowHeight(TVQGameCommunityAppreciationCell::cellHeight());
  table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  // Registered before any row is dequeued, so cellForRowAtIndexPath can reuse cells by this
  // identifier.
  table->registerClass<TVQGameCommunityAppreciationCell>(TVQGameCommunityAppreciationCell::kReuseIdentifier);
  // A like withdrawn anywhere leaves the likes given, whether the page it was withdrawn on is
  // still there or not.
  std::weak_ptr<LikesGivenPage> weak = sharedAs<LikesGivenPage>();
  // The blocks hold only a weak pointer, so observing does not keep the page alive; only a change
  // whose value is "0" reloads, and any other value is ignored.
  for (auto kind : {SharedChange::Kind::PostLike, SharedChange::Kind::CommentLike}) {
    SharedChange::observe(shared_from_this(), kind, [weak](const SharedChange::Change& change) {
      auto self = weak.lock();
      if (self && change.value == "0") self->reloadEverythingShown();
    });
  }
}

void LikesGivenPage::reloadEverythingShown() {
  // While a reload-everything request of the current generation is pending, a second withdrawn
  // like adds nothing. The reply resets reloadingGeneration_ to -1, which lets the next change
  // start another reload.
  if (shouldReloadData && reloadingGeneration_ == listGeneration) return;
  shouldReloadData = true;
  ++listGeneration;
  reloadingGeneration_ = listGeneration;
  loadDataSource();
}

void LikesGivenPage::viewWillDisappear(bool animated) {
  TVQBasePullDownRefreshTableViewController::viewWillDisappear(animated);
  // Stops the shared audio player so nothing keeps playing through it once this page is hidden.
  BHAudioPlayerManager::sharedAudioPlayerManager()->stop();
}

void LikesGivenPage::loadDataSource() {
  // page is zero-based and the server's page is page + 1. With page 2, a normal load asks for page
  // 3 with a count of 20, and a reload asks for page 1 with a count of 60.
  const ListPageRequest asked = listPageRequest(*this);
  const long long page = asked.page;
  // Captured now, because shouldReloadData is cleared only after a successful reply.
  const bool everything = shouldReloadData;
  // A reload asks for every page shown so far in one reply.
  nlohmann::json parameters = everything
                                  ? nlohmann::json{{"page", "1"}, {"count", std::to_string((page + 1) * kNoticesPerPage)}}
                                  : nlohmann::json{{"page", std::to_string(page + 1)}, {"count", std::to_string(kNoticesPerPage)}};
  std::weak_ptr<LikesGivenPage> weak = sharedAs<LikesGivenPage>();
  TVQGameCommunityAppreciationDataManager::requestAppreciationsListWithParas(
      parameters, 1,
      [weak, asked, page, everything](const std::shared_ptr<TVQGameListHttpResponseResult>& result,
                                      const std::optional<base::Error>& error) {
        auto self = weak.lock();
        if (!self || !listReplyHolds(*self, asked)) return;
        // Cleared whether or not the reply succeeded, so a failed reload does not block later
        // ones.
        if (everything) self->reloadingGeneration_ = -1;
        UIViewControllerAdditions::hideBlankView(*self);
        if (error) {
          UIViewControllerAdditions::showHUDInWindow(failureText(*error, kLikesGivenLoadFailed));
        }
        const bool succeeded = result && result->succeed;
        if (succeeded) {
          std::vector<std::any> rows;
          // Only JSON models that cast to the notice model become rows; all other models are
          // dropped.
          if (const auto* models = std::any_cast<std::vector<std::shared_ptr<JSONModel>>>(&result->parseResponseObject)) {
            for (const auto& model : *models) {
              if (auto notice = std::dynamic_pointer_cast<TVQGameCommunityAppreciationCellModel>(model)) rows.emplace_back(notice);
            }
          }
          // The first page and a reload of everything replace the rows; any other page is
          // appended.
          if (page == 0 || everything) {
            self->dataSource_ = std::move(rows);
          } else {
            self->dataSource_.insert(self->dataSource_.end(), rows.begin(), rows.end());
          }
        }
        // A failed reload of every page shown keeps them: the page stays where it was.
        endListPage(*self, page, succeeded, static_cast<long long>(self->dataSource_.size()),
                    succeeded ? result->totalCount : 0, kNoMoreMessage, !everything);
        if (succeeded) {
          self->tableView()->reloadData();
          // Cleared only on success, so the next load after a failed reload still asks for every
          // shown page.
          self->shouldReloadData = false;
        }
        UIViewControllerAdditions::showEmptyListState(*self, self->dataSource_.empty(), !succeeded, self->pullDownAgain());
      });
}

ui::TableViewCellPtr LikesGivenPage::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<TVQGameCommunityAppreciationCell>(
      table.dequeueReusableCell(TVQGameCommunityAppreciationCell::kReuseIdentifier, indexPath));
  if (!cell) cell = std::make_shared<TVQGameCommunityAppreciationCell>();
  cell->setItem(noticeAt(indexPath.row));
  std::weak_ptr<LikesGivenPage> weak = sharedAs<LikesGivenPage>();
  const long row = indexPath.row;
  // The block captures the row index, not the notice, and looks the notice up at tap time; a
  // missing notice or a nil uid does nothing.
  cell->iconViewTapedOperationBlock = [weak, row] {
    auto self = weak.lock();
    auto notice = self ? self->noticeAt(row) : nullptr;
    if (!notice || notice->uid.isNil()) return;
    self->pushNewController(TVQGameChannelUserProfileViewController::initWithUidString(notice->uid.description()));
  };
  return cell;
}

void LikesGivenPage::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, false);
  auto notice = noticeAt(indexPath.row);
  if (!notice) return;
  // Only the feed id is carried over from the notice to the post item.
  auto post = std::make_shared<TVQGameFeedItem>();
  post->feedID = notice->source_feed_id;
  auto page = TVQGameTweetDetailTableViewController::initWithFeedItem(post);
  // Setting the delegate makes like withdrawals on that page call back into this list.
  page->delegate = std::dynamic_pointer_cast<TVQGameTweetDetailTableViewControllerDelegate>(shared_from_this());
  pushNewController(page);
}

// The item is ignored; any withdrawal reloads every shown page.
void LikesGivenPage::didCancelDiggingATweetWithFeedItem(const std::shared_ptr<TVQGameFeedItem>&) { reloadEverythingShown(); }

void LikesGivenPage::didCancelDiggingACommentInTweetWithFeedItem(const std::shared_ptr<TVQGameFeedItem>&) {
  reloadEverythingShown();
}

void registerLikesGivenPage() {
  // Adds the page under its class name string so lookup by that name creates it; calls after the
  // first do nothing.
  base::runRegistrationOnce("kestrel.community.likes_given", [] {
    base::ClassRegistry::add<ui::ViewController, LikesGivenPage>("TVQGameCommunityAppreciationsToOthersTableViewController");
    TVQGameCommunityAppreciationCell::registerNib();
  });
}
