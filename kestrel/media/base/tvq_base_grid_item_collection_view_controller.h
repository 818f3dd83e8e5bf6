#pragma once
// The base of the content grids (the video grids, and the games' activity grid): one section
// per column of the content list, one cell per item. A column's cell kind and size follow its
// id: columns "103", "94" and "107" are single-column (a full-width cell 210 points high, no
// "more" arrow, and in "107" no play icon); every other column shows two cells a row, each
// half of (screen width - 24) wide and 145/148 of that high. A section header (32 points, the
// column's name) is shown only for columns that came in a list of columns (status 2).
//
// The grid keeps 8 points free at each side (its sections' insets; the flow layout lays out
// over the whole width) and between items.
//
// The grid is the video player's delegate and data source and its headers' delegate; what a
// tap, a "more" button or the player's buttons do is left to subclasses.
#include <memory>
#include <string>

#include "kestrel/media/views/movie_player_delegates.h"
#include "kestrel/uikit/cells/base_cells.h"
#include "kestrel/uikit/controllers/tvq_base_cms_list_controllers.h"

namespace ui {
class CollectionViewFlowLayout;
}

class TVQBaseGridItemCollectionViewController : public TVQBaseCMSDataSourceCollectionViewController,
                                                public MovieContainerViewerDelegate,
                                                public MovieContainerViewerDataSource,
                                                public TVQBaseCollectionHeaderViewDelegate {
 public:
  static constexpr const char* kSectionHeaderIdentifier = "kCollectionViewSectionHeaderIdentifier";
  static constexpr const char* kSectionFooterIdentifier = "kCollectionViewSectionFooterIdentifier";
  static constexpr double kItemSpacing = 8;
  static constexpr double kSideInset = 8;
  static constexpr double kSingleColumnItemHeight = 210;
  static constexpr double kHeaderHeight = 32;

  TVQBaseGridItemCollectionViewController();
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

  // Extra bottom inset when the grid is embedded in another page (the video grid's).
  double bottomContentInsetAdjustingValue = 0;

  // The grid's layout (made with the grid).
  const std::shared_ptr<ui::CollectionViewFlowLayout>& simpleLayout() const { return simpleLayout_; }

  // Whether the column is single-column ("103", "94", "107").
  static bool validateCIDWithVideoColumnItem(const std::shared_ptr<TVQGameVideoColumnItem>& column);
  // The section's column and an item (null when out of range).
  std::shared_ptr<TVQGameVideoManagerItem> sectionItem(long section) const;
  std::shared_ptr<TVQGameVideoItem> videoItemAt(const ui::IndexPath& indexPath) const;

  // The layout's answers per section; subclasses with other cells override them.
  virtual long numberOfColumnsInSection(long section) const;
  virtual double itemHeightInSection(long section) const;
  virtual double headerHeightInSection(long section) const;
  virtual double footerHeightInSection(long /*section*/) const { return 0; }
  virtual double spacingOfSection(long /*section*/) const { return 0; }

  ui::CollectionViewCellPtr cellForItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) override;
  ui::CollectionReusableViewPtr viewForSupplementaryElementOfKind(ui::CollectionView& view, const std::string& kind,
                                                                  const ui::IndexPath& indexPath) override;
  std::optional<ui::Size> sizeForItemAtIndexPath(ui::CollectionView& view, ui::CollectionViewLayout&,
                                                  const ui::IndexPath& indexPath) override;
  std::optional<ui::EdgeInsets> insetForSectionAtIndex(ui::CollectionView&, ui::CollectionViewLayout&,
                                                       long section) override;
  std::optional<ui::Size> referenceSizeForHeaderInSection(ui::CollectionView& view, ui::CollectionViewLayout&,
                                                          long section) override;
  std::optional<ui::Size> referenceSizeForFooterInSection(ui::CollectionView& view, ui::CollectionViewLayout&,
                                                          long section) override;

  // Left to subclasses.
  void didSelectedMoreButton(const ui::IndexPath&) override {}
  void didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override {}
  void didSelectedOperationButton(long, bool) override {}
  void didDismissMovieContainerViewer(MovieContainerViewer&) override {}
  void didSendBarrageWithContent(const std::string&, MovieContainerViewer&) override {}

 private:
  explicit TVQBaseGridItemCollectionViewController(std::shared_ptr<ui::CollectionViewFlowLayout> layout);
  std::shared_ptr<ui::CollectionViewFlowLayout> simpleLayout_;
};
