#pragma once
// The table lists of content pages: news (the discover tab's first page, and a game zone's
// news), video news and photo news. A news row opens its article in the in-app web page; a
// photo opens in the picture browser.
#include <memory>
#include <utility>

#include "kestrel/media/views/tvq_game_media_cells.h"
#include "kestrel/uikit/controllers/tvq_base_cms_list_controllers.h"
#include "kestrel/uikit/navigation/route_targets.h"

class TVQGameGameDetailItem;

// What the news rows share: a row per item of the section's column.
class TVQGameContentTableList : public TVQBaseCMSDataSourceTableViewController {
 public:
  std::shared_ptr<TVQGameVideoItem> videoItemAt(const ui::IndexPath& indexPath) const;

 protected:
  // Opens the row's article (nothing for a row that is not there).
  void openArticleAt(ui::TableView& table, const ui::IndexPath& indexPath);
};

class TVQGameMainNewsTableViewController : public TVQGameContentTableList, public TVQGameDetailTabTarget {
 public:
  static constexpr double kRowHeight = 80;
  // A game zone's page is as high as the screen less this.
  static constexpr double kGameZoneCrop = 144;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidLayoutSubviews() override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

  // Set when the list is a page of a game's zone.
  bool shouldCropBottomInset = false;
  std::shared_ptr<TVQGameGameDetailItem> gameDetailItem;
  void showInGameDetail(std::shared_ptr<TVQGameGameDetailItem> detail) override {
    gameDetailItem = std::move(detail);
    shouldCropBottomInset = true;
  }
};

class TVQGameVideoNewsTableViewController : public TVQGameContentTableList {
 public:
  void viewDidLoad() override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 80; }
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
};

class TVQGamePhotoNewsTableVIewController : public TVQGameContentTableList,
                                            public TVQGamePhotoNewsTableViewCellDelegate {
 public:
  void viewDidLoad() override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 180; }
  void didSelectedPhoto(const ui::IndexPath& indexPath) override;
  // The picture's address: the item's "litPic" behind the content server's address, or
  // itself when it is a whole address already.
  static std::string photoAddress(const TVQGameVideoItem& item);
};
