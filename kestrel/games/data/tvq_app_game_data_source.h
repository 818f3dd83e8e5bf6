#pragma once
// The publisher's games from the content-management API: the game list (paged by "start" and
// "count"), the detail of one game, a game's articles and the banner articles. Each completion
// gets either a result or an error, on the main queue; a successful reply without usable "data"
// gives a result whose dataSource is empty.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/error.h"

class BaseRequestSerializer;
class BaseResponseSerialization;
class TVQGameGameArticleItem;
class TVQGameGameInfoItem;

class TVQAppGameDataSource {
 public:
  using Completion = std::function<void(const std::shared_ptr<BaseResponseSerialization>& result,
                                        const std::optional<base::Error>& error)>;
  // What the list's dataSource holds, and what the article and banner lists' hold.
  using Games = std::vector<std::shared_ptr<TVQGameGameInfoItem>>;
  using Articles = std::vector<std::shared_ptr<TVQGameGameArticleItem>>;

  static constexpr const char* kGameListPath = "/api.php?op=tvq_app_api&callback=getTvqAppGameList&del_cache=1";
  static constexpr const char* kGameDetailPath = "/api.php?op=tvq_app_api&callback=getTvqAppGameDetail";
  static constexpr const char* kArticleListPath = "/api.php?op=tvq_app_api&callback=getTvqAppGameArticleList";
  static constexpr const char* kBannerListPath = "/api.php?op=tvq_app_api&callback=getTvqAppArticleList&eventId=1171";
  static constexpr long kPageSize = 10;

  // The one data source (the app manager's).
  static std::shared_ptr<TVQAppGameDataSource> shared();
  // The parameters of page `page` (from 0) of the game list.
  static std::shared_ptr<BaseRequestSerializer> gameListRequestForPage(long long page);

  // A TVQGameGameListResponseSerialization: the games (Games), "page" and "isPage".
  void getTvqAppGameListDataSourcesWithRequestSerializer(const std::shared_ptr<BaseRequestSerializer>& request,
                                                         Completion completion);
  // The detail made from the last element of "data" (std::shared_ptr<TVQGameGameDetailItem>).
  void getTvqAppGameDetailDataSourcesWithRequestSerializer(const std::shared_ptr<BaseRequestSerializer>& request,
                                                           Completion completion);
  // A game's articles (Articles).
  void getTvqAppArticleListDataSourcesWithRequestSerializer(const std::shared_ptr<BaseRequestSerializer>& request,
                                                            Completion completion);
  // The banner articles (Articles); the request carries no parameters but those of its path.
  void getTvqAppAdListDataSourcesWithRequestSerializer(const std::shared_ptr<BaseRequestSerializer>& request,
                                                       Completion completion);
};
