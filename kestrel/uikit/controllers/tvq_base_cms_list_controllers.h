#pragma once
// The bases of the content lists (news, photo news, videos, activities): pages of columns of
// the content-management server through TVQGameCMSDataSource, page 0 first from the content
// database and then from the network. Each section of dataSource is a
// TVQGameVideoManagerItem. A pager gives the list its TVQGameTabItem, whose event id and
// game source go into every request ("start" = page × 10, "count" = 10).
//
// A failed page (a failed transfer or a refused reply) steps the page back, shows "网络不给力" and
// leaves paging open: it is never shown as the end of the list. A first page that failed with
// nothing shown shows the network-failure view, whose tap pulls down again. A reply is taken as the page it asked for, and only while the
// list's generation holds (a pull-down since drops it: listReplyHolds).
#include <memory>

#include "kestrel/core/database/tvq_game_cms_data_source.h"
#include "kestrel/uikit/controllers/tvq_pull_down_refresh_controllers.h"
#include "kestrel/uikit/menu/tab_items.h"

// What both bases share: the request and the merge of a reply into the sections.
namespace TVQCMSListing {
inline constexpr long kPageSize = 10;
inline constexpr const char* kEndMessage = "加载完毕";
inline constexpr const char* kNetworkErrorMessage = "网络不给力";
// Where to merge: status 2 appends (or replaces) sections; status 1 extends the one section.
void updateMoreSection(std::vector<std::any>& sections, const TVQGameVideoManagerItems& rows, bool hasLoadMore);
void updateOneSection(std::vector<std::any>& sections, const TVQGameVideoManagerItems& rows, bool hasLoadMore);
// The section's manager item (null when the slot holds something else).
std::shared_ptr<TVQGameVideoManagerItem> section(const std::vector<std::any>& sections, size_t index);
}  // namespace TVQCMSListing

class TVQBaseCMSDataSourceTableViewController : public TVQBasePullDownRefreshTableViewController,
                                                public BasePagerProtocol {
 public:
  explicit TVQBaseCMSDataSourceTableViewController(ui::TableViewStyle style = ui::TableViewStyle::Plain);
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void loadDataSource() override;

  long numberOfSections(ui::TableView&) override { return static_cast<long>(dataSource_.size()); }
  long numberOfRowsInSection(ui::TableView&, long section) override;

  std::shared_ptr<TVQGameTabItem> tabItem() const override;
  void setTabItem(std::shared_ptr<TVQGameTabItem> item) override;
  const std::shared_ptr<TVQGameCMSDataSource>& videoDataSource();

  bool shouldAppearStartPullDown = true;

  virtual void updateHUDWithHasLoadMore(bool hasLoadMore, bool hasNextPage);
  // Says that a page's transfer failed ("网络不给力").
  virtual void handleError();
  void updateOneSectionNewDataSource(const TVQGameVideoManagerItems& rows, bool hasLoadMore, bool hasNextPage);
  void updateMoreSectionNewDataSource(const TVQGameVideoManagerItems& rows, bool hasLoadMore, bool hasNextPage);
  // Opens the article in the in-app web page (a relative address on the content server).
  void navigationToNewsDetailViewControllerWithItem(const std::shared_ptr<TVQGameVideoItem>& item);

  // What the two completions of the load `asked` call (a store reply, or the network's).
  void handleReplyFor(const ListPageRequest& asked, const std::shared_ptr<BaseResponseSerialization>& reply,
                      const std::optional<base::Error>& error, bool fromStore) {
    handleReply(asked, reply, error, fromStore);
  }
  void reloadList();

 protected:
  void handleReply(const ListPageRequest& asked, const std::shared_ptr<BaseResponseSerialization>& reply,
                   const std::optional<base::Error>& error, bool fromStore);
  std::shared_ptr<TVQGameCMSDataSource> videoDataSource_;
};

class TVQBaseCMSDataSourceCollectionViewController : public TVQBasePullDownRefreshCollectionViewController,
                                                     public BasePagerProtocol {
 public:
  explicit TVQBaseCMSDataSourceCollectionViewController(ui::CollectionViewLayoutPtr layout = nullptr);
  void loadDataSource() override;

  long numberOfSectionsInCollectionView(ui::CollectionView&) override { return static_cast<long>(dataSource_.size()); }
  long numberOfItemsInSection(ui::CollectionView&, long section) override;

  std::shared_ptr<TVQGameTabItem> tabItem() const override;
  void setTabItem(std::shared_ptr<TVQGameTabItem> item) override;
  const std::shared_ptr<TVQGameCMSDataSource>& videoDataSource();

  // Read at most 4 stored items per column.
  bool hasFetchLimit = true;

  virtual void updateHUDWithHasLoadMore(bool hasLoadMore, bool hasNextPage);
  // Says that a page's transfer failed ("网络不给力").
  virtual void handleError();
  void updateOneSectionNewDataSource(const TVQGameVideoManagerItems& rows, bool hasLoadMore, bool hasNextPage);
  void updateMoreSectionNewDataSource(const TVQGameVideoManagerItems& rows, bool hasLoadMore, bool hasNextPage);

  // What the two completions of the load `asked` call (a store reply, or the network's).
  void handleReplyFor(const ListPageRequest& asked, const std::shared_ptr<BaseResponseSerialization>& reply,
                      const std::optional<base::Error>& error, bool fromStore) {
    handleReply(asked, reply, error, fromStore);
  }
  void reloadList();

 protected:
  void handleReply(const ListPageRequest& asked, const std::shared_ptr<BaseResponseSerialization>& reply,
                   const std::optional<base::Error>& error, bool fromStore);
  std::shared_ptr<TVQGameCMSDataSource> videoDataSource_;
};
