#pragma once
// The channel ranking: the hottest ("最热排行") or newest ("最新发布") channels, of every
// category or of one picked in the filter panel, 20 a page, ranked by their row. A reply for a
// segment, category or page that is no longer the one asked last is dropped; a failed page
// keeps the rows and leaves paging open. Main thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/community/data/tvq_game_create_channel_data_source_manager.h"
#include "kestrel/uikit/controllers/tvq_pull_down_refresh_controllers.h"
#include "platform/ui/components/filter_panel.h"
#include "platform/ui/controls/segmented_control.h"

class TVQGameChannelItem;
class TVQGameListHttpResponseResult;
class TVQCategoryView;

class TVQGameCategoryTableViewController : public TVQBaseCustomPullDownRefreshTableViewController {
 public:
  static constexpr const char* kVersionTagKey = "kCurrentVersionTag";
  static constexpr const char* kFirstTimeKey = "cate_load_first_time";

  TVQGameCategoryTableViewController();

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void loadDataSource() override;

  void categorySelected();
  void segmentedControlChange();
  void chooseCategoryAtIndex(long index);
  // Whether the app's version differs from the one stored (the new one is stored then).
  static bool isNewVersionApp();
  static void setFirstTimeHasLoad();

  const std::shared_ptr<ui::SegmentedControl>& segmentedControl() const { return segmentedControl_; }
  const std::shared_ptr<ui::FilterPanel>& filterView() const { return filterView_; }
  const std::shared_ptr<TVQCategoryView>& categoryView() const { return categoryView_; }
  const std::optional<TVQGameCreateChannelDataSourceManager::Categories>& filters() const { return filters_; }
  const std::optional<std::string>& categoryID() const { return categoryID_; }
  std::vector<std::shared_ptr<TVQGameChannelItem>> channels() const;

  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 70; }
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

 private:
  void handleDataSourceWithListResponseResult(long long page, long long stamp,
                                              const std::shared_ptr<TVQGameListHttpResponseResult>& result);
  void categoriesArrived(const std::optional<TVQGameCreateChannelDataSourceManager::Categories>& categories);
  // The category guide of a new version, over this page once: when the categories arrive, or
  // when the player comes back to the page if they had gone elsewhere meanwhile.
  void showCategoryGuide();

  std::shared_ptr<ui::SegmentedControl> segmentedControl_;
  std::shared_ptr<ui::FilterPanel> filterView_;
  std::shared_ptr<TVQCategoryView> categoryView_;
  std::shared_ptr<ui::BarButtonItem> filterItem_;
  std::optional<TVQGameCreateChannelDataSourceManager::Categories> filters_;
  std::optional<std::string> categoryID_;
  long long requests_ = 0;
  bool categoryGuidePending_ = false;
};
