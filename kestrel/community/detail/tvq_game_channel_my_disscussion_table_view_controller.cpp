/*
 * Lists a user's posts, ten to a page, and keeps them current as posts change elsewhere.
 * loadDataSource asks for the page the base controller chooses and passes it on the wire one
 * higher. Its reply is dropped when listReplyHolds says a newer load has started. Otherwise a
 * first page replaces the rows and any later page is appended, and endListPage is given the row
 * count against the server's total. Rows are held as std::any wrapping JSONModel pointers, and
 * postAt is the single way to read one back as a post. Cell taps go to TVQGamePostCellActions, and
 * a post deleted in its detail page is removed here by identity.
 */
#include "kestrel/community/detail/tvq_game_channel_my_disscussion_table_view_controller.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "kestrel/community/data/tvq_game_channel_user_profile_view_data_source.h"
#include "kestrel/community/detail/tvq_game_channel_user_profile_view_controller.h"
#include "kestrel/community/views/post_cell_actions.h"
#include "kestrel/core/audio/bh_audio_player_manager.h"
#include "kestrel/core/common/failure_text.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/media/views/vr_photo_browser_controller.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/navigation/tvq_game_navigation_manager.h"
#include "platform/base/class_registry.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/table/table_view.h"

namespace {

using PostsPage = TVQGameChannelMyDisscussionTableViewController;
// Shown in a HUD when a load fails and failureText finds nothing better in the error.
constexpr const char* kMyPostsLoadFailed = "加载数据失败\n请检查网络情况或者稍后再试";

}  // namespace

std::shared_ptr<PostsPage> PostsPage::initWithUid(const std::string& uid) {
  auto page = std::make_shared<PostsPage>();
  page->uid = uid;
  return page;
}

PostsPage::TVQGameChannelMyDisscussionTableViewController() { loadMoreRefreshed = true; }

// Gives null for a row outside the list, for a slot that does not hold a JSONModel pointer, or for
// a model that is not a TVQGameFeedItem, so callers need only one null check.
std::shared_ptr<TVQGameFeedItem> PostsPage::postAt(long row) const {
  if (row < 0 || row >= static_cast<long>(dataSource_.size())) return nullptr;
  const auto* model = std::any_cast<std::shared_ptr<JSONModel>>(&dataSource_[static_cast<size_t>(row)]);
  return model ? std::dynamic_pointer_cast<TVQGameFeedItem>(*model) : nullptr;
}

void PostsPage::viewDidLoad() {
  TVQBasePullDownRefreshTableViewController::viewDidLoad();
  // A title set by whoever opened the page, such as the profile's "他的帖子", is kept.
  if (!title() || title()->empty()) setTitle("我的帖子");
  auto table = tableView();
  table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  setEdgesForExtendedLayout(ui::RectEdge::None);
  table->registerCellBuilder(kCellIdentifier,
                             [] { return TVQGameChannelTweetTableViewCell::create<TVQGameChannelMyDiscussionTableViewCell>(kCellIdentifier); });
  // A post deleted, liked or commented on anywhere shows here, its page there or gone.
  std::weak_ptr<PostsPage> weak = sharedAs<PostsPage>();
  // The observer holds only a weak reference, so it keeps no page alive and does nothing once the
  // page is gone. The table is reloaded only when applyToRows reports that a row changed.
  TVQGamePostChanges::observe(shared_from_this(), [weak](const SharedChange::Change& change) {
    auto self = weak.lock();
    if (self && TVQGamePostChanges::applyToRows(self->dataSource_, change)) self->tableView()->reloadData();
  });
}

void PostsPage::viewWillDisappear(bool animated) {
  TVQBasePullDownRefreshTableViewController::viewWillDisappear(animated);
  // Voice playback started from a post cell stops when the list goes off screen.
  BHAudioPlayerManager::sharedAudioPlayerManager()->stop();
}

void PostsPage::loadDataSource() {
  const ListPageRequest asked = listPageRequest(*this);
  const long long page = asked.page;
  // The controller counts pages from zero and the server from one. For example, asked.page 0 is
  // sent as "1" and asked.page 2 as "3".
  nlohmann::json parameters = {{"page", std::to_string(page + 1)}, {"count", "10"}};
  if (!uid.empty()) parameters["uid"] = uid;
  std::weak_ptr<PostsPage> weak = std::static_pointer_cast<PostsPage>(shared_from_this());
  TVQGameChannelMyDiscussionControllerDataSourceManager::requestMyDiscussionsWithParameters(
      parameters, [weak, asked, page](const std::shared_ptr<TVQGameListHttpResponseResult>& result, const std::optional<base::Error>& error) {
        auto self = weak.lock();
        // A reply to a load that a refresh or another load has since replaced changes nothing.
        if (!self || !listReplyHolds(*self, asked)) return;
        UIViewControllerAdditions::hideBlankView(*self);
        const bool succeeded = result && result->succeed;
        nlohmann::json data;
        if (result && result->originResponseObject && result->originResponseObject->is_object()) {
          data = result->originResponseObject->value("data", nlohmann::json());
        }
        std::vector<std::shared_ptr<JSONModel>> rows;
        // A successful reply that has no "list" gives no rows and no notice. A failed one shows
        // the failure text.
        if (succeeded && data.is_object() && data.contains("list")) {
          rows = TranslatorHelper::translateCollectionFromJSON(data["list"], "TVQGameFeedItem").value_or(rows);
        } else if (!succeeded) {
          UIViewControllerAdditions::showHUD(*self, failureText(error, "", kMyPostsLoadFailed), true);
        }
        // A first page that brings no rows, as on a failed refresh, leaves the rows already shown
        // in place.
        if (page <= 0) {
          if (!rows.empty()) self->dataSource_.assign(rows.begin(), rows.end());
        } else {
          self->dataSource_.insert(self->dataSource_.end(), rows.begin(), rows.end());
        }
        // A missing "total" counts as 0.
        const long long total = data.is_object() && data.contains("total") ? ModelValue::fromJSON(data["total"]).longLongValue() : 0;
        endListPage(*self, page, succeeded, static_cast<long long>(self->dataSource_.size()), total, "没有更多数据了");
        if (succeeded) self->tableView()->reloadData();
        UIViewControllerAdditions::showEmptyListState(*self, self->dataSource_.empty(), !succeeded, self->pullDownAgain());
      });
}

ui::TableViewCellPtr PostsPage::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<TVQGameChannelTweetTableViewCell>(table.dequeueReusableCell(kCellIdentifier, indexPath));
  if (!cell) cell = TVQGameChannelTweetTableViewCell::create<TVQGameChannelMyDiscussionTableViewCell>(kCellIdentifier);
  // Taps on avatar, tags and photos come back to this page through the delegate methods below.
  cell->delegate = std::dynamic_pointer_cast<TVQGameChannelTweetTableViewCellDelegate>(shared_from_this());
  cell->setupItem(postAt(indexPath.row), indexPath);
  return cell;
}

std::optional<double> PostsPage::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
  return TVQGameChannelTweetTableViewCell::calculatorCellHeightWithItem(postAt(indexPath.row));
}

void PostsPage::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, false);
  auto post = postAt(indexPath.row);
  if (!post) return;
  auto page = TVQGameTweetDetailTableViewController::initWithFeedItem(post);
  if (!page) return;
  // Set as delegate so that a post deleted in the detail page reaches didDeleteFeedItem.
  page->delegate = std::dynamic_pointer_cast<TVQGameTweetDetailTableViewControllerDelegate>(shared_from_this());
  pushNewController(page);
}

void PostsPage::didDeleteFeedItem(const std::shared_ptr<TVQGameFeedItem>& item) {
  // Matches by pointer, so only the same model object that the detail page was opened with is
  // removed. Only the first match is erased, and an item not in the list changes nothing.
  auto it = std::find_if(dataSource_.begin(), dataSource_.end(), [&](const std::any& row) {
    const auto* model = std::any_cast<std::shared_ptr<JSONModel>>(&row);
    return model && model->get() == item.get();
  });
  if (it == dataSource_.end()) return;
  dataSource_.erase(it);
  tableView()->reloadData();
}

void PostsPage::didClickAvatarImageViewInCell(TVQGameChannelTweetTableViewCell& cell) {
  TVQGamePostCellActions::openAuthor(*this, cell);
}

void PostsPage::didClickTagsButtonInCell(TVQGameChannelTweetTableViewCell& cell) {
  TVQGamePostCellActions::openChannel(*this, cell);
}

void PostsPage::didClickPhotoInCell(TVQGameChannelTweetTableViewCell& cell, long photoIndex) {
  TVQGamePostCellActions::openPhotos(*this, cell, photoIndex);
}

void registerMyDiscussionPage() {
  // The key makes repeated calls register the class name only once.
  base::runRegistrationOnce("kestrel.community.my_discussion", [] {
    ui::ViewController::registerClass<PostsPage>("TVQGameChannelMyDisscussionTableViewController");
  });
}
