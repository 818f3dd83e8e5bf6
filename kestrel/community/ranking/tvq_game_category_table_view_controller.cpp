/*
 * Runs the channel ranking list, in two segments, hot and newest, with an optional category
 * filter. The segmented control picks the request and the cell type. The filter panel sets
 * categoryID_. Either change clears the rows and starts the base's pull-down refresh, and the base
 * then calls loadDataSource. Each request takes a new stamp from requests_, and a reply is applied
 * only if its stamp is still the latest. Page 0 replaces the rows and later pages append to them.
 * The category list, once it arrives, enables the filter button and may open the panel or the
 * category guide for a new version or a first run.
 */
#include "kestrel/community/ranking/tvq_game_category_table_view_controller.h"

#include <algorithm>

#include "kestrel/community/data/tvq_game_community_data_source_manager.h"
#include "kestrel/community/views/channel_rows.h"
#include "kestrel/community/views/post_cell_actions.h"
#include "kestrel/core/additions/nsstring_additions.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/network/response_results.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/core/statistics/tvq_game_statics_manager.h"
#include "kestrel/uikit/guide/tvq_game_guide_page_manager.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/menu/tab_scroll_menu.h"
#include "kestrel/uikit/navigation/route_targets.h"
#include "platform/base/run_loop.h"
#include "platform/base/user_defaults.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/image/image.h"
#include "platform/ui/table/table_view.h"

namespace {

using ChannelPtr = std::shared_ptr<TVQGameChannelItem>;
using RankingPage = TVQGameCategoryTableViewController;

}  // namespace

RankingPage::TVQGameCategoryTableViewController() {
  // Both refresh flags of the base are set here in the constructor, so they already hold when the
  // view loads.
  pullDownRefreshed = true;
  loadMoreRefreshed = true;
}

void RankingPage::viewDidLoad() {
  TVQBaseCustomPullDownRefreshTableViewController::viewDidLoad();
  // Every callback registered below holds a weak pointer, so none of them keeps the page alive or
  // calls into it after it is gone.
  std::weak_ptr<RankingPage> weak = std::static_pointer_cast<RankingPage>(shared_from_this());
  filterItem_ = ui::BarButtonItem::withImage(ui::Image::named("icon_category_filter"), ui::BarButtonItemStyle::Plain,
                                             [weak](ui::BarButtonItem&) {
                                               if (auto self = weak.lock()) self->categorySelected();
                                             });
  // Disabled until the category list arrives; categoriesArrived enables it whether or not the list
  // loaded.
  filterItem_->setEnabled(false);
  navigationItem()->setRightBarButtonItem(filterItem_);
  auto table = tableView();
  TVQBaseTableSettings::configuraTableViewNormalSeparatorInset(*table);
  TVQBaseTableSettings::configuraNoneSepatorLineOnFooter(*table);
  table->setRowHeight(70);
  table->registerCellBuilder(TVQGameHotChannelTableViewCell::kIdentifier,
                             [] { return std::make_shared<TVQGameHotChannelTableViewCell>(); });
  table->registerCellBuilder(TVQGameNewChannelTableViewCell::kIdentifier,
                             [] { return std::make_shared<TVQGameNewChannelTableViewCell>(); });
  // A post published in a listed channel or deleted from it anywhere: its row counts it.
  TVQGameChannelChanges::observe(shared_from_this(), [weak](const SharedChange::Change& change) {
    auto self = weak.lock();
    // Rows are reloaded only when the change touched a listed channel.
    if (self && TVQGameChannelChanges::applyToRows(self->dataSource_, change)) self->tableView()->reloadData();
  });

  segmentedControl_ = ui::SegmentedControl::make({"最热排行", "最新发布"});
  segmentedControl_->setFrame(ui::Rect(0, 0, 180, 29));
  // Index 0 is the hot list and 1 the newest; loadDataSource and cellForRowAtIndexPath both read
  // this index.
  segmentedControl_->setSelectedSegmentIndex(0);
  segmentedControl_->setTitleColor(ui::Color::white(0.264), ui::ControlState::Normal);
  segmentedControl_->setTitleColor(ui::Color::white(), ui::ControlState::Selected);
  segmentedControl_->addTarget(
      [weak](ui::Control&, const ui::Event*) {
        if (auto self = weak.lock()) self->segmentedControlChange();
      },
      ui::ControlEvent::ValueChanged);
  navigationItem()->setTitleView(segmentedControl_);

  TVQGameCreateChannelDataSourceManager::loadChannelCategoryListCompletion(
      [weak](const std::optional<TVQGameCreateChannelDataSourceManager::Categories>& categories,
             const std::optional<base::Error>&) {
        if (auto self = weak.lock()) self->categoriesArrived(categories);
      });
  // The first page comes from the base's own first refresh, once the list is laid out.
}

void RankingPage::viewDidAppear(bool animated) {
  TVQBaseCustomPullDownRefreshTableViewController::viewDidAppear(animated);
  // The panel is built lazily, so it may not exist yet.
  if (filterView_) filterView_->flashScrollIndicators();
  // Retries a category guide that could not be shown while the page was not on screen.
  showCategoryGuide();
}

void RankingPage::categoriesArrived(const std::optional<TVQGameCreateChannelDataSourceManager::Categories>& categories) {
  filterItem_->setEnabled(true);
  // A failed load stores no list, and the panel then offers only "全部".
  filters_ = categories;
  // isNewVersionApp stores the current version, so this branch runs only on the first arrival
  // after install or update; the first-run panel below is then left to the guide's callback.
  if (isNewVersionApp()) {
    categoryGuidePending_ = true;
    showCategoryGuide();
  } else if (base::UserDefaults::standard()->integerForKey(kFirstTimeKey) == 0) {
    categorySelected();
    setFirstTimeHasLoad();
  }
}

void RankingPage::showCategoryGuide() {
  if (!categoryGuidePending_) return;
  std::weak_ptr<RankingPage> weak = std::static_pointer_cast<RankingPage>(shared_from_this());
  auto guides = TVQGameGuidePageManager::manager();
  const bool shown = guides->showCategoryGuide([weak] {
    auto self = weak.lock();
    if (!self) return;
    self->categorySelected();
    setFirstTimeHasLoad();
  });
  // Not shown while the player was elsewhere: it waits for their return.
  if (shown || TVQGameGuidePageManager::seen(TVQGameGuidePageManager::kCategoryKey)) categoryGuidePending_ = false;
}

bool RankingPage::isNewVersionApp() {
  std::string version = NSStringAdditions::appCurrentVersion();
  // The version is compared without its dots: "2.4.1" is stored as "241".
  version.erase(std::remove(version.begin(), version.end(), '.'), version.end());
  auto defaults = base::UserDefaults::standard();
  if (defaults->contains(kVersionTagKey) && defaults->stringForKey(kVersionTagKey) == version) return false;
  defaults->setString(kVersionTagKey, version);
  return true;
}

void RankingPage::setFirstTimeHasLoad() { base::UserDefaults::standard()->setInteger(kFirstTimeKey, 1); }

void RankingPage::categorySelected() {
  if (!filterView_) {
    std::vector<std::string> titles = {"全部"};
    // Index 0 is always "全部"; category k of the list is offered at index k + 1, which
    // chooseCategoryAtIndex maps back.
    for (const auto& category : filters_.value_or(TVQGameCreateChannelDataSourceManager::Categories{})) {
      if (category) titles.push_back(category->title.description());
    }
    categoryView_ = TVQCategoryView::make(titles);
    std::weak_ptr<RankingPage> weak = std::static_pointer_cast<RankingPage>(shared_from_this());
    categoryView_->setCompletionBlock([weak](const std::string&, long index) {
      if (auto self = weak.lock()) self->chooseCategoryAtIndex(index);
    });
    filterView_ = ui::FilterPanel::make(categoryView_);
    filterView_->setSelectedIndex(0);
    filterView_->setFont(ui::Font::system(14));
    filterView_->setTitleColor(ui::Color::white(0.264));
    filterView_->setHighlightedTitleColor(Configuration::mainTintColor());
    filterView_->setSelectedTitleColor(Configuration::mainTintColor());
    filterView_->setSelectedBackgroundColor(ui::Color::white(0.91));
    filterView_->setTransitionStyle(0);
    filterView_->setNumberOfLines(0);
  }
  // The same call opens the panel or closes it.
  if (filterView_->isShowing()) {
    filterView_->dismiss(true);
  } else {
    filterView_->showInView(view(), true);
  }
}

void RankingPage::chooseCategoryAtIndex(long index) {
  // 0 clears the filter so that every category is requested.
  if (index == 0) {
    categoryID_.reset();
  } else if (filters_ && index - 1 < static_cast<long>(filters_->size()) && (*filters_)[index - 1]) {
    categoryID_ = (*filters_)[index - 1]->category_id.description();
  }
  startPullDownRefreshing();
  if (filterView_) filterView_->dismiss(true);
}

void RankingPage::segmentedControlChange() {
  // The rows are cleared before the refresh so that the old segment's rows are never drawn with
  // the new segment's cell type.
  dataSource_.clear();
  tableView()->reloadData();
  startPullDownRefreshing();
  TVQGameStaticsManager::sharedManager()->event(segmentedControl_->selectedSegmentIndex() == 0 ? "Rechange_NewCHN"
                                                                                             : "Rechange_HotCHN");
  if (filterView_) filterView_->dismiss(true);
}

void RankingPage::loadDataSource() {
  if (!segmentedControl_) return;
  const long segment = segmentedControl_->selectedSegmentIndex();
  // Any other index sends no request.
  if (segment != 0 && segment != 1) return;
  // The stamp makes every earlier request stale, whatever page it asked for.
  const long long page = requestCurrentPage, stamp = ++requests_;
  std::weak_ptr<RankingPage> weak = std::static_pointer_cast<RankingPage>(shared_from_this());
  auto completion = [weak, page, stamp](const std::shared_ptr<TVQGameListHttpResponseResult>& result,
                                        const std::optional<base::Error>&) {
    if (auto self = weak.lock()) self->handleDataSourceWithListResponseResult(page, stamp, result);
  };
  // An empty value asks for all categories.
  ModelValue category = categoryID_ ? ModelValue(*categoryID_) : ModelValue();
  if (segment == 1) {
    TVQGameCommunityDataSourceManager::requestCategoryNewChannelsWithCategoryID(category, page, completion);
  } else {
    TVQGameCommunityDataSourceManager::requestCategoryHotChannelsWithCategoryID(category, page, completion);
  }
}

void RankingPage::handleDataSourceWithListResponseResult(long long page, long long stamp,
                                                        const std::shared_ptr<TVQGameListHttpResponseResult>& result) {
  // A later segment, category or page was asked since: this reply would fill the wrong list.
  if (stamp != requests_) return;
  const bool succeeded = result && result->succeed;
  if (succeeded) {
    // A first page replaces the rows; later pages append to them.
    if (page == 0) dataSource_.clear();
    if (const auto* models = std::any_cast<std::vector<std::shared_ptr<JSONModel>>>(&result->parseResponseObject)) {
      for (const auto& model : *models) {
        // Only channel models become rows; any other model in the reply is skipped.
        if (auto channel = std::dynamic_pointer_cast<TVQGameChannelItem>(model)) dataSource_.emplace_back(channel);
      }
    }
    tableView()->reloadData();
  } else {
    // On failure the rows stay as they were, and the reply's message is shown, or "网络不给力" when
    // there was no reply.
    UIViewControllerAdditions::showHUD(*this, result ? result->message.description() : std::string("网络不给力"), true);
  }
  // A failure reports a total of 0.
  const long long total = succeeded ? result->totalCount : 0;
  std::weak_ptr<RankingPage> weak = std::static_pointer_cast<RankingPage>(shared_from_this());
  // The page's end is reported on a later turn of the main run loop, after this reload, and with
  // the row count at that moment.
  base::RunLoop::main().async([weak, page, succeeded, total] {
    if (auto self = weak.lock()) {
      endListPage(*self, page, succeeded, static_cast<long long>(self->dataSource_.size()), total, "没有数据了");
    }
  });
}

std::vector<ChannelPtr> RankingPage::channels() const {
  std::vector<ChannelPtr> out;
  for (const auto& row : dataSource_) {
    // Rows that do not hold a channel pointer are left out.
    if (const auto* channel = std::any_cast<ChannelPtr>(&row)) out.push_back(*channel);
  }
  return out;
}

ui::TableViewCellPtr RankingPage::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  const bool newest = segmentedControl_ && segmentedControl_->selectedSegmentIndex() == 1;
  auto cell = std::dynamic_pointer_cast<BaseTableViewCell>(table.dequeueReusableCell(
      newest ? TVQGameNewChannelTableViewCell::kIdentifier : TVQGameHotChannelTableViewCell::kIdentifier, indexPath));
  // Out-of-range rows get a cell with no item set; a cell that is not a BaseTableViewCell comes
  // back null.
  if (cell && indexPath.row >= 0 && indexPath.row < static_cast<long>(dataSource_.size())) {
    cell->setupItem(dataSource_[static_cast<size_t>(indexPath.row)], indexPath);
  }
  return cell;
}

void RankingPage::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  if (indexPath.row < 0 || indexPath.row >= static_cast<long>(dataSource_.size())) return;
  const auto* channel = std::any_cast<ChannelPtr>(&dataSource_[static_cast<size_t>(indexPath.row)]);
  // An empty row, or a row that holds no channel, opens nothing.
  if (!channel || !*channel) return;
  if (auto page = TVQGameChannelDetailTableViewController::initWithChannelItem(*channel)) {
    if (auto navigation = navigationController()) navigation->pushViewController(page, true);
  }
  TVQGameStaticsManager::sharedManager()->event(segmentedControl_->selectedSegmentIndex() == 0 ? "Enter_HotCHN"
                                                                                             : "Enter_NewCHN");
}
