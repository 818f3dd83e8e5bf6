#pragma once
// The content-list data source: pages of the content-management server's lists (news,
// photo news, video columns, banners), each page kept in the content database so that the
// first page of a list can be drawn before the network answers.
//
// A page is a list of columns (TVQGameVideoManagerItem: a column and its items). Reply
// "status" 1 carries one flat list of items, wrapped here into one column named by the
// request's "gameSrc" (else its "eventId"); any other status carries column objects. Every
// column and item received is merged into the store (columns by cid, items by aid) and
// nothing is deleted. Completions run once, on the main queue.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/core/database/base_data_source.h"
#include "kestrel/core/database/managed_object.h"
#include "kestrel/core/models/content_models.h"
#include "kestrel/core/network/request_serializers.h"

// One column of a content list.
class TVQGameVideoColumnItem : public JSONModel {
  KESTREL_MODEL(TVQGameVideoColumnItem)
 public:
  ModelValue cid;
  ModelValue name;
  ModelValue status;  // the reply's status of the page that brought it (set here)
  ModelValue pid;     // the request's "eventId" (set here)
};

// One section of a list: a column and its items (reply order, or newest first from the store).
class TVQGameVideoManagerItem {
 public:
  std::shared_ptr<TVQGameVideoColumnItem> videoColumnItem;
  std::vector<std::shared_ptr<TVQGameVideoItem>> videoItems;
};

using TVQGameVideoManagerItems = std::vector<std::shared_ptr<TVQGameVideoManagerItem>>;

// The store's entities "TVQGameVideoColumnObject" and the column model's mapping; the
// model class for the translator. Called by the data source; safe to call again.
void registerMediaModels();

class TVQGameCMSDataSource : public BaseDataSource {
 public:
  static constexpr const char* kArticleListPath = "/api.php?op=tvq_app_api&callback=getTvqAppArticleList";
  static constexpr const char* kGameArticleListPath = "/api.php?op=tvq_app_api&callback=getTvqAppGameArticleList";

  TVQGameCMSDataSource();

  // One page from the server: a TVQGameResponseSerialization whose dataSource holds
  // TVQGameVideoManagerItems (none after a reply that did not succeed), or the error of a
  // failed transfer.
  void getNetworkDataSourcesWithRequestSerializer(std::shared_ptr<BaseRequestSerializer> request,
                                                  DataSourceCompletion completion) override;
  // The page a reply brings (what the network request hands its completion): the envelope, the
  // next-page flag "isPage", the "status" of the columns and the columns with their items,
  // each column kept in the store when `store` holds.
  static std::shared_ptr<TVQGameResponseSerialization> pageOfReply(const nlohmann::json& reply,
                                                                   const std::optional<std::string>& eventId,
                                                                   const std::optional<std::string>& gameSrc,
                                                                   bool store);
  // The stored columns of the request's "eventId" (cid ascending) with their items (newest
  // first; 4 at most with "hasFetchLimit"); no reply when none is stored.
  void getDatabaseDataSourceWithRequestSerializer(std::shared_ptr<BaseRequestSerializer> request,
                                                  DataSourceCompletion completion) override;
  // Writes a column and its items in one background save.
  void storeVideoColumnItem(const std::shared_ptr<TVQGameVideoColumnItem>& column,
                            const std::vector<std::shared_ptr<TVQGameVideoItem>>& items);
  static FetchRequest backgroundFetchRequestForEntityName(const std::string& entityName, const std::string& sortKey,
                                                          bool ascending,
                                                          std::vector<std::pair<std::string, nlohmann::json>> predicate);
  void updateDatabaseDataSourceWithItems(const DataSourceItems&, DataSourceCompletion) override {}
  void updateNetworkDataSourceWithItems(const DataSourceItems&, DataSourceCompletion) override {}
};
